#pragma once
// taiWidgetComboBox: a choice among the values of an enum type (values marked NO_SHOW left out).

#include "taiWidget.h"

class QComboBox;

class taiWidgetComboBox : public taiWidget {
  Q_OBJECT
 public:
  taiWidgetComboBox(TypeDef* typ, IWidgetHost* host, taiWidget* parent, QWidget* gui_parent, int flags);
  QComboBox* rep() const { return combo_; }
  void GetImage(const void* addr) override;
  bool GetValue(void* addr, taString& err) override;
 private:
  QComboBox* combo_;
};
