#pragma once
// UnitPtrList: a list of unit pointers that does not own the units. It is the network's flat
// unit table (entry 0 is the null unit) and a scratch list for connection patterns. When a
// network is copied, UpdatePointers_NewPar re-points its entries to the copy's units.

#include "taPtrList.h"

class Unit;
class taBase;
class TypeDef;

class UnitPtrList : public taPtrList<Unit> {
 public:
  static TypeDef* StatTypeDef();

  // entries that are old_ptr become new_ptr, or are removed when new_ptr is null;
  // returns the number of entries replaced or removed
  int UpdatePointers_NewObj(taBase* old_ptr, taBase* new_ptr);
  // re-points entries from units under old_par to the matching units under new_par;
  // returns the number of entries replaced
  int UpdatePointers_NewPar(taBase* old_par, taBase* new_par);
  // the first entry's owner of type par_typ serves as the old parent
  int UpdatePointers_NewParType(TypeDef* par_typ, taBase* new_par);

  UnitPtrList() = default;
  UnitPtrList(const UnitPtrList& cp) { Borrow(cp); }
  UnitPtrList& operator=(const UnitPtrList& cp) {
    if (this != &cp) { Reset(); Borrow(cp); }
    return *this;
  }
  ~UnitPtrList() { Reset(); }
};
