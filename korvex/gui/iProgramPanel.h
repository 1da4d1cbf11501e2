#pragma once
// iProgramPanel: a program in the window. At the top its Init, Run, Step and Stop buttons
// with its run state; below them its arguments and variables, each value editable (edits
// wait for Apply, a value the variable refuses is marked and not written); then the
// element tree (iProgramEditor) beside the panel of the element picked in it, and the
// program's script text, generated and read-only, under a notice that says where it is edited.
// The tree's context menu adds elements of every kind, by the toolbox's sections, moves and
// deletes them. An object variable's value is chosen among the project's objects
// of its type (the property panel's pointer chooser). Each Apply, element added, moved or
// deleted is one undo step of the project.

#include "IWidgetHost.h"
#include "taSigLink.h"
#include "taString.h"

#include <QWidget>

#include <vector>

class Program;
class ProgVar;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidgetItem;
class iProgramEditor;
class iPropertyEditor;
class iToolBoxDock;
class TypeDef;
class taBase;
class taiWidget;
class taiWidgetObjPtr;

class iProgramPanel : public QWidget, public ISigLinkClient, public IWidgetHost {
  Q_OBJECT
 public:
  explicit iProgramPanel(QWidget* parent = nullptr);
  ~iProgramPanel() override;
  void SetProgram(Program* prog);
  Program* program() const { return prog_; }
  iProgramEditor* tree() const { return tree_; }
  iPropertyEditor* elementEditor() const { return el_editor_; }
  void SetToolBox(iToolBoxDock* tb) { toolbox_ = tb; }

  // --- the variables pane: one row per argument, then per variable
  int n_vars() const { return (int)vars_.size(); }
  int VarRow(const taString& name) const;   // -1 when there is none
  QWidget* VarEditor(const taString& name) const;
  // the chooser of an object variable (null for other variables)
  taiWidgetObjPtr* VarObjEditor(const taString& name) const;
  bool dirty() const { return dirty_; }
  QPushButton* applyButton() const { return apply_; }
  QPushButton* button(const char* name) const;   // "Init", "Run", "Step", "Stop"
  QString runState() const;
  QString scriptText() const;

  // --- element operations at the tree's current item
  bool DeleteCurrent();
  bool MoveCurrent(int delta);   // -1 up, +1 down, within its list
  // the tree's context menu (the caller owns it): Add Element with a sub-menu per toolbox
  // section (every kind of element), Move Up, Move Down, Delete
  QMenu* MakeTreeMenu(QWidget* parent);
  QLabel* scriptNotice() const { return script_notice_; }
  // --- variables: the variable table's context menu (the caller owns it) at a row (-1: none)
  // adds a variable or an argument of a kind, and removes the row's; each is one undo step
  QMenu* MakeVarMenu(QWidget* parent, int row);
  ProgVar* AddVar(bool arg, int var_type, TypeDef* object_type = nullptr);
  bool RemoveVar(ProgVar* v);
  // whether a Run or Step from this panel Inits the program first, as its Init button does
  // (asking what its Init asks); set by the libraries that know when: a training program
  // whose network has connections that were never given weights (made by a Build since)
  static bool (*init_before_run)(Program* prog);

 public slots:
  bool Apply();   // false when some value was refused
  // the window's Apply (Ctrl+Return) on this panel: the picked element's edits, then the
  // variables'; false when some value was refused
  bool ApplyEdits();
  void Revert();
  void Refresh();   // run state, values (when not edited) and script text
  void UpdateScript();   // the script text made anew from the elements

 public:
  void SigLinkRecv(taSigLink* dl, int sls, void* op1, void* op2) override;
  void SigLinkDestroying(taSigLink* dl) override;
  // IWidgetHost: the object variables' choosers
  taBase* Base() const override;
  TypeDef* GetRootTypeDef() const override;
  void Changed(taiWidget* w) override;

 private:
  struct VarRowInfo {
    ProgVar* var;
    QWidget* ed;
    taiWidgetObjPtr* obj_w = nullptr;   // an object variable's chooser (its rep is ed)
  };
  void BuildVars();
  void LoadVar(const VarRowInfo& r);
  void MarkRefused(int row, bool refused);
  void Call(const char* what);
  void ShowElement(QTreeWidgetItem* item);
  void TreeMenu(const QPoint& pos);
  void VarMenu(const QPoint& pos);
  void Changed();
  Program* prog_ = nullptr;
  iToolBoxDock* toolbox_ = nullptr;
  std::vector<VarRowInfo> vars_;
  QLabel* title_;
  QLabel* state_;
  QPushButton* init_;
  QPushButton* run_;
  QPushButton* step_;
  QPushButton* stop_;
  QTableWidget* var_table_;
  QPushButton* apply_;
  QPushButton* revert_;
  iProgramEditor* tree_;
  QTabWidget* lower_;
  iPropertyEditor* el_editor_;
  QPlainTextEdit* script_;
  QLabel* script_notice_;
  bool dirty_ = false;
  bool loading_ = false;
  bool refresh_pending_ = false;
};
