/*
 * Holds the network-level side of a Leabra simulation: default settings and their repair after an
 * edit, the switch between learning rules, and the cycle steps that move net input and inhibition
 * through layers and units. A cycle's send writes into one row per thread task; FoldNetinRows adds
 * the rows into netin_sum, and the post step then works on the receivers. These buffers follow the
 * unit count, the task count and the NETIN_PER_PRJN flag, so a change in one of them has to pass
 * through SizeNetinRows before the next send. Layer steps go through ForLeabraLayers, which hands
 * each layer and its spec to the spec's own method. The long block at the end registers types,
 * members and methods by name.
 */
#include "LeabraNetwork.h"

#include <algorithm>

#include "DataTable.h"
#include "MTRnd.h"
#include "LeabraCon.h"
#include "LeabraConSpec.h"
#include "LeabraLayer.h"
#include "LeabraLayerSpec.h"
#include "LeabraPrjn.h"
#include "LeabraRecvCons.h"
#include "LeabraSendCons.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"
#include "Projection.h"
#include "taMisc.h"
#include "taProject.h"

// Sets the state of a fresh network. The continuous-time rule is the default, while the settling
// limits further down (15, 35 and 60 cycles) are the same numbers SetLearnRule writes for
// LEABRA_CHL. A field added to the class needs a value here and, if it is a setting or a
// statistic, a line in Copy_ as well.
void LeabraNetwork::Initialize() {
  layers.SetBaseType(LeabraLayer::StatTypeDef());
  learn_rule = CTLEABRA_XCAL;
  // the continuous-time rule times its phases from the start, as every edit and every reload
  // of the network does (a network trained before any edit ran otherwise on cycle_max and
  // settled differently once reopened)
  ct_time.use = true;
  ti_mode = false;
  phase_order = MINUS_PLUS;
  no_plus_test = true;
  sequence_init = DO_NOTHING;
  phase = MINUS_PHASE;
  nothing_phase = false;
  phase_no = 0;
  phase_max = 2;
  ct_cycle = 0;
  time_inc = 1.0f;
  cycle_max = 60;
  mid_minus_cycle = -1;
  min_cycles = 15;
  min_cycles_phase2 = 35;
  // Stays off until the connection specs ask for it: SetCurLrate derives it, so a value set by
  // hand does not last.
  dwt_norm_enabled = false;
  thread_flags = TF_ALL;
  minus_cycles = 0.0f;
  avg_cycles = 0.0f;
  avg_cycles_sum = 0.0f;
  avg_cycles_n = 0;
  minus_output_name = "";
  send_pct = 0.0f;
  send_pct_n = 0;
  send_pct_tot = 0;
  avg_send_pct = 0.0f;
  avg_send_pct_sum = 0.0f;
  avg_send_pct_n = 0;
  // -1 doubles as the mark for "not set for settling": under LEABRA_CHL, UpdateAfterEdit_impl
  // replaces exactly this value by 0.005 and leaves any other value alone.
  maxda_stopcrit = -1.0f;
  maxda = 0.0f;
  trg_max_act_stopcrit = 1.0f;
  trg_max_act = 0.0f;
  ext_rew = 0.0f;
  ext_rew_avail = false;
  norew_val = 0.5f;
  avg_ext_rew = 0.0f;
  pvlv_pvi = 0.0f;
  pvlv_pvr = 0.0f;
  pvlv_lve = 0.0f;
  pvlv_lvi = 0.0f;
  pvlv_nv = 0.0f;
  pvlv_dav = 0.0f;
  pvlv_tonic_da = 0.0f;
  pvlv_sev = 0.0f;
  pv_detected = false;
  avg_ext_rew_sum = 0.0f;
  avg_ext_rew_n = 0;
  off_errs = true;
  on_errs = true;
  unlearnable_trial = false;
  norm_err = 0.0f;
  // The averages that begin at 1 are not the ratio of their sum and count, which both begin at 0;
  // the 1 is a starting value that stands until an average is computed.
  avg_norm_err = 1.0f;
  avg_norm_err_sum = 0.0f;
  avg_norm_err_n = 0;
  // A cosine cannot be smaller than -1, so this threshold never holds learning back; the gate
  // works only once it is raised above -1.
  cos_err_lrn_thr = -1.0f;
  cos_err = 0.0f;
  cos_err_prv = 0.0f;
  cos_err_vs_prv = 0.0f;
  avg_cos_err = 1.0f;
  avg_cos_err_sum = 0.0f;
  avg_cos_err_n = 0;
  avg_cos_err_prv = 1.0f;
  avg_cos_err_prv_sum = 0.0f;
  avg_cos_err_vs_prv = 1.0f;
  avg_cos_err_vs_prv_sum = 0.0f;
  cos_diff_on = false;
  cos_diff_auto = false;
  cos_diff = 0.0f;
  avg_cos_diff = 1.0f;
  avg_cos_diff_sum = 0.0f;
  avg_cos_diff_n = 0;
  avg_act_diff = 0.0f;
  avg_avg_act_diff = 0.0f;
  avg_avg_act_diff_sum = 0.0f;
  avg_avg_act_diff_n = 0;
  trial_cos_diff = 0.0f;
  avg_trial_cos_diff = 1.0f;
  avg_trial_cos_diff_sum = 0.0f;
  avg_trial_cos_diff_n = 0;
  inhib_cons_used = false;
  init_netins_cycle_stat = false;
  dwt_norm_pending = false;
  cos_diff_auto_pending = false;
  // -1 means that no rule has been recorded yet. The first UpdateAfterEdit_impl then only records
  // the rule and does not call SetLearnRule, which would overwrite settings such as min_cycles or
  // ct_sravg.interval that were set or loaded before it.
  prv_learn_rule = -1;
}

// Copies the settings, counters and statistics declared at this level. The net input buffers,
// unit_lay and the unit random state are left out, because they are sized by the units of the
// network that owns them and are made by its own build and Init_Weights. The two pending flags and
// prv_learn_rule also keep the target's values.
void LeabraNetwork::Copy_(const LeabraNetwork& cp) {
  // Because prv_learn_rule is not copied along, a target that had already recorded another rule
  // sees a change at its next UpdateAfterEdit_impl and runs SetLearnRule, which resets the
  // rule-dependent settings copied below.
  learn_rule = cp.learn_rule;
  ti_mode = cp.ti_mode;
  phase_order = cp.phase_order;
  no_plus_test = cp.no_plus_test;
  sequence_init = cp.sequence_init;
  phase = cp.phase;
  nothing_phase = cp.nothing_phase;
  phase_no = cp.phase_no;
  phase_max = cp.phase_max;
  ct_cycle = cp.ct_cycle;
  time_inc = cp.time_inc;
  cycle_max = cp.cycle_max;
  mid_minus_cycle = cp.mid_minus_cycle;
  min_cycles = cp.min_cycles;
  min_cycles_phase2 = cp.min_cycles_phase2;
  dwt_norm_enabled = cp.dwt_norm_enabled;
  ct_time = cp.ct_time;
  ct_sravg = cp.ct_sravg;
  ct_sin_i = cp.ct_sin_i;
  ct_fin_i = cp.ct_fin_i;
  sravg_vals = cp.sravg_vals;
  ct_lrn_trig = cp.ct_lrn_trig;
  lrn_trig = cp.lrn_trig;
  thread_flags = cp.thread_flags;
  minus_cycles = cp.minus_cycles;
  avg_cycles = cp.avg_cycles;
  avg_cycles_sum = cp.avg_cycles_sum;
  avg_cycles_n = cp.avg_cycles_n;
  minus_output_name = cp.minus_output_name;
  net_misc = cp.net_misc;
  send_pct = cp.send_pct;
  send_pct_n = cp.send_pct_n;
  send_pct_tot = cp.send_pct_tot;
  avg_send_pct = cp.avg_send_pct;
  avg_send_pct_sum = cp.avg_send_pct_sum;
  avg_send_pct_n = cp.avg_send_pct_n;
  maxda_stopcrit = cp.maxda_stopcrit;
  maxda = cp.maxda;
  trg_max_act_stopcrit = cp.trg_max_act_stopcrit;
  trg_max_act = cp.trg_max_act;
  ext_rew = cp.ext_rew;
  ext_rew_avail = cp.ext_rew_avail;
  norew_val = cp.norew_val;
  avg_ext_rew = cp.avg_ext_rew;
  pvlv_pvi = cp.pvlv_pvi;
  pvlv_pvr = cp.pvlv_pvr;
  pvlv_lve = cp.pvlv_lve;
  pvlv_lvi = cp.pvlv_lvi;
  pvlv_nv = cp.pvlv_nv;
  pvlv_dav = cp.pvlv_dav;
  pvlv_tonic_da = cp.pvlv_tonic_da;
  pvlv_sev = cp.pvlv_sev;
  pv_detected = cp.pv_detected;
  avg_ext_rew_sum = cp.avg_ext_rew_sum;
  avg_ext_rew_n = cp.avg_ext_rew_n;
  off_errs = cp.off_errs;
  on_errs = cp.on_errs;
  unlearnable_trial = cp.unlearnable_trial;
  norm_err = cp.norm_err;
  avg_norm_err = cp.avg_norm_err;
  avg_norm_err_sum = cp.avg_norm_err_sum;
  avg_norm_err_n = cp.avg_norm_err_n;
  cos_err_lrn_thr = cp.cos_err_lrn_thr;
  cos_err = cp.cos_err;
  cos_err_prv = cp.cos_err_prv;
  cos_err_vs_prv = cp.cos_err_vs_prv;
  avg_cos_err = cp.avg_cos_err;
  avg_cos_err_sum = cp.avg_cos_err_sum;
  avg_cos_err_n = cp.avg_cos_err_n;
  avg_cos_err_prv = cp.avg_cos_err_prv;
  avg_cos_err_prv_sum = cp.avg_cos_err_prv_sum;
  avg_cos_err_vs_prv = cp.avg_cos_err_vs_prv;
  avg_cos_err_vs_prv_sum = cp.avg_cos_err_vs_prv_sum;
  cos_diff_on = cp.cos_diff_on;
  cos_diff_auto = cp.cos_diff_auto;
  cos_diff = cp.cos_diff;
  avg_cos_diff = cp.avg_cos_diff;
  avg_cos_diff_sum = cp.avg_cos_diff_sum;
  avg_cos_diff_n = cp.avg_cos_diff_n;
  avg_act_diff = cp.avg_act_diff;
  avg_avg_act_diff = cp.avg_avg_act_diff;
  avg_avg_act_diff_sum = cp.avg_avg_act_diff_sum;
  avg_avg_act_diff_n = cp.avg_avg_act_diff_n;
  trial_cos_diff = cp.trial_cos_diff;
  avg_trial_cos_diff = cp.avg_trial_cos_diff;
  avg_trial_cos_diff_sum = cp.avg_trial_cos_diff_sum;
  avg_trial_cos_diff_n = cp.avg_trial_cos_diff_n;
  inhib_cons_used = cp.inhib_cons_used;
  init_netins_cycle_stat = cp.init_netins_cycle_stat;
}

