// Unit groups: lesioning, value transfer, lookup of the most active unit, leaf indices, unit
// pointer lists, whether units are saved, and the weight operations passed on to the units.

#include <gtest/gtest.h>

#include "Layer.h"
#include "Network.h"
#include "Unit.h"
#include "UnitPtrList.h"
#include "Unit_Group.h"
#include "UnitSpec.h"
#include "MTRnd.h"
#include "float_Array.h"
#include "float_Matrix.h"
#include "taMsgSink.h"
#include "RecvCons.h"
#include "SimpleMathSpec.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"
#include "net_fixture.h"
#include "taVector2i.h"
#include "taVector3i.h"

#include <cmath>
#include <functional>
#include <vector>

namespace {

// Checks what unit groups do to all their units at once, first from C++ and then through ZSC
// scripts. UgFixture builds bare layers for lesioning, value transfer, leaf indices and saving,
// while GroupWtsNet builds a connected network with a distinct weight on every connection for the
// weight operations. The weight tests read all weights into a table, edit the table by hand into
// what is expected and compare it with the network after the operation, so a change in the wrong
// place shows too. Script tests bind C++ objects to a host's variables, compile a line, run it and
// then look at the result, the weights or the captured messages.
struct UgFixture : ::testing::Test {
  // Gives the layer a unit spec if it has none. The network's existing UnitSpec is reused and one
  // is created only when none is found, so layers built this way in one network share it.
  static void UseSpec(Layer* lay) {
    Network* n = lay->own_net;
    if (!lay->unit_spec.SPtr()) {
      BaseSpec* us = n->specs.FindType(UnitSpec::StatTypeDef());
      if (!us) us = n->specs.NewEl(1, UnitSpec::StatTypeDef());
      lay->unit_spec.spec.set(us);
    }
  }
  Network net;
  // Makes a layer ready for use. The geometry and group settings must be in place before
  // UpdateAfterEdit, and the spec before the builds, since a unit without a spec cannot be built.
  // With groups on and virt off, gx gives the number of real sub-groups.
  Layer* NewLayer(Network& n, int ux, int uy, bool groups = false, bool virt = true, int gx = 1) {
    Layer* lay = n.layers.New(1, Layer::StatTypeDef());
    lay->un_geom.x = ux;
    lay->un_geom.y = uy;
    lay->unit_groups = groups;
    lay->virt_groups = virt;
    lay->gp_geom.x = gx;
    lay->UpdateAfterEdit();
    UseSpec(lay);
    lay->BuildUnits();
    lay->BuildUnits();   // units made by a build get their bias connection at the next one
    return lay;
  }
  // Counts from the units' own flags, independently of the number LesionUnits returns, and reaches
  // units inside sub-groups as well.
  static int NLesioned(Unit_Group& g) {
    int n = 0;
    FOREACH_LEAF(Unit, u, g) n += u->lesioned() ? 1 : 0;
    return n;
  }
};

TEST_F(UgFixture, LesionUnitsWithPermuteLesionsATruncatedCount) {
  // A fixed seed makes the random choice of units the same on every run.
  MTRnd::InitSeeds(1234);
  Layer* ten = NewLayer(net, 10, 1);
  ten->units.Leaf(0)->Lesion();
  // A quarter of 10 units is 2.5, truncated to 2. Were the earlier lesion kept, the count below
  // could come to 3.
  EXPECT_EQ(ten->units.LesionUnits(0.25f, true), 2);
  EXPECT_EQ(NLesioned(ten->units), 2);   // the earlier lesion was undone first
  Layer* three = NewLayer(net, 3, 1);
  three->units.Leaf(2)->Lesion();
  // A quarter of 3 is 0.75, which truncates to no units at all, yet the earlier lesion is still
  // undone.
  EXPECT_EQ(three->units.LesionUnits(0.25f, true), 0);
  EXPECT_EQ(NLesioned(three->units), 0);
  // The structure update must be closed even when no unit was chosen, or the group would go on
  // holding back its updates.
  EXPECT_FALSE(three->units.InStructUpdate());
  // more than everything is everything, not an overrun
  EXPECT_EQ(ten->units.LesionUnits(1.5f, true), 10);
  EXPECT_EQ(NLesioned(ten->units), 10);
}

TEST_F(UgFixture, LesionUnitsWithoutPermuteDrawsPerUnit) {
  MTRnd::InitSeeds(99);
  // Real groups, two of 2 x 2 units, make 8 leaves that are not in one flat list.
  Layer* lay = NewLayer(net, 2, 2, true, false, 2);   // leaves across two sub-groups
  // Every unit gets its own draw, and a proportion of 1 takes them all whatever is drawn.
  EXPECT_EQ(lay->units.LesionUnits(1.0f, false), 8);
  EXPECT_EQ(NLesioned(lay->units), 8);
  EXPECT_EQ(lay->units.LesionUnits(0.0f, false), 0);   // a draw of exactly 0 is vanishingly rare
  EXPECT_EQ(NLesioned(lay->units), 0);
  lay->units.LesionUnits(1.0f, false);
  lay->units.UnLesionUnits();
  EXPECT_EQ(NLesioned(lay->units), 0);
}

TEST_F(UgFixture, MostActiveUnitTakesTheFirstOfEqualMaxima) {
  // The want field is both the leaf index expected back and the leaf whose pointer must be
  // returned.
  struct Case { const char* name; std::vector<float> acts; int want; };
  const Case cases[] = {
      {"later tie", {0.5f, 0.9f, 0.9f}, 1},
      {"first highest", {0.9f, 0.5f, 0.1f}, 0},
      {"last highest", {0.1f, 0.2f, 0.3f}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Layer* lay = NewLayer(net, (int)c.acts.size(), 1);
    for (int i = 0; i < (int)c.acts.size(); ++i) lay->units.Leaf(i)->act = c.acts[i];
    // A value that no case expects, so an index left unwritten would be noticed.
    int idx = -5;
    Unit* u = lay->units.MostActiveUnit(idx);
    EXPECT_EQ(idx, c.want);
    EXPECT_EQ(u, lay->units.Leaf(c.want));
  }
  Unit_Group empty;
  int idx = 7;
  // An empty group gives a null pointer and also overwrites the caller's index with -1, so the old
  // 7 cannot be mistaken for a result.
  EXPECT_EQ(empty.MostActiveUnit(idx), nullptr);
  EXPECT_EQ(idx, -1);
}

TEST_F(UgFixture, UnitValuesMoveThroughArraysAndMatrices) {
  Layer* lay = NewLayer(net, 5, 1);
  Unit_Group& ug = lay->units;
  // A value not found in the source array marks the units that the shorter array must leave alone.
  for (int i = 0; i < 5; ++i) ug.Leaf(i)->act = 9.0f;
  float_Array src;
  src.Add(1.0f); src.Add(2.0f); src.Add(3.0f);
  // Three values for five units is allowed: the first three units are set, and the last two keep
  // their 9.0.
  EXPECT_TRUE(ug.UnitValuesFromArray(src, "act"));
  EXPECT_EQ(ug.Leaf(2)->act, 3.0f);
  EXPECT_EQ(ug.Leaf(3)->act, 9.0f);
  EXPECT_EQ(ug.Leaf(4)->act, 9.0f);

  float_Array out;
  EXPECT_TRUE(ug.UnitValuesToArray(out, "act"));
  EXPECT_TRUE(ug.UnitValuesToArray(out, "act"));
  ASSERT_EQ(out.size, 10);   // appends
  // The second copy starts at index 5, so index 7 is leaf 2 again, with its 3.0.
  EXPECT_EQ(out.FastEl(7), 3.0f);

  float_Matrix mat;
  // Four cells cannot hold five units. Unlike an array, a matrix does not grow, so the call fails
  // and writes nothing, not even the first cell.
  mat.SetGeom(1, 4);
  EXPECT_FALSE(ug.UnitValuesToMatrix(mat, "act"));   // one short
  EXPECT_EQ(mat.FastEl_Flat(0), 0.0f);
  mat.SetGeom(2, 5, 1);
  EXPECT_TRUE(ug.UnitValuesToMatrix(mat, "act"));
  EXPECT_EQ(mat.FastEl_Flat(1), 2.0f);
  // Changing one cell before reading the matrix back shows that targ really comes from the matrix
  // and not from act.
  mat.FastEl_Flat(4) = -1.0f;
  EXPECT_TRUE(ug.UnitValuesFromMatrix(mat, "targ"));
  EXPECT_EQ(ug.Leaf(4)->targ, -1.0f);

  float_Array empty;
  float_Matrix empty_mat;
  taMsgCapture cap;
  EXPECT_FALSE(ug.UnitValuesFromArray(empty, "nonesuch"));   // empty: no message
  EXPECT_FALSE(ug.UnitValuesFromMatrix(empty_mat, "nonesuch"));
  EXPECT_EQ(cap.warnings(), 0);

  EXPECT_TRUE(ug.VarToVal("ext", 0.25f));
  EXPECT_EQ(ug.Leaf(0)->ext, 0.25f);
  // The destination comes first: net receives the 0.25 just written to ext.
  EXPECT_TRUE(ug.VarToVarCopy("net", "ext"));
  EXPECT_EQ(ug.Leaf(4)->net, 0.25f);
}

TEST_F(UgFixture, NonFloatVariablesWarnAndChangeNothing) {
  Layer* lay = NewLayer(net, 2, 1);
  taMsgCapture cap;
  // The member exists but holds text, so it is refused just like an unknown name, with a warning
  // that names the calling method and the unit type.
  EXPECT_FALSE(lay->units.VarToVal("name", 1.0f));
  EXPECT_EQ(cap.warnings(), 1);
  EXPECT_NE(cap.Last().index("VarToVal"), -1);
  EXPECT_NE(cap.Last().index("Variable: name not found or not a float on units of type: Unit"), -1) << cap.Last().str();
  // Either side of a copy can be at fault: flags is no float source, and bogus on the next line is
  // no destination. Each call adds one warning, making 3 in all.
  EXPECT_FALSE(lay->units.VarToVarCopy("act", "flags"));
  EXPECT_FALSE(lay->units.VarToVarCopy("bogus", "act"));
  EXPECT_EQ(cap.warnings(), 3);
  float_Array out;
  // An integer member is refused as well, and the array is left empty instead of being partly
  // filled.
  EXPECT_FALSE(lay->units.UnitValuesToArray(out, "idx"));
  EXPECT_EQ(out.size, 0);
}

TEST_F(UgFixture, LeafIndexFollowsTheRealGroupSizes) {
  Layer* lay = NewLayer(net, 2, 2, true, false, 3);
  // uneven groups: 4, 3, 4
  lay->units.gp.FastEl(1)->RemoveIdx(0);
  for (int i = 0; i < lay->units.leaves; ++i) {
    Unit* u = lay->units.Leaf(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(u->GetMyLeafIndex(), i);
    auto* ug = u->GetMyOwner<Unit_Group>();
    // The group's base plus the unit's place in the group must give the leaf index: the third
    // group's first unit is 4 + 3 + 0 = 7.
    EXPECT_EQ(ug->LeafIndexBase() + u->idx, i);
  }
}

TEST_F(UgFixture, UnitPointersMoveToTheCopiedNetwork) {
  Layer* a = NewLayer(net, 2, 2);
  Layer* b = NewLayer(net, 3, 1);
  Network other;
  NewLayer(other, 2, 1);   // layer 0 has only 2 units
  UnitPtrList lst;
  lst.Add(a->units.Leaf(1));   // -> other layer 0, unit 1
  lst.Add(a->units.Leaf(3));   // leaf 3 is beyond the new layer: removed
  lst.Add(b->units.Leaf(0));   // layer 1 does not exist there: stays
  lst.Add(nullptr);            // skipped
  // Only the pointer that was redirected is counted; the removed, kept and skipped ones are not.
  // Because one entry is removed, the later ones move down by one.
  EXPECT_EQ(lst.UpdatePointers_NewPar(&net, &other), 1);
  ASSERT_EQ(lst.size, 3);
  EXPECT_EQ(lst.FastEl(0), other.layers.Leaf(0)->units.Leaf(1));
  EXPECT_EQ(lst.FastEl(1), b->units.Leaf(0));
  EXPECT_EQ(lst.FastEl(2), nullptr);

  UnitPtrList copy(lst);
  EXPECT_EQ(copy.size, 3);
  Unit* nu = other.layers.Leaf(0)->units.Leaf(0);
  // Replaces one object by another wherever the list points to it, and returns how many entries
  // changed.
  EXPECT_EQ(copy.UpdatePointers_NewObj(b->units.Leaf(0), nu), 1);
  EXPECT_EQ(copy.FastEl(1), nu);
  // With null as the new object the entry is removed rather than set to null, so the list shrinks
  // from 3 to 2.
  EXPECT_EQ(copy.UpdatePointers_NewObj(nu, nullptr), 1);
  EXPECT_EQ(copy.size, 2);
  EXPECT_EQ(lst.size, 3);   // the copy shares no storage
}

TEST_F(UgFixture, UnitsAreSavedAsTheFlagsSay) {
  Layer* lay = NewLayer(net, 2, 1);
  // Pairs the network's and the layer's flags with the answer expected. The layer can ask for
  // saving or decline it, and only the network's force flag overrides a layer that declines.
  struct Case { int net_flags; int lay_flags; bool saved; };
  const Case cases[] = {
      {Network::NF_NONE, Layer::LF_NONE, false},
      {Network::SAVE_UNITS, Layer::LF_NONE, true},
      {Network::SAVE_UNITS, Layer::NO_SAVE_UNITS, false},
      {Network::SAVE_UNITS | Network::SAVE_UNITS_FORCE, Layer::NO_SAVE_UNITS, true},
      {Network::NF_NONE, Layer::SAVE_UNITS, true},
  };
  for (const auto& c : cases) {
    // Folds both flag values into one number so that a failing combination can be told apart.
    SCOPED_TRACE(c.net_flags * 1000 + c.lay_flags);
    net.flags = (Network::NetFlags)c.net_flags;
    lay->flags = (Layer::LayerFlags)c.lay_flags;
    EXPECT_EQ(lay->units.Dump_QuerySaveChildren(), c.saved);
  }
  Unit_Group loose;
  // A group outside any layer has no flags to go by, and the answer is then no.
  EXPECT_FALSE(loose.Dump_QuerySaveChildren());
}

// what the weight operations are given: doubling, no change, and a noise of exactly 0.5
struct WtOpSpecs {
  // The none spec keeps its default operator, which leaves values as they are, so pruning compares
  // the raw weights.
  SimpleMathSpec dbl, none;
  Random noise;
  WtOpSpecs() {
    dbl.opr = SimpleMathSpec::MUL;
    dbl.arg = 2.0;
    noise.type = Random::NONE;   // a draw of exactly the mean
    noise.mean = 0.5;
  }
};

// the script text is an error of its line, the one error, and says `says`
void ExpectRefused(ZscStandaloneHost& host, const char* text, const char* says) {
  SCOPED_TRACE(text);
  taMsgCapture cap;
  ZscScript s;
  // The text has to compile: a bad argument is found only when the call is run, so a compile error
  // here would be a different failure.
  ASSERT_TRUE(s.Compile(text, &host)) << cap.Last();
  EXPECT_EQ(s.Run(), ZscScript::RUN_ERROR);
  EXPECT_EQ(cap.errors(), 1) << cap.Last();
  EXPECT_TRUE(cap.Contains(says)) << cap.Last();
}

// in (3) -> hid (two real groups of two units) -> out (2), fully connected; receiving weight
// k of a unit at flat index f is f + k / 10, so every weight is distinct
struct GroupWtsNet : NetFixture {
  // Points into the network that the base fixture holds, so it is valid only as long as this
  // object.
  Layer* hid;
  GroupWtsNet() {
    Layer* in = AddLayer("in", 3);
    hid = AddLayer("hid", 2, 1, 2);
    // The layer was added with its default group mode, so the switch to real groups has to be
    // applied by an edit before Build makes the units.
    hid->virt_groups = false;
    hid->UpdateAfterEdit();
    Layer* out = AddLayer("out", 2);
    AddPrjn(hid, in);
    AddPrjn(out, hid);
    net->Build();
    // Flat indices of units start at 1: in has 1 to 3, hid 4 to 7 and out 8 and 9.
    for (int fi = 1; fi < net->units_flat.size; ++fi) {
      // The input units receive nothing, so SafeEl gives null for them and the loop condition
      // below skips them.
      RecvCons* cg = net->UnFmIdx(fi)->recv.SafeEl(0);
      // Unit 4 gets 4.0, 4.1 and 4.2 from the three input units; unit 8 gets 8.0 to 8.3 from the
      // four hidden ones.
      for (int k = 0; cg && k < cg->size; ++k) cg->Cn(k, BaseCons::WT, net) = fi + k / 10.0f;
    }
  }
  Unit_Group* Gp(int g) { return static_cast<Unit_Group*>(hid->units.gp.FastEl(g)); }
  // per unit in flat order: its receiving weights (a removed connection is gone from the list)
  std::vector<std::vector<float>> Wts() {
    std::vector<std::vector<float>> w;
    for (int fi = 1; fi < net->units_flat.size; ++fi) {
      // A unit without connections still gets an empty entry, which keeps the row of flat unit f
      // at index f - 1.
      w.emplace_back();
      for (RecvCons* cg : net->UnFmIdx(fi)->recv)
        for (int k = 0; k < cg->size; ++k) w.back().push_back(cg->Cn(k, BaseCons::WT, net));
    }
    return w;
  }
};

TEST(UnitGroupWeights, EachOperationChangesOnlyTheGroupsReceivingWeights) {
  // the group is hid's first (flat units 4 and 5); its partner for the copy the second (6, 7)
  using Wt2 = std::vector<std::vector<float>>;
  // One operation in two forms, a C++ call and a script line, that must have the same effect and
  // result. Operations that return nothing are given 0.
  struct Case {
    const char* name;
    std::function<int(Unit_Group*, Unit_Group*)> op;   // the C++ call; its result or 0
    const char* script;                                // the same from ZSC
    int rval;
    std::function<void(Wt2&)> want;                    // from the weights before
  };
  WtOpSpecs sp;
  SimpleMathSpec &dbl = sp.dbl, &none = sp.none;
  Random& noise = sp.noise;
  // Rows 3 and 4 of the table are flat units 4 and 5, the two units of the first group.
  auto in_gp = [](Wt2& w, const std::function<void(std::vector<float>&)>& f) { f(w[3]); f(w[4]); };
  // LesionCons gives 6 because two units with three connections each lose them all. Copy_Weights
  // pairs units by position: unit 4 takes the weights of unit 6, and unit 5 those of unit 7.
  const Case cases[] = {
      {"TransformWeights", [&](Unit_Group* g, Unit_Group*) { g->TransformWeights(dbl); return 0; },
       "g.TransformWeights(dbl);", 0,
       [&](Wt2& w) { in_gp(w, [](std::vector<float>& u) { for (float& x : u) x *= 2.0f; }); }},
      {"AddNoiseToWeights", [&](Unit_Group* g, Unit_Group*) { g->AddNoiseToWeights(noise); return 0; },
       "g.AddNoiseToWeights(noise);", 0,
       [&](Wt2& w) { in_gp(w, [](std::vector<float>& u) { for (float& x : u) x += 0.5f; }); }},
      // below 4.15: unit 4's first two weights (4.0, 4.1); unit 5's are all above
      {"PruneCons", [&](Unit_Group* g, Unit_Group*) { return g->PruneCons(none, Relation::LESSTHAN, 4.15f); },
       "r = g.PruneCons(none, Relation::LESSTHAN, 4.15);", 2,
       [](Wt2& w) { w[3].erase(w[3].begin(), w[3].begin() + 2); }},
      {"LesionCons", [&](Unit_Group* g, Unit_Group*) { return g->LesionCons(1.0f, true); },
       "r = g.LesionCons(1.0);", 6, [](Wt2& w) { w[3].clear(); w[4].clear(); }},
      {"Copy_Weights", [&](Unit_Group* g, Unit_Group* src) { g->Copy_Weights(src); return 0; },
       "g.Copy_Weights(src);", 0, [](Wt2& w) { w[3] = w[5]; w[4] = w[6]; }},
  };
  for (const Case& c : cases) {
    for (bool from_script : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (from_script ? " from a script" : ""));
      // A new network for every run, because the operations change weights or remove connections
      // for good.
      GroupWtsNet n;
      Wt2 want = n.Wts();
      // Turns the weights read before the operation into those expected after it, with the same
      // float arithmetic, so that the final comparison can be exact.
      c.want(want);
      int r = 0;
      if (from_script) {
        ZscStandaloneHost host;
        host.AddVar("g", Unit_Group::StatTypeDef(), Variant((taBase*)n.Gp(0)));
        host.AddVar("src", Unit_Group::StatTypeDef(), Variant((taBase*)n.Gp(1)));
        // The script works on the same spec objects as the C++ call, so the two forms cannot
        // differ in their settings.
        host.AddVar("dbl", SimpleMathSpec::StatTypeDef(), Variant((taBase*)&dbl));
        host.AddVar("none", SimpleMathSpec::StatTypeDef(), Variant((taBase*)&none));
        host.AddVar("noise", Random::StatTypeDef(), Variant((taBase*)&noise));
        // Starts at 0, which is also the result expected from scripts that never assign r.
        host.AddVar("r", TypeOf<int>(), Variant(0));
        ZscScript script;
        taMsgCapture cap;
        ASSERT_TRUE(script.Compile(c.script, &host)) << cap.Last();
        ASSERT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
        r = host.GetVar("r").toInt();
      } else {
        r = c.op(n.Gp(0), n.Gp(1));
      }
      EXPECT_EQ(r, c.rval);
      // Comparing the whole table, not just the group's rows, also catches changes to the other
      // hidden units and to the output layer.
      EXPECT_EQ(n.Wts(), want);
    }
  }
}

// the layer, network and unit forms take the same objects by reference as the group's: each
// changes the weights or snapshots at its own level, and a NULL in place of the object is an
// error of the line that changes nothing
TEST(UnitGroupWeights, EveryLevelTakesItsObjectsByReferenceFromAScript) {
  using Wt2 = std::vector<std::vector<float>>;
  WtOpSpecs sp;
  // Binds one network's objects to the names used in the script lines. The specs are captured by
  // reference and shared between networks, while the network objects must be bound anew for each
  // one.
  auto vars = [&sp](GroupWtsNet& n, ZscStandaloneHost& host) {
    host.AddVar("g", Unit_Group::StatTypeDef(), Variant((taBase*)n.Gp(0)));
    host.AddVar("net", Network::StatTypeDef(), Variant((taBase*)n.net));
    host.AddVar("hid", Layer::StatTypeDef(), Variant((taBase*)n.hid));
    // The fourth hidden unit is flat unit 7, the last one of the second group.
    host.AddVar("hu", Unit::StatTypeDef(), Variant((taBase*)n.hid->units.Leaf(3)));
    // This is the output layer's projection from hid. Unit hu receives from in, so it has no
    // receiving group that belongs to this projection.
    host.AddVar("other", Projection::StatTypeDef(), Variant((taBase*)n.net->layers.FindName("out")->projections.SafeEl(0)));
    host.AddVar("dbl", SimpleMathSpec::StatTypeDef(), Variant((taBase*)&sp.dbl));
    host.AddVar("none", SimpleMathSpec::StatTypeDef(), Variant((taBase*)&sp.none));
    host.AddVar("noise", Random::StatTypeDef(), Variant((taBase*)&sp.noise));
    host.AddVar("r", TypeOf<int>(), Variant(0));
  };
  // A failed ASSERT in here leaves only the lambda; the test goes on and its later checks run as
  // well.
  auto run = [](ZscStandaloneHost& host, const char* text) {
    ZscScript script;
    taMsgCapture cap;
    ASSERT_TRUE(script.Compile(text, &host)) << cap.Last();
    ASSERT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
  };
  // flat units 1-3 are in (no receiving weights), 4-7 hid, 8-9 out: index fi - 1
  auto units = [](Wt2& w, int from, int to, float mul, float add) {
    // Both ends are flat unit numbers and inclusive: 4 to 7 covers rows 3 to 6. Rows of units
    // without weights are simply empty.
    for (int i = from - 1; i < to; ++i)
      for (float& x : w[i]) x = x * mul + add;
  };
  // Pruning hid below 6.05 removes the three weights each of units 4 and 5 and the 6.0 of unit 6,
  // which makes 7. Pruning the network above 9.15 removes only the 9.2 and 9.3 of unit 9.
  struct Case {
    const char* text;
    int rval;
    std::function<void(Wt2&)> want;
  } cases[] = {
      {"hid.TransformWeights(dbl);", 0, [&](Wt2& w) { units(w, 4, 7, 2.0f, 0.0f); }},
      {"net.TransformWeights(dbl);", 0, [&](Wt2& w) { units(w, 1, 9, 2.0f, 0.0f); }},
      {"hu.TransformWeights(dbl);", 0, [&](Wt2& w) { units(w, 7, 7, 2.0f, 0.0f); }},
      {"hu.TransformWeights(dbl, other);", 0, [](Wt2&) {}},   // another projection's groups only
      {"hid.AddNoiseToWeights(noise);", 0, [&](Wt2& w) { units(w, 4, 7, 1.0f, 0.5f); }},
      {"net.AddNoiseToWeights(noise);", 0, [&](Wt2& w) { units(w, 1, 9, 1.0f, 0.5f); }},
      {"hu.AddNoiseToWeights(noise);", 0, [&](Wt2& w) { units(w, 7, 7, 1.0f, 0.5f); }},
      // below 7.15: unit 7's first two weights (7.0, 7.1)
      {"r = hu.PruneCons(none, Relation::LESSTHAN, 7.15);", 2, [](Wt2& w) { w[6].erase(w[6].begin(), w[6].begin() + 2); }},
      {"r = hid.PruneCons(none, Relation::LESSTHAN, 6.05);", 7,
       [](Wt2& w) { w[3].clear(); w[4].clear(); w[5].erase(w[5].begin()); }},
      {"r = net.PruneCons(none, Relation::GREATERTHAN, 9.15);", 2, [](Wt2& w) { w[8].erase(w[8].begin() + 2, w[8].end()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    GroupWtsNet n;
    Wt2 want = n.Wts();
    c.want(want);
    ZscStandaloneHost host;
    vars(n, host);
    run(host, c.text);
    EXPECT_EQ(host.GetVar("r").toInt(), c.rval);
    EXPECT_EQ(n.Wts(), want);
  }

  // snapshots of act (unit fi's act is fi / 10): the unit's own, a layer's doubled, the network's
  struct Snap {
    const char* text;
    int from, to;   // the flat units whose snap is set
    float mul;
  } snaps[] = {
      {"r = hu.Snapshot(\"act\", none);", 7, 7, 1.0f},
      {"r = hid.Snapshot(\"act\", dbl, false);", 4, 7, 2.0f},
      {"r = net.Snapshot(\"act\", none);", 1, 9, 1.0f},
  };
  for (const Snap& c : snaps) {
    SCOPED_TRACE(c.text);
    GroupWtsNet n;
    // Every unit gets its own activation, so a snapshot taken from the wrong unit would show.
    for (int fi = 1; fi < n.net->units_flat.size; ++fi) n.net->UnFmIdx(fi)->act = fi / 10.0f;
    ZscStandaloneHost host;
    vars(n, host);
    run(host, c.text);
    // The calls return a bool, which reaches the integer variable as 1 when the snapshot
    // succeeded.
    EXPECT_EQ(host.GetVar("r").toInt(), 1);
    // Units outside the range must still have a snap of 0. For hid the doubling makes unit 5
    // expect 2 * 5 / 10 = 1.0, while units 1 to 3 and 8 and 9 expect nothing.
    for (int fi = 1; fi < n.net->units_flat.size; ++fi)
      EXPECT_FLOAT_EQ(n.net->UnFmIdx(fi)->snap, fi >= c.from && fi <= c.to ? c.mul * fi / 10.0f : 0.0f) << fi;
  }

  // One network serves all the refused lines, as none of them may change it.
  GroupWtsNet n;
  const Wt2 before = n.Wts();
  ZscStandaloneHost host;
  vars(n, host);
  // The pruning threshold of 1000 lies above every weight in the network, so a call that went
  // ahead in spite of the NULL would empty the groups and be noticed.
  struct Bad {
    const char* text;
    const char* says;
  } bads[] = {
      {"g.TransformWeights(NULL);", "argument 1 (trans) of Unit_Group::TransformWeights must be an object of type SimpleMathSpec, got NULL"},
      {"g.AddNoiseToWeights(NULL);", "argument 1 (noise_spec) of Unit_Group::AddNoiseToWeights must be an object of type Random, got NULL"},
      {"g.PruneCons(NULL, Relation::LESSTHAN, 1000.0);", "argument 1 (pre_proc) of Unit_Group::PruneCons must be an object of type SimpleMathSpec, got NULL"},
      {"g.UnitValuesToArray(NULL, \"act\");", "got NULL"},
      {"hid.TransformWeights(NULL);", "argument 1 (trans) of Layer::TransformWeights must be an object of type SimpleMathSpec, got NULL"},
      {"hid.AddNoiseToWeights(NULL);", "argument 1 (noise_spec) of Layer::AddNoiseToWeights must be an object of type Random, got NULL"},
      {"hid.PruneCons(NULL, Relation::LESSTHAN, 1000.0);", "argument 1 (pre_proc) of Layer::PruneCons must be an object of type SimpleMathSpec, got NULL"},
      {"hid.Snapshot(\"act\", NULL);", "argument 2 (math_op) of Layer::Snapshot must be an object of type SimpleMathSpec, got NULL"},
      {"net.TransformWeights(NULL);", "argument 1 (trans) of Network::TransformWeights must be an object of type SimpleMathSpec, got NULL"},
      {"net.AddNoiseToWeights(NULL);", "argument 1 (noise_spec) of Network::AddNoiseToWeights must be an object of type Random, got NULL"},
      {"net.PruneCons(NULL, Relation::LESSTHAN, 1000.0);", "argument 1 (pre_proc) of Network::PruneCons must be an object of type SimpleMathSpec, got NULL"},
      {"net.Snapshot(\"act\", NULL);", "argument 2 (math_op) of Network::Snapshot must be an object of type SimpleMathSpec, got NULL"},
      {"hu.TransformWeights(NULL);", "argument 1 (trans) of Unit::TransformWeights must be an object of type SimpleMathSpec, got NULL"},
      {"hu.AddNoiseToWeights(NULL, NULL);", "argument 1 (noise_spec) of Unit::AddNoiseToWeights must be an object of type Random, got NULL"},
      {"hu.PruneCons(NULL, Relation::LESSTHAN, 1000.0);", "argument 1 (pre_proc) of Unit::PruneCons must be an object of type SimpleMathSpec, got NULL"},
      {"hu.Snapshot(\"act\", NULL);", "argument 2 (math_op) of Unit::Snapshot must be an object of type SimpleMathSpec, got NULL"},
      {"hid.TransformWeights(hu);", "argument 1 (trans) of Layer::TransformWeights must be an object of type SimpleMathSpec, got Unit"},
  };
  for (const Bad& b : bads) ExpectRefused(host, b.text, b.says);
  // Compared once, after all the lines: any single one that changed a weight would make it differ.
  EXPECT_EQ(n.Wts(), before);
  for (int fi = 1; fi < n.net->units_flat.size; ++fi) EXPECT_EQ(n.net->UnFmIdx(fi)->snap, 0.0f) << fi;
}


// what the operations hand back through their arguments (indices, counts, positions, target
// flags) comes back to the script's variables as the C++ calls give it
TEST(UnitGroupWeights, ReferenceArgumentsComeBackToTheScript) {
  GroupWtsNet n;
  Layer* out = n.net->layers.FindName("out");
  // The second group holds flat units 6 and 7, which are leaves 2 and 3 of the layer.
  Unit_Group* g = n.Gp(1);
  g->Leaf(0)->act = 0.9f;
  g->Leaf(1)->act = 0.9f;   // the first of equal maxima
  // Higher than anything in the second group but outside it, so the group must answer with its own
  // leaf 0 and the layer with leaf 1.
  n.hid->units.Leaf(1)->act = 0.95f;
  // The flag is set on the layer as well as on its units, because the layer and the unit calls are
  // both tested.
  out->SetExtFlag(Unit::TARG);
  for (int i = 0; i < 2; ++i) {
    Unit* u = out->units.Leaf(i);
    u->SetExtFlag(Unit::TARG);
    u->targ = 1.0f;
    // Activations of 0.25 and 0.75 against a target of 1 give the two units different errors, so
    // one cannot stand in for the other.
    u->act = 0.25f + 0.5f * (float)i;
  }
  Unit* ou = out->units.Leaf(1);
  // This unit is given no target flag, so it serves for the cases where the error calls must
  // report that there is no target.
  Unit* hu = n.hid->units.Leaf(3);
  // Distinct coordinates make a swapped or missing axis visible in the position results.
  n.hid->pos.SetXYZ(1, 2, 3);
  n.hid->pos2d.SetXY(4, 5);
  UnitSpec* us = ou->GetUnitSpec();
  // before the host, so that they outlive the references it holds
  taVector2i v2_obj;
  taVector3i v3_obj;
  taVector2i* v2 = &v2_obj;
  taVector3i* v3 = &v3_obj;
  // Writes a vector in the same form as the scripts do, with single spaces between the numbers,
  // since results are compared as text.
  auto txt2 = [](const taVector2i& v) { return taString(v.x) + " " + taString(v.y); };
  auto txt3 = [](const taVector3i& v) { return taString(v.x) + " " + taString(v.y) + " " + taString(v.z); };
  // Calls its argument on the spot, so the expected texts are worked out in C++ while the table is
  // built, before any script has run.
  auto cpp = [&](auto f) { return f(); };
  // Each script starts its variables at values such as -5 or -1, so an argument that is not
  // written back shows in the text. For UnGpIdxFmUnitIdx, unit 3 of hid is unit 1 of group 1, and
  // 1 * 10 + 1 gives 11.
  struct Case {
    const char* what;
    const char* text;
    taString want;
  } cases[] = {
      {"Unit_Group::MostActiveUnit", "int i = -5; Unit* u = g.MostActiveUnit(i); return String(i) + \" \" + (u == g.Leaf(0));", "0 true"},
      {"Layer::MostActiveUnit", "int i = -5; hid.MostActiveUnit(i); return i;", "1"},
      {"Layer::Compute_SSE", "int k = -1; float e = out.Compute_SSE(net, k); return String(e) + \" \" + k;",
       cpp([&] { int k = 0; const float e = out->Compute_SSE(n.net, k); return taString(e) + " " + taString(k); })},
      {"Unit::Compute_SSE", "bool t = false; float e = ou.Compute_SSE(net, t); return String(t) + \" \" + e;",
       cpp([&] { bool t = false; const float e = ou->Compute_SSE(n.net, t); return taString(t ? "true " : "false ") + taString(e); })},
      {"UnitSpec::Compute_SSE", "bool t = true; float e = us.Compute_SSE(hu, net, t); return String(t) + \" \" + e;", "false 0"},
      {"UnitSpec::Compute_PRerr", "float a = -1; float b = -1; float c = -1; float d = -1; bool ok = us.Compute_PRerr(ou, net, a, b, c, d); return String(ok) + \" \" + a + \" \" + b + \" \" + c + \" \" + d;",
       cpp([&] { float a, b, c, d; bool ok = us->Compute_PRerr(ou, n.net, a, b, c, d);
                 return taString(ok ? "true" : "false") + " " + taString(a) + " " + taString(b) + " " + taString(c) + " " + taString(d); })},
      {"UnitSpec::Compute_PRerr without a target", "float a = -1; float b = -1; float c = -1; float d = -1; bool ok = us.Compute_PRerr(hu, net, a, b, c, d); return String(ok) + \" \" + a + \" \" + b + \" \" + c + \" \" + d;",
       "false 0 0 0 0"},
      {"Unit::Compute_PRerr", "float a = -1; float b = -1; float c = -1; float d = -1; bool ok = ou.Compute_PRerr(net, a, b, c, d); return String(ok) + \" \" + a + \" \" + b + \" \" + c + \" \" + d;",
       cpp([&] { float a, b, c, d; bool ok = ou->Compute_PRerr(n.net, a, b, c, d);
                 return taString(ok ? "true" : "false") + " " + taString(a) + " " + taString(b) + " " + taString(c) + " " + taString(d); })},
      {"Layer::UnGpIdxFmUnitIdx", "int un = -1; int gp = -1; hid.UnGpIdxFmUnitIdx(3, un, gp); return un * 10 + gp;", "11"},
      {"Layer::UnitLogPos", "int x = -1; int y = -1; hid.UnitLogPos(hu, x, y); return String(x) + \" \" + y;",
       cpp([&] { int x, y; n.hid->UnitLogPos(hu, x, y); return taString(x) + " " + taString(y); })},
      {"Layer::UnitDispPos", "int x = -1; int y = -1; hid.UnitDispPos(hu, x, y); return String(x) + \" \" + y;",
       cpp([&] { int x, y; n.hid->UnitDispPos(hu, x, y); return taString(x) + " " + taString(y); })},
      {"Layer::UnitIdxFmPos and UnitGpIdxFmPos", "v2.x = 1; v2.y = 0; return hid.UnitIdxFmPos(v2) * 10 + hid.UnitGpIdxFmPos(v2);", "11"},
      {"Layer::GetAbsPos", "hid.GetAbsPos(v3); return String(v3.x) + \" \" + v3.y + \" \" + v3.z;",
       cpp([&] { taVector3i v; n.hid->GetAbsPos(v); return txt3(v); })},
      {"Layer::GetAbsPos2d", "hid.GetAbsPos2d(v2); return String(v2.x) + \" \" + v2.y;", cpp([&] { taVector2i v; n.hid->GetAbsPos2d(v); return txt2(v); })},
      {"Unit::GetAbsPos", "hu.GetAbsPos(v3); return String(v3.x) + \" \" + v3.y + \" \" + v3.z;", cpp([&] { taVector3i v; hu->GetAbsPos(v); return txt3(v); })},
      {"Unit::GetAbsPos2d", "hu.GetAbsPos2d(v2); return String(v2.x) + \" \" + v2.y;", cpp([&] { taVector2i v; hu->GetAbsPos2d(v); return txt2(v); })},
      {"Unit::LayerLogPos", "hu.LayerLogPos(v2); return String(v2.x) + \" \" + v2.y;", cpp([&] { taVector2i v; hu->LayerLogPos(v); return txt2(v); })},
      {"Unit::LayerDispPos", "hu.LayerDispPos(v2); return String(v2.x) + \" \" + v2.y;", cpp([&] { taVector2i v; hu->LayerDispPos(v); return txt2(v); })},
      // a vector returned by value: the script holds its own copy, one per call
      {"Unit_Group::GpLogPos", "taVector2i* p = g.GpLogPos(); taVector2i* q = g.GpLogPos(); p.x = 7; return String(p.x) + \" \" + p.y + \" \" + q.x + \" \" + g.GpLogPos().x;",
       cpp([&] { const taVector2i v = g->GpLogPos(); return "7 " + taString(v.y) + " " + taString(v.x) + " " + taString(v.x); })},
      {"a unit without a layer position", "int x = -1; int y = -1; hid.UnitLogPos(NULL, x, y); return String(x) + \" \" + y;", "0 0"},
  };
  ZscStandaloneHost host;
  host.SetScriptName("units.zsc");
  host.AddVar("net", Network::StatTypeDef(), Variant((taBase*)n.net));
  host.AddVar("g", Unit_Group::StatTypeDef(), Variant((taBase*)g));
  host.AddVar("hid", Layer::StatTypeDef(), Variant((taBase*)n.hid));
  host.AddVar("out", Layer::StatTypeDef(), Variant((taBase*)out));
  host.AddVar("ou", Unit::StatTypeDef(), Variant((taBase*)ou));
  host.AddVar("hu", Unit::StatTypeDef(), Variant((taBase*)hu));
  host.AddVar("us", UnitSpec::StatTypeDef(), Variant((taBase*)us));
  host.AddVar("v2", taVector2i::StatTypeDef(), Variant((taBase*)v2));
  host.AddVar("v3", taVector3i::StatTypeDef(), Variant((taBase*)v3));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The scripts share these two vectors, so they are reset before each case; a result left over
    // from an earlier case could otherwise pass for a new one.
    v2->SetXY(-7, -7);
    v3->SetXYZ(-7, -7, -7);
    taMsgCapture cap;
    ZscScript s;
    ASSERT_TRUE(s.Compile(c.text, &host)) << cap.Last();
    ASSERT_EQ(s.Run(), ZscScript::RUN_OK) << cap.Last();
    EXPECT_EQ(s.return_value().toString(), c.want);
    EXPECT_EQ(cap.errors(), 0) << cap.Last();
  }
  // A literal or an expression such as k + 1 has no variable to write back to, so a by-reference
  // number refuses it. Object arguments are refused for NULL or for a wrong type.
  struct Bad {
    const char* text;
    const char* says;
  } bads[] = {
      {"g.MostActiveUnit(3);", "argument 1 (idx) of Unit_Group::MostActiveUnit is passed by reference"},
      {"int k; out.Compute_SSE(net, k + 1);", "is passed by reference"},
      {"float a; float b; float c; us.Compute_PRerr(ou, net, a, b, 0.5, c);", "argument 5 (false_neg) of UnitSpec::Compute_PRerr is passed by reference"},
      {"hu.GetAbsPos(NULL);", "argument 1 (abs_pos) of Unit::GetAbsPos must be an object of type taVector3i, got NULL"},
      {"hu.GetAbsPos(v2);", "must be an object of type taVector3i, got taVector2i"},
      {"hid.UnitIdxFmPos(hu);", "must be an object of type taVector2i, got Unit"},
  };
  // Reuses the host of the good cases, so names such as g, us and v2 still refer to the same
  // objects.
  for (const Bad& b : bads) ExpectRefused(host, b.text, b.says);
}

// a program copies connections only between groups of the same shape in the same network:
// the copied unit indices name units of the source's network and sending layer
TEST(UnitGroupWeights, CopyConsFromAScriptKeepsToTheSameShapeAndNetwork) {
  // Both networks have the same shape and the same weights, so only their identity can tell a
  // group of one from a group of the other.
  GroupWtsNet n, other;
  Layer* out = n.net->layers.FindName("out");
  RecvCons* dst = n.hid->units.Leaf(1)->recv.SafeEl(0);   // hid unit 1 from in
  struct Case {
    const char* what;
    // A plain pointer into one of the two networks, which both outlive the loop; null stands for
    // the NULL argument case.
    BaseCons* src;
    const char* says;   // empty: copied
  } cases[] = {
      {"the same projection, another unit", n.hid->units.Leaf(0)->recv.SafeEl(0), ""},
      {"another network", other.hid->units.Leaf(0)->recv.SafeEl(0), "from another network"},
      {"another projection's layers", out->units.Leaf(0)->recv.SafeEl(0), "of another projection's shape"},
      {"the sending side of the same projection", n.net->layers.FindName("in")->units.Leaf(0)->send.SafeEl(0),
       "of another projection's shape"},
      {"nothing", nullptr, "argument 1 (cp) of BaseCons::CopyCons must be an object of type BaseCons, got NULL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Read again for every case, because the successful copy changes the weights that the later
    // cases must leave alone.
    const std::vector<std::vector<float>> before = n.Wts();
    ZscStandaloneHost host;
    host.SetScriptName("cons.zsc");
    host.AddVar("dst", RecvCons::StatTypeDef(), Variant((taBase*)dst));
    // Bound under the base type, so that a sending group can be passed as well as a receiving one
    // and gets as far as the shape check.
    host.AddVar("src", BaseCons::StatTypeDef(), Variant((taBase*)c.src));
    taMsgCapture cap;
    ZscScript s;
    ASSERT_TRUE(s.Compile("return dst.CopyCons(src);", &host)) << cap.Last();
    // The run state is not checked here, as refused copies are part of the table; the return value
    // and the messages decide below.
    s.Run();
    if (!*c.says) {
      EXPECT_EQ(s.return_value().toBool(), true) << cap.Last();
      EXPECT_EQ(cap.errors(), 0) << cap.Last();
      // Has to hold before the loop, which uses one index for both groups.
      ASSERT_EQ(dst->size, c.src->size);
      for (int k = 0; k < dst->size; ++k) {
        // After the copy, hidden unit 1 has unit 0's weights 4.0, 4.1 and 4.2 in place of its own
        // 5.0, 5.1 and 5.2.
        EXPECT_EQ(dst->Cn(k, BaseCons::WT, n.net), c.src->Cn(k, BaseCons::WT, n.net));
        // The copied indices still name the right senders, since both groups receive from the same
        // layer.
        EXPECT_EQ(dst->UnIdx(k), c.src->UnIdx(k));
      }
      continue;
    }
    EXPECT_FALSE(s.return_value().toBool());
    EXPECT_TRUE(cap.Contains(c.says)) << cap.Last();
    // Covers the whole source network, so a copy that wrote some weights before being refused
    // would show too.
    EXPECT_EQ(n.Wts(), before) << "nothing copied";
  }
}

}  // namespace
