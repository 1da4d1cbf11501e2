#pragma once
// Fixed lists of named functions of one signature, so that a member holding a function
// pointer can be chosen and shown by name.

#include <cstddef>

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