// Brings the settings back into a consistent state after an edit or a load. The order matters:
// ct_time is updated before ct_sravg is compared with it, and the change of rule is handled last,
// so that SetLearnRule has the final word on the settings it owns.
void LeabraNetwork::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // Under LEABRA_CHL only the -1 mark is replaced, so a criterion chosen by the user, say 0.01,
  // survives every edit. Under the other rules the value is forced to -1 and ct_time.use to true
  // each time, whatever was entered.
  if (learn_rule == LEABRA_CHL) {
    if (maxda_stopcrit == -1.0f) maxda_stopcrit = 0.005f;
  } else {
    ct_time.use = true;
    maxda_stopcrit = -1.0f;
  }
  ct_time.UpdateAfterEdit_NoGui();
  ct_lrn_trig.UpdateAfterEdit_NoGui();
  // The start of the plus-phase averaging has to lie inside the plus phase. With ct_time.plus at
  // 20, a plus_s_st of 19 is accepted, while 20 or more is reported and becomes 18. The test must
  // follow ct_time's own update, since that may have changed plus.
  if (TestWarning(ct_sravg.plus_s_st >= ct_time.plus, "UAE",
                  "ct_sravg.plus_s_st is higher than ct_time.plus (# of cycles in plus phase)just set it to plus-2")) {
    ct_sravg.plus_s_st = ct_time.plus - 2;
  }
  // The flags select which kinds of wrong unit norm_err counts: wrongly off, wrongly on, or both.
  // With neither, the error would be zero for every output, so both are switched back on and the
  // user is told.
  if (TestWarning(!off_errs && !on_errs, "UAE",
                  "can't have both off_errs and on_errs be off (no err would be computed at all) -- turned both "
                  "back on")) {
    off_errs = true;
    on_errs = true;
  }
  // counted intervals divide cycle counters: a zero would stop the run with a division fault
  if (TestWarning(ct_sravg.interval < 1, "UAE", "ct_sravg.interval must be at least 1 -- set to 1")) {
    ct_sravg.interval = 1;
  }
  // The same lower bound as for the averaging interval. The check runs whether or not cyc_syn_dep
  // is on, so the switch can be turned on later without meeting a zero.
  if (TestWarning(net_misc.syn_dep_int < 1, "UAE", "net_misc.syn_dep_int must be at least 1 -- set to 1")) {
    net_misc.syn_dep_int = 1;
  }
  // Runs only on a real change from a recorded rule. Repeated edits under one rule therefore keep
  // hand-tuned cycle limits, while a switch, for example from 0 (CTLEABRA_XCAL) to 1 (LEABRA_CHL),
  // resets them once.
  if (prv_learn_rule != -1 && prv_learn_rule != (int)learn_rule) SetLearnRule();
  // Recorded after the comparison; storing it earlier would make the two values equal and hide
  // every change.
  prv_learn_rule = (int)learn_rule;
}

// Walks the spec tree: the leaf loop covers the group, and the recursion goes down into the
// children of each spec. A null group ends the walk at once.
void LeabraNetwork::SetLearnRule_ConSpecs(BaseSpec_Group* spec_group) {
  if (!spec_group) return;
  FOREACH_LEAF(BaseSpec, bs, *spec_group) {
    // A spec that is not a connection spec gives a null from dynamic_cast, and one that is not a
    // Leabra connection spec gives a null from FromSpec; both are passed over.
    if (LeabraConSpec* cs = LeabraConSpec::FromSpec(dynamic_cast<ConSpec*>(bs))) cs->SetLearnRule(this);
    // Outside the test above on purpose: a spec that is skipped itself may still have Leabra
    // connection specs among its children, and these have to get the rule too.
    SetLearnRule_ConSpecs(&bs->children);
  }
}

// Applies learn_rule to everything that depends on it. The network's own settings are written
// first, because the connection and layer specs receive this network as an argument and can then
// read values that already fit the new rule. It overwrites hand-set cycle limits and stopping
// criteria, which is why UpdateAfterEdit_impl calls it only when the rule has changed.
void LeabraNetwork::SetLearnRule() {
  if (learn_rule == LEABRA_CHL) {
    // Only this phase order is changed; any other choice, such as PLUS_MINUS, is kept under
    // LEABRA_CHL.
    if (phase_order == MINUS_PLUS_NOTHING) phase_order = MINUS_PLUS;
    maxda_stopcrit = 0.005f;
    min_cycles = 15;
    min_cycles_phase2 = 35;
    cycle_max = 60;
    ct_time.use = false;
  } else {
    maxda_stopcrit = -1.0f;
    ct_time.use = true;
    // CTLEABRA_CAL takes its send-receive averages every 5 cycles, the two XCAL rules on every
    // cycle. Both values satisfy the minimum of 1 that UpdateAfterEdit_impl enforces.
    ct_sravg.interval = learn_rule == CTLEABRA_CAL ? 5 : 1;
    // Zero removes the lower limits on settling, since the continuous-time rules take the length
    // of each phase from ct_time.
    min_cycles = 0;
    min_cycles_phase2 = 0;
  }
  SetLearnRule_ConSpecs(&specs);
  // lesioned layers too: their specs are shared with live ones and stay consistent
  FOREACH_LEAF(Layer, l, layers) {
    if (!l->InheritsFrom(LeabraLayer::StatTypeDef())) continue;
    LeabraLayer* lay = static_cast<LeabraLayer*>(l);
    // Called once per layer, so a spec shared by three layers is updated three times, each time
    // with a different layer. An implementation has to give the same result when it is repeated.
    if (LeabraLayerSpec* ls = lay->GetLeabraLayerSpec()) ls->SetLearnRule(lay, this);
  }
}

// Recomputes inhib_cons_used from scratch: it is cleared here, and each Leabra projection's own
// check is given the network so that it can raise it. It runs at every build and again at the
// start of every send, so it has to stay cheap and must not depend on the earlier value of the
// flag.
void LeabraNetwork::CheckInhibCons() {
  inhib_cons_used = false;
  FOREACH_LEAF(Layer, lay, layers) {
    for (int i = 0; i < lay->projections.size; ++i) {
      Projection* p = lay->projections.FastEl(i);
      if (p->InheritsFrom(LeabraPrjn::StatTypeDef())) static_cast<LeabraPrjn*>(p)->CheckInhibCons(this);
    }
  }
  // NETIN_PER_PRJN is only ever turned on here. If the last inhibitory spec goes away, the flag
  // and the wider buffers stay as they are. Once the flag is set, the later calls in each cycle
  // skip this block.
  if (inhib_cons_used && !NetinPerPrjn()) {
    // inhibitory sends must reach the receivers per projection, whatever thread sends them
    SetNetFlag(NETIN_PER_PRJN);
    // Rows that already exist have the layout without projections and must be rebuilt at once.
    // Before the first build there are none, and BuildUnits_Threads sizes them itself after the
    // units are laid out.
    if (netin_units_ > 0) SizeNetinRows();
  }
}

