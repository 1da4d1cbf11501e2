#pragma once
// TypeDef: run-time type information for every reflected type. Class types are registered
// in their own .cpp with TA_TYPE_REG (see TypeRegistry.h); builtin value types, enums and
// pointers to reflected classes get their TypeDef on first request through TypeOf<T>().
//
// A class's member list is its parent's list (the very same MemberDef objects, at the same
// numbers) followed by its own members, so member numbers and MemberDef identity carry over
// from a base type to every derived type. The lists are filled on first use, after all
// static registration has run, so registration order across files does not matter.

#include "taString.h"
#include "Variant.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <typeindex>
#include <vector>

class taBase;
class MemberDef;
class MethodDef;
class TypeDef;

// One named value of an enum type.
class EnumDef {
 public:
  taString name;
  taString desc;
  int enum_no = 0;
  std::vector<taString> opts;
  bool HasOption(const taString& op) const;
};

// The options of a type, member or method: the directive words ("READ_ONLY", "DEF_0.5",
// "CONDSHOW_ON_x:1" ...). Matching is on whole words.
class OptionList {
 public:
  std::vector<taString> opts;
  void Parse(const taString& text);          // whitespace-separated words
  bool Has(const taString& op) const;
  taString After(const taString& prefix) const;  // value of the first word with that prefix
  bool HasPrefix(const taString& prefix) const;
};

// Operations on a value of a type at an address, filled per kind.
struct ValueOps {
  taString (*get_str)(const void* addr, const TypeDef* td) = nullptr;
  bool (*set_str)(void* addr, const taString& val, const TypeDef* td) = nullptr;
  Variant (*get_var)(const void* addr, const TypeDef* td) = nullptr;
  bool (*set_var)(void* addr, const Variant& val, const TypeDef* td) = nullptr;
  void (*copy)(void* dst, const void* src, const TypeDef* td) = nullptr;
};

// A member path resolved once on a type: the summed offset through inline members and
// the leaf member.
struct MemberPath {
  size_t off = 0;
  MemberDef* md = nullptr;    // leaf member, null when the path named nothing
  bool valid() const { return md != nullptr; }
  void* GetAddr(void* base) const { return static_cast<char*>(base) + off; }
  const void* GetAddr(const void* base) const { return static_cast<const char*>(base) + off; }
};

class TypeDef {
 public:
  enum Kind {
    TK_VOID, TK_BOOL, TK_INT, TK_UINT, TK_INT64, TK_UINT64, TK_FLOAT, TK_DOUBLE, TK_CHAR,
    TK_BYTE, TK_STRING, TK_VARIANT, TK_ENUM, TK_CLASS, TK_PTR, TK_SMARTREF, TK_TYPEDEF, TK_MEMBERDEF, TK_NAMEDFUN, TK_OTHER
  };

  taString name;
  taString desc;
  Kind kind = TK_OTHER;
  size_t size = 0;
  TypeDef* parent = nullptr;         // base class, for class types
  TypeDef* owner = nullptr;          // enclosing class of a nested enum
  TypeDef* pointee = nullptr;        // for TK_PTR and TK_SMARTREF: the class pointed to
  std::vector<TypeDef*> children;    // derived class types
  std::vector<EnumDef> enum_vals;    // for TK_ENUM
  std::vector<TypeDef*> sub_types;   // enums declared inside a class
  taBase* (*factory)() = nullptr;    // for concrete class types
  ValueOps ops;

  TypeDef(const taString& nm, Kind k, size_t sz);
  TypeDef(const TypeDef&) = delete;
  TypeDef& operator=(const TypeDef&) = delete;

