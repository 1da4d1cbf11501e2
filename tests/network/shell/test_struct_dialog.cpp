// The network structure dialog: registration, the default layer rows, the rebuild on OK
// (rows that go, projections that go or are made), cancelling either step, the buttons'
// callbacks while the dialog is up and outside it, and the dialog's state between calls.
// Posting a dialog asks the message sink, so a scripted sink plays the user: each answer
// may first edit what the user would edit in that step.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "CalvetraRoot.h"
#include "DataTable.h"
#include "Layer.h"
#include "ProjectBase.h"
#include "Projection.h"
#include "StdNetWizDlg.h"
#include "taGuiDialog.h"
#include "taMisc.h"
#include "taMsgSink.h"

namespace {

constexpr int kOK = 0;
constexpr int kCancel = 1;

// answers the posted dialogs in order; a dialog nobody scripted is cancelled
struct ScriptedUser : taMsgCapture {
  std::vector<std::function<int()>> steps;
  int Choice(const taString& text, const std::vector<taString>& labels) override {
    questions.push_back(text);
    const size_t i = questions.size() - 1;
    return i < steps.size() ? steps[i]() : kCancel;
  }
};

struct DlgFixture : ::testing::Test {
  CalvetraRoot* root = nullptr;
  ProjectBase* prj = nullptr;
  StdNetWizDlg* dlg = nullptr;
  ScriptedUser user;
  bool was_gui = taMisc::gui_active;

  void SetUp() override {
    root = new CalvetraRoot;
    taBase::Ref(root);
    prj = static_cast<ProjectBase*>(root->projects.New(1));
    // the wizard keeps its dialog this way: owned, inside the project
    dlg = new StdNetWizDlg;
    taBase::Own(dlg, prj);
    taMisc::gui_active = false;
  }
  void TearDown() override {
    taMisc::gui_active = was_gui;
    taBase::unRefDone(dlg);
    taBase::unRefDone(root);
  }
  Network* NewNet(const char* nm) {
    Network* net = prj->GetNewNetwork();
    net->SetName(nm);
    return net;
  }
  taString Cell(const char* col, int row) const { return dlg->net_config->GetValAsString(col, row); }
  static Layer* Lay(Network* net, int i) { return net->layers.Leaf(i); }
  static taString RecvNames(Layer* lay) {
    taString s;
    for (int i = 0; i < lay->projections.leaves; ++i) {
      Layer* fm = lay->projections.Leaf(i)->from.ptr();
      s += (i ? " " : "") + (fm ? fm->name : taString("?"));
    }
    return s;
  }
};

}  // namespace

TEST(StdNetWizDlg, Registration) {
  TypeDef* td = StdNetWizDlg::StatTypeDef();
  EXPECT_EQ(td->desc, "dialog for StdNetwork() wizard action");
  EXPECT_TRUE(td->HasOption("CAT_Wizard"));
  const char* members[] = {"Dlg1", "Dlg2", "network", "n_layers", "net_config"};
  const auto& mds = td->members();
  size_t first = 0;
  while (first < mds.size() && mds[first]->name != "Dlg1") ++first;
  ASSERT_LE(first + 5, mds.size());
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(mds[first + i]->name, taString(members[i]));
  EXPECT_EQ(td->FindMemberName("net_config")->desc, "network configuration data table");

  struct M { const char* name; std::vector<taString> args; bool actions; };
  const M cbs[] = {{"NewNetwork", {}, true},
                   {"NLayersFmNetwork", {}, false},
                   {"ConfigOneLayer", {"row", "lay_name", "lay_type"}, false},
                   {"NewNetDefaultConfig", {}, false},
                   {"AddNewLayerRow", {}, false},
                   {"RefreshLayerList", {}, false}};
  for (const M& m : cbs) {
    SCOPED_TRACE(m.name);
    MethodDef* md = td->FindMethodName(m.name);
    ASSERT_TRUE(md);
    EXPECT_TRUE(md->HasOption("MENU"));
    EXPECT_EQ(md->HasOption("MENU_ON_Actions"), m.actions);
    EXPECT_EQ(md->desc, "callback for dialog");
    EXPECT_EQ(md->arg_names, m.args);
  }
  EXPECT_TRUE(td->FindMethodName("DoDialog"));

  StdNetWizDlg d;
  EXPECT_EQ(d.n_layers, 3);
  EXPECT_FALSE(d.Dlg1 || d.Dlg2 || d.net_config || d.network.ptr());
}

