/*
 * Holds a typed value with a field for each way of storing it, var_type saying which one counts,
 * and moves it in and out as a Variant, a script literal or a raw address. SetVar is the checking
 * way in: it answers false for a value that does not fit. The typed setters instead switch
 * var_type themselves. GetSlot hands out the address of the live field, so writes through it
 * bypass SetVar's tests. Ints and hard enums share int_val, and a held object has to fit
 * object_type when one is set.
 */
#include "ProgVar.h"
#include "ProgVar_List.h"
#include "DynEnumType.h"
#include "zsc/ZscVarSlot.h"
#include "taMisc.h"
#include "ProgVarRef.h"
#include "SmartRefReg.h"

#include <climits>
#include <cmath>

void ProgVar::Initialize() {
  var_type = T_Int;
  int_val = 0;
  real_val = 0.0;
  bool_val = false;
  object_type = nullptr;
  hard_enum_type = nullptr;
  var_flags = (VarFlags)(CTRL_PANEL | SAVE_VAL);
}

void ProgVar::Copy_(const ProgVar& cp) {
  var_type = cp.var_type;
  int_val = cp.int_val;
  real_val = cp.real_val;
  string_val = cp.string_val;
  bool_val = cp.bool_val;
  object_type = cp.object_type;
  // Copies the reference, not the object: both variables then point at the same one.
  object_val = cp.object_val.ptr();
  hard_enum_type = cp.hard_enum_type;
  dyn_enum_val = cp.dyn_enum_val;
  var_flags = cp.var_flags;
  desc = cp.desc;
}

void ProgVar::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  taBase* obj = object_val.ptr();
  // Adopting the type first lets an untyped variable keep its object; only a type that was already
  // set can reject it below.
  if (obj && !object_type) object_type = obj->GetTypeDef();
  // an object of the wrong type would let scripts reach members it does not have
  if (obj && object_type && !obj->InheritsFrom(object_type)) object_val = nullptr;
}

taString ProgVar::EnumTypeName(const TypeDef* enum_td) {
  if (!enum_td) return taString();
  // An enum inside a class is written Class::Enum, the form that FindEnumTypeName takes apart
  // again.
  return enum_td->owner ? enum_td->owner->name + "::" + enum_td->name : enum_td->name;
}

TypeDef* ProgVar::FindEnumTypeName(const taString& nm) {
  int p = nm.index("::");
  if (p < 0) {
    TypeDef* td = TypeDef::FindGlobalTypeName(nm);
    return td && td->IsEnum() ? td : nullptr;
  }
  TypeDef* cls = TypeDef::FindGlobalTypeName(nm.before(p));
  // p is the place of the first colon, so after(p + 1) starts behind the second: Net::Mode has p 3
  // and yields Net and Mode.
  return cls ? cls->FindSubType(nm.after(p + 1)) : nullptr;
}

Variant ProgVar::GetVar() const {
  switch (var_type) {
    case T_Int: return Variant(int_val);
    case T_Real: return Variant(real_val);
    case T_String: return Variant(string_val);
    case T_Bool: return Variant(bool_val);
    case T_Object: return Variant(object_val.ptr());
    case T_HardEnum: return Variant(int_val);
    case T_DynEnum: return Variant(dyn_enum_val.value);
    default: return Variant();
  }
}

