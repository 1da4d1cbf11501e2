/*
 * Shows one program for running and editing, and follows it through signals. Each argument and
 * variable gets a table row with an editor; edits stay there, flagged by dirty_, until Apply
 * writes them or Revert loads the stored values again. A button press goes through Call, which
 * applies pending edits, calls the program and ends in Refresh. Signals from the program are
 * gathered into one queued Refresh. Two rules hold this together: a table row and its index in
 * vars_ are the same number, and loading_ is set while code fills the editors, so that loading
 * does not count as editing.
 */
#include "iProgramPanel.h"
#include "DynEnumType.h"
#include "ProgEl.h"
#include "ProgEl_List.h"
#include "ProgVar.h"
#include "Program.h"
#include "TypeDef.h"
#include "iProgramEditor.h"
#include "iPropertyEditor.h"
#include "iToolBoxDock.h"
#include "iToolBoxDockViewer.h"
#include "ToolBoxRegistrar.h"
#include "ZscHighlighter.h"
#include "taProject.h"
#include "taiWidgetObjPtr.h"
#include "taMisc.h"
#include "taiMisc.h"
#include "taiQt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBox>
#include <QVBoxLayout>

#include <memory>

namespace {
// Every state without a case of its own, NOT_INIT among them, gets the "not initialised" text.
const char* StateName(int st) {
  switch (st) {
    case Program::DONE: return "done: ready to run";
    case Program::INIT: return "initialising";
    case Program::RUN: return "running";
    case Program::STOP: return "stopped: Run or Step goes on";
    default: return "not initialised: Init first (Run does it too)";
  }
}
}  // namespace

// Null until some library sets it; Call tests the pointer before using it, so a panel works
// without the hook.
bool (*iProgramPanel::init_before_run)(Program* prog) = nullptr;