// a new, empty network: the default rows for n layers become the network's layers, 5 x 5;
// with no one to fill in the table (a batch run) each layer receives from the one before
TEST_F(DlgFixture, DefaultConfigOfEmptyNetwork) {
  struct Case { int n; std::vector<taString> names, types, recv; };
  const Case cases[] = {
      {1, {"Input"}, {"INPUT"}, {""}},
      {2, {"Input", "Hidden"}, {"INPUT", "HIDDEN"}, {"", "Input"}},
      {3, {"Input", "Hidden", "Output"}, {"INPUT", "HIDDEN", "TARGET"}, {"", "Input", "Hidden"}},
      {5, {"Input", "Hidden", "Hidden_1", "Hidden_2", "Output"}, {"INPUT", "HIDDEN", "HIDDEN", "HIDDEN", "TARGET"},
       {"", "Input", "Hidden", "Hidden_1", "Hidden_2"}},
      {0, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    Network* net = NewNet("net");
    dlg->network = net;
    user.Clear();
    user.steps = {[&] { dlg->n_layers = c.n; return kOK; },
                  [&] {
                    // the step-2 table as the user sees it
                    EXPECT_EQ(dlg->net_config->rows, c.n);
                    EXPECT_LT(dlg->net_config->FindColNameIdx("SendPrjns"), 0);
                    EXPECT_GE(dlg->net_config->FindColNameIdx("RecvPrjns"), 0);
                    EXPECT_LT(dlg->net_config->FindColNameIdx("UnitSpec"), 0);
                    EXPECT_EQ(dlg->Dlg2->width, 900);
                    EXPECT_EQ(dlg->Dlg2->height, 600);
                    return kOK;
                  }};
    EXPECT_TRUE(dlg->DoDialog());
    ASSERT_EQ(user.questions.size(), 2u);
    ASSERT_EQ(net->layers.leaves, c.n);
    for (int i = 0; i < c.n; ++i) {
      Layer* lay = Lay(net, i);
      EXPECT_EQ(lay->name, c.names[i]);
      EXPECT_EQ(lay->GetTypeDef()->FindMemberName("layer_type")->type->GetEnumString(lay->layer_type), c.types[i]);
      EXPECT_EQ(lay->un_geom.x, 5);
      EXPECT_EQ(lay->un_geom.y, 5);
      EXPECT_EQ(lay->units.leaves, 25) << "the network is built on OK";
      EXPECT_EQ(RecvNames(lay), c.recv[i]);
    }
  }
}

TEST_F(DlgFixture, StepPromptsAndStateAfterTheCall) {
  Network* net = NewNet("net");
  dlg->network = net;
  dlg->n_layers = 7;
  int n_at_step1 = -1;
  user.steps = {[&] {
                  n_at_step1 = dlg->n_layers;
                  EXPECT_EQ(dlg->Dlg1->win_title, "Network Wizard Step 1 of 2");
                  EXPECT_EQ(dlg->Dlg1->prompt, "Network Wizard Step 1 of 2: Select Network and Number of Layers");
                  EXPECT_EQ(dlg->Dlg1->GetOwner(), dlg);
                  EXPECT_EQ(dlg->net_config->rows, 0);
                  dlg->n_layers = 4;
                  return kOK;
                },
                [&] {
                  EXPECT_EQ(dlg->Dlg2->win_title, "Network Wizard Step 2 of 2");
                  EXPECT_EQ(dlg->Dlg2->prompt,
                            "Network Wizard Step 2 of 2: Enter Layer Names, Sizes, and Projections (Prjns)");
                  return kOK;
                }};
  EXPECT_TRUE(dlg->DoDialog());
  EXPECT_EQ(n_at_step1, 3) << "every call starts with 3 layers";
  EXPECT_EQ(net->layers.leaves, 4);
  EXPECT_EQ(dlg->n_layers, 3);
  EXPECT_FALSE(dlg->Dlg1 || dlg->Dlg2 || dlg->net_config);
  EXPECT_EQ(dlg->network.ptr(), net) << "the network is kept between calls";
  EXPECT_EQ(user.errors(), 0);
}

// rows the user drops remove their layers; projections follow RecvPrjns exactly
TEST_F(DlgFixture, RebuildFromEditedTable) {
  Network* net = NewNet("net");
  net->layers.SetSize(3);
  const char* nm[] = {"A", "B", "C"};
  for (int i = 0; i < 3; ++i) {
    Lay(net, i)->SetName(nm[i]);
    Lay(net, i)->SetLayerUnitGeom(2, 2);
    Lay(net, i)->pos.z = 4 * i + 1;
  }
  Lay(net, 1)->ConnectFrom(Lay(net, 0));
  Lay(net, 2)->ConnectFrom(Lay(net, 1));
  Lay(net, 2)->ConnectFrom(Lay(net, 0));
  dlg->network = net;
  user.steps = {[&] {
                  dlg->NLayersFmNetwork();
                  EXPECT_EQ(dlg->n_layers, 3);
                  dlg->n_layers = 2;   // C has no row any more
                  return kOK;
                },
                [&] {
                  // the existing structure, not the default rows
                  EXPECT_EQ(Cell("Name", 0), "A");
                  EXPECT_EQ(Cell("Name", 1), "B");
                  EXPECT_EQ(Cell("Size_X", 1), "2");
                  EXPECT_EQ(Cell("RecvPrjns", 1).trim(), "A");
                  // B now receives from itself and from a name that is no layer
                  dlg->net_config->SetValAsString("B nosuch", "RecvPrjns", 1);
                  dlg->net_config->SetValAsInt(3, "Size_X", 0);
                  return kOK;
                }};
  EXPECT_TRUE(dlg->DoDialog());
  ASSERT_EQ(net->layers.leaves, 2);
  EXPECT_FALSE(net->FindLayer("C"));
  EXPECT_EQ(RecvNames(Lay(net, 1)), "B");
  EXPECT_EQ(RecvNames(Lay(net, 0)), "");
  EXPECT_EQ(Lay(net, 0)->units.leaves, 6);
  EXPECT_EQ(Lay(net, 0)->pos.z, 0);
  EXPECT_EQ(Lay(net, 1)->pos.z, 1);
  EXPECT_TRUE(user.Contains("Read n_layers from network: 3  network =  net"));
}

// the buttons while the dialog is up: New Network in step 1, Add New Layer in step 2
TEST_F(DlgFixture, ButtonsDuringTheDialog) {
  Network* made = nullptr;
  user.steps = {[&] {
                  dlg->NewNetwork();
                  made = dlg->network.ptr();
                  return kOK;
                },
                [&] {
                  dlg->AddNewLayerRow();
                  EXPECT_EQ(dlg->net_config->rows, 4);
                  dlg->ConfigOneLayer(3, "Extra", "OUTPUT");
                  dlg->net_config->SetValAsString("Input", "RecvPrjns", 1);
                  dlg->net_config->SetValAsString("", "RecvPrjns", 2);   // clears the default
                  dlg->net_config->SetValAsString("Hidden", "RecvPrjns", 3);
                  dlg->RefreshLayerList();
                  return kOK;
                }};
  EXPECT_TRUE(dlg->DoDialog());
  ASSERT_TRUE(made);
  EXPECT_EQ(made->GetOwner(), &prj->networks);
  EXPECT_TRUE(user.Contains("New network created: " + made->name));
  ASSERT_EQ(made->layers.leaves, 4);
  EXPECT_EQ(Lay(made, 3)->name, "Extra");
  EXPECT_EQ(Lay(made, 3)->layer_type, Layer::OUTPUT);
  EXPECT_EQ(RecvNames(Lay(made, 1)), "Input");
  EXPECT_EQ(RecvNames(Lay(made, 3)), "Hidden");
  EXPECT_EQ(RecvNames(Lay(made, 2)), "");
}

TEST_F(DlgFixture, CancelOrNoNetworkLeavesTheNetworkAlone) {
  Network* net = NewNet("net");
  net->layers.SetSize(1);
  Lay(net, 0)->SetName("Only");
  Lay(net, 0)->SetLayerUnitGeom(2, 1);

  // step 1 confirmed without a network: step 2 is never shown
  user.steps = {[] { return kOK; }, [] { return kOK; }};
  EXPECT_FALSE(dlg->DoDialog());
  EXPECT_EQ(user.questions.size(), 1u);

  dlg->network = net;
  struct Case { const char* what; int step1, step2; size_t n_posted; };
  const Case cases[] = {{"cancel step 1", kCancel, kOK, 1}, {"cancel step 2", kOK, kCancel, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    user.Clear();
    user.steps = {[&] { dlg->n_layers = 5; return c.step1; }, [&] { return c.step2; }};
    EXPECT_FALSE(dlg->DoDialog());
    EXPECT_EQ(user.questions.size(), c.n_posted);
    ASSERT_EQ(net->layers.leaves, 1);
    EXPECT_EQ(Lay(net, 0)->name, "Only");
    EXPECT_EQ(Lay(net, 0)->units.leaves, 0) << "not built";
    EXPECT_FALSE(dlg->Dlg1 || dlg->Dlg2 || dlg->net_config);
    EXPECT_EQ(dlg->n_layers, 3);
  }
}

// callbacks outside a running dialog, bad rows, a negative layer count, the network going
// away while step 2 is up, and a second DoDialog from inside the first
TEST_F(DlgFixture, MisuseIsReportedNotFatal) {
  {
    taMsgCapture cap;
    dlg->ConfigOneLayer(0, "X", "INPUT");
    dlg->NewNetDefaultConfig();
    dlg->AddNewLayerRow();
    dlg->RefreshLayerList();
    EXPECT_EQ(cap.errors(), 3);
    EXPECT_TRUE(cap.Contains("there is no network configuration table outside the running dialog"));
  }
  Network* net = NewNet("net");
  dlg->network = net;

  user.steps = {[] { return kOK; },
                [&] {
                  taMsgCapture cap;
                  dlg->ConfigOneLayer(3, "X", "INPUT");
                  dlg->ConfigOneLayer(-1, "X", "INPUT");
                  EXPECT_EQ(cap.errors(), 2);
                  EXPECT_TRUE(cap.Contains("row 3 is outside the table's 3 rows"));
                  return kCancel;
                }};
  EXPECT_FALSE(dlg->DoDialog());

  user.Clear();
  user.steps = {[&] { dlg->n_layers = -2; return kOK; }};
  EXPECT_FALSE(dlg->DoDialog());
  EXPECT_EQ(user.errors(), 1);
  EXPECT_EQ(user.questions.size(), 1u);
  EXPECT_EQ(net->layers.leaves, 0);

  user.Clear();
  bool inner = true;
  user.steps = {[&] {
                  inner = dlg->DoDialog();
                  return kOK;
                },
                [&] {
                  prj->networks.RemoveEl(net);
                  return kOK;
                }};
  EXPECT_FALSE(dlg->DoDialog());
  EXPECT_FALSE(inner);
  EXPECT_TRUE(user.Contains("the network dialog is already running"));
  EXPECT_FALSE(dlg->network.ptr());
  EXPECT_FALSE(dlg->Dlg1 || dlg->Dlg2 || dlg->net_config);
}

// without a project there is nowhere to put a new network, so none is made or announced
TEST(StdNetWizDlg, NewNetworkNeedsAProject) {
  StdNetWizDlg* d = new StdNetWizDlg;
  taBase::Ref(d);
  Network_Group* gp = new Network_Group;
  taBase::Ref(gp);
  Network* old = gp->New(1);
  old->SetName("old");
  d->network = old;
  {
    taMsgCapture cap;
    d->NewNetwork();
    EXPECT_EQ(d->network.ptr(), old);
    EXPECT_EQ(gp->leaves, 1);
    EXPECT_FALSE(cap.Contains("New network created:"));
    d->network = nullptr;
    d->NLayersFmNetwork();
    EXPECT_EQ(d->n_layers, 3);
    EXPECT_TRUE(cap.msgs.empty());
  }
  taBase::unRefDone(d);
  taBase::unRefDone(gp);
}

// a run without a user takes each dialog's default answer (OK): the wizard's batch path
TEST_F(DlgFixture, NoUserAcceptsTheDefaults) {
  Network* net = NewNet("net");
  dlg->network = net;
  taMsgCapture batch;   // answers every question with its default, the first button
  EXPECT_TRUE(dlg->DoDialog());
  EXPECT_EQ(batch.questions.size(), 2u);
  ASSERT_EQ(net->layers.leaves, 3);
  EXPECT_EQ(Lay(net, 2)->name, "Output");
  EXPECT_EQ(Lay(net, 2)->layer_type, Layer::TARGET);

  batch.choice_default = 1;   // Cancel
  EXPECT_FALSE(dlg->DoDialog());
  EXPECT_EQ(net->layers.leaves, 3);
}
