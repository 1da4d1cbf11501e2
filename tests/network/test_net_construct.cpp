// Network construction: find-or-make of projections (what counts as the same projection,
// what is modified rather than made), removal, layers, spec groups and lookups, spec
// updates and replacement, z unitizing and layer distances.

#include <gtest/gtest.h>

#include "Connection.h"
#include "ConSpec.h"
#include "CustomPrjnSpec.h"
#include "FullPrjnSpec.h"
#include "LayerDataEl_List.h"
#include "SendCons.h"
#include "Voxel_List.h"
#include "net_fixture.h"
#include "RecvCons.h"
#include "UnitSpec.h"
#include "taMsgSink.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"

namespace {

// A connection with one variable more than the base type, so that tests can tell whether a
// projection and its groups really took over this type.
class NcTestCon : public Connection {
 public:
  float extra;
  TA_SIMPLE_BASEFUNS(NcTestCon, Connection);
 private:
  void Initialize() { extra = 0.0f; }
  void Destroy() {}
};

// a connection spec that needs its own connection type
class NcTestConSpec : public ConSpec {
  TA_BASEFUNS_NOCOPY(NcTestConSpec, ConSpec);
 private:
  // min_obj_type is the least connection type this spec can work on. A projection that is given
  // the spec has to move its con_type up to it.
  void Initialize() { min_obj_type = NcTestCon::StatTypeDef(); }
  void Destroy() {}
};

// Plain pointers to specs that live in the network's spec group, so they are valid only while that
// network is. There are two full specs and two con specs so that a test can ask for another one of
// the same kind.
struct Specs {
  FullPrjnSpec* full1;
  FullPrjnSpec* full2;
  CustomPrjnSpec* custom;
  ConSpec* cs1;
  ConSpec* cs2;
};

Specs MakeSpecs(Network* net) {
  Specs s;
  s.full1 = static_cast<FullPrjnSpec*>(net->specs.NewEl(1, FullPrjnSpec::StatTypeDef()));
  s.full2 = static_cast<FullPrjnSpec*>(net->specs.NewEl(1, FullPrjnSpec::StatTypeDef()));
  s.custom = static_cast<CustomPrjnSpec*>(net->specs.NewEl(1, CustomPrjnSpec::StatTypeDef()));
  s.cs1 = static_cast<ConSpec*>(net->specs.NewEl(1, ConSpec::StatTypeDef()));
  s.cs2 = static_cast<ConSpec*>(net->specs.NewEl(1, ConSpec::StatTypeDef()));
  return s;
}

}  // namespace

TA_TYPE_REG(NcTestCon, Connection, "a connection type with one extra variable", "") {
  reg.Member(&NcTestCon::extra, "extra", "", "an extra variable");
}
TA_TYPE_REG(NcTestConSpec, ConSpec, "a con spec that needs NcTestCon connections", "") {}

TEST(NetConstruct, FindMakePrjnModifiesTheFirstFromTheSender) {
  NetFixture f;
  Layer* in = f.AddLayer("Input", 2);
  Layer* hid = f.AddLayer("Hidden", 2);
  Specs s = MakeSpecs(f.net);
  bool nw = false;
  Projection* p = f.net->FindMakePrjn(hid, in, s.full1, nullptr, nw);
  ASSERT_NE(p, nullptr);
  // The last argument is an output: true says that the call made the projection, false that it
  // found one.
  EXPECT_TRUE(nw);
  EXPECT_EQ(p->from.ptr(), in);
  EXPECT_EQ(p->from_type, Projection::CUSTOM);
  EXPECT_EQ(p->GetPrjnSpec(), s.full1);

  // same specs (or none asked for): unchanged
  EXPECT_EQ(f.net->FindMakePrjn(hid, in, s.full1, nullptr, nw), p);
  EXPECT_FALSE(nw);
  // Null specs mean that the caller doesn't mind which are used, so the search matches on the
  // sender alone and full1 stays in place.
  EXPECT_EQ(f.net->FindMakePrjn(hid, in, nullptr, nullptr, nw), p);
  EXPECT_FALSE(nw);
  EXPECT_EQ(p->GetPrjnSpec(), s.full1);

  // other specs: the same projection now uses them, nothing new
  EXPECT_EQ(f.net->FindMakePrjn(hid, in, s.custom, s.cs2, nw), p);
  EXPECT_FALSE(nw);
  // The sender alone decides what counts as the same projection here. FindMakePrjnAdd is the call
  // that can put a second one beside it.
  EXPECT_EQ(hid->projections.leaves, 1);
  EXPECT_EQ(p->GetPrjnSpec(), s.custom);
  EXPECT_EQ(p->GetConSpec(), s.cs2);
}