// The widgets are made before the closing SetProgram(nullptr), because that call already writes to
// the title, state line, buttons, table, tree and script text.
iProgramPanel::iProgramPanel(QWidget* parent) : QWidget(parent) {
  setObjectName("iProgramPanel");
  auto* lay = new QVBoxLayout(this);
  title_ = taiMisc::MakeTitleLabel(this);
  lay->addWidget(title_);

  auto* bar = new QHBoxLayout;
  // The lambda keeps the pointer nm, not a copy of the text, so mk must be given string literals
  // or other text that outlives the button. The object name is "Prog" plus nm, for example
  // "ProgInit", which is how button() finds it again.
  auto mk = [this, bar](const char* nm, const char* tip) {
    auto* b = new QPushButton(nm, this);
    b->setObjectName(QString("Prog") + nm);
    b->setToolTip(tip);
    bar->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, nm] { Call(nm); });
    return b;
  };
  init_ = mk("Init", "initialise the program (its init code): the standard train program initialises the weights, asking first when they are not fresh");
  run_ = mk("Run", "run the program to its end");
  step_ = mk("Step", "run until the first program this one calls has run once (an epoch of a train program), then stop");
  stop_ = mk("Stop", "stop the running programs between two statements");
  bar->addSpacing(12);
  bar->addWidget(new QLabel("State:", this));
  state_ = new QLabel(this);
  state_->setObjectName("ProgRunState");
  // a long reason takes the room there is (its tool tip has all of it), never the panel's width
  state_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  state_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  bar->addWidget(state_, 1);
  lay->addLayout(bar);

  auto* split = new QSplitter(Qt::Vertical, this);
  // the variables: name, value, type; the description as tool tip
  auto* vars_box = new QWidget(split);
  auto* vlay = new QVBoxLayout(vars_box);
  vlay->setContentsMargins(0, 0, 0, 0);
  var_table_ = new QTableWidget(0, 3, vars_box);
  var_table_->setObjectName("ProgVars");
  var_table_->setHorizontalHeaderLabels({"Variable", "Value", "Type"});
  var_table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  var_table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  var_table_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  var_table_->verticalHeader()->hide();
  var_table_->setSelectionMode(QAbstractItemView::NoSelection);
  var_table_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(var_table_, &QWidget::customContextMenuRequested, this, &iProgramPanel::VarMenu);
  vlay->addWidget(var_table_);
  auto* vbar = new QHBoxLayout;
  vbar->addStretch(1);
  apply_ = new QPushButton("Apply", vars_box);
  apply_->setObjectName("VarsApply");
  revert_ = new QPushButton("Revert", vars_box);
  revert_->setObjectName("VarsRevert");
  vbar->addWidget(apply_);
  vbar->addWidget(revert_);
  vlay->addLayout(vbar);
  connect(apply_, &QPushButton::clicked, this, [this] { Apply(); });
  connect(revert_, &QPushButton::clicked, this, &iProgramPanel::Revert);

  // the element tree beside the picked element's panel and the script text
  auto* lower = new QSplitter(Qt::Horizontal, split);
  tree_ = new iProgramEditor(lower);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tree_, &QWidget::customContextMenuRequested, this, &iProgramPanel::TreeMenu);
  // The signal also passes the previous item; the lambda takes just the new current one, which is
  // null when the tree loses its current item.
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* it) { ShowElement(it); });
  lower_ = new QTabWidget(lower);
  el_editor_ = new iPropertyEditor(lower_);
  el_editor_->setObjectName("ElementEditor");
  // the script is made from the elements: it says so, and where its code is edited
  auto* script_page = new QWidget(lower_);
  auto* slay = new QVBoxLayout(script_page);
  slay->setContentsMargins(2, 2, 2, 2);
  script_notice_ = new QLabel(
      "Generated from the program's elements (read-only). To change it, edit the elements in the tree at "
      "the left: pick one and edit it in the Element tab, or add one from the tree's context menu (Add "
      "Element) or the Toolbox. Code of your own goes into a script element (Statements > script).",
      script_page);
  script_notice_->setObjectName("ScriptNotice");
  script_notice_->setWordWrap(true);
  script_notice_->setStyleSheet("background: #fff6d5; border: 1px solid #e0c870; padding: 4px;");
  slay->addWidget(script_notice_);
  script_ = new QPlainTextEdit(script_page);
  script_->setObjectName("ScriptText");
  script_->setReadOnly(true);
  script_->setLineWrapMode(QPlainTextEdit::NoWrap);
  script_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  new ZscHighlighter(script_->document());
  slay->addWidget(script_, 1);
  lower_->addTab(el_editor_, "Element");
  lower_->addTab(script_page, "Script (generated, read-only)");
  // an element applied in the Element tab tells its own panels, not the program: the text
  // is made anew each time the tab is shown
  connect(lower_, &QTabWidget::currentChanged, this, [this, script_page](int i) {
    if (lower_->widget(i) == script_page) UpdateScript();
  });
  lower->setStretchFactor(0, 1);
  lower->setStretchFactor(1, 1);
  split->addWidget(vars_box);
  split->addWidget(lower);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 1);
  lay->addWidget(split, 1);
  // A null program gets past the early return in SetProgram, so this puts the widgets into their
  // "(no program)" state.
  SetProgram(nullptr);
}

// The program may outlive the panel, so it must not keep a client that is gone.
iProgramPanel::~iProgramPanel() {
  if (prog_) prog_->RemoveSigClient(this);
}

// Setting the same program again does nothing and so keeps unapplied edits; setting null does the
// whole reset. The old program is left before prog_ is overwritten, as its pointer is needed for
// that. Edits not yet applied to the old program are dropped: dirty_ is cleared before Refresh,
// which would otherwise leave the values alone.
void iProgramPanel::SetProgram(Program* prog) {
  if (prog_ == prog && prog) return;
  if (prog_) prog_->RemoveSigClient(this);
  prog_ = prog;
  if (prog_) prog_->AddSigClient(this);
  tree_->SetProgram(prog_);
  el_editor_->SetObject(nullptr);
  dirty_ = false;
  BuildVars();
  Refresh();
}

QPushButton* iProgramPanel::button(const char* name) const {
  return findChild<QPushButton*>(QString("Prog") + name);
}

QString iProgramPanel::runState() const { return state_->text(); }
QString iProgramPanel::scriptText() const { return script_->toPlainText(); }

// The first match counts, and arguments come before variables in vars_, so an argument hides a
// variable of the same name. The name compared is the variable's own, without the "(argument)" the
// table adds.
int iProgramPanel::VarRow(const taString& name) const {
  for (size_t i = 0; i < vars_.size(); ++i)
    if (vars_[i].var->name == name) return (int)i;
  return -1;
}

QWidget* iProgramPanel::VarEditor(const taString& name) const {
  const int r = VarRow(name);
  return r < 0 ? nullptr : vars_[r].ed;
}

