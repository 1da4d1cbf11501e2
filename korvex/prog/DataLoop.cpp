/*
 * Generates a script loop that makes one row of a data table after another current for the loop's
 * child code. UpdateAfterEdit_impl finds or makes the variables the loop needs; GenZscPre_impl
 * opens the loop, GenZscBody_impl adds the children and GenZscPost_impl closes it. At run time the
 * generated text comes back to this object for the order and the row list, and order_var decides
 * the order.
 */
#include "DataLoop.h"
#include "Program.h"
#include "taMisc.h"

void DataLoop::Copy_(const DataLoop& cp) {
  data_var = cp.data_var.ptr();
  index_var = cp.index_var.ptr();
  order_var = cp.order_var.ptr();
  order = cp.order;
  item_idx_list = cp.item_idx_list;
}

DataLoop::Order DataLoop::StringToOrderType(const taString& str) {
  taString s = str.downcase();
  // Matches part of the name in any case, "permute" first: a name holding both words gives
  // PERMUTED, one with neither SEQUENTIAL.
  if (s.contains("permute")) return PERMUTED;
  if (s.contains("random")) return RANDOM;
  return SEQUENTIAL;
}

void DataLoop::GetOrderVar() {
  if (!program()) return;
  ProgVar* v = order_var.ptr();
  bool fresh = false;
  if (!v) {
    taString nm = (data_var.ptr() ? data_var->name : taString("data")) + "_order";
    // Asked before FindMakeVar, because afterwards a variable just made could not be told from one
    // that was already there.
    bool had = program()->FindVarName(nm) != nullptr;
    v = FindMakeVar(order_var, nm);
    fresh = !had;
  }
  if (!v) return;
  // For example, with order at PERMUTED (1) a new variable is set to 1, while an existing enum
  // variable holding 0 keeps it and turns order into SEQUENTIAL below.
  TypeDef* otd = GetTypeDef()->FindSubType("Order");
  // a new variable starts out with the loop's own order; a found one decides it
  if (fresh || v->var_type != ProgVar::T_HardEnum) v->SetHardEnum(otd, (int)order);
  else v->hard_enum_type = otd;
  order = (Order)v->int_val;
}

void DataLoop::GetOrderVal() {
  // GetOrderVar also brings order up to date, so both branches end with the variable's value.
  if (!order_var.ptr()) GetOrderVar();
  else order = (Order)order_var->int_val;
}

void DataLoop::GetIndexVar() {
  if (!program()) return;
  if (index_var.ptr()) return;
  ProgVar* v = FindMakeVar(index_var, "row_index");
  // An int variable keeps its value; one of another type starts at 0.
  if (v) v->SetInt(v->var_type == ProgVar::T_Int ? v->int_val : 0);
}

void DataLoop::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  if (!CanFindMakeVars()) return;
  Program* prog = program();
  // Only an unset data_var is filled in, from the program's args before its vars.
  if (!data_var.ptr()) {
    TypeDef* dt = TypeDef::FindGlobalTypeName("DataTable");
    ProgVar* v = prog->args.FindVarObjType(dt);
    if (!v) v = prog->vars.FindVarObjType(dt);
    if (v) data_var = v;
  }
  // Comes after the search for data_var, because a new order variable is named after it, e.g.
  // "input" gives "input_order".
  GetOrderVar();
  GetIndexVar();
}

void DataLoop::GenZscPre_impl(Program* prog) {
  const taString tn = GetTypeDef()->name;
  // The body and post steps make the same test, so a loop that is not opened here gets neither
  // children nor closing braces.
  if (!LoopVarsSet()) {
    prog->AddScriptLine(this, "// " + tn + " ERROR vars not set!", ProgLine::PL_MAIN_LINE);
    return;
  }
  const taString D = data_var->name;
  const taString I = index_var->name;
  // This outer brace gives data_loop and its index list a scope of their own; GenZscPost_impl
  // closes it.
  prog->AddScriptLine(this, "{ // " + tn + " " + D, ProgLine::PL_MAIN_LINE);
  prog->AddTraceLine(this, true);
  prog->IncIndent();
  prog->AddScriptLine(this, tn + "* data_loop = this" + GetPath(prog) + ";");
  prog->AddScriptLine(this, "data_loop->GetOrderVal(); // order_var variable controls order -- make sure we have current value");
  // The row count is taken once, at the start: rows the children add are not visited, and an empty
  // table gives no passes.
  prog->AddScriptLine(this, "data_loop->item_idx_list.SetSize(" + D + "->rows);");
  prog->AddScriptLine(this, "data_loop->item_idx_list.FillSeq();");
  prog->AddScriptLine(this, "if(data_loop->order == " + tn + "::PERMUTED) data_loop->item_idx_list.Permute();");
  prog->AddScriptLine(this, "for(" + I + " = 0; " + I + " < data_loop->item_idx_list.size; " + I + "++) {");
  prog->IncIndent();
  prog->AddTraceLine(this, false, "\"in for loop\"");
  prog->AddScriptLine(this, "int data_row_idx;");
  // A RANDOM loop draws a fresh row on each pass and leaves the list alone: 4 rows still give 4
  // passes, but perhaps rows 2, 0, 2, 3. The index variable counts passes, so under RANDOM or
  // PERMUTED it is not the row number.
  prog->AddScriptLine(this, "if(data_loop->order == " + tn + "::RANDOM) data_row_idx = Random::IntZeroN(data_loop->item_idx_list.size);");
  prog->AddScriptLine(this, "else data_row_idx = data_loop->item_idx_list[" + I + "];");
  // A row that cannot be read ends the whole loop; it is not skipped.
  prog->AddScriptLine(this, "if(!" + D + "->ReadItem(data_row_idx)) break;");
  prog->AddScriptLine(this, D + "->WriteItem(data_row_idx); // set write to same as read, just in case some mods are happening along the way");
}

