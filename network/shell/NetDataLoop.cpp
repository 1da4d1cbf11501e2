/*
 * Generates a loop that presents table rows as network trials, and supplies the methods that the
 * running script calls back on the element. GenZscPre_impl opens the blocks and GenZscPost_impl
 * closes them; in grouped mode both test LoopVarsSet, so braces and indentation balance. At run
 * time the script first calls GetOrderVal, then fills an index list, permutes it if asked and
 * steps through it. In grouped mode GetGroupList must run before GetItemList, whose argument is a
 * start row taken from group_idx_list. The lists live on the element itself, so they hold the
 * state of the current run.
 */
#include "NetDataLoop.h"
#include "NetBaseProgEl.h"
#include "DataTable.h"
#include "Network.h"
#include "Program.h"
#include "taMisc.h"

void NetDataLoop::Initialize() {
  order = SEQUENTIAL;
  update_after = false;
  dmem_nprocs = 1;
  dmem_this_proc = 0;
  grouped = false;
  // A string makes the lookup go by column name; an integer here would select the column by
  // position.
  group_col = Variant("Group");
  group_order = PERMUTED;
}

// Handles only members declared in this class; those of DataLoop, such as data_var, are not
// touched here. The copied references point to the same program variables as the source's.
void NetDataLoop::Copy_(const NetDataLoop& cp) {
  update_after = cp.update_after;
  dmem_nprocs = cp.dmem_nprocs;
  dmem_this_proc = cp.dmem_this_proc;
  grouped = cp.grouped;
  group_col = cp.group_col;
  group_index_var = cp.group_index_var.ptr();
  group_order_var = cp.group_order_var.ptr();
  group_order = cp.group_order;
  group_idx_list = cp.group_idx_list;
}

// The quiet test behind both generators; NamesOk repeats the name tests with a report. The group
// index matters only when grouped is on.
bool NetDataLoop::LoopVarsSet() const {
  if (!data_var.ptr() || !index_var.ptr()) return false;
  if (grouped && !group_index_var.ptr()) return false;
  return taMisc::IsValidIdent(data_var->name) && taMisc::IsValidIdent(index_var->name) &&
         (!grouped || taMisc::IsValidIdent(group_index_var->name));
}

// Variables that are not set are skipped, so true does not mean that the loop can be generated;
// LoopVarsSet decides that.
bool NetDataLoop::NamesOk() const {
  if (data_var.ptr() && !NetBaseProgEl::CheckIdent(this, "GenZsc", data_var->name)) return false;
  if (index_var.ptr() && !NetBaseProgEl::CheckIdent(this, "GenZsc", index_var->name)) return false;
  if (grouped && group_index_var.ptr() && !NetBaseProgEl::CheckIdent(this, "GenZsc", group_index_var->name))
    return false;
  return true;
}

DataTable* NetDataLoop::GetTable() const {
  if (!data_var.ptr()) return nullptr;
  taBase* obj = data_var->GetObject();
  // A variable that holds some other kind of object counts as no table, so callers need only test
  // for null.
  return (obj && obj->InheritsFrom(DataTable::StatTypeDef())) ? static_cast<DataTable*>(obj) : nullptr;
}

// The generated text reads both fields back as st_idx and inc_idx, so 0 and 1 give a loop that
// starts at 0 and steps by one. The net argument is not used.
void NetDataLoop::DMem_Initialize(Network* net) {
  // rows are never shared among processes: the one process visits them all
  dmem_nprocs = 1;
  dmem_this_proc = 0;
}

namespace {
// the group column's cell text; false when the column is missing
bool GroupText(const DataTable* dt, const Variant& col, int row, taString& out) {
  // Only a true number is tested for its sign; a string goes on to the lookup even if it looks
  // like a negative number.
  if (col.isNumeric() && !col.isStringType() && col.toInt() < 0) return false;  // no counting from the end
  DataCol* dc = dt->GetColData(col, true);
  if (!dc) return false;
  out = dc->GetValAsString(row);
  return true;
}
}  // namespace

