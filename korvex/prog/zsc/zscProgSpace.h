#pragma once
// zscProgSpace: a place where script text is compiled and run: one compiled script and the
// standalone host its names resolve against. The top-level shell runs the start-up file and
// script files given on the command line through its program space.

#include "ZscScript.h"
#include "ZscStandaloneHost.h"

class zscProgSpace {
 public:
  zscProgSpace() = default;

  // compiles and runs a file, then clears it; false when the file is missing (silently:
  // a missing start-up file is normal), unreadable, or its script fails (reported)
  bool CompileRunClear(const taString& fname);
  // compiles a file under its name, to run with Run(); false (reported, except a missing
  // file) when it cannot be read or does not compile
  bool CompileFile(const taString& fname);
  // compiles and runs text under a name used in messages; the script stays compiled
  bool CompileRun(const taString& text, const taString& name = "script");
  bool CompileCode(const taString& text, const taString& name = "script");
  ZscScript::RunStatus Run() { return script.Run(); }
  void ClearAll() { script.Clear(); }

  ZscStandaloneHost host;
  ZscScript script;
};
