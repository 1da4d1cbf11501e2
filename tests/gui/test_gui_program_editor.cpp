// Writing a program in the window: Add Element offers every kind of element by category, code
// is typed into highlighted code fields, Ctrl+Return applies what was typed, the Script tab
// says where its text comes from.
#include "gui_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest/QtTest>

#include <functional>
#include <set>

#include "AssignExpr.h"
#include "DataTable.h"
#include "If.h"
#include "MethodCall.h"
#include "ProgEl.h"
#include "ProgEl_List.h"
#include "ProgVar.h"
#include "Program.h"
#include "ProjectBase.h"
#include "TypeDef.h"
#include "UserScript.h"
#include "ZscHighlighter.h"
#include "iProgramEditor.h"
#include "iProgramPanel.h"
#include "iToolBoxDock.h"
#include "iPropertyEditor.h"
#include "taMsgSink.h"
#include "taiWidget.h"
#include "taiWidgetCode.h"
#include "taiWidgetObjPtr.h"
#include "iDialogObjChooser.h"
#include "ForLoop.h"
#include "taProject.h"

namespace {

struct ProgramEditorTest : guitest::LeabraProjectFixture {
  Program* prog = nullptr;
  iProgramPanel* pp = nullptr;
  iProgramEditor* tree = nullptr;
  void SetUp() override {
    LeabraProjectFixture::SetUp();
    // the new project's own selections (its network, tables, first program) come first
    QTest::qWait(50);
    prog = lp->GetNewProgram("Written");
    ASSERT_TRUE(win->SelectObject(prog));
    pp = win->programPanel();
    tree = pp->tree();
    tree->setCurrentItem(tree->topLevelItem(1));   // prog_code
  }
  static QMenu* SubMenu(QMenu* m, const QString& name) {
    for (QAction* a : m->actions())
      if (a->menu() && a->menu()->objectName() == name) return a->menu();
    return nullptr;
  }
  // the element's code field in the Element tab
  iCodeEdit* CodeField(const char* member) {
    taiWidget* w = pp->elementEditor()->MemberWidget(member);
    return w ? qobject_cast<iCodeEdit*>(w->GetRep()) : nullptr;
  }
  void Pick(taBase* el) {
    tree->setCurrentItem(tree->FindItem(el));
    QApplication::processEvents();
    ASSERT_EQ(pp->elementEditor()->Base(), el);
  }
  // the lower tabs of the panel, its script text, and the index of the tab that shows it
  int ScriptTab(QTabWidget*& tabs, QPlainTextEdit*& text) {
    tabs = pp->findChild<QTabWidget*>();
    text = pp->findChild<QPlainTextEdit*>("ScriptText");
    if (!tabs || !text) return -1;
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->widget(i)->isAncestorOf(text)) return i;
    return -1;
  }
  void Shot(QWidget* w, const char* name) {
    QTest::qWait(30);
    EXPECT_TRUE(w->grab().save(QString::fromStdString(guitest::shot_dir + "/" + name)));
  }
};

// every kind of program element that can be made (less the obsolete ones)
std::set<QString> AllElementTypes() {
  std::set<QString> out;
  std::vector<TypeDef*> todo{ProgEl::StatTypeDef()};
  while (!todo.empty()) {
    TypeDef* td = todo.back();
    todo.pop_back();
    for (TypeDef* c : td->children) todo.push_back(c);
    const OptionList& o = td->options;
    if (!td->IsAbstract() && !o.Has("VIRT_BASE") && !o.Has("NO_INSTANCE") && !o.Has("OBSOLETE"))
      out.insert(QString::fromStdString(td->name.str()));
  }
  return out;
}