void DataLoop::GenZscBody_impl(Program* prog) {
  // without the loop the children would run once, unlooped: leave them out with it
  if (LoopVarsSet()) inherited::GenZscBody_impl(prog);
}

void DataLoop::GenZscPost_impl(Program* prog) {
  if (!LoopVarsSet()) return;
  // The two DecIndent calls undo the two IncIndent calls of GenZscPre_impl, innermost first; the
  // pairs must stay matched.
  prog->DecIndent();
  prog->AddScriptLine(this, "}");
  prog->DecIndent();
  prog->AddScriptLine(this, "} // " + GetTypeDef()->name + " " + data_var->name);
}

taString DataLoop::GetDisplayName() const {
  TypeDef* otd = GetTypeDef()->FindSubType("Order");
  taString on = otd ? otd->GetEnumString((int)order) : taString((int)order);
  return "Data Loop (" + on + "): table=" + (data_var.ptr() ? data_var->name : taString("?")) +
         " index=" + (index_var.ptr() ? index_var->name : taString("?")) +
         " order_var=" + (order_var.ptr() ? order_var->name : taString("?"));
}

bool DataLoop::CanCvtFmCode(const taString& code, ProgEl* scope_el) const {
  // Also takes text that starts as GetDisplayName writes it, "Data Loop (...", so an edited
  // display line can be converted back.
  return CvtFmCodeCheckNames(code) || code.downcase().startsWith("data loop");
}

bool DataLoop::CvtFmCode(const taString& code) {
  // Only what follows the colon is read, as name=value pairs such as "table=input index=i".
  taString rest = code.after(':');
  std::vector<std::pair<taString, taString>> pairs;
  taMisc::ToNameValuePairs(rest, pairs);
  // Keys match by their beginning, so "tab" is enough for the table. An unknown key, or a name
  // that finds no variable, leaves the current setting as it is.
  for (auto& [k0, val] : pairs) {
    taString k = k0.downcase().trim();
    taString v = val.trim();
    if (k.startsWith("tab")) {
      if (ProgVar* pv = FindVarNameInScope(v)) data_var = pv;
    } else if (k.startsWith("index")) {
      if (ProgVar* pv = FindVarNameInScope(v)) index_var = pv;
    } else if (k.startsWith("order var") || k.startsWith("order_var")) {
      if (ProgVar* pv = FindVarNameInScope(v)) {
        order_var = pv;
        order = StringToOrderType(pv->name);
      }
    }
  }
  SigEmitUpdated();
  return true;
}

void DataLoop::CheckThisConfig_impl(bool quiet, bool& ok) {
  inherited::CheckThisConfig_impl(quiet, ok);
  // The empty branch keeps the checks below from reaching through a null data_var.
  if (CheckError(!data_var.ptr(), quiet, ok, "data_var = NULL")) {
  } else {
    TypeDef* dt = TypeDef::FindGlobalTypeName("DataTable");
    taBase* obj = data_var->GetObject();
    // The type check runs only when this one passes, since it needs a non-null obj.
    if (!CheckError(data_var->var_type != ProgVar::T_Object || !obj, quiet, ok, "data_var is NULL!"))
      CheckError(dt && !obj->InheritsFrom(dt), quiet, ok, "data_var does not point to a data table");
  }
  CheckError(!index_var.ptr(), quiet, ok, "index_var = NULL");
  // no check of order_var: GetOrderVal makes it when the loop starts
}

TA_TYPE_REG(DataLoop, Loop,
            "loops over items in a DataTable, in different basic orderings, using index to select "
            "the current data table item with ReadItem(index), so that later processes will access "
            "this row of data",
            "DEF_CHILD_loop_code") {
  // "Order" is the name FindSubType looks up, and the numbers have to agree with the enum's own
  // values, because order and order_var are converted by plain int casts.
  reg.Enum<DataLoop::Order>("Order", {
      {"SEQUENTIAL", 0, "present events (input data rows) in sequential order"},
      {"PERMUTED", 1, "permute the order of event (input data row) presentation"},
      {"RANDOM", 2, "pick an event (input data row) at random (with replacement)"}});
  reg.Member(&DataLoop::data_var, "data_var", "ITEM_FILTER_DataProgVarFilter", "program variable pointing to the data table to use");
  reg.Member(&DataLoop::index_var, "index_var", "ITEM_FILTER_StdProgVarFilter", "program variable for the index used in the loop -- goes from 0 to number of rows in data table-1");
  reg.Member(&DataLoop::order_var, "order_var", "ITEM_FILTER_StdProgVarFilter", "variable that contains the order to process data items (rows) in -- is automatically created if not set");
  reg.Member(&DataLoop::order, "order", "READ_ONLY", "order to process data items (rows) in -- set from order_var");
  // Not saved, since the generated script refills the list each time the loop starts. That script
  // uses this member, order and GetOrderVal by their registered names, so renaming one means
  // changing GenZscPre_impl too.
  reg.Member(&DataLoop::item_idx_list, "item_idx_list", "READ_ONLY NO_SAVE", "list of item indicies (permuted if permuted, otherwise sequential)");
  reg.Method(&DataLoop::GetOrderVal, "GetOrderVal", "", "get order value from order_var variable");
  reg.StaticMethod(&DataLoop::StringToOrderType, "StringToOrderType", "", "order type from a name containing it", {"str"});
}
