/*
 * Writes program script that sets cells of the input table's last row to 1.0, with the units named
 * by program variables whose values are read when the script runs. Each variable's enum type must
 * be known at generation, because its name picks the column and its first item decides whether a
 * run-time test for negative values is needed. CheckThisConfig_impl reports set variables that
 * lack such a type, and GenZsc_OneUnit passes over those without an enum type.
 */
#include "SetUnitsVar.h"
#include "DataTable.h"
#include "NetBaseProgEl.h"
#include "Program.h"
#include "taMisc.h"

void SetUnitsVar::Copy_(const SetUnitsVar& cp) {
  input_data_var = cp.input_data_var.ptr();
  set_nm = cp.set_nm;
  // The offset is a variable reference here, so the copy shares that variable with the source, as
  // it does the unit variables.
  offset = cp.offset.ptr();
  unit_1 = cp.unit_1.ptr(); unit_2 = cp.unit_2.ptr(); unit_3 = cp.unit_3.ptr(); unit_4 = cp.unit_4.ptr();
}

bool SetUnitsVar::GetInputDataVar() {
  return NetBaseProgEl::FindMakeInputDataVar(this, input_data_var);
}

void SetUnitsVar::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  if (!CanFindMakeVars()) return;
  GetInputDataVar();
}

// Returns false with no script added when the variable or its enum type is unset, the column is
// missing or a name fails the identifier check. With unit variable u, offset variable off and
// column 2, table variable X gets X.SetValAsFloatM(1.0, 2, -1, off+u); as its line.
bool SetUnitsVar::GenZsc_OneUnit(Program* prog, ProgVarRef& un, const taString& idnm, DataTable* idat) {
  ProgVar* v = un.ptr();
  if (!v || !v->dyn_enum_val.enum_type.ptr()) return false;
  DynEnumType* et = v->dyn_enum_val.enum_type.ptr();
  int c = idat->FindColNameIdx(et->name);
  if (TestError(c < 0, "GenZsc", "data table column:", et->name, "not found in input data table:", idat->name))
    return false;
  const taString V = v->name;
  // Both names are checked before the first script line is added, so a refusal can't leave an
  // opened if block behind.
  if (!NetBaseProgEl::CheckIdent(this, "GenZsc", V)) return false;
  if (offset.ptr() && !NetBaseProgEl::CheckIdent(this, "GenZsc", offset->name)) return false;
  DynEnumItem* first = et->FirstItem();
  // A first item below zero, such as -1, means the variable can hold a value that is no cell
  // index. The value is unknown until the script runs, so the test goes into the script. Only the
  // first item is examined, and an enum without items gets no test.
  bool guard = first && first->value < 0;
  if (guard) {
    prog->AddScriptLine(this, "if(" + V + " >= 0) {");
    prog->IncIndent();
  }
  taString k = offset.ptr() ? offset->name + "+" + V : V;
  prog->AddScriptLine(this, idnm + ".SetValAsFloatM(1.0, " + taString(c) + ", -1, " + k + ");");
  int m = idat->FindColNameIdx("Name");
  if (set_nm && m >= 0) {
    const taString ms(m);
    // The name part is cut out at run time, since the value isn't known earlier. With cat already
    // in the row and A_dog as the text of the variable, the row's name becomes cat_dog.
    prog->AddScriptLine(this, "{ String nm = " + idnm + ".GetValAsString(" + ms + ", -1); if(!nm.empty()) nm += \"_\"; String nwnm = " +
                                  V + "; nwnm = nwnm.after(\"_\"); nm += nwnm; " + idnm + ".SetValAsString(nm, " + ms + ", -1); }");
  }
  // The block also encloses the naming line, so a negative value leaves both the cell and the row
  // name alone. The indent must be taken back here to match the IncIndent above.
  if (guard) {
    prog->DecIndent();
    prog->AddScriptLine(this, "}");
  }
  return true;
}

void SetUnitsVar::GenZscBody_impl(Program* prog) {
  DataTable* idat = NetBaseProgEl::GenZscInputTable(this, prog, input_data_var);
  // The table is needed now for its column numbers, even though the unit values come later.
  if (!idat) return;
  const taString X = input_data_var->name;
  GenZsc_OneUnit(prog, unit_1, X, idat);
  GenZsc_OneUnit(prog, unit_2, X, idat);
  GenZsc_OneUnit(prog, unit_3, X, idat);
  GenZsc_OneUnit(prog, unit_4, X, idat);
}

