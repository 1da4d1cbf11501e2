/*
 * Runs the cycle of matching, selecting and firing productions as a pair of events.
 * CONFLICT_RESOLUTION leads to ConflictResolution, which collects the matching productions in
 * eligible, leaves one in fired and schedules PRODUCTION_FIRED; that event leads to
 * ProductionFired, which carries out the actions and may hand on a reward. The module is flagged
 * BUSY between the two, and fired carries the choice across the delay. Utilities are set by
 * InitUtils, moved by ComputeReward and read during selection.
 */
#include "ActrProceduralModule.h"

#include "ActrBuffer.h"
#include "ActrEvent.h"
#include "ActrModel.h"
#include "MTRnd.h"
#include "taMath_double.h"
#include "taMisc.h"

void ActrProceduralModule::Initialize() {
  trace_level = NO_TRACE;
  mp_time.type = Random::NONE;
  mp_time.mean = 0.05;
  mp_time.var = 0.0;
  last_rew_time = 0.0f;
  last_rew = 0.0f;
}

// Leaves out eligible and fired, since they refer to productions of the source module; the next
// conflict resolution fills them for the copy.
void ActrProceduralModule::Copy_(const ActrProceduralModule& cp) {
  trace_level = cp.trace_level;
  mp_time = cp.mp_time;
  util = cp.util;
  last_rew_time = cp.last_rew_time;
  last_rew = cp.last_rew;
  productions = cp.productions;
}

void ActrProceduralModule::InitModule() {
  bool made = false;
  if (!FindMakeOwnBuffer("procedural", made)) return;
  buffer->SetBufferFlag(ActrBuffer::STRICT_HARVEST);
  buffer->SetBufferFlag(ActrBuffer::DM_MERGE);
}

// Productions that are off are skipped here and in InitUtils, so they keep their earlier flags,
// firing time and utility. The others get a last_fire of -1, below the last_rew_time of 0, so no
// reward reaches them before they fire.
void ActrProceduralModule::Init() {
  inherited::Init();
  eligible.Reset();
  fired = nullptr;
  last_rew_time = 0.0f;
  FOREACH_LEAF(ActrProduction, p, productions) {
    if (!p->IsOff()) p->Init();
  }
  InitUtils();
  SigEmitUpdated();
}

void ActrProceduralModule::InitUtils() {
  FOREACH_LEAF(ActrProduction, p, productions) {
    if (p->IsOff()) continue;
    // Zero stands for "not set": with a module default of 5, a production whose init is 0 starts
    // at 5 and one whose init is 3 starts at 3. Anything learned in cur is overwritten.
    p->util.cur = p->util.init != 0.0f ? p->util.init : util.init;
    p->util.choice = p->util.cur;
  }
}

void ActrProceduralModule::ProcessEvent(ActrEvent& event) {
  // These strings must stay equal to the ones passed to ScheduleEvent in this class.
  if (event.action == "CONFLICT_RESOLUTION") ConflictResolution();
  else if (event.action == "PRODUCTION_FIRED") ProductionFired();
  else ProcessEvent_std(event);
}

// An unknown name gives false without a report. The three trace names write one field, so the last
// one set replaces the others.
bool ActrProceduralModule::SetParam(const taString& param_nm, Variant par1, Variant par2) {
  if (param_nm == "ul") util.learn = par1.toBool();
  else if (param_nm == "alpha") util.lrate = (float)par1.toDouble();
  else if (param_nm == "iu") util.init = (float)par1.toDouble();
  else if (param_nm == "egs") {
    util.noise = (float)par1.toDouble();
    // ChooseFromEligible scales its draw by noise_eff, which is derived from noise, so a change
    // made in code needs the after-edit update too.
    util.UpdateAfterEdit();
  } else if (param_nm == "ut") util.thresh = (float)par1.toDouble();
  else if (param_nm == "crt") trace_level = TRACE_ALL;
  else if (param_nm == "cst") trace_level = TRACE_ELIG;
  else if (param_nm == "ult") trace_level = UTIL_LEARN;
  else return false;
  return true;
}

void ActrProceduralModule::AddConflictResEvent() {
  if (!own_model_) return;
  own_model_->ScheduleEvent(0.0f, ActrEvent::max_pri, this, this, nullptr, "CONFLICT_RESOLUTION", "");
}

