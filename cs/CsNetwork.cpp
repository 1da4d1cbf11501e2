/*
 * Runs the settling of a constraint satisfaction network in steps that an outer loop calls. A
 * trial goes from Trial_Init through one settle in the minus phase, Trial_UpdatePhase, a second
 * settle and Trial_Final. A settle is Settle_Init, repeated Cycle_Run calls and Settle_Final. The
 * phase field ties these together: it decides whether target layers are clamped, whether
 * between_phases applies and the sign of the coproducts. Cycle_Run only measures maxda; comparing
 * it with maxda_stopcrit is left to the caller.
 */
#include "CsNetwork.h"

#include <cmath>

#include "CsCon.h"
#include "CsConSpec.h"
#include "CsLayer.h"
#include "CsRecvCons.h"
#include "CsSendCons.h"
#include "CsUnit.h"
#include "CsUnitSpec.h"
#include "Layer.h"
#include "MTRnd.h"
#include "Projection.h"
#include "taMisc.h"

void CsNetwork::Initialize() {
  layers.SetBaseType(CsLayer::StatTypeDef());
  update_mode = SYNCHRONOUS;
  n_updates = 10;
  trial_init = INIT_STATE;
  between_phases = INIT_STATE;
  deterministic = true;
  start_stats = 50;
  cycle_max = 100;
  sample = 0;
  phase_max = 2;
  phase = MINUS_PHASE;
  phase_no = 0;
  maxda_stopcrit = 0.01f;
  maxda = 0.0f;
  minus_cycles = 0.0f;
  avg_cycles = 0.0f;
  avg_cycles_sum = 0.0f;
  avg_cycles_n = 0;
}

void CsNetwork::Copy_(const CsNetwork& cp) {
  update_mode = cp.update_mode;
  n_updates = cp.n_updates;
  trial_init = cp.trial_init;
  between_phases = cp.between_phases;
  deterministic = cp.deterministic;
  start_stats = cp.start_stats;
  cycle_max = cp.cycle_max;
  sample = cp.sample;
  phase_max = cp.phase_max;
  phase = cp.phase;
  phase_no = cp.phase_no;
  maxda_stopcrit = cp.maxda_stopcrit;
  maxda = cp.maxda;
  minus_cycles = cp.minus_cycles;
  avg_cycles = cp.avg_cycles;
  avg_cycles_sum = cp.avg_cycles_sum;
  avg_cycles_n = cp.avg_cycles_n;
}

void CsNetwork::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  if (!deterministic && cycle_max < start_stats) {
    TestError(true, "UpdateAfterEdit",
              "start_stats is > cycle_max -- won't work -- setting to cycle_max -10 -- might want to set to "
              "desired value");
    // Only stochastic runs read start_stats. With cycle_max 40, a start_stats of 50 becomes 30,
    // and the floor at 0 stops a cycle_max of 5 from giving -5.
    start_stats = std::max(0, cycle_max - 10);
  }
}

void CsNetwork::BuildNullUnit() {
  if (null_unit) return;
  Unit* nu = new CsUnit;
  taBase::OwnPointer(&null_unit, nu, this);
}

void CsNetwork::SetProjectionDefaultTypes(Projection* prjn) {
  // The inherited defaults come first so that the Cs types below replace them.
  inherited::SetProjectionDefaultTypes(prjn);
  if (!prjn) return;
  prjn->con_type = CsCon::StatTypeDef();
  prjn->recvcons_type = CsRecvCons::StatTypeDef();
  prjn->sendcons_type = CsSendCons::StatTypeDef();
  prjn->con_spec.SetBaseType(CsConSpec::StatTypeDef());
}

void CsNetwork::Init_Counters() {
  inherited::Init_Counters();
  phase = MINUS_PHASE;
  phase_no = 0;
  sample = 0;
}

