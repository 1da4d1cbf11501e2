#pragma once
// taiWidgetObjPtr: a pointer or reference to an object: shows the object's name and path, and
// its button opens the object chooser on the objects of the pointed-to type (the scope is the
// edited object's project, else the root). The pointed-to type is typ's unless SetPointee
// narrows it (a reference whose type is known only at run time, as a program's object
// variable); an object not of that type is refused.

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
  taBase* GetObj() const { return obj_; }
  void SetObj(taBase* obj);       // shows obj (an edit)
  void SetPointee(TypeDef* td) { pointee_ = td; }
  TypeDef* pointee() const;
  QToolButton* chooseButton() const { return button_; }
 public slots:
  void Choose();                  // opens the chooser
 private:
  void Show();
  taBase* obj_ = nullptr;
  TypeDef* pointee_ = nullptr;
  QLineEdit* label_;
  QToolButton* button_;
};