TEST_F(ProgramEditorTest, AddElementOffersEveryKindOfElementByCategory) {
  std::unique_ptr<QMenu> menu(pp->MakeTreeMenu(win));
  QMenu* add = SubMenu(menu.get(), "AddElement");
  ASSERT_NE(add, nullptr);
  QStringList cats;
  std::set<QString> offered;
  for (QAction* a : add->actions()) {
    ASSERT_NE(a->menu(), nullptr) << a->text().toStdString();   // only categories at the top
    cats << a->menu()->objectName();
    for (QAction* e : a->menu()->actions())
      if (!e->isSeparator()) offered.insert(e->objectName());
  }
  // korvex's own categories first, then the network's
  ASSERT_GE(cats.size(), 4);
  EXPECT_EQ(cats.mid(0, 4), (QStringList{"Statements", "Control", "Calls", "Network"})) << cats.join(", ").toStdString();
  for (const QString& t : AllElementTypes()) EXPECT_TRUE(offered.count(t)) << t.toStdString() << " is not offered";
  QStringList statements;
  QAction* assign = nullptr;
  for (QAction* e : SubMenu(add, "Statements")->actions()) {
    statements << e->objectName();
    if (e->objectName() == "AssignExpr") assign = e;
  }
  for (const char* t : {"UserScript", "AssignExpr", "PrintExpr"}) EXPECT_TRUE(statements.contains(t)) << t;
  ASSERT_NE(assign, nullptr);
  EXPECT_TRUE(assign->text().startsWith("var=")) << assign->text().toStdString();

  // a picture of the menu open at its first category
  add->popup(win->mapToGlobal(QPoint(420, 460)));
  QTest::qWait(30);
  SubMenu(add, "Control")->popup(add->mapToGlobal(add->actionGeometry(add->actions()[1]).topRight()));
  QTest::qWait(50);
  EXPECT_TRUE(win->screen()->grabWindow(0).save(QString::fromStdString(guitest::shot_dir + "/add_element_menu.png")));
  SubMenu(add, "Control")->hide();
  add->hide();

  // the entries add their element at the current place
  assign->trigger();
  ASSERT_EQ(prog->prog_code.size, 1);
  EXPECT_NE(dynamic_cast<AssignExpr*>(prog->prog_code.FastEl(0)), nullptr);
  // the toolbox has the same categories as pages
  for (const char* s : {"Statements", "Control", "Calls", "Network"}) EXPECT_GE(win->toolbox()->FindSection(s), 0) << s;
  EXPECT_NE(win->toolbox()->FindButton("Calls", "MethodCall"), nullptr);
}

