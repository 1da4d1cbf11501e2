// Undo of a trained network: its record leaves the connection values out unless the change
// touched them, a change outside the network leaves the network out, and an undo runs none
// of the rebuilds of a load.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <vector>

#include "BpConSpec.h"
#include "BpLayer.h"
#include "BpNetwork.h"
#include "BpProject.h"
#include "BpUnitSpec.h"
#include "BpWizard.h"
#include "family_project_fixture.h"
#include "Projection.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "Unit.h"

namespace {

struct BpUndo : FamilyProjectFixture<BpProject, BpWizard, BpNetwork, BpLayer> {
  Program* test = nullptr;
  void MakeTrainedNet(int epochs) {
    NewNet("XorNet");
    Layer* in = AddLayer("Input", 2, Layer::INPUT);
    Layer* hid = AddLayer("Hidden", 3, Layer::HIDDEN);
    Layer* out = AddLayer("Output", 1, Layer::TARGET);
    net->FindMakePrjn(hid, in);
    net->FindMakePrjn(out, hid);
    BuildNet();
    InputData({"Input", "Output"}, {{{0, 0}, {0}}, {{1, 0}, {1}}, {{0, 1}, {1}}, {{1, 1}, {0}}});
    StdProgsTrain("BpTrain", epochs, 11);
    test = Prog("BpTest");
  }
  std::string Weights() {
    std::ostringstream os;
    net->SaveWeights_strm(os);
    return os.str();
  }
  // the outputs the test program gives on the four patterns
  std::vector<float> Outputs() {
    taMsgCapture cap;
    EXPECT_EQ(test->Init(), Program::RV_OK) << cap.Last();
    EXPECT_EQ(test->Run(), Program::RV_OK) << cap.Last();
    DataTable* t = Table("TrialTestOutputData");
    std::vector<float> o;
    for (int r = t->rows - 4; r < t->rows; ++r) o.push_back(t->GetValAsFloatM("Output_act", r, 0));
    return o;
  }
  static bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
  }
};

}  // namespace

TEST_F(BpUndo, UndoOfALayerMoveKeepsTheTrainedWeightsBitIdentical) {
  MakeTrainedNet(40);
  const std::vector<float> out0 = Outputs();
  const std::string w0 = Weights();
  Layer* hid = net->FindLayer("Hidden");
  Unit* u0 = hid->units.Leaf(0);
  const int x0 = hid->pos.x;
  ASSERT_TRUE(prj->undo_mgr.SaveUndo(net, "Layer Move", net));
  hid->pos.x += 4;
  net->LayerPos_Cleanup();
  ASSERT_TRUE(prj->undo_mgr.Undo());
  EXPECT_EQ(net->FindLayer("Hidden"), hid);
  EXPECT_EQ(hid->pos.x, x0);
  EXPECT_EQ(hid->units.Leaf(0), u0);   // units left in place, not made again
  EXPECT_EQ(Weights(), w0);
  EXPECT_TRUE(SameBits(Outputs(), out0));
  ASSERT_TRUE(prj->undo_mgr.Redo());
  EXPECT_EQ(hid->pos.x, x0 + 4);
  EXPECT_EQ(Weights(), w0);
}

TEST_F(BpUndo, UndoOfALayerDeleteBringsBackItsConnectionsAndWeights) {
  MakeTrainedNet(20);
  const std::vector<float> out0 = Outputs();
  const std::string w0 = Weights();
  Layer* out = net->FindLayer("Output");
  ASSERT_TRUE(prj->undo_mgr.SaveUndo(&net->layers, "Delete"));
  net->layers.RemoveEl_(net->FindLayer("Hidden"));
  net->Build();
  net->Connect();
  ASSERT_EQ(net->layers.leaves, 2);
  ASSERT_TRUE(prj->undo_mgr.Undo());
  ASSERT_EQ(net->layers.leaves, 3);
  EXPECT_EQ(net->FindLayer("Output"), out);
  EXPECT_EQ(Weights(), w0);
  EXPECT_TRUE(SameBits(Outputs(), out0));
  ASSERT_TRUE(prj->undo_mgr.Redo());
  EXPECT_EQ(net->layers.leaves, 2);
  ASSERT_TRUE(prj->undo_mgr.Undo());
  EXPECT_EQ(Weights(), w0);
}