// Gives every thread task a row of its own for each projection slot, so that tasks can add to the
// same receiver without locks. With 100 entries in units_flat, 4 tasks and 3 projection slots,
// netin_fix gets 4 * 3 * 100 = 1200 entries and netin_sum 300; without NETIN_PER_PRJN these are
// 400 and 100. All contents are zeroed, so sums that have not been posted yet are lost.
void LeabraNetwork::SizeNetinRows() {
  const int n = units_flat.size;
  // Both counts are at least 1, so a network without worker threads or projections still has one
  // usable row.
  const int t = std::max(1, NThreadTasks());
  const int p = NetinPerPrjn() ? std::max(1, max_prjns) : 1;
  netin_units_ = n;
  // With no units there are no rows. FoldNetinRows tests for this and returns early, and both
  // vectors below become empty.
  netin_rows_ = n > 0 ? t : 0;
  netin_prjns_ = p;
  // The cast on the first factor makes the whole product size_t; a plain int product could
  // overflow with many units, projections and tasks.
  netin_fix.assign((size_t)netin_rows_ * p * n, 0);
  netin_sum.assign((size_t)p * n, 0);
  // The float matrix has the unit as its first dimension, then the projection if there is one, and
  // the task last. NetinFloatRow relies on this order, so the two have to be changed together.
  // With no units the matrix keeps its old shape.
  if (n > 0) {
    if (NetinPerPrjn()) send_netin_tmp.SetGeom(3, n, p, t);
    else send_netin_tmp.SetGeom(2, n, t);
    send_netin_tmp.InitVals(0.0f);
  }
}

// A unit-by-unit post over every task's row would have the tasks clear neighbouring entries
// of each row's cache lines; by ranges of units each line is one task's, and the sums
// vectorise. A total the post does not take (a lesioned receiver's) stays for a later cycle,
// as it did in the rows.
void LeabraNetwork::FoldNetinRange(void* ctx, int st, int ed, int) {
  // The pool takes a plain function with a context pointer, so the network arrives as ctx. The
  // pointer must be the one FoldNetinRows passes, since the cast does not check it.
  LeabraNetwork* net = static_cast<LeabraNetwork*>(ctx);
  // a send on the calling thread wrote row 0 only (the other rows are clear)
  const int T = net->netin_sent_threaded ? net->netin_rows_ : std::min(1, net->netin_rows_);
  // Without per-projection input there is a single block of sums and this loop runs once.
  const int P = net->NetinPerPrjn() ? net->netin_prjns_ : 1;
  for (int p = 0; p < P; ++p) {
    // Block p of the sums begins at p * netin_units_ and is indexed by flat unit number.
    // __restrict is a promise that the sums and the rows do not overlap, which holds because they
    // live in two separate vectors.
    int64_t* __restrict sum = net->netin_sum.data() + (size_t)p * net->netin_units_;
    for (int t = 0; t < T; ++t) {
      int64_t* __restrict row = net->NetinFixRow(t, p);
      for (int fi = st; fi < ed; ++fi) {
        // Adds to what is there instead of storing, which is what lets an untaken total last into
        // a later cycle. If three tasks left 5, 0 and 7 for a unit and its sum is 0, the result is
        // 12. The integers add exactly, so the order and number of tasks cannot change the total,
        // as they could with floats.
        sum[fi] += row[fi];
        // Cleared in the same pass while the entry is in cache. The next send adds to these rows,
        // so a value left behind would be counted twice.
        row[fi] = 0;
      }
    }
  }
}

// Merges the task rows into netin_sum, split into ranges of units that may run on several threads.
// It has to run after all sends of the cycle have ended and before the post step, since it clears
// the rows it reads.
void LeabraNetwork::FoldNetinRows(float lvl) {
  const int P = NetinPerPrjn() ? netin_prjns_ : 1;
  // Unlike assign, resize keeps the totals already present and fills only new entries with zero.
  // It comes before the early return, so the vector has the right length even when there is
  // nothing to fold.
  netin_sum.resize((size_t)P * netin_units_, 0);
  if (netin_units_ <= 0 || netin_rows_ <= 0 || netin_fix.empty()) return;
  // The estimated number of additions, which helps the pool decide how to split the work. 3
  // projections, 1000 units and 4 rows give 12000; after a send on the calling thread only row 0
  // counts, which gives 3000. The first factor is a double, so the product cannot overflow an int.
  const double work = (double)P * netin_units_ * (netin_sent_threaded ? netin_rows_ : 1);
  threads.RunRangesStep(&LeabraNetwork::FoldNetinRange, this, netin_units_, 512, fold_cost_, work, lvl);
  netin_folded = true;
}

// Returns the entry of unit 0 in the float row of one task and projection, or null when the matrix
// does not have the shape the request needs. Callers must test the result. The pointer should not
// be kept across a call to SizeNetinRows, which may give the matrix a new shape.
float* LeabraNetwork::NetinFloatRow(int task, int prjn) {
  float_Matrix& m = send_netin_tmp;
  if (NetinPerPrjn()) {
    // The dimension count is tested first, because the later tests read dimensions that exist only
    // in the per-projection layout. A matrix sized before units were added is refused as well, so
    // a caller can index up to units_flat.size without running past the end.
    if (m.dims() != 3 || task < 0 || task >= m.dim(2) || prjn < 0 || prjn >= m.dim(1) || m.dim(0) < units_flat.size)
      return nullptr;
    return &m.FastEl3d(0, prjn, task);
  }
  // Without the per-projection layout there is just one slot, so only projection 0 is valid and
  // the task is the second dimension.
  if (m.dims() != 2 || task < 0 || task >= m.dim(1) || prjn != 0 || m.dim(0) < units_flat.size) return nullptr;
  return &m.FastEl2d(0, task);
}

// Starts a run afresh: new random streams for the units, new weights, and averaging and
// learning-trigger state back at its starting values. The seed is drawn before the inherited call,
// so these draws come ahead of any the weight initialization makes, and moving them would change
// the weights of a seeded run.
void LeabraNetwork::Init_Weights() {
  // the unit stream restarts from the default generator, so a seeded run repeats its draws
  rnd_seed = ((uint64_t)MTRnd::GenRandInt32() << 32) | MTRnd::GenRandInt32();
  rnd_step = 0;
  // One counter per unit, all at zero, so every unit starts its own stream from the beginning. The
  // test keeps a negative size from turning into a huge unsigned count.
  unit_rnd_ctr.assign(units_flat.size > 0 ? units_flat.size : 0, 0);
  // The marks must be in place while the inherited initialization runs and be gone afterwards, so
  // these three calls belong together in this order.
  MarkInitOnSenders();
  inherited::Init_Weights();
  ClearInitOnSenders();   // also after a failed configuration check
  // also after a failed configuration check
  sravg_vals.InitVals();
  // All four running averages start from the same value, so differences between them begin at
  // zero. This agrees with davg_smd, which is set to 0 on the next line.
  lrn_trig.davg = lrn_trig.davg_s = lrn_trig.davg_m = lrn_trig.davg_l = ct_lrn_trig.davg_l_init;
  lrn_trig.davg_smd = 0.0f;
  lrn_trig.davg_max = ct_lrn_trig.davg_max_init;
  lrn_trig.cyc_fm_inc = lrn_trig.cyc_fm_dec = 0;
  lrn_trig.loc_max = lrn_trig.lrn_max = lrn_trig.lrn_trig = 0.0f;
  lrn_trig.lrn = 0;
}

// Builds the null unit once; later calls find it and return, so a rebuild keeps the same object.
// It is created as a LeabraUnit, and OwnPointer stores it in null_unit with this network as its
// owner.
void LeabraNetwork::BuildNullUnit() {
  if (null_unit) return;
  Unit* nu = new LeabraUnit;
  taBase::OwnPointer(&null_unit, nu, this);
}

// Wraps the inherited build. The check for inhibitory connections comes first, so that
// NETIN_PER_PRJN is already right while units are laid out; the rows come after it, because their
// size is taken from the units_flat list that the build fills. The table from flat index to layer
// is made last for the same reason.
void LeabraNetwork::BuildUnits_Threads() {
  CheckInhibCons();
  inherited::BuildUnits_Threads();
  SizeNetinRows();
  unit_lay.assign(units_flat.size > 0 ? units_flat.size : 0, nullptr);
  FOREACH_LEAF(Layer, l, layers) {
    // Units of lesioned layers and of layers that are not Leabra layers keep the null entry
    // assigned above, so code that reads unit_lay must expect null.
    if (l->lesioned() || !l->InheritsFrom(LeabraLayer::StatTypeDef())) continue;
    for (int i = 0; i < l->units.leaves; ++i) {
      // A layer's units take consecutive places in the flat list: with units_flat_idx 11 and 5
      // units, entries 11 to 15 point to that layer.
      const int fi = l->units_flat_idx + i;
      // Index 0 is left null, in line with the unit loops in Compute_NetinScale, which start at 1.
      // The upper test keeps a layer whose index does not fit the current list from writing
      // outside the table.
      if (fi > 0 && fi < (int)unit_lay.size()) unit_lay[fi] = static_cast<LeabraLayer*>(l);
    }
  }
}