// Makes the rows anew in two passes: first an editor per variable, chosen by its type, then
// LoadVar for the values. The table owns the cell widgets, so setting its row count to 0 deletes
// the old editors; vars_ holds bare pointers to them and is emptied along with it.
void iProgramPanel::BuildVars() {
  loading_ = true;
  vars_.clear();
  var_table_->setRowCount(0);
  if (!prog_) {
    loading_ = false;
    return;
  }
  // Arguments first, then variables, the flag telling them apart. With 2 arguments and 3
  // variables, rows 0 and 1 are arguments and rows 2 to 4 variables.
  std::vector<std::pair<ProgVar*, bool>> all;
  for (int i = 0; i < prog_->args.size; ++i) all.push_back({prog_->args.FastEl(i), true});
  for (int i = 0; i < prog_->vars.size; ++i) all.push_back({prog_->vars.FastEl(i), false});
  var_table_->setRowCount((int)all.size());
  for (size_t r = 0; r < all.size(); ++r) {
    ProgVar* v = all[r].first;
    auto* nm = new QTableWidgetItem(toQ(v->name) + (all[r].second ? "  (argument)" : ""));
    nm->setFlags(Qt::ItemIsEnabled);
    nm->setToolTip(taiMisc::ToolTipPreProcess(v->desc));
    var_table_->setItem((int)r, 0, nm);
    auto* ty = new QTableWidgetItem(toQ(v->GetTypeName()));
    ty->setFlags(Qt::ItemIsEnabled);
    var_table_->setItem((int)r, 2, ty);
    QWidget* ed = nullptr;
    taiWidgetObjPtr* obj_w = nullptr;
    // A read-only variable gets a disabled editor, and Apply skips disabled editors, so the
    // enabled state is what protects the value.
    const bool ro = v->HasVarFlag(ProgVar::CTRL_READ_ONLY);
    switch (v->var_type) {
      case ProgVar::T_Bool: {
        auto* cb = new QCheckBox(var_table_);
        // toggled is also emitted when code calls setChecked, so this connection relies on
        // loading_ to stay quiet during a load. The combo box's activated and the line edit's
        // textEdited come from the user alone.
        connect(cb, &QCheckBox::toggled, this, [this] { Changed(); });
        ed = cb;
        break;
      }
      case ProgVar::T_HardEnum:
      case ProgVar::T_DynEnum: {
        auto* cb = new QComboBox(var_table_);
        if (v->var_type == ProgVar::T_HardEnum && v->hard_enum_type) {
          v->hard_enum_type->FillEnumVals();
          for (const EnumDef& e : v->hard_enum_type->enum_vals) cb->addItem(toQ(e.name));
        } else if (DynEnumType* dt = v->dyn_enum_val.enum_type.ptr()) {
          // A dynamic enum without a type leaves the box empty; its index is then -1 and Apply
          // passes over it.
          for (int i = 0; i < dt->enums.size; ++i) cb->addItem(toQ(dt->enums.FastEl(i)->name));
        }
        connect(cb, QOverload<int>::of(&QComboBox::activated), this, [this] { Changed(); });
        ed = cb;
        break;
      }
      case ProgVar::T_Object: {
        // the property panel's pointer chooser, on the objects of the variable's type
        static TypeDef* const ref_t = ProgVar::StatTypeDef()->FindMemberName("object_val")->type;
        // The panel is handed over as the chooser's host, so no signal is connected here as for
        // the other editors: the choice is reported through Changed(taiWidget*).
        obj_w = new taiWidgetObjPtr(ref_t, this, nullptr, var_table_, 0);
        obj_w->SetPointee(v->object_type);
        ed = obj_w->GetRep();
        obj_w->setParent(ed);   // goes with its row
        break;
      }
      default: {
        auto* le = new QLineEdit(var_table_);
        connect(le, &QLineEdit::textEdited, this, [this] { Changed(); });
        ed = le;
        break;
      }
    }
    ed->setObjectName(toQ("var_" + v->name));
    ed->setEnabled(!ro);
    ed->setToolTip(taiMisc::ToolTipPreProcess(v->desc));
    var_table_->setCellWidget((int)r, 1, ed);
    vars_.push_back({v, ed, obj_w});
  }
  for (const VarRowInfo& r : vars_) LoadVar(r);
  loading_ = false;
  apply_->setEnabled(false);
  revert_->setEnabled(false);
}

