// LeabraUnitSpec's fused passes: a cycle step over a range of flat units in one loop. A unit
// whose spec is exactly LeabraUnitSpec runs the step's body with its inner steps inlined,
// which on a small network saves most of the step (some ten virtual calls per unit and
// cycle); a unit of any other spec goes through that spec's own chain, unit by unit.

#include "LeabraUnitSteps.h"

namespace {

// plain(spec, unit, net) for the units of a plain spec, other(unit, net) for the rest, over
// flat units st + 1 .. ed that take unit calls
template <class Plain, class Other> void ForUnits(void* ctx, int st, int ed, Plain&& plain, Other&& other) {
  LeabraNetwork* net = static_cast<LeabraNetwork*>(ctx);
  Unit* const* flat = net->units_flat.Els();
  leabra_steps::PlainSpecOf plain_of;
  for (int i = st + 1; i <= ed; ++i) {
    Unit* un = flat[i];
    if (un->skips_unit_calls()) continue;
    if (LeabraUnitSpec* us = plain_of(un->GetUnitSpec())) plain(*us, static_cast<LeabraUnit*>(un), net);
    else other(un, net);
  }
}

}  // namespace

void LeabraUnitSpec::Compute_NetinInteg_Range(void* ctx, int st, int ed, int thread_no) {
  ForUnits(
      ctx, st, ed,
      [](LeabraUnitSpec& s, LeabraUnit* u, LeabraNetwork* net) { leabra_steps::NetinInteg<true>(s, u, net); },
      [thread_no](Unit* u, LeabraNetwork* net) { static_cast<LeabraUnit*>(u)->Compute_NetinInteg(net, thread_no); });
}

void LeabraUnitSpec::Compute_Act_Range(void* ctx, int st, int ed, int thread_no) {
  ForUnits(
      ctx, st, ed, [](LeabraUnitSpec& s, LeabraUnit* u, LeabraNetwork* net) { leabra_steps::Act<true>(s, u, net); },
      [thread_no](Unit* u, LeabraNetwork* net) { u->Compute_Act(net, thread_no); });
}

void LeabraUnitSpec::Send_NetinDelta_Post_Range(void* ctx, int st, int ed, int thread_no) {
  ForUnits(
      ctx, st, ed, [](LeabraUnitSpec&, LeabraUnit* u, LeabraNetwork* net) { leabra_steps::NetinPost(u, net); },
      [thread_no](Unit* u, LeabraNetwork* net) { static_cast<LeabraUnit*>(u)->Send_NetinDelta_Post(net, thread_no); });
}

void LeabraUnitSpec::Compute_SRAvg_Range(void* ctx, int st, int ed, int thread_no) {
  ForUnits(
      ctx, st, ed, [](LeabraUnitSpec& s, LeabraUnit* u, LeabraNetwork* net) { leabra_steps::SRAvg(s, u, net); },
      [thread_no](Unit* u, LeabraNetwork* net) { static_cast<LeabraUnit*>(u)->Compute_SRAvg(net, thread_no); });
}
