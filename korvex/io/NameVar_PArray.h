#pragma once
// NameVar_PArray: an ordered list of NameVar pairs (order matters: replacement pairs are
// applied first to last).

#include "NameVar.h"

#include <vector>

class NameVar_PArray {
 public:
  int size = 0;   // number of pairs

  void Add(const NameVar& nv) { els_.push_back(nv); size = (int)els_.size(); }
  const NameVar& FastEl(int i) const { return els_[i]; }
  NameVar& FastEl(int i) { return els_[i]; }
  bool InRange(int i) const { return i >= 0 && i < size; }
  int FindName(const taString& nm) const {
    for (int i = 0; i < size; ++i) if (els_[i].name == nm) return i;
    return -1;
  }
  Variant GetVal(const taString& nm) const {
    int i = FindName(nm);
    return i < 0 ? Variant() : els_[i].value;
  }
  void Reset() { els_.clear(); size = 0; }

 private:
  std::vector<NameVar> els_;
};
