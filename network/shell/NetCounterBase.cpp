/*
 * Generates the script text that changes a counter and copies it to the network, and keeps the
 * variables behind that text in step. An edit takes the network's type from network_var, then
 * finds or makes the local variable named as the counter. Subclasses give GenCounterText the line
 * that changes the local copy; the text after it is common. CanCvtCounter and CvtCounter turn a
 * typed line such as "net ctr inc: epoch" into a configured element.
 */
#include "NetCounterBase.h"
#include "Network.h"
#include "TypeDef.h"
#include "Program.h"
#include "taMisc.h"

void NetCounterBase::Initialize() {
  network_type = Network::StatTypeDef();
  counter = nullptr;
  update_after = false;
}

void NetCounterBase::Copy_(const NetCounterBase& cp) {
  network_var = cp.network_var.ptr();
  network_type = cp.network_type;
  local_ctr_var = cp.local_ctr_var.ptr();
  counter = cp.counter;
  update_after = cp.update_after;
}

void NetCounterBase::GetLocalCtrVar() {
  if (!counter) return;
  // A local variable whose name already matches stays as it is; after a change of counter the
  // names differ and the lookup runs again.
  if (local_ctr_var.ptr() && local_ctr_var->name == counter->name) return;
  if (!program()) return;
  ProgVar* v = FindMakeVar(local_ctr_var, counter->name, true);
  // An existing integer keeps its value; a variable of another type becomes an integer 0.
  if (v) v->SetInt(v->var_type == ProgVar::T_Int ? v->int_val : 0);
}

void NetCounterBase::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  if (network_var.ptr() && network_var->GetObject()) network_type = network_var->GetObject()->GetTypeDef();
  if (!CanFindMakeVars()) return;
  GetLocalCtrVar();
}

void NetCounterBase::CheckThisConfig_impl(bool quiet, bool& ok) {
  inherited::CheckThisConfig_impl(quiet, ok);
  CheckError(!counter, quiet, ok, "counter is NULL");
  if (!CheckError(!network_var.ptr(), quiet, ok, "network_var = NULL"))
    CheckError(!network_var->GetObject(), quiet, ok, "network_var object = NULL");
  CheckError(!local_ctr_var.ptr(), quiet, ok, "local_ctr_var = NULL");
}

void NetCounterBase::GenCounterText(Program* prog, const taString& first_line, const char* err_line) {
  // The null tests come first because both names are read through those pointers.
  bool set = counter && network_var.ptr() && CheckIdent(this, "GenZsc", network_var->name) &&
             CheckIdent(this, "GenZsc", counter->name);
  if (!set) {
    prog->AddScriptLine(this, err_line, ProgLine::PL_MAIN_LINE);
    return;
  }
  const taString C = counter->name;
  const taString N = network_var->name;
  prog->AddScriptLine(this, first_line);
  // The local copy has already changed by now: with counter epoch at 4, the increment makes it 5
  // and this line stores 5 in the network.
  prog->AddScriptLine(this, N + "->" + C + " = " + C + ";", ProgLine::PL_MAIN_LINE);
  prog->AddTraceLine(this, true);
  prog->AddTraceLine(this, false, "\"new value:\", String(" + C + ")");
  if (update_after) prog->AddScriptLine(this, N + "->UpdateAfterEdit();");
}

bool NetCounterBase::CanCvtCounter(const taString& code) const {
  taString lc = code.trim().downcase();
  taString tbn = GetToolbarName().downcase();
  tbn.gsub("\n", " ");
  if (lc.startsWith(tbn)) return true;
  if (lc.startsWith(GetTypeDef()->name.downcase())) return true;
  taString dn = GetDisplayName().downcase();
  // Matches the display name up to its colon, so the counter typed after it is free: "net counter
  // incr: trial" matches on "net counter incr:".
  return dn.contains(":") && lc.startsWith(dn.before(':') + ":");
}

bool NetCounterBase::CvtCounter(const taString& code) {
  taString nm = code.after(':').trim();
  // Text without a counter name, or with no network variable set, is still accepted and leaves
  // counter as it was.
  if (nm.empty() || !network_var.ptr()) return true;
  if (taBase* net = network_var->GetObject()) {
    counter = net->GetTypeDef()->FindMemberName(nm);
    SigEmitUpdated();
  }
  return true;
}

TA_TYPE_REG(NetCounterBase, NetBaseProgEl, " base for network counter manip prog els",
            "EDIT_INLINE SCOPE_Program CAT_Program NO_TOKEN_CHOOSER DIFF_STRING EXPAND_PROG VIRT_BASE NO_INSTANCE") {
  reg.Member(&NetCounterBase::network_var, "network_var", "ITEM_FILTER_NetProgVarFilter",
             "variable that points to the network");
  reg.Member(&NetCounterBase::network_type, "network_type", "HIDDEN NO_SAVE",
             "the type of the network the counter is chosen from");
  reg.Member(&NetCounterBase::local_ctr_var, "local_ctr_var", "ITEM_FILTER_StdProgVarFilter",
             "local version of the counter variable, maintained by the program -- must have same name as "
             "the counter! automatically created if not set");
  reg.Member(&NetCounterBase::counter, "counter", "TYPE_ON_network_type DEFCAT_Counter",
             "counter variable on network to operate on");
  reg.Member(&NetCounterBase::update_after, "update_after", "",
             "call UpdateAfterEdit on network after updating counter value -- should generally be OFF "
             "except in special / debugging situations -- will drive automatic updating of displays, and "
             "slow down processing overall");
}