TEST_F(ProgramEditorTest, CodeIsTypedInHighlightedFieldsAndCtrlReturnAppliesIt) {
  auto* us = dynamic_cast<UserScript*>(tree->AddAtCurrent(UserScript::StatTypeDef()));
  ASSERT_NE(us, nullptr);
  Pick(us);
  iCodeEdit* code = CodeField("script");
  ASSERT_NE(code, nullptr) << "the script is not edited in a code field";
  EXPECT_TRUE(code->multiLine());
  EXPECT_GE(code->height(), 4 * code->fontMetrics().lineSpacing());
  win->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(win));
  code->setFocus();
  // Return keeps the line's indentation, one level more after a brace; a closing brace goes back
  QTest::keyClicks(code, "if(x > 0) {");
  QTest::keyClick(code, Qt::Key_Return);
  QTest::keyClicks(code, "x = 0; // reset");
  QTest::keyClick(code, Qt::Key_Return);
  QTest::keyClicks(code, "}");
  EXPECT_EQ(code->toPlainText(), "if(x > 0) {\n  x = 0; // reset\n}");
  EXPECT_TRUE(pp->elementEditor()->dirty());
  EXPECT_EQ(us->script, taString(""));   // nothing written before Apply
  // the code is coloured as the language reads it: "if" a keyword, the comment a comment
  auto fmt_at = [&](int block, int pos) {
    for (const QTextLayout::FormatRange& r : code->document()->findBlockByNumber(block).layout()->formats())
      if (pos >= r.start && pos < r.start + r.length) return r.format;
    return QTextCharFormat();
  };
  ZscHighlighter* hl = code->highlighter();
  ASSERT_NE(hl, nullptr);
  EXPECT_EQ(fmt_at(0, 0).foreground(), hl->format(ZscHighlighter::KEYWORD).foreground());
  EXPECT_EQ(fmt_at(1, 12).foreground(), hl->format(ZscHighlighter::COMMENT).foreground());
  EXPECT_NE(fmt_at(1, 2).foreground(), hl->format(ZscHighlighter::KEYWORD).foreground());   // x
  Shot(win, "program_editor_code.png");

  // Ctrl+Return, the window's Apply, applies the element as its Apply button does
  QTest::keyClick(code, Qt::Key_Return, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(us->script, taString("if(x > 0) {\n  x = 0; // reset\n}"));
  EXPECT_FALSE(pp->elementEditor()->dirty());
  EXPECT_EQ(code->toPlainText(), "if(x > 0) {\n  x = 0; // reset\n}");

  // a condition is one line: Return breaks nothing, pasted breaks become blanks
  auto* ifel = dynamic_cast<If*>(tree->AddAtCurrent(If::StatTypeDef()));
  ASSERT_NE(ifel, nullptr);
  Pick(ifel);
  iCodeEdit* cond = CodeField("cond");
  ASSERT_NE(cond, nullptr);
  EXPECT_FALSE(cond->multiLine());
  cond->setFocus();
  QTest::keyClicks(cond, "x > 1");
  QTest::keyClick(cond, Qt::Key_Return);
  QTest::keyClicks(cond, " && x < 9");
  EXPECT_EQ(cond->toPlainText(), "x > 1 && x < 9");
  QTest::keyClick(cond, Qt::Key_Return, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(ifel->cond, taString("x > 1 && x < 9"));
}

TEST_F(ProgramEditorTest, ARefreshOfTheTreeKeepsWhatIsTypedInTheElement) {
  auto* us = dynamic_cast<UserScript*>(tree->AddAtCurrent(UserScript::StatTypeDef()));
  ASSERT_NE(us, nullptr);
  Pick(us);
  iCodeEdit* code = CodeField("script");
  ASSERT_NE(code, nullptr);
  code->setPlainText("int kept = 1;");
  ASSERT_TRUE(pp->elementEditor()->dirty());
  // the program changes meanwhile (a variable added from a script, a run ...): the tree is
  // made again, and the element's panel stays as it is, edits and all
  prog->vars.New(1, nullptr, "other")->SetInt(0);
  prog->SigEmitUpdated();
  QTest::qWait(20);
  QApplication::processEvents();
  EXPECT_EQ(pp->elementEditor()->Base(), us);
  ASSERT_EQ(CodeField("script"), code);
  EXPECT_EQ(code->toPlainText(), "int kept = 1;");
  EXPECT_TRUE(pp->elementEditor()->Apply());
  EXPECT_EQ(us->script, taString("int kept = 1;"));
  // an element deleted elsewhere empties the panel
  prog->prog_code.RemoveEl_(us);
  QTest::qWait(20);
  QApplication::processEvents();
  EXPECT_EQ(pp->elementEditor()->Base(), nullptr);
}

TEST_F(ProgramEditorTest, CtrlReturnAppliesTheVariables) {
  Program* train = static_cast<Program*>(lp->programs.FindLeafName_("LeabraTrain"));
  ASSERT_NE(train, nullptr);
  ASSERT_TRUE(win->SelectObject(train));
  auto* ed = qobject_cast<QLineEdit*>(pp->VarEditor("max_epoch"));
  ASSERT_NE(ed, nullptr);
  win->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(win));
  ed->setFocus();
  ed->selectAll();
  QTest::keyClicks(ed, "7");
  ASSERT_TRUE(pp->dirty());
  QTest::keyClick(ed, Qt::Key_Return, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(train->GetVar("max_epoch").toInt(), 7);
  EXPECT_FALSE(pp->dirty());
}

TEST_F(ProgramEditorTest, TheScriptTabSaysItIsGeneratedAndWhereToEdit) {
  auto* us = dynamic_cast<UserScript*>(tree->AddAtCurrent(UserScript::StatTypeDef()));
  ASSERT_NE(us, nullptr);
  us->script = "int shown = 1; // here";
  pp->Refresh();
  QTabWidget* tabs = nullptr;
  QPlainTextEdit* text = nullptr;
  const int script_tab = ScriptTab(tabs, text);
  ASSERT_GE(script_tab, 0);
  EXPECT_TRUE(tabs->tabText(script_tab).contains("generated")) << tabs->tabText(script_tab).toStdString();
  tabs->setCurrentIndex(script_tab);
  QApplication::processEvents();
  QLabel* note = pp->scriptNotice();
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->isVisible());
  EXPECT_TRUE(note->text().contains("Generated")) << note->text().toStdString();
  EXPECT_TRUE(note->text().contains("read-only"));
  EXPECT_TRUE(note->text().contains("Element tab"));
  EXPECT_TRUE(text->isReadOnly());
  EXPECT_TRUE(pp->scriptText().contains("int shown = 1;"));
  // highlighted as the code fields are
  const QTextBlock b = text->document()->findBlock(text->toPlainText().indexOf("int shown"));
  ASSERT_TRUE(b.isValid());
  bool typed = false;
  for (const QTextLayout::FormatRange& r : b.layout()->formats()) typed |= r.format.foreground().color() == QColor(0x8a, 0x22, 0x8a);
  EXPECT_TRUE(typed) << "the type name is not coloured";
  Shot(win, "program_editor_script_tab.png");
}