// The kind of editor decides how the value is shown. Callers set loading_ around it.
void iProgramPanel::LoadVar(const VarRowInfo& r) {
  ProgVar* v = r.var;
  if (auto* cb = qobject_cast<QCheckBox*>(r.ed)) {
    cb->setChecked(v->bool_val);
  } else if (auto* co = qobject_cast<QComboBox*>(r.ed)) {
    taString cur = v->var_type == ProgVar::T_HardEnum ? v->GetVar().toString() : v->dyn_enum_val.NameVal();
    // findText gives -1 when the stored name is not among the items; the box then shows no choice,
    // and Apply leaves the variable as it is instead of writing the first item.
    co->setCurrentIndex(co->findText(toQ(cur)));
  } else if (r.obj_w) {
    // The object type can have changed since the row was made, so the chooser is given the current
    // one before it shows the value.
    r.obj_w->SetPointee(v->object_type);
    r.obj_w->GetImage(&v->object_val);
  } else if (auto* le = qobject_cast<QLineEdit*>(r.ed)) {
    le->setText(toQ(v->GetVar().toString()));
  }
}

// An empty style sheet takes the tint away again and gives the editor its normal look back.
void iProgramPanel::MarkRefused(int row, bool refused) {
  QWidget* ed = vars_[row].ed;
  ed->setStyleSheet(refused ? "background: #f4c7c3;" : "");
}

taiWidgetObjPtr* iProgramPanel::VarObjEditor(const taString& name) const {
  const int r = VarRow(name);
  return r < 0 ? nullptr : vars_[r].obj_w;
}

taBase* iProgramPanel::Base() const { return prog_; }
TypeDef* iProgramPanel::GetRootTypeDef() const { return prog_ ? prog_->GetTypeDef() : nullptr; }
// Chooser edits join the same path as edits in the other editors.
void iProgramPanel::Changed(taiWidget*) { Changed(); }

// Marks the variables as edited, which also keeps Refresh from loading stored values over what was
// typed.
void iProgramPanel::Changed() {
  if (loading_) return;
  dirty_ = true;
  apply_->setEnabled(true);
  revert_->setEnabled(true);
}

namespace {
// The value as text, for comparing before and after an Apply and for warnings. An object variable
// is given by the path of its object, so pointing it at another object shows as a change.
taString VarValue(const ProgVar* v) {
  if (v->var_type != ProgVar::T_Object) return v->GetVar().toString();
  const taBase* o = v->GetObject();
  return o ? o->GetPath() : taString("NULL");
}
}  // namespace

