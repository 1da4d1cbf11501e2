#pragma once
// LeabraSort: a non-owning list of units ordered by net input, highest first. The
// comparison reads the net input every unit inherits; it is a template so that the list can
// be declared where LeabraUnit is only forward-declared and is compiled where units are known.

#include "taPtrList.h"

#include <cmath>

class LeabraUnit;
class TypeDef;

class LeabraSort : public taPtrList<LeabraUnit> {
 public:
  static TypeDef* StatTypeDef();

  // 1 when b's net input is greater than a's, 0 when equal, -1 otherwise (also for NaN):
  // the unit with the lower net input counts as the greater one
  template <class U> static int El_Compare_(const U* a, const U* b) {
    if (b->net > a->net) return 1;
    if (b->net == a->net) return 0;
    return -1;
  }

  // ascending by El_Compare_, i.e. highest net input first; equal units keep their order.
  // NaN compares "less" than everything both ways, which is no ordering a sort may be given,
  // so units with a NaN net input go last instead.
  template <class U> static void SortByNet(taPtrList<U>& list) {
    list.Sort([](const U* a, const U* b) {
      if (std::isnan(a->net)) return false;
      if (std::isnan(b->net)) return true;
      return El_Compare_(a, b) < 0;
    });
  }
  template <class U = LeabraUnit> void Sort() { SortByNet<U>(*this); }

  LeabraSort() = default;
  LeabraSort(const LeabraSort& cp) : taPtrList<LeabraUnit>() { Borrow(cp); }
  LeabraSort& operator=(const LeabraSort& cp) {
    if (this != &cp) { Reset(); Borrow(cp); }
    return *this;
  }
};
