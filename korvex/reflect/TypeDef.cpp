/*
 * Holds the run-time type registry and moves values between memory, text and Variant. The
 * built-in, enum, pointer, smart reference and class types get a table of operations, and
 * GetValStr, SetValVar and their like dispatch to it, passing the TypeDef along so that the same
 * functions can serve different enums or pointer types. Names and C++ type identities are two
 * separate indexes behind one mutex. Members and methods are filled on demand, parent before
 * child, by a chain of fill functions that has to be set up before the first Fill. Script calls
 * run through MethodDef::Call, which checks and converts the arguments and fills in defaults
 * before it reaches the invoker.
 */
#include "TypeDef.h"
#include "TypeRegistry.h"
#include "taBase.h"
#include "taMisc.h"
#include "taSmartRef.h"
#include "taPtrListView.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <type_traits>
#include <unordered_map>

// ---------------------------------------------------------------- options

bool EnumDef::HasOption(const taString& op) const {
  for (auto& o : opts) if (o == op) return true;
  return false;
}

// Appends to whatever is already in opts, so parsing a second text adds to the first. Whitespace
// is the sole separator, which means that an option cannot contain a space: "A_1  B" gives "A_1"
// and "B".
void OptionList::Parse(const taString& text) {
  const std::string& s = text.str();
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::isspace((unsigned char)s[i])) ++i;
    size_t j = i;
    while (j < s.size() && !std::isspace((unsigned char)s[j])) ++j;
    // Trailing whitespace leaves j equal to i, and without this test it would add an empty option.
    if (j > i) opts.emplace_back(s.substr(i, j - i));
    i = j;
  }
}
bool OptionList::Has(const taString& op) const {
  for (auto& o : opts) if (o == op) return true;
  return false;
}
// The first option with the prefix decides: "AKA_Foo" with prefix "AKA_" gives "Foo". An empty
// result can mean that there is no such option or that nothing follows the prefix; HasPrefix tells
// the two apart.
taString OptionList::After(const taString& prefix) const {
  for (auto& o : opts) if (o.startsWith(prefix)) return o.from(prefix.length());
  return taString();
}
bool OptionList::HasPrefix(const taString& prefix) const {
  for (auto& o : opts) if (o.startsWith(prefix)) return true;
  return false;
}

// ---------------------------------------------------------------- registry

namespace {
// mtx guards the containers. by_name and all hold the types passed to RegisterGlobal, all in the
// order of registration; by_index holds those made per C++ type, and a type there need not have a
// global name.
struct Registry {
  std::mutex mtx;
  std::vector<TypeDef*> all;
  std::unordered_map<std::string, TypeDef*> by_name;
  std::map<std::type_index, TypeDef*> by_index;
};
// Built on first use, so types can register during static initialization of any source file,
// whatever order the files are initialized in.
Registry& reg() {
  static Registry r;
  return r;
}
}  // namespace

TypeDef::TypeDef(const taString& nm, Kind k, size_t sz) : name(nm), kind(k), size(sz) {}

// The first type registered under a name keeps it. A later one with the same name is left out of
// both containers without a message, though its pointer stays usable. The key is the name at this
// moment: renaming the TypeDef afterwards does not move its entry.
void TypeDef::RegisterGlobal(TypeDef* td) {
  Registry& r = reg();
  std::lock_guard<std::mutex> lk(r.mtx);
  if (r.by_name.count(td->name.str())) return;
  r.by_name[td->name.str()] = td;
  r.all.push_back(td);
}

const std::vector<TypeDef*>& TypeDef::AllTypes() { return reg().all; }

TypeDef* TypeDef::FindGlobalTypeName(const taString& nm) {
  Registry& r = reg();
  {
    // Held for this lookup alone: the search for the owner below calls this function again, and
    // std::mutex cannot be locked twice by one thread.
    std::lock_guard<std::mutex> lk(r.mtx);
    auto it = r.by_name.find(nm.str());
    if (it != r.by_name.end()) return it->second;
  }
  int c = nm.index("::");
  if (c > 0) {  // a nested enum: "Owner::Enum"
    TypeDef* own = FindGlobalTypeName(nm.before(c));
    if (own) return own->FindSubType(nm.from(c + 2));
  }
  return nullptr;
}

// A real type name wins over an alias. Only when there is none are the classes scanned for the
// option "AKA_" plus the name, and the first one registered with it is taken.
TypeDef* TypeDef::FindTypeNameOrAlias(const taString& nm) {
  if (TypeDef* td = FindGlobalTypeName(nm)) return td;
  const taString aka = "AKA_" + nm;
  for (TypeDef* td : AllTypes())
    if (td->IsClass() && td->options.Has(aka)) return td;
  return nullptr;
}

// The name, kind and size count only in the call that creates the entry; later calls for the same
// C++ type get the existing TypeDef unchanged. It starts without operations and without a global
// name, so callers add what they need, testing first whether that has been done.
TypeDef* TypeDef::FindOrMakeByIndex(std::type_index ti, const taString& nm, Kind k, size_t sz) {
  Registry& r = reg();
  std::lock_guard<std::mutex> lk(r.mtx);
  auto it = r.by_index.find(ti);
  if (it != r.by_index.end()) return it->second;
  TypeDef* td = new TypeDef(nm, k, sz);
  r.by_index[ti] = td;
  return td;
}

// ---------------------------------------------------------------- value operations

