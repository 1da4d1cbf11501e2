/*
 * Edits a bool in place: the methods taking an address copy between memory and the box, the others
 * touch the box alone.
 */
#pragma once
// taiWidgetToggle: a check box for a bool value.

#include "taiWidget.h"

class QCheckBox;

class taiWidgetToggle : public taiWidget {
  Q_OBJECT
 public:
  taiWidgetToggle(TypeDef* typ, IWidgetHost* host, taiWidget* parent, QWidget* gui_parent, int flags);
  QCheckBox* rep() const { return box_; }
  void GetImage(const void* addr) override;
  bool GetValue(void* addr, taString& err) override;
  bool GetValue() const;
  void SetValue(bool on);
 private:
  QCheckBox* box_;
};
