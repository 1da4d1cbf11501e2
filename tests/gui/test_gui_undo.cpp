// Edit > Undo and Redo of the main window: the step's text in the menu item, the enabled
// state following the current project's history, the shortcuts, a property-panel Apply as
// one step, and the network view's handles recording "Layer Move" / "Layer Group Move".
#include "gui_fixture.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QtTest/QtTest>

#include "Layer.h"
#include "LayerGroupView.h"
#include "LayerView.h"
#include "Layer_Group.h"
#include "NetView.h"
#include "Network.h"
#include "Projection.h"
#include "T3LayerGroupNode.h"
#include "T3LayerNode.h"
#include "T3Panel.h"
#include "iMainWindow.h"
#include "iObjectBrowser.h"
#include "iPropertyEditor.h"
#include "taiWidgetField.h"

namespace {

struct UndoWindowTest : guitest::RootFixture {
  Network* net = nullptr;
  Layer *in = nullptr, *h1 = nullptr;
  iMainWindow* win = nullptr;
  void SetUp() override {
    RootFixture::SetUp();
    taMisc::gui_active = true;
    net = prj->GetNewNetwork();
    net->SetName("Net");
    in = net->FindMakeLayer("Input");
    Layer_Group* gp = net->layers.FindMakeLayerGroup("Hiddens");
    h1 = gp->New(1, Layer::StatTypeDef());
    h1->SetName("Hid1");
    gp->pos.z = 1;
    for (Layer* l : {in, h1}) {
      l->un_geom.x = 3;
      l->un_geom.y = 2;
      l->UpdateAfterEdit();
    }
    net->FindMakePrjn(h1, in);
    net->flags = (Network::NetFlags)(net->flags | Network::MANUAL_POS);
    net->Build();
    win = new iMainWindow(root);
    win->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    delete win;
    RootFixture::TearDown();
  }
  QString UndoText() {
    QApplication::processEvents();   // the menu follows once the change has settled
    return win->undoAction()->text();
  }
  QString RedoText() {
    QApplication::processEvents();
    return win->redoAction()->text();
  }
};

}  // namespace

TEST_F(UndoWindowTest, MenuItemsNameTheStepAndFollowTheHistory) {
  QAction* undo = win->undoAction();
  QAction* redo = win->redoAction();
  EXPECT_EQ(undo->shortcut(), QKeySequence("Ctrl+Z"));
  EXPECT_EQ(redo->shortcut(), QKeySequence("Ctrl+Shift+Z"));
  QMenu* edit = nullptr;
  for (QAction* a : win->menuBar()->actions())
    if (a->text().remove('&') == "Edit") edit = a->menu();
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->actions().contains(undo));
  EXPECT_TRUE(edit->actions().contains(redo));

  ASSERT_TRUE(win->SelectObject(in));
  EXPECT_EQ(UndoText(), "&Undo");
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());

  // a rename through the property panel is one step called "Rename"
  iPropertyEditor* ed = win->editor();
  auto* name = dynamic_cast<taiWidgetField*>(ed->MemberWidget("name"));
  ASSERT_NE(name, nullptr);
  auto* le = name->GetRep()->findChild<QLineEdit*>();
  if (!le) le = qobject_cast<QLineEdit*>(name->GetRep());
  ASSERT_NE(le, nullptr);
  le->setText("Retina");
  ed->Changed(name);
  ASSERT_TRUE(ed->Apply());
  EXPECT_EQ(in->name, taString("Retina"));
  EXPECT_EQ(UndoText(), "&Undo Rename");
  EXPECT_TRUE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());

  // an Apply that changes nothing is no step
  ed->Changed(name);
  ASSERT_TRUE(ed->Apply());
  EXPECT_EQ(prj->undo_mgr.n_undo(), 1);

  // the menu item takes it back; the panel shows the old name again
  undo->trigger();
  EXPECT_EQ(in->name, taString("Input"));
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_EQ(RedoText(), "&Redo Rename");
  auto* name2 = dynamic_cast<taiWidgetField*>(ed->MemberWidget("name"));
  ASSERT_NE(name2, nullptr);
  auto* le2 = name2->GetRep()->findChild<QLineEdit*>();
  if (!le2) le2 = qobject_cast<QLineEdit*>(name2->GetRep());
  ASSERT_NE(le2, nullptr);
  EXPECT_EQ(le2->text(), "Input");
  redo->trigger();
  EXPECT_EQ(in->name, taString("Retina"));
  EXPECT_EQ(UndoText(), "&Undo Rename");

  // another member: the step names the object and the member
  ASSERT_TRUE(win->SelectObject(net));
  auto* ab = ed->MemberWidget("auto_build");
  ASSERT_NE(ab, nullptr);
  const Network::AutoBuildMode nb = Network::NO_BUILD;
  ab->GetImage(&nb);
  ed->Changed(ab);
  ASSERT_TRUE(ed->Apply());
  EXPECT_EQ(net->auto_build, Network::NO_BUILD);
  EXPECT_EQ(UndoText(), "&Undo Net: auto_build");
  undo->trigger();
  EXPECT_EQ(net->auto_build, Network::AUTO_BUILD);

  // another project is current: its own, empty, history
  auto* p2 = static_cast<ProjectBase*>(root->projects.New(1));
  ASSERT_TRUE(win->SelectObject(p2));
  EXPECT_EQ(UndoText(), "&Undo");
  EXPECT_FALSE(undo->isEnabled());
  ASSERT_TRUE(win->SelectObject(net));
  EXPECT_TRUE(undo->isEnabled());
}