void CsNetwork::Init_Stats() {
  inherited::Init_Stats();
  maxda = 0.0f;
  minus_cycles = 0.0f;
  avg_cycles = 0.0f;
  avg_cycles_sum = 0.0f;
  avg_cycles_n = 0;
}

namespace {
// mc lives on this stack frame, so Run must be finished with it before returning.
void RunCs(Network* net, void (Unit::*m)(Network*, int), float comp_level) {
  UnitCallMeth mc(m);
  net->threads.Run(&mc, comp_level, false, false);
}

// every non-lesioned CsUnit of every non-lesioned layer, optionally only layers that pass
template <typename LayTest, typename Fun>
void ForCsUnits(CsNetwork* net, LayTest lay_ok, Fun fun) {
  // Runs on the calling thread in layer order, so fun may write to captured variables without a
  // lock, as Compute_MaxDa does.
  FOREACH_LEAF(Layer, lay, net->layers) {
    if (lay->lesioned() || !lay_ok(lay)) continue;
    FOREACH_LEAF(Unit, u, lay->units) {
      if (u->lesioned()) continue;
      if (CsUnit* cu = CsUnit::FromUnit(u)) fun(cu);
    }
  }
}
inline bool AnyLayer(const Layer*) { return true; }
}  // namespace

void CsNetwork::Compute_SyncAct() {
  // random draws on worker threads would come from each task's generator in the order the
  // tasks take their units: activations that draw run in flat order on this thread, so a
  // seeded run is the same for any thread count
  bool draws = false;
  FOREACH_LEAF(Layer, lay, layers) {
    const UnitSpec* us = lay->lesioned() ? nullptr : lay->GetUnitSpec();
    // One drawing spec is enough to move the whole network to a single thread. The type is tested
    // before the cast, so a spec of another family is never read as a CsUnitSpec; lesioned layers
    // have no say.
    if (us && us->InheritsFrom(CsUnitSpec::StatTypeDef()) && static_cast<const CsUnitSpec*>(us)->ActDraws()) {
      draws = true;
      break;
    }
  }
  if (draws) {
    UnitCallMeth mc(&Unit::Compute_Act);
    threads.RunThread0(&mc, false);
  } else {
    RunCs(this, &Unit::Compute_Act, 0.2f);
  }
}

void CsNetwork::Compute_AsyncAct() {
  // Entry 0 is left out of the draw: with a units_flat size of 11, n_units is 10 and idx runs from
  // 1 to 10. The test below also keeps the modulo from dividing by zero.
  const int n_units = units_flat.size - 1;
  if (n_units <= 0) return;
  Unit** flat = units_flat.Els();
  for (int i = 0; i < n_updates; ++i) {
    const int idx = 1 + (int)(MTRnd::GenRandInt32(-1) % (uint32_t)n_units);
    Unit* u = flat[idx];
    // a unit of a lesioned layer counts as lesioned too: the draw is used up
    if (!u || u->lesioned() || (u->own_lay() && u->own_lay()->lesioned())) continue;
    UnitSpec* us = u->GetUnitSpec();
    if (!us) continue;
    // The net input is refreshed right before the activation, so a unit sees the changes made by
    // earlier draws of the same cycle. Draws are with replacement, so one unit may update twice
    // and another not at all.
    us->Compute_Netin(u, this, -1);
    us->Compute_Act(u, this, -1);
  }
}

void CsNetwork::Compute_MaxDa() {
  output_name = "";
  float mx = 0.0f;
  // The magnitude counts, so a drop of 0.3 outweighs a rise of 0.1; with no unit to visit the
  // result is 0.
  ForCsUnits(this, AnyLayer, [&](CsUnit* u) { mx = std::max(mx, std::fabs(u->da)); });
  maxda = mx;
}

void CsNetwork::Aggregate_dWt() {
  // The cast lets a CsUnit method be called through a Unit pointer, which is valid only if every
  // unit the threads reach is a CsUnit.
  RunCs(this, static_cast<void (Unit::*)(Network*, int)>(&CsUnit::Aggregate_dWt_Thr), 0.5f);
}

