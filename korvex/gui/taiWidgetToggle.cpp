/*
 * Shows a bool as a check box, copying it from memory in GetImage and back in GetValue unless the
 * widget is read-only.
 */
#include "taiWidgetToggle.h"
#include "TypeDef.h"

#include <QCheckBox>

taiWidgetToggle::taiWidgetToggle(TypeDef* typ_, IWidgetHost* host_, taiWidget* par, QWidget* gui_parent, int flags_)
    : taiWidget(typ_, host_, par, gui_parent, flags_) {
  box_ = new QCheckBox(gui_parent);
  box_->setEnabled(!readOnly());
  connect(box_, &QCheckBox::toggled, this, &taiWidgetToggle::repChanged);
  SetRep(box_);
}

bool taiWidgetToggle::GetValue() const { return box_->isChecked(); }

void taiWidgetToggle::SetValue(bool on) {
  StartLoad();
  // A change of state emits toggled, which is connected to repChanged, so it is made between
  // StartLoad and EndLoad.
  box_->setChecked(on);
  EndLoad();
}

void taiWidgetToggle::GetImage(const void* addr) {
  const bool on = *static_cast<const bool*>(addr);
  SetValue(on);
  orig_val = on ? "true" : "false";
}

bool taiWidgetToggle::GetValue(void* addr, taString&) {
  if (!readOnly()) *static_cast<bool*>(addr) = box_->isChecked();
  return true;
}