TEST_F(UndoWindowTest, EveryHandleOfTheNetworkViewIsOneUndoableStep) {
  taMisc::gui_active = false;   // no viewer: the handles are shown and can be let go
  NetView* nv = net->FindMakeView();
  ASSERT_TRUE(nv);
  nv->lay_mv = true;
  nv->Reset();
  nv->BuildAll();
  nv->Render();
  const float X = nv->eff_max_size.x, Y = nv->eff_max_size.y, Z = nv->eff_max_size.z;
  Layer_Group* gp = net->layers.FindMakeLayerGroup("Hiddens");
  struct Case {
    const char* what;
    const char* action;
    bool group;
    bool z;
    float tx, ty;
  };
  const Case cases[] = {
      {"layer x-y", "Layer Move", false, false, 2.0f / X, 1.0f / Y},
      {"layer z", "Layer Move", false, true, 1.0f / Z, 0},
      {"group x-y", "Layer Group Move", true, false, 3.0f / X, 2.0f / Y},
      {"group z", "Layer Group Move", true, true, 1.0f / Z, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const taVector3i lay0 = h1->pos, gp0 = gp->pos;
    if (c.group) {
      auto* gv = static_cast<LayerGroupView*>(nv->rootLayerGroupView()->children.FastEl(1));
      ASSERT_EQ(gv->layer_group(), gp);
      auto* gn = static_cast<T3LayerGroupNode*>(gv->node_so());
      ASSERT_TRUE(gn && gn->handles());
      gn->handles()->released(c.tx, c.ty, c.z);
    } else {
      auto* ln = static_cast<T3LayerNode*>(nv->FindLayerView(h1)->node_so());
      ASSERT_TRUE(ln && ln->handles());
      ln->handles()->released(c.tx, c.ty, c.z);
    }
    const taVector3i lay1 = h1->pos, gp1 = gp->pos;
    EXPECT_FALSE(lay1 == lay0 && gp1 == gp0);
    EXPECT_EQ(prj->undo_mgr.UndoText(), taString(c.action));
    ASSERT_TRUE(prj->undo_mgr.Undo());
    EXPECT_TRUE(h1->pos == lay0);
    EXPECT_TRUE(gp->pos == gp0);
    EXPECT_EQ(net->layers.FindMakeLayerGroup("Hiddens"), gp);   // the same objects
    ASSERT_TRUE(prj->undo_mgr.Redo());
    EXPECT_TRUE(h1->pos == lay1);
    EXPECT_TRUE(gp->pos == gp1);
    nv->GetFrame()->ProcessPending();   // views made again after the loads
  }
}
