// The topographic weights projection: full connectivity whose weights fall off with the
// normalised distance between relative positions, on plain and wrapped axes, sub-ranges,
// group indexing, edge reflection (kept within the weight range), and its refused settings.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "DumpFile.h"
#include "RecvCons.h"
#include "TopoWtsPrjnSpec.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"
#include "leabra_fixture.h"
#include "taMisc.h"
#include "taMsgSink.h"

namespace {

struct TopoNet {
  LeabraFixture f;
  LeabraLayer* in = nullptr;
  LeabraLayer* out = nullptr;
  TopoWtsPrjnSpec* ps = nullptr;
  LeabraPrjn* p = nullptr;

  TopoNet(int sx, int sy, int rx, int ry) {
    in = f.AddLayer("in", sx, sy);
    out = f.AddLayer("out", rx, ry);
    p = f.AddLPrjn(out, in);
    ps = f.UsePrjnSpec<TopoWtsPrjnSpec>(p);
    ps->add_rnd_wts = false;   // the gradient alone
  }
  void Build() { f.BuildAll(); }
  void Reinit() { f.net->Init_Weights(); }
  // weight from the sender at (sx, sy) into the receiver at (rx, ry)
  float W(int rx, int ry, int sx, int sy) {
    Unit* ru = out->UnitAtCoord(rx, ry);
    Unit* su = in->UnitAtCoord(sx, sy);
    RecvCons* cg = ru->recv.FastEl(0);
    for (int i = 0; i < cg->size; ++i)
      if (cg->Un(i, f.net) == su) return cg->Cn(i, BaseCons::WT, f.net);
    ADD_FAILURE() << "no connection";
    return -1.0f;
  }
};

const float kR2 = std::sqrt(2.0f);
float Lin(float d) { return 0.5f - 0.4f * d; }

}  // namespace

TEST(TopoWtsPrjn, DefaultsGiveTheStrongestWeightAtTheSameRelativePlace) {
  TopoNet t(3, 3, 3, 3);
  EXPECT_TRUE(t.ps->init_wts);
  EXPECT_FLOAT_EQ(t.ps->add_rnd_wts_scale, 1.0f);
  t.Build();
  EXPECT_EQ(t.out->units.Leaf(0)->recv.FastEl(0)->size, 9);   // full
  EXPECT_FLOAT_EQ(t.W(0, 0, 0, 0), 0.5f);
  EXPECT_FLOAT_EQ(t.W(0, 0, 2, 2), 0.1f);
  EXPECT_FLOAT_EQ(t.W(0, 0, 1, 0), Lin(0.5f / kR2));
  EXPECT_FLOAT_EQ(t.W(1, 1, 1, 1), 0.5f);
  t.ps->invert = true;
  t.ps->grad_type = TopoWtsPrjnSpec::GAUSSIAN;
  t.Reinit();
  const float g = std::exp(-(0.5f / kR2) * (0.5f / kR2) / (2.0f * 0.3f * 0.3f));
  EXPECT_NEAR(t.W(0, 0, 1, 0), 0.5f - 0.4f * g, 1e-6f);
  EXPECT_FLOAT_EQ(t.W(0, 0, 0, 0), 0.1f);
}

