// k-winners-take-all inhibition of filter outputs.
#include <gtest/gtest.h>

#include "DataTable.h"
#include "DoGFilter.h"
#include "GaborFilter.h"
#include "MotionGaborFilter.h"
#include "RetinaProc.h"
#include "V1RegionSpec.h"
#include "V1GaborSpec.h"
#include "V1KwtaSpec.h"
#include "taImage.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"
#include "taMsgSink.h"

#include <cmath>
#include <cstring>

TEST(V1Kwta, ThresholdFormulas) {
  V1KwtaSpec k;
  EXPECT_NEAR(k.Compute_EThresh(0.5f), 0.4f * 0.5f + 0.04f, 1e-6);
  EXPECT_NEAR(k.Compute_IThresh(0.3f), 2.5f * 0.3f - 0.1f, 1e-6);
  k.mode = V1KwtaSpec::OFF;
  k.UpdateAfterEdit();
  EXPECT_FALSE(k.on);
  EXPECT_EQ(k.mode, V1KwtaSpec::NOT_LOADED);
  k.mode = V1KwtaSpec::KWTA;
  k.UpdateAfterEdit();
  EXPECT_TRUE(k.on);
}

TEST(V1Kwta, ZeroInputSettlesAtOnce) {
  V1KwtaSpec k;
  float_Matrix in, out, gci;
  in.SetGeom(4, 4, 2, 5, 5);
  in.InitVals(0.0f);
  out.SetGeomN(in.geom);
  out.InitVals(0.3f);
  ASSERT_TRUE(k.Compute_Inhib(in, out, gci));
  EXPECT_EQ(k.cycle, 1);
  EXPECT_EQ(k.max_da, 0.0f);
  for (int i = 0; i < out.size; ++i) ASSERT_EQ(out.el[i], 0.0f);
  EXPECT_EQ(gci.dims(), 3);
  EXPECT_EQ(gci.dim(2), 4);
}

TEST(V1Kwta, RefusalsLeaveOutputsUntouched) {
  V1KwtaSpec k;
  float_Matrix in3, out, gci;
  in3.SetGeom(3, 4, 2, 5);
  out.SetGeom(3, 4, 2, 5);
  out.InitVals(0.25f);
  {
    taMsgCapture cap;
    EXPECT_FALSE(k.Compute_Inhib(in3, out, gci));
    EXPECT_TRUE(cap.Contains("input matrix must have 4 dimensions: gp x,y, outer (image) x,y"));
  }
  float_Matrix in4, out4;
  in4.SetGeom(4, 2, 2, 2, 2);
  in4.InitVals(1.0f);
  out4.SetGeom(4, 2, 2, 2, 3);   // another shape than the input
  out4.InitVals(0.25f);
  {
    taMsgCapture cap;
    EXPECT_FALSE(k.Compute_Inhib(in4, out4, gci));
  }
  k.on = false;
  out4.SetGeomN(in4.geom);
  out4.InitVals(0.25f);
  EXPECT_FALSE(k.Compute_Inhib(in4, out4, gci));
  for (float* o : {out.el, out4.el}) EXPECT_EQ(o[0], 0.25f);
}

TEST(V1Kwta, OneCycleAndStrongestFeatureWins) {
  V1KwtaSpec k;
  k.n_cyc = 1;
  float_Matrix in, out, gci;
  in.SetGeom(4, 4, 1, 1, 1);
  const float v[4] = {0.9f, 0.3f, 0.2f, 0.1f};
  in.InitFromArray(v, 4);
  out.SetGeomN(in.geom);
  ASSERT_TRUE(k.Compute_Inhib(in, out, gci));
  EXPECT_EQ(k.cycle, 1);
  const float gi = gci.el[0];
  for (int u = 0; u < 4; ++u)
    EXPECT_NEAR(out.el[u], k.act_dt * k.NXX1(v[u] * k.g_bar_e - k.Compute_EThresh(gi)), 1e-6);
  k.n_cyc = 20;
  ASSERT_TRUE(k.Compute_Inhib(in, out, gci));
  EXPECT_GT(out.el[0], 0.1f);
  EXPECT_LT(out.el[3], 1e-4f);
}

