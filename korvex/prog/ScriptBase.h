#pragma once
// ScriptBase: a script object's source: typed text (script_string) or a file (script_file).
// Typed text wins when there is any; with neither there is no script. The file is read
// when UpdateScriptFile is called (an edit, a compile button) or when a compile finds it
// not yet read under its current name -- not at every run, so a running model does not
// change when the file does.

#include "AbstractScriptBase.h"

class ScriptBase : public AbstractScriptBase {
 public:
  taString script_file;     // file the script is read from, when script_string is empty
  taString script_string;   // script text typed in; takes precedence over script_file

  ScriptSource GetScriptSource() const override;
  bool GetScriptText(taString& text, taString& name) override;
  // reads script_file again (when it is the source); false (reported) when it cannot be read
  bool UpdateScriptFile();
  // makes script_file the source file; an empty name leaves no file
  void SetScript(const taString& file_nm);
  // takes the other's source settings (not its compiled state)
  void CopyScriptSource(const ScriptBase& cp);

 private:
  taString file_text_;      // script_file as last read
  taString file_read_;      // the name file_text_ was read from
  bool file_ok_ = false;
};
