/*
 * Generates two nested loops, over groups of consecutive rows and over the rows in each group, and
 * supplies the list and order methods that the running script calls back. An edit makes the order
 * and index variables; the script then calls GetOrderVals, GetGroupList and, once per group,
 * GetItemList, in that order. The two index lists on the element carry the rows from those calls
 * to the loop text. The three generator steps go by the same VarsSet test, so opening, children
 * and closing are either all written or all left out.
 */
#include "NetGroupedDataLoop.h"
#include "NetBaseProgEl.h"
#include "DataTable.h"
#include "Program.h"
#include "taMisc.h"

void NetGroupedDataLoop::Initialize() {
  group_order = PERMUTED;
  item_order = SEQUENTIAL;
  // The group column is given by position alone here, so this value has to follow if the table's
  // columns are reordered.
  group_col = 0;
  update_after = false;
}

// The copy refers to the same program variables as cp; no variables are duplicated here.
void NetGroupedDataLoop::Copy_(const NetGroupedDataLoop& cp) {
  data_var = cp.data_var.ptr();
  group_index_var = cp.group_index_var.ptr();
  item_index_var = cp.item_index_var.ptr();
  group_order_var = cp.group_order_var.ptr();
  item_order_var = cp.item_order_var.ptr();
  group_order = cp.group_order;
  item_order = cp.item_order;
  group_col = cp.group_col;
  update_after = cp.update_after;
  group_idx_list = cp.group_idx_list;
  item_idx_list = cp.item_idx_list;
}

// The null tests stand before the name tests, which read through the same references. The order
// variables are not needed here, because GetOrderVals makes missing ones at run time.
bool NetGroupedDataLoop::VarsSet() const {
  return data_var.ptr() && group_index_var.ptr() && item_index_var.ptr() &&
         taMisc::IsValidIdent(data_var->name) && taMisc::IsValidIdent(group_index_var->name) &&
         taMisc::IsValidIdent(item_index_var->name);
}

DataTable* NetGroupedDataLoop::GetTable() const {
  if (!data_var.ptr()) return nullptr;
  taBase* obj = data_var->GetObject();
  // Some other kind of object gives null as well, so the list methods have a single case to test.
  return (obj && obj->InheritsFrom(DataTable::StatTypeDef())) ? static_cast<DataTable*>(obj) : nullptr;
}

// Records the rows where the text of the group column changes. Texts X, X, Y, Y, Y give the list
// 0, 2; the list stays empty without a table or a column.
void NetGroupedDataLoop::GetGroupList() {
  group_idx_list.Reset();
  DataTable* dt = GetTable();
  if (!dt) return;
  // A negative index is turned into a null column here and so reported like one past the end.
  DataCol* dc = group_col >= 0 ? dt->data.SafeEl(group_col) : nullptr;
  if (TestError(!dc, "GetGroupList", "group column index", taString(group_col), "not found in data table:", dt->name))
    return;
  taString prv;
  for (int r = 0; r < dt->rows; ++r) {
    taString cur = dc->GetValAsString(r);
    // the first row always starts a group, so leading rows with an empty group text are
    // presented too
    if (r == 0 || cur != prv) {
      group_idx_list.Add(r);
      prv = cur;
    }
  }
}

// Takes a start row from group_idx_list, not a group number. With texts X, X, Y, Y, Y, an argument
// of 2 gives rows 2, 3, 4.
void NetGroupedDataLoop::GetItemList(int group_idx) {
  item_idx_list.Reset();
  DataTable* dt = GetTable();
  if (!dt || group_idx < 0 || group_idx >= dt->rows) return;
  DataCol* dc = group_col >= 0 ? dt->data.SafeEl(group_col) : nullptr;
  if (TestError(!dc, "GetItemList", "group column index", taString(group_col), "not found in data table:", dt->name))
    return;
  taString gp = dc->GetValAsString(group_idx);
  // The row bound is tested before the cell is read, so a group that reaches the end of the table
  // stops there.
  for (int r = group_idx; r < dt->rows && dc->GetValAsString(r) == gp; ++r) item_idx_list.Add(r);
}

// Returns the order that holds after the lookup: the variable's value, or cur when no variable
// could be had. The caller must have checked that there is a program, since it is used here
// without a test.
NetGroupedDataLoop::Order NetGroupedDataLoop::FindMakeOrderVar(ProgVarRef& ref, const char* nm, Order cur) {
  // Has to come before FindMakeVar, which can add the name and so hide that the variable is new.
  bool fresh = program()->vars.FindVarName(nm) == nullptr;
  ProgVar* v = FindMakeVar(ref, nm, true);
  if (!v) return cur;
  TypeDef* otd = GetTypeDef()->FindSubType("Order");
  if (fresh || v->var_type != ProgVar::T_HardEnum) v->SetHardEnum(otd, (int)cur);
  else v->hard_enum_type = otd;
  // A variable just set from cur gives cur back. An existing hard enum of this name keeps its
  // value, which then replaces the element's own order.
  return (Order)v->int_val;
}

