#pragma once
// ZscBuiltins: the calls a script makes that are not reflected methods. taMisc is not a
// reflected class, so its report calls and a few of its settings are listed here; String
// values get a small set of methods (nm.after("_"), nm.empty() ...); and every object gets
// the taBase operations (UpdateAfterEdit, GetPath ...) that no type registers.

#include "Variant.h"
#include <vector>

class taBase;
class TypeDef;

// Each entry carries its arguments and help text for the script reference, as reflected
// methods carry theirs in their registration.
struct ZscBuiltinFun {
  const char* cls;      // the class the script names ("taMisc")
  const char* name;
  const char* args;     // "String question"; nullptr for a value read without a call
  const char* desc;
  int min_args;
  int max_args;
  bool is_value;        // read without a call: taMisc::gui_active
  Variant (*fun)(std::vector<Variant>& args);
};

struct ZscStringMethod {
  const char* name;
  const char* args;
  const char* desc;
  int min_args;
  int max_args;
  bool edits;           // changes the string it is called on (written back to a variable)
  Variant (*fun)(taString& s, std::vector<Variant>& args);
};

struct ZscObjMethod {
  const char* name;
  const char* args;
  const char* desc;
  int min_args;
  int max_args;
  Variant (*fun)(taBase* obj, std::vector<Variant>& args);
};

class ZscBuiltins {
 public:
  static bool IsBuiltinClass(const taString& cls);
  static const ZscBuiltinFun* FindStatic(const taString& cls, const taString& nm);
  static int NStatics();
  static const ZscBuiltinFun& Static(int i);
  static int NStringMethods();
  static int NObjMethods();
  static int FindStringMethod(const taString& nm);      // -1 when none
  static const ZscStringMethod& StringMethod(int i);
  static int FindObjMethod(const taString& nm);         // -1 when none
  static const ZscObjMethod& ObjMethod(int i);
  // the error of a call of callee with got arguments where it takes min_args to max_args:
  // "wrong number of arguments: String::at takes 1 to 2 arguments, got 3"
  static taString WrongArgCount(const taString& callee, int min_args, int max_args, int got);
  // " (did you mean epoch?)": the registered members (or methods) of td closest in spelling
  // to a name that is not there; "" when none is close
  static taString DidYouMean(const TypeDef* td, const taString& name, bool methods);
  static taString DidYouMean(const std::vector<taString>& names, const taString& name);   // " (did you mean x?)" or ""
};