void CsNetwork::Cycle_Run() {
  if (update_mode == SYNCHRONOUS) {
    // Net inputs are computed before the activations change, so units respond to the state the
    // previous cycle left, not to each other's new values.
    Compute_Netin();
    Compute_SyncAct();
  } else {
    Compute_AsyncAct();
  }
  Compute_MaxDa();
  // Stochastic activations are sampled many times: with start_stats 50, each training cycle from
  // 50 on adds one coproduct. Deterministic runs leave this to Settle_Final, so a settle never
  // does both.
  if (!deterministic && cycle >= start_stats && train_mode == TRAIN) Aggregate_dWt();
}

void CsNetwork::PhaseInit() {
  FOREACH_LEAF(Layer, lay, layers) {
    if (lay->lesioned()) continue;
    if (!(lay->ext_flag & Unit::TARG)) continue;
    // a target layer is clamped in the plus phase only: the minus phase of a further settling
    // in the same trial (another sample) must see it free, as its units are
    if (phase == PLUS_PHASE) lay->SetExtFlag(Unit::EXT);
    else lay->UnSetExtFlag(Unit::EXT);
  }
  ForCsUnits(this, AnyLayer, [&](CsUnit* u) { u->PhaseInit(this); });
}

void CsNetwork::DecayState() {
  ForCsUnits(this, AnyLayer, [&](CsUnit* u) { u->DecayState(this); });
}

void CsNetwork::Compute_ClampAct() {
  // Takes the layers flagged EXT, while Compute_ClampNet takes the rest, so a target layer moves
  // from that group to this one in the plus phase.
  ForCsUnits(this, [](const Layer* l) { return (l->ext_flag & Unit::EXT) != 0; },
             [&](CsUnit* u) { u->Compute_ClampAct(this); });
}

void CsNetwork::Compute_ClampNet() {
  ForCsUnits(this, [](const Layer* l) { return (l->ext_flag & Unit::EXT) == 0; },
             [&](CsUnit* u) { u->Compute_ClampNet(this); });
}

void CsNetwork::PostSettle() {
  ForCsUnits(this, AnyLayer, [&](CsUnit* u) { u->PostSettle(this); });
}

void CsNetwork::Settle_Init() {
  // between_phases matters only here; the state at the start of the minus phase is up to
  // Trial_Init. DO_NOTHING matches neither test and carries the minus-phase activations over.
  if (phase == PLUS_PHASE) {
    if (between_phases == INIT_STATE) Init_Acts();
    else if (between_phases == DECAY_STATE) DecayState();
  }
  // Order matters: a reset after clamping would overwrite the clamped activations, PhaseInit sets
  // the layer flags that both clamping steps read, and the net input from clamped units needs
  // their activations in place.
  PhaseInit();
  Compute_ClampAct();
  Compute_ClampNet();
}

void CsNetwork::Settle_Final() {
  // One coproduct is taken per settle, from the final activations: subtracted after the minus
  // phase, added after the plus phase.
  if (deterministic && train_mode == TRAIN) Aggregate_dWt();
  PostSettle();
}

void CsNetwork::Compute_MinusCycles() {
  // Reads whatever cycle holds at the call, so it has to run after the minus phase settles and
  // before the plus phase changes the counter.
  minus_cycles = (float)cycle;
  avg_cycles_sum += (float)cycle;
  avg_cycles_n++;
}

void CsNetwork::Compute_TrialStats() {
  inherited::Compute_TrialStats();
  Compute_MinusCycles();
}

void CsNetwork::Compute_AvgCycles() {
  // Counts of 20, 30 and 40 cycles give 90 / 3 = 30. With no trial counted, the previous average
  // stays; the sum and count restart either way.
  if (avg_cycles_n > 0) avg_cycles = avg_cycles_sum / (float)avg_cycles_n;
  avg_cycles_sum = 0.0f;
  avg_cycles_n = 0;
}