TEST(TopoWtsPrjn, OneAxisPatternsWrapAndCrossedAxes) {
  struct Case {
    TopoWtsPrjnSpec::TopoPattern pat;
    TopoWtsPrjnSpec::WrapReflect wr;
    int rx, sx;
    float want;
  };
  const float far1 = Lin(1.0f / kR2);   // the weakest a one-axis pattern can give: ~0.2172
  const float near1 = Lin((1.0f / 9.0f) / kR2);
  const std::vector<Case> cases = {
      {TopoWtsPrjnSpec::X2X, TopoWtsPrjnSpec::NONE, 9, 0, far1},
      {TopoWtsPrjnSpec::X2X, TopoWtsPrjnSpec::WRAP, 9, 0, near1},   // wraps onto the neighbour's distance
      {TopoWtsPrjnSpec::X2X, TopoWtsPrjnSpec::WRAP, 9, 8, near1},
      {TopoWtsPrjnSpec::X2X, TopoWtsPrjnSpec::WRAP, 0, 9, near1},
      {TopoWtsPrjnSpec::X2X, TopoWtsPrjnSpec::WRAP, 4, 4, 0.5f},
  };
  for (const Case& c : cases) {
    TopoNet t(10, 1, 10, 1);
    t.ps->topo_pattern = c.pat;
    t.ps->wrap_reflect = c.wr;
    t.Build();
    EXPECT_NEAR(t.W(c.rx, 0, c.sx, 0), c.want, 1e-6f) << c.pat << " " << c.wr << " " << c.rx << "<-" << c.sx;
  }
  // x of a 5-wide row onto y of a 5-high column, and y onto x back
  TopoNet xy(5, 1, 1, 5);
  xy.ps->topo_pattern = TopoWtsPrjnSpec::X2Y;
  xy.Build();
  EXPECT_FLOAT_EQ(xy.W(0, 3, 3, 0), 0.5f);
  EXPECT_FLOAT_EQ(xy.W(0, 0, 4, 0), far1);
  TopoNet cross(4, 2, 2, 4);
  cross.ps->topo_pattern = TopoWtsPrjnSpec::X2Y_Y2X;
  cross.Build();
  EXPECT_FLOAT_EQ(cross.W(1, 3, 3, 1), 0.5f);
  EXPECT_FLOAT_EQ(cross.W(0, 0, 3, 1), 0.1f);
}

TEST(TopoWtsPrjn, RangesZeroWidthAndReflection) {
  {  // receivers outside their range get distance 1 on every connection
    TopoNet t(4, 1, 4, 1);
    t.ps->custom_recv_range = true;
    t.ps->recv_range_start = taVector2i(0, 0);
    t.ps->recv_range_end = taVector2i(1, -1);
    t.Build();
    for (int sx = 0; sx < 4; ++sx) EXPECT_FLOAT_EQ(t.W(3, 0, sx, 0), 0.1f);
    EXPECT_FLOAT_EQ(t.W(1, 0, 3, 0), 0.5f);   // the range's end meets the layer's end
    t.ps->invert = true;
    t.Reinit();
    EXPECT_FLOAT_EQ(t.W(3, 0, 0, 0), 0.5f);
  }
  {  // senders outside their range: distance 1, and counted twice under reflection
    TopoNet t(6, 1, 3, 1);
    t.ps->topo_pattern = TopoWtsPrjnSpec::X2X;
    t.ps->custom_send_range = true;
    t.ps->send_range_start = taVector2i(0, 0);
    t.ps->send_range_end = taVector2i(2, 0);
    t.ps->wt_range.Set(0.1f, 0.9f);
    t.Build();
    const float out1 = 0.9f - 0.8f / kR2;
    EXPECT_FLOAT_EQ(t.W(0, 0, 5, 0), out1);
    EXPECT_FLOAT_EQ(t.W(2, 0, 2, 0), 0.9f);
    t.ps->wrap_reflect = TopoWtsPrjnSpec::REFLECT;
    t.Reinit();
    EXPECT_FLOAT_EQ(t.W(0, 0, 5, 0), out1 + (out1 - 0.1f));
  }
  {  // a one-wide sending range: every sender in it is at distance 0
    TopoNet t(3, 3, 3, 3);
    t.ps->custom_send_range = true;
    t.ps->send_range_start = taVector2i(1, 1);
    t.ps->send_range_end = taVector2i(1, 1);
    t.Build();
    EXPECT_FLOAT_EQ(t.W(0, 0, 1, 1), 0.5f);
    EXPECT_FLOAT_EQ(t.W(2, 2, 1, 1), 0.5f);
    EXPECT_FLOAT_EQ(t.W(2, 2, 0, 0), 0.5f - 0.4f / kR2);   // outside the range
  }
}