// Finds the layer through the unit's owner instead of the unit_lay table, so it works without a
// built table. The result is null if the unit has no layer or the layer is of another type. A unit
// in a lesioned layer does get its layer here, whereas its table entry is null.
LeabraLayer* LeabraNetwork::LayerOfUnit_slow(const Unit* u) {
  Layer* l = u->own_lay();
  return l && l->InheritsFrom(LeabraLayer::StatTypeDef()) ? static_cast<LeabraLayer*>(l) : nullptr;
}

// The layer holds the state and the spec holds the parameters and the method, which is why both
// are passed on along with the network. The other layer steps here follow the same pattern.
void LeabraNetwork::Compute_Active_K() {
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->Compute_Active_K(lay, this); });
}

void LeabraNetwork::Compute_NetinStats() {
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->Compute_NetinStats(lay, this); });
}

// Works in two stages. Every layer first computes its own inhibition, then layers that share
// inhibition within a group are raised to the group's level. The second stage cannot be merged
// into the first, because it needs the finished g_i of every layer in a group.
void LeabraNetwork::Compute_Inhib() {
  bool pool = false;
  ForLeabraLayers([this, &pool](LeabraLayer* lay, LeabraLayerSpec* ls) {
    ls->Compute_Inhib(lay, this);
    // Remembers whether at least one spec shares inhibition, so that networks without sharing skip
    // the second stage altogether.
    pool = pool || ls->lay_gp_inhib.on;
  });
  if (pool && layers.gp.size > 0) Compute_Inhib_LayGps();
}

// Takes the largest scaled g_i of a group and uses it as a floor for each sharing layer. With g_i
// of 0.8 and 0.3 and gp_g of 0.5 in both specs, the candidates are 0.4 and 0.15 and the pooled
// value is 0.4: the first layer stays at 0.8, the second rises from 0.3 to 0.4.
void LeabraNetwork::Compute_Inhib_LayGps() {
  // only the layers held directly in each first-level sub-group share their inhibition
  for (int g = 0; g < layers.gp.size; ++g) {
    Layer_Group* lg = static_cast<Layer_Group*>(layers.gp.FastEl(g));
    // Decides who takes part: a live Leabra layer whose spec has sharing on. Both loops below use
    // this one test, so the layers that contribute to the pool are the same ones that receive it,
    // and the spec needs no further null check there.
    auto pooled_layer = [](Layer* l) -> LeabraLayer* {
      if (l->lesioned() || !l->InheritsFrom(LeabraLayer::StatTypeDef())) return nullptr;
      LeabraLayer* lay = static_cast<LeabraLayer*>(l);
      LeabraLayerSpec* ls = lay->GetLeabraLayerSpec();
      return ls && ls->lay_gp_inhib.on ? lay : nullptr;
    };
    float pooled = 0.0f;
    // The maximum is found in full before any layer is changed. Updating g_i in the same loop
    // would let a raised value feed into the pool and make the result depend on the order of the
    // layers.
    for (int i = 0; i < lg->size; ++i) {
      if (LeabraLayer* lay = pooled_layer(lg->FastEl(i)))
        pooled = std::max(pooled, lay->i_val.g_i * lay->GetLeabraLayerSpec()->lay_gp_inhib.gp_g);
    }
    // With nothing positive to share the group is left alone; gp_g_i then keeps whatever value it
    // had.
    if (!(pooled > 0.0f)) continue;
    for (int i = 0; i < lg->size; ++i) {
      LeabraLayer* lay = pooled_layer(lg->FastEl(i));
      if (!lay) continue;
      lay->i_val.gp_g_i = pooled;
      lay->i_val.g_i = std::max(pooled, lay->i_val.g_i);
      // The unit groups of a layer take part in its inhibition, so they have to be brought into
      // line again after the layer's g_i may have risen.
      if (lay->unit_groups) lay->GetLeabraLayerSpec()->Compute_LayInhibToGps(lay, this);
    }
  }
}

// Hands the inhibition over to the units. It belongs after Compute_Inhib, since g_i can still rise
// there while groups are pooled.
void LeabraNetwork::Compute_ApplyInhib() {
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->Compute_ApplyInhib(lay, this); });
}

void LeabraNetwork::AdaptKWTAPt() {
  ForLeabraLayers([this](LeabraLayer* lay, LeabraLayerSpec* ls) { ls->AdaptKWTAPt(lay, this); });
}

// Makes new projections use the Leabra connection classes. The inherited call comes first so that
// its defaults are replaced by the ones set here; in the opposite order the base types would win.
void LeabraNetwork::SetProjectionDefaultTypes(Projection* prjn) {
  inherited::SetProjectionDefaultTypes(prjn);
  if (!prjn) return;
  prjn->con_type = LeabraCon::StatTypeDef();
  prjn->recvcons_type = LeabraRecvCons::StatTypeDef();
  prjn->sendcons_type = LeabraSendCons::StatTypeDef();
  prjn->con_spec.SetBaseType(LeabraConSpec::StatTypeDef());
}

// Runs the sending half of a cycle: check the buffers, send, count the senders, fold the rows,
// post to the receivers. Each stage uses what the one before it left, so the order is fixed. The
// result does not depend on whether the flat plan or the unit-by-unit route did the sending, as
// far as the later stages are concerned: both leave their input in the rows and record whether
// threads were used.
void LeabraNetwork::Send_NetinDelta() {
  // a spec made inhibitory since the last build (a member set without an edit) is caught
  // here: one look at each projection per cycle
  CheckInhibCons();
  // a thread count changed since the build needs as many rows as tasks
  if (netin_units_ != units_flat.size || netin_rows_ != std::max(1, NThreadTasks())) SizeNetinRows();
  // Every mark is cleared before the send. 0 means the unit was not a possible sender, any other
  // value that it could have sent, and 2 that it did.
  sent_flags.assign(units_flat.size > 0 ? units_flat.size : 0, 0);
  const float lvl = (thread_flags & NETIN) ? 1.0f : -1.0f;   // below every threshold: calling thread
  bool sent_threaded = false;
  // The flat plan is tried only when it is enabled, and it may decline by returning false; the
  // units are then asked one by one.
  if (send_flat && send_plan.Send(this, lvl, sent_threaded)) {
    netin_sent_threaded = sent_threaded;
  } else {
    // The cast picks the overload that takes a network and a thread number, since the method name
    // alone would be ambiguous.
    UnitCallMeth send(static_cast<void (Unit::*)(Network*, int)>(&LeabraUnit::Send_NetinDelta));
    threads.RunStep(&send, lvl, false, false);
    // FoldNetinRange reads this to choose between all rows and row 0 only. If it said false after
    // a threaded send, the input in the other rows would be missed in this cycle.
    netin_sent_threaded = threads.using_threads;
  }
  // counted on the calling thread from the units' own marks: the same for any thread count
  send_pct_n = send_pct_tot = 0;
  for (uint8_t f : sent_flags) {
    // Marks of 0, 1, 2 and 2 give a total of 3 possible senders and 2 that sent, so send_pct
    // becomes 2 / 3, about 0.67.
    send_pct_tot += f != 0;
    send_pct_n += f == 2;
  }
  // Only the integer rows need folding. It must come before the post step, which picks up the
  // totals.
  if (netin_fixed) FoldNetinRows(lvl);
  UnitCallMeth post(static_cast<void (Unit::*)(Network*, int)>(&LeabraUnit::Send_NetinDelta_Post));
  threads.RunStep(&post, lvl, false, false, &LeabraUnitSpec::Send_NetinDelta_Post_Range);
  // The flag holds only from the fold to the end of the post step. Left on, it would present the
  // old sums as those of the next cycle before its rows had been folded.
  netin_folded = false;
  // Guards the division; in a cycle without possible senders send_pct keeps its previous value.
  if (send_pct_tot > 0) send_pct = (float)send_pct_n / (float)send_pct_tot;
}

// Integrates the input of every unit after the send has been posted. The NETIN_INTEG bit decides
// between worker threads and the calling thread in the same way as NETIN does for the send.
void LeabraNetwork::Compute_NetinInteg() {
  const float lvl = (thread_flags & NETIN_INTEG) ? 1.0f : -1.0f;
  UnitCallMeth m(static_cast<void (Unit::*)(Network*, int)>(&LeabraUnit::Compute_NetinInteg));
  threads.RunStep(&m, lvl, false, false, &LeabraUnitSpec::Compute_NetinInteg_Range);
  // Done after the step on the calling thread, so what the units reported comes out in one place
  // and not from several threads at once.
  unit_reports.Flush();
}

