#pragma once
// ProgArg_List: the arguments a call element passes (a ProgramCall's to its target's
// arguments, a method call's to its method's), in the order they are declared.

#include "taList.h"
#include "ProgArg.h"

class MethodDef;

class ProgArg_List : public taList<ProgArg> {
 public:
  // makes the list the arguments of md (none when md is null), keeping the expressions of
  // arguments whose names stay; true when anything changed
  bool UpdateFromMethod(const MethodDef* md);
  // the text between the parentheses of a call of md: trailing arguments left empty are left
  // out (they take their defaults), an empty one before a given one is its default
  taString CallArgsText(const MethodDef* md) const;
  // the expressions as typed, separated by ", " (for an element's display name)
  taString ExprsText() const;
  // the indexes of arguments that have no value and no default but need one
  std::vector<int> MissingArgs(const MethodDef* md) const;

  TA_BASEFUNS(ProgArg_List, taList<ProgArg>);
 public:
  void Copy_(const ProgArg_List&) {}
 private:
  void Initialize() {}
  void Destroy() {}
};
