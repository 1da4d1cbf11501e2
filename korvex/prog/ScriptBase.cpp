/*
 * Chooses between typed text and a file as the script source and caches the file's text.
 * GetScriptText serves from that cache, calling UpdateScriptFile only when file_read_ differs from
 * script_file.
 */
#include "ScriptBase.h"

#include "taFiler.h"
#include "taMisc.h"

#include <string>

AbstractScriptBase::ScriptSource ScriptBase::GetScriptSource() const {
  if (!script_string.empty()) return ScriptString;
  if (!script_file.empty()) return ScriptFile;
  return NoScript;
}

bool ScriptBase::GetScriptText(taString& text, taString& name) {
  switch (GetScriptSource()) {
    case ScriptString:
      text = script_string;
      name = "script_string";
      return true;
    case ScriptFile:
      name = script_file;
      // a file named since the last read (a loaded project, a script assignment) is read now
      if (file_read_ != script_file && !UpdateScriptFile()) return false;
      if (!file_ok_) return false;   // reported when it was read
      text = file_text_;
      return true;
    default:
      text = taString();
      name = taString();
      return true;
  }
}

bool ScriptBase::UpdateScriptFile() {
  if (GetScriptSource() != ScriptFile) return true;
  std::string data;
  taString err;
  // The name is recorded before the read, so a failed file is not read and reported again at each
  // GetScriptText; a new attempt takes another UpdateScriptFile or SetScript.
  file_read_ = script_file;
  file_ok_ = taFiler::ReadFile(script_file, data, &err);
  if (!file_ok_) {
    file_text_ = taString();
    taMisc::Error(script_file + ":", "cannot read the script file:", err);
    return false;
  }
  file_text_ = taString(data);
  return true;
}

void ScriptBase::SetScript(const taString& file_nm) {
  script_file = file_nm;
  file_ok_ = false;
  // Forgetting the name forces a fresh read even when the same file is set again.
  file_read_ = taString();
  file_text_ = taString();
}

void ScriptBase::CopyScriptSource(const ScriptBase& cp) {
  script_file = cp.script_file;
  script_string = cp.script_string;
  file_text_ = cp.file_text_;
  file_read_ = cp.file_read_;
  file_ok_ = cp.file_ok_;
}
