/*
 * Looks up the named values of an enum defined at run time and keeps one chosen value. A DynEnum
 * asks its DynEnumType, which searches its item list by name or by number, so the lookups rest on
 * the item list's linear scan. The value is stored as a plain number rather than a link to an
 * item, so its name is worked out afresh on each call. The registrations at the end describe the
 * types' members and methods.
 */
#include "DynEnum.h"
#include "DynEnumType.h"
#include "DynEnumItem_List.h"
#include "ProgType_List.h"

// Returns the first match, so when two items share a value the earlier one in the list supplies
// the name.
int DynEnumItem_List::FindNumIdx(int val) const {
  for (int i = 0; i < size; ++i)
    if (FastEl(i)->value == val) return i;
  return -1;
}

DynEnumItem* DynEnumType::AddEnum(const taString& nm, int val) {
  DynEnumItem* it = enums.New(1, nullptr, nm);
  if (it) it->value = val;
  return it;
}

bool DynEnumType::FindNameVal(const taString& nm, int& val) const {
  int i = FindNameIdx(nm);
  if (i < 0) return false;
  val = enums.FastEl(i)->value;
  return true;
}

// An exact match wins, even for bit flags, so an item for a combined value or for 0 is found
// before any splitting.
taString DynEnumType::NameVal(int val) const {
  int i = FindNumIdx(val);
  if (i >= 0) return enums.FastEl(i)->name;
  if (!bits || val == 0) return taString();
  taString rval;
  // With A=1, B=2 and C=4, value 5 matches no item exactly and gives "A|C". Names follow list
  // order, and bits that no item covers leave no trace in the result.
  for (DynEnumItem* it : enums) {
    if (it->value != 0 && (val & it->value) == it->value) {
      if (!rval.empty()) rval += "|";
      rval += it->name;
    }
  }
  return rval;
}

taString DynEnum::NameVal() const {
  DynEnumType* et = enum_type.ptr();
  return et ? et->NameVal(value) : taString();
}

// The value changes only after the name is found; both failures report an error and leave the old
// choice in place.
bool DynEnum::SetNameVal(const taString& nm) {
  DynEnumType* et = enum_type.ptr();
  if (TestError(!et, "SetNameVal", "no enum type set -- cannot find the value", nm)) return false;
  int v = 0;
  if (TestError(!et->FindNameVal(nm, v), "SetNameVal", "value label:", nm, "not found in enum type:", et->name))
    return false;
  value = v;
  return true;
}

// The number is stored before the check, so false means "no type, or no such item", not
// "unchanged".
bool DynEnum::SetNumVal(int val) {
  value = val;
  DynEnumType* et = enum_type.ptr();
  return et && et->FindNumIdx(val) >= 0;
}

TA_TYPE_REG(DynEnumItem, taNBase, "one named value of a dynamic enum", "") {
  reg.Member(&DynEnumItem::value, "value", "", "the numeric value");
  reg.Member(&DynEnumItem::desc, "desc", "", "what the value means");
}
TA_TYPE_REG(DynEnumItem_List, taList_impl, "the items of a dynamic enum", "") {}
TA_TYPE_REG(ProgType, taNBase, "a type defined by a program", "") {
  reg.Member(&ProgType::desc, "desc", "", "what the type is for");
}
TA_TYPE_REG(ProgType_List, taList_impl, "the types a program defines", "") {}
TA_TYPE_REG(DynEnumType, ProgType, "an enum a program defines, with named values", "") {
  reg.Member(&DynEnumType::enums, "enums", "", "the items");
  reg.Member(&DynEnumType::bits, "bits", "", "values are bit flags");
  reg.Method(&DynEnumType::AddEnum, "AddEnum", "", "add an item", {"nm", "val"});
  reg.Method(&DynEnumType::ClearEnums, "ClearEnums", "", "remove every item");
  reg.Method(&DynEnumType::FindNameIdx, "FindNameIdx", "", "index of the item of that name, or -1", {"nm"});
  reg.Method(&DynEnumType::FindNumIdx, "FindNumIdx", "", "index of the item of that value, or -1", {"val"});
  reg.Method(&DynEnumType::NameVal, "NameVal", "", "the name of a value", {"val"});
}
TA_TYPE_REG(DynEnum, taOBase, "a value of a dynamic enum type", "") {
  reg.Member(&DynEnum::enum_type, "enum_type", "", "the enum type");
  reg.Member(&DynEnum::value, "value", "", "the chosen value (-1 = none)");
  reg.Method(&DynEnum::NameVal, "NameVal", "", "the name of the chosen item");
  reg.Method(&DynEnum::NumVal, "NumVal", "", "the chosen value");
  reg.Method(&DynEnum::SetNameVal, "SetNameVal", "", "choose the item of that name", {"nm"});
  reg.Method(&DynEnum::SetNumVal, "SetNumVal", "", "choose a value", {"val"});
}