TEST_F(ProgramEditorTest, ACallsArgumentsAreEditedInTheTree) {
  DataTable* tbl = Table("StdInputData");
  ASSERT_NE(tbl, nullptr);
  ProgVar* tv = prog->vars.New(1, nullptr, "tbl");
  tv->SetObjectType(DataTable::StatTypeDef());
  tv->SetObject(tbl);
  auto* mc = dynamic_cast<MethodCall*>(tree->AddAtCurrent(MethodCall::StatTypeDef()));
  ASSERT_NE(mc, nullptr);
  mc->obj = tv;
  mc->UpdateAfterEdit();
  QTest::qWait(20);
  QApplication::processEvents();
  // the method is chosen among the table's
  Pick(mc);
  taiWidget* mw = pp->elementEditor()->MemberWidget("method");
  ASSERT_NE(mw, nullptr);
  auto* methods = qobject_cast<QComboBox*>(mw->GetRep());
  ASSERT_NE(methods, nullptr) << "the method is not chosen from a list";
  for (const char* m : {"AddRows", "AddBlankRow", "ReadItem"}) EXPECT_GE(methods->findText(m), 0) << m;
  EXPECT_LT(methods->findText("Fly"), 0);
  methods->setCurrentIndex(methods->findText("AddRows"));
  ASSERT_TRUE(pp->elementEditor()->dirty());
  ASSERT_TRUE(pp->elementEditor()->Apply());
  EXPECT_EQ(mc->method, taString("AddRows"));
  ASSERT_EQ(mc->meth_args.size, 1);
  QTest::qWait(20);
  QApplication::processEvents();
  // the argument under its call, picked: its expression in a code field
  QTreeWidgetItem* arg = tree->FindItem(mc->meth_args.FastEl(0));
  ASSERT_NE(arg, nullptr) << "the call's argument is not in the tree";
  EXPECT_EQ(arg->text(0), "n = (default)");
  Pick(mc->meth_args.FastEl(0));
  iCodeEdit* ex = CodeField("expr");
  ASSERT_NE(ex, nullptr);
  win->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(win));
  ex->setFocus();
  QTest::keyClicks(ex, "1 + 2");
  QTest::keyClick(ex, Qt::Key_Return, Qt::ControlModifier);
  QTest::qWait(20);
  QApplication::processEvents();
  EXPECT_EQ(mc->meth_args.FastEl(0)->expr, taString("1 + 2"));
  ASSERT_NE(tree->FindItem(mc->meth_args.FastEl(0)), nullptr);
  EXPECT_EQ(tree->FindItem(mc->meth_args.FastEl(0))->text(0), "n = 1 + 2");
  // nothing but elements goes among the arguments
  ProgEl_List* list = nullptr;
  int idx = -1;
  EXPECT_FALSE(tree->DropTarget(tree->FindItem(mc->meth_args.FastEl(0)), list, idx));
  EXPECT_FALSE(tree->DropTarget(tree->FindItem(mc->meth_args.FastEl(0))->parent(), list, idx));
  // the program runs the call as edited
  const int rows = tbl->rows;
  taMsgCapture cap;
  EXPECT_EQ(prog->Run(), Program::RV_OK) << cap.Last();
  EXPECT_EQ(tbl->rows, rows + 3);
  Shot(win, "program_editor_call_args.png");
}


