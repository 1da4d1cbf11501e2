// The standard-setup wizard: input and output tables shaped from a network, the layer
// writers that read them, the library programs and the test-program call, the repair of old
// programs, the documentation text and the image-processing network entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "CalvetraRoot.h"
#include "DataTable.h"
#include "DumpFile.h"
#include "If.h"
#include "Layer.h"
#include "LayerWriter.h"
#include "Loop.h"
#include "Network.h"
#include "Program.h"
#include "ProgramCall.h"
#include "Program_Group.h"
#include "ProjectBase.h"
#include "Projection.h"
#include "RetinaProc.h"
#include "StdNetWizDlg.h"
#include "Wizard.h"
#include "taMisc.h"
#include "taMsgSink.h"

// a layer writer that records its AutoConfig calls, so the wizard's calls can be seen
class CountLayerWriter : public LayerWriter {
 public:
  // Counts from zero for each writer object, so the tests can compare it with exact numbers: 1
  // after one wizard call that configures the writer, 2 after a second.
  int n_auto = 0;
  bool last_remove = false;
  // Replaces the real matching without calling the base version, so a writer of this type records
  // the call but gets no layer elements from it. Tests that need real elements must use a plain
  // LayerWriter.
  void AutoConfig(bool remove_unused) override {
    ++n_auto;
    last_remove = remove_unused;
  }
  TA_BASEFUNS_NOCOPY(CountLayerWriter, LayerWriter);
 private:
  void Initialize() {}
  void Destroy() {}
};

TA_TYPE_REG(CountLayerWriter, LayerWriter, "test layer writer counting AutoConfig calls", "") {}

// a family wizard the way the model families write one: its standard programs by name
class LibWizard : public Wizard {
 public:
  // Reduces the returned group to success or failure. The group is found only once LibDir() has
  // put its folder on the library path, so a test must call that first.
  bool StdProgs() override { return StdProgs_impl("WizTest_Std") != nullptr; }
  TA_BASEFUNS_NOCOPY(LibWizard, Wizard);
 private:
  void Initialize() {}
  void Destroy() {}
};

TA_TYPE_REG(LibWizard, Wizard, "test wizard with library standard programs", "") {}

namespace {

namespace fs = std::filesystem;

// a library folder of our own with two program groups and one single program
const fs::path& LibDir() {
  // The static initializer runs on the first call only. Later calls just return the path, so the
  // files are written and the library path is added once per process. The process id in the folder
  // name keeps test runs going on side by side apart.
  static fs::path dir = [] {
    fs::path d = fs::path(::testing::TempDir()) / ("wizard_lib_" + std::to_string(getpid()));
    fs::create_directories(d);
    // Saves one group of two programs as "<group name>.prog". The first program is empty and
    // serves as the main or test program; the second holds the counting writer, saved with neither
    // network nor table set.
    auto write_group = [&](const char* file, const char* first, const char* apply) {
      Program_Group gp;
      taBase::Ref(gp);
      gp.SetName(file);
      gp.New(1)->SetName(first);
      Program* ap = gp.New(1);
      ap->SetName(apply);
      ap->objs.New(1, CountLayerWriter::StatTypeDef());
      std::ofstream os(d / (std::string(file) + ".prog"));
      DumpFile::Save(os, &gp);
    };
    write_group("WizTest_Std", "WizTrain", "ApplyInputs");
    write_group("WizTest_Test", "WizTest", "ApplyInputsTest");
    // Saved as a bare Program instead of a group, which gives the tests a library entry that
    // exists but that the group loaders must refuse.
    Program single;
    taBase::Ref(single);
    single.SetName("WizTest_Single");
    std::ofstream os(d / "WizTest_Single.prog");
    DumpFile::Save(os, &single);
    Program_Group::AddLibPath(taString(d.string().c_str()));
    return d;
  }();
  return dir;
}

struct WizFixture : ::testing::Test {
  CalvetraRoot* root = nullptr;
  ProjectBase* prj = nullptr;
  Wizard* wiz = nullptr;
  // Initialized when the fixture is constructed, before SetUp changes the global, so TearDown can
  // restore the value that other tests expect.
  bool was_gui = taMisc::gui_active;
  void SetUp() override {
    // With the GUI off, dialogs are answered by the active message capture, so a test chooses OK
    // or Cancel through choice_default.
    taMisc::gui_active = false;
    root = new CalvetraRoot;
    taBase::Ref(root);
    prj = static_cast<ProjectBase*>(root->projects.New(1));
    // The cast gives null if the project has no wizard or one of another type. The assertion below
    // then skips the test body, while TearDown still runs and releases the root.
    wiz = dynamic_cast<Wizard*>(prj->wizards.SafeEl(0));
    ASSERT_NE(wiz, nullptr);   // the project's first wizard is the standard one
  }
  void TearDown() override {
    taMisc::gui_active = was_gui;
    taBase::unRefDone(root);
  }
  // in, hid, out: 2x2 input, 3 hidden, 2x3 units in 4x1 groups as target
  Network* MakeNet() {
    Network* net = prj->GetNewNetwork();
    net->SetName("net");
    Layer* in = net->layers.New(1, Layer::StatTypeDef());
    in->SetName("Input");
    in->layer_type = Layer::INPUT;
    in->SetLayerUnitGeom(2, 2);
    Layer* hid = net->layers.New(1, Layer::StatTypeDef());
    hid->SetName("Hidden");
    // The layer type is left at its default here, which the wizard treats as hidden. The tests
    // rely on this layer getting no data column.
    hid->SetLayerUnitGeom(3, 1);
    Layer* out = net->layers.New(1, Layer::StatTypeDef());
    out->SetName("Output");
    out->layer_type = Layer::TARGET;
    // These fields are written one by one instead of through SetLayerUnitGeom, so UpdateAfterEdit
    // follows once all are set. With unit_groups on, the layer's shape has four dimensions: 2 x 3
    // units in 4 x 1 groups, 24 units in all.
    out->un_geom.x = 2;
    out->un_geom.y = 3;
    out->unit_groups = true;
    out->gp_geom.x = 4;
    out->gp_geom.y = 1;
    out->UpdateAfterEdit();
    return net;
  }
  // Looking up the group also creates it when it is missing, so counting has a side effect: a
  // project without output tables gains an empty "OutputData" group and the result is 0.
  int OutputTables() { return prj->data.FindMakeGpName("OutputData")->leaves; }
  DataTable* FindTable(const char* nm) {
    // Walks the leaves of the sub-groups as well, which is how a table inside "InputData" is found
    // from the project's top data group. The first table with the name wins, and null means there
    // is none.
    FOREACH_LEAF(DataTable, dt, prj->data) if (dt->name == nm) return dt;
    return nullptr;
  }
  // A lookup by name would hide a duplicate column, so this goes through all columns and adds 1
  // for each equal name.
  static int CountCols(DataTable* dt, const char* nm) {
    int n = 0;
    for (int i = 0; i < dt->cols(); ++i) n += dt->data.FastEl(i)->name == nm;
    return n;
  }
};

}  // namespace

