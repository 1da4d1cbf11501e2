#include "taiWidgetObjPtr.h"
#include "IWidgetHost.h"
#include "TypeDef.h"
#include "iDialogObjChooser.h"
#include "taBase.h"
#include "taMisc.h"
#include "taProject.h"
#include "taiQt.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

taiWidgetObjPtr::taiWidgetObjPtr(TypeDef* typ_, IWidgetHost* host_, taiWidget* par, QWidget* gui_parent, int flags_)
    : taiWidget(typ_, host_, par, gui_parent, flags_) {
  auto* w = new QWidget(gui_parent);
  auto* lay = new QHBoxLayout(w);
  lay->setContentsMargins(0, 0, 0, 0);
  label_ = new QLineEdit(w);
  label_->setReadOnly(true);
  button_ = new QToolButton(w);
  button_->setText("...");
  button_->setToolTip("choose the object");
  button_->setEnabled(!readOnly());
  lay->addWidget(label_, 1);
  lay->addWidget(button_);
  connect(button_, &QToolButton::clicked, this, &taiWidgetObjPtr::Choose);
  SetRep(w);
}

TypeDef* taiWidgetObjPtr::pointee() const { return pointee_ ? pointee_ : typ->pointee; }

void taiWidgetObjPtr::Show() {
  if (!obj_) { label_->setText("NULL"); return; }
  taString nm = obj_->GetName();
  if (nm.empty()) nm = obj_->GetTypeDef()->name;
  label_->setText(toQ(nm + "  (" + obj_->GetPathNames() + ")"));
  label_->setCursorPosition(0);
}

void taiWidgetObjPtr::GetImage(const void* addr) {
  StartLoad();
  obj_ = typ->GetValVar(addr).toBase();
  orig_val = obj_ ? obj_->GetPath() : taString("NULL");
  Show();
  EndLoad();
}

void taiWidgetObjPtr::SetObj(taBase* obj) {
  obj_ = obj;
  Show();
  repChanged();
}

void taiWidgetObjPtr::Choose() {
  taBase* scope = tabMisc::root;
  if (host && host->Base())
    if (taBase* prj = host->Base()->GetOwner(taProject::StatTypeDef())) scope = prj;
  TypeDef* pt = pointee();
  iDialogObjChooser dlg(scope, pt, "Choose " + (pt ? pt->name : taString("object")), GetRep());
  dlg.SetCurrent(obj_);
  if (dlg.exec() == QDialog::Accepted) SetObj(dlg.chosen());
}

bool taiWidgetObjPtr::GetValue(void* addr, taString& err) {
  if (readOnly()) return true;
  TypeDef* pt = pointee();
  if (obj_ && pt && !obj_->InheritsFrom(pt)) {
    err = "the object is not a " + pt->name;
    return false;
  }
  return typ->SetValVar(Variant(obj_), addr);
}
