// A method's argument dialog in the window: an object argument is chosen with the pointer
// chooser on the objects of its type in the project (none offered only where the method takes
// null) or typed by name; a typed name, or one whose object is gone, that names no object of
// the type is refused with a message naming it, and the dialog stays. An enum argument is a
// drop-down of its value names and a bool a check box, both starting at the default.
#include "gui_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QtTest>

#include <fstream>
#include <memory>

#include "ColorScaleSpec.h"
#include "ConSpec.h"
#include "Layer.h"
#include "LeabraNetwork.h"
#include "NetView.h"
#include "LeabraWizard.h"
#include "iDialogObjChooser.h"
#include "iDialogSink.h"
#include "iMessagePane.h"
#include "iMethodButtonMgr.h"
#include "iPropertyEditor.h"
#include "taMsgSink.h"
#include "taiQt.h"
#include "taiWidgetObjPtr.h"

namespace {

void PressOk(QWidget* dlg) { dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click(); }
void PressCancel(QWidget* dlg) { dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click(); }

// the user types text into a field (what was there is selected and replaced)
void Type(QLineEdit* e, const QString& text) {
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  QTest::keyClicks(e, text);
}

// closes, and counts, any modal window with that title: a dialog that must not come
struct ForbiddenDialog {
  QTimer t;
  int seen = 0;
  explicit ForbiddenDialog(const QString& title) {
    t.setInterval(10);
    QObject::connect(&t, &QTimer::timeout, [this, title] {
      QWidget* w = QApplication::activeModalWidget();
      if (w && w->isVisible() && w->windowTitle().contains(title)) {
        ++seen;
        w->close();
      }
    });
    t.start();
  }
};

struct MethodDialogTest : guitest::LeabraProjectFixture {
  LeabraWizard* wiz = nullptr;
  void SetUp() override {
    LeabraProjectFixture::SetUp();
    wiz = static_cast<LeabraWizard*>(lp->wizards.FastEl(0));
  }
  const MethodDef* Method(const char* nm) { return wiz->GetTypeDef()->FindMethodName(nm); }
  // runs the dialog of wiz's method: fill types into the named fields and presses OK; a
  // dialog still up after that is cancelled, with its refusal text in refusal
  bool Ask(const char* meth, std::vector<std::pair<const char*, QString>> fill, std::vector<Variant>& args,
           QString* refusal = nullptr) {
    guitest::WhenModal(meth, [fill, refusal](QWidget* w) {
      for (auto& [field, text] : fill) {
        auto* e = w->findChild<QLineEdit*>(field);
        ASSERT_NE(e, nullptr) << field;
        Type(e, text);
      }
      PressOk(w);
      QApplication::processEvents();
      if (!w->isVisible()) return;
      if (refusal) *refusal = w->findChild<QLabel*>("refusal")->text();
      PressCancel(w);
    });
    return iMethodButtonMgr::AskArgs(win, wiz, Method(meth), args);
  }
};

// File > New Project, the wizard selected, PVLV pressed, the network's name typed in "net":
// PVLV goes into that network (it made a new one and said nothing)
TEST_F(MethodDialogTest, PvlvIntoTheTypedNetwork) {
  ASSERT_EQ(lp->networks.size, 1);
  ASSERT_EQ(net->name, "LeabraNetwork_0");
  const int layers0 = net->layers.leaves;
  QTest::qWait(50);   // the new project's own selection first
  ASSERT_TRUE(win->SelectObject(wiz));
  QApplication::processEvents();
  ASSERT_EQ(win->editor()->Base(), wiz);
  QPushButton* pvlv = win->editor()->MethodButton("PVLV");
  ASSERT_NE(pvlv, nullptr);
  ForbiddenDialog std_net("Step 1 of 2");
  bool editable = false;
  guitest::WhenModal("PVLV", [&](QWidget* w) {
    auto* e = w->findChild<QLineEdit*>("net");
    ASSERT_NE(e, nullptr);
    editable = !e->isReadOnly();
    Type(e, "LeabraNetwork_0");
    w->grab().save(QString::fromStdString(guitest::shot_dir + "/method_dialog_pvlv.png"));
    PressOk(w);
  });
  pvlv->click();
  QApplication::processEvents();
  EXPECT_TRUE(editable);
  EXPECT_EQ(std_net.seen, 0);
  EXPECT_EQ(lp->networks.size, 1);
  EXPECT_GT(net->layers.leaves, layers0);
  EXPECT_NE(net->FindLayer("PVe"), nullptr);
  EXPECT_NE(net->FindLayer("LVe"), nullptr);
}

TEST_F(MethodDialogTest, TypedNamesAreLookedUpOrRefusedNamingThem) {
  // a second network with its own "Input" layer makes that name ambiguous for a layer
  auto* net2 = static_cast<Network*>(lp->networks.New(1, LeabraNetwork::StatTypeDef()));
  net2->SetName("Other");
  net2->layers.New(1, nullptr, "Input");
  auto* hidden = static_cast<taBase*>(net->FindLayer("Hidden"));
  ASSERT_NE(hidden, nullptr);
  struct Case {
    const char* meth;
    std::vector<std::pair<const char*, QString>> fill;
    taBase* want0;           // the first argument, when accepted
    taBase* want1;           // the second
    const char* refused;     // a piece of the refusal, null when accepted
  };
  const QString net_path = toQ(net->GetPath());
  const Case cases[] = {
      {"PVLV", {{"net", "LeabraNetwork_0"}}, net, nullptr, nullptr},
      {"PVLV", {{"net", net_path}}, net, nullptr, nullptr},                          // a path
      {"PVLV", {{"net", "Other"}}, net2, nullptr, nullptr},
      {"PVLV", {{"net", "NoSuchNet"}}, nullptr, nullptr, "no LeabraNetwork is named \"NoSuchNet\""},
      {"PVLV", {{"net", "StdInputData"}}, nullptr, nullptr, "no LeabraNetwork is named \"StdInputData\" in Build (a DataTable is)"},
      {"PVLV", {{"net", ".projects.nowhere"}}, nullptr, nullptr, "no object is at the path \".projects.nowhere\""},
      {"PVLV", {{"net", ""}}, nullptr, nullptr, nullptr},                      // none: PVLV makes a new network
      {"PBWM_SetNStripes", {{"net", ""}}, nullptr, nullptr, "needs a LeabraNetwork"},   // takes no null
      {"PVLV_ConnectLayer", {{"net", "LeabraNetwork_0"}, {"sending_layer", "Hidden"}}, net, hidden, nullptr},
      {"PVLV_ConnectLayer", {{"net", "LeabraNetwork_0"}, {"sending_layer", "Input"}}, nullptr, nullptr,
       "2 objects of type LeabraLayer are named \"Input\""},
      {"TestProgs", {{"call_test_from", ""}}, nullptr, nullptr, nullptr},      // NULL_OK_0: none is a value
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.meth << " " << c.fill[0].second.toStdString() << " "
                                    << c.fill.back().second.toStdString());
    std::vector<Variant> args;
    QString refusal;
    taMsgCapture cap;
    const bool ok = Ask(c.meth, c.fill, args, &refusal);
    EXPECT_EQ(ok, c.refused == nullptr);
    if (c.refused) {
      EXPECT_TRUE(refusal.contains(c.refused)) << refusal.toStdString();
      EXPECT_TRUE(refusal.startsWith(QString(c.meth) + ": ")) << refusal.toStdString();
      EXPECT_TRUE(cap.Contains(fromQ(refusal)));
      continue;
    }
    ASSERT_GE(args.size(), 1u);
    EXPECT_EQ(args[0].toBase(), c.want0);
    if (c.want1) {
      EXPECT_EQ(args[1].toBase(), c.want1);
    }
  }
  // with two networks none is picked for the user: the field starts empty, asking for one
  QString start = "?";
  guitest::WhenModal("PBWM_SetNStripes", [&](QWidget* w) {
    start = w->findChild<QLineEdit*>("net")->text();
    PressCancel(w);
  });
  std::vector<Variant> args;
  EXPECT_FALSE(iMethodButtonMgr::AskArgs(win, wiz, Method("PBWM_SetNStripes"), args));
  EXPECT_EQ(start, "");
}