// the "..." choosers of the program editor: a call's object among the variables of its own
// program, an object variable's value among the objects of its type; and Ctrl+Return, pressed
// once the chooser is gone, applies what was chosen
TEST_F(ProgramEditorTest, ChoosersOfferWhatTheProgramCanUseAndCtrlReturnAppliesTheChoice) {
  ProgVar* v = prog->vars.New(1, nullptr, "net");
  v->SetObjectType(TypeDef::FindGlobalTypeName("LeabraNetwork"));
  prog->SigEmitUpdated();
  auto* mc = dynamic_cast<MethodCall*>(tree->AddAtCurrent(MethodCall::StatTypeDef()));
  ASSERT_NE(mc, nullptr);
  QTest::qWait(20);
  win->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(win));
  // a user's Ctrl+Return: to whatever has the keys in the active window
  auto ctrl_return = [&] {
    EXPECT_EQ(QApplication::activeWindow(), win) << "no window takes the keys after the chooser";
    QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : win;
    QTest::keyClick(to, Qt::Key_Return, Qt::ControlModifier);
    QTest::qWait(20);
  };
  struct Case {
    const char* what;
    std::function<taiWidgetObjPtr*()> field;
    std::string pick;          // chosen in the chooser
    std::string not_offered;   // a name the chooser must not list
    std::function<taBase*()> value;
    taBase* want;
  };
  Network* n0 = net;
  std::vector<Case> cases = {
      {"a call's object, in the Element tab",
       [&] {
         Pick(mc);
         return qobject_cast<taiWidgetObjPtr*>(pp->elementEditor()->MemberWidget("obj"));
       },
       "net", "input_data", [&] { return (taBase*)mc->obj.ptr(); }, v},
      {"an object variable's value, in the variable table",
       [&] {
         EXPECT_TRUE(win->SelectObject(prog));
         QTest::qWait(20);
         return pp->VarObjEditor("net");
       },
       n0->GetName().str(), "StdInputData", [&] { return v->GetObject(); }, n0},
      {"an object variable's value, in its property panel",
       [&] {
         v->SetObject(nullptr);
         EXPECT_TRUE(win->SelectObject(v));
         QTest::qWait(20);
         return qobject_cast<taiWidgetObjPtr*>(win->editor()->MemberWidget("object_val"));
       },
       n0->GetName().str(), "StdInputData", [&] { return v->GetObject(); }, n0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    taiWidgetObjPtr* w = c.field();
    ASSERT_NE(w, nullptr);
    bool offered_other = true, picked = false;
    std::vector<taBase*> listed;
    guitest::WhenModal("", [&](QWidget* d) {
      auto* dlg = qobject_cast<iDialogObjChooser*>(d);
      ASSERT_NE(dlg, nullptr);
      listed = iDialogObjChooser::ObjectsOf(w->Scope(), w->pointee());
      offered_other = dlg->SelectByName(c.not_offered.c_str());
      picked = dlg->SelectByName(c.pick.c_str());
      d->grab().save(QString::fromStdString(guitest::shot_dir + "/chooser_" + std::to_string(&c - &cases[0]) + ".png"));
      dlg->accept();
    });
    w->chooseButton()->click();
    QTest::qWait(30);
    EXPECT_TRUE(picked);
    EXPECT_FALSE(offered_other) << c.not_offered << " is offered";
    for (taBase* o : listed) EXPECT_TRUE(o->InheritsFrom(w->pointee())) << o->GetPathNames();
    ctrl_return();
    EXPECT_EQ(c.value(), c.want);
  }
  // the call's chooser lists the variables of its own program only
  ASSERT_TRUE(win->SelectObject(prog));
  QTest::qWait(20);
  Pick(mc);
  auto* ow = qobject_cast<taiWidgetObjPtr*>(pp->elementEditor()->MemberWidget("obj"));
  ASSERT_NE(ow, nullptr);
  EXPECT_EQ(ow->Scope(), prog);
  for (taBase* o : iDialogObjChooser::ObjectsOf(ow->Scope(), ow->pointee())) EXPECT_EQ(o->GetMyOwner<Program>(), prog);
}

