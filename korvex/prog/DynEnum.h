#pragma once
// DynEnum: a value of a DynEnumType (the value field of dynamic-enum variables and of
// elements that pick a named item).

#include "taOBase.h"
#include "taSmartRef.h"
#include "DynEnumType.h"

class DynEnum : public taOBase {
 public:
  taSmartRefT<DynEnumType> enum_type;   // the type whose items value is chosen from
  int value;                           // -1 when no item is chosen

  int NumVal() const { return value; }
  taString NameVal() const;            // the chosen item's name ("" when none)
  // chooses the item of that name; false (and a report) when the type has none
  bool SetNameVal(const taString& nm);
  // false when the type has no item of that value (the value is set anyway)
  bool SetNumVal(int val);

  taString GetDisplayName() const override { return NameVal(); }

  TA_BASEFUNS(DynEnum, taOBase);
 public:
  void Copy_(const DynEnum& cp) { enum_type = cp.enum_type.ptr(); value = cp.value; }
 private:
  void Initialize() { value = -1; }
  void Destroy() {}
};