// Writes row by row, and a refusal does not stop the rest. With three edited rows of which the
// second is refused, the first and third are written, the second keeps its text and its tint,
// dirty_ stays true and the result is false. Without a program nothing is written and the result
// is false too.
bool iProgramPanel::Apply() {
  if (!prog_) return false;
  // one undo step, taken before anything is written; dropped again when nothing changed
  std::vector<taString> was;
  // The old values go in by row, so was[r] belongs to vars_[r]; the loop after the writing
  // compares them by that index.
  for (const VarRowInfo& r : vars_) was.push_back(VarValue(r.var));
  taProject* prj = taProject::ProjectOf(prog_);
  // SaveUndo comes last in the condition, so a step is made only for real edits in a program that
  // belongs to a project. step then tells whether there is one to name or cancel below.
  const bool step = dirty_ && prj && prj->undo_mgr.SaveUndo(prog_, "Apply ProgVar");
  int refused = 0;
  for (size_t r = 0; r < vars_.size(); ++r) {
    ProgVar* v = vars_[r].var;
    QWidget* ed = vars_[r].ed;
    if (!ed->isEnabled()) continue;
    if (taiWidgetObjPtr* ow = vars_[r].obj_w) {
      taString err;
      ow->SetPointee(v->object_type);
      // Fetched before GetValue so that the warning can name the object that was picked, not the
      // one the variable keeps.
      taBase* chosen = ow->GetObj();
      const bool ok = ow->GetValue(&v->object_val, err);
      MarkRefused((int)r, !ok);
      if (!ok) {
        ++refused;
        taMisc::Warning("Program", prog_->name + ":", "the variable", v->name, "(" + v->GetTypeName() + ")",
                        "cannot point at " + (chosen ? chosen->GetPathNames() : taString("NULL")) + ":", err,
                        "-- it keeps " + VarValue(v).quoted());
      }
      continue;
    }
    Variant val;
    if (auto* cb = qobject_cast<QCheckBox*>(ed)) val = Variant(cb->isChecked());
    else if (auto* co = qobject_cast<QComboBox*>(ed)) {
      // No choice means nothing to write; it does not count as a refusal.
      if (co->currentIndex() < 0) continue;
      val = Variant(fromQ(co->currentText()));
    } else if (auto* le = qobject_cast<QLineEdit*>(ed)) val = Variant(fromQ(le->text()));
    bool ok = true;
    // The name is looked up first and set only when the enum type has it. The comma expression
    // turns the set into true, so ok is false for a missing type or an unknown name, and the
    // variable is then untouched.
    if (v->var_type == ProgVar::T_DynEnum) ok = v->dyn_enum_val.enum_type.ptr() &&
                                               v->dyn_enum_val.enum_type.ptr()->FindNameIdx(val.toString()) >= 0 &&
                                               (v->SetDynEnumName(val.toString()), true);
    else ok = v->SetVar(val);
    MarkRefused((int)r, !ok);
    if (!ok) {
      ++refused;
      taMisc::Warning("Program", prog_->name + ":", "the variable", v->name, "(" + v->GetTypeName() + ")",
                      "cannot take the value", val.toString().quoted(), "-- it keeps", v->GetVar().toString().quoted());
    }
  }
  if (step) {
    std::vector<taString> changed;   // the step is named after them: "LeabraTrain: max_epoch"
    for (size_t r = 0; r < vars_.size(); ++r)
      if (VarValue(vars_[r].var) != was[r]) changed.push_back(vars_[r].var->name);
    // Edits that end at the old values, such as 10 changed to 20 and back to 10, leave changed
    // empty, and the step saved above is taken back.
    if (changed.empty()) prj->undo_mgr.CancelLastStep();
    else prj->undo_mgr.SetLastStepText(iPropertyEditor::UndoStepText(prog_->GetName(), changed));
  }
  // Refused values remain pending: the buttons stay enabled, and since dirty_ is set before the
  // update signal goes out, the Refresh that follows does not overwrite the refused text.
  dirty_ = refused > 0;
  apply_->setEnabled(dirty_);
  revert_->setEnabled(dirty_);
  prog_->SigEmitUpdated();
  // Loads the values back so that the editors show them as the variables now hold them, which may
  // be written differently from what was typed.
  if (!dirty_) Revert();
  return refused == 0;
}

// Also clears the marks of refused values. loading_ must be set around the loop, since loading a
// check box emits toggled and would set dirty_ again.
void iProgramPanel::Revert() {
  loading_ = true;
  for (size_t r = 0; r < vars_.size(); ++r) {
    LoadVar(vars_[r]);
    MarkRefused((int)r, false);
  }
  loading_ = false;
  dirty_ = false;
  apply_->setEnabled(false);
  revert_->setEnabled(false);
}

// Clearing refresh_pending_ first makes a queued Refresh do nothing when this one was called
// directly in the meantime.
void iProgramPanel::Refresh() {
  refresh_pending_ = false;
  title_->setText(prog_ ? toQ("Program: " + prog_->GetDisplayName()) : QString("(no program)"));
  const bool running = prog_ && prog_->IsRunning();
  // how the last Init or Run ended, when it said something: a failure in place of "done"
  taString st = prog_ ? taString(StateName(prog_->run_state)) : taString();
  const taString note = prog_ && !running ? prog_->EndNote() : taString();
  // A note starting with "warning: " is added to the state, as in "done: ready to run -- warning:
  // ..."; another non-empty note replaces the state text. While the program runs, the note is left
  // out.
  if (note.startsWith("warning: ")) st += " -- " + note;
  else if (!note.empty()) st = note;
  // The label gets at most 160 characters; the tool tip keeps the full text.
  state_->setText(toQ(taMisc::StringMaxLen(st, 160)));
  state_->setToolTip(toQ(st));
  init_->setEnabled(prog_ && !running);
  run_->setEnabled(prog_ && !running);
  step_->setEnabled(prog_ && !running);
  stop_->setEnabled(running);
  if (!prog_) {
    script_->clear();
    return;
  }
  // a variable added or removed changes the rows; values follow while nothing is edited
  int n = prog_->args.size + prog_->vars.size;
  // A different count means rows are missing or stale, so they are made anew. With the same count
  // the values are just loaded again, unless there are edits to keep.
  if (n != (int)vars_.size()) BuildVars();
  else if (!dirty_) Revert();
  UpdateScript();
}