bool ProgVar::SetVar(const Variant& v) {
  switch (var_type) {
    case T_Int:
    case T_Real:
    case T_Bool:
      // Objects, pointers and invalid Variants are refused up front, before the conversions below
      // could make a number of them.
      if (v.isBaseType() || v.isPtrType() || v.isInvalid()) return false;
      if (v.isStringType()) {
        // text must read as a number: "abc" silently becoming 0 would hide a mistake
        bool ok = false;
        double d = v.toString().toDouble(&ok);
        // A bool also takes words that isBool accepts, even though they fail as numbers; text that
        // does read as a number counts as true unless it is 0.
        if (!ok && (var_type != T_Bool || !v.toString().isBool())) return false;
        // an int variable refuses a number it cannot hold, or one with a fraction (cut, the
        // run would go on another value than the one given), as it refuses a word
        if (var_type == T_Int && !(d > INT_MIN - 1.0 && d < INT_MAX + 1.0 && d == std::floor(d))) return false;
        // nor does a real one take text that is no finite number ("nan", "inf", "1e999")
        if (var_type == T_Real && !std::isfinite(d)) return false;
        if (var_type == T_Int) int_val = (int)d;
        else if (var_type == T_Real) real_val = d;
        else bool_val = ok ? d != 0.0 : v.toBool();
        return true;
      }
      // An unsigned 64-bit value is compared as unsigned, because one above the signed range could
      // turn negative in toInt64 and slip through. For floats the bound lets 2147483647.5 pass, as
      // its whole part still fits an int.
      if (var_type == T_Int) {
        // a number past the int range would be stored wrapped (1e30 as -1, 2147483648 as its negative)
        if (v.isFloatType() ? !(v.toDouble() > INT_MIN - 1.0 && v.toDouble() < INT_MAX + 1.0)
                            : v.type() == Variant::T_UInt64 ? v.toUInt64() > (unsigned long long)INT_MAX
                                                            : v.toInt64() < INT_MIN || v.toInt64() > INT_MAX)
          return false;
        int_val = v.toInt();
      }
      else if (var_type == T_Real) real_val = v.toDouble();
      else bool_val = v.toBool();
      return true;
    case T_String:
      if (v.isInvalid()) return false;
      string_val = v.toString();
      return true;
    case T_Object: {
      // Null has to be handled before toBase, because a null from toBase is taken to mean that the
      // Variant holds no object, and is refused.
      if (v.isNull()) { object_val = nullptr; return true; }
      taBase* obj = v.toBase();
      if (!obj) return false;
      if (object_type && !obj->InheritsFrom(object_type)) return false;
      object_val = obj;
      // The first object fixes the type of an untyped variable, so later ones must inherit from
      // it.
      if (!object_type) object_type = obj->GetTypeDef();
      return true;
    }
    case T_HardEnum: {
      if (v.isStringType()) {
        // A name can only be looked up in an enum type; without one, only numbers are accepted.
        if (!hard_enum_type) return false;
        bool ok = false;
        int ev = hard_enum_type->GetEnumVal(v.toString(), &ok);
        if (!ok) return false;
        int_val = ev;
        return true;
      }
      if (!v.isNumeric()) return false;
      int_val = v.toInt();
      return true;
    }
    case T_DynEnum:
      if (v.isStringType()) return dyn_enum_val.SetNameVal(v.toString());
      if (!v.isNumeric()) return false;
      dyn_enum_val.value = v.toInt();
      return true;
    default:
      return false;
  }
}

void ProgVar::SetObject(taBase* obj) {
  var_type = T_Object;
  // Unlike in SetVar, an object of another type is not refused: the variable takes over its type.
  // A null obj leaves object_type as it is.
  if (obj && object_type && !obj->InheritsFrom(object_type)) object_type = obj->GetTypeDef();
  object_val = obj;
  if (obj && !object_type) object_type = obj->GetTypeDef();
}

void ProgVar::SetObjectType(TypeDef* td) {
  var_type = T_Object;
  object_type = td;
  taBase* obj = object_val.ptr();
  // Changing the type drops a held object that no longer fits; a null td keeps it.
  if (obj && td && !obj->InheritsFrom(td)) object_val = nullptr;
}

void ProgVar::SetHardEnum(TypeDef* enum_type, int val) {
  var_type = T_HardEnum;
  hard_enum_type = enum_type;
  int_val = val;
}

void ProgVar::SetDynEnum(int val) {
  var_type = T_DynEnum;
  // Only the number is set; the enum type already in dyn_enum_val stays.
  dyn_enum_val.value = val;
}

