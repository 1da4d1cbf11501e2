/*
 * Maps C++ types to their TypeDef at compile time and turns member and function pointers into the
 * entries that reflection reads. TypeOf picks a TypeDef through a chain of type tests, and TypeReg
 * uses it to describe members, enums and method signatures. A method's invoker converts Variant
 * arguments with FromVariant, calls the function and wraps the result with ToVariant. Registration
 * has two stages: during static initialization the registrar creates the class's TypeDef, parent
 * first, and stores a fill function; the registration body runs from that function later, when the
 * TypeDef is filled.
 */
#pragma once
// Registration of reflected types: TypeOf<T>() for any member, argument or return type, and
// the builder TypeReg<T> that a class's .cpp fills inside TA_TYPE_REG:
//
//   TA_TYPE_REG(Layer, taNBase, "a layer of units", "FILETYPE_Layer EXT_lay") {
//     reg.Enum<Layer::LayerType>("LayerType", {{"HIDDEN", 0, "a hidden layer"}, ...});
//     reg.Member(&Layer::un_geom, "un_geom", "", "geometry of the units");
//     reg.Method(&Layer::Build, "Build", "BUTTON", "build the units", {}, {});
//   }

#include "TypeDef.h"
#include "taPtrList.h"

#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <typeinfo>
#include <vector>

class taBase;

// Declared ahead of its definition because PtrListTypeOf calls it, while the definition itself
// needs PtrListTypeOf and the traits below.
template <class T> TypeDef* TypeOf();

namespace ta_reflect {

TypeDef* BuiltinType(TypeDef::Kind k);
TypeDef* OpaqueType(std::type_index ti, const char* mangled, size_t sz);
TypeDef* EnumType(std::type_index ti, size_t sz);
TypeDef* PtrType(std::type_index ti, TypeDef* pointee);
TypeDef* SmartRefType(std::type_index ti, TypeDef* pointee, size_t sz);

// The int overload is the better match for the argument 0 but drops out when U has no kIsSmartRef,
// leaving the variadic one. The presence of the name decides; its value is not looked at.
template <class T> struct is_smartref {
 private:
  template <class U> static auto test(int) -> decltype(U::kIsSmartRef, std::true_type{});
  template <class U> static std::false_type test(...);
 public:
  static constexpr bool value = decltype(test<T>(0))::value;
};

// a non-owning list of pointers to reflected objects (taPtrList<E>, or a class derived from one)
template <class T> struct is_ptrlist {
 private:
  // Deduction accepts a pointer to a class derived from taPtrList<E>, which is how named list
  // classes match too. T must be complete for its base to be seen.
  template <class E> static std::true_type test(const taPtrList<E>*);
  static std::false_type test(...);
 public:
  // A null pointer of the right type is enough to choose the overload, so no list has to be
  // constructed.
  static constexpr bool value = decltype(test(static_cast<const T*>(nullptr)))::value;
};

// A pointer list's type: named, not saved or copied through reflection (kind TK_OTHER), with its
// element type as pointee, read by scripts as a taPtrListView of its entries (get_var).
// Registered list classes give their own name, description and options; any other list is
// named after its element type.
TypeDef* PtrListType(std::type_index ti, const taString& name, size_t sz, TypeDef* el_type, const char* desc,
                     const char* opts, Variant (*get_var)(const void* addr, const TypeDef* td));
Variant PtrListVariant(const std::vector<taBase*>& els);
// Has the signature of ValueOps::get_var. The list type L is fixed by the template argument, so
// the TypeDef parameter goes unused. Entries are copied in list order as taBase pointers, so the
// Variant is built from a snapshot of the pointers and the objects themselves are not copied.
template <class L> Variant PtrListGetVar(const void* addr, const TypeDef*) {
  const L& l = *static_cast<const L*>(addr);
  std::vector<taBase*> els;
  els.reserve(l.size);
  for (auto* p : l) els.push_back(p);
  return PtrListVariant(els);
}
// Gets the element's class by way of its pointer type: TypeOf of an El* gives a pointer TypeDef
// whose pointee is the class.
template <class L> TypeDef* PtrListTypeOf(const char* name, const char* desc, const char* opts) {
  return PtrListType(std::type_index(typeid(L)), name, sizeof(L), TypeOf<typename L::El*>()->pointee, desc, opts,
                     &PtrListGetVar<L>);
}

// Needs both a StatTypeDef and taBase as a base, so a list class with its own StatTypeDef does not
// count unless it also derives from taBase. An inherited StatTypeDef satisfies the test: a
// subclass without its own registration therefore resolves to the TypeDef of its nearest
// registered base.
template <class T> struct is_ta_class {
 private:
  template <class U> static auto test(int) -> decltype(U::StatTypeDef(), std::true_type{});
  template <class U> static std::false_type test(...);
 public:
  static constexpr bool value = decltype(test<T>(0))::value && std::is_base_of_v<taBase, T>;
};

}  // namespace ta_reflect

