// The unit spec at the boundaries of time: initialising a unit's state, the decay between
// trials and phases, the start of a trial and of a settle, and recording the phase activations
// after each settle. The learning hooks the schedule calls at these points (averaging, weight
// changes) are filled in by the learning rules.

#include "LeabraLayer.h"
#include "LeabraLayerSpec.h"
#include "LeabraNetwork.h"
#include "LeabraRecvCons.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"

#include <cmath>

void LeabraUnitSpec::Init_Netins(LeabraUnit* u, LeabraNetwork* net) {
  // act_sent has to be cleared together with the raw sums, because senders pass on only changes.
  // If a unit stayed at 0.6 with act_sent still 0.6, its change would be 0 and receivers with
  // emptied sums would never get its input back.
  u->act_sent = 0.0f;
  u->net_raw = 0.0f;
  u->net_delta = 0.0f;
  u->g_i_raw = 0.0f;
  u->g_i_delta = 0.0f;
  for (int p = 0; p < u->recv.size; ++p) {
    LeabraRecvCons* rg = static_cast<LeabraRecvCons*>(u->recv.FastEl(p));
    rg->net = 0.0f;
    rg->net_delta = 0.0f;
    rg->net_raw = 0.0f;
  }
}

void LeabraUnitSpec::Init_Acts(Unit* un, Network* nt) {
  inherited::Init_Acts(un, nt);
  LeabraUnit* u = static_cast<LeabraUnit*>(un);
  LeabraNetwork* net = static_cast<LeabraNetwork*>(nt);
  Init_Netins(u, net);
  u->net = 0.0f;
  u->g_i_syn = u->g_i_self = 0.0f;
  // With init off, hysteresis carries over when activations are initialised, and Init_Weights is
  // then what clears it; acc below works the same way.
  if (hyst.init) {
    u->vcb.g_h = u->vcb.hyst = 0.0f;
    u->vcb.hyst_on = false;
  }
  if (acc.init) {
    u->vcb.g_a = u->vcb.acc = 0.0f;
    u->vcb.acc_on = false;
  }
  u->gc.l = u->gc.i = u->gc.h = u->gc.a = 0.0f;
  u->I_net = 0.0f;
  u->v_m = (float)v_m_init.Gen();
  u->vm_dend = u->adapt = u->da = 0.0f;
  u->act_m = u->act_p = u->act_dif = u->act_m2 = u->act_mid = u->act_dif2 = 0.0f;
  // One random draw serves all three, so they start equal.
  const float a = (float)act_init.Gen();
  u->act = u->act_eq = u->act_nd = a;
  // The long-term avg_l and act_avg are left out on purpose of this reset, so they keep what
  // earlier trials built up.
  u->avg_ss = u->avg_s = u->avg_m = act.avg_init;
  u->thal = u->deep5b = u->deep5b_net = u->act_ctxt = u->net_ctxt = u->p_act_p = u->davg = 0.0f;
  u->noise = u->dav = u->sev = u->i_thr = 0.0f;
  if (depress.on) u->spk_amp = depress.max_amp;
  // The refractory test in leabra_steps::Vm needs spk_t above 0, so -1 means no spike holds the
  // unit back.
  u->spk_t = -1;
  ResetBuffers(u);
}

void LeabraUnitSpec::DecayState(LeabraUnit* u, LeabraNetwork* net, float decay) {
  // The input sums are cleared whatever the decay, even at 0; the integrated u->net below only
  // shrinks by its share.
  Init_Netins(u, net);
  const float keep = 1.0f - decay;
  // The potential moves toward its initial mean, not toward zero: from 0.5 with a mean of 0.3, a
  // decay of 0.5 gives 0.4.
  u->v_m -= (u->v_m - (float)v_m_init.mean) * decay;
  u->vm_dend *= keep;
  u->adapt *= keep;
  u->net *= keep;
  u->g_i_syn *= keep;
  u->g_i_self *= keep;
  u->gc.i *= keep;
  const float a0 = (float)act_init.mean;
  u->act -= (u->act - a0) * decay;
  u->act_nd -= (u->act_nd - a0) * decay;
  u->act_eq -= (u->act_eq - a0) * decay;
  u->p_act_p -= (u->p_act_p - a0) * decay;
  // State flagged trl is not updated per cycle, and it is not decayed here either.
  if (hyst.on && !hyst.trl) u->vcb.hyst *= keep;
  if (acc.on && !acc.trl) u->vcb.acc *= keep;
  // Depression decays upward, recovering toward the full amplitude.
  if (depress.on) u->spk_amp += (depress.max_amp - u->spk_amp) * decay;
  u->I_net = 0.0f;
  u->da = 0.0f;
  // Only a complete decay empties the buffers; any partial one keeps the delayed activations and
  // spikes in them.
  if (decay == 1.0f) ResetBuffers(u);
}

namespace {

LeabraLayerSpec* LayerSpecOf(LeabraUnit* u, LeabraNetwork* net) {
  LeabraLayer* lay = net->LayerOfUnit(u);
  return lay ? lay->GetLeabraLayerSpec() : nullptr;
}

}  // namespace

void LeabraUnitSpec::Trial_Init_Unit(LeabraUnit* u, LeabraNetwork* net, int thread_no) {
  Trial_DecayState(u, net);
  Trial_NoiseInit(u, net);
  // The decay above leaves avg_m alone, so this still learns from the averages of the trial just
  // ended.
  Trial_Init_SRAvg(u, net);
}

