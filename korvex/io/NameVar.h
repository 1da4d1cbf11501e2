#pragma once
// NameVar: a name with a value, as used for replacement pairs and option lists.

#include "taString.h"
#include "Variant.h"

class NameVar {
 public:
  taString name;
  Variant value;

  NameVar() = default;
  NameVar(const taString& nm, const Variant& val) : name(nm), value(val) {}
  bool operator==(const NameVar& o) const { return name == o.name && value == o.value; }
};
