/*
 * Runs a script to make the connections, handing it the projection through the prjn member. The
 * script is compiled after edits or through Compile, and Connect_impl asks for a run of it.
 * CheckThisConfig_impl reports a script that has not compiled, and ConnectCode returns a text
 * saying where the script comes from.
 */
#include "ScriptPrjnSpec.h"

#include "Layer.h"
#include "Projection.h"
#include "taMisc.h"

void ScriptPrjnSpec::Initialize() { prjn = nullptr; }

void ScriptPrjnSpec::InitLinks() {
  inherited::InitLinks();
  if (script_file.empty()) SetScript(taString());
}

void ScriptPrjnSpec::Copy_(const ScriptPrjnSpec& cp) {
  s_args = cp.s_args;
  CopyScriptSource(cp);
}

void ScriptPrjnSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  UpdateScriptFile();
  CompileScript(true);
}

void ScriptPrjnSpec::Compile() {
  UpdateScriptFile();
  CompileScript(true);
}

void ScriptPrjnSpec::Connect_impl(Projection* pj) {
  if (!pj) return;
  // Entered before prjn is touched, so a refused run returns with the member as it was.
  CodeScope running(pj, "script");
  if (running.refused()) return;
  Projection* outer = prjn;   // a script that connects another projection with this spec
  prjn = pj;
  RunScript();
  // Nested connects unwind in order: when A's script connects B, prjn goes null, A, B, A, null.
  prjn = outer;
}

taString ScriptPrjnSpec::ConnectCode(Projection* pj) {
  switch (GetScriptSource()) {
    case ScriptFile:
      return "the script file " + script_file.excerpt() + " (spec " + name.excerpt() + ")";
    case ScriptString:
      return "the script typed in spec " + name.excerpt();
    default:
      return taString();
  }
}

void ScriptPrjnSpec::CheckThisConfig_impl(bool quiet, bool& ok) {
  inherited::CheckThisConfig_impl(quiet, ok);
  taMisc::CheckError(!script_compiled(), quiet, ok,
                     "The script did not compile -- please recompile and check console for errors",
                     "spec:", GetPathNames());
}

TA_TYPE_REG(ScriptPrjnSpec, ProjectionSpec, "Script-controlled connectivity", "MULT_INHERIT") {
  // The cast turns a pointer to a ScriptBase member into a pointer to a member of the class being
  // registered.
  reg.Member(static_cast<taString ScriptPrjnSpec::*>(&ScriptBase::script_file), "script_file", "",
             "file to use for the script");
  reg.Member(static_cast<taString ScriptPrjnSpec::*>(&ScriptBase::script_string), "script_string", "EDIT_DIALOG",
             "script text, when no file is used");
  reg.Member(&ScriptPrjnSpec::prjn, "prjn", "READ_ONLY NO_SAVE", "this holds the argument to the prjn");
  reg.Member(&ScriptPrjnSpec::s_args, "s_args", "", "string-valued arguments to pass to script");
  reg.Method(&ScriptPrjnSpec::Compile, "Compile", "BUTTON",
             "compile script from script file into internal runnable format");
}