void NetGroupedDataLoop::GetOrderVars() {
  if (!program()) return;
  // The current order goes in as the starting value and the variable's value comes back, so a
  // second call changes nothing unless the variable was edited.
  group_order = FindMakeOrderVar(group_order_var, "group_order", group_order);
  item_order = FindMakeOrderVar(item_order_var, "item_order", item_order);
}

void NetGroupedDataLoop::GetOrderVals() {
  // Both references must be set for a plain read; if one is missing, GetOrderVars handles the pair
  // and sets both orders itself.
  if (group_order_var.ptr() && item_order_var.ptr()) {
    group_order = (Order)group_order_var->int_val;
    item_order = (Order)item_order_var->int_val;
  } else {
    GetOrderVars();
  }
}

void NetGroupedDataLoop::GetIndexVars() {
  Program* prog = program();
  if (!prog) return;
  // The item loop's text assigns to a variable of exactly this name. One that exists already keeps
  // its value and flags.
  if (!prog->vars.FindVarName("trial")) {
    bool made = false;
    ProgVar* tv = prog->FindMakeVarName("trial", made);
    if (tv) {
      tv->SetInt(0);
      tv->SetVarFlag(ProgVar::CTRL_READ_ONLY);
      tv->SigEmitUpdated();
    }
  }
  // Handles one index variable: a reference already set is kept, and only a variable that did not
  // exist before loses its control panel flag.
  auto idx = [&](ProgVarRef& ref, const char* nm) {
    if (!ref.ptr()) {
      bool had = prog->vars.FindVarName(nm) != nullptr;
      ProgVar* v = FindMakeVar(ref, nm);
      if (v && !had) v->ClearVarFlag(ProgVar::CTRL_PANEL);
    }
    // The loops count with this variable, so it must be an integer. One that is an integer keeps
    // its value, another type becomes 0.
    if (ref.ptr()) ref->SetInt(ref->var_type == ProgVar::T_Int ? ref->int_val : 0);
  };
  idx(group_index_var, "group_index");
  idx(item_index_var, "item_index");
}

void NetGroupedDataLoop::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // Nothing is looked up or made when this test fails, so such an edit leaves the references
  // alone.
  if (!CanFindMakeVars()) return;
  GetOrderVars();
  GetIndexVars();
}