// GenScript must run before the two texts are read, or they would show the elements as they were.
// The text is set only when it differs, because setPlainText throws away the cursor and selection.
void iProgramPanel::UpdateScript() {
  if (!prog_) {
    script_->clear();
    return;
  }
  prog_->GenScript();
  const QString txt = "// init code\n" + toQ(prog_->init_script()) + "\n// run code\n" + toQ(prog_->main_script());
  if (txt != script_->toPlainText()) script_->setPlainText(txt);
}

// Takes the button's name as the command. Pending edits are applied first, and a refused value
// drops the call, so the program does not run with a value other than the one on screen.
void iProgramPanel::Call(const char* what) {
  if (!prog_) return;
  // values typed but not applied are what the user means to run with
  if (dirty_ && !Apply()) return;
  const taString w = what;
  // The panel may get another program, or lose this one, before the call returns. p keeps the one
  // that was started, and the closing test compares the pointers without using p, so Refresh runs
  // only if it is still shown.
  Program* p = prog_;
  state_->setText(w == "Init" ? StateName(Program::INIT) : w == "Stop" ? state_->text() : StateName(Program::RUN));
  // Set by hand because Refresh comes after the call: a second Init, Run or Step cannot be pressed
  // meanwhile, while Stop can.
  init_->setEnabled(false);
  run_->setEnabled(false);
  step_->setEnabled(false);
  stop_->setEnabled(w != "Stop");
  bool go = true;
  // The hook is asked only for a Run or Step of a program that has been initialised; one in
  // NOT_INIT is left out, as running it does the Init anyway.
  if ((w == "Run" || w == "Step") && p->run_state != Program::NOT_INIT && init_before_run && init_before_run(p)) {
    state_->setText(StateName(Program::INIT));
    // Both the return value and the end note are looked at: an Init that returns RV_OK but leaves
    // a note starting with "Init failed" also keeps the Run or Step from starting.
    go = p->Init() == Program::RV_OK && !p->EndNote().startsWith("Init failed");
    if (go) state_->setText(StateName(Program::RUN));
  }
  if (!go) {
    // the Init said why it failed: the state line keeps it
  } else if (w == "Init") {
    p->Init();
  } else if (w == "Run") {
    p->Run();
  } else if (w == "Step") {
    p->Step();
  } else if (w == "Stop") {
    p->Stop();
  }
  if (prog_ == p) Refresh();
}

// A list has no panel of its own: picking one empties the element editor and leaves the current
// tab as it is, while picking an element brings its tab to the front.
void iProgramPanel::ShowElement(QTreeWidgetItem* item) {
  taBase* obj = tree_->ItemIsList(item) ? nullptr : tree_->ItemObject(item);
  el_editor_->SetObject(obj);
  if (obj) lower_->setCurrentWidget(el_editor_);
}

bool iProgramPanel::DeleteCurrent() {
  QTreeWidgetItem* it = tree_->currentItem();
  auto* el = tree_->ItemIsList(it) ? nullptr : dynamic_cast<ProgEl*>(tree_->ItemObject(it));
  auto* list = el ? dynamic_cast<ProgEl_List*>(el->GetOwner()) : nullptr;
  if (!list) return false;
  // The editor lets go of the element before it is removed, so it does not hold on to an object
  // that may be deleted.
  el_editor_->SetObject(nullptr);
  const bool stepped = taProject::SaveUndoOf(list, "Delete " + el->GetDisplayName());
  if (!list->RemoveEl_(el)) {
    // The undo step has to be saved before the removal, so a removal that fails must take it back.
    if (stepped) taProject::ProjectOf(list)->undo_mgr.CancelLastStep();
    return false;
  }
  tree_->Refresh();
  return true;
}

bool iProgramPanel::MoveCurrent(int delta) {
  QTreeWidgetItem* it = tree_->currentItem();
  auto* el = tree_->ItemIsList(it) ? nullptr : dynamic_cast<ProgEl*>(tree_->ItemObject(it));
  auto* list = el ? dynamic_cast<ProgEl_List*>(el->GetOwner()) : nullptr;
  if (!list) return false;
  // Both ends are checked before the undo step is saved, so a refused move leaves none behind. In
  // a list of 3, moving index 2 by +1 gives 3 and is refused; moving index 1 by +1 gives 2 and is
  // done.
  const int from = list->FindEl_(el), to = from + delta;
  if (from < 0 || to < 0 || to >= list->size) return false;
  taProject::SaveUndoOf(list, "Move " + el->GetTypeDef()->name);
  list->MoveIdx(from, to);
  tree_->Refresh();
  return true;
}