// Compares each row's text with that of the group before it. Texts A, A, B, A give the list 0, 2,
// 3: a text that comes back later starts a new group.
void NetDataLoop::GetGroupList() {
  group_idx_list.Reset();
  DataTable* dt = GetTable();
  if (!dt) return;
  taString prv, cur;
  for (int r = 0; r < dt->rows; ++r) {
    if (!GroupText(dt, group_col, r, cur)) {
      TestError(true, "GetGroupList", "group column", group_col.toString(), "not found in data table:", dt->name);
      // An empty list makes the script's group loop run zero times.
      group_idx_list.Reset();
      return;
    }
    // the first row always starts a group, so leading rows with an empty group text are
    // presented too
    if (r == 0 || cur != prv) {
      group_idx_list.Add(r);
      prv = cur;
    }
  }
}

// Collects rows downward from the group's first row. With texts A, A, B, A, a group_idx of 0 gives
// rows 0 and 1, and 3 gives row 3 alone. The argument is a table row, not a position in
// group_idx_list.
void NetDataLoop::GetItemList(int group_idx) {
  item_idx_list.Reset();
  DataTable* dt = GetTable();
  // A row outside the table leaves the list empty, so the item loop runs zero times.
  if (!dt || group_idx < 0 || group_idx >= dt->rows) return;
  taString gp, cur;
  if (!GroupText(dt, group_col, group_idx, gp)) {
    TestError(true, "GetItemList", "group column", group_col.toString(), "not found in data table:", dt->name);
    return;
  }
  for (int r = group_idx; r < dt->rows; ++r) {
    // The result needs no test, because the same column was found just above.
    GroupText(dt, group_col, r, cur);
    // Stops at the first different text; the same text further down belongs to another group.
    if (cur != gp) break;
    item_idx_list.Add(r);
  }
}

void NetDataLoop::GetOrderVal() {
  inherited::GetOrderVal();
  if (!grouped) return;
  // GetOrderVar sets group_order itself, so the branch that makes the variable needs no second
  // read.
  if (!group_order_var.ptr()) GetOrderVar();
  else group_order = (Order)group_order_var->int_val;
}

void NetDataLoop::GetOrderVar() {
  inherited::GetOrderVar();
  if (!grouped || !program()) return;
  ProgVar* v = group_order_var.ptr();
  bool fresh = false;
  if (!v) {
    // Must be looked up before FindMakeVar, after which the name can exist either way.
    fresh = program()->vars.FindVarName("group_order") == nullptr;
    v = FindMakeVar(group_order_var, "group_order");
  }
  if (!v) return;
  TypeDef* otd = GetTypeDef()->FindSubType("Order");
  // a new variable starts out with the loop's own group order; a found one decides it
  if (fresh || v->var_type != ProgVar::T_HardEnum) v->SetHardEnum(otd, (int)group_order);
  else v->hard_enum_type = otd;
  // Reads the result back for both cases. A new variable gives back the loop's own order, while an
  // existing hard enum that holds RANDOM keeps it and turns group_order into RANDOM.
  group_order = (Order)v->int_val;
}

void NetDataLoop::GetIndexVar() {
  inherited::GetIndexVar();
  Program* prog = program();
  if (!prog) return;
  // The generated text assigns to a variable of exactly this name, whatever the index variable is
  // called. One that exists already is left alone.
  if (!prog->vars.FindVarName("trial")) {
    bool made = false;
    ProgVar* tv = prog->FindMakeVarName("trial", made);
    if (tv) {
      tv->SetInt(0);
      tv->SetVarFlag(ProgVar::CTRL_READ_ONLY);
      tv->SigEmitUpdated();
    }
  }
  if (grouped && !group_index_var.ptr()) {
    // Looked up before the make call, so that the flag is cleared only on a new variable and the
    // setting on an existing one stays.
    bool had = prog->vars.FindVarName("group_index") != nullptr;
    ProgVar* gv = FindMakeVar(group_index_var, "group_index");
    if (gv && !had) gv->ClearVarFlag(ProgVar::CTRL_PANEL);
  }
  // The script counts with this variable, so it is forced to be an integer: an integer keeps its
  // value, another type becomes 0.
  if (grouped && group_index_var.ptr())
    group_index_var->SetInt(group_index_var->var_type == ProgVar::T_Int ? group_index_var->int_val : 0);
}