// Computes the scales in two full passes over the units, both on the calling thread. The second
// must not be folded into the first: Compute_NetinScale_Senders then runs with the first pass
// finished for all units, not just for those with a lower index.
void LeabraNetwork::Compute_NetinScale(float savg) {
  Unit** flat = units_flat.Els();
  for (int i = 1; i < units_flat.size; ++i) {
    LeabraUnit* u = LeabraUnit::FromUnit(flat[i]);
    // Units that are not Leabra units, or whose spec is not a Leabra unit spec, come out as null
    // and are skipped in both passes.
    LeabraUnitSpec* us = u ? LeabraUnitSpec::FromSpec(u->GetUnitSpec()) : nullptr;
    if (us) us->Compute_NetinScale(u, this, savg);
  }
  for (int i = 1; i < units_flat.size; ++i) {
    LeabraUnit* u = LeabraUnit::FromUnit(flat[i]);
    LeabraUnitSpec* us = u ? LeabraUnitSpec::FromSpec(u->GetUnitSpec()) : nullptr;
    if (us) us->Compute_NetinScale_Senders(u, this);
  }
}

// Fills a table with one row per cycle of the trial, holding the sum of the sinusoidal and the
// final inhibition. Without a table it makes one in the owning project, named after the network,
// so a network called Net gets Net_InhibMod. With no project or no table it returns without doing
// anything.
void LeabraNetwork::GraphInhibMod(bool flip_sign, DataTable* graph_data) {
  if (!graph_data) {
    taProject* proj = GetMyOwner<taProject>();
    if (!proj) return;
    graph_data = proj->GetNewAnalysisDataTable(name + "_InhibMod", true);
    if (!graph_data) return;
  }
  // The pair of StructUpdate calls brackets all changes to the table, so every path after this
  // line has to reach the closing call.
  graph_data->StructUpdate(true);
  // Old rows are dropped, so a repeated call replaces the curve instead of appending a second one
  // to it.
  graph_data->ResetData();
  int idx;
  graph_data->FindMakeColName("ct_cycle", idx, DataTable::VT_INT);
  graph_data->FindMakeColName("inhib_mod", idx, DataTable::VT_FLOAT);
  for (int i = 0; i < ct_time.total_cycles; ++i) {
    const float sin_i = ct_sin_i.GetInhibMod(i, ct_sin_i.burst_i, ct_sin_i.trough_i);
    // The final inhibition counts from its own start: with inhib_start at 70, cycle 75 is passed
    // as 5, and cycles before the start are passed as negative numbers.
    const float fin_i = ct_fin_i.GetInhibMod(i - ct_time.inhib_start, ct_fin_i.inhib_i);
    const float v = sin_i + fin_i;
    const int row = graph_data->AddBlankRow();
    graph_data->SetValAsInt(i, "ct_cycle", row);
    // With flip_sign a modulation of 0.2 is stored as -0.2, so stronger inhibition shows as a dip.
    graph_data->SetValAsFloat(flip_sign ? -v : v, "inhib_mod", row);
  }
  graph_data->StructUpdate(false);
}