// References and const are stripped first, so const taString& and taString share one TypeDef. The
// first matching test wins, which makes the order matter: bool and the char types are integral and
// must precede the integer tests, TypeDef* and MemberDef* must precede the general pointer case,
// and smart references and pointer lists are tried before reflected classes. Integers are sorted
// by size rather than by name, so a long is TK_INT where it has 4 bytes and TK_INT64 where it has
// 8.
template <class T> TypeDef* TypeOf() {
  using U = std::remove_cv_t<std::remove_reference_t<T>>;
  using namespace ta_reflect;
  if constexpr (std::is_same_v<U, void>) return BuiltinType(TypeDef::TK_VOID);
  else if constexpr (std::is_same_v<U, bool>) return BuiltinType(TypeDef::TK_BOOL);
  else if constexpr (std::is_same_v<U, char>) return BuiltinType(TypeDef::TK_CHAR);
  else if constexpr (std::is_same_v<U, unsigned char> || std::is_same_v<U, signed char>) return BuiltinType(TypeDef::TK_BYTE);
  else if constexpr (std::is_integral_v<U> && std::is_signed_v<U> && sizeof(U) <= 4) return BuiltinType(TypeDef::TK_INT);
  else if constexpr (std::is_integral_v<U> && std::is_unsigned_v<U> && sizeof(U) <= 4) return BuiltinType(TypeDef::TK_UINT);
  else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) return BuiltinType(TypeDef::TK_INT64);
  else if constexpr (std::is_integral_v<U>) return BuiltinType(TypeDef::TK_UINT64);
  else if constexpr (std::is_same_v<U, float>) return BuiltinType(TypeDef::TK_FLOAT);
  else if constexpr (std::is_same_v<U, double>) return BuiltinType(TypeDef::TK_DOUBLE);
  else if constexpr (std::is_same_v<U, taString>) return BuiltinType(TypeDef::TK_STRING);
  else if constexpr (std::is_same_v<U, Variant>) return BuiltinType(TypeDef::TK_VARIANT);
  else if constexpr (std::is_same_v<U, TypeDef*>) return BuiltinType(TypeDef::TK_TYPEDEF);
  else if constexpr (std::is_same_v<U, MemberDef*>) return BuiltinType(TypeDef::TK_MEMBERDEF);
  else if constexpr (std::is_enum_v<U>) {
    // Enum values travel as int in EnumItem, FromVariant and ToVariant. An enum declared with a
    // one-byte underlying type stops the build here.
    static_assert(sizeof(U) == sizeof(int), "reflected enums are int-sized");
    return EnumType(std::type_index(typeid(U)), sizeof(U));
  } else if constexpr (std::is_pointer_v<U>) {
    using P = std::remove_cv_t<std::remove_pointer_t<U>>;
    // P has lost its const but the type index has not: Layer* and const Layer* pass different
    // indexes with the same pointee. The trait asks whether taBase is a base of P, so P must be a
    // complete class here and a forward declaration does not suffice.
    if constexpr (is_ta_class<P>::value) return PtrType(std::type_index(typeid(U)), P::StatTypeDef());
    else return OpaqueType(std::type_index(typeid(U)), typeid(U).name(), sizeof(U));
  } else if constexpr (is_smartref<U>::value) {
    return SmartRefType(std::type_index(typeid(U)), U::TargetTypeDef(), sizeof(U));
  } else if constexpr (is_ptrlist<U>::value) {
    // A registered list class supplies its own TypeDef. Otherwise the name comes from the element:
    // a list of Layer becomes "Layer_PtrList".
    if constexpr (requires { U::StatTypeDef(); }) return U::StatTypeDef();
    else if constexpr (is_ta_class<typename U::El>::value)
      return PtrListTypeOf<U>((U::El::StatTypeDef()->name + "_PtrList").chars(), "", "");
    else return OpaqueType(std::type_index(typeid(U)), typeid(U).name(), sizeof(U));
  } else if constexpr (is_ta_class<U>::value) return U::StatTypeDef();
  else return OpaqueType(std::type_index(typeid(U)), typeid(U).name(), sizeof(U));
}

