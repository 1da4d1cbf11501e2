/*
 * Registers taOBase, taNBase and taFBase with the type registry and implements the user data that
 * a taOBase may carry. That list is made on first demand, copied with the object and released in
 * Destroy.
 */
#include "taOBase.h"
#include "taNBase.h"
#include "taFBase.h"
#include "UserDataItem.h"

TA_TYPE_REG(taOBase, taBase, "an object with an owner", "") {
  reg.Member(&taOBase::owner, "owner", "READ_ONLY HIDDEN NO_SAVE NO_COPY", "the object that owns this one");
  reg.Method(&taBase::SaveAs, "SaveAs", "MENU MENU_ON_Object",
             "saves this object to a file (written aside, then renamed; \".gz\" compresses)", {"fname"});
  reg.Method(&taBase::Load, "Load", "MENU MENU_ON_Object", "loads this object from a file saved by SaveAs",
             {"fname"});
  reg.Method(&taBase::UpdateAllViews, "UpdateAllViews", "CAT_Display", "redraws the views of this object (none without a GUI)");
}

TA_TYPE_REG(taNBase, taOBase, "a named object", "") {
  reg.Member(&taNBase::name, "name", "", "name of the object");
  reg.Method(&taNBase::GetName, "GetName", "", "the object's name");
  reg.Method(&taNBase::SetName, "SetName", "", "set the object's name", {"nm"});
}

TA_TYPE_REG(taFBase, taNBase, "a named object that can be saved to its own file", "") {
  reg.Member(&taFBase::file_name, "file_name", "HIDDEN NO_SAVE", "the file last saved or loaded");
}

// Null means no user data yet, unless force asks for a list. The method is const, so user_data_ is
// mutable and the new list takes this object as owner through a const_cast.
UserDataItem_List* taOBase::GetUserDataList(bool force) const {
  if (!user_data_ && force) {
    user_data_ = new UserDataItem_List;
    taBase::Own(user_data_, const_cast<taOBase*>(this));
  }
  return user_data_;
}

void taOBase::Copy_(const taOBase& cp) {
  if (cp.user_data_ && cp.user_data_->size > 0) {
    GetUserDataList(true)->Copy(*cp.user_data_);
  } else if (user_data_) {
    // An empty source clears an existing list but never creates one.
    user_data_->Reset();
  }
}

void taOBase::CutLinks() {
  taBase::CutLinks();
}

void taOBase::Destroy() {
  if (user_data_) {
    UserDataItem_List* ud = user_data_;
    // Cleared before the release, so GetUserDataList no longer returns the list while it is being
    // torn down.
    user_data_ = nullptr;
    ud->CutLinks();
    taBase::unRefDone(ud);
  }
}
