#include "zscProgSpace.h"
#include "taMisc.h"

#include <fstream>
#include <sstream>
#include <system_error>
#include <filesystem>

bool zscProgSpace::CompileCode(const taString& text, const taString& name) {
  host.SetScriptName(name);
  return script.Compile(text, &host);
}

bool zscProgSpace::CompileRun(const taString& text, const taString& name) {
  if (!CompileCode(text, name)) return false;
  return script.Run() == ZscScript::RUN_OK;
}

bool zscProgSpace::CompileFile(const taString& fname) {
  std::error_code ec;
  if (fname.empty() || !std::filesystem::is_regular_file(fname.str(), ec)) return false;
  std::ifstream in(fname.str(), std::ios::binary);
  if (!in) {
    taMisc::Error(fname + ":", "cannot open the script file");
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return CompileCode(taString(ss.str()), fname);
}

bool zscProgSpace::CompileRunClear(const taString& fname) {
  bool ok = CompileFile(fname) && script.Run() == ZscScript::RUN_OK;
  script.Clear();
  return ok;
}
