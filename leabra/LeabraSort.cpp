#include "LeabraSort.h"

#include "TypeRegistry.h"

// Not a taBase: the type carries the description and options only; it has no factory.
TypeDef* LeabraSort::StatTypeDef() {
  static TypeDef* td = ta_reflect::MakeClassType("LeabraSort", nullptr, sizeof(LeabraSort), nullptr,
                                                 "used for sorting units in kwta computation",
                                                 "NO_UPDATE_AFTER CAT_Leabra");
  return td;
}
static ta_reflect::TypeRegistrar leabra_sort_registrar(&LeabraSort::StatTypeDef);
