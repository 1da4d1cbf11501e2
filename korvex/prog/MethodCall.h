#pragma once
// MethodCall: a program line calling a method of the object an object variable points at,
// its arguments as script expressions and its result (when it has one and result_var is
// set) stored in a variable. Text:  [result = ]obj->Method(arg, ...);
// The method is looked up on the variable's object type (else on the object it holds); an
// argument left empty takes its registered default, as in StaticMethodCall.

#include "ProgArg_List.h"
#include "ProgEl.h"

class MethodDef;
class TypeDef;

class MethodCall : public ProgEl {
 public:
  ProgVarRef obj;          // the object variable whose method is called
  taString method;         // the method's name
  ProgVarRef result_var;   // where the result goes (optional)
  ProgArg_List meth_args;  // the arguments, in the method's order

  TypeDef* ObjType() const;       // the object variable's type, or null
  MethodDef* GetMethod() const;   // the chosen method, or null
  // makes meth_args match the method's arguments, keeping the expressions that stay; true
  // when anything changed
  bool UpdateArgs();

  void GetMethodChoices(std::vector<taString>& names) const override;
  void GenZscBody_impl(Program* prog) override;
  taString GetDisplayName() const override;
  taString GetToolbarName() const override { return "meth()"; }
  taString GetTypeDecoKey() const override { return "Function"; }
  // [result =] var.Method(...) or var->Method(...) on an object variable with that method
  bool CanCvtFmCode(const taString& code, ProgEl* scope_el) const override;
  bool CvtFmCode(const taString& code) override;
  void CheckThisConfig_impl(bool quiet, bool& ok) override;

  TA_BASEFUNS(MethodCall, ProgEl);
 public:
  void Copy_(const MethodCall& cp);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  // splits [result =] var.Method(args) into its parts; false when the code is not such a call
  static bool ParseCall(const taString& code, taString& result, taString& var, taString& meth,
                        std::vector<taString>& args);
  void Initialize() {}
  void Destroy() {}
};
