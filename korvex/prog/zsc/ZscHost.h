#pragma once
// ZscHost: what a running script sees of the thing that runs it. After its own block locals
// the engine asks the host, in this order, for variables (FindVar: a program's locals, its
// arguments and the globals), for global objects (FindGlobalObj: named objects, root paths),
// and only then looks for type names. A Program implements this; ZscStandaloneHost is the
// plain one for script files and strings.
//
// Variables are resolved once, when a script is checked: the slot a host hands out must stay
// valid until the script is cleared or recompiled.

#include "ZscVarSlot.h"
#include "taInterrupt.h"
#include "taString.h"

class taBase;

class ZscHost {
 public:
  virtual ~ZscHost() = default;
  // the object `this` names (the running program); null when there is none
  virtual taBase* ThisObj() { return nullptr; }
  // a variable by name; false when the host has none of that name
  virtual bool FindVar(const taString& nm, ZscVarSlot& slot) { return false; }
  // a named global object; null when there is none. Asked again at every use, so the object
  // may change between runs.
  virtual taBase* FindGlobalObj(const taString& nm);
  // the object a leading "." path starts from (".projects[0]")
  virtual taBase* RootObj();
  // polled between statements: true stops the script
  virtual bool StopRequested() { return taInterrupt::Requested(); }
  // the name that errors carry: the program's or the file's
  virtual taString ScriptName() { return "script"; }
  // added to an error at a line: what wrote that line, when the script is generated (" (in
  // UserScript \"x\", its line 3)"); empty for a script written as it is
  virtual taString LineNote(int line) { return taString(); }
  // a trace line for the script's line, printed by hosts with a verbose trace; the engine
  // itself does not call it (generated trace code reports through taMisc::Info)
  virtual void TraceLine(int line, const taString& msg) {}
};