TEST(NetConstruct, FindMakePrjnGivesTheConTypeTheConSpecNeeds) {
  NetFixture f;
  Layer* in = f.AddLayer("Input", 2);
  Layer* hid = f.AddLayer("Hidden", 2);
  auto* cs = static_cast<ConSpec*>(f.net->specs.NewEl(1, NcTestConSpec::StatTypeDef()));
  Projection* p = f.net->FindMakePrjn(hid, in, nullptr, cs);
  ASSERT_NE(p, nullptr);
  // The projection was made with a con spec only. Its con_type follows from that spec's
  // min_obj_type, without the caller naming a connection type.
  EXPECT_EQ(p->con_type, NcTestCon::StatTypeDef());
  EXPECT_EQ(p->GetConSpec(), cs);
  f.net->Build();
  // Build hands the projection's con_type on to the groups it makes, so the first receiving group
  // must show it too.
  EXPECT_EQ(hid->units.Leaf(0)->recv.SafeEl(0)->con_type, NcTestCon::StatTypeDef());
}

TEST(NetConstruct, FindMakePrjnAddMatchesFullSpecsOnly) {
  struct Case {
    const char* what;
    int ask;   // 0 full2, 1 custom, 2 none
    // Whether the call is expected to make a second projection; it sets the expected flag and
    // count below.
    bool made;
  };
  const Case cases[] = {
      {"another full spec matches the first", 0, false},
      {"a custom spec makes a second projection", 1, true},
      {"no spec matches anything", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NetFixture f;
    Layer* in = f.AddLayer("Input", 2);
    Layer* hid = f.AddLayer("Hidden", 2);
    Specs s = MakeSpecs(f.net);
    Projection* first = f.net->FindMakePrjn(hid, in, s.full1, nullptr);
    // The two spec types are siblings, so both are cast to their common base to give the
    // conditional expression one type.
    ProjectionSpec* ask = c.ask == 0 ? (ProjectionSpec*)s.full2 : c.ask == 1 ? (ProjectionSpec*)s.custom : nullptr;
    // The flag starts as the opposite of what is expected, so a call that forgets to write it
    // fails the test.
    bool nw = !c.made;
    Projection* p = f.net->FindMakePrjnAdd(hid, in, ask, nullptr, nw);
    EXPECT_EQ(nw, c.made);
    EXPECT_EQ(p != first, c.made);
    EXPECT_EQ(hid->projections.leaves, c.made ? 2 : 1);
    // This is the difference from FindMakePrjn: when full2 is asked for, the call returns the
    // projection with full1 and does not switch it over.
    EXPECT_EQ(first->GetPrjnSpec(), s.full1) << "existing projections are never modified";
    if (c.made) {
      EXPECT_EQ(p->from.ptr(), in);
      EXPECT_EQ(p->GetPrjnSpec(), ask);
    }
  }
}

TEST(NetConstruct, FindMakeSelfPrjnReusesWithOtherSpecsAndReportsIt) {
  NetFixture f;
  Layer* hid = f.AddLayer("Hidden", 2);
  Layer* in = f.AddLayer("Input", 2);
  Specs s = MakeSpecs(f.net);
  f.net->FindMakePrjn(hid, in);   // a projection from another layer is no self-projection
  bool nw = false;
  Projection* self = f.net->FindMakeSelfPrjn(hid, nullptr, s.cs1, nw);
  ASSERT_NE(self, nullptr);
  EXPECT_TRUE(nw);
  EXPECT_EQ(self->from_type, Projection::SELF);
  // The sender is filled in as the layer itself, although the type SELF already says so.
  EXPECT_EQ(self->from.ptr(), hid);
  // One projection comes from Input and one from the layer itself, so the first was not mistaken
  // for a self-projection.
  EXPECT_EQ(hid->projections.leaves, 2);

  EXPECT_EQ(f.net->FindMakeSelfPrjn(hid, nullptr, s.cs1, nw), self);
  EXPECT_FALSE(nw);
  // other specs: the same projection is reused, and reported as changed (to be connected anew)
  EXPECT_EQ(f.net->FindMakeSelfPrjn(hid, s.full2, s.cs2, nw), self);
  // FindMakePrjn leaves the flag false after the same kind of change, so a caller can't read the
  // two flags alike: here true means made or changed.
  EXPECT_TRUE(nw);
  EXPECT_EQ(self->GetConSpec(), s.cs2);
  EXPECT_EQ(self->GetPrjnSpec(), s.full2);
  EXPECT_EQ(hid->projections.leaves, 2);
}

TEST(NetConstruct, FindMakeSelfPrjnAddDoesNotMatchAnotherFullSpec) {
  NetFixture f;
  Layer* hid = f.AddLayer("Hidden", 2);
  Specs s = MakeSpecs(f.net);
  Projection* self = f.net->FindMakeSelfPrjn(hid, s.full1);
  bool nw = true;
  // The very same spec is a match, so the flag, which starts true, must come back false.
  EXPECT_EQ(f.net->FindMakeSelfPrjnAdd(hid, s.full1, nullptr, nw), self);
  EXPECT_FALSE(nw);
  // Two different full specs do not match here, whereas FindMakePrjnAdd treats them as equal. The
  // second projection is therefore made next to the first.
  Projection* second = f.net->FindMakeSelfPrjnAdd(hid, s.full2, nullptr, nw);
  EXPECT_TRUE(nw);
  ASSERT_NE(second, self);
  EXPECT_EQ(second->from_type, Projection::SELF);
  EXPECT_EQ(second->GetPrjnSpec(), s.full2);
  EXPECT_EQ(self->GetPrjnSpec(), s.full1);
}

TEST(NetConstruct, RemovePrjnTakesTheLastMatch) {
  NetFixture f;
  Layer* in = f.AddLayer("Input", 2);
  Layer* hid = f.AddLayer("Hidden", 2);
  Specs s = MakeSpecs(f.net);
  Projection* p0 = f.net->FindMakePrjn(hid, in, s.full1);
  Projection* p1 = f.net->FindMakePrjnAdd(hid, in, s.custom);
  // The con spec cs1 differs from what p1 uses, so this makes a third projection. The order is now
  // p0 with full1, p1 with custom, and p2 with custom and cs1.
  Projection* p2 = f.net->FindMakePrjnAdd(hid, in, s.custom, s.cs1);
  ASSERT_EQ(hid->projections.leaves, 3);
  EXPECT_FALSE(f.net->RemovePrjn(hid, hid)) << "no projection from the layer itself";
  // Layer, projection spec and con spec must all fit. Two projections use custom but neither uses
  // cs2, so nothing is removed.
  EXPECT_FALSE(f.net->RemovePrjn(hid, in, s.custom, s.cs2));
  // With no con spec given both p1 and p2 fit, and the search from the end takes p2. Its pointer
  // must not be followed after this.
  EXPECT_TRUE(f.net->RemovePrjn(hid, in, s.custom));
  ASSERT_EQ(hid->projections.leaves, 2);
  EXPECT_EQ(hid->projections.Leaf(0), p0);
  EXPECT_EQ(hid->projections.Leaf(1), p1);
  (void)p2;
  // p0 uses full1, yet asking for full2 removes it, because full specs count as the same. p1 has a
  // custom spec and stays.
  EXPECT_TRUE(f.net->RemovePrjn(hid, in, s.full2)) << "full specs match each other";
  ASSERT_EQ(hid->projections.leaves, 1);
  EXPECT_EQ(hid->projections.Leaf(0), p1);
}

TEST(NetConstruct, NullLayersAreReported) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 2);
  taMsgCapture cap;
  // The flag starts true to show that the failing call also writes it, so a caller never reads a
  // stale "made".
  bool nw = true;
  EXPECT_EQ(f.net->FindMakePrjn(a, nullptr, nullptr, nullptr, nw), nullptr);
  EXPECT_FALSE(nw);
  EXPECT_EQ(f.net->FindMakePrjnAdd(nullptr, a), nullptr);
  EXPECT_EQ(f.net->FindMakeSelfPrjn(nullptr), nullptr);
  EXPECT_EQ(f.net->FindMakeSelfPrjnAdd(nullptr), nullptr);
  EXPECT_FALSE(f.net->RemovePrjn(nullptr, a));
  // Five calls with a missing layer give five errors, one for each. The layer that was given must
  // not have gained a projection either.
  EXPECT_EQ(cap.errors(), 5);
  EXPECT_EQ(a->projections.leaves, 0);
}

