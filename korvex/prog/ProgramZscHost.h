#pragma once
// ProgramZscHost: what a program's scripts see of it: `this`, its arguments and variables
// (bound in place), its stop requests and its name for messages. Kept apart from Program so
// that the reflected class keeps single inheritance.

#include "zsc/ZscHost.h"

class Program;

class ProgramZscHost : public ZscHost {
 public:
  ProgramZscHost(Program* prog, bool init) : prog_(prog), init_(init) {}
  taBase* ThisObj() override;
  bool FindVar(const taString& nm, ZscVarSlot& slot) override;
  taBase* FindGlobalObj(const taString& nm) override;
  bool StopRequested() override;
  taString ScriptName() override;
  taString LineNote(int line) override;   // the element that wrote the line

 private:
  Program* prog_;
  bool init_;   // the init script (named so in messages)
};