// ---------------------------------------------------------------- network and everything

TEST_F(WizFixture, StdEverythingStopsAfterACancelledNetworkDialog) {
  taMsgCapture cap;
  // The value is a button index: 0 is OK and 1 is Cancel. The first dialog step is therefore
  // cancelled, and StdEverything must return before it makes tables or programs.
  cap.choice_default = 1;   // "Cancel"
  EXPECT_FALSE(wiz->StdEverything());
  ASSERT_EQ(prj->networks.leaves, 1);   // StdNetwork provides a network to configure
  EXPECT_EQ(prj->networks.Leaf(0)->layers.leaves, 0);
  EXPECT_EQ(OutputTables(), 0);
  EXPECT_EQ(FindTable("StdInputData"), nullptr);
  EXPECT_EQ(prj->programs.leaves, 0);
  // The dialog object outlives the cancelled call and belongs to the wizard, so it needs no
  // cleanup here.
  ASSERT_NE(wiz->std_net_dlg, nullptr);
  EXPECT_EQ(wiz->std_net_dlg->GetOwner(), wiz);
}

TEST_F(WizFixture, StdEverythingWithConfirmedDialogsMakesNetworkDataAndPrograms) {
  LibDir();
  // The fixture's base wizard cannot finish the program step, so a second wizard that names a
  // library group is added to the same project.
  auto* lwiz = static_cast<LibWizard*>(prj->wizards.New(1, LibWizard::StatTypeDef()));
  taMsgCapture cap;   // answers "OK"
  ASSERT_TRUE(lwiz->StdEverything());
  ASSERT_EQ(prj->networks.leaves, 1);
  Network* net = prj->networks.Leaf(0);
  // Accepting both steps unchanged takes the dialog's default of three layers: an input, a hidden
  // and a target layer, in that order. The column checks below depend on that order.
  ASSERT_EQ(net->layers.leaves, 3);
  DataTable* dt = FindTable("StdInputData");
  ASSERT_NE(dt, nullptr);
  EXPECT_NE(dt->FindColName("Name"), nullptr);
  EXPECT_NE(dt->FindColName(net->layers.Leaf(0)->name), nullptr);
  EXPECT_EQ(dt->FindColName(net->layers.Leaf(1)->name), nullptr);   // hidden
  EXPECT_NE(dt->FindColName(net->layers.Leaf(2)->name), nullptr);
  EXPECT_EQ(OutputTables(), 2);
  // The programs sit in a loaded group below the top one, and leaves counts them there too:
  // WizTrain and ApplyInputs.
  EXPECT_EQ(prj->programs.leaves, 2);
  // the dialog is kept for the next call
  StdNetWizDlg* dlg = lwiz->std_net_dlg;
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->network.ptr(), net);
  // Only the identity of the dialog matters in this second call: the wizard must reuse the object
  // it already owns and not build another.
  lwiz->StdNetwork();
  EXPECT_EQ(lwiz->std_net_dlg, dlg);
}