// The settling pass runs eight units at a time; every unit must get the bits of the plain
// per-unit formulas, in every region of the lookup (below it, inside, past its end) and for
// groups that are not a multiple of eight units.
TEST(V1Kwta, VectorPassEqualsThePerUnitFormulas) {
  for (int ux : {4, 3}) {
    for (bool extra : {false, true}) {
      SCOPED_TRACE(testing::Message() << "units " << ux * 2 << (extra ? " extra" : ""));
      V1KwtaSpec k;
      float_Matrix in, out, gci, ex;
      in.SetGeom(4, ux, 2, 7, 5);
      for (int i = 0; i < in.size; ++i) in.el[i] = i % 7 == 0 ? 40.0f + 0.1f * (float)(i % 5) : 0.05f * (float)((i * 37) % 41) - 0.3f;  // past the table, inside, below
      ex.SetGeomN(in.geom);
      for (int i = 0; i < ex.size; ++i) ex.el[i] = 0.04f * (float)((i * 13) % 29);
      out.SetGeomN(in.geom);
      ASSERT_TRUE(extra ? k.Compute_Inhib_Extra(in, out, gci, ex) : k.Compute_Inhib(in, out, gci));
      const int cycles = k.cycle;
      // replay with the plain formulas: same FFFB pass, then every unit through NXX1
      V1KwtaSpec r;
      float_Matrix act, g2;
      act.SetGeomN(in.geom);
      act.InitVals(0.0f);
      g2.SetGeom(3, 7, 5, 4);
      g2.InitVals(0.0f);
      const int nu = ux * 2;
      for (r.cycle = 0; r.cycle < cycles; ++r.cycle) {
        r.Compute_FFFB(in, act, g2);
        for (int g = 0; g < 35; ++g)
          for (int u = g * nu; u < (g + 1) * nu; ++u) {
            const float gi = extra ? std::max(g2.el[g], r.gi * r.FFInhib(ex.el[u])) : g2.el[g];
            const float nw = r.NXX1(in.el[u] * r.g_bar_e - r.Compute_EThresh(gi));
            act.el[u] = r.act_dt * nw + (1.0f - r.act_dt) * act.el[u];
          }
      }
      for (int i = 0; i < out.size; ++i) ASSERT_EQ(out.el[i], act.el[i]) << "unit " << i;
    }
  }
}