TA_TYPE_REG(LeabraNetwork, Network, "network that uses the Leabra algorithms and objects",
            "FILETYPE_Network EXT_net COMPRESS CAT_Network DEF_NAME_ROOT_Network EXPAND_NAV STEM_BASE CAT_Leabra") {
  // The numbers tie each name to its enumerator, so a change here has to go together with the
  // declaration. prv_learn_rule stores the same numbers as an int and uses -1, which no rule has,
  // for "none yet".
  reg.Enum<LeabraNetwork::LearnRule>("LearnRule", {
      {"CTLEABRA_XCAL", 0, "Continuous-Time Leabra temporally eXtended Contrastive Attractor Learning rule, trial-based version"},
      {"LEABRA_CHL", 1, "use the standard Leabra Contrastive Hebbian Learning rule with hebbian self-organizing factor"},
      {"CTLEABRA_XCAL_C", 2, "Continuous-Time Leabra temporally eXtended Contrastive Attractor Learning rule, fully continuous version"},
      {"CTLEABRA_CAL", 3, "Continuous-Time Leabra Contrastive Attractor Learning rule: s-m; requires LeabraSRAvgCon connections"}});
  reg.Enum<LeabraNetwork::StateInit>("StateInit", {{"DO_NOTHING", 0, "do nothing"},
                                                   {"INIT_STATE", 1, "initialize state"},
                                                   {"DECAY_STATE", 2, "decay the state"}});
  reg.Enum<LeabraNetwork::Phase>("Phase", {{"MINUS_PHASE", 0, "minus phase"}, {"PLUS_PHASE", 1, "plus phase"}});
  reg.Enum<LeabraNetwork::PhaseOrder>("PhaseOrder", {
      {"MINUS_PLUS", 0, "standard minus-plus (err and assoc)"},
      {"PLUS_MINUS", 1, "reverse order: plus phase first"},
      {"PLUS_ONLY", 2, "only present the plus phase (hebbian-only)"},
      {"PLUS_NOTHING", 3, "just an auto-encoder (no initial minus phase)"},
      {"MINUS_PLUS_NOTHING", 4, "standard for CtLeabra_X/CAL and auto-encoder version with final 'nothing' minus phase"},
      {"MINUS_PLUS_MINUS", 5, "alternative version for CtLeabra_X/CAL with input still in final phase"}});
  // Each step has a bit of its own, so steps can be combined or switched off one at a time. TF_ALL
  // is the sum of the eight bits, 1 + 2 + 4 + 8 + 16 + 32 + 64 + 128 = 255; a ninth step would
  // need a larger value there and a wider look at the code that tests the bits.
  reg.Enum<LeabraNetwork::ThreadFlags>("ThreadFlags", {
      {"TF_NONE", 0, "#NO_BIT no thread flags set"},
      {"NETIN", 1, "~20% of compute time, 1.0 comp level, cycle level: send netinput"},
      {"NETIN_INTEG", 2, "~20% of compute time, 1.0 comp level, cycle level: integrate netinput"},
      {"SRAVG", 4, "~12% of compute time, 0.9 comp level, cycle level, every ct_sravg.interval cycles"},
      {"ACT", 8, "~7% of compute time, 0.4 comp level, cycle level: activation"},
      {"WEIGHTS", 16, "~7% of compute time, 1.0 comp level, trial level: weight update"},
      {"DWT", 32, "~3% of compute time, 0.6 comp level, trial level: weight changes"},
      {"TRIAL_INIT", 64, "~2% of compute time, 0.2 comp level, trial level"},
      {"SETTLE_INIT", 128, "~.5% of compute time, 0.1 comp level, settle level"},
      {"TF_ALL", 255, "#NO_BIT all thread flags set"}});
  reg.Member(&LeabraNetwork::learn_rule, "learn_rule", "", "learning rule of the network");
  reg.Member(&LeabraNetwork::ti_mode, "ti_mode", "", "temporal-integration processing: context update at the end of the plus phase (needs self projections with a temporal-context connection spec in the layers)");
  reg.Member(&LeabraNetwork::phase_order, "phase_order", "CAT_Counter", "number and order of phases of a trial");
  reg.Member(&LeabraNetwork::no_plus_test, "no_plus_test", "DEF_true CAT_Counter", "skip the plus phase when train_mode is TEST");
  reg.Member(&LeabraNetwork::sequence_init, "sequence_init", "DEF_DO_NOTHING CAT_Activation", "what Init_Sequence does at the start of a sequence of trials");
  reg.Member(&LeabraNetwork::phase, "phase", "NO_SAVE GUI_READ_ONLY SHOW CAT_Counter VIEW", "kind of the current phase");
  reg.Member(&LeabraNetwork::nothing_phase, "nothing_phase", "NO_SAVE GUI_READ_ONLY SHOW CAT_Counter", "the current phase is a nothing phase (phase then says MINUS_PHASE)");
  reg.Member(&LeabraNetwork::phase_no, "phase_no", "NO_SAVE GUI_READ_ONLY SHOW CAT_Counter VIEW", "ordinal number of the current phase");
  reg.Member(&LeabraNetwork::phase_max, "phase_max", "CAT_Counter", "number of phases; set by Trial_Init_Phases");
  reg.Member(&LeabraNetwork::ct_cycle, "ct_cycle", "NO_SAVE GUI_READ_ONLY SHOW CAT_Counter VIEW", "cycles since the start of the trial");
  reg.Member(&LeabraNetwork::time_inc, "time_inc", "", "added to time every cycle");
  // Editable only under LEABRA_CHL. The same holds for the two minimum counts below, which
  // SetLearnRule sets to 0 for the other rules.
  reg.Member(&LeabraNetwork::cycle_max, "cycle_max", "CAT_Counter CONDEDIT_ON_learn_rule:LEABRA_CHL DEF_60", "maximum cycles to settle; per phase from ct_time under the continuous-time rules");
  reg.Member(&LeabraNetwork::mid_minus_cycle, "mid_minus_cycle", "CAT_Counter DEF_-1:30", "cycle for the mid-minus computation; -1 disables it");
  reg.Member(&LeabraNetwork::min_cycles, "min_cycles", "CAT_Counter CONDEDIT_ON_learn_rule:LEABRA_CHL DEF_15:35", "minimum cycles to settle");
  reg.Member(&LeabraNetwork::min_cycles_phase2, "min_cycles_phase2", "CAT_Counter CONDEDIT_ON_learn_rule:LEABRA_CHL DEF_35", "minimum cycles to settle in the second phase");
  // Derived from the connection specs, so a change belongs in the specs and not in this member.
  reg.Member(&LeabraNetwork::dwt_norm_enabled, "dwt_norm_enabled", "CAT_Learning", "the weight-change normalisation pass runs; set by SetCurLrate from the connection specs");
  reg.Member(&LeabraNetwork::ct_time, "ct_time", "CAT_Learning", "trial timing of the continuous-time rules");
  reg.Member(&LeabraNetwork::ct_sravg, "ct_sravg", "CAT_Learning CONDSHOW_OFF_learn_rule:LEABRA_CHL", "when send-receive averages are taken");
  reg.Member(&LeabraNetwork::ct_sin_i, "ct_sin_i", "CAT_Learning CONDSHOW_OFF_learn_rule:LEABRA_CHL", "sinusoidal inhibition modulation");
  reg.Member(&LeabraNetwork::ct_fin_i, "ct_fin_i", "CAT_Learning CONDSHOW_OFF_learn_rule:LEABRA_CHL", "extra inhibition in the final inhibitory phase");
  reg.Member(&LeabraNetwork::sravg_vals, "sravg_vals", "NO_SAVE CAT_Learning", "send-receive averaging state and normalisers");
  reg.Member(&LeabraNetwork::ct_lrn_trig, "ct_lrn_trig", "CAT_Learning CONDSHOW_ON_learn_rule:CTLEABRA_XCAL_C", "learning-trigger parameters");
  reg.Member(&LeabraNetwork::lrn_trig, "lrn_trig", "CAT_Learning EXPERT CONDSHOW_ON_learn_rule:CTLEABRA_XCAL_C", "learning-trigger state and statistics");
  // Not saved, so a reloaded network begins again with TF_ALL from Initialize, even if some steps
  // were held on the calling thread when it was stored.
  reg.Member(&LeabraNetwork::thread_flags, "thread_flags", "NO_SAVE CAT_Structure EXPERT", "which unit steps may run on worker threads (for testing and debugging)");
  reg.Member(&LeabraNetwork::minus_cycles, "minus_cycles", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic VIEW", "cycles to settle in the minus phase");
  reg.Member(&LeabraNetwork::avg_cycles, "avg_cycles", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "average settling cycles in the minus phase over the epoch");
  // Sums and counts carry DMEM_AGG_SUM, while the averages do not. Combining averages directly
  // would weigh unequal shares alike: 3 over 4 trials and 1 over 1 trial give 4 / 5 = 0.8 from the
  // sums, but 0.875 as the mean of 0.75 and 1.
  reg.Member(&LeabraNetwork::avg_cycles_sum, "avg_cycles_sum", "NO_SAVE READ_ONLY DMEM_AGG_SUM CAT_Statistic", "sum behind avg_cycles");
  reg.Member(&LeabraNetwork::avg_cycles_n, "avg_cycles_n", "NO_SAVE READ_ONLY DMEM_AGG_SUM CAT_Statistic", "count behind avg_cycles");
  reg.Member(&LeabraNetwork::minus_output_name, "minus_output_name", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic VIEW", "output_name in the minus phase");
  reg.Member(&LeabraNetwork::net_misc, "net_misc", "", "synaptic-depression switch and interval");
  reg.Member(&LeabraNetwork::send_pct, "send_pct", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "proportion of sending units that actually sent activations on this cycle");
  // This count and the total below are rewritten by Send_NetinDelta in every cycle. They are not
  // epoch sums and so have no DMEM_AGG_SUM, unlike avg_send_pct_sum and avg_send_pct_n.
  reg.Member(&LeabraNetwork::send_pct_n, "send_pct_n", "NO_SAVE READ_ONLY CAT_Statistic", "number of units sending activation this cycle");
  reg.Member(&LeabraNetwork::send_pct_tot, "send_pct_tot", "NO_SAVE READ_ONLY CAT_Statistic", "total number of units that could send activation this cycle");
  reg.Member(&LeabraNetwork::avg_send_pct, "avg_send_pct", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "average proportion of units sending activation over an epoch");
  reg.Member(&LeabraNetwork::avg_send_pct_sum, "avg_send_pct_sum", "NO_SAVE READ_ONLY DMEM_AGG_SUM CAT_Statistic", "sum behind avg_send_pct");
  reg.Member(&LeabraNetwork::avg_send_pct_n, "avg_send_pct_n", "NO_SAVE READ_ONLY DMEM_AGG_SUM CAT_Statistic", "count behind avg_send_pct");
  // There are two defaults because the value follows the rule: 0.005 for LEABRA_CHL, -1 for the
  // continuous-time rules.
  reg.Member(&LeabraNetwork::maxda_stopcrit, "maxda_stopcrit", "DEF_0.005;-1 CAT_Statistic", "stopping criterion on maxda for the settle loop");
  reg.Member(&LeabraNetwork::maxda, "maxda", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic VIEW", "largest activation change of the cycle");
  reg.Member(&LeabraNetwork::trg_max_act_stopcrit, "trg_max_act_stopcrit", "CAT_Statistic", "stopping criterion on trg_max_act");
  reg.Member(&LeabraNetwork::trg_max_act, "trg_max_act", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "largest target-layer activation of the cycle");
  reg.Member(&LeabraNetwork::ext_rew, "ext_rew", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic VIEW", "external reward of the trial (set by reward layer specs or Set_ExtRew)");
  reg.Member(&LeabraNetwork::ext_rew_avail, "ext_rew_avail", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "an external reward was given this trial");
  reg.Member(&LeabraNetwork::norew_val, "norew_val", "GUI_READ_ONLY CAT_Statistic", "no-reward baseline against which ext_rew is compared");
  reg.Member(&LeabraNetwork::avg_ext_rew, "avg_ext_rew", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "average external reward over the epoch");
  reg.Member(&LeabraNetwork::pvlv_pvi, "pvlv_pvi", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "primary reward prediction value");
  reg.Member(&LeabraNetwork::pvlv_pvr, "pvlv_pvr", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "primary reward availability value");
  reg.Member(&LeabraNetwork::pvlv_lve, "pvlv_lve", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "learned excitatory reward prediction");
  reg.Member(&LeabraNetwork::pvlv_lvi, "pvlv_lvi", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "learned inhibitory reward prediction");
  reg.Member(&LeabraNetwork::pvlv_nv, "pvlv_nv", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "novelty value");
  reg.Member(&LeabraNetwork::pvlv_dav, "pvlv_dav", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "phasic dopamine value");
  reg.Member(&LeabraNetwork::pvlv_tonic_da, "pvlv_tonic_da", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "tonic dopamine value");
  reg.Member(&LeabraNetwork::pvlv_sev, "pvlv_sev", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "serotonin value");
  reg.Member(&LeabraNetwork::pv_detected, "pv_detected", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "a primary-reward situation was detected in the minus phase");
  reg.Member(&LeabraNetwork::avg_ext_rew_sum, "avg_ext_rew_sum", "NO_SAVE READ_ONLY DMEM_AGG_SUM CAT_Statistic", "sum behind avg_ext_rew");
  reg.Member(&LeabraNetwork::avg_ext_rew_n, "avg_ext_rew_n", "NO_SAVE READ_ONLY DMEM_AGG_SUM CAT_Statistic", "count behind avg_ext_rew");
  reg.Member(&LeabraNetwork::off_errs, "off_errs", "DEF_true CAT_Statistic", "count units wrongly off in norm_err");
  reg.Member(&LeabraNetwork::on_errs, "on_errs", "DEF_true CAT_Statistic", "count units wrongly on in norm_err");
  reg.Member(&LeabraNetwork::unlearnable_trial, "unlearnable_trial", "NO_SAVE GUI_READ_ONLY SHOW CAT_Learning", "the trial neither learns nor counts error statistics; cleared at every Trial_Init");
  reg.Member(&LeabraNetwork::norm_err, "norm_err", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic VIEW", "normalized binary error of the trial");
  reg.Member(&LeabraNetwork::avg_norm_err, "avg_norm_err", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "average norm_err over the epoch");
  reg.Member(&LeabraNetwork::avg_norm_err_sum, "avg_norm_err_sum", "NO_SAVE READ_ONLY DMEM_AGG_SUM CAT_Statistic", "sum behind avg_norm_err");
  reg.Member(&LeabraNetwork::avg_norm_err_n, "avg_norm_err_n", "NO_SAVE READ_ONLY DMEM_AGG_SUM CAT_Statistic", "count behind avg_norm_err");
  reg.Member(&LeabraNetwork::cos_err_lrn_thr, "cos_err_lrn_thr", "CAT_Learning", "no plus-phase learning when cos_err is below it; -1 or less disables the gate");
  reg.Member(&LeabraNetwork::cos_err, "cos_err", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic VIEW", "cosine of minus and plus phase activations of the target layers");
  reg.Member(&LeabraNetwork::cos_err_prv, "cos_err_prv", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "cos_err against the previous trial's plus phase");
  reg.Member(&LeabraNetwork::cos_err_vs_prv, "cos_err_vs_prv", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "cos_err - cos_err_prv");
  reg.Member(&LeabraNetwork::avg_cos_err, "avg_cos_err", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "average cos_err over the epoch");
  reg.Member(&LeabraNetwork::avg_cos_err_sum, "avg_cos_err_sum", "NO_SAVE READ_ONLY DMEM_AGG_SUM CAT_Statistic", "sum behind avg_cos_err");
  reg.Member(&LeabraNetwork::avg_cos_err_n, "avg_cos_err_n", "NO_SAVE READ_ONLY DMEM_AGG_SUM CAT_Statistic", "count behind avg_cos_err");
  reg.Member(&LeabraNetwork::avg_cos_err_prv, "avg_cos_err_prv", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "average cos_err_prv over the epoch");
  // There is no count of its own for this sum or for avg_cos_err_vs_prv_sum; among the cos_err
  // statistics only avg_cos_err_n is a count.
  reg.Member(&LeabraNetwork::avg_cos_err_prv_sum, "avg_cos_err_prv_sum", "NO_SAVE READ_ONLY DMEM_AGG_SUM CAT_Statistic", "sum behind avg_cos_err_prv");
  reg.Member(&LeabraNetwork::avg_cos_err_vs_prv, "avg_cos_err_vs_prv", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "average cos_err_vs_prv over the epoch");
  reg.Member(&LeabraNetwork::avg_cos_err_vs_prv_sum, "avg_cos_err_vs_prv_sum", "NO_SAVE READ_ONLY DMEM_AGG_SUM CAT_Statistic", "sum behind avg_cos_err_vs_prv");
  reg.Member(&LeabraNetwork::cos_diff_on, "cos_diff_on", "CAT_Learning", "compute the phase-difference statistics at the end of every plus phase");
  // Kept apart from cos_diff_on so that the automatic choice does not overwrite the user's own
  // setting.
  reg.Member(&LeabraNetwork::cos_diff_auto, "cos_diff_auto", "CAT_Learning READ_ONLY", "the same, switched on by the connection specs that need it (set by SetCurLrate)");
  reg.Member(&LeabraNetwork::cos_diff, "cos_diff", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic VIEW", "cosine of minus and plus phase activations across layers");
  reg.Member(&LeabraNetwork::avg_cos_diff, "avg_cos_diff", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "average cos_diff over the epoch");
  reg.Member(&LeabraNetwork::avg_cos_diff_sum, "avg_cos_diff_sum", "NO_SAVE READ_ONLY DMEM_AGG_SUM CAT_Statistic", "sum behind avg_cos_diff");
  reg.Member(&LeabraNetwork::avg_cos_diff_n, "avg_cos_diff_n", "NO_SAVE READ_ONLY DMEM_AGG_SUM CAT_Statistic", "count behind avg_cos_diff");
  reg.Member(&LeabraNetwork::avg_act_diff, "avg_act_diff", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic VIEW", "average minus to plus phase activation difference");
  reg.Member(&LeabraNetwork::avg_avg_act_diff, "avg_avg_act_diff", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "average avg_act_diff over the epoch");
  reg.Member(&LeabraNetwork::avg_avg_act_diff_sum, "avg_avg_act_diff_sum", "NO_SAVE READ_ONLY DMEM_AGG_SUM CAT_Statistic", "sum behind avg_avg_act_diff");
  reg.Member(&LeabraNetwork::avg_avg_act_diff_n, "avg_avg_act_diff_n", "NO_SAVE READ_ONLY DMEM_AGG_SUM CAT_Statistic", "count behind avg_avg_act_diff");
  reg.Member(&LeabraNetwork::trial_cos_diff, "trial_cos_diff", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic VIEW", "cosine of this trial's and the previous trial's plus phase activations");
  reg.Member(&LeabraNetwork::avg_trial_cos_diff, "avg_trial_cos_diff", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "average trial_cos_diff over the epoch");
  reg.Member(&LeabraNetwork::avg_trial_cos_diff_sum, "avg_trial_cos_diff_sum", "NO_SAVE READ_ONLY DMEM_AGG_SUM CAT_Statistic", "sum behind avg_trial_cos_diff");
  reg.Member(&LeabraNetwork::avg_trial_cos_diff_n, "avg_trial_cos_diff_n", "NO_SAVE READ_ONLY DMEM_AGG_SUM CAT_Statistic", "count behind avg_trial_cos_diff");
  // Not saved, because CheckInhibCons works it out again at every build and every send.
  reg.Member(&LeabraNetwork::inhib_cons_used, "inhib_cons_used", "NO_SAVE READ_ONLY CAT_Threads", "some projection uses an inhibitory connection spec; sets NETIN_PER_PRJN when units are built");
  reg.Member(&LeabraNetwork::init_netins_cycle_stat, "init_netins_cycle_stat", "NO_SAVE HIDDEN CAT_Activation", "a layer asks for Init_Netins at the end of Compute_CycleStats");
  reg.Method(&LeabraNetwork::CheckInhibCons, "CheckInhibCons", "CAT_Structure",
             "set inhib_cons_used from the projections' connection specs; inhibitory specs turn NETIN_PER_PRJN on");
  reg.Method(&LeabraNetwork::SetLearnRule, "SetLearnRule", "CAT_Learning", "set the current learning rule into the connection specs and the rule-dependent settings");
  reg.Method(&LeabraNetwork::SetLearnRule_ConSpecs, "SetLearnRule_ConSpecs", "CAT_Learning", "set the learning rule into every Leabra connection spec of the group and its children", {"spec_group"});
  reg.Method(&LeabraNetwork::SetCurLrate, "SetCurLrate", "CAT_Learning", "set the current learning rate of every projection's connection spec for the current epoch");
  reg.Method(&LeabraNetwork::Send_NetinDelta, "Send_NetinDelta", "CAT_Activation", "send the units' activation changes and sum them into the receivers' deltas");
  reg.Method(&LeabraNetwork::Compute_NetinInteg, "Compute_NetinInteg", "CAT_Activation", "integrate the sent net input of every unit");
  // The name is overloaded: the variant that takes savg is the one defined above, and the cast
  // selects the variant without arguments for registration.
  reg.Method(static_cast<void (LeabraNetwork::*)()>(&LeabraNetwork::Compute_NetinScale), "Compute_NetinScale", "CAT_Activation", "compute the projections' net input scales from the sending layers' expected activity");
  reg.Method(&LeabraNetwork::Trial_NoiseInit, "Trial_NoiseInit", "CAT_Activation", "each layer's trial noise: k randomly chosen units get positive noise where the unit spec asks for it");
  reg.Method(&LeabraNetwork::Init_Netins, "Init_Netins", "CAT_Activation", "initialize netinput computation variables (delta-based requires several intermediate variables)");
  reg.Method(&LeabraNetwork::DecayState, "DecayState", "CAT_Activation", "decay activation states towards initial values by given amount (0 = no decay, 1 = full decay)", {"decay"});
  reg.Method(&LeabraNetwork::Trial_Init, "Trial_Init", "CAT_TrialInit", "initialize at start of trial (SetCurLrate, set phase_max, Decay state)");
  reg.Method(&LeabraNetwork::Trial_Init_Phases, "Trial_Init_Phases", "CAT_TrialInit", "init phase_max and current phase based on phase_order -- network-only");
  reg.Method(&LeabraNetwork::Trial_Init_Unit, "Trial_Init_Unit", "CAT_TrialInit", "trial unit-level initialization functions: DecayState, NoiseInit, Trial_Init_SRAvg -- replaces those functions");
  reg.Method(&LeabraNetwork::Trial_DecayState, "Trial_DecayState", "CAT_TrialInit", "decay activations and other state between events");
  reg.Method(&LeabraNetwork::Trial_Init_SRAvg, "Trial_Init_SRAvg", "CAT_TrialInit", "initialize sending-receiving activation product averages (CtLeabra_X/CAL)");
  reg.Method(&LeabraNetwork::Trial_Init_Layer, "Trial_Init_Layer", "CAT_TrialInit", "layer-level trial init (not used in base code, can be overloaded)");
  reg.Method(&LeabraNetwork::Settle_Init, "Settle_Init", "CAT_SettleInit", "initialize network for settle-level processing (decay, active k, hard clamp, netscale)");
  reg.Method(&LeabraNetwork::Settle_Init_CtTimes, "Settle_Init_CtTimes", "CAT_SettleInit", "initialize cycles based on network phase");
  reg.Method(&LeabraNetwork::Settle_Init_Unit, "Settle_Init_Unit", "CAT_SettleInit", "unit-level settle init functions: DecayState, NetinScale");
  reg.Method(&LeabraNetwork::Settle_Init_Layer, "Settle_Init_Layer", "CAT_SettleInit", "layer-level settle init hook (default is nothing) -- operates after unit-level inits");
  reg.Method(&LeabraNetwork::Settle_Init_TargFlags, "Settle_Init_TargFlags", "CAT_SettleInit", "initialize target flags and associated external input based on the current phase");
  reg.Method(&LeabraNetwork::Compute_HardClamp, "Compute_HardClamp", "CAT_SettleInit", "compute hard clamping from external inputs");
  reg.Method(&LeabraNetwork::ExtToComp, "ExtToComp", "CAT_SettleInit", "move external input values to comparison values (not currently used)");
  reg.Method(&LeabraNetwork::TargExtToComp, "TargExtToComp", "CAT_SettleInit", "move target and external input values to comparison (for PLUS_NOTHING, called by Settle_Init)");
  reg.Method(&LeabraNetwork::NewInputData_Init, "NewInputData_Init", "CAT_SettleInit", "perform any initialization needed when new input data has been applied to the network: makes the new input show up as activations without a full Settle_Init");
  reg.Method(&LeabraNetwork::Cycle_Run, "Cycle_Run", "CAT_Cycle", "compute one cycle of updating: netinput, inhibition, activations");
  reg.Method(&LeabraNetwork::Compute_Inhib, "Compute_Inhib", "CAT_Cycle", "compute inhibitory conductances (kwta) -- also calls LayInhibToGps to coordinate group-level inhibition sharing");
  reg.Method(&LeabraNetwork::Compute_ApplyInhib, "Compute_ApplyInhib", "CAT_Cycle", "apply inhibitory conductances from kwta to individual units");
  reg.Method(&LeabraNetwork::Compute_CycleStats, "Compute_CycleStats", "CAT_Cycle", "compute cycle-level stats -- acts AvgMax, MaxDa, OutputName, etc");
  reg.Method(&LeabraNetwork::Settle_Final, "Settle_Final", "CAT_SettleFinal", "do final processing after settling (postsettle, Compute_dWt if needed)");
  reg.Method(&LeabraNetwork::PostSettle, "PostSettle", "CAT_SettleFinal", "perform computations in layers at end of settling (called by Settle_Final)");
  reg.Method(&LeabraNetwork::Settle_Compute_dWt, "Settle_Compute_dWt", "CAT_SettleFinal", "compute weight changes at end of settling as needed depending on phase order -- all weight changes are computed here for consistency");
  reg.Method(&LeabraNetwork::AdaptKWTAPt, "AdaptKWTAPt", "CAT_SettleFinal", "adapt the kWTA point based on average activation values");
  reg.Method(&LeabraNetwork::Trial_UpdatePhase, "Trial_UpdatePhase", "CAT_TrialFinal", "update phase based on phase_no -- typically called by program in Trial loop over settling");
  reg.Method(&LeabraNetwork::Trial_Final, "Trial_Final", "CAT_TrialFinal", "do final processing after trial (Compute_dWt, EncodeState)");
  reg.Method(&LeabraNetwork::Compute_SRAvg_State, "Compute_SRAvg_State", "CAT_Cycle",
             "compute state flag setting for sending-receiving activation coproduct averages (CtLeabra_X/CAL)");
  reg.Method(&LeabraNetwork::Compute_SRAvg, "Compute_SRAvg", "CAT_Cycle",
             "compute sending-receiving activation coproduct averages (CtLeabra_X/CAL)");
  reg.Method(&LeabraNetwork::Compute_XCalC_dWt, "Compute_XCalC_dWt", "CAT_Cycle",
             "compute CT_LEABRA_XCAL_C learning rule when the learning trigger fires");
  reg.Method(&LeabraNetwork::Compute_dWt_Layer_pre, "Compute_dWt_Layer_pre", "CAT_Learning",
             "do special computations at layer level prior to standard unit-level thread dwt computation");
  reg.Method(&LeabraNetwork::Compute_dWt_FirstMinus, "Compute_dWt_FirstMinus", "CAT_Learning",
             "compute weight change after first minus phase has been encountered: for out-of-phase LeabraTI context "
             "layers (or anything similar)");
  reg.Method(&LeabraNetwork::Compute_dWt_FirstPlus, "Compute_dWt_FirstPlus", "CAT_Learning",
             "compute weight change after first plus phase has been encountered: standard layers do a weight change "
             "here, except under CtLeabra_X/CAL");
  reg.Method(&LeabraNetwork::Compute_dWt_Nothing, "Compute_dWt_Nothing", "CAT_Learning",
             "compute weight change after final nothing phase: standard layers do a weight change here under both "
             "learning rules");
  reg.Method(&LeabraNetwork::Compute_dWt_Norm, "Compute_dWt_Norm", "CAT_Learning",
             "compute normalization of weight changes -- must be done as a second pass after initial weight changes");
  reg.Method(&LeabraNetwork::Compute_StableWeights, "Compute_StableWeights", "CAT_Learning", "compute the stable weights for connections that have separate stable weights -- this is typically called at the end of every epoch or less");
  reg.Method(&LeabraNetwork::Set_ExtRew, "Set_ExtRew", "CAT_Statistic", "set ext_rew_avail and ext_rew value -- for script access to these values", {"avail", "ext_rew_val"});
  reg.Method(&LeabraNetwork::Compute_ExtRew, "Compute_ExtRew", "CAT_Statistic", "compute external reward information: Must be called in plus phase (phase_no == 1)");
  reg.Method(&LeabraNetwork::Compute_NormErr, "Compute_NormErr", "CAT_Statistic", "compute normalized binary error across all layers");
  reg.Method(&LeabraNetwork::Compute_CosErr, "Compute_CosErr", "CAT_Statistic", "compute cosine (normalized dot product) error between act_m and targ unit values");
  reg.Method(&LeabraNetwork::Compute_CosDiff, "Compute_CosDiff", "CAT_Statistic", "compute cosine (normalized dot product) phase difference between act_m and act_p unit values");
  reg.Method(&LeabraNetwork::Compute_AvgActDiff, "Compute_AvgActDiff", "CAT_Statistic", "compute average act_diff (act_p - act_m)");
  reg.Method(&LeabraNetwork::Compute_TrialCosDiff, "Compute_TrialCosDiff", "CAT_Statistic", "compute cosine (normalized dot product) trial activation difference between p_act_p and act_p unit values");
  reg.Method(&LeabraNetwork::Compute_CosDiff2, "Compute_CosDiff2", "CAT_Statistic", "compute cosine (normalized dot product) phase difference 2 between act_m2 and act_p unit values");
  reg.Method(&LeabraNetwork::Compute_MinusCycles, "Compute_MinusCycles", "CAT_Statistic", "compute minus-phase cycles (and increment epoch sums)");
  reg.Method(&LeabraNetwork::Compute_TrialStats_Test, "Compute_TrialStats_Test", "CAT_Statistic", "determine whether it is time to run Compute_TrialStats");
  reg.Method(&LeabraNetwork::Compute_PhaseStats, "Compute_PhaseStats", "CAT_Statistic", "compute MinusStats at the end of the minus phase, and PlusStats at the end of the plus phase");
  reg.Method(&LeabraNetwork::Compute_MinusStats, "Compute_MinusStats", "CAT_Statistic", "compute the minus-phase trial stats");
  reg.Method(&LeabraNetwork::Compute_PlusStats, "Compute_PlusStats", "CAT_Statistic", "compute the plus-phase trial stats");
  reg.Method(&LeabraNetwork::Compute_AbsRelNetin, "Compute_AbsRelNetin", "CAT_Statistic", "compute the absolute layer-level and relative netinput from different projections into layers in network");
  reg.Method(&LeabraNetwork::Compute_AvgAbsRelNetin, "Compute_AvgAbsRelNetin", "CAT_Statistic", "compute time-average absolute layer-level and relative netinput from different projections into layers in network (e.g. over epoch timescale)");
  reg.Method(&LeabraNetwork::Compute_TrgRelNetin, "Compute_TrgRelNetin", "MENU MENU_SEP_BEFORE MENU_ON_Structure CONFIRM CAT_Learning", "compute target rel netin based on projection direction information plus the adapt_rel_net values in the conspec");
  reg.Method(&LeabraNetwork::Compute_AdaptRelNetin, "Compute_AdaptRelNetin", "CAT_Learning", "adapt the relative input values by changing the conspec wt_scale.rel parameter");
  reg.Method(&LeabraNetwork::Compute_AdaptAbsNetin, "Compute_AdaptAbsNetin", "CAT_Learning", "adapt the absolute net input values by changing the conspec wt_scale.abs parameter");
  // The argument defaults are given as text. Called with them, the graph is flipped and, since the
  // table is null, goes into a new analysis table of the project.
  reg.Method(&LeabraNetwork::GraphInhibMod, "GraphInhibMod", "MENU CAT_Statistic",
             "graph the overall inhibitory modulation curve, including sinusoidal and final -- if flip_sign is "
             "true, then sign is reversed so that graph looks like the activation profile instead of the "
             "inhibition profile",
             {"flip_sign", "graph_data"}, {"true", "NULL"});
}