TEST(NetConstruct, LayersAtTheTopAndInSubGroups) {
  NetFixture f;
  Layer* top = f.net->NewLayer();
  ASSERT_NE(top, nullptr);
  top->SetName("top");
  bool nw = false;
  Layer_Group* sub = f.net->FindMakeLayerGroup("area", nullptr, nw);
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(nw);
  Layer* inner = sub->FindMakeLayer("inner", nullptr, nw);
  EXPECT_TRUE(nw);
  // Finding goes down into sub-groups, while RemoveLayer looks at the top level only. A layer that
  // can be found by name can therefore still be refused for removal.
  EXPECT_EQ(f.net->FindLayer("inner"), inner) << "found in sub-groups";
  EXPECT_EQ(f.net->FindMakeLayer("top", nullptr, nw), top);
  EXPECT_FALSE(nw);

  EXPECT_FALSE(f.net->RemoveLayer("inner")) << "only the top level is searched";
  EXPECT_EQ(f.net->FindLayer("inner"), inner);
  EXPECT_TRUE(f.net->RemoveLayer("top"));
  EXPECT_EQ(f.net->FindLayer("top"), nullptr);
  // The layer is already gone, so a second removal returns false.
  EXPECT_FALSE(f.net->RemoveLayer("top"));
}

TEST(NetConstruct, SpecGroupsAndLookups) {
  NetFixture f;
  bool nw = false;
  BaseSpec_Group* g = f.net->FindMakeSpecGp("Hidden specs", nw);
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(nw);
  EXPECT_EQ(g->GetName(), "Hidden specs");
  EXPECT_EQ(f.net->FindMakeSpecGp("Hidden specs", nw), g);
  EXPECT_FALSE(nw);
  // The second request for the same name added no group.
  EXPECT_EQ(f.net->specs.gp.size, 1);

  BaseSpec* us = f.net->FindMakeSpec("HidUnits", UnitSpec::StatTypeDef(), nw);
  ASSERT_NE(us, nullptr);
  EXPECT_TRUE(nw);
  EXPECT_EQ(f.net->FindMakeSpec("HidUnits", UnitSpec::StatTypeDef(), nw), us);
  EXPECT_FALSE(nw);
  EXPECT_EQ(f.net->FindSpecName("HidUnits"), us);
  EXPECT_EQ(f.net->FindSpecType(UnitSpec::StatTypeDef()), us);

  // The capture starts after the successful lookups, so the messages checked below come from the
  // two failing ones.
  taMsgCapture cap;
  EXPECT_EQ(f.net->FindSpecName("nothing"), nullptr);
  EXPECT_TRUE(cap.Contains("could not find spec named: nothing"));
  // No spec of this type was made in this network, so the lookup by type has to report it and
  // return null.
  EXPECT_EQ(f.net->FindSpecType(CustomPrjnSpec::StatTypeDef()), nullptr);
  EXPECT_TRUE(cap.Contains("could not find spec of type: CustomPrjnSpec"));
}

