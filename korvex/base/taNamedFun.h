#pragma once
// Fixed lists of named functions of one signature, so that a member holding a function
// pointer can be chosen, shown and saved by name.

#include <cstddef>

#include "TypeRegistry.h"
#include "taString.h"

template <class Fun> struct taNamedFun {
  const char* name;
  Fun fun;
  const char* desc;
};

// the entry of list named nm, else null
template <class Fun, std::size_t N>
const taNamedFun<Fun>* FindNamedFun(const taNamedFun<Fun> (&list)[N], const taString& nm) {
  for (const taNamedFun<Fun>& e : list)
    if (nm == e.name) return &e;
  return nullptr;
}

// the name of f in list, empty when it is not listed
template <class Fun, std::size_t N> taString NamedFunName(const taNamedFun<Fun> (&list)[N], Fun f) {
  for (const taNamedFun<Fun>& e : list)
    if (e.fun == f) return e.name;
  return taString();
}

// Makes the member type Fun read and write as the names of List ("NULL" for none), so that
// members holding such a pointer are saved, loaded, copied and shown by name. Call it in the
// registration of the class, before the member is registered.
template <class Fun, std::size_t N, const taNamedFun<Fun> (&List)[N]> struct taNamedFunOps {
  static taString get_str(const void* a, const TypeDef*) {
    const taString nm = NamedFunName(List, *static_cast<const Fun*>(a));
    return nm.empty() ? taString("NULL") : nm;
  }
  static bool set_str(void* a, const taString& v, const TypeDef*) {
    const taString t = v.trim();
    if (t.empty() || t == "NULL") {
      *static_cast<Fun*>(a) = nullptr;
      return true;
    }
    const taNamedFun<Fun>* e = FindNamedFun(List, t);
    if (!e) return false;
    *static_cast<Fun*>(a) = e->fun;
    return true;
  }
  static Variant get_var(const void* a, const TypeDef* td) { return Variant(get_str(a, td)); }
  static bool set_var(void* a, const Variant& v, const TypeDef* td) { return set_str(a, v.toString(), td); }
  static void copy(void* d, const void* s, const TypeDef*) { *static_cast<Fun*>(d) = *static_cast<const Fun*>(s); }

  static TypeDef* Register(const char* type_name) {
    TypeDef* td = TypeOf<Fun>();
    td->name = type_name;
    td->kind = TypeDef::TK_NAMEDFUN;
    td->ops.get_str = get_str;
    td->ops.set_str = set_str;
    td->ops.get_var = get_var;
    td->ops.set_var = set_var;
    td->ops.copy = copy;
    return td;
  }
};
