#pragma once
// taOBase: a reflected object with an owner and optional user data.

#include "taBase.h"

class taOBase : public taBase {
 public:
  taBase* owner = nullptr;   // the list, group or object that holds this one

  taBase* GetOwner() const override { return owner; }
  using taBase::GetOwner;
  void SetOwner(taBase* o) override { owner = o; }
  UserDataItem_List* GetUserDataList(bool force = false) const override;
  void CutLinks() override;

  TA_BASEFUNS(taOBase, taBase);
 public:
  void Copy_(const taOBase& cp);
 private:
  mutable UserDataItem_List* user_data_ = nullptr;
  void Initialize() {}
  void Destroy();
};