TEST(TopoWtsPrjn, ReflectionAtTheEdgeStaysWithinTheWeightRange) {
  TopoNet t(10, 1, 10, 1);
  t.ps->topo_pattern = TopoWtsPrjnSpec::X2X;
  t.ps->wrap_reflect = TopoWtsPrjnSpec::REFLECT;
  t.Build();
  const float base = Lin((1.0f / 9.0f) / kR2);
  // at the edge every sender closer than half the layer counts twice: clipped to max
  EXPECT_FLOAT_EQ(t.W(0, 0, 1, 0), 0.5f);
  const float far = Lin((4.0f / 9.0f) / kR2);
  EXPECT_FLOAT_EQ(t.W(0, 0, 4, 0), std::min(0.5f, far + (far - 0.1f)));
  EXPECT_FLOAT_EQ(t.W(0, 0, 7, 0), Lin((7.0f / 9.0f) / kR2));   // beyond half: once
  // in the middle of the range nothing counts twice
  EXPECT_FLOAT_EQ(t.W(4, 0, 5, 0), base);
  EXPECT_FLOAT_EQ(t.W(4, 0, 3, 0), base);
}

TEST(TopoWtsPrjn, GroupIndexingMapsGroupsOntoUnits) {
  LeabraFixture f;
  Layer* in = f.net->layers.New(1, LeabraLayer::StatTypeDef());
  in->SetName("in");
  in->un_geom.x = 2;
  in->un_geom.y = 2;
  in->unit_groups = true;
  in->gp_geom.x = 3;
  in->gp_geom.y = 3;
  in->UpdateAfterEdit();
  LeabraLayer* out = f.AddLayer("out", 3, 3);
  LeabraPrjn* p = f.AddLPrjn(out, in);
  TopoWtsPrjnSpec* ps = f.UsePrjnSpec<TopoWtsPrjnSpec>(p);
  ps->add_rnd_wts = false;
  ps->index_by_gps_send.on = true;
  ps->index_by_gps_send.x = true;
  ps->index_by_gps_send.y = true;
  f.BuildAll();
  RecvCons* cg = out->UnitAtCoord(2, 0)->recv.FastEl(0);
  ASSERT_EQ(cg->size, 36);
  for (int i = 0; i < cg->size; ++i) {
    const int g = in->UnitGpIdx(cg->Un(i, f.net));
    const float w = cg->Cn(i, BaseCons::WT, f.net);
    if (g == 2) { EXPECT_FLOAT_EQ(w, 0.5f) << i; }   // group (2, 0): all four units strongest
    if (g == 6) { EXPECT_FLOAT_EQ(w, 0.1f) << i; }   // group (0, 2): the opposite corner
  }
}

TEST(TopoWtsPrjn, RefusedSettingsReportOnceAndLeaveTheWeightsAlone) {
  TopoNet t(3, 1, 3, 1);
  t.Build();
  const float w20 = t.W(2, 0, 0, 0);
  t.ps->custom_send_range = true;
  t.ps->send_range_start = taVector2i(2, 0);
  t.ps->send_range_end = taVector2i(1, 0);
  int before = taMisc::ErrorCount();
  t.Reinit();
  EXPECT_EQ(taMisc::ErrorCount() - before, 1);   // one report for the layer, not one per unit
  EXPECT_FLOAT_EQ(t.W(2, 0, 0, 0), w20);
  // group indexing of a layer without groups: refused, yet connected
  t.ps->send_range_end = taVector2i(-1, 0);
  t.ps->index_by_gps_recv.on = true;
  before = taMisc::ErrorCount();
  t.f.net->Connect();
  t.Reinit();
  EXPECT_GE(taMisc::ErrorCount() - before, 1);
  EXPECT_EQ(t.out->units.Leaf(0)->recv.FastEl(0)->size, 3);
  // off: a full projection with the con spec's weights
  t.ps->init_wts = false;
  t.ps->index_by_gps_recv.on = false;
  LeabraConSpec* cs = LeabraFixture::ConSpecOf(t.p);
  cs->rnd.mean = 0.33f;
  cs->rnd.var = 0.0f;
  t.Reinit();
  EXPECT_FLOAT_EQ(t.W(0, 0, 2, 0), 0.33f);
}