namespace {

template <class T> taString num_get_str(const void* a, const TypeDef*) { return taString(*static_cast<const T*>(a)); }
template <class T> Variant num_get_var(const void* a, const TypeDef*) { return Variant(*static_cast<const T*>(a)); }
// Copies by T's own assignment, not byte by byte, which is why it also serves taString and
// Variant.
template <class T> void pod_copy(void* d, const void* s, const TypeDef*) { *static_cast<T*>(d) = *static_cast<const T*>(s); }

// Text is tried as an integer first, so large 64-bit values are not rounded by a trip through
// double. A refused text leaves the stored value as it was.
template <class T> bool int_set_str(void* a, const taString& v, const TypeDef*) {
  bool ok;
  long long x = v.trim().toInt64(&ok);
  if (!ok) {
    double d = v.trim().toDouble(&ok);
    // a number past the 64-bit range (or nan) has no integer value: refused, not wrapped
    if (!ok || !(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return false;
    // The cast drops the fraction toward zero, so a text read as 2.7 gives 2 and one read as -2.7
    // gives -2.
    x = (long long)d;
  }
  // nor is one past the type's own range ("4294967297" for an int is no 1)
  if constexpr (sizeof(T) < sizeof(long long) || std::is_unsigned_v<T>) {
    // For unsigned char the range is 0 to 255: "-1" is refused here and "256" by the next test.
    // For an unsigned 64-bit type the minimum is 0, so this is where negative numbers stop.
    if (x < (long long)std::numeric_limits<T>::min()) return false;
    // Compiled for narrower types only: the maximum of an unsigned 64-bit type turns into -1 when
    // cast to long long, and the comparison would then refuse zero and every positive number.
    if constexpr (sizeof(T) < sizeof(long long))
      if (x > (long long)std::numeric_limits<T>::max()) return false;
  }
  *static_cast<T*>(a) = (T)x;
  return true;
}
template <class T> bool int_set_var(void* a, const Variant& v, const TypeDef*) {
  // Text in a Variant takes the same checked route as set_str and can be refused. int_set_str does
  // not use its TypeDef argument, so null will do.
  if (v.isStringType()) return int_set_str<T>(a, v.toString(), nullptr);
  *static_cast<T*>(a) = (T)v.toInt64();
  return true;
}
// A float or double member takes a number its type holds. A non-finite value is read back
// only in the form the saver writes it ("nan", "-nan", "inf", "-inf"): the system itself makes
// such values (a unit's net after a run that diverged, a time constant from a rate of 0), and
// a project it saved must load again. Any other text that would read as non-finite ("NaN",
// "infinity", "1e999", 1e39 for a float) is a bad value, not one that turns into infinity
// or nan unseen.
bool saved_non_finite(const taString& t) { return t == "nan" || t == "-nan" || t == "inf" || t == "-inf"; }
template <class T> bool flt_set_str(void* a, const taString& v, const TypeDef*) {
  bool ok;
  const taString t = v.trim();
  double x = t.toDouble(&ok);
  if (!ok) return false;
  if (!std::isfinite(x)) {
    if (!saved_non_finite(t)) return false;
    *static_cast<T*>(a) = (T)x;
    return true;
  }
  // past is (2 - 2^-24) * 2^127, about 3.40282357e38, halfway between the largest float, about
  // 3.40282347e38, and 2^128. So "3.4028235e38" is accepted although it lies slightly above the
  // largest float, and "1e39" is refused. A double needs no such test, since the finite check
  // above covers it.
  if constexpr (std::is_same_v<T, float>) {
    // what rounds to the largest float is one still (its shortest text reads a little over
    // it); from halfway to the next power of two on, it would be infinite
    static const double past = std::ldexp(2.0 - std::ldexp(1.0, -24), 127);
    if (!(std::fabs(x) < past)) return false;
  }
  *static_cast<T*>(a) = (T)x;
  return true;
}
template <class T> bool flt_set_var(void* a, const Variant& v, const TypeDef*) {
  if (v.isStringType()) return flt_set_str<T>(a, v.toString(), nullptr);
  *static_cast<T*>(a) = (T)v.toDouble();
  return true;
}

ValueOps make_bool_ops() {
  ValueOps o;
  o.get_str = [](const void* a, const TypeDef*) { return taString(*static_cast<const bool*>(a)); };
  // Case and surrounding blanks do not matter, and empty text counts as false. Any other word is
  // refused and leaves the value unchanged.
  o.set_str = [](void* a, const taString& v, const TypeDef*) {
    taString t = v.trim().downcase();
    if (t == "true" || t == "1" || t == "yes" || t == "on") *static_cast<bool*>(a) = true;
    else if (t == "false" || t == "0" || t == "no" || t == "off" || t.empty()) *static_cast<bool*>(a) = false;
    else return false;
    return true;
  };
  o.get_var = num_get_var<bool>;
  o.set_var = [](void* a, const Variant& v, const TypeDef*) { *static_cast<bool*>(a) = v.toBool(); return true; };
  o.copy = pod_copy<bool>;
  return o;
}

template <class T> ValueOps make_int_ops() {
  ValueOps o;
  o.get_str = num_get_str<T>;
  o.set_str = int_set_str<T>;
  o.get_var = num_get_var<T>;
  o.set_var = int_set_var<T>;
  o.copy = pod_copy<T>;
  return o;
}
template <class T> ValueOps make_flt_ops() {
  ValueOps o;
  o.get_str = num_get_str<T>;
  o.set_str = flt_set_str<T>;
  o.get_var = num_get_var<T>;
  o.set_var = flt_set_var<T>;
  o.copy = pod_copy<T>;
  return o;
}
ValueOps make_char_ops() {
  ValueOps o;
  o.get_str = [](const void* a, const TypeDef*) { return taString(*static_cast<const char*>(a)); };
  // Takes the first character and ignores the rest: "abc" stores 'a', and empty text stores the
  // null character. It does not refuse any text.
  o.set_str = [](void* a, const taString& v, const TypeDef*) { *static_cast<char*>(a) = v.empty() ? '\0' : v[0]; return true; };
  o.get_var = num_get_var<char>;
  o.set_var = [](void* a, const Variant& v, const TypeDef*) { *static_cast<char*>(a) = v.toChar(); return true; };
  o.copy = pod_copy<char>;
  return o;
}
// A byte is a small number, not a character: the casts to int make 65 read as 65, whatever
// taString or Variant would do with an unsigned char. Setting is inherited from the integer
// operations, so text has to lie between 0 and 255.
ValueOps make_byte_ops() {
  ValueOps o = make_int_ops<unsigned char>();
  o.get_str = [](const void* a, const TypeDef*) { return taString((int)*static_cast<const unsigned char*>(a)); };
  o.get_var = [](const void* a, const TypeDef*) { return Variant((int)*static_cast<const unsigned char*>(a)); };
  return o;
}
ValueOps make_string_ops() {
  ValueOps o;
  o.get_str = [](const void* a, const TypeDef*) { return *static_cast<const taString*>(a); };
  o.set_str = [](void* a, const taString& v, const TypeDef*) { *static_cast<taString*>(a) = v; return true; };
  o.get_var = [](const void* a, const TypeDef*) { return Variant(*static_cast<const taString*>(a)); };
  o.set_var = [](void* a, const Variant& v, const TypeDef*) { *static_cast<taString*>(a) = v.toString(); return true; };
  o.copy = pod_copy<taString>;
  return o;
}
ValueOps make_variant_ops() {
  ValueOps o;
  o.get_str = [](const void* a, const TypeDef*) { return static_cast<const Variant*>(a)->toString(); };
  // An invalid Variant, or one that holds an object or a pointer, has no type that text could be
  // converted into, so it becomes a string Variant.
  o.set_str = [](void* a, const taString& v, const TypeDef*) {
    Variant* var = static_cast<Variant*>(a);
    // keep the held type when it has one: text converts into it
    if (var->isValid() && !var->isBaseType() && !var->isPtrType()) *var = Variant::FromString(var->type(), v);
    else *var = Variant(v);
    return true;
  };
  o.get_var = [](const void* a, const TypeDef*) { return *static_cast<const Variant*>(a); };
  o.set_var = [](void* a, const Variant& v, const TypeDef*) { *static_cast<Variant*>(a) = v; return true; };
  o.copy = pod_copy<Variant>;
  return o;
}

// The value is read, written and copied as an int, so an enum described by these operations must
// have the storage of an int. Flag enums go through the "A|B" form, the others through a single
// name.
ValueOps make_enum_ops() {
  ValueOps o;
  o.get_str = [](const void* a, const TypeDef* td) {
    int v = *static_cast<const int*>(a);
    return td->IsBitFlags() ? td->GetFlagsString(v) : td->GetEnumString(v);
  };
  o.set_str = [](void* a, const taString& v, const TypeDef* td) {
    bool ok = false;
    int x = td->IsBitFlags() ? td->GetFlagsVal(v, &ok) : td->GetEnumVal(v, &ok);
    if (!ok) return false;
    *static_cast<int*>(a) = x;
    return true;
  };
  // A Variant gets the number, not the name; set_var takes either.
  o.get_var = [](const void* a, const TypeDef*) { return Variant(*static_cast<const int*>(a)); };
  o.set_var = [](void* a, const Variant& v, const TypeDef* td) {
    if (v.isStringType()) return td->ops.set_str(a, v.toString(), td);
    long long x = v.toInt64();
    // Tested as 64 bits before the narrowing cast, so 4294967297 is refused instead of arriving as
    // 1.
    if (!td->EnumValueFits(x)) return false;
    *static_cast<int*>(a) = (int)x;
    return true;
  };
  o.copy = pod_copy<int>;
  return o;
}

// The address is cast from void* straight to taBase*, with no adjustment, so callers must pass the
// address of the object's taBase part.
ValueOps make_class_ops() {
  ValueOps o;
  o.get_str = [](const void* a, const TypeDef*) { return static_cast<const taBase*>(a)->GetValStr(); };
  o.set_str = [](void* a, const taString& v, const TypeDef*) { return static_cast<taBase*>(a)->SetValStr(v); };
  o.get_var = [](const void* a, const TypeDef*) { return Variant(const_cast<taBase*>(static_cast<const taBase*>(a))); };
  // An object in the Variant is copied into the member, and text is parsed into it. Anything else,
  // a NULL object included, is refused: a member held by value cannot become null.
  o.set_var = [](void* a, const Variant& v, const TypeDef*) {
    taBase* dst = static_cast<taBase*>(a);
    if (taBase* src = v.toBase()) return dst->CopyFrom(src);
    if (v.isStringType()) return dst->SetValStr(v.toString());
    return false;
  };
  o.copy = [](void* d, const void* s, const TypeDef*) {
    static_cast<taBase*>(d)->UnSafeCopy(static_cast<const taBase*>(s));
  };
  return o;
}

// Paths are resolved from tabMisc::root, so until a root exists the pointer and smart reference
// setters below refuse every path and accept only the null forms.
taBase* resolve_root_path(const taString& path) {
  if (!tabMisc::root || path.empty()) return nullptr;
  MemberDef* md = nullptr;
  return tabMisc::root->FindFromPath(path, md);
}

// The member is a bare taBase* and these operations take no ownership or reference of the target;
// smart references go through set() instead. As text a pointer is the path of its target, so
// reading it back needs that object to exist at the same path.
ValueOps make_ptr_ops() {
  ValueOps o;
  o.get_str = [](const void* a, const TypeDef*) {
    const taBase* p = *static_cast<taBase* const*>(a);
    return p ? p->GetPath() : taString("NULL");
  };
  o.set_str = [](void* a, const taString& v, const TypeDef* td) {
    taString t = v.trim();
    if (t.empty() || t == "NULL" || t == "NULL;") { *static_cast<taBase**>(a) = nullptr; return true; }
    taBase* p = resolve_root_path(t);
    // An object of the wrong type is refused like a path that leads nowhere, and the old pointer
    // stays. Without a pointee any object is accepted.
    if (!p || (td->pointee && !p->InheritsFrom(td->pointee))) return false;
    *static_cast<taBase**>(a) = p;
    return true;
  };
  o.get_var = [](const void* a, const TypeDef*) { return Variant(*static_cast<taBase* const*>(a)); };
  o.set_var = [](void* a, const Variant& v, const TypeDef* td) {
    taBase* p = v.toBase();
    // Text is tried as a path. Any other Variant whose toBase() is null goes on and clears the
    // pointer.
    if (!p && v.isStringType()) return td->ops.set_str(a, v.toString(), td);
    if (p && td->pointee && !p->InheritsFrom(td->pointee)) return false;
    *static_cast<taBase**>(a) = p;
    return true;
  };
  o.copy = pod_copy<taBase*>;
  return o;
}

// Writes go through taSmartRef::set, in copy as well, where the target of the source is set anew
// on the destination rather than its bytes being copied.
ValueOps make_smartref_ops() {
  ValueOps o;
  o.get_str = [](const void* a, const TypeDef*) {
    const taBase* p = static_cast<const taSmartRef*>(a)->ptr();
    return p ? p->GetPath() : taString("NULL");
  };
  o.set_str = [](void* a, const taString& v, const TypeDef* td) {
    taString t = v.trim();
    taSmartRef* r = static_cast<taSmartRef*>(a);
    if (t.empty() || t == "NULL") { r->set(nullptr); return true; }
    taBase* p = resolve_root_path(t);
    if (!p || (td->pointee && !p->InheritsFrom(td->pointee))) return false;
    r->set(p);
    return true;
  };
  o.get_var = [](const void* a, const TypeDef*) { return Variant(static_cast<const taSmartRef*>(a)->ptr()); };
  o.set_var = [](void* a, const Variant& v, const TypeDef* td) {
    taBase* p = v.toBase();
    if (p && td->pointee && !p->InheritsFrom(td->pointee)) return false;
    static_cast<taSmartRef*>(a)->set(p);
    return true;
  };
  o.copy = [](void* d, const void* s, const TypeDef*) {
    static_cast<taSmartRef*>(d)->set(static_cast<const taSmartRef*>(s)->ptr());
  };
  return o;
}

// a type is saved and shown by its name
ValueOps make_typedef_ops() {
  ValueOps o;
  o.get_str = [](const void* a, const TypeDef*) {
    const TypeDef* t = *static_cast<TypeDef* const*>(a);
    if (!t) return taString("NULL");
    // a nested enum's own name is not unique: "Owner::Enum" is what reads back
    return t->IsEnum() && t->owner ? t->owner->name + "::" + t->name : t->name;
  };
  o.set_str = [](void* a, const taString& v, const TypeDef*) {
    taString t = v.trim();
    if (t.empty() || t == "NULL") { *static_cast<TypeDef**>(a) = nullptr; return true; }
    // Finds global names and the "Owner::Enum" form that get_str writes. AKA_ aliases are not
    // tried here.
    TypeDef* td = TypeDef::FindGlobalTypeName(t);
    if (!td) return false;
    *static_cast<TypeDef**>(a) = td;
    return true;
  };
  // Gives the name as text rather than the pointer, and set_var goes back through the text, so a
  // round trip through Variant works like one through a saved file.
  o.get_var = [](const void* a, const TypeDef* td) { return Variant(td->ops.get_str(a, td)); };
  o.set_var = [](void* a, const Variant& v, const TypeDef* td) { return td->ops.set_str(a, v.toString(), td); };
  o.copy = pod_copy<TypeDef*>;
  return o;
}

// a member is saved and shown as "Owner::member", Owner the type that declares it
ValueOps make_memberdef_ops() {
  ValueOps o;
  o.get_str = [](const void* a, const TypeDef*) {
    const MemberDef* m = *static_cast<MemberDef* const*>(a);
    if (!m) return taString("NULL");
    return m->owner_type ? m->owner_type->name + "::" + m->name : m->name;
  };
  o.set_str = [](void* a, const taString& v, const TypeDef*) {
    taString t = v.trim();
    if (t.empty() || t == "NULL") { *static_cast<MemberDef**>(a) = nullptr; return true; }
    const int c = t.index("::", -1);
    // Text without an owner in front is refused, as nothing says which type to search. The lookup
    // below includes inherited members, so the name of a derived class in front of the member is
    // accepted too, although get_str writes the declaring type.
    if (c <= 0) return false;
    TypeDef* td = TypeDef::FindGlobalTypeName(t.before(c));
    MemberDef* m = td ? td->FindMemberName(t.from(c + 2)) : nullptr;
    if (!m) return false;
    *static_cast<MemberDef**>(a) = m;
    return true;
  };
  o.get_var = [](const void* a, const TypeDef* td) { return Variant(td->ops.get_str(a, td)); };
  o.set_var = [](void* a, const Variant& v, const TypeDef* td) { return td->ops.set_str(a, v.toString(), td); };
  o.copy = pod_copy<MemberDef*>;
  return o;
}

}  // namespace

namespace ta_reflect {

// A pointer Variant is taken to hold a TypeDef as it stands, so callers must not pass one that
// holds another kind of pointer. For text, null means empty, "NULL" or unknown alike; a caller
// that needs the difference has to look at the text itself, as MethodDef::Call does.
TypeDef* TypeDefOfVariant(const Variant& v) {
  if (v.isPtrType()) return static_cast<TypeDef*>(v.toPtr());
  if (!v.isStringType()) return nullptr;
  TypeDef* td = nullptr;
  const TypeDef* tt = BuiltinType(TypeDef::TK_TYPEDEF);
  return tt->ops.set_str(&td, v.toString(), tt) ? td : nullptr;
}

// The first call builds and registers the whole table, and other threads wait in call_once until
// it is complete. Kinds without an mk line, such as classes, enums and pointers, stay null because
// they have no single TypeDef. The set-up takes the registry lock, so this must not be called with
// that lock held.
TypeDef* BuiltinType(TypeDef::Kind k) {
  static TypeDef* types[TypeDef::TK_OTHER + 1] = {};
  static std::once_flag once;
  std::call_once(once, [] {
    auto mk = [](TypeDef::Kind k, const char* nm, size_t sz, ValueOps ops) {
      TypeDef* t = new TypeDef(nm, k, sz);
      t->ops = ops;
      types[k] = t;
      TypeDef::RegisterGlobal(t);
    };
    mk(TypeDef::TK_VOID, "void", 0, ValueOps());
    mk(TypeDef::TK_BOOL, "bool", sizeof(bool), make_bool_ops());
    mk(TypeDef::TK_INT, "int", sizeof(int), make_int_ops<int>());
    mk(TypeDef::TK_UINT, "unsigned_int", sizeof(unsigned), make_int_ops<unsigned>());
    mk(TypeDef::TK_INT64, "int64_t", sizeof(long long), make_int_ops<long long>());
    mk(TypeDef::TK_UINT64, "uint64_t", sizeof(unsigned long long), make_int_ops<unsigned long long>());
    mk(TypeDef::TK_FLOAT, "float", sizeof(float), make_flt_ops<float>());
    mk(TypeDef::TK_DOUBLE, "double", sizeof(double), make_flt_ops<double>());
    mk(TypeDef::TK_CHAR, "char", 1, make_char_ops());
    mk(TypeDef::TK_BYTE, "byte", 1, make_byte_ops());
    mk(TypeDef::TK_STRING, "taString", sizeof(taString), make_string_ops());
    mk(TypeDef::TK_VARIANT, "Variant", sizeof(Variant), make_variant_ops());
    mk(TypeDef::TK_TYPEDEF, "TypeDef_ptr", sizeof(TypeDef*), make_typedef_ops());
    mk(TypeDef::TK_MEMBERDEF, "MemberDef_ptr", sizeof(MemberDef*), make_memberdef_ops());
  });
  return types[k];
}

// The result has no operations unless other code sets them: its text is then empty, its Variant
// invalid, and setting it fails. If the C++ type already has a TypeDef, that one is returned with
// the name and operations it has.
TypeDef* OpaqueType(std::type_index ti, const char* mangled, size_t sz) {
  return TypeDef::FindOrMakeByIndex(ti, mangled, TypeDef::TK_OTHER, sz);
}

TypeDef* PtrListType(std::type_index ti, const taString& name, size_t sz, TypeDef* el_type, const char* desc,
                     const char* opts, Variant (*get_var)(const void* addr, const TypeDef* td)) {
  TypeDef* t = TypeDef::FindOrMakeByIndex(ti, name, TypeDef::TK_OTHER, sz);
  // get_var doubles as the mark that the type is set up, so the one passed in must not be null.
  // Without this test each call would parse the options again and append duplicates. No setter is
  // given, so a list can be read but not assigned.
  if (!t->ops.get_var) {
    t->pointee = el_type;
    t->desc = desc;
    t->options.Parse(opts);
    t->ops.get_var = get_var;
    TypeDef::RegisterGlobal(t);
  }
  return t;
}

Variant PtrListVariant(const std::vector<taBase*>& els) { return taPtrListView::Make(els); }

// Identity comes from the type_index, as the name "enum" is the same for each type made here. The
// operations can be set before the values are known because they look up enum_vals through the
// TypeDef on each use.
TypeDef* EnumType(std::type_index ti, size_t sz) {
  TypeDef* t = TypeDef::FindOrMakeByIndex(ti, "enum", TypeDef::TK_ENUM, sz);
  if (!t->ops.get_str) t->ops = make_enum_ops();
  return t;
}

// pointee must not be null, since the name is built from it: Layer gives "Layer_ptr". The type
// gets no global name here.
TypeDef* PtrType(std::type_index ti, TypeDef* pointee) {
  TypeDef* t = TypeDef::FindOrMakeByIndex(ti, pointee->name + "_ptr", TypeDef::TK_PTR, sizeof(void*));
  if (!t->ops.get_str) {
    t->pointee = pointee;
    t->ops = make_ptr_ops();
  }
  return t;
}

// For a Layer pointee the name starts as "LayerRef"; NamedSmartRefType may replace it with the
// alias a class library declares. As with PtrType, a set get_str marks the type as finished.
TypeDef* SmartRefType(std::type_index ti, TypeDef* pointee, size_t sz) {
  TypeDef* t = TypeDef::FindOrMakeByIndex(ti, pointee->name + "Ref", TypeDef::TK_SMARTREF, sz);
  if (!t->ops.get_str) {
    t->pointee = pointee;
    t->ops = make_smartref_ops();
  }
  return t;
}

// Makes a new TypeDef on every call, unlike the functions above, so it has to run once per class,
// and after the parent's TypeDef exists. A null parent makes a root class. Members and methods are
// not added here; they come with the first Fill.
TypeDef* MakeClassType(const char* name, TypeDef* parent, size_t size, taBase* (*factory)(),
                       const char* desc, const char* opts) {
  TypeDef* t = new TypeDef(name, TypeDef::TK_CLASS, size);
  t->parent = parent;
  t->factory = factory;
  t->desc = desc;
  t->options.Parse(opts);
  t->ops = make_class_ops();
  if (parent) parent->children.push_back(t);
  TypeDef::RegisterGlobal(t);
  return t;
}

}  // namespace ta_reflect

// ---------------------------------------------------------------- filling

namespace {
// Lets FillEnumVals see that it was called from inside a fill. It counts instead of being a flag
// because filling a class fills its parent in the same thread.
thread_local int fill_depth = 0;   // DoFill calls running on this thread
}

// The flag is a quick way out once the work is done; its release and acquire pair make the filled
// lists visible to a thread that skips the call_once. A fill function must not call Fill on its
// own type, since entering the same call_once again would deadlock.
void TypeDef::Fill() const {
  if (fill_done_.load(std::memory_order_acquire)) return;
  std::call_once(filled_, [this] {
    ++fill_depth;
    const_cast<TypeDef*>(this)->DoFill();
    --fill_depth;
  });
  fill_done_.store(true, std::memory_order_release);
}

// A nested enum gets its values when its enclosing class registers, and nothing leads from the
// enum to that class; so a lookup on an enum still without values fills every class once.
void TypeDef::FillEnumVals() const {
  // During a fill this gives up and the lookup works with the values present so far: filling all
  // classes from there would come back to the class being filled, whose call_once is still
  // running.
  if (kind != TK_ENUM || !enum_vals.empty() || fill_depth > 0) return;
  static std::once_flag all_filled;
  std::call_once(all_filled, [] {
    std::vector<TypeDef*> all;
    {
      Registry& r = reg();
      std::lock_guard<std::mutex> lk(r.mtx);
      // Copied so that the lock is free while the fills run, because a fill function may look up
      // or create types and would need the same mutex.
      all = r.all;
    }
    for (TypeDef* td : all) td->Fill();
  });
}

// The parent's entries are copied first, so an inherited member or method has the same index in
// the derived class as in the parent. The definitions themselves are shared, not cloned. The
// type's own fill functions then append to these lists or replace entries.
void TypeDef::DoFill() {
  if (parent) {
    parent->Fill();
    members_ = parent->members_;
    methods_ = parent->methods_;
  }
  if (fill_fun_) fill_fun_(this);
  for (MemberDef* md : members_) {
    // Inherited members are skipped because their offsets are in the parent's lists; whoever needs
    // all of them has to walk up the parents. Static members have no place inside an object.
    if (md->owner_type != this || md->is_static) continue;
    if (md->type->kind == TK_CLASS) inline_obj_offs_.push_back(md->off);
    else if (md->type->kind == TK_SMARTREF) smartref_offs_.push_back(md->off);
  }
}

void TypeDef::AddFillFun(std::function<void(TypeDef*)> f) {
  if (fill_done_.load(std::memory_order_acquire)) {   // too late for the chain: add directly
    f(this);
    return;
  }
  // Wraps the earlier chain so that functions run in the order they were added. The first one
  // wraps an empty std::function, and calling that would throw, hence the test.
  fill_fun_ = [first = std::move(fill_fun_), f = std::move(f)](TypeDef* t) {
    if (first) first(t);
    f(t);
  };
}

// idx is the position in the whole list, inherited members included: with three from the parent,
// the first own member gets 3.
MemberDef* TypeDef::AddMember(MemberDef* md) {
  md->idx = (int)members_.size();
  members_.push_back(md);
  return md;
}

// The name alone identifies a method, so a second one with the same name replaces the first even
// if its arguments differ. The parent has its own list and keeps its own entry.
MethodDef* TypeDef::AddMethod(MethodDef* m) {
  for (auto& e : methods_) {
    if (e->name == m->name) { e = m; return m; }  // an override keeps its slot
  }
  methods_.push_back(m);
  return m;
}

// Adding the same type again sets the owner but does not list it twice.
void TypeDef::AddSubType(TypeDef* td) {
  td->owner = this;
  for (auto* s : sub_types) if (s == td) return;
  sub_types.push_back(td);
}

// ---------------------------------------------------------------- queries

bool TypeDef::InheritsFrom(const TypeDef* td) const {
  // The walk starts at the type itself, so a type inherits from itself; a null td gives false.
  for (const TypeDef* t = this; t; t = t->parent) if (t == td) return true;
  return false;
}
bool TypeDef::InheritsFromName(const taString& nm) const {
  for (const TypeDef* t = this; t; t = t->parent) if (t->name == nm) return true;
  return false;
}
// Searches all descendants depth first, not just direct children. The type itself is not compared.
TypeDef* TypeDef::FindChild(const taString& nm) const {
  for (TypeDef* c : children) {
    if (c->name == nm) return c;
    if (TypeDef* r = c->FindChild(nm)) return r;
  }
  return nullptr;
}

bool TypeDef::HasOption(const taString& op) const {
  for (const TypeDef* t = this; t; t = t->parent) if (t->options.Has(op)) return true;
  return false;
}
// The nearest type that has the prefix decides, even if nothing follows it there. That is why
// HasPrefix is asked instead of testing the text for being empty.
taString TypeDef::OptionAfter(const taString& prefix) const {
  for (const TypeDef* t = this; t; t = t->parent)
    if (t->options.HasPrefix(prefix)) return t->options.After(prefix);
  return taString();
}

MemberDef* TypeDef::Member(int i) const {
  const auto& m = members();
  return (i >= 0 && i < (int)m.size()) ? m[i] : nullptr;
}
MemberDef* TypeDef::FindMemberName(const taString& nm) const {
  for (MemberDef* md : members()) if (md->name == nm) return md;
  return nullptr;
}
// All direct members are compared before any nested object is searched, so a name at the outer
// level wins. Only objects held inline are entered, not pointers or smart references. The offset
// in the result counts from the object that declares the member, not from this type;
// FindMemberPathStatic gives a summed one.
MemberDef* TypeDef::FindMemberNameR(const taString& nm) const {
  if (MemberDef* md = FindMemberName(nm)) return md;
  for (MemberDef* md : members()) {
    if (md->is_static || !md->type || !md->type->IsClass() || md->type == this) continue;
    if (MemberDef* r = md->type->FindMemberNameR(nm)) return r;
  }
  return nullptr;
}
int TypeDef::FindMemberIdx(const MemberDef* md) const {
  const auto& m = members();
  for (size_t i = 0; i < m.size(); ++i) if (m[i] == md) return (int)i;
  return -1;
}
MemberDef* TypeDef::FindMemberPtr(const void* base, const void* ptr) const {
  for (MemberDef* md : members()) if (!md->is_static && md->GetOff(base) == ptr) return md;
  return nullptr;
}
MethodDef* TypeDef::FindMethodName(const taString& nm) const {
  for (MethodDef* m : methods()) if (m->name == nm) return m;
  return nullptr;
}
std::vector<MemberDef*> TypeDef::OwnMembers() const {
  std::vector<MemberDef*> r;
  for (MemberDef* md : members()) if (md->owner_type == this) r.push_back(md);
  return r;
}

// Resolves a dotted path by adding offsets: for "a.b", with a at 16 and b at 8 inside it, the
// result is offset 24 and the definition of b. Each step but the last must be an object held
// inline, because the address behind a pointer cannot be known from the type. Any failure returns
// a default MemberPath.
MemberPath TypeDef::FindMemberPathStatic(const taString& path) const {
  MemberPath r;
  const TypeDef* cur = this;
  taString rest = path;
  size_t off = 0;
  while (true) {
    int dot = rest.index('.');
    taString nm = dot < 0 ? rest : rest.before(dot);
    if (!cur || !cur->IsClass()) return MemberPath();
    MemberDef* md = cur->FindMemberName(nm);
    if (!md || md->is_static) return MemberPath();
    off += md->off;
    if (dot < 0) {
      r.off = off;
      r.md = md;
      return r;
    }
    cur = md->type;
    rest = rest.after(dot);
  }
}

TypeDef* TypeDef::FindSubType(const taString& nm) const {
  for (const TypeDef* t = this; t; t = t->parent) {
    // Nested types are added by the fill functions, so each level has to be filled before its list
    // is searched.
    t->Fill();
    for (TypeDef* s : t->sub_types) if (s->name == nm) return s;
  }
  return nullptr;
}

// If two names share a value, the first one listed is returned. A value without a name comes back
// as its decimal text, a form that GetEnumVal also reads.
taString TypeDef::GetEnumString(int val) const {
  FillEnumVals();
  for (auto& e : enum_vals) if (e.enum_no == val) return e.name;
  return taString(val);
}
// Accepts a name, a qualified name or a number. The part before "::" is dropped without being
// compared with the owner. On failure the result is 0, which may also be a real value, so callers
// that care must pass ok.
int TypeDef::GetEnumVal(const taString& nm, bool* ok) const {
  FillEnumVals();
  taString t = nm.trim();
  if (int c = t.index("::", -1); c >= 0) t = t.from(c + 2);
  for (auto& e : enum_vals) {
    if (e.name == t) { if (ok) *ok = true; return e.enum_no; }
  }
  // From here on nok is true when the text was read as a number the enum can hold.
  bool nok = false;
  long long v = t.toInt64(&nok);
  if (nok && !EnumValueFits(v)) nok = false;
  if (ok) *ok = nok;
  return nok ? (int)v : 0;
}

// Accepts what the narrowest bit field holding all the named values could hold, which is the C++
// rule for an enum without a fixed underlying type, so combined flags pass as well. Values 0, 1, 2
// and 5 need 3 bits and allow 0 to 7; values -1 and 2 need 2 bits and a sign and allow -4 to 3.
// While no values are known, the range of int applies.
bool TypeDef::EnumValueFits(long long v) const {
  FillEnumVals();
  if (enum_vals.empty()) return v >= INT_MIN && v <= INT_MAX;
  long long lo = 0, hi = 0;
  for (auto& e : enum_vals) {
    lo = std::min<long long>(lo, e.enum_no);
    hi = std::max<long long>(hi, e.enum_no);
  }
  int bits = 1;
  if (lo >= 0) {
    while (bits < 32 && ((1LL << bits) - 1) < hi) ++bits;
    return v >= 0 && v <= (1LL << bits) - 1;
  }
  while (bits < 32 && !(-(1LL << bits) <= lo && hi <= (1LL << bits) - 1)) ++bits;
  return v >= -(1LL << bits) && v <= (1LL << bits) - 1;
}
const EnumDef* TypeDef::FindEnumName(const taString& nm) const {
  FillEnumVals();
  for (auto& e : enum_vals) if (e.name == nm) return &e;
  return nullptr;
}
// The enums of the class itself are searched before those of its parents, so the nearest match
// wins. enum_td is written only when something is found.
const EnumDef* TypeDef::FindEnumValName(const taString& nm, TypeDef** enum_td) const {
  for (const TypeDef* t = this; t; t = t->parent) {
    t->Fill();
    for (TypeDef* s : t->sub_types) {
      if (const EnumDef* e = s->FindEnumName(nm)) {
        if (enum_td) *enum_td = s;
        return e;
      }
    }
  }
  return nullptr;
}
taString TypeDef::GetFlagsString(int val) const {
  FillEnumVals();
  taString r;
  for (auto& e : enum_vals) {
    // An entry of several bits is listed when all of them are set: with A=1, B=2 and AB=3, the
    // value 3 gives "A|B|AB", which reads back as 3. The option NO_BIT keeps such an entry out of
    // the text.
    if (e.enum_no != 0 && (val & e.enum_no) == e.enum_no && !e.HasOption("NO_BIT")) {
      if (!r.empty()) r += "|";
      r += e.name;
    }
  }
  if (r.empty()) {
    for (auto& e : enum_vals) if (e.enum_no == 0) return e.name;
    return val ? taString(val) : taString();
  }
  return r;
}
// Each part goes through GetEnumVal, so qualified names and numbers can be mixed: "A | 4" with A=1
// gives 5. Empty parts are skipped, and empty text is a valid 0. A bad part adds nothing but
// clears ok, while the parts that were understood are still in the result.
int TypeDef::GetFlagsVal(const taString& txt, bool* ok) const {
  taString rest = txt.trim();
  int v = 0;
  bool good = true;
  while (!rest.empty()) {
    int bar = rest.index('|');
    taString nm = (bar < 0 ? rest : rest.before(bar)).trim();
    rest = bar < 0 ? taString() : rest.after(bar);
    if (nm.empty()) continue;
    bool k = false;
    int x = GetEnumVal(nm, &k);
    if (!k) good = false;
    v |= x;
  }
  if (ok) *ok = good;
  return v;
}

// A type without the operation gives empty text here; the functions below likewise fall back to
// failure, an invalid Variant or no copy.
taString TypeDef::GetValStr(const void* addr) const {
  return ops.get_str ? ops.get_str(addr, this) : taString();
}
bool TypeDef::SetValStr(const taString& val, void* addr) const {
  return ops.set_str ? ops.set_str(addr, val, this) : false;
}
Variant TypeDef::GetValVar(const void* addr) const {
  return ops.get_var ? ops.get_var(addr, this) : Variant();
}
bool TypeDef::SetValVar(const Variant& val, void* addr) const {
  return ops.set_var ? ops.set_var(addr, val, this) : false;
}
void TypeDef::CopyValue(void* dst, const void* src) const {
  if (ops.copy) ops.copy(dst, src, this);
}
// Copies the members this type declares, not the inherited ones, so each class level has to be
// copied by its own call. Both addresses must point to objects of this type.
void TypeDef::CopyOnlySameType(void* dst, const void* src) const {
  for (MemberDef* md : members()) {
    if (md->owner_type != this || md->is_static || md->HasOption("NO_COPY")) continue;
    md->CopyFromSameType(dst, src);
  }
}

// ---------------------------------------------------------------- methods

// Steps of a family whose class says NEEDS_OBJ_ARGS (per-unit and per-connection work of the
// specs) have no meaning for a null object: from a script they report what is missing and
// return their failure value instead of being run. A NULL_OK method, a NULL_OK_<i> argument or
// one whose default is NULL keeps null as an argument.
static bool RefusesNull(const MethodDef& m, taBase* obj, const Variant* args, int na) {
  bool needs = false;
  // The option is looked for from the owning class upward, so setting it on a base class covers
  // the whole family.
  for (const TypeDef* t = m.owner_type; t && !needs; t = t->parent) needs = t->options.Has("NEEDS_OBJ_ARGS");
  if (!needs || m.options.Has("NULL_OK")) return false;
  taString missing;
  for (int i = 0; i < na; ++i) {
    const TypeDef* at = m.arg_types[i];
    if (!(at->IsPointer() || at->IsSmartRef()) || !at->pointee || args[i].toBase()) continue;
    if (m.options.Has("NULL_OK_" + taString(i)) || m.arg_defs[i] == "NULL" || m.arg_defs[i] == "nullptr") continue;
    // A non-null raw pointer has no taBase for toBase() to return, yet it is not a missing
    // argument.
    if (args[i].isPtrType() && args[i].toPtr()) continue;
    if (missing.nonempty()) missing += ", ";
    missing += m.arg_names[i] + " (" + at->pointee->name + ")";
  }
  if (missing.empty()) return false;
  return taMisc::TestError(obj, true, m.name.chars(), "needs " + missing + ", got null");
}

// Gives a refused call a result of the declared kind, such as false, 0, empty text or a null
// object, so that a script can go on using it.
static Variant FailValue(const TypeDef* t) {
  if (!t || t->kind == TypeDef::TK_VOID) return Variant();
  if (t->kind == TypeDef::TK_BOOL) return Variant(false);
  if (t->IsFloat()) return Variant(0.0);
  if (t->IsInt() || t->IsEnum()) return Variant(0);
  if (t->IsString()) return Variant(taString());
  if (t->IsPointer() || t->IsSmartRef()) return Variant((taBase*)nullptr);
  return Variant();
}

int MethodDef::MinArgs() const {
  // Counts back over trailing arguments that have a default and stops at the first without one:
  // defaults of "", "" and "0" give 2.
  int n = ArgCount();
  while (n > 0 && !arg_defs[n - 1].empty()) --n;
  return n;
}

Variant MethodDef::Call(taBase* obj, const std::vector<Variant>& args, taString* err) const {
  // The other overload may change its arguments, turning type names into pointers or writing back
  // references; the copy keeps that away from the caller's vector.
  std::vector<Variant> own(args);
  return Call(obj, own.data(), (int)own.size(), err);
}

namespace {
// where CallError puts the message of the method being run: the calling script's error text,
// null while a method runs that no script called
thread_local taString* t_call_err = nullptr;
// Saves the previous target and restores it on leaving, also when an exception passes through, so
// a method that calls another through Call gets its own error text back afterwards.
struct CallErrScope {
  taString* prev;
  explicit CallErrScope(taString* err) : prev(t_call_err) { t_call_err = err; }
  ~CallErrScope() { t_call_err = prev; }
};
}  // namespace

bool MethodDef::CallError(const taBase* obj, const char* fun, const taString& msg) {
  if (t_call_err) {
    // A message already there is kept, so the first failure is the one the script sees. The caller
    // must therefore hand in an empty text.
    if (t_call_err->empty()) *t_call_err = taString(fun) + " " + msg;
    return true;
  }
  return taMisc::TestError(obj, true, fun, msg);
}

// args must be writable and hold na entries. Failed checks of the count, the object, enum numbers
// or type names put the message in err, or report it if err is null, and return an invalid Variant
// without running the method. A refusal by RefusesNull returns FailValue instead.
Variant MethodDef::Call(taBase* obj, Variant* args, int na, taString* err) const {
  if (na < MinArgs() || na > ArgCount()) {
    taString msg = "method " + (owner_type ? owner_type->name + "::" : taString()) + name +
                   " takes " + taString(MinArgs()) +
                   (MinArgs() == ArgCount() ? taString() : " to " + taString(ArgCount())) +
                   " arguments, got " + taString(na);
    if (err) *err = msg;
    else taMisc::Error(msg);
    return Variant();
  }
  if (!is_static && !obj) {
    taString msg = "method " + name + " called without an object";
    if (err) *err = msg;
    else taMisc::Error(msg);
    return Variant();
  }
  // the invoker casts obj to the owning class: an object of another type would be misread
  if (!is_static && owner_type && !obj->InheritsFrom(owner_type)) {
    taString msg = "method " + owner_type->name + "::" + name + " called on an object of type " +
                   obj->GetTypeDef()->name;
    if (err) *err = msg;
    else taMisc::Error(msg);
    return Variant();
  }
  // a number the enum cannot hold would be undefined once the invoker casts it
  for (int i = 0; i < na; ++i) {
    const TypeDef* at = arg_types[i];
    // Enum names given as text are not tested here. For an enum with values 0 to 5, the number 7
    // passes, as it fits the same 3 bits, and 8 is refused.
    if (!at->IsEnum() || args[i].isStringType() || at->EnumValueFits(args[i].toInt64())) continue;
    taString msg = "method " + (owner_type ? owner_type->name + "::" : taString()) + name + ": argument " +
                   taString(i + 1) + " (" + arg_names[i] + ") is " + args[i].toString() +
                   ", which is no value of " + (at->owner ? at->owner->name + "::" : taString()) + at->name;
    if (err) *err = msg;
    else taMisc::Error(msg);
    return Variant();
  }
  // a type is given by its name: one that names no type, or an object, would reach the
  // method as null (taken for its default type) or as garbage
  for (int i = 0; i < na; ++i) {
    if (arg_types[i]->kind != TypeDef::TK_TYPEDEF || args[i].isPtrType() || args[i].isInvalid()) continue;
    if (args[i].isBaseType() && !args[i].toBase()) continue;   // NULL
    taString why;
    if (args[i].isStringType()) {
      if (TypeDef* td = ta_reflect::TypeDefOfVariant(args[i])) {
        // Replaced in place, so the invoker finds a TypeDef pointer whether the script gave a name
        // or a pointer.
        args[i] = Variant((void*)td);
        continue;
      }
      const taString nm = args[i].toString().trim();
      // TypeDefOfVariant returns null for these texts as for an unknown name, so the intended null
      // has to be picked out before the error is built.
      if (nm.empty() || nm == "NULL") {
        args[i] = Variant((taBase*)nullptr);
        continue;
      }
      std::vector<taString> names;
      for (const TypeDef* td : TypeDef::AllTypes())
        if (td->IsClass()) names.push_back(td->name);
      why = ": no type named " + nm.excerpt() + taMisc::DidYouMean(names, nm);
    } else {
      const taBase* b = args[i].toBase();
      why = " must be a type, given by its name, got " +
            (b ? "an object of type " + b->GetTypeDef()->name : "the " + args[i].typeName() + " " + args[i].toString());
    }
    taString msg = "method " + (owner_type ? owner_type->name + "::" : taString()) + name + ": argument " +
                   taString(i + 1) + " (" + arg_names[i] + ")" + why;
    if (err) *err = msg;
    else taMisc::Error(msg);
    return Variant();
  }
  if (RefusesNull(*this, obj, args, na)) return FailValue(type);
  // From here until the return, CallError writes to err. A null err also replaces an outer call's
  // target, so messages of this call then go to taMisc::TestError and not into the outer script's
  // text.
  CallErrScope scope(err);
  // With all arguments given, the invoker works on args directly, so anything it writes there
  // needs no copying back.
  if (na == ArgCount()) return invoke(obj, args);
  // The invoker expects ArgCount() entries, but args has only na, so the defaults are added to a
  // copy.
  std::vector<Variant> full(args, args + na);
  for (int i = na; i < ArgCount(); ++i) {
    taString d = arg_defs[i];
    TypeDef* at = arg_types[i];
    // Defaults are kept as source text and converted by the argument's type. Null is tested first
    // because it is written the same way for every type.
    if (d == "NULL" || d == "nullptr") full.emplace_back(Variant((taBase*)nullptr));
    else if (at->IsString()) {
      // Removes the quotes of a C++ string literal: a default of "abc" with its quotes has length
      // 5 and yields the 3 characters from position 1.
      if (d.length() >= 2 && d[0] == '"' && d.lastchar() == '"') d = d.at(1, d.length() - 2);
      full.emplace_back(Variant(d));
    } else if (at->IsEnum()) {
      full.emplace_back(Variant(at->GetEnumVal(d)));
    } else if (at->kind == TypeDef::TK_BOOL) {
      full.emplace_back(Variant(d.toBool()));
    } else if (at->IsFloat()) {
      full.emplace_back(Variant(d.toDouble()));
    } else {
      full.emplace_back(Variant(d.toInt64()));
    }
  }
  Variant r = invoke(obj, full.data());
  // what the call wrote into reference arguments (TypeRegRef.h) goes back to the caller
  if (options.HasPrefix("ARG_REF_"))
    for (int i = 0; i < na; ++i) args[i] = full[i];
  return r;
}

namespace ta_reflect {
// objects marks the arguments that must be a real object, null not allowed; it may be shorter than
// the argument list, and the rest are not tested. The first mismatch is described in the result,
// and an empty string means that all of them fit.
std::string RefArgRefusal(const MethodDef& m, const Variant* args, const std::vector<bool>& objects) {
  for (size_t i = 0; i < objects.size(); ++i) {
    if (!objects[i]) continue;
    taBase* b = args[i].toBase();
    if (b && b->InheritsFrom(m.arg_types[i])) continue;
    const taString got = b ? "an object of type " + b->GetTypeDef()->name : args[i].isBaseType() || args[i].isInvalid() ? taString("NULL") : args[i].typeName();
    return ("argument " + taString((int)i + 1) + " (" + m.arg_names[i] + ") must be an object of type " +
            m.arg_types[i]->name + ", got " + got).str();
  }
  return std::string();
}
}  // namespace ta_reflect

// Returns a heap object that is not yet part of any type; it becomes callable by name once
// AddMethod has put it into one. If fewer names than arguments are given, the rest are called by
// position, for example "arg1" for the second.
MethodDef* ta_reflect::NewMethodDef(TypeDef* owner, const char* name, const char* opts, const char* desc, TypeDef* result,
                                    std::vector<TypeDef*> arg_types, std::initializer_list<const char*> arg_names,
                                    std::initializer_list<const char*> arg_defs) {
  auto* m = new MethodDef;
  m->name = name;
  m->desc = desc;
  m->options.Parse(opts);
  m->owner_type = owner;
  m->type = result;
  m->arg_types = std::move(arg_types);
  for (auto* a : arg_names) m->arg_names.push_back(a);
  while (m->arg_names.size() < m->arg_types.size()) m->arg_names.push_back("arg" + taString((int)m->arg_names.size()));
  // defaults apply to the trailing arguments
  m->arg_defs.assign(m->arg_types.size(), taString());
  // Shifts the defaults to the end: with three arguments and one default, off is 2 and the default
  // goes to the last. If there are more defaults than arguments, off is 0 and the surplus is
  // dropped by the bounds test in the loop.
  const size_t off = m->arg_types.size() >= arg_defs.size() ? m->arg_types.size() - arg_defs.size() : 0;
  size_t i = 0;
  for (auto* d : arg_defs) {
    if (off + i < m->arg_defs.size()) m->arg_defs[off + i] = d;
    ++i;
  }
  return m;
}
