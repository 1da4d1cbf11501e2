// The project: its wizard and data groups, the network factory, building networks by their
// auto_build modes (after a load too), the repair of old files' programs and copying.
#include <gtest/gtest.h>

#include <sstream>

#include "CalvetraRoot.h"
#include "DumpFile.h"
#include "Layer.h"
#include "ProgVar.h"
#include "Program.h"
#include "ProjectBase.h"
#include "taMisc.h"
#include "taMsgSink.h"
#include "Wizard.h"
#include "taiMiscCore.h"

// a wizard that counts its old-program repairs, so a load can be seen to call it
class CountFixWizard : public Wizard {
 public:
  static int n_fixes;
  bool FixOldProgs() override { ++n_fixes; return true; }
  TA_BASEFUNS_NOCOPY(CountFixWizard, Wizard);
 private:
  void Initialize() {}
  void Destroy() {}
};
int CountFixWizard::n_fixes = 0;

TA_TYPE_REG(CountFixWizard, Wizard, "test wizard counting FixOldProgs calls", "") {
  reg.Method(&CountFixWizard::FixOldProgs, "FixOldProgs", "", "counts the call");
}

namespace {

struct ProjFixture : ::testing::Test {
  CalvetraRoot* root = nullptr;
  ProjectBase* prj = nullptr;
  bool was_gui = taMisc::gui_active, was_inter = taMisc::interactive;
  void SetUp() override {
    root = new CalvetraRoot;
    taBase::Ref(root);
    prj = static_cast<ProjectBase*>(root->projects.New(1));
  }
  void TearDown() override {
    taMisc::gui_active = was_gui;
    taMisc::interactive = was_inter;
    taiMiscCore::ResetQuit();
    taBase::unRefDone(root);
  }
  Network* AddNet(const char* nm, Network::AutoBuildMode mode) {
    Network* net = prj->GetNewNetwork();
    net->SetName(nm);
    net->auto_build = mode;
    net->layers.SetSize(2);
    net->layers.Leaf(0)->SetLayerUnitGeom(2, 2);
    net->layers.Leaf(1)->SetLayerUnitGeom(3, 1);
    net->layers.Leaf(1)->ConnectFrom(net->layers.Leaf(0));
    return net;
  }
  std::string Save(ProjectBase* p) {
    std::ostringstream os;
    EXPECT_TRUE(DumpFile::Save(os, p));
    return os.str();
  }
  ProjectBase* Load(const std::string& text) {
    auto* np = static_cast<ProjectBase*>(root->projects.New(1));
    EXPECT_TRUE(DumpFile::LoadText(taString(text), np, "test.proj"));
    return np;
  }
};

}  // namespace

