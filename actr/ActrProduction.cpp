/*
 * Implements a single rule: testing its conditions, keeping the variables they bind, and carrying
 * out its actions. Init and edits name the chunks and rebuild vars and the BUF_UPDT_ACT marks from
 * the conditions and actions. The procedural module then calls Matches, for the chosen production
 * SendCondActions, and DoActions once the delay has passed. Conditions and actions are handed the
 * production itself, so vars and FindVar connect what one side binds with what the other uses.
 */
#include "ActrProduction.h"

#include "ActrBuffer.h"
#include "ActrModel.h"
#include "ActrProceduralModule.h"
#include "ActrProduction_Group.h"
#include "taMisc.h"
#include "TypeRegRef.h"

#include <algorithm>
#include <vector>

void ActrProduction::Initialize() { flags = PF_NONE; }

// Leaves out vars, which UpdateVars rebuilds from the conditions.
void ActrProduction::Copy_(const ActrProduction& cp) {
  flags = cp.flags;
  desc = cp.desc;
  util = cp.util;
  time = cp.time;
  conds = cp.conds;
  acts = cp.acts;
}

int ActrProduction::GetSpecialState() const {
  // Tested first because a selected production carries both flags, and fired has to win over
  // eligible.
  if (HasProdFlag(FIRED)) return 3;
  if (HasProdFlag(ELIGIBLE)) return 4;
  return 0;
}

void ActrProduction::Init() {
  ClearProdFlag((ProdFlags)(FIRED | ELIGIBLE));
  time.last_fire = -1.0f;
  UpdateNames();
  UpdateVars();
  InitActionProgs();
  SigEmitUpdated();
}

// A null result alone does not mean failure: the caller has to look at buf as well. Variables are
// searched before buffers, so a variable hides a buffer of the same name. Without an owning model
// only the variables are searched. err_msg affects just the report, not the result.
ActrSlot* ActrProduction::FindVar(const taString& nm, ActrBuffer*& buf, bool err_msg) {
  buf = nullptr;
  if (ActrSlot* v = vars.FindName(nm)) return v;
  if (ActrModel* mod = static_cast<ActrModel*>(GetOwner(ActrModel::StatTypeDef()))) {
    if (ActrBuffer* b = mod->buffers.FindName(nm)) {
      buf = b;
      return nullptr;
    }
  }
  TestError_impl(err_msg, "FindVar", "variable or buffer named:", nm, "not found");
  return nullptr;
}

taString ActrProduction::PrintVars() const {
  taString s = name + " vars (";
  for (ActrSlot* v : vars) {
    s += " ";
    v->Print(s, 0);
    s += ";";
  }
  s += " )";
  return s;
}

// Drops the bindings of an earlier match and works out BUF_UPDT_ACT afresh in two passes: first
// for buffers that an UPDATE action writes, then for buffers that an action names in a slot value.
// It has to run again whenever conditions or actions change.
void ActrProduction::UpdateVars() {
  vars.Reset();
  for (ActrCondition* c : conds) {
    c->UpdateVars(*this);
    // Cleared ahead of the cond_src test, because the second pass can mark conditions of any kind,
    // and an old mark would otherwise outlive the action that caused it.
    c->ClearCondFlag(ActrCondition::BUF_UPDT_ACT);
    if (c->cond_src != ActrCondition::BUFFER_EQ) continue;
    for (ActrAction* a : acts) {
      if (a->action == ActrAction::UPDATE && a->dest.ptr() == c->src.ptr()) {
        c->SetCondFlag(ActrCondition::BUF_UPDT_ACT);
        break;
      }
    }
  }
  ActrModel* mod = static_cast<ActrModel*>(GetOwner(ActrModel::StatTypeDef()));
  if (!mod) return;
  for (ActrAction* a : acts) {
    for (ActrSlot* sl : a->chunk.slots) {
      // A value such as =goal counts here only if the model has a buffer named goal; then each
      // condition with that buffer as its source is marked, whatever its cond_src.
      if (!sl->val.startsWith("=")) continue;
      ActrBuffer* b = mod->buffers.FindName(sl->GetVarName());
      if (!b) continue;
      for (ActrCondition* c : conds) {
        if (c->src.ptr() == b) c->SetCondFlag(ActrCondition::BUF_UPDT_ACT);
      }
    }
  }
}

// The number is the position in the list: a production named add gets add_c0 and add_c1 for two
// conditions and add_a0 for its first action. After a reordering the names are out of step until
// the next call.
void ActrProduction::UpdateNames() {
  for (int i = 0; i < conds.size; ++i) {
    ActrChunk& ck = conds.FastEl(i)->cmp_chunk;
    ck.name = name + "_c" + taString(i);
    ck.SigEmitUpdated();
  }
  for (int i = 0; i < acts.size; ++i) {
    ActrChunk& ck = acts.FastEl(i)->chunk;
    ck.name = name + "_a" + taString(i);
    ck.SigEmitUpdated();
  }
}

void ActrProduction::InitActionProgs() {
  for (ActrAction* a : acts) a->InitProg();
}

