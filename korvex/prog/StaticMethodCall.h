#pragma once
// StaticMethodCall: a program line calling a static method of a type, its arguments as
// script expressions and its result (when it has one and result_var is set) stored in a
// variable. Text:  [result = ]Type::Method(arg, ...);
// An argument left empty takes its registered default; one without a default is an error
// of the configuration check. object_type is the type called; min_type the type whose
// static methods are offered (kept equal by narrowing subclasses).

#include "ProgArg_List.h"
#include "ProgEl.h"

class MethodDef;
class TypeDef;

class StaticMethodCall : public ProgEl {
 public:
  TypeDef* min_type;       // static methods of this type are offered
  TypeDef* object_type;    // the type whose static method is called
  taString method;         // the method's name
  ProgVarRef result_var;   // where the result goes (optional)
  ProgArg_List meth_args;  // the arguments, in the method's order

  MethodDef* GetMethod() const;   // the chosen static method of object_type, or null
  // makes meth_args match the method's arguments, keeping the expressions that stay; true
  // when anything changed
  bool UpdateArgs();

  void GetMethodChoices(std::vector<taString>& names) const override;
  void GenZscBody_impl(Program* prog) override;
  taString GetDisplayName() const override;
  taString GetToolbarName() const override { return "static()"; }
  taString GetTypeDecoKey() const override { return "Function"; }
  // [result =] Type::Method(...) of a known type with that static method
  bool CanCvtFmCode(const taString& code, ProgEl* scope_el) const override;
  bool CvtFmCode(const taString& code) override;
  void CheckThisConfig_impl(bool quiet, bool& ok) override;

  TA_BASEFUNS(StaticMethodCall, ProgEl);
 public:
  void Copy_(const StaticMethodCall& cp);
 protected:
  void UpdateAfterEdit_impl() override;
  // splits [result =] Type::Method(args) into its parts; false when the code is not such a call
  static bool ParseCall(const taString& code, taString& result, taString& type, taString& meth,
                        std::vector<taString>& args);
 private:
  void Initialize();
  void Destroy() {}
};