TEST(NetConstruct, UpdateAllSpecsRunsTheConSpecsAfterAFailedUnitSpecUpdate) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 2);
  Layer* b = f.AddLayer("b", 2);
  Projection* p = f.AddPrjn(b, a);
  f.net->Build();
  auto* other = static_cast<ConSpec*>(f.net->specs.NewEl(1, ConSpec::StatTypeDef()));
  // Writing the pointer directly skips the setter that would pass the new spec on. The connection
  // groups made by Build keep the old spec until an update reaches them.
  p->con_spec.spec.set(other);   // switched without the push
  // nothing changed for the unit specs: that update reports false, yet the con specs run
  EXPECT_FALSE(f.net->UpdateAllSpecs(false));
  // The overall result was false, so only the spec now held by the group shows that the con specs
  // were updated. Stopping at the first false would leave it on the old spec.
  EXPECT_EQ(b->units.Leaf(0)->recv.SafeEl(0)->GetConSpec(), other);
  EXPECT_TRUE(f.net->UpdateAllSpecs(true));
}

TEST(NetConstruct, ReplaceSpecsWalksTheChildrenInStep) {
  NetFixture f;
  Layer* lays[4];
  // The layers are named l0 to l3. The first three will use the children of the old spec and the
  // last one the old spec itself.
  for (int i = 0; i < 4; ++i) lays[i] = f.AddLayer(taString(taString("l") + taString(i)).chars(), 2);
  f.net->Build();
  auto* old_p = static_cast<UnitSpec*>(f.net->specs.NewEl(1, UnitSpec::StatTypeDef()));
  auto* new_p = static_cast<UnitSpec*>(f.net->specs.NewEl(1, UnitSpec::StatTypeDef()));
  UnitSpec* old_k[3];
  UnitSpec* new_k[2];
  // Three old children against two new ones leave the third old child without a partner.
  for (auto& k : old_k) k = static_cast<UnitSpec*>(old_p->children.NewEl(1, UnitSpec::StatTypeDef()));
  for (auto& k : new_k) k = static_cast<UnitSpec*>(new_p->children.NewEl(1, UnitSpec::StatTypeDef()));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(lays[i]->SetUnitSpec(old_k[i]));
  ASSERT_TRUE(lays[3]->SetUnitSpec(old_p));

  // ReplaceUnitSpec returns the number of layers it changed. Only l3 uses old_p directly; layers
  // on its children are not counted or changed.
  EXPECT_EQ(f.net->ReplaceUnitSpec(old_p, new_p), 1);
  EXPECT_EQ(lays[3]->GetUnitSpec(), new_p);
  // The old parent is put back so that ReplaceSpecs has the parent as well as the children to
  // replace.
  ASSERT_TRUE(lays[3]->SetUnitSpec(old_p));
  // Children are paired by index: old_k[0] gives way to new_k[0] and old_k[1] to new_k[1]. There
  // is no new_k[2], so l2 keeps its spec.
  f.net->ReplaceSpecs(old_p, new_p);
  EXPECT_EQ(lays[3]->GetUnitSpec(), new_p);
  EXPECT_EQ(lays[0]->GetUnitSpec(), new_k[0]);
  EXPECT_EQ(lays[1]->GetUnitSpec(), new_k[1]);
  EXPECT_EQ(lays[2]->GetUnitSpec(), old_k[2]) << "the shorter group ends the walk";
}

