#pragma once
// taiWidgetObjPtr: a pointer or reference to an object: shows the object's name and path, and
// its button opens the object chooser on the objects of the pointed-to type (the scope is the
// one SetScope gives, else the edited object's project, else the root; a program variable is
// chosen among those of the edited object's own program). The pointed-to type
// is typ's unless SetPointee narrows it (a reference whose type is known only at run time, as
// a program's object variable); an object not of that type is refused, and so is none where
// SetNullOk refuses it. The object is held by a smart reference: one destroyed meanwhile is
// not written. A typable field (a method's argument dialog) also takes a name or a path,
// which Resolve looks up.

#include "taSmartRef.h"
#include "taiWidget.h"

class QLineEdit;
class QToolButton;
class taBase;

class taiWidgetObjPtr : public taiWidget {
  Q_OBJECT
 public:
  taiWidgetObjPtr(TypeDef* typ, IWidgetHost* host, taiWidget* parent, QWidget* gui_parent, int flags);
  void GetImage(const void* addr) override;
  bool GetValue(void* addr, taString& err) override;
  taBase* GetObj() const { return obj_.ptr(); }
  void SetObj(taBase* obj);       // shows obj (an edit)
  void SetPointee(TypeDef* td) { pointee_ = td; }
  TypeDef* pointee() const;
  // whether none is a value (the chooser offers it, shown as null_text); default: it is
  void SetNullOk(bool ok, const taString& null_text = "NULL");
  bool nullOk() const { return null_ok_; }
  void SetScope(taBase* scope) { scope_.set(scope); }
  taBase* Scope() const;          // where the chooser and Resolve look
  // the field takes a typed name (of an object of the type in the scope) or a path
  void SetTypable(bool on);
  // makes the object the field names now current: the one chosen, or what a typed text
  // names; false, with err saying why, when the text names no object of the type (or more
  // than one), or when it is none where none is refused
  bool Resolve(taString& err);
  QLineEdit* field() const { return label_; }
  QToolButton* chooseButton() const { return button_; }
 public slots:
  void Choose();                  // opens the chooser
 private:
  void Show();
  taSmartRef obj_;
  taSmartRef scope_;
  TypeDef* pointee_ = nullptr;
  bool null_ok_ = true;
  taString null_text_ = "NULL";
  taString shown_;                // the text Show put in the field
  bool shown_obj_ = false;        // and whether it named an object
  QLineEdit* label_;
  QToolButton* button_;
};