TEST_F(WizFixture, StdEverythingOfTheBaseWizardEndsAtItsProgramsReport) {
  taMsgCapture cap;
  // The default answers let the network and data steps succeed. The base StdProgs then reports an
  // error and returns false, and nothing made before it is rolled back.
  EXPECT_FALSE(wiz->StdEverything());
  EXPECT_TRUE(cap.Last().contains("This must be redefined in algorithm-specific project!"));
  EXPECT_NE(FindTable("StdInputData"), nullptr);   // what was made stays
}

TEST_F(WizFixture, OperationsAreScriptCallableWithTheirArgumentsAndDefaults) {
  // Both lists follow the order of the parameters, with one entry in defs per argument. Defaults
  // are compared as text, for example "0" for n_patterns and "true" for call_in_loop.
  struct Case { const char* meth; std::vector<taString> args; std::vector<taString> defs; };
  const Case cases[] = {
      {"RetinaProcNetwork", {"retina_proc", "net"}, {"", "NULL"}},
      {"StdData", {"net", "data_table", "n_patterns", "group"}, {"NULL", "NULL", "0", "false"}},
      {"StdInputData", {"net", "data_table", "n_patterns", "group"}, {"NULL", "NULL", "0", "false"}},
      {"UpdateInputDataFmNet", {"net", "data_table"}, {"", ""}},
      {"UpdateLayerWriters", {"net", "data_table"}, {"", ""}},
      {"TestProgs", {"call_test_from", "call_in_loop", "call_modulus"}, {"", "true", "1"}},
      {"StdEverything", {}, {}}, {"StdNetwork", {}, {}}, {"StdOutputData", {}, {}},
      {"StdProgs", {}, {}}, {"FixOldProgs", {}, {}}, {"RenderWizDoc", {}, {}},
  };
  TypeDef* td = Wizard::StatTypeDef();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meth);
    MethodDef* md = td->FindMethodName(c.meth);
    ASSERT_NE(md, nullptr);
    EXPECT_EQ(md->arg_names, c.args);
    // This has to be a fatal check, because the loop below indexes arg_defs by the size of the
    // expected list.
    ASSERT_EQ(md->arg_defs.size(), c.defs.size());
    for (size_t i = 0; i < c.defs.size(); ++i) EXPECT_EQ(md->arg_defs[i], c.defs[i]);
  }
  // The helper must stay out of the registered methods: scripts reach the operations above by
  // name, while this one is for wizards written in C++.
  EXPECT_EQ(td->FindMethodName("StdProgs_impl"), nullptr);
  EXPECT_TRUE(td->HasOption("CAT_Wizard"));
  // called by name the way a script or a documentation link does
  MethodDef* md = td->FindMethodName("StdOutputData");
  EXPECT_TRUE(md->Call(wiz, {}).toBool());
  EXPECT_EQ(OutputTables(), 2);
}

// ---------------------------------------------------------------- data tables