void ActrProceduralModule::ConflictResolution() {
  ActrModel* mod = own_model_;
  if (!mod) return;
  eligible.Reset();
  FOREACH_LEAF(ActrProduction, p, productions) {
    if (p->IsOff()) continue;
    // Read before the flags are cleared, so a production that was highlighted can be refreshed
    // once its state has changed.
    const bool had = mod->UpdateGui() && p->HasProdFlag((ActrProduction::ProdFlags)(ActrProduction::FIRED |
                                                                                      ActrProduction::ELIGIBLE));
    p->ClearProdFlag((ActrProduction::ProdFlags)(ActrProduction::FIRED | ActrProduction::ELIGIBLE));
    // The threshold is compared with cur, before noise is added, so noise can neither admit a
    // production nor exclude it. Productions below it are not matched at all.
    if (p->util.cur >= util.thresh) {
      if (p->Matches(false)) {
        eligible.Link_(p);
        p->SetProdFlag(ActrProduction::ELIGIBLE);
        if (trace_level == TRACE_ALL) mod->LogEvent(-1.0f, "procedural", "TRACE", p->name, "matched", "", 0.0f);
      } else if (trace_level == TRACE_ALL) {
        mod->LogEvent(-1.0f, "procedural", "TRACE", p->name, "did not match", "", 0.0f);
      }
      if (had && mod->UpdateGui()) p->SigEmitUpdated();
    } else if (trace_level == TRACE_ALL) {
      mod->LogEvent(-1.0f, "procedural", "TRACE", p->name, taString::format("util: %g < thresh", p->util.cur), "",
                    0.0f);
    }
  }
  if (eligible.size == 0) {
    mod->LogEvent(-1.0f, "------", "Stopped because no events left to process", "", "", "", 0.0f);
    mod->Stop();
    return;
  }
  if (eligible.size == 1) fired = static_cast<ActrProduction*>(eligible.FastEl_(0));
  else ChooseFromEligible();
  ActrProduction* fp = fired.ptr();
  if (!fp) return;
  fp->SetProdFlag(ActrProduction::FIRED);
  SetModuleFlag(BUSY);
  if (mod->UpdateGui()) fp->SigEmitUpdated();
  mod->LogEvent(-1.0f, "procedural", "PRODUCTION_SELECTED", fp->name, "", "", 0.0f);
  // The buffer reads go out at selection, while the actions wait for the delay below.
  fp->SendCondActions(this, mod);
  // Drawn even when the production sets its own time, so each selection makes one call to the
  // generator either way. With act at 0.2 the firing comes 0.2 s later whatever was drawn; with
  // act at 0 the draw is the delay.
  const float draw = (float)mp_time.Gen(-1);
  const float delay = fp->time.act > 0.0f ? fp->time.act : draw;
  mod->ScheduleEvent(delay, ActrEvent::max_pri, this, this, nullptr, "PRODUCTION_FIRED", fp->name);
}

// Keeps the indices of the productions that share the highest choice so far. For choices of 2, 5
// and 5, ties holds 0, then 1, then 1 and 2, and PickTie decides between the last two.
void ActrProceduralModule::ChooseFromEligible() {
  ActrModel* mod = own_model_;
  float best = -1.0e6f;
  int best_idx = 0;
  std::vector<int> ties;
  for (int i = 0; i < eligible.size; ++i) {
    ActrProduction* p = static_cast<ActrProduction*>(eligible.FastEl_(i));
    if (mod && mod->params.enable_sub_symbolic) {
      p->util.choice = p->util.cur;
      if (util.noise > 0.0f) p->util.choice += (float)(taMath_double::gauss_dev() * util.noise_eff);
      if (trace_level == TRACE_ALL || trace_level == TRACE_ELIG)
        mod->LogEvent(-1.0f, "procedural", "TRACE", p->name, taString::format("elig util: %g", p->util.choice), "",
                      0.0f);
    } else {
      // Without sub-symbolic computation all eligible productions tie at 0, so utilities count
      // only in the threshold test.
      p->util.choice = 0.0f;
    }
    if (p->util.choice > best) {
      ties.assign(1, i);
      best_idx = i;
      best = p->util.choice;
    } else if (p->util.choice == best) {
      ties.push_back(i);
    }
  }
  // The result is used as an index into eligible, not into ties. Without a model the first of the
  // tied productions stays chosen.
  if (ties.size() > 1 && mod) best_idx = mod->PickTie(ties);
  fired = static_cast<ActrProduction*>(eligible.SafeEl_(best_idx));
}

void ActrProceduralModule::ProductionFired() {
  ActrModel* mod = own_model_;
  ActrProduction* fp = fired.ptr();
  if (TestError_impl(!fp, "ProductionFired", "Oooops -- production was reset somehow!")) {
    if (mod) mod->Stop();
    return;
  }
  fp->DoActions(this, mod);
  // Has to come before ComputeReward, which skips productions that have not fired since the last
  // reward; otherwise this one could miss its own reward.
  if (mod) fp->time.last_fire = mod->cur_time;
  if (fp->util.rew != 0.0f) ComputeReward(fp->util.rew);
  ClearModuleFlag(BUSY);
}

