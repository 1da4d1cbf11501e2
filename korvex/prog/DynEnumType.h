#pragma once
// DynEnumType: an enum that a program defines at run time (the unit names of a layer, say).
// Items carry their own values, which need not be consecutive.

#include "ProgType.h"
#include "DynEnumItem_List.h"

class DynEnumType : public ProgType {
 public:
  DynEnumItem_List enums;   // the items, in order
  bool bits;                // values are bit flags that combine with |

  // adds an item; returns it
  DynEnumItem* AddEnum(const taString& nm, int val);
  void ClearEnums() { enums.Reset(); }
  int FindNameIdx(const taString& nm) const { return enums.FindNameIdx(nm); }
  int FindNumIdx(int val) const { return enums.FindNumIdx(val); }
  // value of the item of that name; false (val untouched) when there is none
  bool FindNameVal(const taString& nm, int& val) const;
  // name of the item of that value ("" when none)
  taString NameVal(int val) const;
  DynEnumItem* FirstItem() const { return enums.SafeEl(0); }

  TA_BASEFUNS(DynEnumType, ProgType);
 public:
  void Copy_(const DynEnumType& cp) { enums = cp.enums; bits = cp.bits; }
 private:
  void Initialize() { bits = false; }
  void Destroy() {}
};
