/*
 * Offers the values of an enum type in a combo box. The number of a value is kept as its item's
 * data, so loading and saving go by number and not by position in the list.
 */
#include "taiWidgetComboBox.h"
#include "TypeDef.h"
#include "taiQt.h"

#include <QComboBox>

taiWidgetComboBox::taiWidgetComboBox(TypeDef* typ_, IWidgetHost* host_, taiWidget* par, QWidget* gui_parent, int flags_)
    : taiWidget(typ_, host_, par, gui_parent, flags_) {
  combo_ = new QComboBox(gui_parent);
  typ->FillEnumVals();
  for (const EnumDef& ed : typ->enum_vals) {
    bool no_show = false;
    for (const taString& o : ed.opts) if (o == "NO_SHOW" || o == "HIDDEN") no_show = true;
    if (no_show) continue;
    combo_->addItem(toQ(ed.name), ed.enum_no);
    if (!ed.desc.empty()) combo_->setItemData(combo_->count() - 1, toQ(ed.desc), Qt::ToolTipRole);
  }
  combo_->setEnabled(!readOnly());
  // activated is emitted for a user's choice only, so setCurrentIndex in GetImage does not reach
  // repChanged.
  connect(combo_, QOverload<int>::of(&QComboBox::activated), this, &taiWidgetComboBox::repChanged);
  SetRep(combo_);
}

void taiWidgetComboBox::GetImage(const void* addr) {
  StartLoad();
  const int v = *static_cast<const int*>(addr);
  int i = combo_->findData(v);
  if (i < 0) {   // a value not offered (hidden or out of the list): show it as it is
    // The added entry stays in the list, so a later load of the same number finds it and adds no
    // second one.
    combo_->addItem(toQ(typ->GetEnumString(v)), v);
    i = combo_->count() - 1;
  }
  combo_->setCurrentIndex(i);
  orig_val = typ->GetValStr(addr);
  EndLoad();
}

bool taiWidgetComboBox::GetValue(void* addr, taString&) {
  if (!readOnly() && combo_->currentIndex() >= 0)
    *static_cast<int*>(addr) = combo_->currentData().toInt();
  return true;
}