// The settle runs over flat arrays of the units that take part; it must give the bits of the
// plain passes (Compute_FFFB then Compute_Act each cycle) in the outputs, every plane of the
// inhibition matrix, the cycle count and max_da -- for groups of 8 units and of other sizes,
// a group count that is no multiple of 8, with and without extra inhibition, settles cut by
// n_cyc, and parameters or inputs it declines (they go through the plain passes).
TEST(V1Kwta, FlatSettleEqualsThePlainPasses) {
  struct Case {
    const char* name;
    int ux, uy;
    void (*edit)(V1KwtaSpec&);
    float nan_at;   // an input set to NaN (index into the flat input) when >= 0
  };
  const Case cases[] = {
      {"defaults", 4, 2, [](V1KwtaSpec&) {}, -1},
      {"six units per group", 3, 2, [](V1KwtaSpec&) {}, -1},
      {"cut after 3 cycles", 4, 2, [](V1KwtaSpec& k) { k.n_cyc = 3; }, -1},
      {"one cycle", 4, 2, [](V1KwtaSpec& k) { k.n_cyc = 1; }, -1},
      {"act_dt 1", 4, 2, [](V1KwtaSpec& k) { k.act_dt = 1.0f; }, -1},
      {"no layer inhibition", 4, 2, [](V1KwtaSpec& k) { k.lay_gi = 0.0f; }, -1},
      {"strong inhibition", 4, 2, [](V1KwtaSpec& k) { k.gi = 4.0f; k.lay_gi = 3.0f; }, -1},
      {"negative feedback (declined)", 4, 2, [](V1KwtaSpec& k) { k.fb = -0.5f; }, -1},
      {"NaN input (declined)", 4, 2, [](V1KwtaSpec&) {}, 17},
  };
  auto bits_equal = [](const float_Matrix& a, const float_Matrix& b) {
    return a.size == b.size && std::memcmp(a.el, b.el, sizeof(float) * (size_t)a.size) == 0;
  };
  for (const Case& c : cases)
    for (bool extra : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (extra ? ", extra" : ""));
      V1KwtaSpec k;
      c.edit(k);
      float_Matrix in, ex, out, gci;
      const int gx = 13, gy = 7, nu = c.ux * c.uy;
      in.SetGeom(4, c.ux, c.uy, gx, gy);
      // polarity pairs like a simple-cell output: one of each pair 0, magnitudes spread over
      // the lookup, a few past its end and a few negative
      for (int i = 0; i < in.size; ++i) {
        const int h = (i * 2654435761u) >> 7;
        float v = 0.02f * (float)(h % 97);
        if (h % 23 == 0) v = 2.5f + 0.1f * (float)(h % 5);
        if (h % 31 == 0) v = -0.3f;
        in.el[i] = ((i / c.ux) % 2 == (h >> 3) % 2) ? v : 0.0f;
      }
      if (c.nan_at >= 0) in.el[(int)c.nan_at] = NAN;
      ex.SetGeomN(in.geom);
      for (int i = 0; i < ex.size; ++i) ex.el[i] = 0.6f * in.el[(i + nu) % in.size];
      out.SetGeomN(in.geom);
      ASSERT_TRUE(extra ? k.Compute_Inhib_Extra(in, out, gci, ex) : k.Compute_Inhib(in, out, gci));
      // the plain passes, from zero
      V1KwtaSpec r;
      c.edit(r);
      float_Matrix act, g2;
      act.SetGeomN(in.geom);
      act.InitVals(0.0f);
      g2.SetGeom(3, gx, gy, 4);
      g2.InitVals(0.0f);
      for (r.cycle = 0; r.cycle < r.n_cyc;) {
        r.Compute_FFFB(in, act, g2);
        if (extra) r.Compute_Act_Extra(in, act, g2, ex);
        else r.Compute_Act(in, act, g2);
        ++r.cycle;
        if (r.max_da < r.max_da_crit) break;
      }
      EXPECT_EQ(k.cycle, r.cycle);
      EXPECT_TRUE(k.max_da == r.max_da || (std::isnan(k.max_da) && std::isnan(r.max_da)));
      EXPECT_TRUE(bits_equal(out, act)) << "activations";
      EXPECT_TRUE(bits_equal(gci, g2)) << "inhibition planes";
      if (c.nan_at < 0) {
        EXPECT_GT(r.cycle, 0);
        int active = 0;
        for (int i = 0; i < act.size; ++i) active += act.el[i] > 0.01f;
        EXPECT_GT(active, 10);
      }
    }
}

