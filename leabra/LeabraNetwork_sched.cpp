// The Leabra schedule: a control program calls Trial_Init, then per phase Settle_Init, one
// Cycle_Run per settling cycle and Settle_Final, Trial_UpdatePhase after each phase and
// Trial_Final at the end. Each step walks the layers through their specs or hands one unit
// step to the thread manager at the level of its thread flag; every unit step writes only its
// own unit (net input goes through the exact per-task rows), so the results are the same for
// any number of threads.

#include "LeabraNetwork.h"

#include "LeabraLayer.h"
#include "LeabraLayerSpec.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"
#include "taMisc.h"

// For steps without a thread flag of their own: the caller's level goes to the manager as it is,
// so thread_flags cannot turn threading off for them.
void LeabraNetwork::RunFixedStep(void (Unit::*step)(Network*, int), float level) {
  UnitCallMeth m(step);
  threads.RunStep(&m, level, false, false);
}

bool LeabraNetwork::NoPlusTesting() const { return no_plus_test && train_mode == TEST; }

// ---------------------------------------------------------------- layer walks

void LeabraNetwork::Init_Netins() {
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->Init_Netins(lay, this); });
}

void LeabraNetwork::DecayState(float decay) {
  ForLeabraLayers([this, decay](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->DecayState(lay, this, decay); });
}

void LeabraNetwork::Trial_DecayState() {
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->Trial_DecayState(lay, this); });
}

void LeabraNetwork::Trial_NoiseInit() {
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->Trial_NoiseInit(lay, this); });
}

void LeabraNetwork::Trial_Init_SRAvg() {
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->Trial_Init_SRAvg(lay, this); });
  sravg_vals.InitVals();
}

void LeabraNetwork::Trial_Init_Layer() {
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->Trial_Init_Layer(lay, this); });
}

void LeabraNetwork::Settle_Init_Layer() {
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->Settle_Init_Layer(lay, this); });
}

void LeabraNetwork::Compute_HardClamp() {
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->Compute_HardClamp(lay, this); });
}

void LeabraNetwork::ExtToComp() {
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->ExtToComp(lay, this); });
}

void LeabraNetwork::TargExtToComp() {
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->TargExtToComp(lay, this); });
}

void LeabraNetwork::Compute_ExtraNetin() {
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->Compute_ExtraNetin(lay, this); });
}

void LeabraNetwork::PostSettle_Pre() {
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->PostSettle_Pre(lay, this); });
}

void LeabraNetwork::EncodeState() {
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->EncodeState(lay, this); });
}

void LeabraNetwork::Compute_SelfReg_Trial() {
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->Compute_SelfReg_Trial(lay, this); });
}

// ---------------------------------------------------------------- trial start

void LeabraNetwork::Trial_Init() {
  unlearnable_trial = false;
  // Marks the time before the first cycle for the start steps below. The phases are set up first,
  // so the later steps already see this trial's phase and phase_no.
  cycle = -1;
  Trial_Init_Phases();
  SetCurLrate();
  Trial_Init_Unit();
  Trial_NoiseInit();
  Trial_Init_Layer();
}

// Sets the starting phase and how many phases the trial has. With no_plus_test in a test run,
// MINUS_PLUS and PLUS_MINUS shrink from two phases to one, and PLUS_MINUS then starts in the minus
// phase. The other orders keep their length.
void LeabraNetwork::Trial_Init_Phases() {
  phase = MINUS_PHASE;
  nothing_phase = false;
  phase_no = 0;
  const bool np = NoPlusTesting();
  switch (phase_order) {
    case MINUS_PLUS: phase_max = np ? 1 : 2; break;
    case PLUS_MINUS:
      phase_max = np ? 1 : 2;
      if (!np) phase = PLUS_PHASE;
      break;
    case PLUS_ONLY:
      phase_max = 1;
      phase = PLUS_PHASE;
      break;
    case PLUS_NOTHING: phase_max = 2; break;
    case MINUS_PLUS_NOTHING:
    case MINUS_PLUS_MINUS: phase_max = 3; break;
  }
}

void LeabraNetwork::SetCurLrate() {
  // The pending flags are lowered before the walk and copied to the live ones after it, so a
  // request from any layer during the walk counts for the whole network, and one left from an
  // earlier trial does not linger.
  dwt_norm_pending = false;
  cos_diff_auto_pending = false;
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->SetCurLrate(lay, this, epoch); });
  dwt_norm_enabled = dwt_norm_pending;
  cos_diff_auto = cos_diff_auto_pending;
}

