#pragma once
// iMethodButtonMgr: the buttons and menus of an object's script-callable methods, in a box
// or flow layout: a push button per BUTTON method, a menu per MENU_ON_ group (MENU: "Actions").
// A click asks for the method's arguments when it has any (a file dialog for FILE_DIALOG_
// methods), asks first for CONFIRM methods, records an undo step named after the method when
// it changes its object (see RecordsUndo), and calls the method holding the object through
// the call; the after-call function runs then (a panel reloads).

#include "taString.h"

#include <QObject>

#include <functional>
#include <vector>

class MethodDef;
class QLayout;
class QAction;
class QMenu;
class QPushButton;
class QWidget;
class taBase;
class Variant;

class iMethodButtonMgr : public QObject {
  Q_OBJECT
 public:
  iMethodButtonMgr(QWidget* bar, QLayout* lay, QObject* parent = nullptr);
  // makes the buttons of obj's methods (after Clear)
  void Constr(taBase* obj);
  void Clear();
  void UpdateButtons();   // enabled by ENABLE_ON_ / GHOST_ conditions
  QPushButton* MethodButton(const taString& name) const;
  taBase* base() const { return obj_; }
  std::function<void(const MethodDef*)> after_call;

  // the argument dialog and the call, for any caller, then a line in the messages of what
  // was done (a method called for its value says the value); false when the user cancelled
  static bool CallMethod(QWidget* par, taBase* obj, const MethodDef* mth);
  // the argument dialog of a call of mth on obj: a drop-down of an enum argument's value
  // names and a check box for a bool (both starting at the default; the call gets the
  // enum's int and true/false), a text field for other values, the pointer chooser for an
  // object argument (the objects of its type in obj's project, none only
  // where the method takes null); OK refuses, with a message, a typed name that names no
  // object of the type
  static bool AskArgs(QWidget* par, taBase* obj, const MethodDef* mth, std::vector<Variant>& args);
  // whether mth's first argument is the file its FILE_DIALOG_ option asks for
  static bool FileArg(const MethodDef* mth);
  // whether argument i may be null (NULL_OK, NULL_OK_<i>, NULL_TEXT_<i>_, a NULL default),
  // and how none is shown there (NULL_TEXT_<i>_<text>, NULL_TEXT_<text>, else "NULL")
  static bool ArgNullOk(const MethodDef* mth, int i);
  static taString ArgNullText(const MethodDef* mth, int i);
  // whether a call of mth on obj is an undo step. Not: a method that only writes a file
  // (FILE_DIALOG_SAVE, or a CAT_File method that saves), that is called for the value it
  // reports (USE_RVAL, unless CAT_Structure or CAT_Weights say that it changes the
  // structure and returns how much), that shows (VIEWMENU, a MENU_ON_NetView entry, a
  // NULL_TEXT_0_NewFrame method that makes a view, a method of a view: undo records leave
  // the views out); a wizard's (its operations record their own steps) and a program's
  // (a run changes what the program works on, and undo is refused while it runs)
  static bool RecordsUndo(const MethodDef* mth, taBase* obj);
  // whether that step saves everything below the object, as the weights of a network: the
  // methods that change structure or weights or load them (CAT_Structure, CAT_Weights,
  // CAT_Learning, FILE_DIALOG_LOAD, a CAT_File method that loads)
  static bool UndoIsDeep(const MethodDef* mth);
  // the menu a method goes in (its MENU_ON_ group, else "Actions"); empty for a method that
  // is in no menu (buttons: with_buttons counts BUTTON methods as menu entries too)
  static taString MenuGroupOf(const MethodDef* m, bool with_buttons = false);
  // a menu entry that calls m on obj (followed through a smart reference) when triggered
  static QAction* AddMenuEntry(QMenu* menu, taBase* obj, const MethodDef* m, QWidget* par);

 private:
  QWidget* bar_;
  QLayout* lay_;
  taBase* obj_ = nullptr;
  std::vector<std::pair<const MethodDef*, QPushButton*>> buttons_;
};