TEST_F(BpUndo, AChangeOutsideTheNetworkLeavesTheNetworkOutOfTheRecord) {
  MakeTrainedNet(5);
  bool prev = taMisc::undo;
  taMisc::undo = true;
  taMsgCapture cap;
  ASSERT_TRUE(prj->undo_mgr.SaveUndo(prj, "Apply BpProject"));
  taMisc::undo = prev;
  EXPECT_TRUE(cap.Contains("NOT saving for Undo network named: XorNet"));
  prj->desc = "changed";
  Layer* hid = net->FindLayer("Hidden");
  hid->pos.y += 2;   // not part of the step: stays
  net->SetName("Renamed");   // still the network left out, found at its place
  const std::string w1 = Weights();
  ASSERT_TRUE(prj->undo_mgr.Undo());
  EXPECT_EQ(prj->desc, taString());
  ASSERT_EQ(prj->networks.leaves, 1);
  EXPECT_EQ(prj->networks.Leaf(0), net);
  EXPECT_EQ(net->name, taString("Renamed"));
  EXPECT_EQ(hid->pos.y, 2);
  EXPECT_EQ(Weights(), w1);
  net->SetName("XorNet");

  // a change inside the network saves it
  cap.Clear();
  taMisc::undo = true;
  ASSERT_TRUE(prj->undo_mgr.SaveUndo(hid, "Rename"));
  taMisc::undo = prev;
  EXPECT_TRUE(cap.Contains("YES saving for Undo network named: XorNet"));
}

TEST_F(BpUndo, AnUndoLoadRunsNoneOfTheRebuildsOfALoad) {
  NewNet("Unbuilt");
  AddLayer("Input", 2, Layer::INPUT);
  net->auto_build = Network::AUTO_BUILD;
  ASSERT_EQ(net->n_units, 0);
  // the whole project, networks included
  ASSERT_TRUE(prj->undo_mgr.SaveUndo(prj, "Apply BpProject", nullptr, true, prj));
  prj->desc = "changed";
  ASSERT_TRUE(prj->undo_mgr.Undo());
  EXPECT_EQ(prj->desc, taString());
  EXPECT_EQ(net->n_units, 0);   // a load of the project would have built it
  // a load does build it: the test can fail
  std::stringstream ss;
  ASSERT_TRUE(DumpFile::Save(ss, prj));
  ASSERT_TRUE(DumpFile::Load(ss, prj));
  EXPECT_GT(static_cast<Network*>(prj->networks.Leaf(0))->n_units, 0);
}

// An undo whose record left the units out keeps the units, their connections and the flat
// table only when it changed nothing they were made for: a change of geometry, of a con spec
// or of a unit spec is undone to a network that computes as before.
TEST_F(BpUndo, UndoOfGeometryAndSpecChangesComputesAsBefore) {
  MakeTrainedNet(20);
  Layer* hid = net->FindLayer("Hidden");
  Layer* out = net->FindLayer("Output");
  Projection* pj = out->projections.Leaf(0);
  auto* alt_cs = static_cast<BpConSpec*>(net->specs.NewEl(1, BpConSpec::StatTypeDef()));
  auto* alt_us = static_cast<BpUnitSpec*>(net->specs.NewEl(1, BpUnitSpec::StatTypeDef()));
  ConSpec* cs0 = pj->GetConSpec();
  UnitSpec* us0 = hid->GetUnitSpec();
  struct Case {
    const char* what;
    std::function<taBase*()> mod;
    bool deep;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"layer geometry, edited", [&] { return hid; }, false,
       [&] {
         hid->un_geom.x = 5;
         hid->UpdateAfterEdit();
       }},
      {"layer geometry, rebuilt", [&] { return net; }, true,
       [&] {
         hid->un_geom.x = 5;
         hid->UpdateAfterEdit();
         net->Build();
       }},
      {"projection con spec", [&] { return pj; }, false, [&] { pj->SetConSpec(alt_cs); }},
      {"layer unit spec", [&] { return hid; }, false, [&] { hid->SetUnitSpec(alt_us); }},
      {"layer move", [&] { return net; }, false, [&] { hid->pos.x += 3; }},
  };
  auto specs_pushed = [&] {
    bool ok = true;
    FOREACH_LEAF(Unit, hu, hid->units) {
      ok = ok && hu->GetUnitSpec() == hid->GetUnitSpec();
      for (SendCons* cg : hu->send) ok = ok && (cg->prjn != pj || cg->GetConSpec() == pj->GetConSpec());
    }
    FOREACH_LEAF(Unit, ou, out->units) {
      for (RecvCons* cg : ou->recv) ok = ok && (cg->prjn != pj || cg->GetConSpec() == pj->GetConSpec());
    }
    return ok;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<float> out0 = Outputs();
    const std::string w0 = Weights();
    const int n_units0 = net->n_units, n_cons0 = net->n_cons;
    ASSERT_TRUE(prj->undo_mgr.SaveUndo(c.mod(), "Apply", nullptr, false, nullptr, c.deep));
    c.change();
    ASSERT_TRUE(prj->undo_mgr.Undo());
    EXPECT_EQ(hid->un_geom.x, 3);
    EXPECT_EQ(hid->units.leaves, 3);
    EXPECT_EQ(pj->GetConSpec(), cs0);
    EXPECT_EQ(hid->GetUnitSpec(), us0);
    EXPECT_TRUE(specs_pushed());
    EXPECT_EQ(net->n_units, n_units0);
    EXPECT_EQ(net->n_cons, n_cons0);
    EXPECT_EQ(Weights(), w0);
    EXPECT_TRUE(SameBits(Outputs(), out0));
    // the change again, its specs pushed as well
    ASSERT_TRUE(prj->undo_mgr.Redo());
    EXPECT_TRUE(specs_pushed());
    ASSERT_TRUE(prj->undo_mgr.Undo());
    EXPECT_TRUE(specs_pushed());
    EXPECT_TRUE(SameBits(Outputs(), out0));
    prj->undo_mgr.Reset();
  }
}