TEST_F(ProjFixture, NewProjectHasOneWizardAndTheDataGroupsOnce) {
  ASSERT_EQ(prj->GetTypeDef(), ProjectBase::StatTypeDef());   // the root's project type
  ASSERT_EQ(prj->wizards.size, 1);
  ASSERT_EQ(prj->data.gp.size, 3);
  const char* names[] = {"InputData", "OutputData", "AnalysisData"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(prj->data.gp.FastEl(i)->name, taString(names[i]));
  prj->InitLinks();   // linking again adds nothing
  EXPECT_EQ(prj->wizards.size, 1);
  EXPECT_EQ(prj->data.gp.size, 3);
  EXPECT_EQ(prj->networks.GetOwner(), prj);
}

TEST_F(ProjFixture, NetworkFactoryAndDefaultNetwork) {
  EXPECT_EQ(prj->GetDefNetwork(), nullptr);
  Network* a = prj->GetNewNetwork(nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetTypeDef(), prj->networks.el_typ);
  EXPECT_EQ(a->proj, prj);
  EXPECT_FALSE(a->name.empty());   // named from its type
  Network* b = prj->GetNewNetwork_str("Network");
  EXPECT_EQ(prj->networks.leaves, 2);
  EXPECT_NE(b, a);
  EXPECT_EQ(prj->GetDefNetwork(), a);
  taMsgCapture cap;
  EXPECT_EQ(prj->GetNewNetwork_str("Layer"), nullptr);   // not a network type
  EXPECT_EQ(prj->GetNewNetwork_str("NoSuchType"), nullptr);
  EXPECT_EQ(cap.errors(), 2);
  EXPECT_TRUE(cap.Contains("NoSuchType"));
  EXPECT_EQ(prj->networks.leaves, 2);
}

TEST_F(ProjFixture, AutoBuildFollowsEachNetworksMode) {
  Network* a = AddNet("A", Network::AUTO_BUILD);
  Network* p = AddNet("P", Network::PROMPT_BUILD);
  Network* n = AddNet("N", Network::NO_BUILD);
  {
    // without a GUI a prompting network is built without asking
    taMisc::gui_active = false;
    taMsgCapture cap;
    prj->AutoBuildNets();
    EXPECT_TRUE(cap.questions.empty());
    EXPECT_TRUE(cap.Contains("Network: A auto building"));
    EXPECT_TRUE(cap.Contains("Network: P auto building"));
    EXPECT_FALSE(cap.Contains("Network: N"));
    EXPECT_EQ(a->n_units, 7);
    EXPECT_EQ(a->n_cons, 12);
    EXPECT_EQ(p->n_cons, 12);
    EXPECT_EQ(n->n_units, 0);
  }
  a->RemoveUnits();
  p->RemoveUnits();
  a->UpdtAfterNetMod();
  p->UpdtAfterNetMod();
  for (int answer : {1, 0}) {   // "No", then "Yes"
    SCOPED_TRACE(answer);
    taMisc::gui_active = true;
    taMsgCapture cap;
    cap.choice_default = answer;
    prj->AutoBuildNets();
    taMisc::gui_active = false;
    ASSERT_EQ(cap.questions.size(), 1u);
    EXPECT_EQ(cap.questions[0], taString("Build network: P"));
    EXPECT_EQ(p->n_cons, answer == 1 ? 0 : 12);
    EXPECT_EQ(a->n_cons, 12);
  }
}

TEST_F(ProjFixture, LoadBuildsNetworksAndRepairsOnlyOldFiles) {
  AddNet("A", Network::AUTO_BUILD);
  AddNet("N", Network::NO_BUILD);
  prj->wizards.RemoveAll();
  prj->wizards.Add(new CountFixWizard);
  prj->setDirty(true);
  taString cur = taMisc::version;
  struct Case { const char* version; int fixes; } cases[] = {{"5.0.1", 1}, {"5.0.2", 0}, {"8.2.0", 0}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.version);
    taMisc::version = c.version;
    std::string text = Save(prj);
    taMisc::version = cur;
    CountFixWizard::n_fixes = 0;
    taMsgCapture cap;
    ProjectBase* np = Load(text);
    EXPECT_EQ(CountFixWizard::n_fixes, c.fixes);
    ASSERT_EQ(np->wizards.size, 1);   // the file's wizard, no default one added
    EXPECT_EQ(np->wizards[0]->GetTypeDef(), CountFixWizard::StatTypeDef());
    ASSERT_EQ(np->networks.leaves, 2);
    EXPECT_EQ(np->networks.Leaf(0)->n_cons, 12);
    EXPECT_EQ(np->networks.Leaf(1)->n_units, 0);
    EXPECT_FALSE(np->isDirty());
    EXPECT_TRUE(np->startup_progs_run());   // not interactive: the start-up programs ran
    EXPECT_EQ(cap.errors(), 0) << cap.Last(2);
    root->projects.RemoveEl(np);
  }
}

TEST_F(ProjFixture, LoadRunsStartupProgramsOnlyWhenNotInteractive) {
  Program* pg = prj->GetNewProgram("Start");
  pg->SetProgFlag(Program::STARTUP_RUN);
  std::string text = Save(prj);
  taMisc::interactive = true;
  ProjectBase* np = Load(text);
  EXPECT_FALSE(np->startup_progs_run());
  EXPECT_FALSE(taiMiscCore::quitting());
  taMisc::interactive = false;
  np = Load(text);
  EXPECT_TRUE(np->startup_progs_run());
  EXPECT_TRUE(taiMiscCore::quitting());   // a batch run ends after its start-up programs
  EXPECT_EQ(taiMiscCore::quit_op(), taiMiscCore::CO_NO_PROMPT);
}

TEST_F(ProjFixture, CopyRepointsPointersIntoTheNewProject) {
  Network* net = AddNet("A", Network::AUTO_BUILD);
  Program* pg = prj->GetNewProgram("Run");
  ProgVar* v = pg->vars.New(1, nullptr, "network");
  v->SetObjectType(Network::StatTypeDef());
  v->SetObject(net);
  ProgVar* outside = pg->vars.New(1, nullptr, "other");
  outside->SetObject(root);   // outside the project: left alone
  auto* cp = static_cast<ProjectBase*>(root->projects.New(1));
  cp->Copy(*prj);
  ASSERT_EQ(cp->networks.leaves, 1);
  Network* cnet = cp->networks.Leaf(0);
  EXPECT_NE(cnet, net);
  EXPECT_EQ(cnet->name, taString("A"));
  Program* cpg = cp->programs.FindLeafName("Run");
  ASSERT_NE(cpg, nullptr);
  EXPECT_EQ(cpg->FindVarName("network")->GetObject(), cnet);
  EXPECT_EQ(cpg->FindVarName("other")->GetObject(), root);
  EXPECT_EQ(v->GetObject(), net);   // the source is untouched
}