TEST_F(WizFixture, StdInputDataShapesColumnsFromTheNonHiddenLayers) {
  Network* net = MakeNet();
  // A null table makes the wizard create "StdInputData" itself, and the pattern count of 5 becomes
  // the number of rows.
  ASSERT_TRUE(wiz->StdInputData(net, nullptr, 5, false));
  DataTable* dt = FindTable("StdInputData");
  ASSERT_NE(dt, nullptr);
  // Asks for the nearest owner that is a group, which shows that the new table was filed under
  // "InputData" and not directly in the project's data.
  EXPECT_EQ(dt->GetOwner(taGroup_impl::StatTypeDef())->GetName(), taString("InputData"));
  EXPECT_EQ(dt->FindColName("Group"), nullptr);   // group false
  ASSERT_NE(dt->FindColName("Name"), nullptr);
  EXPECT_EQ(dt->FindColName("Name")->valtype, taBase::VT_STRING);
  EXPECT_EQ(dt->FindColName("Hidden"), nullptr);
  DataCol* in = dt->FindColName("Input");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->valtype, taBase::VT_FLOAT);
  EXPECT_EQ(in->cell_dims(), 2);
  EXPECT_EQ(in->GetCellGeom(0), 2);
  EXPECT_EQ(in->GetCellGeom(1), 2);
  DataCol* out = dt->FindColName("Output");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->cell_dims(), 4);
  // Unit x and y come first, then group x and y. The Input layer has no unit groups, so its cell
  // stops at two dimensions.
  const int want[4] = {2, 3, 4, 1};
  for (int d = 0; d < 4; ++d) EXPECT_EQ(out->GetCellGeom(d), want[d]) << "dim " << d;
  EXPECT_EQ(dt->rows, 5);

  // a second call on the same table adds no second column; group adds the "Group" column
  ASSERT_TRUE(wiz->StdInputData(net, dt, 0, true));
  // The pattern count in the second call is 0, which must leave the five existing rows alone
  // instead of emptying the table.
  EXPECT_EQ(CountCols(dt, "Name"), 1);
  EXPECT_EQ(CountCols(dt, "Input"), 1);
  EXPECT_EQ(CountCols(dt, "Output"), 1);
  EXPECT_EQ(CountCols(dt, "Group"), 1);
  EXPECT_EQ(dt->rows, 5);
}

TEST_F(WizFixture, StdInputDataTakesTheDefaultNetworkOrReportsThatThereIsNone) {
  {
    taMsgCapture cap;
    // Without a network argument the wizard falls back on one from the project. There is none yet,
    // so this call fails; the same call succeeds further down once MakeNet has run.
    EXPECT_FALSE(wiz->StdInputData());
    EXPECT_EQ(cap.errors(), 1);
    EXPECT_TRUE(cap.Last().contains("could not find network to get data config from!"));
    EXPECT_EQ(FindTable("StdInputData"), nullptr);   // nothing made before the check
  }
  MakeNet();
  ASSERT_TRUE(wiz->StdInputData());
  ASSERT_NE(FindTable("StdInputData"), nullptr);
  EXPECT_NE(FindTable("StdInputData")->FindColName("Input"), nullptr);
}

TEST_F(WizFixture, StdOutputDataMakesTheTrialAndEpochTablesInOutputData) {
  ASSERT_TRUE(wiz->StdOutputData());
  taGroup_impl* og = prj->data.FindMakeGpName("OutputData");
  ASSERT_EQ(og->leaves, 2);
  // The order is part of what is checked: the trial table comes first and the epoch table second.
  EXPECT_EQ(og->Leaf_(0)->GetName(), taString("TrialOutputData"));
  EXPECT_EQ(og->Leaf_(1)->GetName(), taString("EpochOutputData"));
}

TEST_F(WizFixture, StdDataFailsWhenTheInputPartFailsButKeepsTheOutputTables) {
  taMsgCapture cap;
  // The input part fails for lack of a network, yet the output part still runs. A false result
  // therefore does not mean that the project is unchanged.
  EXPECT_FALSE(wiz->StdData());   // no network
  EXPECT_EQ(OutputTables(), 2);
  Network* net = MakeNet();
  EXPECT_TRUE(wiz->StdData(net, nullptr, 2, true));
  ASSERT_NE(FindTable("StdInputData"), nullptr);
  EXPECT_NE(FindTable("StdInputData")->FindColName("Group"), nullptr);
}

TEST_F(WizFixture, UpdateOperationsNeedBothANetworkAndATable) {
  Network* net = MakeNet();
  DataTable* dt = prj->GetNewInputDataTable("t", false);
  struct Case { Network* n; DataTable* d; };
  // Goes through the three ways an argument can be missing. Each pass has its own capture, so the
  // count of two errors covers just the two calls of that pass.
  for (const Case& c : {Case{nullptr, dt}, Case{net, nullptr}, Case{nullptr, nullptr}}) {
    SCOPED_TRACE(testing::Message() << "net " << (c.n != nullptr) << " table " << (c.d != nullptr));
    taMsgCapture cap;
    EXPECT_FALSE(wiz->UpdateInputDataFmNet(c.n, c.d));
    EXPECT_TRUE(cap.Last().contains("UpdateInputDataFmNet"));
    EXPECT_FALSE(wiz->UpdateLayerWriters(c.n, c.d));
    EXPECT_TRUE(cap.Last().contains("UpdateLayerWriters"));
    EXPECT_TRUE(cap.Last().contains("must specify both a network and a data table"));
    EXPECT_EQ(cap.errors(), 2);
  }
  // The refused calls must not have added a column, not even in the case where the table was given
  // and only the network was missing.
  EXPECT_EQ(dt->cols(), 0);
}

