#pragma once
// taiWidgetPlusToggle: a check box followed by a data area (another widget); the check box
// carries a flag about the data, such as a spec member's unique flag.

#include "taiWidgetComposite.h"

class QCheckBox;

class taiWidgetPlusToggle : public taiWidgetComposite {
  Q_OBJECT
 public:
  taiWidgetPlusToggle(TypeDef* typ, IWidgetHost* host, taiWidget* parent, QWidget* gui_parent, int flags);
  QCheckBox* but_rep() const { return check_; }
  bool GetValue() const;
  void SetValue(bool on);
  void GetImage(const void*) override {}
  bool GetValue(void*, taString&) override { return true; }
 signals:
  void toggled(bool on);
 private:
  QCheckBox* check_;
};