namespace ta_reflect {

// A type is given by its name, read as a TypeDef_ptr member reads its text ("" and "NULL" are
// none), or as the TypeDef itself (C++ callers); anything else, or a name no type has, is null.
TypeDef* TypeDefOfVariant(const Variant& v);

// --- Variant <-> C++ value conversion for method invokers. The result is a value even for
// a `const X&` argument: the temporary lives through the call it is passed to, where a
// returned reference would dangle.
template <class T> std::remove_cv_t<std::remove_reference_t<T>> FromVariant(const Variant& v) {
  using U = std::remove_cv_t<std::remove_reference_t<T>>;
  // As in TypeOf, bool and char come before the integer tests, which they would also pass. Narrow
  // integers are cast down after conversion: 300 given for an unsigned char argument is read by
  // toUInt and arrives as 44.
  if constexpr (std::is_same_v<U, bool>) return v.toBool();
  else if constexpr (std::is_same_v<U, char>) return v.toChar();
  else if constexpr (std::is_integral_v<U> && sizeof(U) <= 4 && std::is_signed_v<U>) return (U)v.toInt();
  else if constexpr (std::is_integral_v<U> && sizeof(U) <= 4) return (U)v.toUInt();
  else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) return (U)v.toInt64();
  else if constexpr (std::is_integral_v<U>) return (U)v.toUInt64();
  else if constexpr (std::is_same_v<U, float>) return v.toFloat();
  else if constexpr (std::is_same_v<U, double>) return v.toDouble();
  else if constexpr (std::is_same_v<U, taString>) return v.toString();
  else if constexpr (std::is_same_v<U, Variant>) return v;
  else if constexpr (std::is_enum_v<U>) return (U)v.toInt();
  else if constexpr (std::is_same_v<U, TypeDef*>) return TypeDefOfVariant(v);
  else if constexpr (std::is_pointer_v<U>) {
    using P = std::remove_cv_t<std::remove_pointer_t<U>>;
    // The dynamic_cast gives null for an object of another type, so a method taking a pointer
    // receives nullptr in that case and has to expect it.
    if constexpr (std::is_base_of_v<taBase, P>) return dynamic_cast<U>(v.toBase());
    else if constexpr (std::is_void_v<P>) return v.toPtr();
    // an object is never some other kind of pointer: read as one it would be garbage
    else return v.isPtrType() ? static_cast<U>(v.toPtr()) : nullptr;
  } else {
    // The condition depends on U so that it fails only when this branch is instantiated. Reflected
    // classes taken by value or reference end up here; RegRefMethod handles those.
    static_assert(sizeof(U) == 0, "argument type cannot be passed from a script");
  }
}

// A reflected object is passed on by address, without a copy, so it must outlive the Variant's use
// of it. For a class returned by value, RefResult in TypeRegRef.h makes a heap copy instead.
template <class T> Variant ToVariant(T&& val) {
  using U = std::remove_cv_t<std::remove_reference_t<T>>;
  if constexpr (std::is_enum_v<U>) return Variant((int)val);
  else if constexpr (std::is_pointer_v<U>) {
    using P = std::remove_cv_t<std::remove_pointer_t<U>>;
    // Const is dropped because the Variant takes a plain taBase pointer; a method returning a
    // const object pointer hands it out as non-const.
    if constexpr (std::is_base_of_v<taBase, P>) return Variant((taBase*)const_cast<P*>(val));
    else return Variant((void*)val);
  } else if constexpr (std::is_same_v<U, taString> || std::is_same_v<U, Variant>) return Variant(val);
  else if constexpr (std::is_arithmetic_v<U>) return Variant(val);
  else if constexpr (std::is_base_of_v<taBase, U>) return Variant((taBase*)&val);  // by reference only
  else static_assert(sizeof(U) == 0, "return type cannot be passed to a script");
}

// a method's description before its invoker: owner, name, options, result and argument
// types, the argument names (argN for those not given) and the defaults of the trailing ones
MethodDef* NewMethodDef(TypeDef* owner, const char* name, const char* opts, const char* desc, TypeDef* result,
                        std::vector<TypeDef*> arg_types, std::initializer_list<const char*> arg_names,
                        std::initializer_list<const char*> arg_defs);

template <class R, class Tup, class F, size_t... I>
Variant InvokeWith(F&& f, Variant* args, std::index_sequence<I...>) {
  // A void call has no value to hand to ToVariant, so it needs its own branch and gives an empty
  // Variant.
  if constexpr (std::is_void_v<R>) {
    f(FromVariant<std::tuple_element_t<I, Tup>>(args[I])...);
    return Variant();
  } else {
    // Conversion, call and wrapping form one full expression. The argument temporaries thus still
    // exist while ToVariant reads the result, even if the function returns a reference to one of
    // them.
    return ToVariant(f(FromVariant<std::tuple_element_t<I, Tup>>(args[I])...));
  }
}

}  // namespace ta_reflect