// With learning off it returns before last_rew_time moves, so the firings up to now still count
// for a later reward.
void ActrProceduralModule::ComputeReward(float rew) {
  if (TestWarning_impl(!util.learn, "ComputeReward", "learning is turned off -- utilities will not be updated"))
    return;
  ActrModel* mod = own_model_;
  if (mod) mod->LogEvent(-1.0f, "procedural", "COMPUTE_REWARD", "", taString::format("rew: %g", rew), "", 0.0f);
  FOREACH_LEAF(ActrProduction, p, productions) {
    if (p->IsOff() || !(p->time.last_fire > last_rew_time)) continue;
    // Moves cur the fraction lrate of the way to the reward: with lrate 0.2 and a reward of 10, a
    // utility of 0 becomes 2, and a second such reward makes it 3.6.
    p->util.cur += util.lrate * (rew - p->util.cur);
    if (trace_level == UTIL_LEARN && mod)
      mod->LogEvent(-1.0f, "procedural", "TRACE", p->name, taString::format("learned util: %g", p->util.cur), "",
                    0.0f);
  }
  last_rew_time = mod ? mod->cur_time : 0.0f;
  last_rew = rew;
}

void ActrProceduralModule::CheckChildConfig_impl(bool quiet, bool& rval) {
  inherited::CheckChildConfig_impl(quiet, rval);
  if (!productions.CheckConfig(quiet)) rval = false;
}

TA_TYPE_REG(ActrUtilityParams, taOBase, "procedural parameters for utility learning etc", "INLINE CAT_ActR") {
  reg.Member(&ActrUtilityParams::learn, "learn", "", ":ul -- whether utilities learn from rewards");
  reg.Member(&ActrUtilityParams::lrate, "lrate", "DEF_0.2", ":alpha -- learning rate of production utilities");
  reg.Member(&ActrUtilityParams::init, "init", "DEF_0", ":iu -- initial utility of productions");
  reg.Member(&ActrUtilityParams::noise, "noise", "", ":egs -- noise (sigma) added to utilities; 0 adds none");
  reg.Member(&ActrUtilityParams::thresh, "thresh", "",
             ":ut -- utility threshold below which a production is not considered");
  reg.Member(&ActrUtilityParams::noise_eff, "noise_eff", "READ_ONLY NO_SAVE",
             "the noise value in the form the Gaussian draw uses");
}

TA_TYPE_REG(ActrProceduralModule, ActrModule, "procedural module -- responsible for productions",
            "CAT_ActR SCOPE_ActrModel") {
  // The numbers repeat the enum in the header and have to change together with it.
  reg.Enum<ActrProceduralModule::TraceLevel>("TraceLevel", {
      {"NO_TRACE", 0, "no extra trace of conflict resolution"},
      {"TRACE_ALL", 1, ":crt -- why-not information for every production at each pass"},
      {"TRACE_ELIG", 2, ":cst -- only the eligible productions at each pass"},
      {"UTIL_LEARN", 3, ":ult -- rewards and utility updates"},
  });
  reg.Member(&ActrProceduralModule::trace_level, "trace_level", "", "how much detail to log about conflict resolution");
  reg.Member(&ActrProceduralModule::mp_time, "mp_time", "",
             ":dat -- time in seconds to match and fire a production, when it sets no action time of its own");
  reg.Member(&ActrProceduralModule::util, "util", "", "production utility parameters");
  reg.Member(&ActrProceduralModule::last_rew_time, "last_rew_time", "READ_ONLY SHOW",
             "model time at which the last reward was applied");
  reg.Member(&ActrProceduralModule::last_rew, "last_rew", "READ_ONLY SHOW", "the last reward applied");
  reg.Member(&ActrProceduralModule::productions, "productions", "", "the productions of the model");
  // Neither eligible nor fired is saved, as both hold only the state of the current cycle.
  reg.Member(&ActrProceduralModule::eligible, "eligible", "HIDDEN NO_SAVE",
             "productions eligible at the current conflict-resolution step");
  reg.Member(&ActrProceduralModule::fired, "fired", "HIDDEN NO_SAVE", "the production selected to fire");
  reg.Method(&ActrProceduralModule::InitUtils, "InitUtils", "CAT_ActR", "initialize production utilities");
  reg.Method(&ActrProceduralModule::AddConflictResEvent, "AddConflictResEvent", "CAT_ActR",
             "add a conflict-resolution event to the queue -- what to do when nothing else going on");
  reg.Method(&ActrProceduralModule::ConflictResolution, "ConflictResolution", "CAT_ActR",
             "perform conflict resolution and select the production to fire");
  reg.Method(&ActrProceduralModule::ChooseFromEligible, "ChooseFromEligible", "CAT_ActR",
             "choose among several eligible productions by utility");
  reg.Method(&ActrProceduralModule::ProductionFired, "ProductionFired", "CAT_ActR", "fire the selected production");
  reg.Method(&ActrProceduralModule::ComputeReward, "ComputeReward", "CAT_ActR",
             "apply a reward to every production fired since the last reward", {"rew"});
}
