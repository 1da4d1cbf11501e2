// calvetra: gives the toolkit the application's identity, then hands the run to the library.

#include "CalvetraGui.h"
#include "CalvetraMisc.h"
#include "taMisc.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {
// Without a desktop session (a virtual display, a batch job that draws its plots) there is no
// runtime folder, and the GUI toolkit says so on every start before it makes one of its own.
// The same private folder is made here, quietly; one that is not ours or open to others is
// left for the toolkit to report.
void EnsureRuntimeDir() {
  const char* cur = std::getenv("XDG_RUNTIME_DIR");
  if (cur && *cur) return;
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/runtime-" + std::to_string(getuid());
  mkdir(dir.c_str(), 0700);
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0) return;
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
}
}  // namespace

int main(int argc, char** argv) {
  EnsureRuntimeDir();
  taMisc::app_name = "calvetra7";
  taMisc::app_prefs_key = "calvetra7";
  taMisc::use_plugins = true;
  taMisc::version = "8.2.0";
  taMisc::version_bin.setFromString("8.2.0");
  CalvetraGui::Install();   // hooks only: no display is opened before start-up asks for one
  return CalvetraMisc::Main(argc, const_cast<const char**>(argv));
}
