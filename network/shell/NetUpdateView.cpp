/*
 * Generates the script line that refreshes a network's views from a running program. Editing the
 * element finds or creates the switch variable, and code generation then writes that variable's
 * fixed name into the condition, so the two must agree on the spelling.
 */
#include "NetUpdateView.h"
#include "Program.h"

void NetUpdateView::GetUpdateVar() {
  if (update_var.ptr() && update_var->name == "update_net_view") return;
  if (!program()) return;
  ProgVar* v = FindMakeVar(update_var, "update_net_view", true);
  // Turns the variable into a bool while keeping its meaning: a bool keeps its value, an int of 3
  // becomes true and 0 false, and any other type becomes false.
  if (v) v->SetBool(v->var_type == ProgVar::T_Bool ? v->bool_val : (v->var_type == ProgVar::T_Int && v->int_val != 0));
}

void NetUpdateView::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  if (!CanFindMakeVars()) return;
  GetUpdateVar();
}

void NetUpdateView::GenZscBody_impl(Program* prog) {
  if (!network_var.ptr() || !CheckIdent(this, "GenZsc", network_var->name)) {
    // Without a usable network name the script gets only a comment line, and no refresh call.
    prog->AddScriptLine(this, "// ERROR: network_var not set in NetUpdateView", ProgLine::PL_MAIN_LINE);
    return;
  }
  prog->AddScriptLine(this, "if(update_net_view || this.IsStepProg())" + network_var->name + "->UpdateAllViews();",
                      ProgLine::PL_MAIN_LINE);
  prog->AddTraceLine(this, true);
}

bool NetUpdateView::CanCvtFmCode(const taString& code, ProgEl* scope_el) const {
  // Case and outer blanks are ignored, so " Net Update" matches.
  return code.trim().downcase().startsWith("net up");
}

bool NetUpdateView::CvtFmCode(const taString& code) {
  SigEmitUpdated();
  return true;
}

void NetUpdateView::CheckThisConfig_impl(bool quiet, bool& ok) {
  inherited::CheckThisConfig_impl(quiet, ok);
  CheckError(!network_var.ptr(), quiet, ok, "network_var = NULL");
  CheckError(!update_var.ptr(), quiet, ok, "update_var = NULL");
}

TA_TYPE_REG(NetUpdateView, NetBaseProgEl,
            " update the network view, conditional on an update_net_view variable that is created by this progam element",
            "EDIT_INLINE SCOPE_Program CAT_Program NO_TOKEN_CHOOSER DIFF_STRING EXPAND_PROG") {
  reg.Member(&NetUpdateView::network_var, "network_var", "ITEM_FILTER_NetProgVarFilter",
             "variable that points to the network");
  reg.Member(&NetUpdateView::update_var, "update_var", "ITEM_FILTER_StdProgVarFilter",
             "variable that controls whether we update the display or not");
}
