#pragma once
// TA_SMARTREF_REG: registers a smart reference or pointer alias (taSmartRefT / taSmartPtrT),
// e.g. `using LayerRef = taSmartRefT<Layer>;`, under its own name at load. It is the very
// TypeDef that members and arguments of that C++ type get, so a script can declare a
// variable of it and a member of it reports that name.

#include "TypeRegistry.h"

namespace ta_reflect {
template <class R> TypeDef* NamedSmartRefType(const char* name, const char* opts) {
  static_assert(is_smartref<R>::value, "a smart reference type");
  TypeDef* t = TypeOf<R>();
  t->name = name;
  t->options.Parse(opts);
  return t;
}
}  // namespace ta_reflect

#define TA_SMARTREF_REG(R, OPTS)                                          \
  static ta_reflect::TypeRegistrar TA_CAT_(ta_refregistrar_, __LINE__)( \
      [] { return ta_reflect::NamedSmartRefType<R>(#R, OPTS); })
