// Building a model in the browser: the context menu's New, Duplicate, Rename and Delete and
// the object's own menu methods; drag and drop between lists; and what each refuses.
#include "gui_fixture.h"

#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QtTest/QtTest>

#include "DataTable.h"
#include "Layer.h"
#include "Network.h"
#include "Program.h"
#include "ProgVar.h"
#include "ProjectBase.h"
#include "TypeDef.h"
#include "iBrowserNode.h"
#include "iObjectBrowser.h"
#include "iPropertyEditor.h"
#include "iDialogObjChooser.h"
#include "taiWidgetComboBox.h"
#include "taiWidgetObjPtr.h"
#include "Projection.h"
#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>
#include "taList_impl.h"
#include "taMsgSink.h"

namespace {

struct BrowserEditTest : guitest::LeabraProjectFixture {
  // the actions of a menu and its sub-menus, by object name
  static QAction* Find(QMenu* m, const char* nm) {
    for (QAction* a : m->actions()) {
      if (a->objectName() == nm || a->text() == nm) return a;
      if (a->menu())
        if (QAction* s = Find(a->menu(), nm)) return s;
    }
    return nullptr;
  }
};

TEST_F(BrowserEditTest, ContextMenuNewDuplicateRenameDeleteChangeTreeAndModel) {
  // the menu of a network: its own methods, then Duplicate, Delete, Rename
  std::unique_ptr<QMenu> m(br->MakeContextMenu(net, win));
  EXPECT_NE(Find(m.get(), "Init_Weights"), nullptr);
  EXPECT_NE(Find(m.get(), "Build"), nullptr);
  for (const char* a : {"Duplicate", "Delete", "Rename"}) EXPECT_TRUE(Find(m.get(), a) && Find(m.get(), a)->isEnabled()) << a;
  // a list's menu makes the types it takes, its own first
  std::unique_ptr<QMenu> lm(br->MakeContextMenu(&net->layers, win));
  QAction* nw = Find(lm.get(), "New");
  ASSERT_NE(nw, nullptr);
  ASSERT_FALSE(nw->menu()->actions().isEmpty());
  EXPECT_EQ(nw->menu()->actions()[0]->text(), "LeabraLayer");

  // New: a layer in the network, shown and picked
  taMsgCapture cap;
  Find(lm.get(), "LeabraLayer")->trigger();
  ASSERT_EQ(net->layers.leaves, 4);
  Layer* made = net->layers.Leaf(3);
  EXPECT_EQ(br->SelectedObject(), made);
  EXPECT_EQ(win->editor()->Base(), made);

  // Duplicate: a copy beside the original, with its rows
  DataTable* in = Table("StdInputData");
  in->EnforceRows(3);
  auto* dup = dynamic_cast<DataTable*>(br->Duplicate(in));
  ASSERT_NE(dup, nullptr);
  EXPECT_EQ(dup->name, taString("StdInputData_copy"));
  EXPECT_EQ(dup->GetOwner(), in->GetOwner());
  EXPECT_EQ(dup->rows, 3);
  ASSERT_NE(br->FindNode(dup), nullptr);

  // Rename: the model and the tree
  ASSERT_TRUE(br->Rename(dup, "Patterns"));
  EXPECT_EQ(dup->name, taString("Patterns"));
  QApplication::processEvents();
  EXPECT_EQ(br->FindNode(dup)->text(0), "Patterns");

  // Delete of an object no one points at: no question
  ASSERT_TRUE(br->Delete(dup));
  EXPECT_EQ(Table("Patterns"), nullptr);
  EXPECT_TRUE(cap.questions.empty());
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  QApplication::processEvents();
  win->grab().save(QString::fromStdString(guitest::shot_dir + "/browser_edit.png"));
}

TEST_F(BrowserEditTest, DeleteOfAnObjectOthersPointAtAsksAndClearsThePointers) {
  DataTable* in = Table("StdInputData");
  auto* train = static_cast<Program*>(lp->programs.FindLeafName_("LeabraTrain"));
  ProgVar* var = train->args.FindName("input_data");
  ASSERT_NE(var, nullptr);
  ASSERT_EQ(var->GetObject(), in);
  std::vector<taBase*> refs = iObjectBrowser::PointersTo(in);
  EXPECT_NE(std::find(refs.begin(), refs.end(), var), refs.end());
  {
    taMsgCapture cap;
    cap.choice_default = 1;   // Cancel: kept
    EXPECT_FALSE(br->Delete(in));
    ASSERT_EQ(cap.questions.size(), 1u);
    EXPECT_TRUE(cap.questions[0].contains("input_data")) << cap.questions[0];
    EXPECT_EQ(Table("StdInputData"), in);
  }
  taMsgCapture cap;
  ASSERT_TRUE(br->Delete(in));
  EXPECT_EQ(Table("StdInputData"), nullptr);
  EXPECT_EQ(var->GetObject(), nullptr);
}

TEST_F(BrowserEditTest, WhatAListCannotTakeIsRefusedWithAMessage) {
  DataTable* in = Table("StdInputData");
  const int layers = net->layers.leaves;
  struct Case {
    const char* what;
    std::function<bool()> op;
    const char* says;
  } cases[] = {
      {"New of a type the list does not take", [&] { return br->NewIn(&net->layers, DataTable::StatTypeDef()) != nullptr; }, "cannot be made there"},
      {"New in an object that is no list", [&] { return br->NewIn(net, DataTable::StatTypeDef()) != nullptr; }, "is not a list"},
      {"Duplicate of a member", [&] { return br->Duplicate(&net->layers) != nullptr; }, "only list elements"},
      {"Delete of a member", [&] { return br->Delete(&net->specs); }, "cannot be deleted on its own"},
      {"Rename to nothing", [&] { return br->Rename(in, "  "); }, "must not be empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    taMsgCapture cap;
    EXPECT_FALSE(c.op());
    ASSERT_EQ(cap.errors(), 1);
    EXPECT_TRUE(cap.Last().contains(c.says)) << cap.Last();
  }
  EXPECT_EQ(net->layers.leaves, layers);
  EXPECT_EQ(in->name, taString("StdInputData"));
}

TEST_F(BrowserEditTest, DragAndDropMovesOrCopiesBetweenListsThatTakeTheObject) {
  DataTable* in = Table("StdInputData");
  auto* analysis = dynamic_cast<taList_impl*>(lp->data.gp.FindName_("AnalysisData"));
  ASSERT_NE(analysis, nullptr);
  // a drop onto a list that refuses it: nothing changes, and the message says why
  {
    taMsgCapture cap;
    EXPECT_EQ(br->DropOn(in, &net->layers, false), nullptr);
    ASSERT_EQ(cap.msgs.size(), 1u);
    EXPECT_TRUE(cap.Last().contains("takes only")) << cap.Last();
    EXPECT_EQ(Table("StdInputData"), in);
    EXPECT_EQ(in->GetOwner()->GetName(), taString("InputData"));
  }
  // a copy (Ctrl) into the analysis tables, then a move there through a real drop event
  taMsgCapture cap;
  auto* cp = dynamic_cast<DataTable*>(br->DropOn(in, analysis, true));
  ASSERT_NE(cp, nullptr);
  EXPECT_NE(cp, in);
  EXPECT_EQ(cp->GetOwner(), analysis);
  QApplication::processEvents();
  QTreeWidgetItem* target = br->FindNode(analysis);
  ASSERT_NE(target, nullptr);
  br->scrollToItem(target);
  QApplication::processEvents();
  const QPoint at = br->visualItemRect(target).center();
  QMimeData md;
  md.setData(iObjectBrowser::kMimeType, QByteArray::fromStdString(in->GetPath(root).str()));
  QDragEnterEvent enter(at, Qt::MoveAction, &md, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(br->viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::MoveAction, &md, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(br->viewport(), &drop);
  EXPECT_EQ(in->GetOwner(), analysis);
  EXPECT_EQ(analysis->size, 2);
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  // (the program's input_data follows the table: a move keeps it alive)
  auto* train = static_cast<Program*>(lp->programs.FindLeafName_("LeabraTrain"));
  EXPECT_EQ(train->args.FindName("input_data")->GetObject(), in);
}

TEST_F(BrowserEditTest, ARowWhoseConditionIsMetByAChoiceNotYetAppliedFollowsIt) {
  // a new projection, as the layer's context menu makes it: its "from" waits for from_type
  // CUSTOM, and picking CUSTOM makes the chooser usable at once, so one Apply sets both
  QApplication::processEvents();   // the project's own first selection
  Layer* out = net->layers.Leaf(2);
  Layer* in = net->layers.Leaf(0);
  std::unique_ptr<QMenu> pm(br->MakeContextMenu(&out->projections, win));
  ASSERT_NE(Find(pm.get(), "LeabraPrjn"), nullptr);
  Find(pm.get(), "LeabraPrjn")->trigger();
  QApplication::processEvents();
  Projection* pj = out->projections.Leaf(out->projections.leaves - 1);
  ASSERT_EQ(win->editor()->Base(), pj) << win->editor()->Base()->GetPath().str();
  auto* from_type = dynamic_cast<taiWidgetComboBox*>(win->editor()->MemberWidget("from_type"));
  auto* from = dynamic_cast<taiWidgetObjPtr*>(win->editor()->MemberWidget("from"));
  ASSERT_TRUE(from_type && from);
  EXPECT_FALSE(from->GetRep()->isEnabled());
  struct Step {
    const char* choice;
    bool from_enabled;
  } steps[] = {{"CUSTOM", true}, {"PREV", false}, {"CUSTOM", true}};
  for (const Step& st : steps) {
    SCOPED_TRACE(st.choice);
    const int ci = from_type->rep()->findText(st.choice);
    from_type->rep()->setCurrentIndex(ci);
    emit from_type->rep()->activated(ci);
    EXPECT_EQ(from->GetRep()->isEnabled(), st.from_enabled);
    EXPECT_EQ(pj->from_type, Projection::UNSET);   // nothing written before Apply
  }
  guitest::WhenModal("Choose", [in](QWidget* w) {
    auto* dlg = qobject_cast<iDialogObjChooser*>(w);
    if (!dlg || !dlg->SelectByName(in->GetName())) {
      w->close();
      return;
    }
    dlg->accept();
  });
  from->chooseButton()->click();
  taMsgCapture cap;
  ASSERT_TRUE(win->editor()->Apply());
  EXPECT_EQ(pj->from_type, Projection::CUSTOM);
  EXPECT_EQ(pj->from.ptr(), in);
  EXPECT_EQ(cap.warnings() + cap.errors(), 0) << cap.Last();
  EXPECT_TRUE(from->GetRep()->isEnabled());

  // a row shown only while a box is ticked appears with the tick and goes again on Revert
  ASSERT_TRUE(win->SelectObject(in));
  QApplication::processEvents();
  ASSERT_FALSE(in->unit_groups);
  taiWidget* groups = win->editor()->MemberWidget("unit_groups");
  ASSERT_NE(groups, nullptr);
  auto* box = qobject_cast<QCheckBox*>(groups->GetRep());
  if (!box) box = groups->GetRep()->findChild<QCheckBox*>();
  ASSERT_NE(box, nullptr);
  ASSERT_FALSE(win->editor()->RowVisible("gp_geom"));
  box->click();
  EXPECT_TRUE(win->editor()->RowVisible("gp_geom"));
  EXPECT_FALSE(in->unit_groups);
  win->editor()->Revert();
  EXPECT_FALSE(win->editor()->RowVisible("gp_geom"));

  // the panel rebuilt under an open chooser (a selection made meanwhile): the choice is
  // dropped, nothing is written and the window carries on
  ASSERT_TRUE(win->SelectObject(pj));
  QApplication::processEvents();
  from = dynamic_cast<taiWidgetObjPtr*>(win->editor()->MemberWidget("from"));
  ASSERT_NE(from, nullptr);
  guitest::WhenModal("Choose", [this](QWidget* w) {
    win->SelectObject(net);
    QApplication::processEvents();
    auto* dlg = qobject_cast<iDialogObjChooser*>(w);
    if (!dlg || !dlg->SelectByName(net->layers.Leaf(1)->GetName())) {
      w->close();
      return;
    }
    dlg->accept();
  });
  from->chooseButton()->click();
  QApplication::processEvents();
  EXPECT_EQ(win->editor()->Base(), net);
  EXPECT_EQ(pj->from.ptr(), in);
  EXPECT_FALSE(win->editor()->dirty());
}

}  // namespace
