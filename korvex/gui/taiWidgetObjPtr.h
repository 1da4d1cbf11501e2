#pragma once
// taiWidgetObjPtr: a pointer or reference to an object: shows the object's name and path, and
// its button opens the object chooser on the objects of the pointed-to type (the scope is the
// edited object's project, else the root).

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
  QToolButton* chooseButton() const { return button_; }
 public slots:
  void Choose();                  // opens the chooser
 private:
  void Show();
  taBase* obj_ = nullptr;
  QLineEdit* label_;
  QToolButton* button_;
};
