/*
 * Edits a string member through a combo box filled with the method names its element offers. The
 * member editor bids on members marked METHOD_CHOOSER and makes the widget. The widget's GetImage
 * refills the list and shows the stored name, and GetValue writes the shown text back, trimmed.
 */
#include "taiMethodMember.h"
#include "IWidgetHost.h"
#include "ProgEl.h"
#include "TypeDef.h"
#include "taiQt.h"

#include <QComboBox>
#include <QLineEdit>

taiWidgetMethodChoice::taiWidgetMethodChoice(TypeDef* typ_, IWidgetHost* host_, taiWidget* par, QWidget* gui_parent,
                                             int flags_)
    : taiWidget(typ_, host_, par, gui_parent, flags_) {
  combo_ = new QComboBox(gui_parent);
  combo_->setEditable(!readOnly());
  combo_->setEnabled(!readOnly());
  // NoInsert keeps Enter from adding a typed name to the list.
  combo_->setInsertPolicy(QComboBox::NoInsert);
  combo_->setMaxVisibleItems(20);
  connect(combo_, &QComboBox::currentTextChanged, this, &taiWidgetMethodChoice::repChanged);
  SetRep(combo_);
}

void taiWidgetMethodChoice::GetImage(const void* addr) {
  // Clearing and refilling the combo can emit currentTextChanged; the load bracket keeps
  // repChanged from reporting that as an edit.
  StartLoad();
  const taString v = typ->GetValStr(addr);
  // the choices follow the element: its object variable or type may have changed
  std::vector<taString> names;
  if (auto* el = dynamic_cast<ProgEl*>(host ? host->Base() : nullptr)) el->GetMethodChoices(names);
  combo_->clear();
  for (const taString& n : names) combo_->addItem(toQ(n));
  combo_->setCurrentIndex(combo_->findText(toQ(v)));
  // findText gives -1 for a name that is not in the list, which selects nothing, so the text is
  // set directly to keep the stored name visible.
  if (combo_->isEditable()) combo_->setEditText(toQ(v));
  orig_val = v;
  EndLoad();
}

bool taiWidgetMethodChoice::GetValue(void* addr, taString& err) {
  if (readOnly()) return true;
  if (!typ->SetValStr(fromQ(combo_->currentText().trimmed()), addr)) {
    err = "the method name cannot be stored";
    SetRefused(err);
    return false;
  }
  SetRefused("");
  return true;
}

int taiMethodMember::BidForMember(MemberDef* md, TypeDef*) {
  return md && md->type && md->type->IsString() && md->HasOption("METHOD_CHOOSER") ? 3 : 0;
}

taiMember* taiMethodMember::MembInst(MemberDef* md, TypeDef* td) const { return new taiMethodMember(md, td); }

taiWidget* taiMethodMember::GetArbitrateDataRep(IWidgetHost* host, taiWidget* par, QWidget* gui_parent, int flags,
                                                MemberDef* md) {
  if (!md) md = mbr;
  if (md->HasOption("READ_ONLY") || md->HasOption("NO_EDIT")) flags |= taiWidget::flgReadOnly;
  return new taiWidgetMethodChoice(md->type, host, par, gui_parent, flags);
}
