#pragma once
// ProgVar_List: a program's arguments or its variables, in declaration order.

#include "taList.h"
#include "ProgVar.h"

class ProgVar_List : public taList<ProgVar> {
 public:
  // the variable of that name, or null
  ProgVar* FindVarName(const taString& nm) const { return FindName(nm); }
  // the first object variable whose object type is td or derives from it
  ProgVar* FindVarObjType(TypeDef* td) const;

  TA_BASEFUNS(ProgVar_List, taList<ProgVar>);
 public:
  void Copy_(const ProgVar_List&) {}
 private:
  void Initialize() {}
  void Destroy() {}
};