void LeabraNetwork::Trial_Init_Unit() {
  ++rnd_step;   // the trial's noise draws
  RunUnitStep(&LeabraUnit::Trial_Init_Unit, TRIAL_INIT, 0.2f);
  sravg_vals.InitVals();
}

// ---------------------------------------------------------------- settle start

void LeabraNetwork::Settle_Init() {
  const int entry_cycle = cycle;
  // The steps of the settle start see cycle -2, which tells them apart from the trial start at -1
  // and from real cycles. The entry value is restored at the end, so the caller's count is not
  // disturbed.
  cycle = -2;
  Settle_Init_CtTimes();
  Compute_Active_K();
  Settle_Init_Unit();
  Compute_HardClamp();
  cycle = entry_cycle;
}

// Takes the phase length from ct_time: minus for phase_no 0, plus for 1, inhib for 2. With
// ct_time.use off, or at any other phase_no, cycle_max stays as it was.
void LeabraNetwork::Settle_Init_CtTimes() {
  if (!ct_time.use) return;
  if (phase_no == 0) cycle_max = ct_time.minus;
  else if (phase_no == 1) cycle_max = ct_time.plus;
  else if (phase_no == 2) cycle_max = ct_time.inhib;
}

void LeabraNetwork::Settle_Init_Unit() {
  // Trial_UpdatePhase raises nothing_phase for the third phase of MINUS_PLUS_MINUS too, but that
  // phase is a real minus phase, so its targets are left alone.
  if (nothing_phase && phase_order != MINUS_PLUS_MINUS) TargExtToComp();
  RunUnitStep(&LeabraUnit::Settle_Init_Unit, SETTLE_INIT, 0.1f);
  Settle_Init_Layer();
  // the sending groups take the scales their receivers computed, so every unit must be done
  Compute_NetinScale_Senders();
}

void LeabraNetwork::Settle_Init_TargFlags() {
  if (nothing_phase && phase_order != MINUS_PLUS_MINUS) TargExtToComp();
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->Settle_Init_TargFlags(lay, this); });
}

void LeabraNetwork::Settle_DecayState() { RunFixedStep(static_cast<void (Unit::*)(Network*, int)>(&LeabraUnit::Settle_DecayState), 0.1f); }

void LeabraNetwork::Compute_NetinScale() { RunFixedStep(static_cast<void (Unit::*)(Network*, int)>(&LeabraUnit::Compute_NetinScale), 0.1f); }

void LeabraNetwork::Compute_NetinScale_Senders() {
  RunFixedStep(static_cast<void (Unit::*)(Network*, int)>(&LeabraUnit::Compute_NetinScale_Senders), 0.1f);
}

// Repeats only the layer, target-flag and clamping parts of the settle start. The unit step and
// the net input scales are not run again.
void LeabraNetwork::NewInputData_Init() {
  Settle_Init_Layer();
  Settle_Init_TargFlags();
  Compute_HardClamp();
}

// ---------------------------------------------------------------- cycle

namespace {
// a unit's share of a cycle's work in connections sent: its steps cost about as much
constexpr double kCycleUnitWork = 256.0;
}  // namespace

void LeabraNetwork::Cycle_Run() {
  // ct_cycle restarts only at the first cycle of the first phase and then runs on through the
  // trial, unlike cycle. After a minus phase of 50 cycles, the first plus cycle has ct_cycle 50.
  if (phase_no == 0 && cycle == 0) ct_cycle = 0;
  // with no step that could be split (one thread, a network under the unit minimum) there
  // is nothing to choose
  const bool choose = threads.UseThreads(1.0f, units_flat.size);
  double t0 = 0.0;
  if (choose) {
    // BeginSeq and EndSeq work as a pair on the same cost record, so both depend on the one choose
    // value taken before the cycle.
    threads.BeginSeq(cycle_cost_);
    t0 = UnitCallThreadMgr::NowSeconds();
  }
  // The order carries the data: net input is sent and integrated, inhibition is computed from it
  // and applied, and only then are activations updated. The averages follow the new activations,
  // their state is chosen just before they are fed, and the continuous learning trigger comes
  // after them.
  Send_Netin();
  Compute_ExtraNetin();
  Compute_NetinInteg();
  Compute_NetinStats();
  Compute_Inhib();
  Compute_ApplyInhib();
  Compute_Act();
  Compute_CycleStats();
  Compute_CycSynDep();
  Compute_SRAvg_State();
  Compute_SRAvg();
  Compute_XCalC_dWt();
  Compute_MidMinus();
  if (choose)
    threads.EndSeq(cycle_cost_, kCycleUnitWork * units_flat.size + send_plan.LastWork(),
                   UnitCallThreadMgr::NowSeconds() - t0);
  // Advances last, so every step above sees the same count, starting at 0 for a trial's first
  // cycle.
  ct_cycle += 1;
  time += time_inc;
}