// Filled by position from brace lists such as {"HIDDEN", 0, "a hidden layer"}, so reordering the
// fields would break registrations. Omitted trailing fields become empty text.
struct EnumItem {
  const char* name;
  int value;
  const char* desc = "";
  const char* opts = "";
};

// A thin wrapper that the fill function creates on its stack for the length of one registration
// body. Whatever must last goes into the TypeDef; the invokers capture the function pointer and
// not this object.
template <class C> class TypeReg {
 public:
  explicit TypeReg(TypeDef* td) : td_(td) {}
  TypeDef* td() const { return td_; }

  template <class M>
  MemberDef* Member(M C::*mp, const char* name, const char* opts = "", const char* desc = "") {
    auto* md = new MemberDef;
    md->name = name;
    md->desc = desc;
    md->options.Parse(opts);
    md->type = TypeOf<M>();
    md->owner_type = td_;
    // offset of the member in a C, for single non-virtual inheritance
    const C* probe = reinterpret_cast<const C*>(alignof(C) * 64);
    // Measures the offset from a made-up aligned, non-null address, because offsetof needs a
    // member's name and cannot take a member pointer. With an alignment of 8 the probe is 512; a
    // member found at 536 gets offset 24. Nothing is read through the probe.
    md->off = reinterpret_cast<const char*>(&(probe->*mp)) - reinterpret_cast<const char*>(probe);
    return td_->AddMember(md);
  }

  template <class M>
  MemberDef* StaticMember(M* addr, const char* name, const char* opts = "", const char* desc = "") {
    auto* md = new MemberDef;
    md->name = name;
    md->desc = desc;
    md->options.Parse(opts);
    md->type = TypeOf<M>();
    md->owner_type = td_;
    // With this flag MemberDef::GetOff returns static_addr and ignores the object, so off stays 0.
    // The variable has to live as long as the type information.
    md->is_static = true;
    md->static_addr = addr;
    return td_->AddMember(md);
  }

  template <class E>
  TypeDef* Enum(const char* name, std::initializer_list<EnumItem> items, const char* opts = "",
                const char* desc = "") {
    // Completes the TypeDef that TypeOf hands out instead of making another, so members and
    // arguments of type E refer to the named enum whether they are registered before or after this
    // call.
    TypeDef* et = TypeOf<E>();
    et->name = name;
    et->desc = desc;
    et->options.Parse(opts);
    // Repeating the registration replaces the values instead of appending duplicates.
    et->enum_vals.clear();
    for (auto& it : items) {
      EnumDef ed;
      ed.name = it.name;
      ed.enum_no = it.value;
      ed.desc = it.desc;
      // EnumDef keeps its options as a plain word list, so a temporary OptionList does the
      // splitting.
      OptionList ol;
      ol.Parse(it.opts);
      ed.opts = ol.opts;
      et->enum_vals.push_back(ed);
    }
    td_->AddSubType(et);
    return et;
  }

  // non-static member functions (const or not), virtual dispatch included
  template <class R, class B, class... A>
  MethodDef* Method(R (B::*fp)(A...), const char* name, const char* opts = "", const char* desc = "",
                    std::initializer_list<const char*> arg_names = {},
                    std::initializer_list<const char*> arg_defs = {}) {
    // B is deduced apart from C because the address of an inherited method has the base class's
    // type. This lets a class register a method that its base declares.
    static_assert(std::is_base_of_v<B, C>);
    auto* m = MakeMethod<R, A...>(name, opts, desc, arg_names, arg_defs);
    // The cast is unchecked, so obj must be a non-null object of C or of a class derived from it.
    // The inner lambda's explicit R keeps a reference result a reference; a deduced return type
    // would copy the object, and ToVariant would then take the address of a temporary.
    m->invoke = [fp](taBase* obj, Variant* args) -> Variant {
      C* self = static_cast<C*>(obj);
      return ta_reflect::InvokeWith<R, std::tuple<A...>>(
          [self, fp](A... a) -> R { return (self->*fp)(std::forward<A>(a)...); }, args,
          std::index_sequence_for<A...>{});
    };
    return td_->AddMethod(m);
  }
  // A const member function pointer is a distinct type that the overload above cannot match. The
  // object is handled as const throughout the call.
  template <class R, class B, class... A>
  MethodDef* Method(R (B::*fp)(A...) const, const char* name, const char* opts = "", const char* desc = "",
                    std::initializer_list<const char*> arg_names = {},
                    std::initializer_list<const char*> arg_defs = {}) {
    static_assert(std::is_base_of_v<B, C>);
    auto* m = MakeMethod<R, A...>(name, opts, desc, arg_names, arg_defs);
    m->invoke = [fp](taBase* obj, Variant* args) -> Variant {
      const C* self = static_cast<const C*>(obj);
      return ta_reflect::InvokeWith<R, std::tuple<A...>>(
          [self, fp](A... a) -> R { return (self->*fp)(std::forward<A>(a)...); }, args,
          std::index_sequence_for<A...>{});
    };
    return td_->AddMethod(m);
  }
  template <class R, class... A>
  MethodDef* StaticMethod(R (*fp)(A...), const char* name, const char* opts = "", const char* desc = "",
                          std::initializer_list<const char*> arg_names = {},
                          std::initializer_list<const char*> arg_defs = {}) {
    auto* m = MakeMethod<R, A...>(name, opts, desc, arg_names, arg_defs);
    m->is_static = true;
    // There is no object to call on, so the first parameter is ignored and the function pointer
    // itself serves as the callable.
    m->invoke = [fp](taBase*, Variant* args) -> Variant {
      return ta_reflect::InvokeWith<R, std::tuple<A...>>(fp, args,
                                                                         std::index_sequence_for<A...>{});
    };
    return td_->AddMethod(m);
  }

 private:
  template <class R, class... A>
  MethodDef* MakeMethod(const char* name, const char* opts, const char* desc,
                        std::initializer_list<const char*> arg_names,
                        std::initializer_list<const char*> arg_defs) {
    // The argument types are listed in parameter order, the same order in which InvokeWith reads
    // args. A void R is recorded as TK_VOID.
    return ta_reflect::NewMethodDef(td_, name, opts, desc, TypeOf<R>(), {TypeOf<A>()...}, arg_names, arg_defs);
  }
  TypeDef* td_;
};

