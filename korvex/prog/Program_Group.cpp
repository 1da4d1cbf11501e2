/*
 * Finds program files in the library folders, loads them into a group by name, and runs the
 * programs flagged for startup. LibPaths sets the folder order that both the lookup and the name
 * listing follow. NewFromLib ties the rest together: it finds the file, reads its first record's
 * type to choose between a sub-group and a program, creates that object and loads the text into
 * it.
 */
#include "Program_Group.h"
#include "DumpFile.h"
#include "taFiler.h"
#include "taMisc.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// A function-local static is built on first use, so AddLibPath also works when called from another
// file's static initialisation.
std::vector<taString>& ExtraPaths() {
  static std::vector<taString> paths;
  return paths;
}

// the library of the source tree this file was built from
taString SourceLibPath() {
  std::filesystem::path p(CALVETRA_SOURCE_DIR);
  return taString((p / "korvex" / "prog" / "library").string().c_str());
}

// the type word of the first record of a dump text ("" when there is none)
taString FirstRecordType(const taString& text) {
  // Blank lines and // lines are skipped. For "Program {" b is 0 and e is 7, giving "Program"; a
  // line with no space, tab or brace after the word is taken to its end.
  std::istringstream in(text.chars());
  std::string line;
  while (taFiler::GetLine(in, line, nullptr) == taFiler::LINE) {
    size_t b = line.find_first_not_of(" \t\r");
    if (b == std::string::npos) continue;
    if (line.compare(b, 2, "//") == 0) continue;
    size_t e = line.find_first_of(" \t{", b);
    return taString(line.substr(b, e == std::string::npos ? std::string::npos : e - b).c_str());
  }
  return taString();
}

}  // namespace

void Program_Group::AddLibPath(const taString& path) {
  for (const taString& p : ExtraPaths()) if (p == path) return;
  ExtraPaths().push_back(path);
}

std::vector<taString> Program_Group::LibPaths() {
  // Order is priority, because FindLibFile stops at the first match: added folders, then the
  // environment variable if set and not empty, then the source tree.
  std::vector<taString> paths = ExtraPaths();
  if (const char* env = std::getenv("CALVETRA_PROG_LIB"); env && *env) paths.push_back(env);
  paths.push_back(SourceLibPath());
  return paths;
}

taString Program_Group::FindLibFile(const taString& prog_nm) {
  // Requiring an identifier keeps path separators and dots out of the file name built below.
  if (prog_nm.empty() || !taMisc::IsValidIdent(prog_nm)) return taString();
  for (const taString& dir : LibPaths()) {
    std::filesystem::path f = std::filesystem::path(dir.chars()) / (std::string(prog_nm.chars()) + ".prog");
    std::error_code ec;
    if (std::filesystem::is_regular_file(f, ec)) return taString(f.string().c_str());
  }
  return taString();
}

std::vector<taString> Program_Group::LibProgNames() {
  std::vector<taString> names;
  for (const taString& dir : LibPaths()) {
    std::error_code ec;
    // With the error code passed in, a folder that does not exist gives an empty loop instead of
    // an exception.
    for (auto& de : std::filesystem::directory_iterator(dir.chars(), ec)) {
      if (de.path().extension() != ".prog") continue;
      taString nm(de.path().stem().string().c_str());
      bool have = false;
      // A name present in two folders is listed once, matching FindLibFile, which only ever
      // returns the first of them.
      for (const taString& n : names) if (n == nm) { have = true; break; }
      if (!have) names.push_back(nm);
    }
  }
  return names;
}

taBase* Program_Group::NewFromLib(const taString& prog_nm) {
  taString fname = FindLibFile(prog_nm);
  if (TestError(fname.empty(), "NewFromLib", "no program named:", prog_nm, "in the program library"))
    return nullptr;
  std::ifstream in(fname.chars(), std::ios::binary);
  if (TestError(!in, "NewFromLib", "cannot read program library file:", fname)) return nullptr;
  std::stringstream ss;
  ss << in.rdbuf();
  taString text(ss.str().c_str());
  TypeDef* td = DumpFile::FindType(FirstRecordType(text));
  // td may be null for an unknown or missing type word; both flags are then false and the error
  // below is reported before anything is created.
  bool is_grp = td && td->InheritsFrom(Program_Group::StatTypeDef());
  bool is_prog = td && td->InheritsFrom(Program::StatTypeDef());
  if (TestError(!is_grp && !is_prog, "NewFromLib", "program library file:", fname,
                "holds neither a Program nor a Program_Group"))
    return nullptr;
  // load in place, so that references inside the file (program calls, variables) resolve
  // to the new objects and not to copies
  taBase* obj = is_grp ? (taBase*)NewGp_(1, td, prog_nm) : (taBase*)New_(1, td, prog_nm);
  if (!obj) return nullptr;
  if (!DumpFile::LoadText(text, obj, fname)) {
    // A failed load must not leave a half-filled object behind. Sub-groups and programs sit in
    // different lists, so each needs its own removal.
    if (is_grp) RemoveGpIdx(gp.FindEl(static_cast<taGroup_impl*>(obj)));
    else RemoveEl_(obj);
    return nullptr;
  }
  return obj;
}

bool Program_Group::RunStartupProgs() {
  bool ok = true;
  std::vector<Program*> progs;
  // The programs are collected before any of them runs, so a program that adds others does not
  // disturb the walk.
  FOREACH_LEAF(Program, p, *this) progs.push_back(p);
  for (Program* p : progs) {
    if (!p->HasProgFlag(Program::STARTUP_RUN)) continue;
    // Run is skipped when Init fails. If A fails its Init and B succeeds, B still runs and the
    // result is false.
    if (p->Init() != Program::RV_OK || p->Run() != Program::RV_OK) ok = false;
  }
  return ok;
}

TA_TYPE_REG(Program_Group, taGroup_impl, "a group of programs", "EXT_progp") {
  reg.Member(&Program_Group::desc, "desc", "", "what the programs are for");
  reg.Method(&Program_Group::RunStartupProgs, "RunStartupProgs", "", "run the programs flagged STARTUP_RUN");
  reg.Method(&Program_Group::NewFromLib, "NewFromLib", "BUTTON", "make a program or group of the program library by name", {"prog_nm"});
}
