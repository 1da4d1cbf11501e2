// The wizard's gating circuit: PBWM on the standard network (without PVLV: add_on), its
// stripe counts, its spec tree, and its removal.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "BaseSpec_Group.h"
#include "ControlPanel.h"
#include "Layer_Group.h"
#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraProject.h"
#include "LeabraWizard.h"
#include "LVeLayerSpec.h"
#include "MarkerConSpec.h"
#include "MatrixConSpec.h"
#include "PVLVDaLayerSpec.h"
#include "MatrixLayerSpec.h"
#include "PFCConSpec.h"
#include "PFCLayerSpec.h"
#include "Projection.h"
#include "SNrThalLayerSpec.h"
#include "TopoWtsPrjnSpec.h"
#include "taMsgSink.h"
#include "wizard_fixture.h"

namespace {

// Runs the wizard's PBWM calls on the standard network and checks the layers, specs and
// projections they leave behind. Most tests build the circuit with chosen stripe counts, call a
// further operation on it such as removal, resizing or resetting defaults, and compare the outcome
// with a snapshot or with expected geometry. The snapshot is a set of strings naming layers,
// pathways and spec paths, so two states of one network can be compared after objects have been
// deleted. Messages are captured per scope, which lets a test count errors or answer a prompt for
// just the calls inside it.
struct WizPbwm : LeabraWizardFixture {
  // Looks in the first spec group with the given name and nowhere else, so a spec of the same name
  // in another group is not found. A missing group and a missing spec both give null.
  BaseSpec* S(const char* nm, const char* gp = "PBWM") {
    for (int i = 0; i < net->specs.gp.size; ++i) {
      BaseSpec_Group* g = static_cast<BaseSpec_Group*>(net->specs.gp.FastEl(i));
      if (g->name == gp) return g->FindSpecName(nm);
    }
    return nullptr;
  }
  // Written as columns x rows / count, for example 3x2/6. The count is included because it is a
  // separate field from the two dimensions.
  static taString Geom(const Layer* l) {
    return taString(l->gp_geom.x) + "x" + taString(l->gp_geom.y) + "/" + taString(l->gp_geom.n);
  }
  // every layer name with its projections' senders, and every spec path: the network's shape
  std::set<std::string> Shape() {
    // A set ignores order and merges equal entries, so two pathways with the same sender, receiver
    // and con spec count once. Only names go in: geometry and parameter values need their own
    // checks.
    std::set<std::string> s;
    FOREACH_LEAF(Layer, l, net->layers) {
      s.insert(("L " + l->name).str());
      for (int i = 0; i < l->projections.size; ++i) {
        Projection* p = l->projections.FastEl(i);
        s.insert(("P " + l->name + "<" + (p->from.ptr() ? p->from->name : taString("?")) + " " +
                  (p->GetConSpec() ? p->GetConSpec()->name : taString("-")))
                     .str());
      }
    }
    // Held in a std::function so that it can call itself on a spec's children. A spec b under a is
    // recorded as "S a/b"; the name of the group is not part of the path.
    std::function<void(BaseSpec_Group&, const std::string&)> walk = [&](BaseSpec_Group& g, const std::string& pre) {
      FOREACH_LEAF(BaseSpec, b, g) {
        s.insert("S " + pre + b->name.str());
        walk(b->children, pre + b->name.str() + "/");
      }
    };
    walk(net->specs, "");
    return s;
  }
};

TEST_F(WizPbwm, BuildsTheCircuitWithTheStripesAskedFor) {
  StdNet();
  taMsgCapture cap;
  // The three counts are for the in, mnt and out pathways. A zero leaves that pathway's layers
  // out, as the absent Matrix_Go_in and PFC_in show below.
  ASSERT_TRUE(wiz->PBWM(net, 0, 6, 6, false, false, true)) << cap.Last();
  for (const char* n : {"SNrThal", "SNrThal_out", "Matrix_Go_mnt", "Matrix_NoGo_mnt", "PFC_mnt", "PFCd_mnt",
                        "Matrix_Go_out", "Matrix_NoGo_out", "PFC_out"})
    EXPECT_TRUE(L(n)) << n;
  for (const char* n : {"Matrix_Go_in", "PFC_in", "PFCd_out"}) EXPECT_FALSE(L(n)) << n;
  EXPECT_EQ(Geom(L("SNrThal")), "3x2/6");
  EXPECT_EQ(Geom(L("SNrThal_out")), "3x2/6");
  EXPECT_EQ(Geom(L("Matrix_Go_mnt")), "3x2/6");
  EXPECT_EQ(L("SNrThal")->un_geom.n, 1);
  EXPECT_EQ(L("Matrix_Go_mnt")->un_geom.n, 28);
  EXPECT_EQ(L("PFC_mnt")->un_geom.n, 49);
  EXPECT_EQ(L("Matrix_Go_mnt")->units.leaves, 6 * 28);
  EXPECT_EQ(L("SNrThal")->brain_area, ".*/.*/.*/.*/Substantia Nigra");
  EXPECT_EQ(L("PFC_mnt")->brain_area, ".*/.*/.*/.*/BA9");
  EXPECT_TRUE(dynamic_cast<MatrixLayerSpec*>(L("Matrix_Go_out")->GetLeabraLayerSpec()));
  EXPECT_EQ(static_cast<MatrixLayerSpec*>(L("Matrix_Go_out")->GetLeabraLayerSpec())->gating_type,
            SNrThalLayerSpec::OUTPUT);
  EXPECT_EQ(static_cast<MatrixLayerSpec*>(L("Matrix_NoGo_mnt")->GetLeabraLayerSpec())->go_nogo, MatrixLayerSpec::NOGO);
  // the circuit is wired: SNr <- Go through the stripe map, Go <- Input through learning cons
  EXPECT_EQ(L("SNrThal")->units.Leaf(5)->recv.SafeEl(0)->size, 28);
  bool go_in = false;
  for (int i = 0; i < L("Matrix_Go_mnt")->projections.size; ++i) {
    Projection* p = L("Matrix_Go_mnt")->projections.FastEl(i);
    if (p->from.ptr() == L("Input")) go_in = dynamic_cast<MatrixConSpec*>(p->GetConSpec()) != nullptr;
  }
  EXPECT_TRUE(go_in);
  ASSERT_FALSE(cap.questions.empty());
  EXPECT_TRUE(cap.questions.back().contains("BG/PFC configuration is now complete.")) << cap.questions.back();
  EXPECT_EQ(L("Input")->pos.z, 0);   // an add-on leaves the network's layers where they are
  // a second run reuses everything
  const auto shape = Shape();
  ASSERT_TRUE(wiz->PBWM(net, 0, 6, 6, false, false, true));
  EXPECT_EQ(Shape(), shape);
}

TEST_F(WizPbwm, OnPVLVTheCircuitGetsItsDopamineAndFeedsTheValueLayers) {
  StdNet();
  taMsgCapture cap;
  ASSERT_TRUE(wiz->PBWM(net, 1, 2, 2)) << cap.Last();   // PVLV first, then the gating circuit
  // Gives null when the receiving layer or the pathway is missing, so a failed lookup ends in a
  // failed check. The cast on the last return is needed because a lambda's deduced return type
  // must be the same in each return statement.
  auto from = [&](const char* to, const char* fm) {
    Layer* l = L(to);
    for (int i = 0; l && i < l->projections.size; ++i)
      if (l->projections.FastEl(i)->from.ptr() == L(fm)) return l->projections.FastEl(i);
    return static_cast<Projection*>(nullptr);
  };
  for (const char* m : {"Matrix_Go_in", "Matrix_NoGo_in", "Matrix_Go_mnt", "Matrix_NoGo_out"}) {
    Projection* p = from(m, "VTA");
    ASSERT_TRUE(p) << m;
    EXPECT_TRUE(dynamic_cast<MarkerConSpec*>(p->GetConSpec())) << m;
  }
  EXPECT_TRUE(from("PVi", "PFC_in"));
  EXPECT_TRUE(from("PVi", "PFCd_mnt"));
  EXPECT_TRUE(from("LVe", "PFCd_mnt"));
  EXPECT_TRUE(from("PVr", "PFCd_mnt"));
  // These two specs belong to the PVLV group, so the group has to be named; the values checked are
  // the ones in force after the gating circuit was added.
  BaseSpec* lve = S("LVeLayer", "PVLV");
  BaseSpec* vta = S("VTALayer", "PVLV");
  ASSERT_TRUE(lve && vta);
  EXPECT_FLOAT_EQ(static_cast<LVeLayerSpec*>(lve)->lv.min_lvi, 0.4f);
  EXPECT_FLOAT_EQ(static_cast<PVLVDaLayerSpec*>(vta)->da.pv_gain, 0.1f);
  // the layers of the network moved up out of the circuit's way
  EXPECT_EQ(L("Input")->pos.z, 2);
  // the Matrix check finds the dopamine layer, ahead of it in the layer order
  EXPECT_TRUE(static_cast<MatrixLayerSpec*>(L("Matrix_Go_mnt")->GetLeabraLayerSpec())
                  ->CheckConfig_Layer(L("Matrix_Go_mnt"), false))
      << cap.Last();
}

TEST_F(WizPbwm, StripeCountsChooseTheSNrLayers) {
  // Separate out stripes get their own SNr layer; with one_snr they join the others, as 2 + 3 + 4
  // = 9 in a single row. Stripes from two pathways also stay in a row: 2 + 4 gives 6x1, where six
  // stripes of one pathway give 3x2.
  struct Case {
    int in, mnt, out;
    bool one_snr;
    const char* snr;
    bool snr_out;
  } cases[] = {{0, 6, 0, false, "3x2/6", false},
               {4, 0, 0, false, "4x1/4", false},
               {2, 3, 4, true, "9x1/9", false},
               {2, 4, 0, false, "6x1/6", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.in << " " << k.mnt << " " << k.out);
    // The framework renews the fixture only between tests, so it is done by hand here. Otherwise
    // an SNrThal_out or PFCd_in made for one case could still be present in the next.
    TearDown();
    SetUp();
    StdNet();
    ASSERT_TRUE(wiz->PBWM(net, k.in, k.mnt, k.out, k.one_snr, false, true));
    EXPECT_EQ(Geom(L("SNrThal")), k.snr);
    EXPECT_EQ(L("SNrThal_out") != nullptr, k.snr_out);
    // The layer is looked up only when the case has in stripes, since it would be dereferenced
    // here.
    if (k.in > 0) { EXPECT_EQ(L("PFCd_in")->gp_geom.n, k.in); }
  }
}

TEST_F(WizPbwm, PrefixNamesGroupsLayersAndSpecs) {
  StdNet();
  // The prefix takes the place of PFC in the PFC layer names (WM_in, WMd_mnt) and is put in front
  // of the others (WM_Matrix_Go_mnt). The spec group is renamed, but the specs inside keep their
  // plain names.
  ASSERT_TRUE(wiz->PBWM(net, 2, 2, 0, false, false, true, "WM"));
  for (const char* n : {"WM_in", "WMd_mnt", "WM_Matrix_Go_mnt", "WM_SNrThal"}) EXPECT_TRUE(L(n)) << n;
  for (const char* g : {"WM_Go", "WM_NoGo", "WM_PFC"}) {
    bool found = false;
    for (int i = 0; i < net->layers.gp.size; ++i) found |= net->layers.gp.FastEl(i)->name == g;
    EXPECT_TRUE(found) << g;
  }
  EXPECT_TRUE(S("MatrixCons", "WM"));
  EXPECT_FALSE(S("MatrixCons", "PBWM"));
  // The control panel keeps the name PBWM whatever the prefix. The lookup makes a panel if there
  // is none, so the flag is tested rather than mere existence.
  EXPECT_TRUE(prj->FindMakeControlPanel("PBWM")->GetUserDataAsBool("user_pinned"));
}

TEST_F(WizPbwm, RemoveLeavesTheRestAsItWasAndRefusesOtherNames) {
  StdNet();
  const auto before = Shape();
  ASSERT_TRUE(wiz->PBWM(net, 1, 2, 2, false, false, true));
  EXPECT_NE(Shape(), before);
  {
    taMsgCapture cap;
    EXPECT_FALSE(wiz->PBWM_Remove(net, ""));
    // Hidden is the name of one of the network's own layers but not a prefix of any circuit, so
    // nothing may be deleted.
    EXPECT_FALSE(wiz->PBWM_Remove(net, "Hidden"));
    EXPECT_TRUE(cap.Contains("has no PBWM layer groups or specs under the prefix: Hidden")) << cap.Last();
    // The canned answer lives as long as this capture, so the removal after the block is not
    // cancelled by it.
    cap.choice_default = 1;   // the user cancels
    EXPECT_FALSE(wiz->PBWM_Remove(net, "PBWM"));
    ASSERT_EQ(cap.questions.size(), 1u);
    EXPECT_TRUE(cap.questions[0].contains("layer group PBWM_Go")) << cap.questions[0];
    EXPECT_TRUE(L("SNrThal"));
  }
  ASSERT_TRUE(wiz->PBWM_Remove(net, "PBWM"));
  // the pieces PBWM made elsewhere stay: its projections into the network's layers go with
  // their senders, and the network's own layers keep their place apart from the lift
  std::set<std::string> after = Shape();
  // Two one-way passes instead of one set comparison, so that a failure names the entry that was
  // lost or left over.
  for (const std::string& s : before) EXPECT_TRUE(after.count(s)) << s;
  for (const std::string& s : after) EXPECT_TRUE(before.count(s)) << s;
  taMsgCapture cap;
  EXPECT_FALSE(wiz->PBWM_Remove(net, "PBWM"));   // nothing left to remove
  net->Build();
  // The single error is the refused second removal; the build after it must add none.
  EXPECT_EQ(cap.errors(), 1) << cap.Last();
}

TEST_F(WizPbwm, RemoveAfterAFullBuildLeavesPVLVAsItWas) {
  StdNet();
  ASSERT_TRUE(wiz->PVLV(net));
  // Taken after PVLV is in place, so its layers, specs and pathways count as part of what the
  // removal must preserve.
  const auto before = Shape();
  ASSERT_TRUE(wiz->PBWM(net, 1, 2, 2));
  ASSERT_TRUE(wiz->PBWM_Remove(net));
  const auto after = Shape();
  for (const std::string& s : before) EXPECT_TRUE(after.count(s)) << s;
  for (const std::string& s : after) EXPECT_TRUE(before.count(s)) << s;
  taMsgCapture cap;
  net->Build();
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
}

TEST_F(WizPbwm, SetNStripesReshapesAndRefusesBadCounts) {
  StdNet();
  ASSERT_TRUE(wiz->PBWM(net, 0, 6, 6, false, false, true));
  struct Lay {
    int n;
    const char* geom;
  } layouts[] = {{8, "4x2/8"}, {9, "3x3/9"}, {10, "5x2/10"}, {12, "4x3/12"}, {7, "7x1/7"}, {4, "4x1/4"},
                 {14, "14x1/14"}};
  // The sizes are applied one after another to the same network, so both growing and shrinking are
  // covered. Counts such as 8, 9, 10 and 12 fold into a grid, while 4, 7 and 14 stay in one row.
  for (const Lay& k : layouts) {
    ASSERT_TRUE(wiz->PBWM_SetNStripes(net, 0, k.n, 6));
    EXPECT_EQ(Geom(L("PFC_mnt")), k.geom);
    EXPECT_EQ(Geom(L("SNrThal")), k.geom);
    EXPECT_EQ(L("PFC_mnt")->units.leaves, k.n * 49);
  }
  // Merging the SNr gives 9 + 3 = 12 stripes in one row, unlike the 4x3 that 12 stripes of a
  // single pathway get above.
  ASSERT_TRUE(wiz->PBWM_SetNStripes(net, 0, 9, 3, true));
  EXPECT_EQ(Geom(L("SNrThal")), "12x1/12");
  // Goes back to separate SNr layers. The -1 keeps the Matrix at 28 units per stripe, while 36
  // resizes the PFC stripes from 49.
  ASSERT_TRUE(wiz->PBWM_SetNStripes(net, 0, 4, 6, false, -1, 36));
  EXPECT_EQ(L("PFCd_mnt")->un_geom.n, 36);
  EXPECT_EQ(L("Matrix_Go_mnt")->un_geom.n, 28);
  const auto shape = Shape();
  taMsgCapture cap;
  EXPECT_FALSE(wiz->PBWM_SetNStripes(net, 0, -2, 6));
  // A zero count is accepted for the in pathway, which has no layers here, but refused for mnt,
  // whose layers exist. The refused calls must change nothing, so the geometry stays at the 4
  // stripes of the last successful call.
  EXPECT_FALSE(wiz->PBWM_SetNStripes(net, 0, 0, 6));
  EXPECT_TRUE(cap.Contains("exists, so its pathway needs at least one stripe")) << cap.Last();
  EXPECT_FALSE(wiz->PBWM_SetNStripes(net, 0, 4, 6, false, -1, -1, "Nope"));
  EXPECT_TRUE(cap.Contains("no PBWM layers found")) << cap.Last();
  EXPECT_EQ(Geom(L("PFC_mnt")), "4x1/4");
  EXPECT_EQ(Shape(), shape);
}

TEST_F(WizPbwm, SpecsTreeValuesAndDefaults) {
  StdNet();
  {
    taMsgCapture cap;
    EXPECT_FALSE(wiz->PBWM_Defaults(net));   // no circuit: nothing is made
    EXPECT_TRUE(cap.Contains("has no PBWM specs")) << cap.Last();
    EXPECT_FALSE(S("MatrixCons"));
    EXPECT_FALSE(wiz->PBWM_Defaults(nullptr));
    EXPECT_TRUE(cap.Contains("network is NULL -- must be passed and already PBWM configured")) << cap.Last();
  }
  // Set to a value that cannot pass for the expected one, so the 40 below must have been written
  // by PBWM_Specs.
  net->mid_minus_cycle = -1;
  ASSERT_TRUE(wiz->PBWM_Specs(net));
  EXPECT_EQ(net->mid_minus_cycle, 40);
  EXPECT_EQ(net->min_cycles, 55);
  EXPECT_TRUE(net->ti_mode);
  auto* mcons = static_cast<MatrixConSpec*>(S("MatrixCons"));
  auto* mtopo = static_cast<MatrixConSpec*>(S("MatrixConsTopo"));
  auto* mnogo = static_cast<MatrixConSpec*>(S("MatrixConsNoGo"));
  auto* mout = static_cast<MatrixConSpec*>(S("MatrixConsOut"));
  ASSERT_TRUE(mcons && mtopo && mnogo && mout);
  // Not unique means the spec takes rnd from its parent; the topographic variant holds its own,
  // with variance 0.25.
  EXPECT_FALSE(mnogo->GetUnique("rnd"));   // inherits without topo_prjns
  EXPECT_TRUE(mtopo->GetUnique("rnd"));
  EXPECT_EQ(mtopo->rnd.var, 0.25);
  EXPECT_TRUE(mout->immed_trace);
  EXPECT_EQ(mcons->lrate_sched.size, 2);
  EXPECT_FLOAT_EQ(static_cast<PFCConSpec*>(S("ToPFC"))->lrate, 0.005f);
  EXPECT_EQ(static_cast<PFCLayerSpec*>(S("PFC_out"))->gate.max_maint, 1);
  EXPECT_EQ(static_cast<PFCLayerSpec*>(S("PFC_out"))->gate.pregate_gain, 0.0f);
  EXPECT_EQ(static_cast<SNrThalLayerSpec*>(S("SNrThalLayer_out"))->snrthal.min_cycle, 15);
  EXPECT_EQ(static_cast<MatrixLayerSpec*>(S("Matrix_NoGo_in"))->go_nogo, MatrixLayerSpec::NOGO);
  EXPECT_FALSE(S("Matrix_Go_mnt_out"));

  // a user's own spec in the group and edits of the topographic specs survive the defaults
  BaseSpec_Group* sg = net->FindMakeSpecGp("PBWM");
  // Changes values on both sides of the line: the user's spec and the network's cycle settings
  // must keep their edits, while the wizard's own MatrixCons must return from 0.9 to 0.005.
  auto* mine = static_cast<LeabraConSpec*>(sg->FindMakeSpec("MyCons", LeabraConSpec::StatTypeDef()));
  mine->lrate = 0.3f;
  mcons->lrate = 0.9f;
  auto* topo_in = S("TopoFmInput");
  // The two edits fare differently: gauss_sig goes back to 0.1, while custom_send_range keeps the
  // false set here.
  topo_in->SetParam("gauss_sig", "0.7");
  topo_in->SetParam("custom_send_range", "false");
  net->mid_minus_cycle = 30;
  net->min_cycles = 12;
  ASSERT_TRUE(wiz->PBWM_Defaults(net));
  EXPECT_FLOAT_EQ(mine->lrate, 0.3f);
  EXPECT_FLOAT_EQ(mcons->lrate, 0.005f);
  EXPECT_EQ(net->mid_minus_cycle, 30);
  EXPECT_EQ(net->min_cycles, 12);
  EXPECT_FALSE(static_cast<TopoWtsPrjnSpec*>(topo_in)->custom_send_range);
  EXPECT_FLOAT_EQ(static_cast<TopoWtsPrjnSpec*>(topo_in)->gauss_sig, 0.1f);   // the master value: not a member PBWM_Defaults leaves
}

}  // namespace
