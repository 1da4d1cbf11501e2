#pragma once
// MemberSpace: an ordered list of member definitions that it does not own (they belong to
// their types and live as long as the program). Null entries are allowed: a monitor keeps
// one entry per bound value, empty where nothing could be bound. Recursive lookup by name
// on a type's members is TypeDef::FindMemberNameR.

#include "TypeDef.h"

#include <vector>

class MemberSpace {
 public:
  int size = 0;

  MemberDef* FastEl(int i) const { return els_[i]; }
  MemberDef* SafeEl(int i) const { return (i >= 0 && i < size) ? els_[i] : nullptr; }
  void Add(MemberDef* md) { els_.push_back(md); size = (int)els_.size(); }
  void Set(int i, MemberDef* md) { if (i >= 0 && i < size) els_[i] = md; }
  void Reset() { els_.clear(); size = 0; }

 private:
  std::vector<MemberDef*> els_;
};