taString SetUnitsVar::GetDisplayName() const {
  taString r = "set units var: ";
  const ProgVarRef* us[4] = {&unit_1, &unit_2, &unit_3, &unit_4};
  // Shows the name of the variable, not its value, which is also what CvtFmCode expects after each
  // equals sign.
  for (int i = 0; i < 4; ++i)
    r += "unit_" + taString(i + 1) + "=" + (us[i]->ptr() ? (*us[i])->name : taString("?")) + " ";
  return r;
}

bool SetUnitsVar::CanCvtFmCode(const taString& code, ProgEl* scope_el) const {
  taString lc = code.downcase();
  return lc.startsWith("set units var") || lc.startsWith(GetTypeDef()->name.downcase());
}

bool SetUnitsVar::CvtFmCode(const taString& code) {
  std::vector<std::pair<taString, taString>> pairs;
  taMisc::ToNameValuePairs(code.after(':'), pairs);
  ProgVarRef* us[4] = {&unit_1, &unit_2, &unit_3, &unit_4};
  for (auto& [k0, val] : pairs) {
    taString k = k0.downcase().trim();
    for (int i = 0; i < 4; ++i)
      if (k.startsWith("unit_" + taString(i + 1)))
        if (ProgVar* v = FindVarNameInScope(val.trim())) *us[i] = v;
  }
  SigEmitUpdated();
  return true;
}

void SetUnitsVar::CheckThisConfig_impl(bool quiet, bool& ok) {
  inherited::CheckThisConfig_impl(quiet, ok);
  CheckError(!input_data_var.ptr(), quiet, ok, "input_data = NULL");
  const ProgVarRef* us[4] = {&unit_1, &unit_2, &unit_3, &unit_4};
  for (int i = 0; i < 4; ++i) {
    ProgVar* v = us[i]->ptr();
    // An unset unit is valid and simply generates nothing.
    if (!v) continue;
    const taString un = "unit_" + taString(i + 1);
    // The enum type is examined only once the variable type has passed, so a unit gets at most one
    // of the two messages.
    if (!CheckError(v->var_type != ProgVar::T_DynEnum, quiet, ok, un,
                    "is not a DynEnum variable -- must be one associated with layer unit names!"))
      CheckError(!v->dyn_enum_val.enum_type.ptr(), quiet, ok, un,
                 "does not have enum_type set -- must be set to one associated with layer unit names!");
  }
}

TA_TYPE_REG(SetUnitsVar, ProgEl,
            " set units in input_data table to present to the network based on dynamic enum values where the "
            "type name of the dynamic enum corresponds to the layer name in the input data: values supplied as "
            "variables",
            "EDIT_INLINE SCOPE_Program CAT_Program NO_TOKEN_CHOOSER DIFF_STRING EXPAND_PROG") {
  reg.Member(&SetUnitsVar::input_data_var, "input_data_var", "ITEM_FILTER_DataProgVarFilter",
             "program variable pointing to the input data table");
  reg.Member(&SetUnitsVar::set_nm, "set_nm", "", "set trial name based on unit names here");
  reg.Member(&SetUnitsVar::offset, "offset", "ITEM_FILTER_StdProgVarFilter",
             "add this additional offset to unit indicies -- useful for unit groups with same sets of units");
  const char* ud = "unit to activate -- order doesn't matter -- can be any unit";
  reg.Member(&SetUnitsVar::unit_1, "unit_1", "ITEM_FILTER_DynEnumProgVarFilter", ud);
  reg.Member(&SetUnitsVar::unit_2, "unit_2", "ITEM_FILTER_DynEnumProgVarFilter", ud);
  reg.Member(&SetUnitsVar::unit_3, "unit_3", "ITEM_FILTER_DynEnumProgVarFilter", ud);
  reg.Member(&SetUnitsVar::unit_4, "unit_4", "ITEM_FILTER_DynEnumProgVarFilter", ud);
}