TEST_F(WizFixture, UpdateInputDataFmNetKeepsOtherColumnsAndReshapesLayerColumns) {
  Network* net = MakeNet();
  DataTable* dt = prj->GetNewInputDataTable("t", false);
  int idx = -1;
  // No layer has this name, so the update has no reason to touch the column. The index that
  // FindMakeColName writes back is not used in this test.
  dt->FindMakeColName("Extra", idx, taBase::VT_INT, 0);
  dt->FindMakeColName("Input", idx, taBase::VT_FLOAT, 2, 5, 5);   // stale shape
  Layer* in = net->layers.FindLeafName("Input");
  ASSERT_NE(in, nullptr);
  // Turns the 2 x 2 Input layer into 2 x 0. The expected cell is 2 x 1, since a zero size would
  // otherwise leave the column without any values.
  in->un_geom.y = 0;   // sizes below 1 count as 1
  ASSERT_TRUE(wiz->UpdateInputDataFmNet(net, dt));
  EXPECT_NE(dt->FindColName("Extra"), nullptr);
  DataCol* c = dt->FindColName("Input");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetCellGeom(0), 2);
  EXPECT_EQ(c->GetCellGeom(1), 1);
  EXPECT_EQ(CountCols(dt, "Input"), 1);
}

TEST_F(WizFixture, UpdateLayerWritersConfiguresOnlyWritersOfThatNetworkAndTable) {
  Network* net = MakeNet();
  Network* other_net = prj->GetNewNetwork();
  DataTable* dt = prj->GetNewInputDataTable("t", false);
  DataTable* other_dt = prj->GetNewInputDataTable("u", false);
  Program* prg = prj->GetNewProgram("ApplyInputs");
  struct W { Network* n; DataTable* d; int want; };
  // A writer must match on both pointers to be configured. Sharing just the network or just the
  // table is not enough, and a writer with neither set is passed over.
  const W cases[] = {{net, dt, 1}, {net, other_dt, 0}, {other_net, dt, 0}, {nullptr, nullptr, 0}};
  std::vector<CountLayerWriter*> ws;
  for (const W& c : cases) {
    auto* lw = static_cast<CountLayerWriter*>(prg->objs.New(1, CountLayerWriter::StatTypeDef()));
    lw->network = c.n;
    lw->data = c.d;
    ws.push_back(lw);
  }
  // one more in a program of a sub-group, where library groups come in
  auto* sub = static_cast<Program_Group*>(prj->programs.FindMakeGpName("lib"));
  auto* nested = static_cast<CountLayerWriter*>(sub->New(1)->objs.New(1, CountLayerWriter::StatTypeDef()));
  nested->SetDataNetwork(dt, net);
  ASSERT_TRUE(wiz->UpdateLayerWriters(net, dt));
  EXPECT_EQ(nested->n_auto, 1);
  for (size_t i = 0; i < ws.size(); ++i) {
    EXPECT_EQ(ws[i]->n_auto, cases[i].want) << "writer " << i;
    // The remove flag is meaningful only for writers that were called; in the others it still has
    // its initial false.
    if (cases[i].want) {
      EXPECT_TRUE(ws[i]->last_remove);
    }
  }
  // the table update re-matches them too
  ASSERT_TRUE(wiz->UpdateInputDataFmNet(net, dt));
  // The matching writer goes from 1 to 2, while the one bound to the other table stays at 0, so
  // the table update applies the same filter.
  EXPECT_EQ(ws[0]->n_auto, 2);
  EXPECT_EQ(ws[1]->n_auto, 0);
}

TEST_F(WizFixture, UpdateInputDataFmNetGivesARealWriterItsLayerElements) {
  Network* net = MakeNet();
  DataTable* dt = prj->GetNewInputDataTable("t", false);
  Program* prg = prj->GetNewProgram("ApplyInputs");
  auto* lw = static_cast<LayerWriter*>(prg->objs.New(1, LayerWriter::StatTypeDef()));
  // Both pointers must be set before the table is updated, because writers not bound to this
  // network and table are skipped.
  lw->SetDataNetwork(dt, net);
  ASSERT_TRUE(wiz->StdInputData(net, dt));
  // "Input", "Output" and "Name"; none for the hidden layer
  EXPECT_EQ(lw->layer_data.size, 3);
}

// ---------------------------------------------------------------- programs