TEST_F(MethodDialogTest, TheChooserOffersNoneOnlyWhereTheMethodTakesNull) {
  // PBWM_SetNStripes' net: the project's only network is there at the start, and the chooser
  // lists the networks without NULL
  struct Seen {
    QString field;
    bool null_item = true;
    bool lists_net = false;
  };
  auto look = [](QWidget* w, const char* field, Seen& s, bool choose_net) {
    s.field = w->findChild<QLineEdit*>(field)->text();
    guitest::WhenModal("Choose", [&s, choose_net](QWidget* cw) {
      auto* ch = static_cast<iDialogObjChooser*>(cw);
      s.null_item = false;
      for (const char* none : {"NULL", "NewFrame", "NewNetwork"})
        s.null_item = s.null_item || !ch->tree()->findItems(none, Qt::MatchExactly).isEmpty();
      s.lists_net = !ch->tree()->findItems("LeabraNetwork_0", Qt::MatchExactly | Qt::MatchRecursive).isEmpty();
      if (choose_net) ch->SelectByName("LeabraNetwork_0");
      else ch->tree()->setCurrentItem(ch->tree()->topLevelItem(0));
      ch->accept();
    });
    w->findChild<QWidget*>(QString(field) + "_chooser")->findChild<QToolButton*>()->click();
  };
  Seen sn;
  guitest::WhenModal("PBWM_SetNStripes", [&](QWidget* w) {
    look(w, "net", sn, true);
    PressOk(w);
  });
  std::vector<Variant> args;
  ASSERT_TRUE(iMethodButtonMgr::AskArgs(win, wiz, Method("PBWM_SetNStripes"), args));
  EXPECT_TRUE(sn.field.startsWith("LeabraNetwork_0")) << sn.field.toStdString();
  EXPECT_FALSE(sn.null_item);
  EXPECT_TRUE(sn.lists_net);
  EXPECT_EQ(args[0].toBase(), net);

  // PVLV's net takes none, which makes a new network: the field starts there ("NewNetwork")
  // and the chooser offers it beside the networks
  Seen pv;
  guitest::WhenModal("PVLV", [&](QWidget* w) {
    look(w, "net", pv, true);
    PressOk(w);
  });
  ASSERT_TRUE(iMethodButtonMgr::AskArgs(win, wiz, Method("PVLV"), args));
  EXPECT_EQ(pv.field, "NewNetwork");
  EXPECT_TRUE(pv.null_item);
  EXPECT_TRUE(pv.lists_net);
  EXPECT_EQ(args[0].toBase(), net);

  // the network's NewView takes none, shown as "NewFrame": the field starts there, the
  // chooser offers it, and choosing it passes null
  Seen nv;
  guitest::WhenModal("NewView", [&](QWidget* w) {
    look(w, "fr", nv, false);
    PressOk(w);
  });
  ASSERT_TRUE(iMethodButtonMgr::AskArgs(win, net, net->GetTypeDef()->FindMethodName("NewView"), args));
  EXPECT_EQ(nv.field, "NewFrame");
  EXPECT_TRUE(nv.null_item);
  ASSERT_EQ(args.size(), 1u);
  EXPECT_EQ(args[0].toBase(), nullptr);
}

