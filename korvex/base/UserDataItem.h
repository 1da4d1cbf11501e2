#pragma once
// User data: named values any owned object can carry (view settings, pins, column hints).

#include "taNBase.h"
#include "taList.h"

class UserDataItemBase : public taNBase {
 public:
  virtual Variant valueAsVariant() const { return Variant(); }
  virtual bool setValueAsVariant(const Variant&) { return false; }
  TA_BASEFUNS(UserDataItemBase, taNBase);
 public:
  void Copy_(const UserDataItemBase&) {}
 private:
  void Initialize() {}
  void Destroy() {}
};

class UserDataItem : public UserDataItemBase {
 public:
  Variant value;   // the value
  taString desc;   // what the value is for
  Variant valueAsVariant() const override { return value; }
  bool setValueAsVariant(const Variant& v) override { value = v; return true; }
  taString GetDesc() const override { return desc; }
  TA_SIMPLE_BASEFUNS(UserDataItem, UserDataItemBase);
 private:
  void Initialize() {}
  void Destroy() {}
};

class UserDataItem_List : public taList<UserDataItemBase> {
 public:
  UserDataItemBase* FindLeafName(const taString& nm) const { return FindName(nm); }
  TA_BASEFUNS_NOCOPY(UserDataItem_List, taList<UserDataItemBase>);
 private:
  void Initialize() {}
  void Destroy() {}
};