TEST(TopoWtsPrjn, SelfProjectionAndLayersWithSpareCells) {
  LeabraFixture f;
  LeabraLayer* l = f.AddLayer("l", 3, 2);
  l->un_geom.n = 5;   // one cell of the 3x2 grid holds no unit
  l->un_geom.n_not_xy = true;
  l->UpdateAfterEdit();
  LeabraPrjn* p = f.AddLPrjn(l, l);
  f.UsePrjnSpec<TopoWtsPrjnSpec>(p);
  f.BuildAll();
  ASSERT_EQ(l->units.leaves, 5);
  for (int i = 0; i < 5; ++i) {
    RecvCons* cg = LeabraFixture::U(l, i)->recv.FastEl(0);
    EXPECT_EQ(cg->size, 4) << i;
    for (int c = 0; c < cg->size; ++c) EXPECT_NE(cg->Un(c, f.net), LeabraFixture::U(l, i));
  }
}

TEST(TopoWtsPrjn, TheOlderTypeNameLoadsAndMakesTheSpec) {
  LeabraFixture f;
  auto* made = f.net->specs.NewEl_str(1, "FullTopolGradWtsPrjnSpec");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetTypeDef(), TopoWtsPrjnSpec::StatTypeDef());
  auto* topo = static_cast<TopoWtsPrjnSpec*>(made);
  topo->invert = true;
  std::ostringstream os;
  ASSERT_TRUE(DumpFile::Save(os, f.net));
  std::string text = os.str();
  // a file of the older type name: the type of the record, not the object's name
  const std::string from = "TopoWtsPrjnSpec \"", to = "FullTopolGradWtsPrjnSpec \"";
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, from.size(), to);
  LeabraFixture g;
  ASSERT_TRUE(DumpFile::LoadText(text, g.net));
  TopoWtsPrjnSpec* got = nullptr;
  for (int i = 0; i < g.net->specs.leaves; ++i)
    if (auto* s = dynamic_cast<TopoWtsPrjnSpec*>(g.net->specs.Leaf(i))) got = s;
  ASSERT_NE(got, nullptr);
  EXPECT_TRUE(got->invert);
}

// a control program sets one receiving group's weights with each indexing variant, as the
// same call in C++ does on a twin network
TEST(TopoWtsPrjn, ScriptSetsAGroupsWeightsAsTheOperationDoes) {
  const char* variants[] = {"InitWeights_SendFlatRecvFlat", "InitWeights_SendGpsRecvGps",
                            "InitWeights_SendGpsRecvFlat", "InitWeights_SendFlatRecvGps"};
  using Fn = void (TopoWtsPrjnSpec::*)(Projection*, RecvCons*, Unit*);
  const Fn fns[] = {&TopoWtsPrjnSpec::InitWeights_SendFlatRecvFlat, &TopoWtsPrjnSpec::InitWeights_SendGpsRecvGps,
                    &TopoWtsPrjnSpec::InitWeights_SendGpsRecvFlat, &TopoWtsPrjnSpec::InitWeights_SendFlatRecvGps};
  for (int v = 0; v < 4; ++v) {
    SCOPED_TRACE(variants[v]);
    TopoNet a(4, 1, 3, 1), b(4, 1, 3, 1);
    for (TopoNet* t : {&a, &b}) {
      t->Build();
      RecvCons* cg = t->out->units.Leaf(1)->recv.FastEl(0);
      for (int i = 0; i < cg->size; ++i) cg->Cn(i, BaseCons::WT, t->f.net) = 0.0f;
    }
    Unit* ru = a.out->units.Leaf(1);
    ZscStandaloneHost host;
    host.SetScriptName("topo.zsc");
    host.AddVar("ps", TopoWtsPrjnSpec::StatTypeDef(), Variant((taBase*)a.ps));
    host.AddVar("prjn", Projection::StatTypeDef(), Variant((taBase*)a.p));
    host.AddVar("cg", RecvCons::StatTypeDef(), Variant((taBase*)ru->recv.FastEl(0)));
    host.AddVar("ru", Unit::StatTypeDef(), Variant((taBase*)ru));
    ZscScript script;
    taMsgCapture cap;
    ASSERT_TRUE(script.Compile(taString("ps.") + variants[v] + "(prjn, cg, ru);", &host)) << cap.Last();
    EXPECT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
    Unit* rub = b.out->units.Leaf(1);
    (b.ps->*fns[v])(b.p, rub->recv.FastEl(0), rub);
    bool any = false;
    for (int sx = 0; sx < 4; ++sx) {
      EXPECT_EQ(a.W(1, 0, sx, 0), b.W(1, 0, sx, 0)) << sx;
      any = any || a.W(1, 0, sx, 0) != 0.0f;
    }
    EXPECT_TRUE(any) << "the weights were set";
  }
}