// a view's methods: the palette (of the root, where the project has none) starts at the
// view's own and is looked up by name; another view is chosen among the frames' views
TEST_F(MethodDialogTest, PalettesAndViewsAreChosenToo) {
  NetView* nv = guitest::FindView<NetView>(lp);
  ASSERT_NE(nv, nullptr);
  T3Panel* fr2 = nullptr;
  NetView* nv2 = NetView::New(net, fr2);
  ASSERT_NE(nv2, nullptr);
  nv2->SetName("SecondView");
  ASSERT_TRUE(nv->scale.SetColorSpecName("Rainbow"));
  taBase* cur = nv->scale.spec.ptr();
  ASSERT_NE(cur, nullptr);
  taBase* bbr = root->colorspecs.FindLeafName_("BlueBlackRed");
  ASSERT_NE(bbr, nullptr);
  ASSERT_NE(cur, bbr);
  QString shown;
  guitest::WhenModal("SetColorSpec", [&](QWidget* w) {
    auto* e = w->findChild<QLineEdit*>("color_spec");
    shown = e->text();
    Type(e, "BlueBlackRed");
    PressOk(w);
  });
  std::vector<Variant> args;
  ASSERT_TRUE(iMethodButtonMgr::AskArgs(win, nv, nv->GetTypeDef()->FindMethodName("SetColorSpec"), args));
  EXPECT_TRUE(shown.startsWith(toQ(cur->GetName()))) << shown.toStdString();
  EXPECT_EQ(args[0].toBase(), bbr);

  bool listed = false;
  guitest::WhenModal("CopyFromView", [&](QWidget* w) {
    guitest::WhenModal("Choose", [&](QWidget* cw) {
      auto* ch = static_cast<iDialogObjChooser*>(cw);
      listed = ch->SelectByName("SecondView");
      ch->accept();
    });
    w->findChild<QWidget*>("cp_chooser")->findChild<QToolButton*>()->click();
    PressOk(w);
  });
  ASSERT_TRUE(iMethodButtonMgr::AskArgs(win, nv, nv->GetTypeDef()->FindMethodName("CopyFromView"), args));
  EXPECT_TRUE(listed);
  EXPECT_EQ(args[0].toBase(), nv2);
}