void CsNetwork::Compute_EpochStats() {
  inherited::Compute_EpochStats();
  Compute_AvgCycles();
}

void CsNetwork::Trial_Init() {
  // Set to two phases on each trial, so a phase_max chosen earlier lasts only until here. sample
  // is left alone; Init_Counters clears it.
  phase_max = 2;
  phase = MINUS_PHASE;
  phase_no = 0;
  if (trial_init == INIT_STATE) Init_Acts();
  else if (trial_init == DECAY_STATE) DecayState();
}

// Must come between the two settles, before Settle_Init reads phase; phase_no is not advanced
// here.
void CsNetwork::Trial_UpdatePhase() { phase = PLUS_PHASE; }

void CsNetwork::Trial_Final() {
  // Weights do not move here: the averaged coproducts go to dwt and wait for a weight update.
  if (train_mode == TRAIN) Compute_dWt();
}

TA_TYPE_REG(CsNetwork, Network, "network for constraint statisfaction",
            "FILETYPE_Network EXT_net COMPRESS CAT_Network DEF_NAME_ROOT_Network EXPAND_NAV CAT_Cs") {
  reg.Enum<CsNetwork::UpdateMode>("UpdateMode", {{"SYNCHRONOUS", 0, ""}, {"ASYNCHRONOUS", 1, ""}});
  reg.Enum<CsNetwork::StateInit>("StateInit", {{"DO_NOTHING", 0, "do nothing"},
                                               {"INIT_STATE", 1, "initialize the network state"},
                                               {"DECAY_STATE", 2, "decay the activations from prior state"}});
  // The numbers double as the sign of a coproduct, so they cannot be renumbered freely.
  reg.Enum<CsNetwork::Phase>("Phase", {{"MINUS_PHASE", -1, ""}, {"PLUS_PHASE", 1, ""}});
  reg.Member(&CsNetwork::update_mode, "update_mode", "", "how to update: async = n_updates, sync = all units");
  reg.Member(&CsNetwork::n_updates, "n_updates", "CONDEDIT_ON_update_mode:ASYNCHRONOUS",
             "for ASYNC mode, number of updates (with replacement) to perform in one cycle");
  reg.Member(&CsNetwork::trial_init, "trial_init", "", "how to initialize network at start of trial");
  reg.Member(&CsNetwork::between_phases, "between_phases", "", "what to do between phases");
  reg.Member(&CsNetwork::deterministic, "deterministic", "",
             "only compute stats after the last cycle (deterministic mode)");
  reg.Member(&CsNetwork::start_stats, "start_stats", "CONDEDIT_ON_deterministic:false",
             "the cycle at which to start aggregating dWt");
  reg.Member(&CsNetwork::cycle_max, "cycle_max", "CAT_Counter", "maximum number of cycles to compute");
  reg.Member(&CsNetwork::sample, "sample", "GUI_READ_ONLY SHOW CAT_Counter VIEW", "current sample number");
  reg.Member(&CsNetwork::phase_max, "phase_max", "CAT_Counter", "maximum number of phases");
  reg.Member(&CsNetwork::phase, "phase", "GUI_READ_ONLY SHOW CAT_Counter VIEW", "current phase name");
  reg.Member(&CsNetwork::phase_no, "phase_no", "GUI_READ_ONLY SHOW CAT_Counter VIEW", "current phase number");
  reg.Member(&CsNetwork::maxda_stopcrit, "maxda_stopcrit", "DEF_0.01 CAT_Statistic", "stopping criterion for max da");
  reg.Member(&CsNetwork::maxda, "maxda", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic VIEW",
             "maximum change in activation (delta-activation) over network; used in stopping settling");
  reg.Member(&CsNetwork::minus_cycles, "minus_cycles", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic VIEW",
             "cycles to settle in the minus phase -- this is the typical settling time statistic to record");
  reg.Member(&CsNetwork::avg_cycles, "avg_cycles", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic",
             "average settling cycles in the minus phase (computed over previous epoch)");
  // Sum and count carry the same summing tag, so totals can be combined before the one division in
  // Compute_AvgCycles.
  reg.Member(&CsNetwork::avg_cycles_sum, "avg_cycles_sum", "NO_SAVE READ_ONLY DMEM_AGG_SUM CAT_Statistic",
             "sum for computing current average cycles in this epoch");
  reg.Member(&CsNetwork::avg_cycles_n, "avg_cycles_n", "NO_SAVE READ_ONLY DMEM_AGG_SUM CAT_Statistic",
             "N for average cycles computation for this epoch");
  reg.Method(&CsNetwork::Init_Counters, "Init_Counters", "EXPERT CAT_Counter", "initialize all counter variables");
  reg.Method(&CsNetwork::Init_Stats, "Init_Stats", "EXPERT CAT_Statistic", "initialize statistic variables");
  reg.Method(&CsNetwork::Compute_TrialStats, "Compute_TrialStats", "CAT_Statistic",
             "compute trial-level statistics (squared error and minus-phase cycles)");
  reg.Method(&CsNetwork::Compute_EpochStats, "Compute_EpochStats", "CAT_Statistic",
             "compute epoch-level statistics (including average cycles)");
  reg.Method(&CsNetwork::Compute_SyncAct, "Compute_SyncAct", "CAT_Cycle", "compute synchronous activations");
  reg.Method(&CsNetwork::Compute_AsyncAct, "Compute_AsyncAct", "CAT_Cycle", "compute asynchronous activations");
  reg.Method(&CsNetwork::Compute_MaxDa, "Compute_MaxDa", "CAT_Cycle", "compute maximum delta-activation in network");
  reg.Method(&CsNetwork::Aggregate_dWt, "Aggregate_dWt", "CAT_Cycle", "aggregate weight changes");
  reg.Method(&CsNetwork::Cycle_Run, "Cycle_Run", "CAT_Cycle", "compuate one cyle of updating");
  reg.Method(&CsNetwork::PhaseInit, "PhaseInit", "CAT_Settle", "initialize external inputs based on phase");
  reg.Method(&CsNetwork::DecayState, "DecayState", "CAT_Settle", "decay activation states towards rest");
  reg.Method(&CsNetwork::Compute_ClampAct, "Compute_ClampAct", "CAT_Settle",
             "hard-fast-clamp inputs (at start of settling)");
  reg.Method(&CsNetwork::Compute_ClampNet, "Compute_ClampNet", "CAT_Settle",
             "compute net input from clamped inputs (at start of settling)");
  reg.Method(&CsNetwork::PostSettle, "PostSettle", "CAT_Settle", "set stuff after settling is over");
  reg.Method(&CsNetwork::Settle_Init, "Settle_Init", "CAT_Settle",
             "run various initialization steps at the start of settling");
  reg.Method(&CsNetwork::Settle_Final, "Settle_Final", "CAT_Settle", "run final steps of settling");
  reg.Method(&CsNetwork::Compute_MinusCycles, "Compute_MinusCycles", "CAT_Statistic",
             "compute minus-phase cycles (and increment epoch sums)");
  reg.Method(&CsNetwork::Trial_Init, "Trial_Init", "CAT_Trial",
             "initialize at start of trial: initializes activations and phase counters");
  reg.Method(&CsNetwork::Trial_Final, "Trial_Final", "CAT_Trial", "at end of trial, calls Compute_dWt if not testing");
  reg.Method(&CsNetwork::Trial_UpdatePhase, "Trial_UpdatePhase", "CAT_Trial",
             "update phase after one settle -- just sets phase to plus phase");
  reg.Method(&CsNetwork::Compute_AvgCycles, "Compute_AvgCycles", "CAT_Statistic",
             "compute average cycles (at an epoch-level timescale)");
}