// a derived spec's points of change, called from a program with the ranges as vectors, give
// what the C++ calls give; a connection index outside the group is an error
TEST(TopoWtsPrjn, ScriptDistanceAndReflectionMatchTheOperations) {
  TopoNet t(4, 1, 3, 1);
  t.Build();
  Unit* ru = t.out->units.Leaf(2);
  RecvCons* cg = ru->recv.FastEl(0);
  // before the host, so that they outlive its references
  taVector2i xys[] = {{0, 0}, {3, 0}, {0, 0}, {2, 0}, {2, 0}};
  taVector2i* v[5];
  for (int k = 0; k < 5; ++k) v[k] = &xys[k];
  ZscStandaloneHost host;
  host.SetScriptName("topo.zsc");
  host.AddVar("ps", TopoWtsPrjnSpec::StatTypeDef(), Variant((taBase*)t.ps));
  host.AddVar("prjn", Projection::StatTypeDef(), Variant((taBase*)t.p));
  host.AddVar("cg", RecvCons::StatTypeDef(), Variant((taBase*)cg));
  host.AddVar("ru", Unit::StatTypeDef(), Variant((taBase*)ru));
  const char* names[] = {"srs", "sre", "rrs", "rre", "rip"};
  for (int k = 0; k < 5; ++k) host.AddVar(names[k], taVector2i::StatTypeDef(), Variant((taBase*)v[k]));
  host.AddVar("d", TypeOf<float>(), Variant(-9.0f));
  host.AddVar("r", TypeOf<bool>(), Variant(false));
  host.AddVar("i", TypeOf<int>(), Variant(0));
  ZscScript script;
  taMsgCapture cap;
  ASSERT_TRUE(script.Compile("d = ps.ComputeTopoDist(prjn, cg, ru, i, 1.0, 0.0, srs, sre, rrs, rre, rip);"
                             "r = ps.ReflectClippedWt(prjn, cg, ru, i, rip, srs, sre, rrs, rre, 1.0, 0.0);",
                             &host))
      << cap.Last();
  for (int i = 0; i < cg->size; ++i) {
    SCOPED_TRACE(i);
    host.SetVar("i", Variant(i));
    EXPECT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
    EXPECT_EQ(host.GetVar("d").toFloat(),
              t.ps->ComputeTopoDist(t.p, cg, ru, i, 1.0f, 0.0f, *v[0], *v[1], *v[2], *v[3], *v[4]));
    EXPECT_EQ(host.GetVar("r").toBool(), t.ps->ReflectClippedWt(t.p, cg, ru, i, *v[4], *v[0], *v[1], *v[2], *v[3], 1.0f, 0.0f));
  }
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  host.SetVar("i", Variant(cg->size));
  script.Run();
  EXPECT_EQ(cap.errors(), 2) << "both refuse an index past the group";
  EXPECT_TRUE(cap.Last().contains("needs a receiving group holding connection")) << cap.Last();
}