// MatchVars starts only when all conditions have passed Matches. The first failure ends the test,
// so with why_not the explanation goes no further than that condition. A production without
// conditions matches whenever it is on.
bool ActrProduction::Matches(bool why_not) {
  if (IsOff()) {
    if (why_not) taMisc::Info("production is flagged as OFF!");
    return false;
  }
  for (ActrCondition* c : conds) {
    if (!c->Matches(*this, why_not)) return false;
  }
  for (ActrCondition* c : conds) {
    if (!c->MatchVars(*this, why_not)) return false;
  }
  return true;
}

// Tests the state at the time of the call, not that of the last conflict resolution. The utility
// threshold is not part of it, so true does not prove that the production would be eligible.
bool ActrProduction::WhyNot() {
  taMisc::Info("Why production:", name, "did not match (see last line for actual match state):");
  const bool rval = Matches(true);
  taMisc::Info("Production:", name, "returned from match with:", rval ? "true" : "false");
  return rval;
}

void ActrProduction::SendCondActions(ActrProceduralModule* proc_mod, ActrModel* model) {
  // a buffer tested by several conditions is read once
  std::vector<taBase*> read;
  for (ActrCondition* c : conds) {
    // A condition that is off must not enter the list, or it would suppress the read of an active
    // condition further down on the same buffer. Conditions of other kinds are passed on each
    // time.
    if (c->cond_src == ActrCondition::BUFFER_EQ && !c->IsOff()) {
      if (std::find(read.begin(), read.end(), c->src.ptr()) != read.end()) continue;
      read.push_back(c->src.ptr());
    }
    c->SendCondActions(proc_mod, model);
  }
}

// A failed action does not stop those after it; the result is false when at least one failed.
// ProductionFired ignores the result.
bool ActrProduction::DoActions(ActrProceduralModule* proc_mod, ActrModel* model) {
  bool rval = true;
  for (ActrAction* a : acts) {
    if (!a->DoAction(*this, proc_mod, model)) rval = false;
  }
  return rval;
}

// Compares src alone, so the condition found may be of any kind and may be off.
ActrCondition* ActrProduction::FindCondOnBuffer(ActrBuffer* buf) {
  for (ActrCondition* c : conds) {
    if (c->src.ptr() == buf) return c;
  }
  return nullptr;
}

// Setting u writes the initial value, not cur, so selection does not see it until InitUtils runs
// again, and 0 falls back to the module's default. Setting at takes effect when the production is
// next selected.
bool ActrProduction::SetParam(const taString& par_nm, float val) {
  if (par_nm == "u") util.init = val;
  else if (par_nm == "reward") util.rew = val;
  else if (par_nm == "at") time.act = val;
  else {
    TestError_impl(true, "SetParam", "parameter named:", par_nm, "not found");
    return false;
  }
  return true;
}

// An edit can change the production's name, conditions or actions, and the chunk names and vars
// are derived from these.
void ActrProduction::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  UpdateNames();
  UpdateVars();
}

void ActrProduction::CheckChildConfig_impl(bool quiet, bool& rval) {
  inherited::CheckChildConfig_impl(quiet, rval);
  // Both lists are checked even if the first fails, and rval is only ever lowered, so an earlier
  // failure stands.
  if (!conds.CheckConfig(quiet)) rval = false;
  if (!acts.CheckConfig(quiet)) rval = false;
}

void ActrProduction_Group::CheckChildConfig_impl(bool quiet, bool& rval) {
  inherited::CheckChildConfig_impl(quiet, rval);
  FOREACH_LEAF(ActrProduction, p, *this) {
    if (!p->CheckConfig(quiet)) rval = false;
  }
}

TA_TYPE_REG(ActrProdUtilVals, taOBase, "", "INLINE CAT_ActR") {
  reg.Member(&ActrProdUtilVals::init, "init", "",
             "initial utility value -- when non-zero overrides the procedural module's default");
  reg.Member(&ActrProdUtilVals::cur, "cur", "READ_ONLY SHOW", "current utility value, updated by learning");
  reg.Member(&ActrProdUtilVals::choice, "choice", "READ_ONLY SHOW",
             "utility used when choosing a production: cur plus noise");
  reg.Member(&ActrProdUtilVals::rew, "rew", "DEF_0", "reward value associated with firing this production");
}

TA_TYPE_REG(ActrProdTimeVals, taOBase, "", "INLINE CAT_ActR") {
  reg.Member(&ActrProdTimeVals::act, "act", "DEF_0",
             "action time of this production in seconds -- when non-zero overrides the default");
  reg.Member(&ActrProdTimeVals::last_fire, "last_fire", "READ_ONLY SHOW",
             "model time when the production last fired (-1 = not since Init)");
}

