/*
 * Holds static helpers that elements use while they generate script text or fill in their
 * variables, plus the type registration. The text helper writes a comment into the script in place
 * of code when its input is missing, so generation goes on and the caller learns of it from the
 * null result.
 */
#include "NetBaseProgEl.h"
#include "DataTable.h"
#include "Network.h"
#include "ProgLine.h"
#include "Program.h"
#include "taMisc.h"

bool NetBaseProgEl::NetProgVarFilter(void* base, void* var) {
  if (!ObjProgVarFilter(base, var)) return false;
  ProgVar* v = static_cast<ProgVar*>(var);
  // An object variable with no type chosen yet is refused, which also guards the InheritsFrom
  // call.
  return v->object_type && v->object_type->InheritsFrom(Network::StatTypeDef());
}

bool NetBaseProgEl::CheckIdent(const taBase* el, const char* method, const taString& nm) {
  if (taMisc::IsValidIdent(nm)) return true;
  if (el) el->TestError(true, method, "the name", nm.quoted(),
                        "is not a valid identifier and cannot be written into the script");
  return false;
}

TA_TYPE_REG(NetBaseProgEl, ProgEl, " base type for network-oriented prog els (filter function, etc)",
            "EDIT_INLINE SCOPE_Program CAT_Program NO_TOKEN_CHOOSER DIFF_STRING EXPAND_PROG VIRT_BASE NO_INSTANCE") {
}

DataTable* NetBaseProgEl::GenZscInputTable(ProgEl* el, Program* prog, const ProgVarRef& input_data_var) {
  if (!input_data_var.ptr() || !CheckIdent(el, "GenZsc", input_data_var->name)) {
    prog->AddScriptLine(el, "// input_data_var not set!", ProgLine::PL_MAIN_LINE);
    return nullptr;
  }
  taBase* obj = input_data_var->GetObject();
  if (!obj || !obj->InheritsFrom(DataTable::StatTypeDef())) {
    prog->AddScriptLine(el, "// input_data not set!", ProgLine::PL_MAIN_LINE);
    return nullptr;
  }
  taString dn = el->GetDisplayName();
  dn.gsub("\n", " ");
  dn.gsub("\r", " ");
  prog->AddScriptLine(el, "// " + dn, ProgLine::PL_MAIN_LINE);
  prog->AddTraceLine(el, true);
  return static_cast<DataTable*>(obj);
}

bool NetBaseProgEl::FindMakeInputDataVar(ProgEl* el, ProgVarRef& var) {
  if (var.ptr()) return true;
  Program* prog = el->program();
  if (!prog) return false;
  TypeDef* dt = DataTable::StatTypeDef();
  // Arguments are searched before variables, so a table passed into the program wins over one of
  // its own.
  ProgVar* v = prog->args.FindVarObjType(dt);
  if (!v) v = prog->vars.FindVarObjType(dt);
  if (!v) {
    v = prog->args.New(1, nullptr, "(default name)");
    if (!v) return false;
    v->SetName("input_data");
    v->var_type = ProgVar::T_Object;
    v->SetObjectType(dt);
    // Signalled last, once name and type are set, so whoever is notified sees the finished
    // argument.
    v->SigEmitUpdated();
  }
  var = v;
  return true;
}