  // --- classification
  bool IsClass() const { return kind == TK_CLASS; }
  bool IsTaBase() const { return kind == TK_CLASS; }
  bool IsEnum() const { return kind == TK_ENUM; }
  bool IsPointer() const { return kind == TK_PTR; }
  bool IsSmartRef() const { return kind == TK_SMARTREF; }
  bool IsFloat() const { return kind == TK_FLOAT || kind == TK_DOUBLE; }
  bool IsInt() const { return kind == TK_INT || kind == TK_UINT || kind == TK_INT64 || kind == TK_UINT64 || kind == TK_BYTE || kind == TK_CHAR; }
  bool IsNumeric() const { return IsFloat() || IsInt() || kind == TK_BOOL; }
  bool IsString() const { return kind == TK_STRING; }
  bool IsVariant() const { return kind == TK_VARIANT; }
  bool IsBitFlags() const { FillEnumVals(); return IsEnum() && HasOption("BITS"); }
  bool IsList() const { return InheritsFromName("taList_impl"); }
  bool IsArray() const { return InheritsFromName("taArray_impl"); }
  bool IsMatrix() const { return InheritsFromName("taMatrix"); }
  bool IsAbstract() const { return IsClass() && !factory; }

  // --- inheritance
  bool InheritsFrom(const TypeDef* td) const;
  bool InheritsFrom(const TypeDef& td) const { return InheritsFrom(&td); }
  bool InheritsFromName(const taString& nm) const;
  bool DerivesFrom(const TypeDef* td) const { return InheritsFrom(td); }
  TypeDef* GetParent() const { return parent; }
  // the type, among this one and its bases, that declares a member of that name
  TypeDef* FindChild(const taString& nm) const;   // derived type of that name, recursive

  // --- options
  OptionList options;
  bool HasOption(const taString& op) const;          // this type or a base
  taString OptionAfter(const taString& prefix) const;

  // --- members and methods (filled on first use)
  const std::vector<MemberDef*>& members() const { Fill(); return members_; }
  const std::vector<MethodDef*>& methods() const { Fill(); return methods_; }
  int MemberCount() const { return (int)members().size(); }
  MemberDef* Member(int i) const;
  MemberDef* FindMemberName(const taString& nm) const;
  // this type's member of that name, else the first found, depth first, in the types of its
  // inline class members (the definition's offset is then relative to that member's object)
  MemberDef* FindMemberNameR(const taString& nm) const;
  int FindMemberIdx(const MemberDef* md) const;
  // member whose address in obj is ptr (direct members only)
  MemberDef* FindMemberPtr(const void* base, const void* ptr) const;
  MethodDef* FindMethodName(const taString& nm) const;
  // resolves "gc.i" through inline class members; an invalid result names nothing
  MemberPath FindMemberPathStatic(const taString& path) const;
  // own (not inherited) members: those whose owner_type is this type
  std::vector<MemberDef*> OwnMembers() const;
  // inline reflected-object members, whose owner the containing object sets
  const std::vector<size_t>& InlineObjOffsets() const { Fill(); return inline_obj_offs_; }
  const std::vector<size_t>& SmartRefOffsets() const { Fill(); return smartref_offs_; }

  // --- enums
  TypeDef* FindSubType(const taString& nm) const;   // nested enum by name, base types too
  taString GetEnumString(int val) const;            // for a nested enum value lookup: see FindEnum
  int GetEnumVal(const taString& nm, bool* ok = nullptr) const;
  const EnumDef* FindEnumName(const taString& nm) const;
  // searches the enums nested in this class (and its bases) for a value name
  const EnumDef* FindEnumValName(const taString& nm, TypeDef** enum_td = nullptr) const;
  // bit-flag text: names joined by "|"
  taString GetFlagsString(int val) const;
  int GetFlagsVal(const taString& txt, bool* ok = nullptr) const;
  // whether an enum of this type can hold v: the smallest bit field that holds every value
  // (names or'ed together included), as C++ defines the values of such an enum; a number
  // past it is undefined once cast, so values from scripts and files are checked here
  bool EnumValueFits(long long v) const;

  // --- values at an address of this type
  taString GetValStr(const void* addr) const;
  bool SetValStr(const taString& val, void* addr) const;
  Variant GetValVar(const void* addr) const;
  bool SetValVar(const Variant& val, void* addr) const;
  void CopyValue(void* dst, const void* src) const;
  // copies only the members this class itself declares (not NO_COPY)
  void CopyOnlySameType(void* dst, const void* src) const;

  // --- the factory
  taBase* MakeToken() const { return factory ? factory() : nullptr; }