void NetDataLoop::GenZscPre_impl(Program* prog) {
  if (!LoopVarsSet()) {
    // Called only for its reports; the error comment is written whatever it returns.
    NamesOk();
    prog->AddScriptLine(this, "// NetDataLoop ERROR vars not set!", ProgLine::PL_MAIN_LINE);
    return;
  }
  const taString D = data_var->name;
  const taString I = index_var->name;
  const taString P = GetPath(prog);
  if (!grouped) {
    // The opening brace gives the loop's locals a block of their own, so two loops in one program
    // can each declare data_loop.
    prog->AddScriptLine(this, "{ // NetDataLoop " + D, ProgLine::PL_MAIN_LINE);
    prog->AddTraceLine(this, true);
    prog->IncIndent();
    prog->AddScriptLine(this, "NetDataLoop* data_loop = this" + P + ";");
    prog->AddScriptLine(this, "data_loop->GetOrderVal(); // order_var variable controls order -- make sure we have current value");
    prog->AddScriptLine(this, "data_loop->DMem_Initialize(network); // note: this assumes network variable exists!");
    // With 5 rows the list becomes 0, 1, 2, 3, 4. Permuting only shuffles it, so a row still comes
    // up once per pass.
    prog->AddScriptLine(this, "data_loop->item_idx_list.SetSize(" + D + "->rows);");
    prog->AddScriptLine(this, "data_loop->item_idx_list.FillSeq();");
    prog->AddScriptLine(this, "if(data_loop->order == NetDataLoop::PERMUTED) data_loop->item_idx_list.Permute();");
    prog->AddScriptLine(this, "int st_idx = data_loop->dmem_this_proc; // start with different items in dmem (0 if not)");
    prog->AddScriptLine(this, "int inc_idx = data_loop->dmem_nprocs;  // this is 1 if no dmem");
    prog->AddScriptLine(this, "int mx_idx = data_loop->item_idx_list.size;");
    prog->AddScriptLine(this, "bool dmem_even = true; // is the total number an even multiple of dmem_nprocs?");
    // With dmem_nprocs at 1 the remainder is 0 and mx_idx stays the row count. For 4 processes and
    // 10 rows the formula gives (10 / 4 + 1) * 4 = 12, and the modulo in the loop would map 10 and
    // 11 back to positions 0 and 1.
    prog->AddScriptLine(this, "if(mx_idx % inc_idx != 0) {");
    prog->IncIndent();
    prog->AddScriptLine(this, "dmem_even = false;  mx_idx = ((mx_idx / inc_idx) + 1) * inc_idx; // round up");
    prog->DecIndent();
    prog->AddScriptLine(this, "}");
    prog->AddScriptLine(this, "for(" + I + " = st_idx; " + I + " < mx_idx; " + I + " += inc_idx) {");
    prog->IncIndent();
    prog->AddTraceLine(this, false, "\"in for loop\"");
    prog->AddScriptLine(this, "int data_row_idx;");
    // RANDOM draws with replacement: the index just counts the draws, so 5 rows give 5 draws in
    // which a row can repeat or be missed.
    prog->AddScriptLine(this, "if(data_loop->order == NetDataLoop::RANDOM) data_row_idx = Random::IntZeroN(data_loop->item_idx_list.size);");
    // With an empty table mx_idx is 0 and the loop body is not entered, so this modulo never
    // divides by zero.
    prog->AddScriptLine(this, "else data_row_idx = data_loop->item_idx_list[" + I + " % data_loop->item_idx_list.size ];");
    prog->AddScriptLine(this, "if(!" + D + "->ReadItem(data_row_idx)) break;");
    prog->AddScriptLine(this, D + "->WriteItem(data_row_idx); // set write to same as read, just in case some mods are happening along the way");
    // The counters get the loop index and not the data row, so they run 0, 1, 2 even when the rows
    // come in permuted order.
    prog->AddScriptLine(this, "trial = " + I + "; network.trial = " + I + ";");
    if (update_after) prog->AddScriptLine(this, "network.UpdateAfterEdit();");
    // The for block and the outer block stay open here, with the indentation two levels deeper, so
    // that the child code lands inside the loop.
    return;
  }
  const taString G = group_index_var->name;
  prog->AddScriptLine(this, "{ // NetDataLoop " + D, ProgLine::PL_MAIN_LINE);
  prog->AddTraceLine(this, true);
  prog->IncIndent();
  prog->AddScriptLine(this, "NetDataLoop* data_loop = this" + P + ";");
  prog->AddScriptLine(this, "data_loop->GetOrderVal(); // order_var variables control order -- make sure we have current values");
  prog->AddScriptLine(this, "data_loop->GetGroupList();");
  prog->AddScriptLine(this, "if(data_loop->group_order == NetDataLoop::PERMUTED) data_loop->group_idx_list.Permute();");
  // The group index is a position in the list, not a row. If permuting turns 0, 2, 3 into 3, 0, 2,
  // then index 0 presents the group that starts at row 3, and network.group is 0.
  prog->AddScriptLine(this, "for(" + G + " = 0; " + G + " < data_loop->group_idx_list.size; " + G + "++) {");
  prog->IncIndent();
  prog->AddTraceLine(this, false, "\"in group for loop\"");
  prog->AddScriptLine(this, "network.group = " + G + ";");
  prog->AddScriptLine(this, "network.Init_Sequence(); // some algorithms use this to initialize at start");
  prog->AddScriptLine(this, "int group_data_row_idx;");
  prog->AddScriptLine(this, "int group_data_row_idx_rnd;");
  prog->AddScriptLine(this, "if(data_loop->group_order == NetDataLoop::RANDOM) {");
  prog->AddScriptLine(this, "  group_data_row_idx_rnd = Random::IntZeroN(data_loop->group_idx_list.size);");
  prog->AddScriptLine(this, "  group_data_row_idx = data_loop->group_idx_list[group_data_row_idx_rnd]; }");
  prog->AddScriptLine(this, "else group_data_row_idx = data_loop->group_idx_list[" + G + "];");
  prog->AddScriptLine(this, "data_loop->GetItemList(group_data_row_idx);");
  // Has to follow GetItemList, which refills the list in row order for each group. Only rows
  // within the group are shuffled.
  prog->AddScriptLine(this, "if(data_loop->order == NetDataLoop::PERMUTED) data_loop->item_idx_list.Permute();");
  prog->AddScriptLine(this, "for(" + I + " = 0; " + I + " < data_loop->item_idx_list.size; " + I + "++) {");
  prog->IncIndent();
  prog->AddTraceLine(this, false, "\"in item for loop\"");
  prog->AddScriptLine(this, "int item_data_row_idx;");
  prog->AddScriptLine(this, "int item_data_row_idx_rnd;");
  prog->AddScriptLine(this, "if(data_loop->order == NetDataLoop::RANDOM) {");
  prog->AddScriptLine(this, " item_data_row_idx_rnd = Random::IntZeroN(data_loop->item_idx_list.size);");
  prog->AddScriptLine(this, " item_data_row_idx = data_loop->item_idx_list[item_data_row_idx_rnd]; }");
  prog->AddScriptLine(this, "else item_data_row_idx = data_loop->item_idx_list[" + I + "];");
  // A failed read breaks out of the item loop only; the group loop goes on with its next group.
  prog->AddScriptLine(this, "if(!" + D + "->ReadItem(item_data_row_idx)) break;");
  prog->AddScriptLine(this, D + "->WriteItem(item_data_row_idx); // set write to same as read, in case mods happening along the way");
  // The item index restarts for each group, so the trial counters return to 0 there as well.
  prog->AddScriptLine(this, "trial = " + I + "; network.trial = " + I + ";");
  if (update_after) prog->AddScriptLine(this, "network.UpdateAfterEdit();");
}