TEST(NetConstruct, ReplaceSkipsLesionedLayersAndRefusesMismatchedKinds) {
  NetFixture f;
  Layer* a = f.AddLayer("a", 2);
  Layer* b = f.AddLayer("b", 2);
  f.net->Build();
  UnitSpec* us = a->GetUnitSpec();
  auto* nw = static_cast<UnitSpec*>(f.net->specs.NewEl(1, UnitSpec::StatTypeDef()));
  b->Lesion();
  // Both layers use the same unit spec, but the count is 1 because the lesioned one is passed over
  // and keeps the old spec.
  EXPECT_EQ(f.net->ReplaceUnitSpec(us, nw), 1);
  EXPECT_EQ(a->GetUnitSpec(), nw);
  EXPECT_EQ(b->GetUnitSpec(), us);

  auto* cs = static_cast<ConSpec*>(f.net->specs.NewEl(1, ConSpec::StatTypeDef()));
  taMsgCapture cap;
  // A unit spec can't be replaced by a con spec. The call reports one error and leaves the layers
  // as they were.
  f.net->ReplaceSpecs(nw, cs);
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_EQ(a->GetUnitSpec(), nw);
  f.net->ReplaceSpecs(nullptr, nw);
  // The capture adds up, so the missing old spec accounts for the second error.
  EXPECT_EQ(cap.errors(), 2);
}

TEST(NetConstruct, LayerZPosUnitize) {
  NetFixture f;
  // Two layers share height 5 and there are gaps. Each distinct height gets the next rank, so 0,
  // 5, 5, 9 become 0, 1, 1, 2.
  const int zs[] = {0, 5, 5, 9};
  Layer* lays[4];
  for (int i = 0; i < 4; ++i) {
    lays[i] = f.AddLayer(taString(taString("l") + taString(i)).chars(), 2);
    lays[i]->pos.z = zs[i];
  }
  // The flag marks the positions as set by hand, which keeps the automatic layout cleanup away
  // from the heights under test.
  f.net->SetNetFlag(Network::MANUAL_POS);
  f.net->LayerZPos_Unitize();
  const int want[] = {0, 1, 1, 2};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(lays[i]->pos.z, want[i]) << i;
  // The highest layer is now at 2, which makes three planes. The display size is refreshed by the
  // same call.
  EXPECT_EQ(f.net->max_disp_size.z, 3);
}

TEST(NetConstruct, LayerZPosUnitizeRanksLayersOfOffsetGroupsByTheirAbsoluteHeight) {
  NetFixture f;
  f.net->SetNetFlag(Network::MANUAL_POS);
  Layer* bottom = f.AddLayer("bottom", 2);
  Layer* top = f.AddLayer("top", 2);
  top->pos.z = 9;
  bool nw = false;
  Layer_Group* g = f.net->FindMakeLayerGroup("area", nullptr, nw);
  // Positions inside a group are relative to it. Ranking by the layers' own z would put in_g level
  // with bottom, though it stands 5 higher.
  g->pos.z = 5;
  Layer* in_g = g->FindMakeLayer("in_g", nullptr, nw);
  Layer* in_g2 = g->FindMakeLayer("in_g2", nullptr, nw);
  in_g->pos.z = 0;    // absolute 5
  in_g2->pos.z = 2;   // absolute 7
  f.net->LayerZPos_Unitize();
  taVector3i p;
  // The absolute heights 0, 5, 7 and 9 turn into the ranks 0, 1, 2 and 3, across the group's
  // border.
  const struct { Layer* lay; int abs_z; } want[] = {{bottom, 0}, {in_g, 1}, {in_g2, 2}, {top, 3}};
  for (const auto& w : want) {
    w.lay->GetAbsPos(p);
    EXPECT_EQ(p.z, w.abs_z) << w.lay->GetName();
    EXPECT_GE(w.lay->pos.z, 0) << w.lay->GetName();
  }
  // The group moves to the rank of its lowest layer. With g at 1, in_g has a relative 0 and in_g2
  // a relative 1, which gives the absolute 1 and 2.
  EXPECT_EQ(g->pos.z, 1);
}

TEST(NetConstruct, LayerDistancesAndDirections) {
  NetFixture f;
  Layer* in = f.AddLayer("in", 2);
  Layer* hid = f.AddLayer("hid", 2);
  Layer* out = f.AddLayer("out", 2);
  Layer* off = f.AddLayer("off", 2);
  // The layer types are the starting points of the distances: an INPUT layer is 0 from the input
  // and a TARGET layer 0 from the output.
  in->layer_type = Layer::INPUT;
  out->layer_type = Layer::TARGET;
  f.net->FindMakePrjn(hid, in);
  f.net->FindMakePrjn(out, hid);
  Projection* back = f.net->FindMakePrjn(hid, out);
  // No Build runs in this test, so the senders' side of the projections is brought up to date by
  // hand before the directions are worked out.
  f.net->SyncSendPrjns();
  off->dist.fm_input = 7;   // stale values go
  off->dist.fm_output = 7;
  f.net->Compute_PrjnDirections();
  // In the chain in, hid, out, the distances grow by one per projection: in is 0 from the input
  // and 2 from the output. No projection touches off, so both its values become -1, meaning not
  // reached.
  const struct { Layer* lay; int fin, fout; } want[] = {{in, 0, 2}, {hid, 1, 1}, {out, 2, 0}, {off, -1, -1}};
  for (const auto& w : want) {
    EXPECT_EQ(w.lay->dist.fm_input, w.fin) << w.lay->GetName();
    EXPECT_EQ(w.lay->dist.fm_output, w.fout) << w.lay->GetName();
  }
  // This projection comes from in, at 0 from the input, to hid at 1, so it leads away from the
  // input. The one from out to hid leads away from the output.
  EXPECT_EQ(hid->projections.Leaf(0)->direction, Projection::FM_INPUT);
  EXPECT_EQ(back->direction, Projection::FM_OUTPUT);

  // a lesioned layer keeps what it had
  off->dist.fm_input = 7;
  off->Lesion();
  f.net->Compute_LayerDistances();
  // A lesioned layer is left out altogether, so its value is neither computed nor reset to -1.
  EXPECT_EQ(off->dist.fm_input, 7);
}

