// The slower self-regulation of a Leabra unit: adaptation current, synaptic depression of
// what it sends, the voltage-gated channels, dopamine modulation, the settling measure, the
// long-term activation average and the mid-minus snapshot. Each step writes only its unit.

#include "LeabraUnitSpec.h"

#include <algorithm>
#include <cmath>

#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraSendCons.h"
#include "LeabraUnit.h"
#include "LeabraUnitSteps.h"
#include "Projection.h"

using leabra_steps::AtLeast1;

// Applies the slow regulation of a unit, each step working from the activation or potential
// already computed and changing state that later cycles or trials read. Adaptation and depression
// have a variant per cycle and one per trial, and Compute_SelfReg_Trial chooses among the trial
// ones by the spec's flags. Dopamine modulation either sets the g_h and g_a conductances during
// the plus phase or adjusts act_p afterwards.
void LeabraUnitSpec::Compute_SelfReg_Cycle(LeabraUnit* u, LeabraNetwork* net) {
  leabra_steps::SelfRegCycle<false>(*this, u, net);
}

void LeabraUnitSpec::Compute_SelfReg_Trial(LeabraUnit* u, LeabraNetwork* net) {
  if (act_fun != SPIKE) {
    if (adapt.trials) Compute_ActAdapt_Trial_rate(u, net);
    if (depress.trials) Compute_Depress_Trial(u, net);
  }
  // These two run for spiking units as well; only the adaptation and depression above are limited
  // to the other activation functions.
  if (hyst.on && hyst.trl) hyst.UpdateBasis(u->vcb.hyst, u->vcb.hyst_on, u->vcb.g_h, u->act_eq);
  if (acc.on && acc.trl) acc.UpdateBasis(u->vcb.acc, u->vcb.acc_on, u->vcb.g_a, u->act_eq);
}

void LeabraUnitSpec::Compute_ActAdapt_Cycle_rate(LeabraUnit* u, LeabraNetwork* net) {
  leabra_steps::ActAdaptCycleRate(*this, u, net);
}

void LeabraUnitSpec::Compute_ActAdapt_Cycle_spike(LeabraUnit* u, LeabraNetwork* net) {
  if (!adapt.on) {
    u->adapt = 0.0f;
    return;
  }
  // The drift is scaled by dt.integ, but the jump added for a spike is not: a spike is one whole
  // event whatever the integration rate.
  float dad = adapt.Compute_dAdapt(u->v_m, e_rev.l, u->adapt) * dt.integ;
  if (u->act > 0.0f) dad += adapt.spike_gain;   // spiked this cycle
  u->adapt += dad;
}

void LeabraUnitSpec::Compute_ActAdapt_Trial_rate(LeabraUnit* u, LeabraNetwork* net) {
  if (!adapt.on) {
    u->adapt = 0.0f;
    return;
  }
  // one step of the rate-code update per trial, from the trial's final activation; the
  // interval counts trials here
  float dad = ((0.0f - u->act_eq) * adapt.vm_gain - u->adapt) * adapt.dt;
  // AtLeast1 guards the modulo against a zero interval. With interval 5 the gain is added on
  // trials 0, 5 and 10, while the depression below, which tests trial + 1, acts on trials 4 and 9.
  if (net->trial % AtLeast1(adapt.interval) == 0) dad += u->act_eq * adapt.spike_gain;
  u->adapt += dad;
}

void LeabraUnitSpec::Compute_Depress_Cycle(LeabraUnit* u, LeabraNetwork* net) { leabra_steps::DepressCycle(*this, u, net); }

void LeabraUnitSpec::Compute_Depress_Trial(LeabraUnit* u, LeabraNetwork* net) {
  if (!depress.on) {
    u->spk_amp = depress.max_amp;
    return;
  }
  if ((net->trial + 1) % AtLeast1(depress.interval) == 0)
    u->spk_amp += (depress.max_amp - u->spk_amp) * depress.rec - depress.depl * u->act;
  // Depletion can exceed what is left: amplitude 0.2, max_amp 1, rec 0.1, depl 0.5 and act 1 give
  // 0.2 + 0.08 - 0.5 = -0.22, held at 0.
  u->spk_amp = std::clamp(u->spk_amp, 0.0f, depress.max_amp);
}

float LeabraUnitSpec::Compute_MaxDa(LeabraUnit* u, LeabraNetwork* net) { return leabra_steps::MaxDa(*this, u, net); }

void LeabraUnitSpec::Compute_DaMod_PlusCont(LeabraUnit* u, LeabraNetwork* net) {
  if (net->phase != LeabraNetwork::PLUS_PHASE) {
    // Cleared outside the plus phase, so that modulation from an earlier plus phase does not
    // linger.
    u->vcb.g_h = u->vcb.g_a = 0.0f;
    return;
  }
  const float m = u->dav * da_mod.gain * u->act_m;
  if (u->dav > 0.0f) {
    u->vcb.g_h = m;
    u->vcb.g_a = 0.0f;
  } else {
    u->vcb.g_h = 0.0f;
    // The sign is turned because dav is not positive here: dav -0.5, gain 0.2 and act_m 0.8 give m
    // -0.08 and g_a 0.08.
    u->vcb.g_a = -m;
  }
}

void LeabraUnitSpec::Compute_DaMod_PlusPost(LeabraUnit* u, LeabraNetwork* net) {
  if (!da_mod.on || da_mod.mod != DaModSpec::PLUS_POST) return;
  const float m = da_mod.gain * u->dav * u->act_m;
  // Changes shrink towards the bounds 0 and 1. From act_p 0.6, m 0.2 adds 0.2 * 0.4 and gives
  // 0.68, while m -0.2 takes off 0.2 * 0.6 and gives 0.48.
  u->act_p += m > 0.0f ? m * (1.0f - u->act_p) : m * u->act_p;
  u->act_p = act_range.Clip(u->act_p);
}

void LeabraUnitSpec::Compute_ActTimeAvg(LeabraUnit* u, LeabraNetwork* net) {
  if (act.avg_dt > 0.0f) u->act_avg += (u->act_eq - u->act_avg) * act.avg_dt;
}

void LeabraUnitSpec::Compute_MidMinus(LeabraUnit* u, LeabraNetwork* net) { u->act_mid = u->act_eq; }

void LeabraUnitSpec::Compute_CycSynDep(LeabraUnit* u, LeabraNetwork* net, int thread_no) {
  for (int g = 0; g < u->send.size; ++g) {
    LeabraSendCons* sg = static_cast<LeabraSendCons*>(u->send.FastEl(g));
    if (sg->size <= 0 || !sg->prjn || sg->prjn->LayerLesioned()) continue;
    sg->Compute_CycSynDep(u, net);
  }
}
