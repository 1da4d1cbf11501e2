// The project: its wizard and data groups, the network factory, building networks by their
// auto_build modes (after a load too), the repair of old files' programs and copying.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "CalvetraRoot.h"
#include "DumpFile.h"
#include "Layer.h"
#include "ProgVar.h"
#include "Program.h"
#include "ProjectBase.h"
#include "ProgramPrjnSpec.h"
#include "Projection.h"
#include "ScriptPrjnSpec.h"
#include "UserScript.h"
#include "taMisc.h"
#include "taMsgSink.h"
#include "Wizard.h"
#include "taiMiscCore.h"

// a wizard that counts its old-program repairs, so a load can be seen to call it
class CountFixWizard : public Wizard {
 public:
  // Static because a load makes its own wizard from the file, and the tests need the count without
  // reaching that instance. Each case sets it back to zero before loading.
  static int n_fixes;
  bool FixOldProgs() override { ++n_fixes; return true; }
  TA_BASEFUNS_NOCOPY(CountFixWizard, Wizard);
 private:
  void Initialize() {}
  void Destroy() {}
};
int CountFixWizard::n_fixes = 0;

// Registering the type lets a load create this wizard again from the type name saved in the
// project file.
TA_TYPE_REG(CountFixWizard, Wizard, "test wizard counting FixOldProgs calls", "") {
  reg.Method(&CountFixWizard::FixOldProgs, "FixOldProgs", "", "counts the call");
}

namespace {

// Gives each test a root holding one empty project. The global GUI and interactive flags are
// recorded when the fixture is constructed and put back in TearDown, so a test may change them
// freely even if an assertion ends it early.
struct ProjFixture : ::testing::Test {
  CalvetraRoot* root = nullptr;
  ProjectBase* prj = nullptr;
  bool was_gui = taMisc::gui_active, was_inter = taMisc::interactive;
  void SetUp() override {
    root = new CalvetraRoot;
    // The root is held by this reference, which unRefDone gives up in TearDown; the projects made
    // under it belong to the root and need no release of their own.
    taBase::Ref(root);
    prj = static_cast<ProjectBase*>(root->projects.New(1));
  }
  void TearDown() override {
    taMisc::gui_active = was_gui;
    taMisc::interactive = was_inter;
    // A batch load with start-up programs leaves a quit request behind, which would otherwise
    // carry over into the next test.
    taiMiscCore::ResetQuit();
    taBase::unRefDone(root);
  }
  // Sets up 2 x 2 = 4 sending and 3 x 1 = 3 receiving units with one projection, but builds
  // nothing. Once built with full connections that is 7 units and 4 x 3 = 12 connections, the
  // numbers the tests look for.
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
  // Loads into a new project next to the saved one under the same root, so source and result exist
  // together and can't be mistaken for each other.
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
  // Layer is a registered type and NoSuchType is not, yet both are refused alike: null comes back,
  // one error is reported for each and no network is added.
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
  // Both networks are stripped so the next passes have something to build. Their counts are then
  // brought up to date, since the checks read n_cons.
  a->RemoveUnits();
  p->RemoveUnits();
  a->UpdtAfterNetMod();
  p->UpdtAfterNetMod();
  // "No" has to come first: it leaves P unbuilt, so that "Yes" in the second pass still has work
  // to show. A builds in the first pass whatever the answer, because only P asks.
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
  // Removes the default wizard, leaving the counting one alone, so that a single repair call gives
  // a count of exactly 1.
  prj->wizards.RemoveAll();
  prj->wizards.Add(new CountFixWizard);
  prj->setDirty(true);
  taString cur = taMisc::version;
  // The repair applies to files up to 5.0.1, and 5.0.2 is the first to be left alone, so the first
  // two cases sit on either side of the limit.
  struct Case { const char* version; int fixes; } cases[] = {{"5.0.1", 1}, {"5.0.2", 0}, {"8.2.0", 0}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.version);
    // The version is written into the file as it is saved. It is put back before the load, so the
    // file looks old while the running program does not.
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
    // Takes the loaded project out again, so every case begins with just the one being saved.
    root->projects.RemoveEl(np);
  }
}