void NetGroupedDataLoop::GenZscPre_impl(Program* prog) {
  if (!VarsSet()) {
    // Repeats the name tests of VarsSet one by one, this time with a report. All three are tried,
    // so several bad names are reported in one go.
    if (data_var.ptr()) NetBaseProgEl::CheckIdent(this, "GenZsc", data_var->name);
    if (group_index_var.ptr()) NetBaseProgEl::CheckIdent(this, "GenZsc", group_index_var->name);
    if (item_index_var.ptr()) NetBaseProgEl::CheckIdent(this, "GenZsc", item_index_var->name);
    prog->AddScriptLine(this, "// NetGroupedDataLoop ERROR vars not set!", ProgLine::PL_MAIN_LINE);
    return;
  }
  const taString D = data_var->name, G = group_index_var->name, I = item_index_var->name;
  // The brace opens a block for data_loop, so that another loop in the same program can declare
  // its own.
  prog->AddScriptLine(this, "{ // NetGroupedDataLoop " + D, ProgLine::PL_MAIN_LINE);
  prog->AddTraceLine(this, true);
  prog->IncIndent();
  prog->AddScriptLine(this, "NetGroupedDataLoop* data_loop = this" + GetPath(prog) + ";");
  // The orders are read before the lists are built, because the permute tests below depend on
  // them.
  prog->AddScriptLine(this, "data_loop->GetOrderVals(); // order_var variables control order -- make sure we have current values");
  prog->AddScriptLine(this, "data_loop->GetGroupList();");
  prog->AddScriptLine(this, "if(data_loop->group_order == NetGroupedDataLoop::PERMUTED) data_loop->group_idx_list.Permute();");
  // G counts positions in the list. With starts 0, 2 permuted to 2, 0, the first pass has G at 0
  // and presents the group that starts at row 2.
  prog->AddScriptLine(this, "for(" + G + " = 0; " + G + " < data_loop->group_idx_list.size; " + G + "++) {");
  prog->IncIndent();
  prog->AddTraceLine(this, false, "\"in group for loop\"");
  prog->AddScriptLine(this, "network.group = " + G + ";");
  prog->AddScriptLine(this, "network.Init_Sequence(); // some algorithms use this to initialize at start");
  prog->AddScriptLine(this, "int group_data_row_idx;");
  prog->AddScriptLine(this, "int group_data_row_idx_rnd;");
  // A random pick is made with replacement, so there are as many passes as groups but a group can
  // repeat or be left out.
  prog->AddScriptLine(this, "if(data_loop->group_order == NetGroupedDataLoop::RANDOM) {");
  prog->AddScriptLine(this, " group_data_row_idx_rnd = Random::IntZeroN(data_loop->group_idx_list.size);");
  prog->AddScriptLine(this, " group_data_row_idx = data_loop->group_idx_list[group_data_row_idx_rnd]; }");
  prog->AddScriptLine(this, "else group_data_row_idx = data_loop->group_idx_list[" + G + "];");
  prog->AddScriptLine(this, "data_loop->GetItemList(group_data_row_idx);");
  // GetItemList refills the list in row order for each group, so the shuffle has to be done again
  // after each call.
  prog->AddScriptLine(this, "if(data_loop->item_order == NetGroupedDataLoop::PERMUTED) data_loop->item_idx_list.Permute();");
  prog->AddScriptLine(this, "for(" + I + " = 0; " + I + " < data_loop->item_idx_list.size; " + I + "++) {");
  prog->IncIndent();
  prog->AddTraceLine(this, false, "\"in item for loop\"");
  prog->AddScriptLine(this, "int item_data_row_idx;");
  prog->AddScriptLine(this, "int item_data_row_idx_rnd;");
  prog->AddScriptLine(this, "if(data_loop->item_order == NetGroupedDataLoop::RANDOM) {");
  prog->AddScriptLine(this, " item_data_row_idx_rnd = Random::IntZeroN(data_loop->item_idx_list.size);");
  prog->AddScriptLine(this, " item_data_row_idx = data_loop->item_idx_list[item_data_row_idx_rnd]; }");
  prog->AddScriptLine(this, "else item_data_row_idx = data_loop->item_idx_list[" + I + "];");
  // A failed read leaves the item loop only; the next group is still tried.
  prog->AddScriptLine(this, "if(!" + D + "->ReadItem(item_data_row_idx)) break;");
  prog->AddScriptLine(this, D + "->WriteItem(item_data_row_idx); // set write to same as read, in case mods happening along the way");
  // Both counters take the item index, so they start again at 0 in each group and do not show the
  // table row.
  prog->AddScriptLine(this, "trial = " + I + "; network.trial = " + I + ";");
  if (update_after) prog->AddScriptLine(this, "network.UpdateAfterEdit();");
}

void NetGroupedDataLoop::GenZscBody_impl(Program* prog) {
  // without the loops the children would run once, unlooped: leave them out with them
  if (VarsSet()) inherited::GenZscBody_impl(prog);
}

void NetGroupedDataLoop::GenZscPost_impl(Program* prog) {
  // Must be the same test as in the opening step; otherwise closing braces would be written with
  // no blocks open.
  if (!VarsSet()) {
    prog->AddScriptLine(this, "// NetGroupedDataLoop ERROR vars not set!");
    return;
  }
  // Three levels are closed, matching the three IncIndent calls of the opening step.
  prog->DecIndent();
  prog->AddScriptLine(this, "} // item for loop");
  prog->DecIndent();
  prog->AddScriptLine(this, "} // group for loop");
  prog->DecIndent();
  prog->AddScriptLine(this, "} // NetGroupedDataLoop " + data_var->name);
}

// Shows the order fields as they are stored, without reading the order variables first. An unset
// variable appears as an error text in its place.
taString NetGroupedDataLoop::GetDisplayName() const {
  TypeDef* otd = GetTypeDef()->FindSubType("Order");
  auto on = [otd](Order o) { return otd ? otd->GetEnumString((int)o) : taString((int)o); };
  return "Net Grouped Data Loop (gp: " + on(group_order) + "\n itm: " + on(item_order) +
         " over: " + (data_var.ptr() ? data_var->name : taString("ERROR: data_var not set!")) +
         " group index: " + (group_index_var.ptr() ? group_index_var->name : taString("ERROR: group_index_var not set!")) +
         " item index: " + (item_index_var.ptr() ? item_index_var->name : taString("ERROR: item_index_var not set!")) + ")";
}

bool NetGroupedDataLoop::CanCvtFmCode(const taString& code, ProgEl* scope_el) const {
  // The match is case-sensitive and covers only the display name's opening words.
  return code.startsWith("Net Grouped Data Loop");
}

