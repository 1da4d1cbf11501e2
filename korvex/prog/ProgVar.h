#pragma once
// ProgVar: a variable of a program (an argument, a global variable, or the variable of a
// loop). It holds one value of its var_type; the value fields of the other types keep their
// contents so that switching the type back and forth loses nothing. Scripts read and write
// the value in place through a ZscVarSlot that points at the active field.
//
// Object variables hold their object through a smart reference: a variable never keeps an
// object alive, and it empties itself when the object goes.

#include "taNBase.h"
#include "taSmartRef.h"
#include "DynEnum.h"

class ZscVarSlot;

class ProgVar : public taNBase {
 public:
  // the codes are fixed: elements and saved files store them as numbers
  enum VarType {
    T_Int = 0,       // an integer
    T_Real = 1,      // a floating point number (double)
    T_String = 2,    // text
    T_Bool = 3,      // true or false
    T_Object = 4,    // a pointer to an object of object_type
    T_HardEnum = 5,  // a value of a compiled enum type (hard_enum_type)
    T_DynEnum = 6,   // a value of a program-defined enum (dyn_enum_val)
    T_UnDef = 7,     // no type yet
  };
  enum VarFlags {
    PV_NONE = 0,
    CTRL_PANEL = 0x0001,      // shown in the program's control panel
    CTRL_READ_ONLY = 0x0002,  // shown read-only there
    NULL_CHECK = 0x0004,      // an object variable that must be set before a run
    SAVE_VAL = 0x0008,        // the value is saved with the program
    NEW_OBJ = 0x0010,         // the object was made by the program itself
    USED = 0x0020,            // named by the program's script
  };

  VarType var_type;
  int int_val;
  double real_val;
  taString string_val;
  bool bool_val;
  TypeDef* object_type;       // the type object_val must inherit from
  taSmartRef object_val;
  TypeDef* hard_enum_type;    // an enum TypeDef (nested in its class)
  DynEnum dyn_enum_val;
  VarFlags var_flags;
  taString desc;

  // --- the value as a Variant, whatever the type
  Variant GetVar() const;
  // converts v to the variable's type; false (and no change) when it cannot
  bool SetVar(const Variant& v);
  // set type and value together
  void SetInt(int v) { var_type = T_Int; int_val = v; }
  void SetReal(double v) { var_type = T_Real; real_val = v; }
  void SetString(const taString& v) { var_type = T_String; string_val = v; }
  void SetBool(bool v) { var_type = T_Bool; bool_val = v; }
  // object type defaults to the object's own type when none is set
  void SetObject(taBase* obj);
  void SetObjectType(TypeDef* td);
  void SetHardEnum(TypeDef* enum_type, int val);
  void SetDynEnum(int val);
  void SetDynEnumName(const taString& val_nm);
  taBase* GetObject() const { return object_val.ptr(); }
  // the object type as a TypeDef (for T_Object) or null
  TypeDef* GetObjType() const { return var_type == T_Object ? object_type : nullptr; }

  bool HasVarFlag(int f) const { return (var_flags & f) != 0; }
  void SetVarFlag(int f) { var_flags = (VarFlags)(var_flags | f); }
  void ClearVarFlag(int f) { var_flags = (VarFlags)(var_flags & ~f); }
  void SetVarFlagState(int f, bool on) { if (on) SetVarFlag(f); else ClearVarFlag(f); }

  // the script engine's access to the active value field
  void GetSlot(ZscVarSlot& slot);
  // the type word a script would declare this variable with ("int", "DataTable*" ...)
  taString GetTypeName() const;
  // the value as a script literal (quoted string, number, enum name ...)
  taString GetValLiteral() const;

  taString GetDisplayName() const override;
  taString GetDesc() const override { return desc; }
  taString GetTypeDecoKey() const override { return "ProgVar"; }
  void CheckThisConfig_impl(bool quiet, bool& ok) override;
  // "Class::Enum" and back (null when it names no enum)
  static taString EnumTypeName(const TypeDef* enum_td);
  static TypeDef* FindEnumTypeName(const taString& nm);

  TA_BASEFUNS(ProgVar, taNBase);
 public:
  void Copy_(const ProgVar& cp);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize();
  void Destroy() {}
};