// A settle spread over parts (here run one after another, last part first) gives the bits of
// the settle on the calling thread, whatever the number of parts; small layers stay whole.
TEST(V1Kwta, SpreadSettleGivesTheSameBitsForAnyNumberOfParts) {
  struct CountingSpread : V1KwtaSpread {
    int parts = 1, runs = 0, most = 0;
    int Parts() const override { return parts; }
    void RunParts(void (*fn)(void*, int), void* ctx) override {
      ++runs;
      most = std::max(most, parts);
      for (int p = parts - 1; p >= 0; --p) fn(ctx, p);
    }
  };
  float_Matrix in, ex;
  in.SetGeom(4, 4, 2, 120, 120);   // 1800 blocks of 8 groups: up to 7 parts of 256 blocks
  for (int i = 0; i < in.size; ++i) {
    const int h = (i * 2654435761u) >> 9;
    in.el[i] = ((i / 4) % 2 == h % 2) ? 0.015f * (float)(h % 101) : 0.0f;
  }
  ex.SetGeomN(in.geom);
  for (int i = 0; i < ex.size; ++i) ex.el[i] = 0.5f * in.el[(i + 8 * 121) % in.size];
  for (bool extra : {false, true}) {
    SCOPED_TRACE(extra ? "extra" : "plain");
    V1KwtaSpec k;
    float_Matrix ref, ref_g, out, g;
    ref.SetGeomN(in.geom);
    ASSERT_TRUE(extra ? k.Compute_Inhib_Extra(in, ref, ref_g, ex) : k.Compute_Inhib(in, ref, ref_g));
    const int ref_cycles = k.cycle;
    EXPECT_GT(ref_cycles, 2);
    for (int parts : {2, 3, 7, 16}) {
      CountingSpread sp;
      sp.parts = parts;
      k.spread = &sp;
      out.SetGeomN(in.geom);
      ASSERT_TRUE(extra ? k.Compute_Inhib_Extra(in, out, g, ex) : k.Compute_Inhib(in, out, g));
      k.spread = nullptr;
      EXPECT_EQ(k.cycle, ref_cycles) << parts;
      EXPECT_GT(sp.runs, ref_cycles) << parts;
      EXPECT_EQ(std::memcmp(out.el, ref.el, sizeof(float) * (size_t)out.size), 0) << parts << " parts";
      EXPECT_EQ(std::memcmp(g.el, ref_g.el, sizeof(float) * (size_t)g.size), 0) << parts << " parts";
    }
  }
  // 13 x 7 groups: not worth a dispatch, settled whole
  V1KwtaSpec k;
  CountingSpread sp;
  sp.parts = 4;
  k.spread = &sp;
  float_Matrix small, so, sg;
  small.SetGeom(4, 4, 2, 13, 7);
  small.InitVals(0.4f);
  so.SetGeomN(small.geom);
  ASSERT_TRUE(k.Compute_Inhib(small, so, sg));
  EXPECT_EQ(sp.runs, 0);
}

// A pool that costs something to dispatch is timed against the calling thread on the
// settle's own cycles: one that costs more than a whole cycle is left after the first
// settle, one that is cheap may be used or not; the bits are those of the calling thread.
TEST(V1Kwta, TimedSpreadKeepsTheBitsAndLeavesACostlyPool) {
  struct TimedSpread : V1KwtaSpread {
    long long cost;
    int runs = 0;
    explicit TimedSpread(long long c) : cost(c) {}
    int Parts() const override { return 4; }
    void RunParts(void (*fn)(void*, int), void* ctx) override {
      ++runs;
      for (int p = 0; p < 4; ++p) fn(ctx, p);
    }
    long long DispatchNs() override { return cost; }
  };
  float_Matrix in;
  in.SetGeom(4, 4, 2, 120, 120);
  for (int i = 0; i < in.size; ++i) {
    const int h = (i * 2654435761u) >> 9;
    in.el[i] = ((i / 4) % 2 == h % 2) ? 0.015f * (float)(h % 101) : 0.0f;
  }
  V1KwtaSpec k;
  float_Matrix ref, ref_g, out, g;
  ref.SetGeomN(in.geom);
  ASSERT_TRUE(k.Compute_Inhib(in, ref, ref_g));
  for (long long cost : {1LL << 40, 1LL}) {
    SCOPED_TRACE(cost);
    TimedSpread sp(cost);
    k.spread = &sp;
    for (int call = 0; call < 3; ++call) {
      const int runs0 = sp.runs;
      out.SetGeomN(in.geom);
      ASSERT_TRUE(k.Compute_Inhib(in, out, g));
      EXPECT_EQ(std::memcmp(out.el, ref.el, sizeof(float) * (size_t)out.size), 0) << call;
      EXPECT_EQ(std::memcmp(g.el, ref_g.el, sizeof(float) * (size_t)g.size), 0) << call;
      if (cost > 1 && call > 0) {
        EXPECT_EQ(sp.runs, runs0) << "a pool dearer than a cycle was used";
      }
    }
    k.spread = nullptr;
  }
}

