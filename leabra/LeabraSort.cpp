#include "LeabraSort.h"

#include "LeabraUnit.h"
#include "TypeRegistry.h"

// Not a taBase: scripts read it as a read-only view of its entries (taPtrListView).
TypeDef* LeabraSort::StatTypeDef() {
  static TypeDef* td = ta_reflect::PtrListTypeOf<LeabraSort>("LeabraSort", "used for sorting units in kwta computation",
                                                             "NO_UPDATE_AFTER CAT_Leabra");
  return td;
}
static ta_reflect::TypeRegistrar leabra_sort_registrar(&LeabraSort::StatTypeDef);
