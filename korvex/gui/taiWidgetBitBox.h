#pragma once
// taiWidgetBitBox: one check box per bit of a bit-flag enum (values marked NO_BIT, NO_SHOW
// or without a bit left out); bits not offered keep their state.

#include "taiWidget.h"

#include <vector>

class QCheckBox;

class taiWidgetBitBox : public taiWidget {
  Q_OBJECT
 public:
  taiWidgetBitBox(TypeDef* typ, IWidgetHost* host, taiWidget* parent, QWidget* gui_parent, int flags);
  void GetImage(const void* addr) override;
  bool GetValue(void* addr, taString& err) override;
  QCheckBox* BitBox(const taString& name) const;   // null when that bit is not offered
 private:
  std::vector<std::pair<int, QCheckBox*>> bits_;
};