void NetDataLoop::GenZscPost_impl(Program* prog) {
  if (!grouped) {
    inherited::GenZscPost_impl(prog);
    return;
  }
  if (!LoopVarsSet()) {
    // The opening step wrote no braces in this case, so there are none to close.
    prog->AddScriptLine(this, "// NetDataLoop ERROR vars not set!");
    return;
  }
  // Undoes the three indent steps of the grouped opening in reverse: item loop, group loop, outer
  // block.
  prog->DecIndent();
  prog->AddScriptLine(this, "} // item for loop");
  prog->DecIndent();
  prog->AddScriptLine(this, "} // group for loop");
  prog->DecIndent();
  prog->AddScriptLine(this, "} // NetDataLoop " + data_var->name);
}

taString NetDataLoop::GetDisplayName() const {
  // GetOrderVal is not const: it updates the order fields and can make the group order variable,
  // so asking for the name can change the element.
  NetDataLoop* self = const_cast<NetDataLoop*>(this);
  TypeDef* otd = GetTypeDef()->FindSubType("Order");
  // Falls back to the plain number when the Order enum is not found in the type information.
  auto on = [otd](Order o) { return otd ? otd->GetEnumString((int)o) : taString((int)o); };
  auto vn = [](const ProgVarRef& r) { return r.ptr() ? r->name + " " : taString("? "); };
  if (!grouped) {
    self->GetOrderVal();
    return "Net Data Loop (" + on(order) + "): " + " table=" + vn(data_var) + " index=" + vn(index_var) +
           " order_var=" + vn(order_var);
  }
  taString go = on(group_order), io = on(order);
  self->GetOrderVal();
  return "Net Data Loop (grp-" + go + " itm-" + io + "): " + " table=" + vn(data_var) +
         " group_index=" + vn(group_index_var) + " index=" + vn(index_var) +
         " group_order_var=" + vn(group_order_var) + " order_var=" + vn(order_var);
}