TA_TYPE_REG(ActrProduction, taNBase, "a production that matches conditions and produces actions",
            "CAT_ActR SCOPE_ActrModel") {
  reg.Enum<ActrProduction::ProdFlags>("ProdFlags", {
      {"PF_NONE", 0, "no flags", "NO_BIT"},
      {"OFF", 1, "turn this production off -- useful for temporarily disabling productions"},
      {"PSTAR", 2, "p* production that can have variablized slot names to match against"},
      {"FIRED", 4, "this production fired at the last conflict-resolution step"},
      {"ELIGIBLE", 8, "this production was eligible to fire at the last conflict-resolution step"},
  }, "BITS", "ActR production flags");
  reg.Member(&ActrProduction::flags, "flags", "", "flag state of the production");
  reg.Member(&ActrProduction::desc, "desc", "EDIT_DIALOG HIDDEN_INLINE", "what the production does");
  reg.Member(&ActrProduction::util, "util", "", "utility values of this production");
  reg.Member(&ActrProduction::time, "time", "", "time values of this production");
  reg.Member(&ActrProduction::conds, "conds", "", "the conditions that must all match for the production to fire");
  reg.Member(&ActrProduction::acts, "acts", "", "the actions carried out when the production fires");
  reg.Member(&ActrProduction::vars, "vars", "NO_SAVE NO_EXPAND_ALL",
             "variable bindings used in matching and in instantiating actions");
  // Applies the same formula as the procedural module's ComputeReward, which does not call it, so
  // a change to the learning rule has to be made in both places.
  reg.Method(&ActrProduction::Compute_Util, "Compute_Util", "CAT_ActR",
             "update the current utility from a reward with a learning rate", {"rewval", "lrate"});
  reg.Method(&ActrProduction::Init, "Init", "CAT_ActR", "prepare the production for the start of a run");
  // Registered through RegRefMethod because buf is a reference that FindVar writes to.
  RegRefMethod(reg, &ActrProduction::FindVar, "FindVar", "CAT_ActR",
               "find a variable by name (nm without the =): a variable; or null with buf set to the model's buffer of "
               "that name; or null, reported when err_msg",
               {"nm", "buf", "err_msg"}, {"", "", "true"});
  reg.Method(&ActrProduction::PrintVars, "PrintVars", "CAT_ActR", "the current variable values as one line");
  reg.Method(&ActrProduction::UpdateVars, "UpdateVars", "CAT_ActR", "rebuild the variables from the conditions");
  reg.Method(&ActrProduction::UpdateNames, "UpdateNames", "CAT_ActR",
             "name the chunks of the conditions and actions after the production");
  // The default given here repeats the one in the declaration and has to follow it.
  reg.Method(&ActrProduction::Matches, "Matches", "CAT_ActR", "do the conditions match now?", {"why_not"},
             {"false"});
  reg.Method(&ActrProduction::WhyNot, "WhyNot", "BUTTON CAT_ActR",
             "explain why this production does or does not match right now");
  reg.Method(&ActrProduction::SetParam, "SetParam", "CAT_ActR", "set a production parameter by its ACT-R name",
             {"par_nm", "val"});
  reg.Method(&ActrProduction::FindCondOnBuffer, "FindCondOnBuffer", "CAT_ActR",
             "the first condition whose source is the buffer", {"buf"});
  reg.Method(&ActrProduction::SetProdFlag, "SetProdFlag", "CAT_Flags", "set flag state on", {"flg"});
  reg.Method(&ActrProduction::ClearProdFlag, "ClearProdFlag", "CAT_Flags", "clear flag state (set off)", {"flg"});
  reg.Method(&ActrProduction::HasProdFlag, "HasProdFlag", "CAT_Flags", "check if flag is set", {"flg"});
  reg.Method(&ActrProduction::SetProdFlagState, "SetProdFlagState", "CAT_Flags", "set flag state according to on bool",
             {"flg", "on"});
  reg.Method(&ActrProduction::ToggleProdFlag, "ToggleProdFlag", "CAT_Flags", "toggle flag", {"flg"});
  reg.Method(&ActrProduction::IsOff, "IsOff", "CAT_Flags", "the production is off (OFF is set)");
  reg.Method(&ActrProduction::GetEnabled, "GetEnabled", "CAT_ActR", "the production is on (OFF is clear)");
  reg.Method(&ActrProduction::SetEnabled, "SetEnabled", "CAT_ActR", "turn the production on or off", {"on"});
  reg.Method(&ActrProduction::GetSpecialState, "GetSpecialState", "CAT_ActR", "highlight state: 3 fired, 4 eligible, 0 none");
  reg.Method(&ActrProduction::InitActionProgs, "InitActionProgs", "CAT_ActR", "initialize the programs of the actions");
  reg.Method(&ActrProduction::SendCondActions, "SendCondActions", "CAT_ActR",
             "tell the buffers that the conditions read that this production reads them", {"proc_mod", "model"});
  reg.Method(&ActrProduction::DoActions, "DoActions", "CAT_ActR", "perform the actions of the production",
             {"proc_mod", "model"});
}

TA_TYPE_REG(ActrProduction_Group, taGroup<ActrProduction>, "group of ACT-R productions",
            "MEMB_HIDDEN_EDIT HIDDEN_INLINE CAT_ActR") {}
