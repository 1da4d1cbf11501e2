/*
 * Derives names for input cells in stages: the input table's matrix columns shape a table of
 * names, the names become enum items in the program, and they can also label the units of a
 * network. Each of these stages begins with the Get...Var methods, which find or set up the
 * program variables through which VarTable reaches the tables. An edit runs only as far as the
 * names table; enums, labels and the grid view wait for a call of their own, since the names have
 * to be entered in between.
 */
#include "InitNamedUnits.h"
#include "NetBaseProgEl.h"
#include "DataTable.h"
#include "DynEnumType.h"
#include "Network.h"
#include "Program.h"
#include "taMisc.h"
#include "taProject.h"
#include "taDataView.h"
#include "taTransform.h"

void InitNamedUnits::Copy_(const InitNamedUnits& cp) {
  input_data_var = cp.input_data_var.ptr();
  unit_names_var = cp.unit_names_var.ptr();
  network_var = cp.network_var.ptr();
  n_lay_name_chars = cp.n_lay_name_chars;
  max_unit_chars = cp.max_unit_chars;
}

DataTable* InitNamedUnits::VarTable(const ProgVarRef& ref) {
  if (!ref.ptr()) return nullptr;
  taBase* obj = ref->GetObject();
  // The type is tested before the cast, so a variable holding some other object gives null, and
  // callers must test for that.
  return (obj && obj->InheritsFrom(DataTable::StatTypeDef())) ? static_cast<DataTable*>(obj) : nullptr;
}

bool InitNamedUnits::GetInputDataVar() {
  return NetBaseProgEl::FindMakeInputDataVar(this, input_data_var);
}

bool InitNamedUnits::GetUnitNamesVar() {
  Program* prog = program();
  if (!prog) return false;
  ProgVar* v = FindMakeVar(unit_names_var, "unit_names", true);
  if (!v) return false;
  v->var_type = ProgVar::T_Object;
  // An object already held is accepted as it is, so a table the user chose is not replaced; its
  // type is checked later, by VarTable.
  if (v->GetObject()) return true;
  taProject* proj = GetMyOwner<taProject>();
  if (!proj) return false;
  taGroup_impl* gp = proj->data.FindMakeGpName("InputData");
  if (!gp) return false;
  // A UnitNames table already in the group is taken over, names included; a new one is made only
  // when the lookup finds no DataTable.
  DataTable* tbl = static_cast<DataTable*>(gp->FindName_("UnitNames"));
  if (!tbl || !tbl->InheritsFrom(DataTable::StatTypeDef())) {
    tbl = proj->data.NewTableInGp("InputData", "UnitNames");
    if (!tbl) return false;
    taMisc::Info("Note: created new data table named:", "UnitNames", "in .data.InputData");
    tbl->SigEmitUpdated();
    if (taMisc::gui_active) tabMisc::DelayedFunCall_gui(tbl, "BrowserSelectMe");
  }
  v->SetObject(tbl);
  v->SetObjectType(DataTable::StatTypeDef());
  v->SigEmitUpdated();
  return true;
}

bool InitNamedUnits::GetNetworkVar() {
  // A set variable is enough here, even when it holds no object, so LabelNetwork looks at the
  // object itself.
  if (network_var.ptr()) return true;
  Program* prog = program();
  if (!prog) return false;
  // Arguments come before local variables: when both lists hold a "network", the argument wins.
  // Nothing is created when neither does, unlike for the names table.
  ProgVar* v = prog->args.FindVarName("network");
  if (!v) v = prog->vars.FindVarName("network");
  if (!v) return false;
  network_var = v;
  v->var_type = ProgVar::T_Object;
  v->SigEmitUpdated();
  return v->GetObject() != nullptr;
}

bool InitNamedUnits::LabelNetwork(bool propagate_names) {
  if (TestError(!GetUnitNamesVar(), "LabelNetwork",
                "could not find unit names data table -- this should not usually happen because it is auto-made if not found"))
    return false;
  if (TestError(!GetNetworkVar(), "LabelNetwork",
                "network variable is not set and could not find one -- please set and try again"))
    return false;
  DataTable* names = VarTable(unit_names_var);
  Network* net = network_var.ptr() ? dynamic_cast<Network*>(network_var->GetObject()) : nullptr;
  if (!names || !net) return false;
  net->SetUnitNamesFromDataTable(names, max_unit_chars, propagate_names);
  return true;
}

