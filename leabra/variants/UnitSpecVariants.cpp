// The simple Leabra unit-spec variants: layer-driven, linear and external-input-gated units.

#include "LayerActUnitSpec.h"
#include "LeabraExtOnlyUnitSpec.h"
#include "LeabraLinUnitSpec.h"

#include <algorithm>

#include "LeabraLayer.h"
#include "LeabraLayerSpec.h"
#include "LeabraNetwork.h"
#include "LeabraUnit.h"

// Sets up a linear unit whose activation is gain times net input, gives the integration step of a
// unit that is active only while a gate is open, and registers these two specs and a layer-driven
// one with the type system. Within a cycle the integration step turns the accumulated deltas into
// u->net, and the linear activation step reads u->net directly, with no membrane potential
// involved. Both add noise only once net->cycle has reached 0.
void LeabraLinUnitSpec::Initialize() {
  SetUnique("act_fun", true);
  SetUnique("act_range", true);
  SetUnique("clamp_range", true);
  SetUnique("act", true);
  act_fun = LINEAR;
  act_range.Set(0.0f, 20.0f);
  clamp_range.Set(clamp_range.min, 1.0f);
  act.gain = 2.0f;
}

// With gain 2, a net input of 0.3 gives 0.6, and against a previous act of 0.5 da becomes 0.1. A
// net input of 15 gives 30, which the default act_range cuts to 20.
void LeabraLinUnitSpec::Compute_ActFmVm(LeabraUnit* u, LeabraNetwork* net) {
  float a = act.gain * u->net;
  u->da = a - u->act;   // from the unclipped value, before noise
  if (noise_type == ACT_NOISE && noise.type != Random::NONE && net->cycle >= 0) a += Compute_Noise(u, net);
  a = std::max(act_range.min, std::min(act_range.max, a));
  // All three activation fields get the same value, so code reading act_eq or act_nd sees exactly
  // what act holds. They are set before the learning-rate step is called on the same unit.
  u->act_eq = u->act_nd = u->act = a;
  Compute_ActLrnFmVm_rate(u, net);
}

// Folds this cycle's deltas into the raw sums, builds a total from net_raw and the bias weight,
// lets the gate pass or zero that total, then moves u->net toward it. Units of a hard-clamped
// layer leave at once with their deltas untouched.
void LeabraExtOnlyUnitSpec::Compute_NetinInteg(LeabraUnit* u, LeabraNetwork* net, int thread_no) {
  const LeabraLayer* lay = net->LayerOfUnit(u);
  if (lay && lay->hard_clamped) return;
  const LeabraLayerSpec* ls = lay ? lay->GetLeabraLayerSpec() : nullptr;
  if (net->inhib_cons_used) {
    u->g_i_raw += u->g_i_delta;
    if (act_fun == SPIKE) {
      u->g_i_syn = std::max(u->g_i_raw, 0.0f);
      Compute_NetinInteg_Spike_i(u, net);
    } else {
      // The inhibitory conductance moves a dt.net fraction of the way to its raw sum and is
      // floored at zero; the spiking branch above takes the raw sum directly.
      u->g_i_syn = std::max(u->g_i_syn + dt.net * (u->g_i_raw - u->g_i_syn), 0.0f);
    }
  }
  u->net_raw += u->net_delta;
  // the deltas are in net_raw now: cleared here, so that an early return below cannot add
  // them a second time next cycle
  u->net_delta = 0.0f;
  u->g_i_delta = 0.0f;
  float tot = u->net_raw;
  // The bias joins before the gate is tested, so a closed gate drops it along with the net input.
  // The size and variable tests come first because a unit may have no bias connection to read.
  if (u->bias.size > 0 && u->bias.OwnCons() && u->bias.NConVars() > 0) tot += u->bias.OwnCn(0, BaseCons::WT) * u->bias_scale;
  const float thr = opt_thresh.send;
  // A unit flagged EXT is gated by its own input and also receives it. With a threshold of 0.1 and
  // gain 1, an ext of 0.05 zeroes the total, while 0.4 adds 0.4 to it.
  if (u->HasExtFlag(Unit::EXT)) {
    const float e = (ls ? ls->clamp.gain : 1.0f) * u->ext;
    if (e < thr) tot = 0.0f;
    else tot += e;
  } else {
    if (u->recv.size < 1) {
      net->QueueUnitError(u, this, "Compute_NetinInteg", "requires one recv projection!");
      return;
    }
    const RecvCons* rg = u->recv.FastEl(0);
    const int su_idx = rg->size > 0 ? rg->UnIdx(0) : -1;
    if (su_idx <= 0 || su_idx >= net->units_flat.size || !net->units_flat.FastEl(su_idx)) {
      net->QueueUnitError(u, this, "Compute_NetinInteg", "requires one unit in recv projection!");
      return;
    }
    const LeabraUnit* su = static_cast<LeabraUnit*>(net->units_flat.FastEl(su_idx));
    if (su->act_eq < thr) tot = 0.0f;   // the sender gates; it adds nothing
  }
  if (act_fun == SPIKE) {
    u->net = std::max(tot, 0.0f);
    Compute_NetinInteg_Spike_e(u, net);
  } else {
    // A closed gate makes the net input decay rather than vanish: with dt.net 0.5, a net of 0.4
    // and a total of 0 leave 0.2 this cycle and 0.1 the next.
    u->net = std::max(u->net + dt.net * (tot - u->net), 0.0f);
  }
  // Noise comes after the floor at zero, so a negative sample can take net below it. The threshold
  // conductance below is computed last.
  if (noise_type == NETIN_NOISE && noise.type != Random::NONE && net->cycle >= 0) u->net += Compute_Noise(u, net);
  u->i_thr = Compute_IThresh(u, net);
}

namespace {
const char* kUnitOpts = "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
                        "UAE_IN_PROGRAM EXPAND CAT_Leabra";
}

TA_TYPE_REG(LayerActUnitSpec, LeabraUnitSpec, "Layer-driven activation unit spec", kUnitOpts) {
  reg.Method(&LayerActUnitSpec::Compute_MaxDa, "Compute_MaxDa", "CAT_Activation",
             "maximum activation change: always 0, the layer spec sets the activations", {"u", "net"});
}
TA_TYPE_REG(LeabraLinUnitSpec, LeabraUnitSpec, "a pure linear unit (suitable for an AC unit spec unit)", kUnitOpts) {
  reg.Method(&LeabraLinUnitSpec::Compute_ActFmVm, "Compute_ActFmVm", "CAT_Activation",
             "compute the activation from the membrane potential (here: linear in the net input)", {"u", "net"});
}
TA_TYPE_REG(LeabraExtOnlyUnitSpec, LeabraUnitSpec,
            "only units with an above-threshold (opt_thresh.send) of ext input are allowed to get active -- soft "
            "clamping inputs provide a multiplicative mask on the input dynamics -- kind of a special form of "
            "sigma-pi unit -- useful e.g., for visual inputs computed by V2 layer, where network dynamics then "
            "operate to disambiguate, but cannot hallucinate -- if no ext input, uses first prjn, first con sending "
            "act",
            kUnitOpts) {
  reg.Method(&LeabraExtOnlyUnitSpec::Compute_NetinInteg, "Compute_NetinInteg", "CAT_Activation",
             "integrate the net input, gated by the external input or the first sender", {"u", "net", "thread_no"});
}