// the inhibition and activation formulas a program calls, against values worked from the
// defaults (ff 1, ff0 0.1, fb 0.5, g_bar_l 0.1, e_rev_e 1, e_rev_l 0.3, thr 0.5, gain 80)
TEST(V1Kwta, ScriptFormulasFromTheDefaults) {
  V1KwtaSpec* k = new V1KwtaSpec;
  taBase::Ref(k);
  struct Row {
    const char* expr;
    double want;
  } rows[] = {
      {"k.FFInhib(0.5)", 0.4},
      {"k.FFInhib(0.05)", 0.0},
      {"k.FBInhib(0.6)", 0.3},
      {"k.Compute_EqVm(0.4, 0.2)", 0.49 / 0.7},
      {"k.Compute_ActFmVm_nxx1(2.0, 0.5)", 120.0 / 121.0},   // above the table: x gain / (x gain + 1)
      {"k.Compute_ActFmVm_nxx1(0.4, 0.5)", 0.0},              // below the table
      {"k.Compute_ActFmIn(2.0, 0.5)", 140.8 / 141.8},         // EThresh(0.5) = 0.24
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.expr);
    ZscStandaloneHost host;
    host.SetScriptName("kwta.zsc");
    host.AddVar("k", V1KwtaSpec::StatTypeDef(), Variant((taBase*)k));
    host.AddVar("r", TypeOf<float>(), Variant(-9.0f));
    ZscScript script;
    taMsgCapture cap;
    ASSERT_TRUE(script.Compile(taString("r = ") + r.expr + ";", &host)) << cap.Last();
    EXPECT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
    EXPECT_NEAR(host.GetVar("r").toFloat(), r.want, 1e-5);
  }
  taBase::unRefDone(k);
}

namespace {

template <class T> T* Held() {
  T* t = new T;
  taBase::Ref(t);
  return t;
}

// runs text with the objects as variables; false on a compile or run failure
bool RunWith(const taString& text, std::initializer_list<std::pair<const char*, taBase*>> vars) {
  ZscStandaloneHost host;
  host.SetScriptName("vision.zsc");
  for (auto& v : vars) host.AddVar(v.first, v.second ? v.second->GetTypeDef() : float_Matrix::StatTypeDef(), Variant(v.second));
  ZscScript script;
  return script.Compile(text, &host) && script.Run() == ZscScript::RUN_OK;
}

bool SameVals(const float_Matrix& a, const float_Matrix& b) {
  if (a.geom != b.geom) return false;
  for (int i = 0; i < a.size; ++i)
    if (a.FastEl_Flat(i) != b.FastEl_Flat(i)) return false;
  return true;
}

}  // namespace