namespace ta_reflect {
TypeDef* MakeClassType(const char* name, TypeDef* parent, size_t size, taBase* (*factory)(),
                       const char* desc, const char* opts);
// The compile-time test keeps "new T" from being compiled for classes that cannot be built this
// way.
template <class T> taBase* MakeOne() {
  if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>) return nullptr;
  else {
    T* t = new T;
    // The flag is set after construction, so T's constructor runs before the object is marked.
    // RefResult marks its heap copies the same way.
    t->SetBaseFlag(T::HEAP_MADE);
    return t;
  }
}
// Repeats MakeOne's test so that the factory pointer itself is null, which is what
// TypeDef::IsAbstract and MakeToken look at. A concrete class without a default constructor
// therefore counts as abstract there too.
template <class T> constexpr taBase* (*FactoryOf())() {
  if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>) return nullptr;
  else return &MakeOne<T>;
}
// Its constructor runs during static initialization and calls the class's StatTypeDef. That
// function holds its TypeDef in a local static and asks the base's StatTypeDef first, so a parent
// exists before its child whichever file is initialized first.
struct TypeRegistrar {
  explicit TypeRegistrar(TypeDef* (*f)()) { TypeDef::RegisterGlobal(f()); }
};
}  // namespace ta_reflect

#define TA_CAT2_(a, b) a##b
#define TA_CAT_(a, b) TA_CAT2_(a, b)

// Defines T::StatTypeDef() and registers T at load; the braced body that follows fills the
// members, enums and methods through `reg`.
#define TA_TYPE_REG_NAMED(T, NAME, BASE, DESC, OPTS)                                         \
  static void TA_CAT_(ta_fill_, __LINE__)(TypeReg<T>& reg);                                  \
  TypeDef* T::StatTypeDef() {                                                                \
    static TypeDef* td = [] {                                                                \
      TypeDef* t = ta_reflect::MakeClassType(NAME, BASE::StatTypeDef(), sizeof(T),          \
                                             ta_reflect::FactoryOf<T>(), DESC, OPTS);        \
      t->SetFillFun([](TypeDef* tt) { TypeReg<T> r(tt); TA_CAT_(ta_fill_, __LINE__)(r); });  \
      return t;                                                                              \
    }();                                                                                     \
    return td;                                                                               \
  }                                                                                          \
  static ta_reflect::TypeRegistrar TA_CAT_(ta_registrar_, __LINE__)(&T::StatTypeDef);        \
  static void TA_CAT_(ta_fill_, __LINE__)([[maybe_unused]] TypeReg<T>& reg)

// Registers the class under its C++ spelling. The named form is for a type whose registered name
// must differ from that spelling.
#define TA_TYPE_REG(T, BASE, DESC, OPTS) TA_TYPE_REG_NAMED(T, #T, BASE, DESC, OPTS)
