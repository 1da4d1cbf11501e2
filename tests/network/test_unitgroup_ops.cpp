// Unit groups: lesioning, value transfer, lookup of the most active unit, leaf indices, unit
// pointer lists and whether units are saved.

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

namespace {

struct UgFixture : ::testing::Test {
  static void UseSpec(Layer* lay) {
    Network* n = lay->own_net;
    if (!lay->unit_spec.SPtr()) {
      BaseSpec* us = n->specs.FindType(UnitSpec::StatTypeDef());
      if (!us) us = n->specs.NewEl(1, UnitSpec::StatTypeDef());
      lay->unit_spec.spec.set(us);
    }
  }
  Network net;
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
  static int NLesioned(Unit_Group& g) {
    int n = 0;
    FOREACH_LEAF(Unit, u, g) n += u->lesioned() ? 1 : 0;
    return n;
  }
};

TEST_F(UgFixture, LesionUnitsWithPermuteLesionsATruncatedCount) {
  MTRnd::InitSeeds(1234);
  Layer* ten = NewLayer(net, 10, 1);
  ten->units.Leaf(0)->Lesion();
  EXPECT_EQ(ten->units.LesionUnits(0.25f, true), 2);
  EXPECT_EQ(NLesioned(ten->units), 2);   // the earlier lesion was undone first
  Layer* three = NewLayer(net, 3, 1);
  three->units.Leaf(2)->Lesion();
  EXPECT_EQ(three->units.LesionUnits(0.25f, true), 0);
  EXPECT_EQ(NLesioned(three->units), 0);
  EXPECT_FALSE(three->units.InStructUpdate());
  // more than everything is everything, not an overrun
  EXPECT_EQ(ten->units.LesionUnits(1.5f, true), 10);
  EXPECT_EQ(NLesioned(ten->units), 10);
}

TEST_F(UgFixture, LesionUnitsWithoutPermuteDrawsPerUnit) {
  MTRnd::InitSeeds(99);
  Layer* lay = NewLayer(net, 2, 2, true, false, 2);   // leaves across two sub-groups
  EXPECT_EQ(lay->units.LesionUnits(1.0f, false), 8);
  EXPECT_EQ(NLesioned(lay->units), 8);
  EXPECT_EQ(lay->units.LesionUnits(0.0f, false), 0);   // a draw of exactly 0 is vanishingly rare
  EXPECT_EQ(NLesioned(lay->units), 0);
  lay->units.LesionUnits(1.0f, false);
  lay->units.UnLesionUnits();
  EXPECT_EQ(NLesioned(lay->units), 0);
}

TEST_F(UgFixture, MostActiveUnitTakesTheFirstOfEqualMaxima) {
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
    int idx = -5;
    Unit* u = lay->units.MostActiveUnit(idx);
    EXPECT_EQ(idx, c.want);
    EXPECT_EQ(u, lay->units.Leaf(c.want));
  }
  Unit_Group empty;
  int idx = 7;
  EXPECT_EQ(empty.MostActiveUnit(idx), nullptr);
  EXPECT_EQ(idx, -1);
}

TEST_F(UgFixture, UnitValuesMoveThroughArraysAndMatrices) {
  Layer* lay = NewLayer(net, 5, 1);
  Unit_Group& ug = lay->units;
  for (int i = 0; i < 5; ++i) ug.Leaf(i)->act = 9.0f;
  float_Array src;
  src.Add(1.0f); src.Add(2.0f); src.Add(3.0f);
  EXPECT_TRUE(ug.UnitValuesFromArray(src, "act"));
  EXPECT_EQ(ug.Leaf(2)->act, 3.0f);
  EXPECT_EQ(ug.Leaf(3)->act, 9.0f);
  EXPECT_EQ(ug.Leaf(4)->act, 9.0f);

  float_Array out;
  EXPECT_TRUE(ug.UnitValuesToArray(out, "act"));
  EXPECT_TRUE(ug.UnitValuesToArray(out, "act"));
  ASSERT_EQ(out.size, 10);   // appends
  EXPECT_EQ(out.FastEl(7), 3.0f);

  float_Matrix mat;
  mat.SetGeom(1, 4);
  EXPECT_FALSE(ug.UnitValuesToMatrix(mat, "act"));   // one short
  EXPECT_EQ(mat.FastEl_Flat(0), 0.0f);
  mat.SetGeom(2, 5, 1);
  EXPECT_TRUE(ug.UnitValuesToMatrix(mat, "act"));
  EXPECT_EQ(mat.FastEl_Flat(1), 2.0f);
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
  EXPECT_TRUE(ug.VarToVarCopy("net", "ext"));
  EXPECT_EQ(ug.Leaf(4)->net, 0.25f);
}

TEST_F(UgFixture, NonFloatVariablesWarnAndChangeNothing) {
  Layer* lay = NewLayer(net, 2, 1);
  taMsgCapture cap;
  EXPECT_FALSE(lay->units.VarToVal("name", 1.0f));
  EXPECT_EQ(cap.warnings(), 1);
  EXPECT_NE(cap.Last().index("VarToVal"), -1);
  EXPECT_NE(cap.Last().index("Variable: name not found or not a float on units of type: Unit"), -1) << cap.Last().str();
  EXPECT_FALSE(lay->units.VarToVarCopy("act", "flags"));
  EXPECT_FALSE(lay->units.VarToVarCopy("bogus", "act"));
  EXPECT_EQ(cap.warnings(), 3);
  float_Array out;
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
  EXPECT_EQ(lst.UpdatePointers_NewPar(&net, &other), 1);
  ASSERT_EQ(lst.size, 3);
  EXPECT_EQ(lst.FastEl(0), other.layers.Leaf(0)->units.Leaf(1));
  EXPECT_EQ(lst.FastEl(1), b->units.Leaf(0));
  EXPECT_EQ(lst.FastEl(2), nullptr);

  UnitPtrList copy(lst);
  EXPECT_EQ(copy.size, 3);
  Unit* nu = other.layers.Leaf(0)->units.Leaf(0);
  EXPECT_EQ(copy.UpdatePointers_NewObj(b->units.Leaf(0), nu), 1);
  EXPECT_EQ(copy.FastEl(1), nu);
  EXPECT_EQ(copy.UpdatePointers_NewObj(nu, nullptr), 1);
  EXPECT_EQ(copy.size, 2);
  EXPECT_EQ(lst.size, 3);   // the copy shares no storage
}

TEST_F(UgFixture, UnitsAreSavedAsTheFlagsSay) {
  Layer* lay = NewLayer(net, 2, 1);
  struct Case { int net_flags; int lay_flags; bool saved; };
  const Case cases[] = {
      {Network::NF_NONE, Layer::LF_NONE, false},
      {Network::SAVE_UNITS, Layer::LF_NONE, true},
      {Network::SAVE_UNITS, Layer::NO_SAVE_UNITS, false},
      {Network::SAVE_UNITS | Network::SAVE_UNITS_FORCE, Layer::NO_SAVE_UNITS, true},
      {Network::NF_NONE, Layer::SAVE_UNITS, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.net_flags * 1000 + c.lay_flags);
    net.flags = (Network::NetFlags)c.net_flags;
    lay->flags = (Layer::LayerFlags)c.lay_flags;
    EXPECT_EQ(lay->units.Dump_QuerySaveChildren(), c.saved);
  }
  Unit_Group loose;
  EXPECT_FALSE(loose.Dump_QuerySaveChildren());
}

}  // namespace