QMenu* iProgramPanel::MakeTreeMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  if (!prog_) return menu;
  QMenu* add = menu->addMenu("Add Element");
  add->setObjectName("AddElement");
  // every kind of element, by the toolbox's sections (its categories), as its buttons name them
  iToolBoxDockViewer content;
  // The viewer is filled only to read its sections and goes away on return. The actions therefore
  // capture the type, never an item or section of it.
  ToolBoxRegistrar::FillToolBoxAll(&content);
  for (int s = 0; s < content.n_sections(); ++s) {
    const iToolBoxDockViewer::Section* sec = content.GetSection(s);
    QMenu* sm = add->addMenu(toQ(sec->name));
    sm->setObjectName(toQ(sec->name));
    sm->setToolTipsVisible(true);
    for (const auto& it : sec->items) {
      if (it.separator) {
        sm->addSeparator();
        continue;
      }
      TypeDef* td = it.type;
      if (!td) continue;
      // Button labels may be broken over lines, which a menu entry cannot use, so breaks become
      // blanks. The type's name follows in brackets when the label differs from it.
      QString label = iToolBoxButton::LabelOf(td).replace('\n', ' ');
      if (label != toQ(td->name)) label += "  (" + toQ(td->name) + ")";
      QAction* a = sm->addAction(label, this, [this, td] { tree_->AddAtCurrent(td); });
      a->setObjectName(toQ(td->name));
      if (!td->desc.empty()) a->setToolTip(taiMisc::ToolTipPreProcess(td->desc));
    }
  }
  // Fixed when the menu is made, so the current item must be set before; TreeMenu does that.
  const bool on_el = tree_->currentItem() && !tree_->ItemIsList(tree_->currentItem());
  menu->addSeparator();
  menu->addAction("Move Up", this, [this] { MoveCurrent(-1); })->setEnabled(on_el);
  menu->addAction("Move Down", this, [this] { MoveCurrent(1); })->setEnabled(on_el);
  menu->addAction("Delete", this, [this] { DeleteCurrent(); })->setEnabled(on_el);
  return menu;
}

void iProgramPanel::TreeMenu(const QPoint& pos) {
  if (!prog_) return;
  // The menu's actions work on the current item, so the item under the mouse is made current
  // first. A click on empty space keeps the item picked before.
  if (QTreeWidgetItem* at = tree_->itemAt(pos)) tree_->setCurrentItem(at);
  std::unique_ptr<QMenu> menu(MakeTreeMenu(this));
  menu->exec(tree_->viewport()->mapToGlobal(pos));
}

QMenu* iProgramPanel::MakeVarMenu(QWidget* parent, int row) {
  auto* menu = new QMenu(parent);
  if (!prog_) return menu;
  // the kinds a variable of the table is edited as; an object variable by the usual types
  struct Kind {
    const char* label;
    int var_type;
    const char* obj_type;
  };
  static const Kind kinds[] = {
      {"int", ProgVar::T_Int, nullptr},          {"real", ProgVar::T_Real, nullptr},
      {"String", ProgVar::T_String, nullptr},    {"bool", ProgVar::T_Bool, nullptr},
      {"Network*", ProgVar::T_Object, "Network"}, {"Layer*", ProgVar::T_Object, "Layer"},
      {"DataTable*", ProgVar::T_Object, "DataTable"}, {"Program*", ProgVar::T_Object, "Program"},
      {"taBase* (any object)", ProgVar::T_Object, "taBase"},
  };
  for (bool arg : {false, true}) {
    QMenu* sub = menu->addMenu(arg ? "Add Argument" : "Add Variable");
    sub->setObjectName(arg ? "AddArgument" : "AddVariable");
    for (const Kind& k : kinds) {
      // An object kind whose type is not known by name is left out of the menu.
      TypeDef* ot = k.obj_type ? TypeDef::FindGlobalTypeName(k.obj_type) : nullptr;
      if (k.obj_type && !ot) continue;
      QAction* a = sub->addAction(k.label, this, [this, arg, k, ot] { AddVar(arg, k.var_type, ot); });
      a->setObjectName(k.label);
    }
  }
  menu->addSeparator();
  ProgVar* v = row >= 0 && row < (int)vars_.size() ? vars_[row].var : nullptr;
  // The action holds the variable, not the row number, so it does not depend on the rows staying
  // as they are.
  QAction* rm = menu->addAction(v ? toQ("Remove " + v->name) : QString("Remove"), this, [this, v] { RemoveVar(v); });
  rm->setObjectName("RemoveVar");
  rm->setEnabled(v != nullptr);
  return menu;
}

