/*
 * Puts a check box first in a composite row, with room for data widgets after it. A click calls
 * repChanged before it emits toggled.
 */
#include "taiWidgetPlusToggle.h"

#include <QBoxLayout>
#include <QCheckBox>

taiWidgetPlusToggle::taiWidgetPlusToggle(TypeDef* typ_, IWidgetHost* host_, taiWidget* par, QWidget* gui_parent, int flags_)
    : taiWidgetComposite(typ_, host_, par, gui_parent, flags_) {
  InitLayout();
  check_ = new QCheckBox(GetRep());
  check_->setEnabled(!readOnly());
  lay_->addWidget(check_);
  connect(check_, &QCheckBox::toggled, this, [this](bool on) {
    repChanged();
    emit toggled(on);
  });
}

bool taiWidgetPlusToggle::GetValue() const { return check_->isChecked(); }

void taiWidgetPlusToggle::SetValue(bool on) {
  StartLoad();
  // With signals blocked, a value set from code neither calls repChanged nor emits toggled.
  check_->blockSignals(true);
  check_->setChecked(on);
  check_->blockSignals(false);
  EndLoad();
}
