#pragma once
// Registration of methods with reference arguments, in place of TypeReg::Method and
// StaticMethod for them:
//
//   RegRefMethod(reg, &BrainView::SetDimensions, "SetDimensions", "", "...", {"dimensions"});
//
// - An object of a reflected class taken by value or by reference is the caller's object
//   itself (a copy for by value): the argument's type is the class, and a null or an object
//   of another type is refused before the call (MethodDef::CallError).
// - A value taken by non-const reference (float&, bool&, T3Panel*& ...) is passed in from
//   its Variant and written back into it after the call. Such an argument i carries the
//   option ARG_REF_i (beside the NULL_OK_i kind), so that a caller who holds a place for it
//   (the script engine: a variable, member or element) passes the place and takes the value.
// - A result of a reflected class by value is returned as a heap copy that the Variants
//   holding it keep alive.

#include "TypeRegistry.h"
#include "taBase.h"

#include <tuple>

namespace ta_reflect {

enum class RefPass { VALUE, OBJECT, OUT };

template <class T> constexpr RefPass RefPassOf() {
  using U = std::remove_cv_t<std::remove_reference_t<T>>;
  if constexpr (is_ta_class<U>::value && !is_smartref<U>::value) return RefPass::OBJECT;
  else if constexpr (std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>>) return RefPass::OUT;
  else return RefPass::VALUE;
}

// one argument as the call takes it: the caller's object, a local the call may change, or
// the converted value
template <class T> struct RefArg {
  using U = std::remove_cv_t<std::remove_reference_t<T>>;
  static constexpr RefPass kPass = RefPassOf<T>();
  std::conditional_t<kPass == RefPass::OBJECT, U*, U> v;
  static auto Make(const Variant& a) {
    if constexpr (kPass == RefPass::OBJECT) return dynamic_cast<U*>(a.toBase());
    else return FromVariant<T>(a);
  }
  explicit RefArg(const Variant& a) : v(Make(a)) {}
  bool ok() const {
    if constexpr (kPass == RefPass::OBJECT) return v != nullptr;
    else return true;
  }
  decltype(auto) get() {
    if constexpr (kPass == RefPass::OBJECT) return static_cast<U&>(*v);
    else if constexpr (kPass == RefPass::OUT) return static_cast<U&>(v);
    else return static_cast<U&&>(v);
  }
  void WriteBack(Variant& a) {
    if constexpr (kPass == RefPass::OUT) a = ToVariant(v);
  }
};

template <class R> Variant RefResult(R&& r) {
  using U = std::remove_cv_t<std::remove_reference_t<R>>;
  if constexpr (!std::is_reference_v<R> && is_ta_class<U>::value && !is_smartref<U>::value) {
    U* c = new U(r);
    c->SetBaseFlag(taBase::HEAP_MADE);
    return Variant(static_cast<taBase*>(c));
  } else {
    return ToVariant(std::forward<R>(r));
  }
}

// the first object argument that is no object of its type, as the refusal's text (empty
// when all are)
std::string RefArgRefusal(const MethodDef& m, const Variant* args, const std::vector<bool>& objects);

template <class R, class Tup, class F, size_t... I>
Variant InvokeRefs(const MethodDef* m, taBase* obj, F&& f, Variant* args, std::index_sequence<I...>) {
  static const std::vector<bool> objects = {RefArg<std::tuple_element_t<I, Tup>>::kPass == RefPass::OBJECT...};
  const std::string why = RefArgRefusal(*m, args, objects);
  if (!why.empty()) {
    MethodDef::CallError(obj, m->name.chars(), why);
    return Variant();
  }
  std::tuple<RefArg<std::tuple_element_t<I, Tup>>...> h(args[I]...);
  (void)h;
  Variant res;
  if constexpr (std::is_void_v<R>) f(std::get<I>(h).get()...);
  else res = RefResult<R>(f(std::get<I>(h).get()...));
  (std::get<I>(h).WriteBack(args[I]), ...);
  return res;
}

template <class R, class... A>
MethodDef* MakeRefMethod(TypeDef* td, const char* name, const char* opts, const char* desc,
                         std::initializer_list<const char*> arg_names, std::initializer_list<const char*> arg_defs) {
  MethodDef* m = NewMethodDef(td, name, opts, desc, TypeOf<R>(), {TypeOf<A>()...}, arg_names, arg_defs);
  const RefPass pass[] = {RefPass::VALUE, RefPassOf<A>()...};
  for (size_t i = 0; i < sizeof...(A); ++i)
    if (pass[i + 1] == RefPass::OUT) m->options.opts.push_back("ARG_REF_" + taString((int)i));
  return m;
}

}  // namespace ta_reflect

template <class C, class R, class B, class... A>
MethodDef* RegRefMethod(TypeReg<C>& reg, R (B::*fp)(A...), const char* name, const char* opts = "", const char* desc = "",
                        std::initializer_list<const char*> arg_names = {},
                        std::initializer_list<const char*> arg_defs = {}) {
  static_assert(std::is_base_of_v<B, C>);
  MethodDef* m = ta_reflect::MakeRefMethod<R, A...>(reg.td(), name, opts, desc, arg_names, arg_defs);
  m->invoke = [fp, m](taBase* obj, Variant* args) -> Variant {
    C* self = static_cast<C*>(obj);
    return ta_reflect::InvokeRefs<R, std::tuple<A...>>(
        m, obj, [self, fp](A... a) -> R { return (self->*fp)(std::forward<A>(a)...); }, args,
        std::index_sequence_for<A...>{});
  };
  return reg.td()->AddMethod(m);
}

template <class C, class R, class B, class... A>
MethodDef* RegRefMethod(TypeReg<C>& reg, R (B::*fp)(A...) const, const char* name, const char* opts = "",
                        const char* desc = "", std::initializer_list<const char*> arg_names = {},
                        std::initializer_list<const char*> arg_defs = {}) {
  static_assert(std::is_base_of_v<B, C>);
  MethodDef* m = ta_reflect::MakeRefMethod<R, A...>(reg.td(), name, opts, desc, arg_names, arg_defs);
  m->invoke = [fp, m](taBase* obj, Variant* args) -> Variant {
    const C* self = static_cast<const C*>(obj);
    return ta_reflect::InvokeRefs<R, std::tuple<A...>>(
        m, obj, [self, fp](A... a) -> R { return (self->*fp)(std::forward<A>(a)...); }, args,
        std::index_sequence_for<A...>{});
  };
  return reg.td()->AddMethod(m);
}

template <class C, class R, class... A>
MethodDef* RegRefStaticMethod(TypeReg<C>& reg, R (*fp)(A...), const char* name, const char* opts = "",
                              const char* desc = "", std::initializer_list<const char*> arg_names = {},
                              std::initializer_list<const char*> arg_defs = {}) {
  MethodDef* m = ta_reflect::MakeRefMethod<R, A...>(reg.td(), name, opts, desc, arg_names, arg_defs);
  m->is_static = true;
  m->invoke = [fp, m](taBase* obj, Variant* args) -> Variant {
    return ta_reflect::InvokeRefs<R, std::tuple<A...>>(m, obj, fp, args, std::index_sequence_for<A...>{});
  };
  return reg.td()->AddMethod(m);
}