// Null, with the undo step taken back, when the list makes no variable. The type and flags are set
// before UpdateAfterEdit and the signal, so that those see the finished variable.
ProgVar* iProgramPanel::AddVar(bool arg, int var_type, TypeDef* object_type) {
  if (!prog_) return nullptr;
  ProgVar_List& list = arg ? prog_->args : prog_->vars;
  // a name the program does not use yet
  taString nm = arg ? "new_arg" : "new_var";
  // Tries new_var, then new_var_1, new_var_2 and so on: with new_var and new_var_1 taken, the loop
  // ends at new_var_2.
  for (int i = 1; prog_->FindVarName(nm); ++i) nm = (arg ? "new_arg_" : "new_var_") + taString(i);
  const bool stepped = taProject::SaveUndoOf(&list, arg ? "New Argument " + nm : "New Variable " + nm);
  ProgVar* v = list.New(1, nullptr, nm);
  if (!v) {
    if (stepped) taProject::ProjectOf(&list)->undo_mgr.CancelLastStep();
    return nullptr;
  }
  v->var_type = (ProgVar::VarType)var_type;
  // Without a given type the variable may point at any taBase object.
  if (var_type == ProgVar::T_Object) v->SetObjectType(object_type ? object_type : taBase::StatTypeDef());
  v->SetVarFlag(ProgVar::CTRL_PANEL | ProgVar::SAVE_VAL);
  v->UpdateAfterEdit();
  prog_->SigEmitUpdated();
  Refresh();
  return v;
}

bool iProgramPanel::RemoveVar(ProgVar* v) {
  if (!prog_ || !v) return false;
  auto* list = dynamic_cast<ProgVar_List*>(v->GetOwner());
  // Only variables in this program's own two lists are removed; one owned by any other list is
  // refused before an undo step is made.
  if (!list || (list != &prog_->args && list != &prog_->vars)) return false;
  const bool stepped = taProject::SaveUndoOf(list, "Delete " + v->name);
  if (!list->RemoveEl(v)) {
    if (stepped) taProject::ProjectOf(list)->undo_mgr.CancelLastStep();
    return false;
  }
  prog_->SigEmitUpdated();
  Refresh();
  return true;
}

void iProgramPanel::VarMenu(const QPoint& pos) {
  if (!prog_) return;
  // rowAt gives -1 below the last row; the menu then still offers the adding of variables, with
  // Remove disabled.
  std::unique_ptr<QMenu> menu(MakeVarMenu(this, var_table_->rowAt(pos.y())));
  menu->exec(var_table_->viewport()->mapToGlobal(pos));
}

bool iProgramPanel::ApplyEdits() {
  bool ok = true;
  if (el_editor_->dirty()) ok = el_editor_->Apply() && ok;
  // Apply stands before "&& ok" so that the variables are written even when the element's edits
  // were refused.
  if (dirty_) ok = Apply() && ok;
  return ok;
}

// A burst of signals leads to one Refresh, run once control is back in the event loop. The timer
// is bound to this, so it does not fire on a deleted panel.
void iProgramPanel::SigLinkRecv(taSigLink*, int sls, void*, void*) {
  if (sls == SLS_ITEM_DELETING || refresh_pending_) return;
  refresh_pending_ = true;
  QTimer::singleShot(0, this, [this] { if (refresh_pending_) Refresh(); });
}

void iProgramPanel::SigLinkDestroying(taSigLink* dl) {
  if (dl && dl->data() == prog_) {
    // Cleared directly instead of through SetProgram, which would call RemoveSigClient on a
    // program being destroyed. The rows go too, as they point at its variables, and Refresh then
    // finds no program and shows the empty state.
    prog_ = nullptr;
    tree_->SetProgram(nullptr);
    el_editor_->SetObject(nullptr);
    vars_.clear();
    var_table_->setRowCount(0);
    Refresh();
  }
}