void ProgVar::SetDynEnumName(const taString& val_nm) {
  var_type = T_DynEnum;
  dyn_enum_val.SetNameVal(val_nm);
}

void ProgVar::GetSlot(ZscVarSlot& slot) {
  // Starting from a blank slot clears what an earlier type left, such as store, which only the
  // object and hard enum cases set. The address points into this variable, so the slot must be
  // fetched again after var_type changes and not be used once the variable is gone.
  slot = ZscVarSlot();
  slot.owner = this;
  switch (var_type) {
    case T_Int: slot.type = TypeOf<int>(); slot.addr = &int_val; break;
    case T_Real: slot.type = TypeOf<double>(); slot.addr = &real_val; break;
    case T_String: slot.type = TypeOf<taString>(); slot.addr = &string_val; break;
    case T_Bool: slot.type = TypeOf<bool>(); slot.addr = &bool_val; break;
    case T_Object:
      slot.type = object_type ? object_type : taBase::StatTypeDef();
      // store tells what really lies at addr when that differs from type: here a smart reference,
      // not a plain object pointer.
      slot.store = TypeOf<taSmartRef>();
      slot.addr = &object_val;
      break;
    case T_HardEnum:
      slot.type = hard_enum_type ? hard_enum_type : TypeOf<int>();
      slot.store = TypeOf<int>();
      slot.addr = &int_val;
      break;
    case T_DynEnum: slot.type = TypeOf<int>(); slot.addr = &dyn_enum_val.value; break;
    default: break;
  }
}

taString ProgVar::GetTypeName() const {
  switch (var_type) {
    case T_Int: return "int";
    case T_Real: return "double";
    case T_String: return "String";
    case T_Bool: return "bool";
    case T_Object: return (object_type ? object_type->name : taString("taBase")) + "*";
    case T_HardEnum:
      return hard_enum_type ? EnumTypeName(hard_enum_type) : taString("int");
    case T_DynEnum:
      return dyn_enum_val.enum_type.ptr() ? dyn_enum_val.enum_type->name : taString("int");
    default: return "Variant";
  }
}

taString ProgVar::GetValLiteral() const {
  switch (var_type) {
    case T_Int: return taString(int_val);
    case T_Real: return taString(real_val);
    case T_String: {
      taString s = string_val;
      // Backslashes are escaped before quotes and line breaks, so that the ones those steps add
      // are not doubled.
      s.gsub("\\", "\\\\");
      s.gsub("\"", "\\\"");
      s.gsub("\n", "\\n");
      return "\"" + s + "\"";
    }
    case T_Bool: return bool_val ? "true" : "false";
    case T_Object: return object_val.ptr() ? object_val->GetPath() : taString("NULL");
    case T_HardEnum:
      if (hard_enum_type) {
        taString nm = hard_enum_type->GetEnumString(int_val);
        // A value without a name in the enum is written as its number, so the literal is not left
        // blank.
        if (!nm.empty()) return nm;
      }
      return taString(int_val);
    case T_DynEnum: {
      taString nm = dyn_enum_val.NameVal();
      return nm.empty() ? taString(dyn_enum_val.value) : nm;
    }
    default: return "0";
  }
}

taString ProgVar::GetDisplayName() const {
  taString rval = GetTypeName() + " " + name;
  // An object is shown by its name here, while GetValLiteral gives its path.
  if (var_type == T_Object) return rval + " = " + (object_val.ptr() ? object_val->GetName() : taString("NULL"));
  return rval + " = " + GetValLiteral();
}

