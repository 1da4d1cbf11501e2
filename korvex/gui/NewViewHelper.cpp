#include "NewViewHelper.h"
#include "T3Panel.h"
#include "T3DataView.h"
#include "taMisc.h"
#include "taProject.h"

namespace {
taProject* ProjOf(taBase* obj) {
  return obj ? static_cast<taProject*>(obj->GetOwner(taProject::StatTypeDef())) : nullptr;
}
}  // namespace

NewViewHelper::NewViewHelper(T3Panel*& fr, taBase* obj, const taString& view_name)
    : fr_(fr), obj_(obj), view_name_(view_name) {}

T3DataView* NewViewHelper::FindViewOf(taBase* obj, TypeDef* view_type) {
  if (!obj) return nullptr;
  DataView_List* frames = T3Panel::FramesOf(ProjOf(obj));
  for (taDataView* d : *frames) {
    auto* fr = dynamic_cast<T3Panel*>(d);
    if (!fr) continue;
    for (int i = 0; i < fr->ViewCount(); ++i) {
      T3DataView* v = fr->View(i);
      if (v && v->data() == obj && (!view_type || v->InheritsFrom(view_type))) return v;
    }
  }
  return nullptr;
}

bool NewViewHelper::isValid(bool chk_exists) {
  if (!obj_) {
    taMisc::Error("cannot make a", view_name_, "view: there is no object to show");
    return false;
  }
  if (chk_exists && taMisc::gui_active && FindViewOf(obj_, nullptr)) {
    int ch = taMisc::Choice(obj_->GetName() + " already has a view -- add another " +
                                view_name_ + " view?", "Add", "Cancel");
    if (ch != 0) return false;
  }
  if (!fr_) {
    taString nm = obj_->GetName();
    fr_ = T3Panel::NewFrame(ProjOf(obj_), nm.empty() ? view_name_ : nm);
  }
  return fr_ != nullptr;
}

void NewViewHelper::showFrame() {
  if (fr_) fr_->ShowFrame();
}