bool InitNamedUnits::InitNamesTable() {
  // The result is ignored because the table itself is checked next through VarTable, which also
  // covers a variable without a table.
  GetInputDataVar();
  DataTable* in = VarTable(input_data_var);
  if (TestError(!in, "InitNamesTable", "could not find input_data table -- must set that up to point to your input data table"))
    return false;
  if (TestError(!GetUnitNamesVar() || !VarTable(unit_names_var), "InitNamesTable",
                "could not find unit names data table -- this should not usually happen because it is auto-made if not found"))
    return false;
  return InitUnitNamesFmInputData(VarTable(unit_names_var), in);
}

bool InitNamedUnits::InitUnitNamesFmInputData(DataTable* unit_names, const DataTable* input_data) {
  if (!unit_names || !input_data) {
    taMisc::Error("InitUnitNamesFmInputData", "null args -- should not happen -- report bug!");
    return false;
  }
  for (int i = 0; i < input_data->cols(); ++i) {
    DataCol* ic = input_data->data.FastEl(i);
    if (!ic->isNumeric() || !ic->isMatrix()) continue;
    // the whole cell shape: 1, 2 and 4 dimensions as the input; a 3-dimensional column keeps
    // its third size instead of a zero one, which would give a column without cells
    int idx = -1;
    // Columns are found by name or made, and nothing here removes one, so a column whose input has
    // gone stays in the names table.
    unit_names->FindMakeColMatrixN(ic->name, taBase::VT_STRING, ic->cell_geom, idx);
  }
  // Only an empty table gets a row, so the repeated calls that come with editing do not pile up
  // blank rows.
  if (unit_names->rows == 0) unit_names->AddBlankRow();
  return true;
}

bool InitNamedUnits::InitDynEnumFmUnitNames(DynEnumType* dyn_enum, const DataCol* unit_names_col, const taString& prefix) {
  if (!dyn_enum || !unit_names_col) {
    taMisc::Error("InitDynEnumFmUnitNames", "null args");
    return false;
  }
  // Clearing first makes this a full rebuild, so items of names that were changed or deleted do
  // not linger.
  dyn_enum->ClearEnums();
  const int n = unit_names_col->cell_size();
  for (int i = 0; i < n; ++i) {
    taString t = unit_names_col->GetValAsStringM(-1, i);
    // The value is the cell index i, not a running count, so empty names leave gaps. For a column
    // Color with the cells red, empty and blue and the prefix C, the items are C_red = 0, C_blue =
    // 2 and C_NColor = 3.
    if (t.empty()) continue;
    dyn_enum->AddEnum(taMisc::StringCVar(prefix + "_" + t), i);
  }
  // The count includes unnamed cells, so it can serve as a loop bound over the whole cell.
  dyn_enum->AddEnum(prefix + "_N" + dyn_enum->name, n);
  return true;
}

bool InitNamedUnits::InitDynEnums() {
  Program* prog = program();
  if (!prog) return false;
  if (TestError(!GetUnitNamesVar(), "InitNamesTable",
                "could not find unit names data table -- this should not usually happen because it is auto-made if not found"))
    return false;
  DataTable* un = VarTable(unit_names_var);
  if (!un) return false;
  for (int i = 0; i < un->cols(); ++i) {
    DataCol* col = un->data.FastEl(i);
    // the enum's name and items are pasted into scripts: they must be identifiers
    if (!CheckIdent(this, "InitDynEnums", col->name)) continue;
    ProgType* pt = prog->types.FindName(col->name);
    // An enum already made for this column is refilled in place, so running this again after
    // editing names adds no second type.
    DynEnumType* de = dynamic_cast<DynEnumType*>(pt);
    if (!de) {
      de = static_cast<DynEnumType*>(prog->types.New(1, DynEnumType::StatTypeDef(), "(default name)"));
      if (!de) continue;
      de->SetName(col->name);
      de->SigEmitUpdated();
    }
    // A negative setting counts as 0, which leaves the prefix empty, so the items begin with the
    // underscore; 1 turns Color into C.
    int nc = n_lay_name_chars < 0 ? 0 : n_lay_name_chars;
    InitDynEnumFmUnitNames(de, col, col->name.left(nc));
  }
  if (taMisc::gui_active) tabMisc::DelayedFunCall_gui(&prog->types, "BrowserExpandAll");
  return true;
}

void InitNamedUnits::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // The calls below can add variables and tables, so they wait until CanFindMakeVars allows it.
  if (!CanFindMakeVars()) return;
  GetInputDataVar();
  GetUnitNamesVar();
  GetNetworkVar();
  InitNamesTable();
}

void InitNamedUnits::GenZscBody_impl(Program* prog) {
  prog->AddScriptLine(this, "// InitNamedUnits: no action taken", ProgLine::PL_MAIN_LINE);
}

bool InitNamedUnits::CanCvtFmCode(const taString& code, ProgEl* scope_el) const {
  // Lower-casing first makes the match independent of case, so InitNamedUnits is recognised
  // through initnamedunits.
  taString lc = code.downcase();
  return lc.startsWith("init nm units") || lc.startsWith("initnamedunits") || lc.startsWith("init named units");
}

