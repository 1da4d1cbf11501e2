/*
 * Hands the making of connections over to a control program. Connect_impl passes the projection in
 * the variable "prjn" and then calls the program, while ConnectCode and the configuration check
 * apply the same conditions without running it.
 */
#include "ProgramPrjnSpec.h"

#include "Layer.h"
#include "Program.h"
#include "Projection.h"
#include "taMisc.h"

void ProgramPrjnSpec::CutLinks() {
  prog.set(nullptr);
  inherited::CutLinks();
}

void ProgramPrjnSpec::Connect_impl(Projection* prjn) {
  Program* p = prog.ptr();
  if (!p || !prjn) return;
  CodeScope running(prjn, "program");
  if (running.refused()) return;
  // The call depends on this succeeding, so the program never runs with the projection left from
  // an earlier connect.
  if (!p->SetVar("prjn", Variant(static_cast<taBase*>(prjn)))) return;
  p->Call(nullptr);
}

// An empty string means that connecting would call no program.
taString ProgramPrjnSpec::ConnectCode(Projection* prjn) {
  Program* p = prog.ptr();
  // (one without the variable is not called)
  return p && p->HasVar("prjn") ? "the program " + p->name.excerpt() + " (spec " + name.excerpt() + ")" : taString();
}

void ProgramPrjnSpec::CheckThisConfig_impl(bool quiet, bool& ok) {
  inherited::CheckThisConfig_impl(quiet, ok);
  // Returns early because the next check dereferences prog.
  if (taMisc::CheckError(!prog.ptr(), quiet, ok, "The program prog is not set -- no projections will be made!",
                         "spec:", GetPathNames()))
    return;
  taMisc::CheckError(!prog->HasVar("prjn"), quiet, ok,
                     "The program does not have the required 'prjn' arg variable -- no projections will be made!",
                     "spec:", GetPathNames(), "program:", prog->GetName());
}

TA_TYPE_REG(ProgramPrjnSpec, ProjectionSpec, "Program-controlled connectivity", "") {
  reg.Member(&ProgramPrjnSpec::prog, "prog", "",
             "program to call to connect layers -- prjn arg value (must exist) is set to current projection and then it is called");
}