TEST(NetConstruct, DefaultProjectionSpecTypeAndScriptForms) {
  NetFixture f;
  Layer* in = f.AddLayer("in", 2);
  Layer* hid = f.AddLayer("hid", 2);
  TypeDef* td = f.net->GetTypeDef();
  MethodDef* fmp = td->FindMethodName("FindMakePrjn");
  ASSERT_NE(fmp, nullptr);
  // The call goes through the type information, as a script's would. Objects travel as taBase
  // pointers, and a null one is passed for a spec that isn't wanted.
  Variant pa[5] = {Variant((taBase*)hid), Variant((taBase*)in), Variant((taBase*)nullptr), Variant((taBase*)nullptr),
                   Variant(false)};   // recv, send, ps, cs, nw_itm
  // The Variant array is both input and output: the reference argument nw_itm is written back into
  // the last element.
  Variant r = fmp->Call(f.net, pa, 5);
  auto* p = dynamic_cast<Projection*>(r.toBase());
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(pa[4].toBool()) << "the made flag comes back in nw_itm";
  EXPECT_EQ(p->from.ptr(), in);
  EXPECT_EQ(p->spec.type, FullPrjnSpec::StatTypeDef());
  p->spec.type = CustomPrjnSpec::StatTypeDef();
  // The type was changed to custom on purpose, so a call that did nothing would be noticed.
  f.net->SetProjectionDefaultTypes(p);
  EXPECT_EQ(p->spec.type, FullPrjnSpec::StatTypeDef());

  MethodDef* fml = td->FindMethodName("FindMakeLayer");
  ASSERT_NE(fml, nullptr);
  // The empty Variant stands in the place of the layer type, which leaves the choice to the
  // network.
  Variant la[3] = {Variant(taString("out")), Variant(), Variant(false)};
  Variant lr = fml->Call(f.net, la, 3);
  EXPECT_EQ(lr.toBase(), f.net->FindLayer("out"));
  EXPECT_TRUE(la[2].toBool());
}