// the variable table's context menu adds a variable or an argument of a kind and removes one;
// each is one undo step
TEST_F(ProgramEditorTest, TheVariableTablesMenuAddsAndRemovesVariables) {
  taProject* tp = taProject::ProjectOf(prog);
  ASSERT_NE(tp, nullptr);
  std::unique_ptr<QMenu> menu(pp->MakeVarMenu(win, -1));
  QMenu* add = SubMenu(menu.get(), "AddVariable");
  ASSERT_NE(add, nullptr);
  ASSERT_NE(SubMenu(menu.get(), "AddArgument"), nullptr);
  QAction* rm = menu->findChild<QAction*>("RemoveVar");
  ASSERT_NE(rm, nullptr);
  EXPECT_FALSE(rm->isEnabled());   // no row under the pointer
  QAction* add_int = nullptr;
  QAction* add_tbl = nullptr;
  for (QAction* a : add->actions()) {
    if (a->objectName() == "int") add_int = a;
    if (a->objectName() == "DataTable*") add_tbl = a;
  }
  ASSERT_NE(add_int, nullptr);
  ASSERT_NE(add_tbl, nullptr);
  menu->popup(pp->mapToGlobal(QPoint(40, 80)));
  QTest::qWait(30);
  add->popup(menu->mapToGlobal(menu->actionGeometry(menu->actions()[0]).topRight()));
  QTest::qWait(50);
  EXPECT_TRUE(win->screen()->grabWindow(0).save(QString::fromStdString(guitest::shot_dir + "/var_table_menu.png")));
  add->hide();
  menu->hide();
  const int steps = tp->undo_mgr.n_undo();
  add_int->trigger();
  add_tbl->trigger();
  QTest::qWait(20);
  ProgVar* a = prog->vars.FindName("new_var");
  ProgVar* b = prog->vars.FindName("new_var_1");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->var_type, ProgVar::T_Int);
  EXPECT_EQ(b->var_type, ProgVar::T_Object);
  EXPECT_EQ(b->object_type, DataTable::StatTypeDef());
  EXPECT_EQ(tp->undo_mgr.n_undo(), steps + 2);
  ASSERT_GE(pp->VarRow("new_var_1"), 0);
  ASSERT_NE(pp->VarObjEditor("new_var_1"), nullptr);   // an object row, with its chooser
  // the row's menu removes its variable
  std::unique_ptr<QMenu> on_row(pp->MakeVarMenu(win, pp->VarRow("new_var")));
  QAction* rm_a = on_row->findChild<QAction*>("RemoveVar");
  ASSERT_NE(rm_a, nullptr);
  EXPECT_EQ(rm_a->text(), "Remove new_var");
  rm_a->trigger();
  QTest::qWait(20);
  EXPECT_EQ(prog->vars.FindName("new_var"), nullptr);
  EXPECT_LT(pp->VarRow("new_var"), 0);
  EXPECT_EQ(tp->undo_mgr.n_undo(), steps + 3);
  // undone: back in its place, then the added ones gone
  ASSERT_TRUE(tp->undo_mgr.Undo());
  QTest::qWait(20);
  EXPECT_NE(prog->vars.FindName("new_var"), nullptr);
  ASSERT_TRUE(tp->undo_mgr.Undo());
  ASSERT_TRUE(tp->undo_mgr.Undo());
  QTest::qWait(20);
  EXPECT_EQ(prog->vars.FindName("new_var"), nullptr);
  EXPECT_EQ(prog->vars.FindName("new_var_1"), nullptr);
  EXPECT_LT(pp->VarRow("new_var"), 0);
  // an argument goes among the arguments
  ProgVar* arg = pp->AddVar(true, ProgVar::T_Real);
  ASSERT_NE(arg, nullptr);
  EXPECT_EQ(prog->args.FindName(arg->name), arg);
}

