/*
 * Shows a bit-flag int as a row of check boxes, made once from the enum's values. bits_ pairs each
 * bit with its box; GetImage sets the boxes from the int and GetValue folds them back into it.
 */
#include "taiWidgetBitBox.h"
#include "TypeDef.h"
#include "taiQt.h"

#include <QCheckBox>
#include <QHBoxLayout>

taiWidgetBitBox::taiWidgetBitBox(TypeDef* typ_, IWidgetHost* host_, taiWidget* par, QWidget* gui_parent, int flags_)
    : taiWidget(typ_, host_, par, gui_parent, flags_) {
  auto* w = new QWidget(gui_parent);
  auto* lay = new QHBoxLayout(w);
  lay->setContentsMargins(0, 0, 0, 0);
  typ->FillEnumVals();
  for (const EnumDef& ed : typ->enum_vals) {
    // A power of two shares no bit with the number below it: 4 & 3 is 0, so 4 gets a box, while 6
    // & 5 is 4, so 6 is skipped.
    bool skip = ed.enum_no == 0 || (ed.enum_no & (ed.enum_no - 1)) != 0;   // single bits only
    for (const taString& o : ed.opts) if (o == "NO_BIT" || o == "NO_SHOW" || o == "HIDDEN") skip = true;
    if (skip) continue;
    auto* cb = new QCheckBox(toQ(ed.name), w);
    cb->setObjectName(toQ(ed.name));
    if (!ed.desc.empty()) cb->setToolTip(toQ(ed.desc));
    cb->setEnabled(!readOnly());
    connect(cb, &QCheckBox::toggled, this, &taiWidgetBitBox::repChanged);
    lay->addWidget(cb);
    bits_.emplace_back(ed.enum_no, cb);
  }
  lay->addStretch();
  SetRep(w);
}

QCheckBox* taiWidgetBitBox::BitBox(const taString& name) const {
  for (auto& [bit, cb] : bits_) if (fromQ(cb->objectName()) == name) return cb;
  return nullptr;
}

void taiWidgetBitBox::GetImage(const void* addr) {
  StartLoad();
  const int v = *static_cast<const int*>(addr);
  for (auto& [bit, cb] : bits_) cb->setChecked((v & bit) != 0);
  orig_val = typ->GetValStr(addr);
  EndLoad();
}

bool taiWidgetBitBox::GetValue(void* addr, taString&) {
  if (readOnly()) return true;
  // Starting from the stored int preserves bits without a box: with 9 stored and a box for bit 1
  // alone, unchecking it gives 9 & ~1 = 8.
  int v = *static_cast<int*>(addr);
  for (auto& [bit, cb] : bits_) v = cb->isChecked() ? (v | bit) : (v & ~bit);
  *static_cast<int*>(addr) = v;
  return true;
}
