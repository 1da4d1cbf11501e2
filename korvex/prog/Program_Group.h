#pragma once
// Program_Group: programs and sub-groups of programs. Programs of the korvex program
// library (standard training and testing programs) are made into the group by name:
// NewFromLib looks for "<name>.prog" in the library folders and loads it. A library file is
// a dump file (see DumpFile.h) holding either one Program or a Program_Group; a group comes
// in as a sub-group, a program as an element. Library folders: those added with
// AddLibPath, then $CALVETRA_PROG_LIB, then <app_dir>/prog_lib, then the library folder of
// the source tree this korvex was built from.

#include "taGroup.h"
#include "Program.h"

class Program_Group : public taGroup<Program> {
 public:
  taString desc;

  // the new program or group, or null (reported) when no library file has that name or it
  // does not load
  taBase* NewFromLib(const taString& prog_nm);
  // the library file for a name ("" when none)
  static taString FindLibFile(const taString& prog_nm);
  static void AddLibPath(const taString& path);
  static std::vector<taString> LibPaths();
  // names of the programs in the library folders
  static std::vector<taString> LibProgNames();

  // initialises and runs, in leaf order, every program flagged STARTUP_RUN; false when any
  // of them failed (the others still run)
  bool RunStartupProgs();

  taString GetDesc() const override { return desc; }

  TA_BASEFUNS(Program_Group, taGroup<Program>);
 public:
  void Copy_(const Program_Group& cp) { desc = cp.desc; }
 private:
  void Initialize() {}
  void Destroy() {}
};
