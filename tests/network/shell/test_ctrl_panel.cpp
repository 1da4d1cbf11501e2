// Control panels: entries added by member name (labels, dotted paths, no duplicates, bad
// names refused), the network's counters and statistics added by NetControlPanel, and a
// panel that survives its project's file.
#include <gtest/gtest.h>

#include <filesystem>

#include "CalvetraRoot.h"
#include "ControlPanel.h"
#include "Layer.h"
#include "Network.h"
#include "ProjectBase.h"
#include "UnitSpec.h"
#include "taMisc.h"
#include "taMsgSink.h"

namespace {

// Each test gets a new root holding one project, "proj", with one network, "net". The root owns
// both, so prj and net are borrowed pointers that are valid only until TearDown.
struct PanelFixture : ::testing::Test {
  CalvetraRoot* root = nullptr;
  ProjectBase* prj = nullptr;
  Network* net = nullptr;
  void SetUp() override {
    root = new CalvetraRoot;
    // Takes the reference that unRefDone gives back in TearDown; the two must stay paired for the
    // tree to be released.
    taBase::Ref(root);
    prj = static_cast<ProjectBase*>(root->projects.New(1));
    prj->SetName("proj");
    net = prj->GetNewNetwork();
    net->SetName("net");
  }
  void TearDown() override { taBase::unRefDone(root); }
  // Copies the labels in list order, so one comparison checks both the entries and their order.
  std::vector<taString> Labels(ControlPanel* cp) {
    std::vector<taString> v;
    for (int i = 0; i < cp->mbrs.size; ++i) v.push_back(cp->mbrs.FastEl(i)->label);
    return v;
  }
};

TEST_F(PanelFixture, EntriesByMemberName) {
  ControlPanel* cp = prj->FindMakeControlPanel("Main");
  EXPECT_EQ(prj->FindMakeControlPanel("Main"), cp);   // found, not made again
  EXPECT_EQ(cp->name, "Main");
  auto* spec = static_cast<UnitSpec*>(net->specs.New(1, UnitSpec::StatTypeDef()));
  spec->SetName("hid");
  EXPECT_TRUE(net->AddToControlPanelNm("epoch", cp));
  EXPECT_TRUE(spec->AddToControlPanelNm("sse_tol", cp, "hidden", "Specs"));
  EXPECT_TRUE(spec->AddToControlPanelNm("act_range.max", cp, "", "Specs", "", true));
  // Three ways a label is formed: with no extra label the object's name goes in front ("net
  // epoch"), an extra label is joined by an underscore ("hidden" gives "hidden_sse_tol"), and with
  // the last argument true the dotted path is cut to its final part ("max").
  EXPECT_EQ(Labels(cp), (std::vector<taString>{"net epoch", "hidden_sse_tol", "max"}));
  EXPECT_EQ(cp->mbrs.FastEl(1)->sub_gp, "Specs");
  // A dotted path is resolved to the nested object, so the entry's owner is act_range and not the
  // spec.
  EXPECT_EQ(cp->mbrs.FastEl(2)->GetMemberOwner(), &spec->act_range);
  EXPECT_EQ(cp->mbrs.FastEl(2)->GetMemberDef()->name, "max");
  EXPECT_FALSE(cp->mbrs.FastEl(0)->GetDesc().empty());   // the member's own help text

  // the same member again updates its entry
  EXPECT_TRUE(net->AddToControlPanelNm("epoch", cp, "ep"));
  EXPECT_EQ(cp->mbrs.size, 3);
  EXPECT_EQ(cp->mbrs.FastEl(0)->label, "ep_epoch");

  taMsgCapture cap;
  EXPECT_FALSE(net->AddToControlPanelNm("no_such", cp));
  EXPECT_FALSE(net->AddToControlPanelNm("epoch", nullptr));
  // One error for the unknown name and one for the null panel, in call order, so msgs[0] belongs
  // to "no_such".
  EXPECT_EQ(cap.errors(), 2);
  EXPECT_TRUE(cap.msgs[0].text.contains("no_such"));
  EXPECT_EQ(cp->mbrs.size, 3);
}

TEST_F(PanelFixture, NetControlPanelAddsTheViewMembersLastToFirst) {
  net->NetTextUserData();
  net->SetUserData("tick", Variant(false));   // turned off by the user: left out
  // With a null panel the network makes one in its own project, which the owner check below
  // confirms.
  ControlPanel* cp = net->NetControlPanel(nullptr, "ignored", "Counters");
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(cp->GetOwner(), &prj->ctrl_panels);
  std::vector<taString> names;
  for (int i = 0; i < cp->mbrs.size; ++i) {
    names.push_back(cp->mbrs.FastEl(i)->mbr_name);
    EXPECT_EQ(cp->mbrs.FastEl(i)->sub_gp, "Counters");
  }
  EXPECT_EQ(names, (std::vector<taString>{"sse", "output_name", "trial_name", "group_name", "time", "cycle",
                                          "trial", "group", "epoch", "batch"}));
  // into a given panel, outside a project
  Network loose;
  taMsgCapture cap;
  EXPECT_EQ(loose.NetControlPanel(nullptr), nullptr);
  EXPECT_TRUE(cap.Contains("cannot find project"));
  // A given panel is used and returned as it is, so no project is needed here.
  EXPECT_EQ(loose.NetControlPanel(cp), cp);
}

TEST_F(PanelFixture, APanelSurvivesTheProjectFile) {
  ControlPanel* cp = prj->FindMakeControlPanel("Run");
  net->AddToControlPanelNm("epoch", cp, "", "Counters");
  net->epoch = 4;
  const std::string f = (std::filesystem::temp_directory_path() / "ctrl_panel_test.proj").string();
  ASSERT_TRUE(prj->SaveAs(f.c_str()));
  taProject* back = root->LoadProject(f.c_str());
  // Removed before the assertion on the next line, so a failed load leaves no file behind.
  std::filesystem::remove(f);
  ASSERT_NE(back, nullptr);
  auto* lp = static_cast<ControlPanel*>(back->ctrl_panels.FindLeafName_("Run"));
  ASSERT_NE(lp, nullptr);
  ASSERT_EQ(lp->mbrs.size, 1);
  ControlPanelMember* m = lp->mbrs.FastEl(0);
  auto* lnet = static_cast<ProjectBase*>(back)->networks.Leaf(0);
  // The original project is still open under the same root, so comparing pointers tells the loaded
  // network from the first one, which has the same name.
  EXPECT_EQ(m->base.ptr(), lnet);   // the reference points into the loaded project
  EXPECT_EQ(m->mbr_name, "epoch");
  EXPECT_EQ(m->sub_gp, "Counters");
}

}  // namespace