void ProgVar::CheckThisConfig_impl(bool quiet, bool& ok) {
  inherited::CheckThisConfig_impl(quiet, ok);
  // Names go into script lines as they stand, in ProgEl::CallLine for one, so a name that is no
  // identifier would break the script.
  taMisc::CheckError(!taMisc::IsValidIdent(name), quiet, ok, "program variable name:", name,
                     "is not a valid name -- use letters, digits and _ only, not starting with a digit");
  if (var_type == T_Object && HasVarFlag(NULL_CHECK))
    taMisc::CheckError(!object_val.ptr(), quiet, ok, "program variable:", name,
                       "is an object pointer that must be set (NULL_CHECK) and is NULL");
}

ProgVar* ProgVar_List::FindVarObjType(TypeDef* td) const {
  for (ProgVar* v : *this) {
    if (v->var_type != ProgVar::T_Object) continue;
    // The first match in list order wins. A null td takes any object variable; with a td, a
    // variable that has no object_type is passed over.
    if (!td || (v->object_type && v->object_type->InheritsFrom(td))) return v;
  }
  return nullptr;
}

TA_SMARTREF_REG(ProgVarRef, "NO_INSTANCE SMART_POINTER");

TA_TYPE_REG(ProgVar, taNBase, "a program variable: an argument, a global or a loop variable", "") {
  // Names and numbers are written out by hand here, so a change to either enum has to be made in
  // these lists as well.
  reg.Enum<ProgVar::VarType>("VarType", {
      {"T_Int", 0, "an integer"}, {"T_Real", 1, "a floating point number (double)"},
      {"T_String", 2, "text"}, {"T_Bool", 3, "true or false"},
      {"T_Object", 4, "a pointer to an object"}, {"T_HardEnum", 5, "a value of a compiled enum type"},
      {"T_DynEnum", 6, "a value of a program-defined enum"}, {"T_UnDef", 7, "no type yet"}});
  reg.Enum<ProgVar::VarFlags>("VarFlags", {
      {"PV_NONE", 0, ""}, {"CTRL_PANEL", 0x1, "shown in the control panel"},
      {"CTRL_READ_ONLY", 0x2, "shown read-only in the control panel"},
      {"NULL_CHECK", 0x4, "an object pointer that must be set before a run"},
      {"SAVE_VAL", 0x8, "the value is saved with the program"},
      {"NEW_OBJ", 0x10, "the object was made by the program"},
      {"USED", 0x20, "named by the program's script"}}, "BITS");
  reg.Member(&ProgVar::var_type, "var_type", "", "type of the variable");
  reg.Member(&ProgVar::int_val, "int_val", "CONDSHOW_ON_var_type:T_Int,T_HardEnum", "integer value (also of hard enums)");
  reg.Member(&ProgVar::real_val, "real_val", "CONDSHOW_ON_var_type:T_Real", "real value");
  reg.Member(&ProgVar::string_val, "string_val", "CONDSHOW_ON_var_type:T_String", "text value");
  reg.Member(&ProgVar::bool_val, "bool_val", "CONDSHOW_ON_var_type:T_Bool", "boolean value");
  reg.Member(&ProgVar::object_type, "object_type", "CONDSHOW_ON_var_type:T_Object", "type of object the pointer may hold");
  reg.Member(&ProgVar::object_val, "object_val", "CONDSHOW_ON_var_type:T_Object TYPE_ON_object_type", "the object pointed to");
  reg.Member(&ProgVar::hard_enum_type, "hard_enum_type", "CONDSHOW_ON_var_type:T_HardEnum", "the enum type");
  reg.Member(&ProgVar::dyn_enum_val, "dyn_enum_val", "CONDSHOW_ON_var_type:T_DynEnum", "dynamic enum value and type");
  reg.Member(&ProgVar::var_flags, "var_flags", "", "flags of the variable");
  reg.Member(&ProgVar::desc, "desc", "", "what the variable is for");
  reg.Method(&ProgVar::GetVar, "GetVar", "", "the value as a Variant");
  reg.Method(&ProgVar::SetVar, "SetVar", "", "set the value from a Variant; false when it does not fit", {"val"});
}

TA_TYPE_REG(ProgVar_List, taList_impl, "a list of program variables", "") {}