// the matrix operations of the inhibition, the Gabor kernels and the retina, called from a
// program, give what the same C++ calls give; a matrix missing or not fitting the input is
// an error and nothing is computed
TEST(V1Kwta, ScriptMatrixOperationsMatchAndRefuseMisfits) {
  V1KwtaSpec* k = Held<V1KwtaSpec>();
  float_Matrix* in = Held<float_Matrix>();
  in->SetGeom(4, 2, 2, 3, 3);
  for (int i = 0; i < in->size; ++i) in->FastEl_Flat(i) = 0.05f * (float)((i * 7) % 13);
  float_Matrix* out = Held<float_Matrix>();
  out->SetGeomN(in->geom);
  float_Matrix* gci = Held<float_Matrix>();
  float_Matrix out_c, gci_c;
  out_c.SetGeomN(in->geom);
  V1KwtaSpec kc;
  ASSERT_TRUE(kc.Compute_Inhib(*in, out_c, gci_c));
  taMsgCapture cap;
  EXPECT_TRUE(RunWith("k.Compute_Inhib(in, out, gci);", {{"k", k}, {"in", in}, {"out", out}, {"gci", gci}})) << cap.Last();
  EXPECT_TRUE(SameVals(*out, out_c));
  EXPECT_TRUE(SameVals(*gci, gci_c));
  kc.Compute_FFFB(*in, out_c, gci_c);
  kc.Compute_Act(*in, out_c, gci_c);
  EXPECT_TRUE(RunWith("k.Compute_FFFB(in, out, gci); k.Compute_Act(in, out, gci);",
                      {{"k", k}, {"in", in}, {"out", out}, {"gci", gci}}));
  EXPECT_TRUE(SameVals(*out, out_c)) << "one more pass of each";
  EXPECT_EQ(cap.errors(), 0) << cap.Last();

  float_Matrix* small = Held<float_Matrix>();
  small->SetGeom(1, 3);
  struct Bad {
    const char* call;
    const char* says;
  } bads[] = {
      {"k.Compute_FFFB(in, out, small);", "inhibition matrix must have the shape"},
      {"k.Compute_Act(in, small, gci);", "output matrix must have the shape"},
      {"k.Compute_Act_Extra(in, out, gci, small);", "extra inhibition matrix"},
      {"k.Compute_Inhib(in, NULL, gci);", "needs the input"},
  };
  const float_Matrix keep = *out;
  for (const Bad& b : bads) {
    SCOPED_TRACE(b.call);
    taMsgCapture bc;
    RunWith(b.call, {{"k", k}, {"in", in}, {"out", out}, {"gci", gci}, {"small", small}});
    ASSERT_GE(bc.errors(), 1);
    EXPECT_TRUE(bc.Last().contains(b.says)) << bc.Last();
    EXPECT_TRUE(SameVals(*out, keep));
  }

  V1GaborSpec* g = Held<V1GaborSpec>();
  float_Matrix* f = Held<float_Matrix>();
  float_Matrix f_c;
  g->RenderFilters(f_c);
  EXPECT_TRUE(RunWith("g.RenderFilters(f);", {{"g", g}, {"f", f}}));
  EXPECT_TRUE(SameVals(*f, f_c));

  RetinaProc* rp = Held<RetinaProc>();
  taImage* img = Held<taImage>();
  img->SetImageSize(4, 3);
  float_Matrix img_c;
  rp->ConvertImageToMatrix(img_c, img, VisRegionParams::MONOCHROME);
  float_Matrix* im = Held<float_Matrix>();
  EXPECT_TRUE(RunWith("rp.ConvertImageToMatrix(im, img, VisRegionParams::MONOCHROME);", {{"rp", rp}, {"img", img}, {"im", im}}));
  EXPECT_TRUE(SameVals(*im, img_c));
  EXPECT_EQ(im->dim(0), 4);

  for (taBase* b : {(taBase*)k, (taBase*)in, (taBase*)out, (taBase*)gci, (taBase*)small, (taBase*)g, (taBase*)f,
                    (taBase*)rp, (taBase*)img, (taBase*)im})
    taBase::unRefDone(b);
}

