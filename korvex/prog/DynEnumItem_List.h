#pragma once
// DynEnumItem_List: the values of a DynEnumType, in their order.

#include "taList.h"
#include "DynEnumItem.h"

class DynEnumItem_List : public taList<DynEnumItem> {
 public:
  int FindNumIdx(int val) const;   // index of the first item of that value, or -1

  TA_BASEFUNS(DynEnumItem_List, taList<DynEnumItem>);
 public:
  void Copy_(const DynEnumItem_List&) {}
 private:
  void Initialize() {}
  void Destroy() {}
};
