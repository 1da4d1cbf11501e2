#pragma once
// ProgramCall: calls another program (target) to its end, first setting the target's
// arguments from prog_args. The target is initialised along with the calling program (its
// CallInit runs when the caller's does). Text (T the target's name, P this element's path):
//   { // call program: T                                             (main line)
//     Program* target = thisP->GetTarget();
//     if(target) {
//       target->SetVar("arg", expr);                                 (one per set argument)
//       target->Call(this);
//     }
//   }

#include "ProgEl.h"
#include "ProgArg_List.h"
#include "taSmartRef.h"

class Program;

class ProgramCall : public ProgEl {
 public:
  taSmartRefT<Program> target;   // the program to call
  ProgArg_List prog_args;        // what its arguments get

  Program* GetTarget() const;
  // makes prog_args match the target's arguments (names and types), keeping the expressions
  // of arguments that stay; true when anything changed
  bool UpdateArgs();

  void GenZscPre_impl(Program* prog) override;
  void GenZscPost_impl(Program* prog) override;
  taString GetDisplayName() const override;
  taString GetToolbarName() const override { return "prog()"; }
  taString GetTypeDecoKey() const override { return "Program"; }
  bool CanCvtFmCode(const taString& code, ProgEl* scope_el) const override;
  bool CvtFmCode(const taString& code) override;
  void CheckThisConfig_impl(bool quiet, bool& ok) override;

  TA_BASEFUNS(ProgramCall, ProgEl);
 public:
  void Copy_(const ProgramCall& cp) { target = cp.target.ptr(); prog_args = cp.prog_args; }
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize() {}
  void Destroy() {}
};