bool NetDataLoop::CanCvtFmCode(const taString& code, ProgEl* scope_el) const {
  // Accepts either what the name check recognizes or the display name's opening words in upper or
  // lower case.
  return CvtFmCodeCheckNames(code) || code.downcase().startsWith("net data loop");
}

bool NetDataLoop::CvtFmCode(const taString& code) {
  // the pairs come blank-separated as the display name shows them ("table=D index=I") or
  // separated by commas or semicolons
  taString rest;
  {
    taString src = code.after(':');
    taString w;
    auto flush = [&rest, &w]() {
      if (w.empty()) return;
      // Puts a comma before each further word with an equals sign, so "table=D index=I" becomes
      // "table=D, index=I" for the pair parser. A word without one is joined to the text before it
      // by a blank.
      rest += (w.contains("=") && !rest.empty() ? ", " : " ") + w;
      w = taString();
    };
    for (int i = 0; i < src.length(); ++i) {
      if (src[i] == ' ' || src[i] == '\t') flush();
      else w += taString(src.at(i, 1));
    }
    flush();
  }
  std::vector<std::pair<taString, taString>> pairs;
  taMisc::ToNameValuePairs(rest, pairs);
  for (auto& [k0, val] : pairs) {
    taString k = k0.downcase().trim();
    taString v = val.trim();
    ProgVar* pv = FindVarNameInScope(v);
    // A value that names no variable in scope, such as the "?" shown for an unset one, leaves the
    // member as it was.
    if (!pv) continue;
    // the longer keys first: "group_index" must not be taken for "index"
    if (k.startsWith("group order var") || k.startsWith("group_order_var")) {
      group_order_var = pv;
      group_order = StringToOrderType(pv->name);
    } else if (k.startsWith("group index") || k.startsWith("group_index")) {
      group_index_var = pv;
    } else if (k.startsWith("order var") || k.startsWith("order_var")) {
      order_var = pv;
      order = StringToOrderType(pv->name);
    } else if (k.startsWith("tab")) {
      // The prefix test lets both "tab=" and "table=" set the data table.
      data_var = pv;
    } else if (k.startsWith("index")) {
      index_var = pv;
    }
  }
  SigEmitUpdated();
  return true;
}

