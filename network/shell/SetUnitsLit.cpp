/*
 * Writes program script that sets cells of the input table's last row to 1.0, one cell for each
 * configured unit. Editing looks up the table variable, and generation finds the table through it
 * and hands each of the four units to GenZsc_OneUnit. The enum type's name picks the column while
 * the script is being generated, so the script holds a fixed column number and has to be generated
 * again when the table's columns move.
 */
#include "SetUnitsLit.h"
#include "DataTable.h"
#include "NetBaseProgEl.h"
#include "Program.h"
#include "taMisc.h"

void SetUnitsLit::Copy_(const SetUnitsLit& cp) {
  // The pointer is taken out of the source reference, so both elements refer to the same program
  // variable.
  input_data_var = cp.input_data_var.ptr();
  set_nm = cp.set_nm;
  offset = cp.offset;
  unit_1 = cp.unit_1; unit_2 = cp.unit_2; unit_3 = cp.unit_3; unit_4 = cp.unit_4;
}

bool SetUnitsLit::GetInputDataVar() {
  return NetBaseProgEl::FindMakeInputDataVar(this, input_data_var);
}

void SetUnitsLit::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // The base class has been updated by now; only the variable lookup is held back while variables
  // can't be found or made.
  if (!CanFindMakeVars()) return;
  GetInputDataVar();
}

// Returns false and adds no script when the unit has no enum type, its column is missing, its
// value is negative or its item name fails the identifier check. With column 2, offset 25 and item
// I_cat, the line added for table variable X is X.SetValAsFloatM(1.0, 2, -1, 25+I_cat); where -1
// is the last row.
bool SetUnitsLit::GenZsc_OneUnit(Program* prog, DynEnum& un, const taString& idnm, DataTable* idat) {
  if (!un.enum_type.ptr()) return false;
  const taString tn = un.enum_type->name;
  int c = idat->FindColNameIdx(tn);
  if (TestError(c < 0, "GenZsc", "data table column:", tn, "not found in input data table:", idat->name))
    return false;
  if (un.value < 0) return false;
  // The script gets the item's name, not its number, so the name must pass as an identifier before
  // it is put into code.
  const taString item = un.NameVal();
  if (!NetBaseProgEl::CheckIdent(this, "GenZsc", item)) return false;
  taString k = offset != 0 ? taString(offset) + "+" + item : item;
  prog->AddScriptLine(this, idnm + ".SetValAsFloatM(1.0, " + taString(c) + ", -1, " + k + ");");
  int m = idat->FindColNameIdx("Name");
  // A table without a Name column still gets its unit set; only the naming is left out.
  if (set_nm && m >= 0) {
    const taString ms(m);
    // The braces give each unit's nm its own scope, so several units can add this line to one
    // program. Items I_cat and then I_dog turn an empty name into cat and then cat_dog.
    prog->AddScriptLine(this, "{ String nm = " + idnm + ".GetValAsString(" + ms + ", -1); if(!nm.empty()) nm += \"_\"; nm += " +
                                  item.after('_').quoted() + "; " + idnm + ".SetValAsString(nm, " + ms + ", -1); }");
  }
  return true;
}

void SetUnitsLit::GenZscBody_impl(Program* prog) {
  DataTable* idat = NetBaseProgEl::GenZscInputTable(this, prog, input_data_var);
  // Without a table there are no columns to look up, so nothing is generated.
  if (!idat) return;
  const taString X = input_data_var->name;
  // The results are ignored on purpose of independence: a unit that is skipped does not stop the
  // ones after it.
  GenZsc_OneUnit(prog, unit_1, X, idat);
  GenZsc_OneUnit(prog, unit_2, X, idat);
  GenZsc_OneUnit(prog, unit_3, X, idat);
  GenZsc_OneUnit(prog, unit_4, X, idat);
}

taString SetUnitsLit::GetDisplayName() const {
  taString r = "set units lit: ";
  const DynEnum* us[4] = {&unit_1, &unit_2, &unit_3, &unit_4};
  for (int i = 0; i < 4; ++i)
    r += "unit_" + taString(i + 1) + "=" + (us[i]->enum_type.ptr() ? us[i]->NameVal() : taString("?")) + " ";
  return r;
}

bool SetUnitsLit::CanCvtFmCode(const taString& code, ProgEl* scope_el) const {
  taString lc = code.downcase();
  return lc.startsWith("set units lit") || lc.startsWith(GetTypeDef()->name.downcase());
}

bool SetUnitsLit::CvtFmCode(const taString& code) {
  std::vector<std::pair<taString, taString>> pairs;
  taMisc::ToNameValuePairs(code.after(':'), pairs);
  DynEnum* us[4] = {&unit_1, &unit_2, &unit_3, &unit_4};
  for (auto& [k0, val] : pairs) {
    taString k = k0.downcase().trim();
    // A name can only be resolved within an enum type, so a unit that has none yet is passed over.
    for (int i = 0; i < 4; ++i)
      if (k.startsWith("unit_" + taString(i + 1)) && us[i]->enum_type.ptr()) us[i]->SetNameVal(val.trim());
  }
  SigEmitUpdated();
  return true;
}

void SetUnitsLit::CheckThisConfig_impl(bool quiet, bool& ok) {
  inherited::CheckThisConfig_impl(quiet, ok);
  // Only the table variable is required; units may stay unset, as GenZsc_OneUnit skips them.
  CheckError(!input_data_var.ptr(), quiet, ok, "input_data = NULL");
}

TA_TYPE_REG(SetUnitsLit, ProgEl,
            " set units in input_data table to present to the network based on dynamic enum values where the "
            "type name of the dynamic enum corresponds to the layer name in the input data: values supplied as "
            "literal items",
            "EDIT_INLINE SCOPE_Program CAT_Program NO_TOKEN_CHOOSER DIFF_STRING EXPAND_PROG") {
  reg.Member(&SetUnitsLit::input_data_var, "input_data_var", "ITEM_FILTER_DataProgVarFilter",
             "program variable pointing to the input data table");
  reg.Member(&SetUnitsLit::set_nm, "set_nm", "", "set trial name based on unit names here");
  reg.Member(&SetUnitsLit::offset, "offset", "",
             "add this additional offset to unit indicies -- useful for unit groups with same sets of units");
  const char* ud = "unit to activate -- order doesn't matter -- can be any unit";
  reg.Member(&SetUnitsLit::unit_1, "unit_1", "", ud);
  reg.Member(&SetUnitsLit::unit_2, "unit_2", "", ud);
  reg.Member(&SetUnitsLit::unit_3, "unit_3", "", ud);
  reg.Member(&SetUnitsLit::unit_4, "unit_4", "", ud);
}