// the filters' RenderFilter, the band of a thread, the region's matrices, planes and index
// enums and the retina reference, from a script: each as the C++ call on the same object
TEST(V1Kwta, RenderFiltersThreadBandsAndRegionMembersFromAScript) {
  DoGFilter* dog = Held<DoGFilter>();
  dog->half_size = 3;
  dog->UpdateAfterEdit();
  GaborFilter* gab = Held<GaborFilter>();
  gab->x_size = 7;
  gab->y_size = 5;
  MotionGaborFilter* mgab = Held<MotionGaborFilter>();
  mgab->x_size = 5;
  mgab->y_size = 4;
  mgab->t_size = 3;
  float_Matrix on_c, off_c, net_c, gab_c, mgab_c;
  dog->RenderFilter(on_c, off_c, net_c);
  gab->RenderFilter(gab_c);
  mgab->RenderFilter(mgab_c);
  float_Matrix* m1 = Held<float_Matrix>();
  float_Matrix* m2 = Held<float_Matrix>();
  float_Matrix* m3 = Held<float_Matrix>();
  taMsgCapture cap;
  EXPECT_TRUE(RunWith("dog.RenderFilter(m1, m2, m3);", {{"dog", dog}, {"m1", m1}, {"m2", m2}, {"m3", m3}})) << cap.Last();
  EXPECT_TRUE(SameVals(*m1, on_c));
  EXPECT_TRUE(SameVals(*m2, off_c));
  EXPECT_TRUE(SameVals(*m3, net_c));
  EXPECT_EQ(m3->dim(0), 7);
  EXPECT_TRUE(RunWith("gab.RenderFilter(m1); mgab.RenderFilter(m2);", {{"gab", gab}, {"mgab", mgab}, {"m1", m1}, {"m2", m2}}));
  EXPECT_TRUE(SameVals(*m1, gab_c));
  EXPECT_TRUE(SameVals(*m2, mgab_c));
  EXPECT_EQ(m2->dims(), 3);
  {
    ZscStandaloneHost host;
    host.AddVar("gab", GaborFilter::StatTypeDef(), Variant((taBase*)gab));
    ZscScript script;
    ASSERT_TRUE(script.Compile("String s = \"> \"; String r = gab.PrintParams(s); return r + \"|\" + s;", &host));
    ASSERT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
    taString want = "> ";
    gab->PrintParams(want);
    EXPECT_EQ(script.return_value().toString(), want + "|" + want);
  }

  // a V1 region on a small image: its simple-cell output has the shape [A][P][x][y] and is
  // what the region wrote into its table; the colour planes are views of the opponent image
  V1RegionSpec* v1 = Held<V1RegionSpec>();
  DataTable* dt = Held<DataTable>();
  v1->name = "V1";
  v1->data_table = dt;
  v1->v1s_save = VisRegionSpecBase::SAVE_DATA;
  v1->input_size.retina_size.SetXY(12, 10);
  v1->region.color = VisRegionParams::COLOR;
  v1->UpdateAfterEdit();
  float_Matrix* img = Held<float_Matrix>();
  img->SetGeom(3, 12, 10, 3);
  for (int i = 0; i < img->size; ++i) img->FastEl_Flat(i) = 0.5f + 0.5f * std::sin(0.37f * (float)i);
  taVector2i* geom = Held<taVector2i>();
  geom->SetXY(12, 10);
  taVector2i* st = Held<taVector2i>();
  taVector2i* ed = Held<taVector2i>();
  RetinaProc* rp = Held<RetinaProc>();
  rp->name = "retina";
  {   // the host and its references end before the objects are released
  ZscStandaloneHost host;
  host.SetScriptName("v1.zsc");
  host.AddVar("v1", V1RegionSpec::StatTypeDef(), Variant((taBase*)v1));
  host.AddVar("dt", DataTable::StatTypeDef(), Variant((taBase*)dt));
  host.AddVar("img", float_Matrix::StatTypeDef(), Variant((taBase*)img));
  host.AddVar("geom", taVector2i::StatTypeDef(), Variant((taBase*)geom));
  host.AddVar("st", taVector2i::StatTypeDef(), Variant((taBase*)st));
  host.AddVar("ed", taVector2i::StatTypeDef(), Variant((taBase*)ed));
  host.AddVar("rp", RetinaProc::StatTypeDef(), Variant((taBase*)rp));
  const int nthr = v1->threads.n_threads > 0 ? v1->threads.n_threads : 1;
  taVector2i st_c, ed_c;
  v1->GetThread2DGeom(nthr - 1, *geom, st_c, ed_c);
  struct Case {
    const char* what;
    const char* text;
    taString want;
  } cases[] = {
      {"the band of the last thread", "int n = v1.threads.n_threads; if (n < 1) n = 1; bool ok = v1.GetThread2DGeom(n - 1, geom, st, ed); return String(ok) + \" \" + st.x + \" \" + st.y + \" \" + ed.x + \" \" + ed.y;",
       "true " + taString(st_c.x) + " " + taString(st_c.y) + " " + taString(ed_c.x) + " " + taString(ed_c.y)},
      {"v1s_out_r has its shape and is the table's cell",
       "v1.FilterImage(img); float_Matrix* o = v1.v1s_out_r; String s = String(o.dims()) + \" \" + o.dim(0) + \" \" + o.dim(1) + \" \" + o.dim(2) + \" \" + o.dim(3); "
       "float_Matrix* c = dt.GetMatrixData(\"V1_v1s_r\"); int diff = 0; for (int i = 0; i < o.size; i++) { if (o.SafeElAsFloat_Flat(i) != c.SafeElAsFloat_Flat(i)) diff++; } "
       "return s + \" \" + c.size + \" \" + diff;",
       "4 4 6 12 10 2880 0"},
      {"the filters, stencils and outputs in order", "return String(v1.v1s_gabor_filters.dims()) + \" \" + v1.v1s_ang_slopes.dim(2) + \" \" + v1.v1m_out_polarities + \" \" + v1.v1c_out_r.dim(1) + \" \" + v1.energy_out.size;",
       "3 4 1 " + taString(v1->v1c_feat_geom.y) + " 1"},
      {"a colour plane is a view of the opponent image",
       "float_Matrix* lvm = v1.cur_img_LvM; int f = v1.cur_img_opp.FrameSize(); return String(lvm.dim(0)) + \" \" + lvm.dim(1) + \" \" + (lvm.SafeElAsFloat_Flat(7) == v1.cur_img_opp.SafeElAsFloat_Flat(4 * f + 7)) + \" \" + (v1.cur_img_grey.SafeElAsFloat_Flat(7) == v1.cur_img_opp.SafeElAsFloat_Flat(6 * f + 7));",
       "12 10 true true"},
      {"the index enums", "return String(V1RegionSpec::ANG_135) + \" \" + V1RegionSpec::DIR + \" \" + V1RegionSpec::OFF + \" \" + V1RegionSpec::RIGHT + \" \" + V1RegionSpec::ORTHO + \" \" + V1RegionSpec::Y + \" \" + VisRegionSpecBase::IMG_Y + \" \" + VisRegionSpecBase::TIME + \" \" + VisRegionSpecBase::Eye::LEFT;",
       "3 1 1 1 1 1 3 4 0"},
      {"the retina reference", "RetinaProcRef r = rp; return r.name;", "retina"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZscScript script;
    taMsgCapture cc;
    ASSERT_TRUE(script.Compile(c.text, &host)) << cc.Last();
    ASSERT_EQ(script.Run(), ZscScript::RUN_OK) << cc.Last();
    EXPECT_EQ(script.return_value().toString(), c.want);
    EXPECT_EQ(cc.errors(), 0) << cc.Last();
  }
  EXPECT_EQ(*st, st_c);
  EXPECT_EQ(*ed, ed_c);
  }
  for (taBase* b : {(taBase*)dog, (taBase*)gab, (taBase*)mgab, (taBase*)m1, (taBase*)m2, (taBase*)m3, (taBase*)v1,
                    (taBase*)dt, (taBase*)img, (taBase*)geom, (taBase*)st, (taBase*)ed, (taBase*)rp})
    taBase::unRefDone(b);
}
