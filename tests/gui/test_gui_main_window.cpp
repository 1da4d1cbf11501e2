// The main window with a project open: its docks, menus and tool bar, the browser driving the
// property panel, the toolbox's "Network" section dropping elements into the program editor,
// the window icon, and a screenshot for a look at the whole.
#include "gui_fixture.h"

#include <QDockWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QTabWidget>
#include <QToolBar>
#include <QToolBox>
#include <QtTest/QtTest>

#include "DataTable.h"
#include "Layer.h"
#include "NetCounterInit.h"
#include "Network.h"
#include "Program.h"
#include "UnitSpec.h"
#include "iBrowserNode.h"
#include "iMainWindow.h"
#include "ControlPanel.h"
#include "iControlPanelEditor.h"
#include "taiWidgetField.h"
#include <QLineEdit>
#include "iObjectBrowser.h"
#include "iProgramEditor.h"
#include "iProgramPanel.h"
#include "iPropertyEditor.h"
#include "iToolBoxDock.h"
#include "taiMisc.h"

namespace {

// Gives each test a small project on top of what RootFixture sets up: three connected layers, a
// unit spec, a data table, an empty program and a shown window over root. The layers are made in
// the order Input, Hidden, Output, and the tests rely on that when they fetch Hidden as Leaf(1)
// and Output as Leaf(2).
struct MainWindowTest : guitest::RootFixture {
  Network* net = nullptr;
  Program* prog = nullptr;
  iMainWindow* win = nullptr;
  void SetUp() override {
    RootFixture::SetUp();
    // Set before the network and the window are made, so both come up with the flag on.
    taMisc::gui_active = true;
    net = prj->GetNewNetwork();
    net->SetName("Network_0");
    Layer* in = net->FindMakeLayer("Input");
    Layer* hid = net->FindMakeLayer("Hidden");
    Layer* out = net->FindMakeLayer("Output");
    in->un_geom.x = 5; in->un_geom.y = 5; in->layer_type = Layer::INPUT; in->UpdateAfterEdit();
    hid->un_geom.x = 4; hid->un_geom.y = 4; hid->UpdateAfterEdit();
    out->un_geom.x = 5; out->un_geom.y = 5; out->layer_type = Layer::TARGET; out->UpdateAfterEdit();
    // The receiving layer is the first argument and the sender the second, so activity runs from
    // Input to Hidden to Output.
    net->FindMakePrjn(hid, in);
    net->FindMakePrjn(out, hid);
    // Comes after the sizes and projections are set, since units and connections are made from
    // them.
    net->Build();
    auto* spec = static_cast<UnitSpec*>(net->specs.New(1, UnitSpec::StatTypeDef()));
    spec->SetName("HiddenUnits");
    auto* tbl = static_cast<DataTable*>(prj->data.New(1, DataTable::StatTypeDef()));
    tbl->SetName("StdInputData");
    prog = static_cast<Program*>(prj->programs.New(1, Program::StatTypeDef()));
    prog->SetName("Train");
    win = new iMainWindow(root);
    win->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    // The window was handed root, so it has to go before the base class tears that down.
    delete win;
    RootFixture::TearDown();
  }
};

TEST_F(MainWindowTest, ADesktopWindowWithBrowserPanelMenusAndToolBar) {
  QStringList menus;
  // Strips the mnemonic marker, so that "&File" compares equal to "File".
  for (QAction* a : win->menuBar()->actions()) menus << a->text().remove('&');
  EXPECT_EQ(menus, (QStringList{"File", "Edit", "View", "Help"}));
  EXPECT_NE(win->findChild<QToolBar*>("MainToolBar"), nullptr);
  auto* bdock = win->findChild<QDockWidget*>("BrowserDock");
  ASSERT_NE(bdock, nullptr);
  EXPECT_EQ(win->dockWidgetArea(bdock), Qt::LeftDockWidgetArea);
  EXPECT_EQ(win->dockWidgetArea(win->toolbox()), Qt::RightDockWidgetArea);
  EXPECT_FALSE(QApplication::windowIcon().isNull());

  // selecting in the browser edits the object
  ASSERT_TRUE(win->SelectObject(net));
  EXPECT_EQ(win->editor()->Base(), net);
  EXPECT_NE(win->editor()->MemberWidget("auto_build"), nullptr);
  win->browser()->ExpandAll(net);
  auto* hid = static_cast<Layer*>(net->layers.Leaf(1));
  // Moves the tree's own current item, as a click would, instead of going through SelectObject;
  // the property editor has to follow this route as well.
  win->browser()->setCurrentItem(static_cast<QTreeWidgetItem*>(win->browser()->FindNode(hid)));
  EXPECT_EQ(win->editor()->Base(), hid);

  // the look of it, with a project open
  win->browser()->ExpandAll(&prj->networks);
  win->SelectObject(net);
  win->resize(1400, 860);
  QApplication::processEvents();
  // Lets the event loop run a little longer, so late layout and painting are done before the grab.
  QTest::qWait(50);
  const std::string shot = guitest::shot_dir + "/main_window.png";
  ASSERT_TRUE(win->grab().save(QString::fromStdString(shot)));
}

TEST_F(MainWindowTest, ToolboxNetworkSectionDropsIntoTheProgramEditor) {
  iToolBoxDock* tb = win->toolbox();
  ASSERT_GE(tb->FindSection("Network"), 0);
  for (const char* t : {"NetCounterInit", "NetCounterIncr", "NetUpdateView", "WtInitPrompt",
                        "InitNamedUnits", "SetUnitsLit", "SetUnitsVar", "NetDataLoop", "NetGroupedDataLoop"})
    EXPECT_NE(tb->FindButton("Network", t), nullptr) << t;

  ASSERT_TRUE(win->SelectObject(prog));
  EXPECT_EQ(win->centerTabs()->currentWidget(), win->programPanel());   // a program shows its panel
  EXPECT_TRUE(win->programPanel()->isAncestorOf(win->programEditor()));
  iProgramEditor* pe = win->programEditor();
  ASSERT_EQ(pe->program(), prog);

  // a drag from the toolbox dropped on prog_code
  QTreeWidgetItem* code = pe->topLevelItem(1);
  // The index is checked by name here because the later steps reach prog_code through
  // topLevelItem(1) too.
  ASSERT_EQ(code->text(0), "prog_code");
  QMimeData md;
  // The payload is just the element's type name, under the toolbox button's own mime type.
  md.setData(iToolBoxButton::kMimeType, "NetCounterInit");
  // visualItemRect answers in viewport coordinates, which is why both events go to the viewport
  // and not to the editor itself.
  const QPoint at = pe->visualItemRect(code).center();
  QDragEnterEvent enter(at, Qt::CopyAction, &md, Qt::LeftButton, Qt::NoModifier);
  // sendEvent delivers at once, so acceptance can be read on the next line. The events keep only a
  // pointer to md, which must outlive them.
  QApplication::sendEvent(pe->viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &md, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(pe->viewport(), &drop);
  ASSERT_EQ(prog->prog_code.size, 1);
  EXPECT_NE(dynamic_cast<NetCounterInit*>(prog->prog_code.FastEl(0)), nullptr);

  // a click on an entry adds after the current element
  pe->setCurrentItem(pe->topLevelItem(1)->child(0));
  // With the element at index 0 current, the new one must land at index 1.
  tb->FindButton("Network", "NetUpdateView")->click();
  ASSERT_EQ(prog->prog_code.size, 2);
  EXPECT_EQ(prog->prog_code.FastEl(1)->GetTypeDef()->name, "NetUpdateView");
  // the tree follows the program's lists
  prog->prog_code.RemoveIdx(0);
  // The tree catches up through the event loop; of the two elements only NetUpdateView is left,
  // hence one child.
  QApplication::processEvents();
  EXPECT_EQ(pe->topLevelItem(1)->childCount(), 1);
}

TEST_F(MainWindowTest, BrowserCallsFromTheModelSelectAndExpand) {
  auto* out = static_cast<Layer*>(net->layers.Leaf(2));
  // The call is only queued here; main_window is set before processEvents carries it out.
  tabMisc::DelayedFunCall_gui(out, "BrowserSelectMe");
  taiMisc::main_window = win;
  QApplication::processEvents();
  EXPECT_EQ(win->browser()->SelectedObject(), out);
  EXPECT_EQ(win->editor()->Base(), out);
  // Cleared because TearDown deletes the window, which would leave this global dangling.
  taiMisc::main_window = nullptr;
}

}  // namespace

namespace {

TEST_F(MainWindowTest, AControlPanelEditsTheMembersOfItsObjects) {
  ControlPanel* cp = prj->FindMakeControlPanel("Run");
  auto* spec = static_cast<UnitSpec*>(net->specs.FindName_("HiddenUnits"));
  ASSERT_NE(spec, nullptr);
  // The label decides the row's name: left empty, the row is found as "Network_0 epoch", while
  // "hid" below gives "hid_sse_tol".
  net->AddToControlPanelNm("epoch", cp, "", "Counters");
  spec->AddToControlPanelNm("sse_tol", cp, "hid", "Specs");
  ASSERT_TRUE(win->SelectObject(cp));
  iControlPanelEditor* pe = win->panelEditor();
  EXPECT_EQ(win->centerTabs()->currentWidget(), pe);
  ASSERT_EQ(pe->n_rows(), 2);
  auto* tol = dynamic_cast<taiWidgetField*>(pe->RowWidget("hid_sse_tol"));
  ASSERT_NE(tol, nullptr);   // a plain editor: a panel has no spec parent to inherit from
  tol->rep()->setText("0.3");
  // setText does not emit textEdited, so the signal is sent by hand to pass for typing.
  emit tol->rep()->textEdited("0.3");
  EXPECT_TRUE(pe->dirty());
  ASSERT_TRUE(pe->Apply());
  EXPECT_FLOAT_EQ(spec->sse_tol, 0.3f);
  tol->rep()->setText("much");
  emit tol->rep()->textEdited("much");
  EXPECT_FALSE(pe->Apply());   // refused, not written
  EXPECT_FLOAT_EQ(spec->sse_tol, 0.3f);
  // Drops the refused text, so no edit is pending when the network changes below.
  pe->Revert();
  // the rows follow their objects, and a new entry shows once idle
  net->epoch = 12;
  // Assigning epoch tells nobody; this call is what announces the change to the panel.
  net->UpdateAfterEdit();
  auto* ep = dynamic_cast<taiWidgetField*>(pe->RowWidget("Network_0 epoch"));
  ASSERT_NE(ep, nullptr);
  EXPECT_EQ(ep->rep()->text(), "12");
  net->AddToControlPanelNm("trial", cp);
  QApplication::processEvents();
  EXPECT_EQ(pe->n_rows(), 3);
}

}  // namespace