void NetDataLoop::CheckThisConfig_impl(bool quiet, bool& ok) {
  inherited::CheckThisConfig_impl(quiet, ok);
  // The group variables are hidden and unused without grouping, so a missing one is no error then.
  if (!grouped) return;
  CheckError(!group_index_var.ptr(), quiet, ok, "group_index_var = NULL");
  CheckError(!group_order_var.ptr(), quiet, ok, "group_order_var = NULL");
}

TA_TYPE_REG(NetDataLoop, DataLoop,
            " For network input data: loops over items in a DataTable, in different basic orderings, "
            "using index to select current data table item using ReadItem(index) call, so that later "
            "processes will access this row of data. Note: assumes that there is a 'network' object "
            "pointer variable and an int 'trial' counter variable defined in the program!!",
            "EDIT_INLINE SCOPE_Program CAT_Program NO_TOKEN_CHOOSER DIFF_STRING EXPAND_PROG DEF_CHILD_loop_code") {
  reg.Member(&NetDataLoop::update_after, "update_after", "",
             "call update-after-edit on the network object after changing the trial counter -- this is "
             "necessary to update control panels that monitor information at the trial level");
  reg.Member(&NetDataLoop::dmem_nprocs, "dmem_nprocs", "READ_ONLY", "number of processes sharing the input rows");
  reg.Member(&NetDataLoop::dmem_this_proc, "dmem_this_proc", "READ_ONLY", "this process's rank among them");
  reg.Member(&NetDataLoop::grouped, "grouped", "",
             "loop over groups of rows first, each group being the consecutive rows with the same value "
             "in the group column");
  reg.Member(&NetDataLoop::group_col, "group_col", "CONDSHOW_ON_grouped",
             "the group column, by name (string) or by index (integer)");
  reg.Member(&NetDataLoop::group_index_var, "group_index_var", "ITEM_FILTER_StdProgVarFilter CONDSHOW_ON_grouped",
             "group-index variable, 0 to number of groups - 1");
  reg.Member(&NetDataLoop::group_order_var, "group_order_var", "ITEM_FILTER_StdProgVarFilter CONDSHOW_ON_grouped",
             "variable holding the group order, made automatically");
  reg.Member(&NetDataLoop::group_order, "group_order", "READ_ONLY CONDSHOW_ON_grouped",
             "order of the groups, read from group_order_var");
  // Not saved, because the generated text rebuilds it through GetGroupList at the start of a
  // grouped run.
  reg.Member(&NetDataLoop::group_idx_list, "group_idx_list", "READ_ONLY NO_SAVE", "first row of each group");
  // This method and the two after it are called by name from the generated text, so a rename has
  // to be made in the strings of GenZscPre_impl too.
  reg.Method(&NetDataLoop::DMem_Initialize, "DMem_Initialize", "",
             "configure the dmem communicator stuff: depends on dmem setup of network", {"net"});
  reg.Method(&NetDataLoop::GetGroupList, "GetGroupList", "",
             "initialize the group_idx_list from the data: idx's are where group name changes");
  reg.Method(&NetDataLoop::GetItemList, "GetItemList", "", "for grouped case, get items per group", {"group_idx"});
}
