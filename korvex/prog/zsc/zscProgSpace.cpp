#include "zscProgSpace.h"
#include "taMisc.h"
#include "taFiler.h"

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
  // read once, its size checked before (a script holds at most 2^31 - 1 characters, as any
  // text) and its memory while it is read
  std::string text;
  taString err;
  if (!taFiler::ReadFile(fname, text, &err)) {
    taMisc::Error("the script file", fname, "was not run:", err);
    return false;
  }
  return CompileCode(taString(std::move(text)), fname);
}

bool zscProgSpace::CompileRunClear(const taString& fname) {
  bool ok = CompileFile(fname) && script.Run() == ZscScript::RUN_OK;
  script.Clear();
  return ok;
}