// A step whose record leaves the units out, undone after a change made outside the history:
// the units and connections the record relies on are no longer those it was taken of. The
// undo is refused with a message and changes nothing, and the network saves and trains as
// it stood; with nothing changed outside, the same step is undone.
TEST_F(BpUndo, AStepWhoseLeftOutUnitsChangedOutsideTheHistoryIsRefusedAndChangesNothing) {
  struct Case {
    const char* what;
    const char* action;
    std::function<taBase*()> mod;                // the object the step is recorded for
    std::function<void()> step;                  // the change the step is for
    std::function<void()> outside;               // then, outside the history
    const char* msg;                             // "" : undone
  };
  auto lay = [this](const char* nm) { return net->FindLayer(nm); };
  const Case cases[] = {
      {"rename, another layer renamed to the old name", "Rename", [&] { return lay("Hidden"); },
       [&] { lay("Hidden")->SetName("H2"); }, [&] { lay("Input")->SetName("Hidden"); },
       "a layer named Hidden now stands at the place of another"},
      {"rename, names of two layers swapped", "Rename", [&] { return lay("Hidden"); },
       [&] { lay("Hidden")->SetName("H2"); }, [&] { lay("Output")->SetName("Hidden"); },
       "a layer named Hidden now stands at the place of another"},
      {"layer move, then a new geometry built", "Layer Move", [&] { return net; },
       [&] { lay("Hidden")->pos.x += 4; },
       [&] {
         lay("Hidden")->SetLayerUnitGeom(12, 12);
         net->Build();
       },
       "layer Hidden of network XorNet holds 144 units, 3 then"},
      {"rename, the layer removed", "Rename", [&] { return lay("Hidden"); },
       [&] { lay("Hidden")->SetName("H2"); },
       [&] {
         net->layers.RemoveEl_(lay("H2"));
         net->Build();
       },
       "the layers of network XorNet were 3 then, 2 now"},
      {"rename, a layer added", "Rename", [&] { return lay("Hidden"); }, [&] { lay("Hidden")->SetName("H2"); },
       [&] {
         AddLayer("Extra", 2, Layer::HIDDEN);
         net->Build();
       },
       "the layers of network XorNet were 3 then, 4 now"},
      {"rename, a projection added", "Rename", [&] { return lay("Hidden"); },
       [&] { lay("Hidden")->SetName("H2"); },
       [&] {
         net->FindMakePrjn(lay("Output"), lay("Input"));
         net->Build();
         net->Connect();
       },
       "the projections of layer Output were 1 then, 2 now"},
      {"rename, nothing outside", "Rename", [&] { return lay("Hidden"); }, [&] { lay("Hidden")->SetName("H2"); },
       [] {}, ""},
      {"layer move, the network connected again", "Layer Move", [&] { return net; },
       [&] { lay("Hidden")->pos.x += 4; }, [&] { net->Connect(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();   // a project of its own for each case
    SetUp();
    MakeTrainedNet(3);
    ASSERT_TRUE(prj->undo_mgr.SaveUndo(c.mod(), c.action, c.action == std::string("Layer Move") ? net : nullptr));
    c.step();
    c.outside();
    const std::string w_before = Weights();
    std::vector<std::string> names;
    FOREACH_LEAF(Layer, l0, net->layers) names.push_back(l0->name.str());
    taMsgCapture cap;
    const bool undone = prj->undo_mgr.Undo();
    if (*c.msg) {
      EXPECT_FALSE(undone);
      EXPECT_TRUE(cap.Contains(c.msg)) << cap.Last();
      EXPECT_TRUE(cap.Contains("nothing was changed")) << cap.Last();
      std::vector<std::string> now;
      FOREACH_LEAF(Layer, l1, net->layers) now.push_back(l1->name.str());
      EXPECT_EQ(now, names);
      EXPECT_EQ(Weights(), w_before);
      EXPECT_FALSE(prj->undo_mgr.UndoAvailable());
    } else {
      EXPECT_TRUE(undone) << cap.Last();
      EXPECT_EQ(cap.errors(), 0) << cap.Last();
      EXPECT_NE(lay("Hidden"), nullptr);
    }
    // the network as it stands saves its weights and runs (where the test program still finds
    // the layers it writes to under their names)
    cap.Clear();
    Weights();
    EXPECT_FALSE(cap.Contains("can't find unit")) << cap.Last();
    FOREACH_LEAF(Layer, l2, net->layers) EXPECT_EQ(l2->units.leaves, l2->un_geom.n) << l2->name;
    if (lay("Input") && lay("Output")) Outputs();
    EXPECT_EQ(cap.errors(), 0) << cap.Last();
    prj->undo_mgr.Reset();
  }
}
