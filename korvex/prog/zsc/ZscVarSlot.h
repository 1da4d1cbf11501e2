#pragma once
// ZscVarSlot: read and write access, for the script engine, to a variable that a host keeps
// (a program variable, an argument, a global). The value lives at addr in the host's own
// storage, of TypeDef store (int, double, String, Variant, a taBase* or a smart reference);
// type is the variable's declared type, which a write converts to, so that an int variable
// stays an int and an object variable holds only objects of its type.

#include "TypeDef.h"
#include "Variant.h"

class taBase;

class ZscVarSlot {
 public:
  TypeDef* type = nullptr;    // declared type: int, double, bool, String, Variant, an enum, Class*
  TypeDef* store = nullptr;   // type of the storage at addr (null: the same as type)
  void* addr = nullptr;       // the value's storage, owned by the host
  taBase* owner = nullptr;    // the object that holds the storage, when there is one
  bool read_only = false;

  bool valid() const { return addr && type; }
  TypeDef* StoreType() const { return store ? store : type; }
  Variant Get() const { return valid() ? StoreType()->GetValVar(addr) : Variant(); }
  // false when the value cannot be held by the variable's type
  bool Set(const Variant& v, taString* why = nullptr) const;

  // v as a value of declared type td (a class type stands for a pointer to it); false, with
  // the reason in why, when it cannot be one: text that is no number for a number, an object
  // of another type, a number for an object, a number past the range of td (a cast wraps an
  // integer into a narrower one, as C does; a float past an integer's range it refuses still)
  static bool Convert(const Variant& v, const TypeDef* td, Variant& out, taString* why = nullptr, bool cast = false);
  // the value a declared variable of type td starts with
  static Variant ZeroOf(const TypeDef* td);
  // "int", "Network*" ... for messages
  static taString TypeName(const TypeDef* td);
};