TEST_F(ProjFixture, LoadRunsStartupProgramsOnlyWhenNotInteractive) {
  Program* pg = prj->GetNewProgram("Start");
  pg->SetProgFlag(Program::STARTUP_RUN);
  std::string text = Save(prj);
  // The interactive load goes first because a quit request stays set until TearDown clears it;
  // after a batch load the check for no quitting would fail.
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

// A project file holds its author's code. Opened in the window, a load that would run some
// (a network built as it opens runs its projection scripts and programs) asks once first,
// naming it; "No" opens the project unbuilt and runs none of it. A batch load runs it.
TEST_F(ProjFixture, InTheWindowALoadThatWouldRunTheProjectsCodeAsksFirst) {
  enum Code { NONE, SCRIPT, SCRIPT_FILE, PROGRAM };
  struct Case {
    const char* what;
    Network::AutoBuildMode mode;
    Code code;
    bool interactive;
    int answer;            // 0 "Yes", 1 "No"
    const char* asks;      // a piece of the question ("" for none asked)
    // Running and building are separate results: a network with no code of its own is built
    // without a question, and nothing is reported as run.
    bool ran, built;
    bool put_off = false;  // saved with its units, a block that connecting anew reads
  } cases[] = {
      {"batch: the script runs", Network::AUTO_BUILD, SCRIPT, false, 1, "", true, true},
      {"window, Yes", Network::AUTO_BUILD, SCRIPT, true, 0,
       "would run code of its own:\n  - the script typed in spec Patterner, connecting projection Fm_In of layer "
       "Out in network Net", true, true},
      {"window, No", Network::AUTO_BUILD, SCRIPT, true, 1, "Run this code now?", false, false},
      {"window, a script file: named", Network::AUTO_BUILD, SCRIPT_FILE, true, 1, "the script file ", false, false},
      {"window, a program", Network::AUTO_BUILD, PROGRAM, true, 1,
       "the program Connector (spec Patterner), connecting projection Fm_In", false, false},
      {"window, a network that does not build: nothing runs", Network::NO_BUILD, SCRIPT, true, 0, "", false, false},
      {"window, no code of its own", Network::AUTO_BUILD, NONE, true, 1, "", false, true},
      // a network that does not build still connects as it loads when its file has a block
      // that only connecting anew reads
      {"window, blocks read by connecting, No", Network::NO_BUILD, SCRIPT, true, 1, "the script typed in spec Patterner",
       false, false, true},
      {"window, blocks read by connecting, Yes", Network::NO_BUILD, SCRIPT, true, 0, "the script typed in spec Patterner",
       true, true, true},
      {"batch, blocks read by connecting", Network::NO_BUILD, SCRIPT, false, 1, "", true, true, true},
  };
  // Connects receiving unit i to sending unit i only, giving 3 connections where the default
  // pattern gives 12. The count therefore tells which way the network was connected. Room for one
  // connection is allocated on both sides before each is made.
  const char* one_to_one =
      "taMisc::Info(\"the projection code ran\");\n"
      "for (int i = 0; i < prjn->layer->units.leaves; i++) {\n"
      "  Unit* ru = prjn->layer->units.Leaf(i);\n  Unit* su = prjn->from->units.Leaf(i);\n"
      "  ru->RecvConsPreAlloc(1, prjn);\n  su->SendConsPreAlloc(1, prjn);\n  ru->ConnectFrom(su, prjn);\n}\n";
  const std::string file = ::testing::TempDir() + "prjn_code.zsc";
  { std::ofstream(file) << "taMisc::Info(\"the projection code ran\");\n"; }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Networks and programs from the case before are removed, so the question can name only this
    // case's code and Leaf(0) is its network.
    prj->networks.RemoveAll();
    prj->programs.RemoveAll();
    Network* net = AddNet("Net", c.mode);
    net->layers.Leaf(0)->SetName("In");
    net->layers.Leaf(1)->SetName("Out");
    Projection* p = net->layers.Leaf(1)->projections.Leaf(0);
    p->SetName("Fm_In");
    if (c.code == PROGRAM) {
      Program* pg = prj->GetNewProgram("Connector");
      // The program needs an argument of this name and type through which it is given the
      // projection to connect.
      pg->args.New(1, nullptr, "prjn")->SetObjectType(Projection::StatTypeDef());
      static_cast<UserScript*>(pg->prog_code.New(1, UserScript::StatTypeDef()))->script =
          "taMisc::Info(\"the projection code ran\");";
      p->spec.type = ProgramPrjnSpec::StatTypeDef();
      p->spec.GetSpecOfType(false);
      static_cast<ProgramPrjnSpec*>(p->spec.SPtr())->prog = pg;
    } else if (c.code != NONE) {
      p->spec.type = ScriptPrjnSpec::StatTypeDef();
      p->spec.GetSpecOfType(false);
      auto* sp = static_cast<ScriptPrjnSpec*>(p->spec.SPtr());
      if (c.code == SCRIPT) sp->script_string = one_to_one;
      else sp->script_file = file.c_str();
    }
    // The question names the spec, so it gets a fixed name. The test for null covers a projection
    // that has no spec object.
    if (BaseSpec* sp = p->spec.SPtr()) sp->SetName("Patterner");
    std::string text;
    if (c.put_off) {
      p->spec.SPtr()->UpdateAfterEdit();
      // The units and connections must exist to be saved, so this case builds before saving, which
      // runs the script once. Three connections show that the script made them and not the default
      // pattern.
      net->Build();
      ASSERT_EQ(net->n_cons, 3);
      net->SetNetFlag(Network::SAVE_UNITS);
      text = Save(prj);
      // The allocation of 1 is what the script asked for. Raising it in the saved text makes the
      // block one that loading can't take as it stands, so the network has to connect anew even
      // with NO_BUILD. The replacement has the same 16 characters.
      const size_t at = text.find("{ con_alloc = 1;");
      ASSERT_NE(at, std::string::npos);
      text.replace(at, 16, "{ con_alloc = 9;");   // more than the 4 senders: put off
    } else {
      text = Save(prj);
    }
    taMisc::interactive = c.interactive;
    // Begins only now, after saving, because the build above prints the same message and would
    // count as code run by the load.
    taMsgCapture cap;
    cap.choice_default = c.answer;
    ProjectBase* np = Load(text);
    taMisc::interactive = false;
    if (*c.asks) {
      ASSERT_EQ(cap.questions.size(), 1u);
      EXPECT_TRUE(cap.questions[0].contains(c.asks)) << cap.questions[0];
      EXPECT_TRUE(cap.questions[0].contains("A project file holds programs: open one from someone else as you would "
                                            "run their script."));
    } else {
      EXPECT_TRUE(cap.questions.empty()) << cap.questions[0];
    }
    EXPECT_EQ(cap.Contains("the projection code ran"), c.ran);
    // The notice belongs to a refused question alone. When nothing was asked, as with NO_BUILD,
    // the project opens unbuilt without it.
    EXPECT_EQ(cap.Contains("opened without running its code: its networks are not built"), !c.ran && *c.asks);
    EXPECT_EQ(np->networks.Leaf(0)->n_units > 0, c.built);
    // 12 means full connections without any code, 3 the one-to-one script, and 0 that the code did
    // not run and nothing was connected in its place.
    EXPECT_EQ(np->networks.Leaf(0)->n_cons, c.code == NONE ? 12 : c.ran ? 3 : 0);
    EXPECT_FALSE(np->networks.Leaf(0)->old_cons_pending);
    EXPECT_EQ(cap.errors(), 0) << cap.Last(2);
    root->projects.RemoveEl(np);
  }
}

TEST_F(ProjFixture, CopyRepointsPointersIntoTheNewProject) {
  Network* net = AddNet("A", Network::AUTO_BUILD);
  Program* pg = prj->GetNewProgram("Run");
  ProgVar* v = pg->vars.New(1, nullptr, "network");
  v->SetObjectType(Network::StatTypeDef());
  v->SetObject(net);
  ProgVar* outside = pg->vars.New(1, nullptr, "other");
  // The root lies above the project and has no counterpart in the copy, so this pointer must come
  // through unchanged, while the one to the network must move to the copied network.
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
