#pragma once
// AbstractScriptBase: gives an object a ZSC script of its own, compiled once and run as often
// as wanted. The script sees the object as `this` and the object's registered members by
// bare name, read and written in place; other names resolve as in any script (global
// objects, types). Where the text comes from is the subclass's (ScriptBase: a file or typed
// text).
//
// It is no taBase: a reflected class takes it as a second base after its taBase line (type
// option MULT_INHERIT) and answers GetThisTypeDef/GetThisPtr with itself.

#include "taString.h"

#include <memory>

class taBase;
class TypeDef;
class ZscScript;
class ZscHost;

class AbstractScriptBase {
 public:
  enum ScriptSource {
    NoScript,       // nothing to run: counts as compiled, running does nothing
    ScriptString,   // text held by the object
    ScriptFile,     // text read from a file
  };

  AbstractScriptBase();
  virtual ~AbstractScriptBase();
  AbstractScriptBase(const AbstractScriptBase&) = delete;
  AbstractScriptBase& operator=(const AbstractScriptBase&) = delete;

  // the type whose members the script sees by name, and the object that is `this`
  virtual TypeDef* GetThisTypeDef() const = 0;
  virtual taBase* GetThisPtr() = 0;
  virtual ScriptSource GetScriptSource() const = 0;
  // the text to compile and the name its messages carry; false (reported by the subclass)
  // when the text cannot be had, e.g. an unreadable file
  virtual bool GetScriptText(taString& text, taString& name) = 0;

  // compiles the current text; without force, only when it changed since the last compile.
  // Errors are reported with the script's name and line. Returns script_compiled().
  bool CompileScript(bool force = false);
  // runs the compiled script (compiling first when it is not); false when it is not compiled
  // or the run ended in an error or a stop
  bool RunScript();
  // a script's call may run another object's script, or its own again (a projection script
  // that builds a network): runs nest on the stack, so past this depth a run is refused, as
  // program calls are, instead of running into the end of the stack
  static constexpr int kMaxNesting = 100;
  // ends every script object's run under way on this thread at its next statement, without
  // a report of its own (what ended them has been reported)
  static void StopRunning();
  // the last compile went without error (always true when there is no script)
  bool script_compiled() const { return compiled_ || GetScriptSource() == NoScript; }
  // drops the compiled script
  void ClearScript();

 private:
  std::unique_ptr<ZscHost> host_;
  std::unique_ptr<ZscScript> script_;
  taString compiled_text_;
  bool compiled_ = false;
};