// the network chosen, then gone before OK: its name is refused, and nothing dangles
TEST_F(MethodDialogTest, AChosenObjectDestroyedMeanwhileIsRefusedByName) {
  QString refusal;
  guitest::WhenModal("PBWM_SetNStripes", [&](QWidget* w) {
    EXPECT_TRUE(w->findChild<QLineEdit*>("net")->text().startsWith("LeabraNetwork_0"));
    lp->networks.RemoveEl(net);
    net = nullptr;
    PressOk(w);
    QApplication::processEvents();
    if (!w->isVisible()) return;
    refusal = w->findChild<QLabel*>("refusal")->text();
    w->grab().save(QString::fromStdString(guitest::shot_dir + "/method_dialog_refused.png"));
    PressCancel(w);
  });
  std::vector<Variant> args;
  EXPECT_FALSE(iMethodButtonMgr::AskArgs(win, wiz, Method("PBWM_SetNStripes"), args));
  EXPECT_TRUE(refusal.contains("no LeabraNetwork is named \"LeabraNetwork_0\"")) << refusal.toStdString();
}

// ImportData's delim is a drop-down of the Delimiters names starting at AUTO_DELIM, headers a
// ticked box; TAB chosen and the box unticked, the table reads a comma file as one column of
// two rows (AUTO_DELIM would split it, headers would take the first row as names)
TEST_F(MethodDialogTest, EnumAndBoolArgumentsAreADropDownAndACheckBox) {
  const std::string fname = guitest::shot_dir + "/method_dialog_import.csv";
  std::ofstream(fname) << "1,2\n3,4\n";
  DataTable dt;
  const MethodDef* imp = dt.GetTypeDef()->FindMethodName("ImportData");
  ASSERT_NE(imp, nullptr);
  QStringList names;
  QString start;
  bool ticked = false, seen = false;
  guitest::WhenModal("ImportData", [&](QWidget* fw) {   // the file dialog first
    auto* fd = qobject_cast<QFileDialog*>(fw);
    ASSERT_NE(fd, nullptr);
    fd->selectFile(QString::fromStdString(fname));
    guitest::WhenModal("ImportData", [&](QWidget* w) {
      auto* delim = w->findChild<QComboBox*>("delim");
      auto* headers = w->findChild<QCheckBox*>("headers");
      if (!delim || !headers) return (void)w->close();
      seen = true;
      for (int k = 0; k < delim->count(); ++k) names << delim->itemText(k);
      start = delim->currentText();
      ticked = headers->isChecked();
      w->grab().save(QString::fromStdString(guitest::shot_dir + "/method_dialog_enum_bool.png"));
      delim->setCurrentIndex(delim->findText("TAB"));
      headers->click();
      PressOk(w);
    });
    static_cast<QDialog*>(fd)->accept();   // QFileDialog::accept, through the public base
  });
  ASSERT_TRUE(iMethodButtonMgr::CallMethod(win, &dt, imp));
  ASSERT_TRUE(seen);
  EXPECT_EQ(names, QStringList({"TAB", "SPACE", "COMMA", "AUTO_DELIM"}));
  EXPECT_EQ(start, "AUTO_DELIM");
  EXPECT_TRUE(ticked);
  EXPECT_EQ(dt.rows, 2);
  EXPECT_EQ(dt.cols(), 1);
}