void InitNamedUnits::CheckThisConfig_impl(bool quiet, bool& ok) {
  inherited::CheckThisConfig_impl(quiet, ok);
  // network_var is not tested, because only LabelNetwork needs it.
  CheckError(!input_data_var.ptr(), quiet, ok, "input_data = NULL");
  CheckError(!unit_names_var.ptr(), quiet, ok, "unit_names = NULL");
}

bool InitNamedUnits::ViewDataLegend() {
  DataTable* in = VarTable(input_data_var);
  DataTable* names = VarTable(unit_names_var);
  if (!in || !names) return false;
  in->SetUserData("N_ROWS", 5);
  taDataView* in_view = in->FindMakeGridView(nullptr, true);
  taDataView* fr = in_view ? in_view->GetFrameView() : nullptr;
  names->SetUserData("N_ROWS", 1);
  names->SetUserData("MAT_VAL_TEXT", 1);
  names->SetUserData("WIDTH", 3.3f);
  taDataView* nm_view = names->FindMakeGridView(fr, true);
  // Only the names view is scaled to 0.33 and shifted by 1.13 in y, which sets the legend apart
  // from the data. The null tests let the method return true even when no view was made.
  if (taTransform* xf = nm_view ? nm_view->GetViewTransform() : nullptr) {
    xf->scale = 0.33f;
    xf->translate.y = 1.13f;
  }
  if (fr) fr->ScheduleRender();
  return true;
}

TA_TYPE_REG(InitNamedUnits, NetBaseProgEl,
            " Initialize named units system -- put this in the Init code of the program and it will configure "
            "everything based on the input_data datatable (which should be the first datatable in the args or "
            "vars -- Set Unit guys will look for it there)",
            "EDIT_INLINE SCOPE_Program CAT_Program NO_TOKEN_CHOOSER DIFF_STRING EXPAND_PROG") {
  reg.Member(&InitNamedUnits::input_data_var, "input_data_var", "ITEM_FILTER_DataProgVarFilter",
             "program variable for the input data table -- finds the first one in the program by default (and makes one if not found)");
  reg.Member(&InitNamedUnits::unit_names_var, "unit_names_var", "ITEM_FILTER_DataProgVarFilter",
             "program variable for the unit names data table, which is created if it does not exist -- contains the name labels for each of the units");
  reg.Member(&InitNamedUnits::network_var, "network_var", "ITEM_FILTER_NetProgVarFilter",
             "variable that points to the network (optional; for labeling network units if desired)");
  reg.Member(&InitNamedUnits::n_lay_name_chars, "n_lay_name_chars", "",
             "number of layer-name chars to prepend to the enum values");
  reg.Member(&InitNamedUnits::max_unit_chars, "max_unit_chars", "",
             "max number of characters to use in unit label names (-1 = all)");
  reg.Method(&InitNamedUnits::InitNamesTable, "InitNamesTable", "BUTTON CONFIRM",
             "intialize (and update) the unit names table (will auto-create if not set) -- must have set the input_data_var to point to an input data table already!");
  reg.Method(&InitNamedUnits::InitDynEnums, "InitDynEnums", "BUTTON CONFIRM",
             "intialize the dynamic enums from names table -- do this after you have entered the names in the unit_names table, in order to then refer to the names using enum values (avoiding having to use quotes!)");
  reg.Method(&InitNamedUnits::ViewDataLegend, "ViewDataLegend", "BUTTON CONFIRM",
             "create a new grid view display of the input data with the unit names as alegend");
  // The default false repeats the one in the header's declaration, so a script and a C++ caller
  // get the same behaviour.
  reg.Method(&InitNamedUnits::LabelNetwork, "LabelNetwork", "BUTTON",
             "label units in the network based on unit names table -- also sets the unit_names matrix in the layer so they are persistent -- network_var must be set -- if propagate_names is set, then names will be propagated along one-to-one projections to other layers that do not have names in the table",
             {"propagate_names"}, {"false"});
  // Both static methods take everything as arguments, so they work without an element in a
  // program.
  reg.StaticMethod(&InitNamedUnits::InitUnitNamesFmInputData, "InitUnitNamesFmInputData", "",
                   "intialize unit names data table from input data table", {"unit_names", "input_data"});
  reg.StaticMethod(&InitNamedUnits::InitDynEnumFmUnitNames, "InitDynEnumFmUnitNames", "",
                   "initialize a dynamic enum with names from unit names table colum (string matrix with one row)",
                   {"dyn_enum", "unit_names_col", "prefix"});
}