  // --- the global registry
  static TypeDef* FindGlobalTypeName(const taString& nm);
  // FindGlobalTypeName, else the class that names nm as an older name (option AKA_<nm>)
  static TypeDef* FindTypeNameOrAlias(const taString& nm);
  static const std::vector<TypeDef*>& AllTypes();
  static void RegisterGlobal(TypeDef* td);
  static TypeDef* FindOrMakeByIndex(std::type_index ti, const taString& nm, Kind k, size_t sz);

  // registration, used by TypeReg<T>
  void SetFillFun(std::function<void(TypeDef*)> f) { fill_fun_ = std::move(f); }
  // registration a later library adds to a class of another (methods whose signatures name its
  // own types); runs after the class's own, so subclasses filled later inherit it
  void AddFillFun(std::function<void(TypeDef*)> f);
  MemberDef* AddMember(MemberDef* md);
  MethodDef* AddMethod(MethodDef* md);
  void AddSubType(TypeDef* td);

  void Fill() const;
  void FillEnumVals() const;

 private:
  void DoFill();
  std::function<void(TypeDef*)> fill_fun_;
  std::vector<MemberDef*> members_;
  std::vector<MethodDef*> methods_;
  std::vector<size_t> inline_obj_offs_;
  std::vector<size_t> smartref_offs_;
  mutable std::once_flag filled_;
  // set once the fill has run: the common path then skips call_once, whose every call
  // goes through thread-local storage (it is made on each object's construction)
  mutable std::atomic<bool> fill_done_{false};
};

class MemberDef {
 public:
  taString name;
  taString desc;
  TypeDef* type = nullptr;         // type of the member
  TypeDef* owner_type = nullptr;   // class that declares it
  size_t off = 0;                  // byte offset in the owning object
  bool is_static = false;
  void* static_addr = nullptr;
  OptionList options;
  int idx = -1;                    // member number, the same in every derived type

  bool HasOption(const taString& op) const { return options.Has(op); }
  taString OptionAfter(const taString& prefix) const { return options.After(prefix); }
  taString GetDefault() const { return options.After("DEF_"); }
  taString GetCat() const { return options.After("CAT_"); }

  void* GetOff(const void* base) const {
    return is_static ? static_addr : const_cast<char*>(static_cast<const char*>(base)) + off;
  }
  taString GetValStr(const void* base) const { return type->GetValStr(GetOff(base)); }
  bool SetValStr(const taString& val, void* base) const { return type->SetValStr(val, GetOff(base)); }
  Variant GetValVar(const void* base) const { return type->GetValVar(GetOff(base)); }
  bool SetValVar(const Variant& val, void* base) const { return type->SetValVar(val, GetOff(base)); }
  void CopyFromSameType(void* dst_base, const void* src_base) const {
    type->CopyValue(GetOff(dst_base), GetOff(src_base));
  }
};

// A script-callable method. Arguments arrive as Variants; missing trailing arguments take
// their registered defaults (text, converted to the argument's type).
class MethodDef {
 public:
  // args holds ArgCount() values
  using Invoker = std::function<Variant(taBase* obj, Variant* args)>;
  taString name;
  taString desc;
  TypeDef* owner_type = nullptr;
  TypeDef* type = nullptr;   // return type; TK_VOID for none
  bool is_static = false;
  OptionList options;
  std::vector<taString> arg_names;
  std::vector<TypeDef*> arg_types;
  std::vector<taString> arg_defs;   // "" = no default
  Invoker invoke;

  bool HasOption(const taString& op) const { return options.Has(op); }
  int ArgCount() const { return (int)arg_types.size(); }
  int MinArgs() const;
  // checks the count, fills in defaults, calls; reports and returns invalid on a bad count
  Variant Call(taBase* obj, const std::vector<Variant>& args, taString* err = nullptr) const;
  // the same on na values at args (the script engine's argument stack): no copy is made when
  // no default is needed, and the values may be changed by the call
  Variant Call(taBase* obj, Variant* args, int na, taString* err = nullptr) const;
  // A failure of the method being run (fun: its name, as TestError names it) that its caller
  // must not go past: when a script called it, the script's statement fails with the
  // message, so the script stops and names its line as at any run-time error of its own;
  // otherwise it is an error on obj, as TestError reports it. Returns true.
  static bool CallError(const taBase* obj, const char* fun, const taString& msg);
};
