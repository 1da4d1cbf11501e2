// The wizard's undo points: each operation records the network under its own label, before
// and after its change or only after it, and the steps take the network back to those states
// (its units and connections too, which these operations rebuild).
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraProject.h"
#include "LeabraWizard.h"
#include "RetinaProc.h"
#include "taMsgSink.h"
#include "wizard_fixture.h"

namespace {

struct WizUndo : LeabraWizardFixture {
  // the network's structure, and its units and connection values (the geometry, counts and
  // flags derived from them brought up to date first, as any load does)
  std::string State() {
    FOREACH_LEAF(Layer, l, net->layers) {
      l->UpdateAfterEdit_NoGui();
      l->scaled_disp_geom.UpdateAfterEdit_NoGui();   // its cell count: a load counts it anew
    }
    net->UpdtAfterNetMod();
    std::ostringstream os;
    DumpFile::Save(os, net);
    os << "#units " << net->n_units << " cons " << net->n_cons << "\n";
    net->SaveWeights_strm(os);
    return os.str();
  }
  static taString Label(const char* what) { return taString("Wizard::") + what + " -- actually saves network specifically"; }
};

}  // namespace

TEST_F(WizUndo, EachOperationRecordsItsPointsAndTheyRestoreTheNetwork) {
  struct Case {
    const char* what;
    std::function<void(WizUndo&)> prepare;   // what the operation needs first
    std::function<bool(WizUndo&)> run;
    const char* before;   // null: the operation records only after its change
    const char* after;
  };
  static RetinaProc retina;
  const Case cases[] = {
      {"RetinaProcNetwork", nullptr, [](WizUndo& f) { return f.wiz->RetinaProcNetwork(&retina, f.net); },
       "RetinaProcNetwork before", "RetinaProcNetwork after"},
      {"UnitInhib", nullptr, [](WizUndo& f) { return f.wiz->UnitInhib(f.net, 4); }, nullptr, "UnitInhib"},
      {"Hippo", nullptr, [](WizUndo& f) { return f.wiz->Hippo(f.net, 4); }, nullptr, "Hippo"},
      {"PVLV", nullptr, [](WizUndo& f) { return f.wiz->PVLV(f.net); }, "PVLV before", "PVLV after"},
      {"PVLV_ConnectLayer", [](WizUndo& f) { ASSERT_TRUE(f.wiz->PVLV(f.net)); },
       [](WizUndo& f) { return f.wiz->PVLV_ConnectLayer(f.net, f.L("Input")); }, "PVLV_ConnectLayer before",
       "PVLV_ConnectLayer after"},
      {"PVLV_OutToPVe", [](WizUndo& f) { ASSERT_TRUE(f.wiz->PVLV(f.net)); },
       [](WizUndo& f) { return f.wiz->PVLV_OutToPVe(f.net, f.L("Hidden")); }, "PVLV_OutToPVe before",
       "PVLV_OutToPVe after"},
      {"PBWM", nullptr, [](WizUndo& f) { return f.wiz->PBWM(f.net, 1, 2, 2, false, false, true); }, nullptr, "PBWM"},
      {"PBWM_Remove", [](WizUndo& f) { ASSERT_TRUE(f.wiz->PBWM(f.net, 1, 2, 2, false, false, true)); },
       [](WizUndo& f) { return f.wiz->PBWM_Remove(f.net, "PBWM"); }, "PBWM_Remove before", "PBWM_Remove after"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // a fresh project for each operation
    TearDown();
    SetUp();
    StdNet();
    taMsgCapture quiet;   // the wizards' notes
    if (c.prepare) c.prepare(*this);
    taUndoMgr& um = prj->undo_mgr;
    um.Reset();
    const std::string s0 = State();
    ASSERT_TRUE(c.run(*this));
    const std::string s1 = State();
    EXPECT_EQ(um.n_undo(), c.before ? 2 : 1);
    EXPECT_EQ(um.UndoText(), Label(c.after));
    if (c.before) {
      // the after point, then the before point: back where the operation started
      ASSERT_TRUE(um.Undo());
      EXPECT_EQ(State(), s1);
      EXPECT_EQ(um.UndoText(), Label(c.before));
      ASSERT_TRUE(um.Undo());
      EXPECT_EQ(State(), s0);
      ASSERT_TRUE(um.Redo());
      ASSERT_TRUE(um.Redo());
      EXPECT_EQ(State(), s1);
    } else {
      // the after point restores the network as the operation left it
      net->layers.Leaf(0)->pos.x += 3;
      net->RemoveUnits();
      ASSERT_NE(State(), s1);
      ASSERT_TRUE(um.Undo());
      EXPECT_EQ(State(), s1);
      ASSERT_TRUE(um.Redo());
      EXPECT_NE(State(), s1);
    }
  }
}

TEST_F(WizUndo, WithoutAProjectNoPointIsRecorded) {
  StdNet();
  // a wizard outside any project: the operations work on the network and record nothing
  prj->undo_mgr.Reset();   // the structure dialog's own point
  LeabraWizard loose;
  RetinaProc retina;
  taMsgCapture quiet;
  ASSERT_TRUE(loose.RetinaProcNetwork(&retina, net));
  EXPECT_FALSE(prj->undo_mgr.UndoAvailable());
}