// what the window does is in the message pane: the network's Build button, an import from a
// file (and one that fails), a save; the reports of the operations themselves stay
TEST_F(MethodDialogTest, WhatTheWindowDoesLeavesALineInTheMessagePane) {
  iDialogSink sink;
  taMsgSink* prev = taMisc::GetMsgSink();
  taMisc::SetMsgSink(&sink);
  win->messages()->Clear();
  // Build from the network's menu in the browser
  std::unique_ptr<QMenu> menu(br->MakeContextMenu(net, win));
  QAction* build = nullptr;
  for (QAction* a : menu->findChildren<QAction*>())
    if (a->text() == "Build") build = a;
  ASSERT_TRUE(build);
  build->trigger();
  QApplication::processEvents();
  EXPECT_GT(net->units_flat.size, 1);
  EXPECT_TRUE(win->messages()->text().contains(QRegularExpression("Info: Build " + toQ(net->name) + ": done in [0-9.]+ s")))
      << win->messages()->text().toStdString();

  const std::string good = guitest::shot_dir + "/pane_import.csv", bad = guitest::shot_dir + "/pane_import_bad.csv";
  std::ofstream(good) << "a,b\n1,2\n3,4\n";
  std::ofstream(bad) << "a,b\n1,2,3\n";
  auto* dt = static_cast<DataTable*>(lp->data.New(1, DataTable::StatTypeDef()));
  dt->SetName("Imported");
  const MethodDef* imp = dt->GetTypeDef()->FindMethodName("ImportData");
  for (const std::string& f : {good, bad}) {
    SCOPED_TRACE(f);
    guitest::WhenModal("ImportData", [&](QWidget* fw) {
      auto* fd = qobject_cast<QFileDialog*>(fw);
      ASSERT_NE(fd, nullptr);
      fd->selectFile(QString::fromStdString(f));
      guitest::WhenModal("ImportData", [](QWidget* w) {
        if (!w->findChild<QCheckBox*>("headers")) return (void)w->close();
        PressOk(w);
      });
      static_cast<QDialog*>(fd)->accept();
    });
    if (f == bad) guitest::WhenModal("Error", [](QWidget* box) { static_cast<QMessageBox*>(box)->accept(); });
    ASSERT_TRUE(iMethodButtonMgr::CallMethod(win, dt, imp));
    QApplication::processEvents();
  }
  EXPECT_EQ(dt->rows, 2);
  const QString pane = win->messages()->text();
  EXPECT_TRUE(pane.contains(QRegularExpression("Info: ImportData Imported \\(" + QRegularExpression::escape(toQ(good)) +
                                               "\\): done in [0-9.]+ s"))) << pane.toStdString();
  EXPECT_TRUE(pane.contains("Info: ImportData Imported (" + toQ(bad) + "): not done (see the messages above)")) << pane.toStdString();
  EXPECT_TRUE(pane.contains("Error: ")) << pane.toStdString();

  const std::string proj = guitest::shot_dir + "/pane_saved.proj";
  ASSERT_TRUE(win->SaveProject(lp, proj.c_str()));
  QApplication::processEvents();
  EXPECT_TRUE(win->messages()->text().contains("Info: Saved " + toQ(proj))) << win->messages()->text().toStdString();
  taMisc::SetMsgSink(prev);
}

}  // namespace

// a weight operation takes its noise spec by reference: the argument is an object chooser of
// that type that refuses none, and a typed path to an object of the type is passed
TEST_F(MethodDialogTest, AnObjectTakenByReferenceIsChosenAndNeverNone) {
  Layer* lay = net->layers.Leaf(0);
  ASSERT_NE(lay, nullptr);
  ConSpec* cs = nullptr;
  FOREACH_LEAF(BaseSpec, sp, net->specs) if (!cs) cs = dynamic_cast<ConSpec*>(sp);
  ASSERT_NE(cs, nullptr);
  const QString path = toQ(cs->rnd.GetPath());
  QString label, refusal;
  bool chooser = false;
  guitest::WhenModal("AddNoiseToWeights", [&](QWidget* w) {
    chooser = w->findChild<QWidget*>("noise_spec_chooser") != nullptr;
    auto* e = w->findChild<QLineEdit*>("noise_spec");
    ASSERT_NE(e, nullptr);
    Type(e, "");
    PressOk(w);
    QApplication::processEvents();
    refusal = w->findChild<QLabel*>("refusal")->text();
    w->grab().save(QString::fromStdString(guitest::shot_dir + "/method_dialog_reference.png"));
    Type(e, path);
    PressOk(w);
  });
  std::vector<Variant> args;
  ASSERT_TRUE(iMethodButtonMgr::AskArgs(win, lay, lay->GetTypeDef()->FindMethodName("AddNoiseToWeights"), args));
  EXPECT_TRUE(chooser);
  EXPECT_TRUE(refusal.contains("needs a Random -- none is not allowed here")) << refusal.toStdString();
  ASSERT_EQ(args.size(), 1u);
  EXPECT_EQ(args[0].toBase(), &cs->rnd) << path.toStdString();
}
