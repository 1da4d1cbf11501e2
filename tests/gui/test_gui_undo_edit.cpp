// The window's own operations as undo steps: the browser's New, Duplicate, Rename, Delete and
// drag-and-drop (move, Ctrl copy), the program editor's element add, move, delete and
// member edit, the variables pane's Apply (an object variable chosen as the property panel
// chooses a pointer) and the property panel's method buttons. Each is undone and redone
// against the model, the tree and the Edit menu's text; a refused operation is no step.
#include "gui_fixture.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest/QtTest>

#include <sstream>

#include "DataTable.h"
#include "Layer.h"
#include "Network.h"
#include "ProgVar.h"
#include "Program.h"
#include "Projection.h"
#include "ProjectBase.h"
#include "TypeDef.h"
#include "UserScript.h"
#include "iBrowserNode.h"
#include "iDialogObjChooser.h"
#include "iObjectBrowser.h"
#include "iMethodButtonMgr.h"
#include "iProgramEditor.h"
#include "iProgramPanel.h"
#include "iPropertyEditor.h"
#include "taList_impl.h"
#include "taMsgSink.h"
#include "taSmartRef.h"
#include "taiWidgetCode.h"
#include "taiWidgetField.h"
#include "taiWidgetObjPtr.h"

namespace {

struct UndoEditTest : guitest::LeabraProjectFixture {
  void SetUp() override {
    LeabraProjectFixture::SetUp();
    lp->undo_mgr.Reset();   // the new project's making is none of the steps here
  }
  taUndoMgr& um() { return lp->undo_mgr; }
  taList_impl* DataGroup(const char* nm) { return dynamic_cast<taList_impl*>(lp->data.gp.FindName_(nm)); }
  Program* Train() { return static_cast<Program*>(lp->programs.FindLeafName_("LeabraTrain")); }
  QString MenuText(QAction* a) {
    QApplication::processEvents();
    return a->text();
  }
  // the names of a list's elements as the tree shows them under the list's node
  QString TreeNames(taBase* list) {
    QApplication::processEvents();
    iBrowserNode* n = br->FindNode(list);
    if (!n) return "(no node)";
    n->Populate();
    QStringList out;
    for (int i = 0; i < n->childCount(); ++i) out << n->child(i)->text(0);
    return out.join(",");
  }
  // what the operations change, as text: the data groups and their tables, the layers with
  // the layers they receive from, the train program's input table
  std::string Model() {
    std::string s;
    for (int g = 0; g < lp->data.gp.size; ++g) {
      auto* gp = static_cast<taList_impl*>(lp->data.gp.FastEl_(g));
      s += gp->GetName().str() + "[";
      for (int i = 0; i < gp->size; ++i) s += gp->FastEl_(i)->GetName().str() + (i + 1 < gp->size ? "," : "");
      s += "] ";
    }
    for (int i = 0; i < net->layers.size; ++i) {
      Layer* l = net->layers.FastEl(i);
      s += l->name.str() + "<";
      for (int p = 0; p < l->projections.size; ++p) {
        Layer* f = l->projections.FastEl(p)->from.ptr();
        s += (f ? f->name.str() : "NULL") + " ";
      }
      s += "> ";
    }
    taBase* in = Train()->args.FindName("input_data")->GetObject();
    return s + "input_data=" + (in ? in->GetPathNames().str() : "NULL");
  }
  // the tree shows the model's lists as they are
  void ExpectTreeFollows() {
    for (taBase* l : {static_cast<taBase*>(DataGroup("InputData")), static_cast<taBase*>(DataGroup("AnalysisData")),
                      static_cast<taBase*>(&net->layers)}) {
      auto* list = static_cast<taList_impl*>(l);
      QStringList names;
      for (int i = 0; i < list->size; ++i) names << QString::fromStdString(list->FastEl_(i)->GetName().str());
      EXPECT_EQ(TreeNames(l), names.join(",")) << l->GetPathNames();
    }
  }
};

TEST_F(UndoEditTest, EveryBrowserOperationIsOneStepUndoneAndRedone) {
  auto layer_type = [this] { return net->layers.el_typ; };
  struct Case {
    const char* what;
    std::function<bool()> op;
    QString action;
    // the table comes back as the same object (else it is made again where it was, and the
    // program's pointer points at it again)
    bool same_table;
  };
  const Case cases[] = {
      {"New in a list", [&] { return br->NewIn(&net->layers, layer_type()) != nullptr; }, "New LeabraLayer", true},
      {"Duplicate", [&] { return br->Duplicate(Table("StdInputData")) != nullptr; }, "Duplicate DataTable", true},
      {"Rename", [&] { return br->Rename(Table("StdInputData"), "Patterns"); }, "Rename", true},
      // the program points at the table: the record holds the pointer too
      {"Delete of a table others point at", [&] { return br->Delete(Table("StdInputData")); }, "Delete StdInputData", false},
      {"Delete of a layer others receive from", [&] { return br->Delete(net->layers.FindName("Hidden")); },
       "Delete Hidden", true},
      {"drag into another group", [&] { return br->DropOn(Table("StdInputData"), DataGroup("AnalysisData"), false) != nullptr; },
       "Move DataTable", false},
      {"drag with Ctrl", [&] { return br->DropOn(Table("StdInputData"), DataGroup("AnalysisData"), true) != nullptr; },
       "Copy DataTable", true},
      {"drag within its list", [&] { return br->DropOn(net->layers.FindName("Output"), net->layers.FindName("Input"), false) != nullptr; },
       "Move LeabraLayer", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    taSmartRef in;   // cleared if the table goes
    in.set(Table("StdInputData"));
    taMsgCapture cap;
    const std::string before = Model();
    ASSERT_TRUE(c.op()) << cap.Last();
    const std::string after = Model();
    EXPECT_NE(after, before);
    EXPECT_EQ(um().n_undo(), 1);
    EXPECT_EQ(MenuText(win->undoAction()), "&Undo " + c.action);
    ExpectTreeFollows();

    win->undoAction()->trigger();
    EXPECT_EQ(Model(), before);
    EXPECT_EQ(MenuText(win->redoAction()), "&Redo " + c.action);
    EXPECT_FALSE(win->undoAction()->isEnabled());
    ExpectTreeFollows();
    win->redoAction()->trigger();
    EXPECT_EQ(Model(), after);
    EXPECT_EQ(MenuText(win->undoAction()), "&Undo " + c.action);
    ExpectTreeFollows();
    win->undoAction()->trigger();
    EXPECT_EQ(Model(), before);
    EXPECT_EQ(in.ptr() == Table("StdInputData"), c.same_table);
    EXPECT_EQ(Train()->args.FindName("input_data")->GetObject(), Table("StdInputData"));
    EXPECT_EQ(cap.errors(), 0) << cap.Last();
    um().Reset();
  }
  // the programs loaded back in place (the whole project's record of a Delete) still run
  taMsgCapture cap;
  Program* train = Train();
  ASSERT_TRUE(Table("StdInputData")->AddRows(2));   // an empty table stops the training
  train->SetVar("max_epoch", Variant(1));
  train->Init();
  train->Run();
  EXPECT_EQ(net->epoch, 1);
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
}

TEST_F(UndoEditTest, ARefusedOperationIsNoStep) {
  DataTable* in = Table("StdInputData");
  const std::function<bool()> refused[] = {
      [&] { return br->NewIn(&net->layers, DataTable::StatTypeDef()) != nullptr; },
      [&] { return br->Duplicate(&net->layers) != nullptr; },
      [&] { return br->Delete(&net->specs); },
      [&] { return br->Rename(in, "  "); },
      [&] { return br->DropOn(in, &net->layers, false) != nullptr; },
      [&] { return br->DropOn(DataGroup("InputData"), in, false) != nullptr; },   // into itself
  };
  taMsgCapture cap;
  for (size_t i = 0; i < std::size(refused); ++i) {
    EXPECT_FALSE(refused[i]()) << i;
    EXPECT_EQ(um().n_undo(), 0) << i;
  }
  // Delete of a table others point at, cancelled at the question
  cap.choice_default = 1;
  EXPECT_FALSE(br->Delete(in));
  // a rename to the name it has changes nothing
  EXPECT_TRUE(br->Rename(in, "StdInputData"));
  EXPECT_EQ(um().n_undo(), 0);
  EXPECT_EQ(MenuText(win->undoAction()), "&Undo");
  EXPECT_FALSE(win->undoAction()->isEnabled());
}

TEST_F(UndoEditTest, TheProgramEditorsEditsAreSteps) {
  Program* prog = lp->GetNewProgram("Edited");
  QApplication::processEvents();   // the new project's own selection first
  ASSERT_TRUE(win->SelectObject(prog));
  iProgramPanel* pp = win->programPanel();
  iProgramEditor* tree = pp->tree();
  TypeDef* us_t = TypeDef::FindGlobalTypeName("UserScript");
  tree->setCurrentItem(tree->topLevelItem(1));   // prog_code
  auto* a = dynamic_cast<UserScript*>(tree->AddAtCurrent(us_t));
  auto* b = dynamic_cast<UserScript*>(tree->AddAtCurrent(us_t));
  ASSERT_TRUE(a && b);
  a->script = "int first = 1;";
  b->script = "int second = 2;";
  tree->Refresh();
  um().Reset();
  auto code = [&] {
    std::string s;
    for (int i = 0; i < prog->prog_code.size; ++i) {
      auto* us = dynamic_cast<UserScript*>(prog->prog_code.FastEl(i));
      s.append("{").append(us ? us->script.str() : std::string("?")).append("} ");
    }
    return s;
  };
  // the element whose script holds that word
  auto pick = [&](const char* word) {
    for (int i = 0; i < prog->prog_code.size; ++i) {
      auto* us = dynamic_cast<UserScript*>(prog->prog_code.FastEl(i));
      if (us && us->script.contains(word)) tree->setCurrentItem(tree->FindItem(us));
    }
  };
  auto tree_names = [&] {
    QApplication::processEvents();
    QStringList out;
    QTreeWidgetItem* pc = tree->topLevelItem(1);
    for (int i = 0; pc && i < pc->childCount(); ++i) out << pc->child(i)->text(0);
    return out.join(",").toStdString();
  };
  struct Case {
    const char* what;
    std::function<bool()> op;
    QString action;
  };
  const Case cases[] = {
      {"element added from the menu", [&] { pick("second"); return tree->AddAtCurrent(us_t) != nullptr; }, "New UserScript"},
      {"element moved", [&] { pick("first"); return pp->MoveCurrent(1); }, "Move UserScript"},
      // the step names the element, as the browser's delete does
      {"element deleted", [&] { pick("first"); return pp->DeleteCurrent(); }, "Delete script: int first = 1;"},
      {"member edit applied", [&] {
         pick("first");
         iPropertyEditor* ed = pp->elementEditor();
         auto* f = dynamic_cast<taiWidgetCode*>(ed->MemberWidget("script"));
         if (!f) return false;
         f->rep()->setPlainText("int x = 3;");
         return ed->Apply();
       }, "UserScript: script"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    taMsgCapture cap;
    const std::string before = code();
    const std::string tree_before = tree_names();
    ASSERT_TRUE(c.op()) << cap.Last();
    const std::string after = code();
    const std::string tree_after = tree_names();
    EXPECT_NE(after, before);
    EXPECT_NE(tree_after, tree_before);
    EXPECT_EQ(um().n_undo(), 1);
    EXPECT_EQ(MenuText(win->undoAction()), "&Undo " + c.action);
    win->undoAction()->trigger();
    EXPECT_EQ(code(), before);
    EXPECT_EQ(tree_names(), tree_before);
    EXPECT_EQ(MenuText(win->redoAction()), "&Redo " + c.action);
    win->redoAction()->trigger();
    EXPECT_EQ(code(), after);
    EXPECT_EQ(tree_names(), tree_after);
    win->undoAction()->trigger();
    EXPECT_EQ(code(), before);
    EXPECT_EQ(cap.errors(), 0) << cap.Last();
    um().Reset();
  }
  // a move past the end is refused and is no step
  pick("second");
  EXPECT_FALSE(pp->MoveCurrent(1));
  EXPECT_EQ(um().n_undo(), 0);
}

TEST_F(UndoEditTest, AnObjectVariableIsChosenAppliedAndUndone) {
  Program* train = Train();
  DataTable* other = lp->GetNewInputDataTable("Other");
  ASSERT_TRUE(win->SelectObject(train));
  QApplication::processEvents();
  um().Reset();
  iProgramPanel* pp = win->programPanel();
  taiWidgetObjPtr* ow = pp->VarObjEditor("input_data");
  ASSERT_NE(ow, nullptr);
  ProgVar* var = train->args.FindName("input_data");
  DataTable* in = Table("StdInputData");
  ASSERT_EQ(ow->GetObj(), in);
  EXPECT_EQ(pp->VarObjEditor("max_epoch"), nullptr);

  // the chooser offers the tables of the project; the choice waits for Apply
  guitest::WhenModal("Choose", [](QWidget* w) {
    auto* dlg = qobject_cast<iDialogObjChooser*>(w);
    if (!dlg || !dlg->SelectByName("Other")) {
      w->close();
      return;
    }
    dlg->accept();
  });
  ow->chooseButton()->click();
  EXPECT_EQ(ow->GetObj(), other);
  EXPECT_TRUE(pp->dirty());
  EXPECT_EQ(var->GetObject(), in);
  ASSERT_TRUE(pp->Apply());
  EXPECT_EQ(var->GetObject(), other);
  EXPECT_EQ(MenuText(win->undoAction()), "&Undo LeabraTrain: input_data");
  win->undoAction()->trigger();
  EXPECT_EQ(var->GetObject(), in);
  QApplication::processEvents();
  EXPECT_EQ(pp->VarObjEditor("input_data")->GetObj(), in);   // the pane shows it again
  win->redoAction()->trigger();
  EXPECT_EQ(var->GetObject(), other);
  um().Reset();

  // an object of another type is refused, marked and not written, and is no step
  taMsgCapture cap;
  ow = pp->VarObjEditor("input_data");
  ow->SetObj(net);
  EXPECT_FALSE(pp->Apply());
  EXPECT_EQ(var->GetObject(), other);
  EXPECT_TRUE(pp->dirty());
  EXPECT_FALSE(ow->GetRep()->styleSheet().isEmpty());
  EXPECT_EQ(cap.warnings(), 1);
  EXPECT_TRUE(cap.Last().contains("input_data") && cap.Last().contains("DataTable")) << cap.Last();
  EXPECT_EQ(um().n_undo(), 0);
  // NULL is a value it takes
  ow->SetObj(nullptr);
  ASSERT_TRUE(pp->Apply());
  EXPECT_EQ(var->GetObject(), nullptr);
  EXPECT_EQ(um().UndoText(), taString("LeabraTrain: input_data"));
  // a plain value applied is a step of its own, and two at once are one step naming both
  um().Reset();
  auto* max_ep = qobject_cast<QLineEdit*>(pp->VarEditor("max_epoch"));
  ASSERT_NE(max_ep, nullptr);
  const int old_max = train->GetVar("max_epoch").toInt();
  max_ep->setText(QString::number(old_max + 7));
  emit max_ep->textEdited(max_ep->text());
  pp->VarObjEditor("input_data")->SetObj(in);
  ASSERT_TRUE(pp->Apply());
  EXPECT_EQ(um().UndoText(), taString("LeabraTrain: input_data, max_epoch"));
  ASSERT_TRUE(um().Undo());
  EXPECT_EQ(train->GetVar("max_epoch").toInt(), old_max);
  EXPECT_EQ(var->GetObject(), nullptr);
  QApplication::processEvents();
  EXPECT_TRUE(win->grab().save(QString::fromStdString(guitest::shot_dir + "/program_panel_object_var.png")));
}

TEST_F(UndoEditTest, MethodButtonsThatChangeTheirObjectAreSteps) {
  // the rule, on the directives of real methods
  DataTable* in = Table("StdInputData");
  Program* train = Train();
  struct Case {
    taBase* obj;
    const char* method;
    bool step;
  };
  const Case cases[] = {
      {net, "Build", true},             // changes the structure
      {net, "LesionCons", true},        // USE_RVAL, but CAT_Structure: returns how many it removed
      {net, "Init_Weights", true},
      {in, "ResetData", true},
      {in, "SaveData", false},          // FILE_DIALOG_SAVE: writes a file only
      {net, "SaveWeights", false},      // CAT_File, saves
      {net, "NewView", false},          // makes a view
      {net, "PlaceNetText", false},     // MENU_ON_NetView
      {train, "Run", false},            // a program's run
      {lp->wizards.FastEl_(0), "StdNetwork", false},   // a wizard records its own steps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    ASSERT_NE(c.obj, nullptr);
    MethodDef* m = c.obj->GetTypeDef()->FindMethodName(c.method);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(iMethodButtonMgr::RecordsUndo(m, c.obj), c.step);
  }
  MethodDef* wu = TypeDef::FindGlobalTypeName("BaseSpec")->FindMethodName("WhereUsed");
  ASSERT_NE(wu, nullptr);
  EXPECT_FALSE(iMethodButtonMgr::RecordsUndo(wu, net->specs.FastEl_(0)));   // reports

  // a click of a button that changes its table: one step named after the method
  in->EnforceRows(4);
  in->SetValAsFloatM(0.75f, "Input", 2, 3);
  um().Reset();
  ASSERT_TRUE(win->SelectObject(in));
  QPushButton* reset = win->editor()->MethodButton("ResetData");
  ASSERT_NE(reset, nullptr);
  taMsgCapture cap;
  reset->click();
  EXPECT_EQ(in->rows, 0);
  EXPECT_EQ(MenuText(win->undoAction()), "&Undo ResetData");
  win->undoAction()->trigger();
  EXPECT_EQ(in->rows, 4);
  EXPECT_EQ(in->GetValAsFloatM("Input", 2, 3), 0.75f);
  EXPECT_EQ(Table("StdInputData"), in);   // loaded back into the same table
  win->redoAction()->trigger();
  EXPECT_EQ(in->rows, 0);

  // Init_Weights changes the weights: its step holds them, and its undo gives them back bit
  // for bit (a record of the network's structure alone would leave the new ones)
  auto weights = [this] {
    std::ostringstream os;
    net->SaveWeights_strm(os, Network::TEXT);
    return os.str();
  };
  ASSERT_GT(net->n_cons, 0);
  const std::string w0 = weights();
  um().Reset();
  ASSERT_TRUE(win->SelectObject(net));
  QPushButton* init = win->editor()->MethodButton("Init_Weights");
  ASSERT_NE(init, nullptr);
  init->click();   // CONFIRM: the capture answers yes
  const std::string w1 = weights();
  ASSERT_NE(w1, w0);
  EXPECT_EQ(MenuText(win->undoAction()), "&Undo Init_Weights");
  win->undoAction()->trigger();
  EXPECT_EQ(weights(), w0);
  win->redoAction()->trigger();
  EXPECT_EQ(weights(), w1);
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
}

}  // namespace
