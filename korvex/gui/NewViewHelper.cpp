/*
 * Settles where a new view goes and hands the answer back through the caller's own frame pointer,
 * which is held by reference and so must outlive the helper. isValid has to succeed before a view
 * is made; it may set that pointer, and showFrame then uses it. Questions are asked only when the
 * GUI is active.
 */
#include "NewViewHelper.h"
#include "T3Panel.h"
#include "T3DataView.h"
#include "taMisc.h"
#include "taProject.h"

#include <vector>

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
      // A null view_type accepts a view of any type, which is how isValid calls it.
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
  if (!fr_ && taMisc::gui_active) {
    // frame selection: a new frame, or one the project shows already
    std::vector<T3Panel*> frames;
    // Seven frames at most are offered, since New Frame and Cancel take the other two of the nine
    // buttons.
    for (taDataView* d : *T3Panel::FramesOf(ProjOf(obj_)))
      if (auto* f = dynamic_cast<T3Panel*>(d); f && frames.size() < 7) frames.push_back(f);
    if (!frames.empty()) {
      std::vector<taString> b(9);
      b[0] = "New Frame";
      for (size_t i = 0; i < frames.size(); ++i)
        b[i + 1] = frames[i]->GetName().empty() ? taString("(frame)") : frames[i]->GetName();
      b[frames.size() + 1] = "Cancel";
      int ch = taMisc::Choice("Show the " + view_name_ + " view of " + obj_->GetName() + " in:",
                              b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8]);
      // With 3 frames, 0 is New Frame, 1 to 3 are the frames and 4 is Cancel. Choice 0 leaves fr_
      // null, so the code below makes the frame.
      if (ch < 0 || ch > (int)frames.size()) return false;
      if (ch > 0) fr_ = frames[ch - 1];
    }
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