// the Script tab shows the script of the elements as they are now: an edit applied in the
// Element tab is in it the next time it is shown
TEST_F(ProgramEditorTest, TheScriptTabShowsTheScriptOfTheEditedElements) {
  QTabWidget* tabs = nullptr;
  QPlainTextEdit* text = nullptr;
  const int script_tab = ScriptTab(tabs, text);
  ASSERT_GE(script_tab, 0);
  auto* us = dynamic_cast<UserScript*>(tree->AddAtCurrent(UserScript::StatTypeDef()));
  ASSERT_NE(us, nullptr);
  Pick(us);
  iCodeEdit* code = CodeField("script");
  ASSERT_NE(code, nullptr);
  code->setPlainText("int first = 1;");
  ASSERT_TRUE(pp->elementEditor()->Apply());
  tabs->setCurrentIndex(script_tab);
  QTest::qWait(20);
  EXPECT_TRUE(pp->scriptText().contains("int first = 1;")) << pp->scriptText().toStdString();
  // a second element, and the first edited again
  auto* us2 = dynamic_cast<UserScript*>(tree->AddAtCurrent(UserScript::StatTypeDef()));
  ASSERT_NE(us2, nullptr);
  Pick(us2);
  CodeField("script")->setPlainText("int second = 2;");
  ASSERT_TRUE(pp->elementEditor()->Apply());
  Pick(us);
  CodeField("script")->setPlainText("int first = 10;");
  ASSERT_TRUE(pp->elementEditor()->Apply());
  tabs->setCurrentIndex(script_tab);
  QTest::qWait(20);
  EXPECT_TRUE(pp->scriptText().contains("int first = 10;")) << pp->scriptText().toStdString();
  EXPECT_TRUE(pp->scriptText().contains("int second = 2;")) << pp->scriptText().toStdString();
  EXPECT_FALSE(pp->scriptText().contains("int first = 1;"));
  Shot(win, "program_editor_script_regenerated.png");
}

// a new for loop runs as it comes: it declares its own counter (two of them side by side too)
TEST_F(ProgramEditorTest, ANewForLoopRunsAsItComes) {
  ASSERT_FALSE(prog->HasVar("i"));
  auto* f1 = dynamic_cast<ForLoop*>(tree->AddAtCurrent(ForLoop::StatTypeDef()));
  ASSERT_NE(f1, nullptr);
  tree->setCurrentItem(tree->topLevelItem(1));
  auto* f2 = dynamic_cast<ForLoop*>(tree->AddAtCurrent(ForLoop::StatTypeDef()));
  ASSERT_NE(f2, nullptr);
  ProgVar* sum = prog->vars.New(1, nullptr, "sum");
  sum->SetInt(0);
  auto* body = static_cast<UserScript*>(f1->loop_code.New(1, UserScript::StatTypeDef()));
  body->script = "sum += i;";
  taMsgCapture cap;
  EXPECT_EQ(prog->Run(), Program::RV_OK) << cap.Last();
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  EXPECT_EQ(prog->GetVar("sum").toInt(), 45);   // 0 + 1 + ... + 9
}

}  // namespace