TEST_F(WizFixture, BaseStdProgsAndTestProgsMustBeRedefined) {
  taMsgCapture cap;
  EXPECT_FALSE(wiz->StdProgs());
  EXPECT_TRUE(cap.Last().contains("StdProgs"));
  EXPECT_TRUE(cap.Last().contains("This must be redefined in algorithm-specific project!"));
  EXPECT_FALSE(wiz->TestProgs(nullptr));
  EXPECT_TRUE(cap.Last().contains("TestProgs"));
  EXPECT_TRUE(cap.Last().contains("Just call StdProgs_impl with name of std program from prog lib"));
  // One error per call: each base operation reports by itself and neither goes on to load a
  // program.
  EXPECT_EQ(cap.errors(), 2);
  EXPECT_EQ(prj->programs.leaves, 0);
}

TEST_F(WizFixture, StdProgsImplLoadsTheGroupAndConfiguresItsApplyInputsWriter) {
  LibDir();
  Program_Group* gp = wiz->StdProgs_impl("WizTest_Std");
  ASSERT_NE(gp, nullptr);
  EXPECT_TRUE(gp->IsChildOf(&prj->programs));
  ASSERT_EQ(gp->leaves, 2);
  EXPECT_EQ(gp->Leaf(0)->name, taString("WizTrain"));
  // Searches the program's objects by type, so the check does not depend on where the writer sits
  // in the list.
  auto* lw = static_cast<CountLayerWriter*>(gp->FindName("ApplyInputs")->objs.FindType(CountLayerWriter::StatTypeDef()));
  ASSERT_NE(lw, nullptr);
  // The project has no network or input table here, and the loaded writer is still configured
  // once. UpdateLayerWriters, by contrast, passes over a writer whose pointers are null.
  EXPECT_EQ(lw->n_auto, 1);
  EXPECT_TRUE(lw->last_remove);
}

TEST_F(WizFixture, StdProgsImplRejectsMissingEntriesAndSinglePrograms) {
  LibDir();
  {
    taMsgCapture cap;
    EXPECT_EQ(wiz->StdProgs_impl("WizTest_NoSuchEntry"), nullptr);
  }
  taMsgCapture cap;
  EXPECT_EQ(wiz->StdProgs_impl("WizTest_Single"), nullptr);
  EXPECT_EQ(cap.Last(), taString("Wizard::StdProgs_impl program named: WizTest_Single is not a group of programs -- invalid for this function"));
  // Both loaders refuse the single program with the same wording, but each puts its own name in
  // front, so the messages are compared in full.
  EXPECT_EQ(wiz->TestProgs_impl("WizTest_Single", nullptr), nullptr);
  EXPECT_EQ(cap.Last(), taString("Wizard::TestProgs_impl program named: WizTest_Single is not a group of programs -- invalid for this function"));
}

namespace {
// Builds prog_code as If, then optionally Loop. The loop is never the first element, so the wizard
// has to look for it by type, and tests can rely on index 1 for it.
Program* MakeTrainProg(ProjectBase* prj, bool with_loop) {
  Program* train = prj->GetNewProgram("Train");
  train->prog_code.New(1, If::StatTypeDef());   // a non-loop element before the loop
  if (with_loop) train->prog_code.New(1, Loop::StatTypeDef());
  return train;
}
}  // namespace

