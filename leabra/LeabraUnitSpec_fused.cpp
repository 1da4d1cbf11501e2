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

// units of one plain spec waiting for the second half of a step; a full block, or a unit of
// another plain spec, runs the second half (finish) first (a unit writes only itself, so the
// order of the halves across units changes nothing)
struct Block {
  static constexpr int kMax = 32;
  LeabraUnit* u[kMax];
  LeabraUnitSpec* spec = nullptr;
  int n = 0;
  template <class F> void Add(LeabraUnitSpec* s, LeabraUnit* un, F& finish) {
    if (s != spec || n == kMax) {
      finish();
      spec = s;
    }
    u[n++] = un;
  }
};

}  // namespace

void LeabraUnitSpec::Compute_NetinInteg_Range(void* ctx, int st, int ed, int thread_no) {
  // the thresholds of a block of units after their sums: the divisions then overlap instead
  // of ending each unit's chain (each threshold reads only its own unit)
  Block blk;
  auto thresholds = [&] {
    for (int j = 0; j < blk.n; ++j) blk.u[j]->i_thr = leabra_steps::IThresh(*blk.spec, blk.u[j]);
    blk.n = 0;
  };
  ForUnits(
      ctx, st, ed,
      [&](LeabraUnitSpec& s, LeabraUnit* u, LeabraNetwork* net) {
        if (leabra_steps::NetinIntegSums(s, u, net)) blk.Add(&s, u, thresholds);
      },
      [thread_no](Unit* u, LeabraNetwork* net) { static_cast<LeabraUnit*>(u)->Compute_NetinInteg(net, thread_no); });
  thresholds();
}

void LeabraUnitSpec::Compute_Act_Range(void* ctx, int st, int ed, int thread_no) {
  // the potentials of a block of units, then their activations: each unit's chain of
  // dependent steps is cut in two, and the halves of neighbouring units overlap
  Block blk;
  LeabraNetwork* net = static_cast<LeabraNetwork*>(ctx);
  auto acts = [&] {
    for (int j = 0; j < blk.n; ++j) leabra_steps::ActFmVmOn(*blk.spec, blk.u[j], net);
    blk.n = 0;
  };
  ForUnits(
      ctx, st, ed,
      [&](LeabraUnitSpec& s, LeabraUnit* u, LeabraNetwork* n) {
        if (leabra_steps::ActVm(s, u, n)) blk.Add(&s, u, acts);
      },
      [thread_no](Unit* u, LeabraNetwork* n) { u->Compute_Act(n, thread_no); });
  acts();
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