// the find-or-make operations tell a script whether they made what they return: the first
// call makes it, the second finds it
TEST(NetConstruct, FindOrMakeTellsTheScriptWhetherItMade) {
  NetFixture f;
  f.AddLayer("in", 2);
  f.AddLayer("hid", 2);
  auto* ld = new LayerDataEl_List;
  // The flag tells the reference counting that the list came from new and may be deleted with its
  // last reference.
  ld->SetBaseFlag(taBase::HEAP_MADE);
  const Variant ld_keep((taBase*)ld);   // the last reference, after the host's, deletes it
  // Locals are destroyed in reverse order, so the host and its reference go before ld_keep, which
  // is declared above it. The list can still be read through ld after the scripts have run.
  ZscStandaloneHost host;
  host.SetScriptName("make.zsc");
  host.AddVar("net", Network::StatTypeDef(), Variant((taBase*)f.net));
  host.AddVar("ld", LayerDataEl_List::StatTypeDef(), Variant((taBase*)ld));
  // The rows share one network and one list, so what a row makes is still there for the next. Each
  // row uses a name or a pair of layers not taken before; otherwise its first call would find
  // instead of make.
  struct Case {
    const char* what;
    const char* call;   // sets `made`, returns the object made or found as `got`
  } cases[] = {
      {"LayerDataEl_List::FindMakeColName", "got = ld.FindMakeColName(\"c1\", made);"},
      {"LayerDataEl_List::FindMakeLayerName", "got = ld.FindMakeLayerName(\"l1\", made);"},
      {"LayerDataEl_List::FindMakeLayerData", "got = ld.FindMakeLayerData(\"c2\", \"l2\", made);"},
      {"Network::FindMakeLayer", "got = net.FindMakeLayer(\"out\", NULL, made);"},
      {"Network::FindMakeLayerGroup", "got = net.FindMakeLayerGroup(\"gp\", NULL, made);"},
      {"Layer_Group::FindMakeLayer", "got = net.layers.FindMakeLayer(\"out2\", NULL, made);"},
      {"Network::FindMakePrjn", "got = net.FindMakePrjn(net.FindLayer(\"hid\"), net.FindLayer(\"in\"), NULL, NULL, made);"},
      {"Network::FindMakePrjnAdd", "got = net.FindMakePrjnAdd(net.FindLayer(\"in\"), net.FindLayer(\"hid\"), NULL, NULL, made);"},
      {"Network::FindMakeSelfPrjn", "got = net.FindMakeSelfPrjn(net.FindLayer(\"hid\"), NULL, NULL, made);"},
      {"Network::FindMakeSelfPrjnAdd", "got = net.FindMakeSelfPrjnAdd(net.FindLayer(\"in\"), NULL, NULL, made);"},
      {"Network::FindMakeSpecGp", "got = net.FindMakeSpecGp(\"specs_a\", made);"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The row's call is pasted in twice. Before the second one made is set to true, so a call that
    // doesn't write its flag would show. The expected "true false true" reads: made, then not
    // made, and the same object both times.
    const std::string text = std::string("taBase* got = NULL; bool made = false;\n") + c.call +
                             "\ntaBase* first = got; bool made1 = made; made = true;\n" + c.call +
                             "\nreturn String(made1) + \" \" + made + \" \" + (first != NULL && got == first);";
    ZscScript s;
    taMsgCapture cap;
    ASSERT_TRUE(s.Compile(text.c_str(), &host)) << cap.Last();
    ASSERT_EQ(s.Run(), ZscScript::RUN_OK) << cap.Last();
    EXPECT_EQ(s.return_value().toString(), taString("true false true"));
    EXPECT_EQ(cap.errors(), 0) << cap.Last();
  }
  // what the list's find-or-make made carries the names it was given
  ASSERT_EQ(ld->size, 3);
  EXPECT_EQ(ld->FindColName("c1"), ld->FastEl(0));
  EXPECT_EQ(ld->FindLayerName("l1"), ld->FastEl(1));
  EXPECT_EQ(ld->FindLayerData("c2", "l2"), ld->FastEl(2));
  struct Bad {
    const char* call;
    const char* says;
  } bads[] = {
      {"bool m; net.FindMakePrjn(NULL, net.FindLayer(\"in\"), NULL, NULL, m);", "the receiving and the sending layer must both be given"},
      {"net.FindMakeLayer(\"x\", NULL, true);", "argument 3 (nw_itm) of Network::FindMakeLayer is passed by reference"},
      {"bool m; net.FindMakeSelfPrjn(NULL, NULL, NULL, m);", "the receiving layer must be given"},
  };
  // These scripts compile; the fault only shows when they run. Run's result is not looked at,
  // since the single message is what is tested.
  for (const Bad& b : bads) {
    SCOPED_TRACE(b.call);
    ZscScript s;
    taMsgCapture cap;
    ASSERT_TRUE(s.Compile(b.call, &host)) << cap.Last();
    s.Run();
    EXPECT_EQ(cap.errors(), 1) << cap.Last();
    EXPECT_TRUE(cap.Contains(b.says)) << cap.Last();
  }
}

// The network's flat unit table, the reciprocal lookups and a unit's voxel list from a script:
// each row's script value against the C++ form on the same network.
TEST(NetConstruct, ScriptFormsOfTheUnitTableAndReciprocalLookups) {
  NetFixture f;
  Layer* in = f.AddLayer("in", 2);
  Layer* hid = f.AddLayer("hid", 3);
  f.AddPrjn(hid, in);
  f.net->Build();
  ASSERT_EQ(f.net->units_flat.size, 6);   // the null unit and five
  // su is a unit of hid and ru one of in. The only projection runs from in to hid, so su holds the
  // receiving group and ru the sending one. The third lookup swaps them and has to find nothing.
  Unit* su = hid->units.Leaf(1);
  Unit* ru = in->units.Leaf(0);
  // The indices start at -7 so that a value written by the lookup can be told from one left alone.
  int rc_idx = -7, sc_idx = -7, none_idx = -7;
  RecvCons* rc = BaseCons::FindRecipRecvCon(rc_idx, su, ru, in);
  SendCons* sc = BaseCons::FindRecipSendCon(sc_idx, ru, su, hid);
  RecvCons* none = BaseCons::FindRecipRecvCon(none_idx, ru, su, hid);
  ASSERT_NE(rc, nullptr);
  ASSERT_NE(sc, nullptr);
  ASSERT_EQ(none, nullptr);
  // all the units of the layers, in order, after the null unit
  int n_same = 0;
  // Index 0 is the null unit, 1 and 2 are the units of in, and 3 to 5 those of hid. Index 4, for
  // example, is leaf 4 - 3 = 1 of hid.
  for (int i = 1; i < f.net->units_flat.size; ++i) {
    Layer* l = i <= 2 ? in : hid;
    if (f.net->units_flat[i] == l->units.Leaf(i <= 2 ? i - 1 : i - 3)) ++n_same;
  }
  ASSERT_EQ(n_same, 5);

  ZscStandaloneHost host;
  host.SetScriptName("forms.zsc");
  host.AddVar("net", Network::StatTypeDef(), Variant((taBase*)f.net));
  host.AddVar("su", Unit::StatTypeDef(), Variant((taBase*)su));
  host.AddVar("ru", Unit::StatTypeDef(), Variant((taBase*)ru));
  // The wanted text is mostly built from the C++ results above, so a row compares the two forms
  // instead of repeating fixed numbers.
  struct Row {
    const char* form;
    const char* script;   // returns a String
    taString want;
  } rows[] = {
      {"units_flat.size", "return String(net.units_flat.size);", taString(f.net->units_flat.size)},
      {"units_flat elements",
       "int same = 0; int k = 1;\n"
       "for (int l = 0; l < net.layers.leaves; l++) {\n"
       "  Layer* ly = net.layers.Leaf(l);\n"
       "  for (int i = 0; i < ly.units.leaves; i++) { if (net.units_flat[k] == ly.units.Leaf(i)) same++; k++; }\n"
       "}\n"
       "return String(same) + \" \" + (net.units_flat[0] == net.null_unit);",
       "5 true"},
      {"BaseCons::FindRecipRecvCon",
       "int ci = -5; RecvCons* cg = BaseCons::FindRecipRecvCon(ci, su, ru, net.FindLayer(\"in\"));\n"
       "return String(ci) + \" \" + cg.GetPath();",
       taString(rc_idx) + " " + rc->GetPath()},
      {"BaseCons::FindRecipSendCon",
       "int ci = -5; SendCons* cg = BaseCons::FindRecipSendCon(ci, ru, su, net.FindLayer(\"hid\"));\n"
       "return String(ci) + \" \" + cg.GetPath();",
       taString(sc_idx) + " " + sc->GetPath()},
      {"BaseCons::FindRecipRecvCon, none",
       "int ci = 3; RecvCons* cg = BaseCons::FindRecipRecvCon(ci, ru, su, net.FindLayer(\"hid\"));\n"
       "return String(ci) + \" \" + (cg == NULL);",
       taString(none_idx) + " true"},
      {"Unit::MakeVoxelsList",
       "bool before = su.voxels == NULL; su.MakeVoxelsList(); taBase* v = su.voxels; su.MakeVoxelsList();\n"
       "return String(before) + \" \" + (v != NULL && su.voxels == v);",
       "true true"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.form);
    ZscScript s;
    taMsgCapture cap;
    ASSERT_TRUE(s.Compile(r.script, &host)) << cap.Last();
    ASSERT_EQ(s.Run(), ZscScript::RUN_OK) << cap.Last();
    EXPECT_EQ(s.return_value().toString(), r.want);
  }
  // The last row made the list on the same unit that C++ holds, so it outlives the script. Its
  // owner must be the unit.
  ASSERT_NE(su->voxels, nullptr);
  EXPECT_EQ(su->voxels->GetOwner(), su);

  // the view is read-only and checked
  struct Bad {
    const char* script;
    const char* says;
  } bads[] = {
      {"net.units_flat.size = 2;", "read-only"},
      {"net.units_flat[1] = NULL;", "cannot assign to an element of a pointer list"},
      {"Unit* u = net.units_flat[6];", "index out of range: 6 in a pointer list of size 6"},
      {"Unit* u = net.units_flat[\"x\"];", "a pointer list takes one number"},
  };
  // Writing to the table is refused when the script runs, not when it compiles, so Compile has to
  // succeed here.
  for (const Bad& b : bads) {
    SCOPED_TRACE(b.script);
    ZscScript s;
    taMsgCapture cap;
    ASSERT_TRUE(s.Compile(b.script, &host)) << cap.Last();
    s.Run();
    EXPECT_EQ(cap.errors(), 1) << cap.Last();
    EXPECT_TRUE(cap.Contains(b.says)) << cap.Last();
  }
  // The refused assignments must have left the table as it was.
  EXPECT_EQ(f.net->units_flat.size, 6);

  // a unit that goes before the next build leaves the null unit in its place, so a script
  // that reads the table then finds no unit that is gone
  hid->units.RemoveIdx(1);
  // The removed unit is su, leaf 1 of hid, which stood at 1 + 2 + 1 = 4. The table keeps its
  // length and the null unit fills the gap, so the other indices stay valid. The former leaf 2 is
  // still at 5 but is now leaf 1.
  ASSERT_EQ(f.net->units_flat.size, 6);
  EXPECT_EQ(f.net->units_flat[4], f.net->null_unit);
  EXPECT_EQ(f.net->units_flat[5], hid->units.Leaf(1));
  ZscScript s;
  taMsgCapture cap;
  // The host still refers to the same network, so a newly compiled script must see the changed
  // entry.
  ASSERT_TRUE(s.Compile("return String(net.units_flat[4] == net.null_unit);", &host)) << cap.Last();
  ASSERT_EQ(s.Run(), ZscScript::RUN_OK) << cap.Last();
  EXPECT_EQ(s.return_value().toString(), taString("true"));
}