TEST_F(WizFixture, TestProgsImplPlacesTheCallByLoopAndModulus) {
  LibDir();
  struct Case { const char* what; bool in_loop; int modulus; };
  // A modulus of 0 or 1 gives a plain call inside the loop. A modulus of 10 wraps the call in an
  // If. With in_loop false the modulus has no effect, and the call goes after the loop.
  const Case cases[] = {{"in loop, every epoch", true, 1}, {"in loop, modulus 0", true, 0},
                        {"in loop, every 10", true, 10}, {"at the end", false, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new training program, so calls placed by earlier cases cannot change the
    // element counts.
    Program* train = MakeTrainProg(prj, true);
    Program_Group* gp = wiz->TestProgs_impl("WizTest_Test", train, c.in_loop, c.modulus);
    ASSERT_NE(gp, nullptr);
    Program* test_prog = gp->Leaf(0);
    ASSERT_EQ(test_prog->name, taString("WizTest"));
    auto* lw = static_cast<CountLayerWriter*>(gp->FindName("ApplyInputsTest")->objs.FindType(CountLayerWriter::StatTypeDef()));
    ASSERT_NE(lw, nullptr);
    EXPECT_EQ(lw->n_auto, 1);

    auto* loop = static_cast<Loop*>(train->prog_code.FastEl(1));
    ProgEl* call_el = nullptr;
    if (!c.in_loop) {
      // If and Loop were there before, and the call is added as the third element. The loop stays
      // empty, and no If is made although the modulus is 10.
      ASSERT_EQ(train->prog_code.size, 3);
      EXPECT_EQ(loop->loop_code.size, 0);
      call_el = train->prog_code.FastEl(2);
    } else if (c.modulus > 1) {
      ASSERT_EQ(loop->loop_code.size, 1);
      auto* ifc = dynamic_cast<If*>(loop->loop_code.FastEl(0));
      ASSERT_NE(ifc, nullptr);
      // The modulus is written into the expression as a number, so the test program runs at epochs
      // 0, 10, 20 and so on.
      EXPECT_EQ(ifc->cond, taString("network.epoch % 10 == 0"));
      EXPECT_TRUE(ifc->HasProgFlag(ProgEl::NEW_EL));
      EXPECT_EQ(ifc->desc, taString("only call every n epochs -- make sure epochs is appropriate, and its also a good idea to make n a variable"));
      ASSERT_EQ(ifc->true_code.size, 1);
      call_el = ifc->true_code.FastEl(0);
    } else {
      ASSERT_EQ(loop->loop_code.size, 1);
      call_el = loop->loop_code.FastEl(0);
    }
    auto* pc = dynamic_cast<ProgramCall*>(call_el);
    ASSERT_NE(pc, nullptr);
    // The call must point at the first program of the group loaded in this pass, not at a program
    // of the same name from an earlier pass.
    EXPECT_EQ(pc->target.ptr(), test_prog);
    EXPECT_TRUE(pc->HasProgFlag(ProgEl::NEW_EL));
    EXPECT_EQ(pc->desc, taString("call testing program"));
  }
}

TEST_F(WizFixture, TestProgsImplWithoutALoopWarnsAndAddsNoCall) {
  LibDir();
  Program* train = MakeTrainProg(prj, false);
  taMsgCapture cap;
  Program_Group* gp = wiz->TestProgs_impl("WizTest_Test", train, true, 1);
  // Without a loop the call cannot be placed, but this is only a warning: the group is still
  // loaded and returned.
  ASSERT_NE(gp, nullptr);
  EXPECT_EQ(cap.warnings(), 1);
  EXPECT_TRUE(cap.Last().contains("Loop program element not found -- cannot call test program within loop!"));
  // The call is not moved to the end of the program as a fallback, and the check below shows that
  // it did not land inside the If either.
  EXPECT_EQ(train->prog_code.size, 1);
  EXPECT_EQ(static_cast<If*>(train->prog_code.FastEl(0))->true_code.size, 0);
}

TEST_F(WizFixture, TestProgsImplMakesTestOutputTablesOnlyWhenFewerThanFour) {
  LibDir();
  // With no training program there is nowhere to place a call, but the group is loaded and the
  // test output tables are made.
  ASSERT_NE(wiz->TestProgs_impl("WizTest_Test", nullptr), nullptr);
  EXPECT_EQ(OutputTables(), 2);
  EXPECT_NE(FindTable("TrialTestOutputData"), nullptr);
  EXPECT_NE(FindTable("EpochTestOutputData"), nullptr);
  ASSERT_TRUE(wiz->StdOutputData());
  EXPECT_EQ(OutputTables(), 4);
  // Four output tables exist by now, so this load adds none. The first load started from zero and
  // added two.
  ASSERT_NE(wiz->TestProgs_impl("WizTest_Test", nullptr), nullptr);
  EXPECT_EQ(OutputTables(), 4);
}

TEST_F(WizFixture, FixOldProgsFlagsAndRenamesByTheFirstMatchingName) {
  struct Case { const char* name; bool flag; const char* short_nm; };
  // Where a name contains several known parts, one of them decides: "TrialEpochMon" becomes
  // TrlMon, not EpcMon. "NetMon" shows that the flag can be set while the short name is left
  // alone.
  const Case cases[] = {
      {"LeabraApplyInputs", true, "AplyIn"}, {"InputMon", true, "AplyIn"},   // Input before Mon
      {"LeabraTrialMonitor", true, "TrlMon"}, {"EpochMonitor", true, "EpcMon"},
      {"TrialEpochMon", true, "TrlMon"},      {"NetMon", true, "keep"},
      {"SaveWeights", true, "SvWts"},         {"LeabraStartup", true, "Start"},
      {"LeabraTrain", false, "keep"},
  };
  std::vector<Program*> progs;
  for (const Case& c : cases) {
    Program* p = prj->GetNewProgram(c.name);
    // A marker value, so that a short name the wizard left alone can be told from one it set.
    p->short_nm = "keep";
    progs.push_back(p);
  }
  Program_Group* sub = static_cast<Program_Group*>(prj->programs.FindMakeGpName("sub"));
  Program* nested = sub->New(1);
  nested->SetName("SubSaveWts");
  ASSERT_TRUE(wiz->FixOldProgs());
  for (size_t i = 0; i < progs.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ((progs[i]->flags & Program::NO_STOP_STEP) != 0, cases[i].flag);
    EXPECT_EQ(progs[i]->short_nm, taString(cases[i].short_nm));
  }
  EXPECT_EQ(nested->short_nm, taString("SvWts"));   // leaves of sub-groups too
}

// ---------------------------------------------------------------- documentation

TEST_F(WizFixture, RenderedDocumentationHasThePathsPutIn) {
  wiz->RenderWizDoc();
  // This is a reference to the wizard's own text, so it follows the second rendering. The
  // comparison at the end works only because the first text is copied before that.
  const taString& doc = wiz->wiz_doc;
  EXPECT_FALSE(doc.contains("<this>"));
  EXPECT_FALSE(doc.contains("<proj>"));
  EXPECT_TRUE(doc.startsWith("\n= Calvetra Wizard =\n"));
  EXPECT_TRUE(doc.endsWith("called periodically during training\n"));
  // The wizard's links use its path relative to the project, while the program link below uses the
  // project's own path.
  const taString this_path = wiz->GetPath(prj);
  EXPECT_TRUE(doc.contains("[[" + this_path + ".StdEverything()|Standard Everything]]"));
  EXPECT_TRUE(doc.contains("[[" + prj->GetPath() + ".programs.NewFromLib()|programs NewFromLib]]"));
  EXPECT_TRUE(doc.contains("\n== Network ==\n"));
  EXPECT_TRUE(doc.contains("\n== Data Tables ==\n"));
  EXPECT_TRUE(doc.contains("\n\n== Programs ==\n"));
  // rendering again gives the same text, not a second copy
  taString first = doc;
  wiz->RenderWizDoc();
  EXPECT_EQ(wiz->wiz_doc, first);
}

// ---------------------------------------------------------------- image-processing network

TEST_F(WizFixture, RetinaProcNetworkChecksItsArgumentsAndChangesNoStructure) {
  RetinaProc rp;
  taBase::Ref(rp);
  {  // no RetinaProc: an error, and no network is made or touched
    taMsgCapture cap;
    // The RetinaProc argument is checked before a missing network is created, which is why the
    // project still has no networks after the failure.
    EXPECT_FALSE(wiz->RetinaProcNetwork(nullptr, nullptr));
    EXPECT_TRUE(cap.Last().contains("retina_spec is NULL -- you need to create and configure this in advance"));
    EXPECT_EQ(prj->networks.leaves, 0);
  }
  // no network: a new, empty one
  EXPECT_TRUE(wiz->RetinaProcNetwork(&rp, nullptr));
  ASSERT_EQ(prj->networks.leaves, 1);
  EXPECT_EQ(prj->networks.Leaf(0)->layers.leaves, 0);
  // with both, the network's layers and projections stay as they were
  Network* net = MakeNet();
  net->layers.Leaf(2)->ConnectFrom(net->layers.Leaf(1));
  EXPECT_TRUE(wiz->RetinaProcNetwork(&rp, net));
  // One network comes from the earlier call with a null network and the other from MakeNet; this
  // call adds none.
  EXPECT_EQ(prj->networks.leaves, 2);
  EXPECT_EQ(net->layers.leaves, 3);
  EXPECT_EQ(net->layers.Leaf(2)->projections.size, 1);
  {
    taMsgCapture cap;
    EXPECT_FALSE(wiz->RetinaProcNetwork(nullptr, net));
    EXPECT_EQ(cap.errors(), 1);
  }
}

TEST(WizardFree, WithoutAProjectTheOperationsReportAndMakeNothing) {
  // This wizard has no owner, so every search for a project comes up empty. The operations must
  // cope with that and return false or null.
  Wizard wiz;
  taBase::Ref(wiz);
  RetinaProc rp;
  taBase::Ref(rp);
  taMsgCapture cap;
  EXPECT_FALSE(wiz.RetinaProcNetwork(&rp, nullptr));
  EXPECT_TRUE(cap.Last().contains("network is NULL and could not find project owner to make a new one -- aborting!"));
  EXPECT_FALSE(wiz.StdEverything());
  EXPECT_FALSE(wiz.StdOutputData());
  // The group name makes no difference here: without a project there is nowhere to load the
  // programs into, so the result is null.
  EXPECT_EQ(wiz.StdProgs_impl("WizTest_Std"), nullptr);
  EXPECT_FALSE(wiz.FixOldProgs());
  wiz.RenderWizDoc();   // no project: the paths are still put in
  EXPECT_FALSE(wiz.wiz_doc.contains("<this>"));
}