void LeabraUnitSpec::Trial_DecayState(LeabraUnit* u, LeabraNetwork* net) {
  // A unit without a layer spec skips the decay but still has its flag and trial values cleared.
  if (LeabraLayerSpec* ls = LayerSpecOf(u, net)) DecayState(u, net, ls->decay.event);
  u->ClearUnitFlag(Unit::LEARN);
  u->dav = 0.0f;
  u->sev = 0.0f;
}

void LeabraUnitSpec::Settle_Init_Unit(LeabraUnit* u, LeabraNetwork* net, int thread_no) {
  Settle_Init_TargFlags(u, net);
  Settle_DecayState(u, net);
  Compute_NetinScale(u, net);
}

void LeabraUnitSpec::Settle_Init_TargFlags(LeabraUnit* u, LeabraNetwork* net) {
  if (!(u->ext_flag & Unit::TARG)) return;
  if (net->phase == LeabraNetwork::PLUS_PHASE) {
    // With EXT set, a layer that is not hard clamped adds the target to the net input through
    // clamp.gain.
    u->ext_flag = (Unit::ExtType)(u->ext_flag | Unit::EXT);
    u->ext = u->targ;   // targets are clamped as input
    return;
  }
  LeabraLayer* lay = net->LayerOfUnit(u);
  // The target has to be saved from ext before ext is zeroed below, or it would be lost for the
  // plus phase.
  if (lay && !lay->HasExtFlag(Unit::TARG)) u->targ = u->ext;
  u->ext = 0.0f;
  u->ext_flag = (Unit::ExtType)(u->ext_flag & ~Unit::EXT);
}

void LeabraUnitSpec::Settle_DecayState(LeabraUnit* u, LeabraNetwork* net) {
  LeabraLayerSpec* ls = LayerSpecOf(u, net);
  if (!ls) return;
  DecayState(u, net, net->phase_no == 1 ? ls->decay.phase : ls->decay.phase2);
}

void LeabraUnitSpec::PostSettle(LeabraUnit* u, LeabraNetwork* net) {
  float a = u->act_nd;
  if (depress.phase_act == DepressSpec::ACT_EQ) a = u->act_eq;
  else if (depress.phase_act == DepressSpec::ACT_LRN) a = u->act_lrn;
  const bool no_plus = net->no_plus_test && net->train_mode == Network::TEST;
  const bool plus = net->phase == LeabraNetwork::PLUS_PHASE;
  auto record_plus = [u, a]() {
    // The previous plus activation must be moved to p_act_p before act_p is overwritten.
    u->p_act_p = u->act_p;
    u->act_p = a;
    u->net_ctxt = 0.0f;
    u->deep5b_net = 0.0f;
  };
  auto plus_only = [&]() {
    // With no separate minus phase, one activation stands for both, so the differences are zero.
    u->act_m = a;
    u->act_dif = 0.0f;
    u->act_dif2 = 0.0f;
    record_plus();
    Compute_ActTimeAvg(u, net);
  };
  switch (net->phase_order) {
    case LeabraNetwork::MINUS_PLUS:
      if (no_plus) plus_only();
      else if (!plus) u->act_m = a;
      else {
        // act_dif is plus minus minus: 0.9 after a minus phase of 0.6 gives 0.3.
        u->act_dif = a - u->act_m;
        u->act_dif2 = a - u->act_m2;
        record_plus();
        Compute_DaMod_PlusPost(u, net);
        Compute_ActTimeAvg(u, net);
      }
      break;
    case LeabraNetwork::PLUS_ONLY: plus_only(); break;
    case LeabraNetwork::PLUS_MINUS:
      if (no_plus) plus_only();
      else if (!plus) {
        // Here the plus phase ran first, so the differences can only be formed once the minus
        // activation arrives.
        u->act_dif2 = u->act_p - u->act_m2;
        u->act_dif = u->act_p - a;
        u->act_m = a;
      } else {
        record_plus();
        Compute_ActTimeAvg(u, net);
      }
      break;
    case LeabraNetwork::PLUS_NOTHING:
      if (net->phase_no == 0) {
        // act_p is written directly, so p_act_p and the context inputs keep their values in this
        // order.
        u->act_p = a;
        Compute_ActTimeAvg(u, net);
      } else {
        u->act_dif2 = u->act_p - u->act_m2;
        u->act_dif = u->act_p - a;
        u->act_m = a;
      }
      break;
    case LeabraNetwork::MINUS_PLUS_NOTHING:
    case LeabraNetwork::MINUS_PLUS_MINUS:
      if (net->phase_no == 0) {
        u->act_m = a;
      } else if (net->phase_no == 1) {
        record_plus();
        // The difference has to be taken before act_m may be replaced on the next line; under
        // no_plus it still holds the change from the first phase.
        u->act_dif = a - u->act_m;
        if (no_plus) u->act_m = a;
        Compute_DaMod_PlusPost(u, net);
        Compute_ActTimeAvg(u, net);
      } else {
        // The third phase goes to act_m2, leaving act_m and act_dif from the first two intact.
        u->act_m2 = a;
        u->act_dif2 = u->act_p - a;
      }
      break;
  }
}

void LeabraUnitSpec::EncodeState(LeabraUnit* u, LeabraNetwork* net) {}