void LeabraNetwork::Send_Netin() {
  Send_NetinDelta();
  // Cycles with a zero total are left out of both the sum and the count, so they do not pull the
  // average send percentage down.
  if (send_pct_tot > 0) {
    avg_send_pct_sum += send_pct;
    avg_send_pct_n += 1;
  }
}

// as heavy as the integration: split where its measured cost pays
void LeabraNetwork::Compute_Act() { RunUnitStep(&Unit::Compute_Act, ACT, 0.6f, &LeabraUnitSpec::Compute_Act_Range); }

void LeabraNetwork::Compute_CycleStats() {
  output_name = "";
  maxda = 0.0f;
  trg_max_act = 0.0f;
  // The flag is lowered before the walk and tested after it, so however many layers ask for it,
  // the net inputs are initialised once, when all layers have finished their statistics.
  init_netins_cycle_stat = false;
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->Compute_CycleStats(lay, this); });
  if (init_netins_cycle_stat) Init_Netins();
}

void LeabraNetwork::Compute_CycSynDep() {
  if (!net_misc.cyc_syn_dep) return;
  const int interval = std::max(1, net_misc.syn_dep_int);   // a zero interval is every cycle
  // With syn_dep_int 5, the step runs at ct_cycle 0, 5, 10 and so on.
  if (ct_cycle % interval != 0) return;
  RunFixedStep(static_cast<void (Unit::*)(Network*, int)>(&LeabraUnit::Compute_CycSynDep), 0.6f);
}

void LeabraNetwork::Compute_MidMinus() {
  // Zero or a negative mid_minus_cycle turns this off. The comparison uses ct_cycle before
  // Cycle_Run advances it, so a value of 25 fires in the 26th cycle of the trial.
  if (mid_minus_cycle <= 0 || ct_cycle != mid_minus_cycle) return;
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->Compute_MidMinus(lay, this); });
}

// ---------------------------------------------------------------- phase end

void LeabraNetwork::Settle_Final() {
  // Weight changes come last, after PostSettle has finished the layers' end-of-phase work and, in
  // the plus phase, the cosine differences.
  PostSettle_Pre();
  PostSettle();
  Settle_Compute_dWt();
}

void LeabraNetwork::PostSettle() {
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->PostSettle(lay, this); });
  if (ti_mode) TI_CtxtUpdate();
  if ((cos_diff_on || cos_diff_auto) && phase == PLUS_PHASE) {
    Compute_CosDiff();
    Compute_AvgActDiff();
    Compute_TrialCosDiff();
  }
}

// Runs after every phase in ti_mode. The Deep5b activations are computed each time, but the
// context is sent and updated only at the end of phase 1. Plus-phase testing is switched back on
// because without a second phase the context would never be renewed.
void LeabraNetwork::TI_CtxtUpdate() {
  no_plus_test = false;
  bool send = phase_no == 1;
  if (phase_order != MINUS_PLUS) {
    taMisc::Error("LeabraTI_CtxtUpdate", "LeabraTI ti_on mode is only compatible with phase_order = MINUS_PLUS -- I just set it");
    phase_order = MINUS_PLUS;
    // The phases just run followed another order, so no context is sent this time; sending starts
    // once a trial has run as MINUS_PLUS.
    send = false;
  }
  TI_Compute_Deep5bAct();
  if (!send) return;
  // The two sends must stay in this order and come before the context activations, which are
  // computed from what was sent.
  TI_Send_Deep5bNetin();
  TI_Send_CtxtNetin();
  TI_Compute_CtxtAct();
}

void LeabraNetwork::TI_Compute_Deep5bAct() {
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->TI_Compute_Deep5bAct(lay, this); });
}

void LeabraNetwork::TI_Compute_CtxtAct() {
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->TI_Compute_CtxtAct(lay, this); });
}

void LeabraNetwork::TI_ClearContext() {
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->TI_ClearContext(lay, this); });
}

// Runs one kind of context send over all units, then calls the matching post step for each live
// unit, so send and post must be passed as a pair.
void LeabraNetwork::TI_SendContext(void (LeabraUnit::*send)(Network*, int),
                                   void (LeabraUnitSpec::*post)(LeabraUnit*, LeabraNetwork*)) {
  send_pct_n = send_pct_tot = 0;
  RunUnitStep(send, NETIN, 1.0f);
  // the sends went straight into the units only without threads and without the exact
  // fixed-point rows; rows must be collected (and emptied) or they would reach the next net input
  if (!threads.using_threads && !netin_fixed) return;
  // Unit 0 is the null unit. Lesioned units and units whose spec is not a LeabraUnitSpec are
  // passed over.
  for (int i = 1; i < units_flat.size; ++i) {
    LeabraUnit* u = LeabraUnit::FromUnit(units_flat.FastEl(i));
    if (!u || u->lesioned()) continue;
    if (LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(u->GetUnitSpec())) (us->*post)(u, this);
  }
  send_netin_tmp.InitVals(0.0f);
}

