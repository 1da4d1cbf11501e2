#pragma once
// zscShell: a script shell: its program space (src_prog) holds what it compiles and runs.

#include "zscProgSpace.h"

class zscShell {
 public:
  zscShell() = default;
  bool CompileRunClear(const taString& fname) { return src_prog.CompileRunClear(fname); }
  bool RunString(const taString& text, const taString& name = "shell") {
    bool ok = src_prog.CompileRun(text, name);
    src_prog.ClearAll();
    return ok;
  }
  zscProgSpace* Prog() { return &src_prog; }

  zscProgSpace src_prog;
};