// Takes nothing from the text, so an element made this way keeps its members as they were.
bool NetGroupedDataLoop::CvtFmCode(const taString& code) { return true; }

void NetGroupedDataLoop::CheckThisConfig_impl(bool quiet, bool& ok) {
  // Calls the check of ProgEl directly, so a check added in Loop would not run for this element.
  ProgEl::CheckThisConfig_impl(quiet, ok);
  // The checks are nested because each inner one reads through the pointer that the outer one has
  // just found to be set.
  if (!CheckError(!data_var.ptr(), quiet, ok, "data_var = NULL")) {
    taBase* obj = data_var->GetObject();
    if (!CheckError(!obj, quiet, ok, "data_var is NULL!"))
      CheckError(!obj->InheritsFrom(DataTable::StatTypeDef()), quiet, ok, "data_var does not point to a data table");
  }
  CheckError(!group_index_var.ptr(), quiet, ok, "group_index_var = NULL");
  CheckError(!item_index_var.ptr(), quiet, ok, "item_index_var = NULL");
  CheckError(!group_order_var.ptr(), quiet, ok, "group_order_var = NULL");
  CheckError(!item_order_var.ptr(), quiet, ok, "item_order_var = NULL");
}

TA_TYPE_REG(NetGroupedDataLoop, Loop,
            " (This is obsolete: use NetDataLoop with group flag instead) loops over items in a DataTable, "
            "in different basic orderings, using index to select current data table item using "
            "ReadItem(index) call, so that later processes will access this row of data. Note: assumes "
            "that there is a 'network' variable defined in program!!",
            "EDIT_INLINE SCOPE_Program CAT_Program NO_TOKEN_CHOOSER DIFF_STRING EXPAND_PROG DEF_CHILD_loop_code OBSOLETE") {
  // The name "Order" is what FindSubType looks up for display and for the order variables, and the
  // generated text uses the labels. The numbers have to agree with the enum, since orders are
  // stored as plain integers.
  reg.Enum<NetGroupedDataLoop::Order>("Order", {
      {"SEQUENTIAL", 0, "present events (input data rows) in sequential order"},
      {"PERMUTED", 1, "permute the order of event (input data row) presentation"},
      {"RANDOM", 2, "pick an event (input data row) at random (with replacement)"}});
  reg.Member(&NetGroupedDataLoop::data_var, "data_var", "ITEM_FILTER_DataProgVarFilter", "program variable pointing to the data table to use");
  reg.Member(&NetGroupedDataLoop::group_index_var, "group_index_var", "ITEM_FILTER_StdProgVarFilter", "program variable for the group index used in the loop");
  reg.Member(&NetGroupedDataLoop::item_index_var, "item_index_var", "ITEM_FILTER_StdProgVarFilter", "program variable for the item index used in the loops -- goes from 0 to number of items in the group - 1");
  reg.Member(&NetGroupedDataLoop::group_order_var, "group_order_var", "ITEM_FILTER_StdProgVarFilter", "variable that contains the order to process groups of data items in -- is automatically created if not set");
  reg.Member(&NetGroupedDataLoop::item_order_var, "item_order_var", "ITEM_FILTER_StdProgVarFilter", "variable that contains the order to process data items (rows) in -- is automatically created if not set");
  reg.Member(&NetGroupedDataLoop::group_order, "group_order", "READ_ONLY", "order to process groups of data items in -- set from group_order_var");
  reg.Member(&NetGroupedDataLoop::item_order, "item_order", "READ_ONLY", "order to process data items (rows) in -- set from item_order_var");
  reg.Member(&NetGroupedDataLoop::group_col, "group_col", "", "column in the data table that contains the group names");
  reg.Member(&NetGroupedDataLoop::update_after, "update_after", "",
             "call update-after-edit on the network object after changing the trial counter -- this is "
             "necessary to update control panels that monitor information at the trial level");
  // Neither index list is saved: the generated text fills both again while it runs.
  reg.Member(&NetGroupedDataLoop::group_idx_list, "group_idx_list", "READ_ONLY NO_SAVE", "list of group starting indicies");
  reg.Member(&NetGroupedDataLoop::item_idx_list, "item_idx_list", "READ_ONLY NO_SAVE", "list of item indicies within group");
  // The generated text calls this method and the two after it by name, so a rename must reach the
  // strings in GenZscPre_impl as well.
  reg.Method(&NetGroupedDataLoop::GetOrderVals, "GetOrderVals", "", "get order values from order_var variables");
  reg.Method(&NetGroupedDataLoop::GetGroupList, "GetGroupList", "", "initialize the group_idx_list from the data: idx's are where group name changes");
  reg.Method(&NetGroupedDataLoop::GetItemList, "GetItemList", "", "get list of items for given group", {"group_idx"});
}