void LeabraNetwork::TI_Send_CtxtNetin() {
  TI_SendContext(&LeabraUnit::TI_Send_CtxtNetin, &LeabraUnitSpec::TI_Send_CtxtNetin_Post);
}

void LeabraNetwork::TI_Send_Deep5bNetin() {
  TI_SendContext(&LeabraUnit::TI_Send_Deep5bNetin, &LeabraUnitSpec::TI_Send_Deep5bNetin_Post);
}

// Chooses the weight-change pass from the phase order and the phase that just ended. AdaptKWTAPt
// runs only after the last phase of an order: phase_no 1 for two phases, 2 for three. Nothing
// changes outside TRAIN mode.
void LeabraNetwork::Settle_Compute_dWt() {
  if (train_mode != TRAIN) return;
  switch (phase_order) {
    case MINUS_PLUS:
      if (phase_no == 0) Compute_dWt_FirstMinus();
      else if (phase_no == 1) {
        Compute_dWt_FirstPlus();
        AdaptKWTAPt();
      }
      break;
    case PLUS_MINUS:
    case PLUS_NOTHING:
      // These orders have no pass at phase_no 0: the single pass waits until both phases have run.
      if (phase_no == 1) {
        Compute_dWt_FirstPlus();
        AdaptKWTAPt();
      }
      break;
    case PLUS_ONLY:
      Compute_dWt_FirstPlus();
      AdaptKWTAPt();
      break;
    case MINUS_PLUS_NOTHING:
    case MINUS_PLUS_MINUS:
      // Three phases give three passes: for MINUS_PLUS_NOTHING, FirstMinus after phase 0,
      // FirstPlus after phase 1 and Nothing after phase 2.
      if (phase_no == 0) Compute_dWt_FirstMinus();
      else if (phase_no == 1) Compute_dWt_FirstPlus();
      else if (phase_no == 2) {
        Compute_dWt_Nothing();
        AdaptKWTAPt();
      }
      break;
  }
}

void LeabraNetwork::Compute_Weights_impl() { RunUnitStep(&Unit::Compute_Weights, WEIGHTS, 1.0f); }

// Sets phase and nothing_phase for the phase about to run, but does not advance phase_no: the
// caller must have done so already. When phase_no has reached phase_max the trial is over and the
// last phase's state is kept.
void LeabraNetwork::Trial_UpdatePhase() {
  if (phase_no == phase_max) return;
  nothing_phase = false;
  switch (phase_order) {
    case MINUS_PLUS: phase = PLUS_PHASE; break;
    case PLUS_MINUS: phase = MINUS_PHASE; break;
    case PLUS_ONLY: break;
    case PLUS_NOTHING:
      phase = MINUS_PHASE;
      nothing_phase = true;
      break;
    case MINUS_PLUS_NOTHING:
    case MINUS_PLUS_MINUS:
      // With phase_no already advanced, 1 means the second phase is next and 2 the third.
      // MINUS_PLUS_NOTHING thus goes minus, plus, then minus with nothing_phase raised.
      if (phase_no == 1) {
        // Testing without a plus phase keeps the trial's three phases here and runs the second one
        // as another minus phase.
        phase = NoPlusTesting() ? MINUS_PHASE : PLUS_PHASE;
      } else {
        phase = MINUS_PHASE;
        nothing_phase = true;
      }
      break;
  }
}

void LeabraNetwork::Trial_Final() {
  EncodeState();
  Compute_SelfReg_Trial();
}

void LeabraNetwork::Set_ExtRew(bool avail, float ext_rew_val) {
  ext_rew = ext_rew_val;
  ext_rew_avail = avail;
}

// ---------------------------------------------------------------- initialisation

void LeabraNetwork::Init_Counters() {
  inherited::Init_Counters();
  phase = MINUS_PHASE;
  nothing_phase = false;
  // These are the values Trial_Init_Phases also starts from, so the counters are consistent even
  // before the first trial.
  phase_no = 0;
}

void LeabraNetwork::Init_Sequence() {
  // Any other sequence_init value carries the activation state over from the previous sequence
  // unchanged.
  if (sequence_init == INIT_STATE) Init_Acts();
  else if (sequence_init == DECAY_STATE) Trial_DecayState();
}
