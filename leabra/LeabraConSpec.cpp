/*
 * Turns a projection's weights into net input and decides which learning rule and rate apply to
 * them. Compute_NetinScale stores the effective scale of a receiving group; senders then pass on
 * changes of their activation through Send_NetinDelta, while Compute_Netin sums a group anew from
 * the receiving side. SetCurLrate derives cur_lrate from lrate and the schedule at a trial start.
 * SetLearnRule takes the rule from the owning network, on linking and after edits, and moves the
 * defaults that depend on it. The registration at the end publishes members and methods to the
 * type system.
 */
#include "LeabraConSpec.h"
#include "SmartRefReg.h"

#include "ConKernels.h"
#include "DataTable.h"
#include "Layer.h"
#include "LeabraCon.h"
#include "LeabraNetwork.h"
#include "LeabraRecvCons.h"
#include "LeabraSendCons.h"
#include "LeabraUnit.h"
#include "NetinFix.h"
#include "taMisc.h"

// The rule, the switches and the schedule choice are set here and not in Defaults_init, so
// Defaults_impl leaves them as they are. The random weight range, the weight limits and both
// learning rates are what it restores.
void LeabraConSpec::Initialize() {
  min_obj_type = LeabraCon::StatTypeDef();
  learn_rule = CTLEABRA_XCAL;
  inhib = false;
  diff_scale_p = false;
  learn = true;
  lrate = 0.02f;
  cur_lrate = 0.02f;
  lrs_value = EPOCH;
  lrate_sched.interpolate = false;
  ignore_unlearnable = true;
  in_uae_ = false;
  Defaults_init();
  Initialize_learn();
}

void LeabraConSpec::Defaults_impl() { Defaults_init(); }

void LeabraConSpec::Defaults_init() {
  rnd.mean = 0.5;
  rnd.var = 0.25;
  wt_limits.type = WeightLimits::MIN_MAX;
  wt_limits.min = 0.0f;
  wt_limits.max = 1.0f;
  wt_limits.sym = true;
  lrate = 0.02f;
  cur_lrate = 0.02f;
}

void LeabraConSpec::InitLinks() {
  inherited::InitLinks();
  children.SetBaseType(LeabraConSpec::StatTypeDef());
  children.el_typ = GetTypeDef();
  // Must stay ahead of the early return below: the function tables are marked NO_SAVE, so a spec
  // that is being loaded or duplicated needs them built as well.
  CreateWtSigFun();
  // During loading or duplicating, the rule and the values that go with it come from the file or
  // the source spec. Matching them to the network at this point could shift lrate or wt_sig.off.
  if (taMisc::is_loading || taMisc::is_duplicating) return;
  if (LeabraNetwork* net = GetMyOwner<LeabraNetwork>()) SetLearnRule(net);
}

// The rule is copied together with lrate, so the two still fit each other: SetLearnRule adjusts
// lrate only when the rule differs from the network's. The in_uae_ guard is not copied here, since
// it describes a call in progress on one object.
void LeabraConSpec::Copy_(const LeabraConSpec& cp) {
  learn_rule = cp.learn_rule;
  inhib = cp.inhib;
  wt_scale = cp.wt_scale;
  diff_scale_p = cp.diff_scale_p;
  wt_scale_p = cp.wt_scale_p;
  wt_scale_init = cp.wt_scale_init;
  learn = cp.learn;
  lrate = cp.lrate;
  cur_lrate = cp.cur_lrate;
  lrs_value = cp.lrs_value;
  lrate_sched = cp.lrate_sched;
  ignore_unlearnable = cp.ignore_unlearnable;
  rel_net_adapt = cp.rel_net_adapt;
  Copy_learn(cp);
}

void LeabraConSpec::UpdateAfterEdit_impl() {
  // SetLearnRule below can call UpdateAfterEdit again. The flag makes that inner call return at
  // once, so the steps here run once per edit; any new return path added below has to clear it, or
  // later edits would be ignored.
  if (in_uae_) return;
  in_uae_ = true;
  inherited::UpdateAfterEdit_impl();
  lrate_sched.UpdateAfterEdit_NoGui();
  rel_net_adapt.UpdateAfterEdit_NoGui();
  UpdateAfterEdit_learn();
  if (LeabraNetwork* net = GetMyOwner<LeabraNetwork>()) {
    SetLearnRule(net);
    // an inhibitory spec needs net input kept per projection: keep the network in step
    // without waiting for a rebuild
    net->CheckInhibCons();
  }
  in_uae_ = false;
}

// The scale is built from the expected sender activity savg, the size of the sending layer and the
// number of connections this group has. It is stored on the receiving group, so it must be
// computed again when one of these or the weight scale changes. A missing group or layer leaves
// everything untouched.
void LeabraConSpec::Compute_NetinScale(LeabraRecvCons* recv_gp, Layer* from, float savg, bool plus_phase) {
  if (!recv_gp || !from) return;
  const WtScaleSpec& ws = GetWtScale(plus_phase);
  const float lay_sz = (float)from->units.leaves;
  recv_gp->scale_eff = ws.FullScale(savg, lay_sz, (float)recv_gp->size);
}

// Sends the effective weights; the array is a parameter of the shared routine, so the same
// delivery code can work with another value array of equal length.
void LeabraConSpec::Send_NetinDelta(LeabraSendCons* send_gp, LeabraNetwork* net, int thread_no, float su_act_delta) {
  Send_NetinDelta_impl(send_gp, net, thread_no, su_act_delta, send_gp->OwnCnVar(WT));
}

// Adds value * activation change * scale to each receiver. Because only the change is sent, the
// receiving sums have to persist between calls, and a falling activation sends a negative amount.
// With a change of 0.5, a scale of 0.2 and a weight of 0.4, d is 0.1 and the receiver gets 0.04.
// An empty group or a missing array sends nothing.
void LeabraConSpec::Send_NetinDelta_impl(LeabraSendCons* cg, LeabraNetwork* net, int thread_no, float su_act_delta,
                                         const float* values) {
  const int n = cg->size;
  if (n <= 0 || !values) return;
  const float d = su_act_delta * cg->scale_eff;
  // When this array exists, its entries replace scale_eff altogether; multiplying by d as well
  // would apply the scale twice.
  const float* sc = cg->ScalePerCon();   // receivers with differing scales (partial connectivity)
  const int* idx = cg->UnIdxArray();
  const bool per_prjn = net->NetinPerPrjn();
  // Buffered sending is needed in three cases: projections kept apart, a worker task that must not
  // write into units shared with other tasks, and fixed-point sums. Only when none of them holds
  // does the direct path at the end run.
  if (per_prjn || thread_no >= 0 || net->netin_fixed) {
    // a row of the task's buffer; the calling thread and per-projection sends use task 0
    const int t = thread_no < 0 ? 0 : thread_no;
    // Without separate projections everything is summed in row 0 of the task; with them, other_idx
    // selects the row of this projection.
    const int p = per_prjn ? cg->other_idx : 0;
    if (!per_prjn && thread_no < 0 && inhib) {
      // unreachable while the network keeps NETIN_PER_PRJN in step with its specs; never
      // let inhibition arrive as excitation
      Unit** flat = net->units_flat.Els();
      const float ds = su_act_delta * cg->scale_eff;
      for (int i = 0; i < n; ++i) {
        LeabraUnit* ru = static_cast<LeabraUnit*>(flat[idx[i]]);
        C_Send_NetinDelta_NoThread(values[i], ru->g_i_delta, sc ? su_act_delta * sc[i] : ds);
      }
      return;
    }
    // Integer sums come out the same in whatever order the contributions are added, which float
    // sums do not guarantee. This makes the result independent of how senders are divided among
    // tasks.
    if (net->netin_fixed) {
      int64_t* row = net->NetinFixRow(t, p);
      if (!row) return;
      if (sc) {
        NetinFix::AxpyIdxScaled(row, values, sc, su_act_delta, idx, n);
      } else {
        // A start of 0 or more means the receivers have consecutive indexes, so the index list can
        // be skipped: with a start of 40 and n = 3, the row entries 40, 41 and 42 are written. A
        // negative start falls back to the index list.
        const int st = cg->ContigUnStart();
        if (st >= 0) NetinFix::Axpy(row + st, values, d, n);
        else NetinFix::AxpyIdx(row, values, d, idx, n);
      }
    } else {
      float* row = net->NetinFloatRow(t, p);
      if (!row) return;
      if (sc) {
        for (int i = 0; i < n; ++i) C_Send_NetinDelta_Thread(values[i], row, idx[i], su_act_delta * sc[i]);
      } else {
        // The same choice as for the fixed-point row: one consecutive run when possible, otherwise
        // entry by entry through the index list.
        const int st = cg->ContigUnStart();
        if (st >= 0) ConKernels::Axpy(d, values, row + st, n);
        else ConKernels::AxpyIdx(d, values, row, idx, n);
      }
    }
    return;
  }
  // the direct path: one thread, float sums, straight into the receivers
  Unit** flat = net->units_flat.Els();
  for (int i = 0; i < n; ++i) {
    LeabraUnit* ru = static_cast<LeabraUnit*>(flat[idx[i]]);
    const float de = sc ? su_act_delta * sc[i] : d;
    // Inhibitory projections add to g_i_delta and the others to net_delta, so inhibition keeps a
    // positive sign and is told apart by its destination.
    C_Send_NetinDelta_NoThread(values[i], inhib ? ru->g_i_delta : ru->net_delta, de);
  }
}

// Computes the full sum from the senders' present activations instead of from changes. The scale
// is common to the group, so it is applied once at the end: weights 0.5 and 0.25 with activations
// 0.8 and 0.4 sum to 0.5, and a scale of 0.2 makes that 0.1. The group must be a LeabraRecvCons,
// since the cast is unchecked; an empty one returns 0.
float LeabraConSpec::Compute_Netin(RecvCons* cg, Unit* ru, Network* net) {
  LeabraRecvCons* rg = static_cast<LeabraRecvCons*>(cg);
  if (cg->size <= 0) return 0.0f;
  Unit** flat = net->units_flat.Els();
  float s = 0.0f;
  for (int i = 0; i < cg->size; ++i) s += C_Compute_Netin(cg->Cn(i, WT, net), cg->UnFmLst(i, flat)->act);
  return s * rg->scale_eff;
}

// Called for one group, but the NaN count, the reported flag and wt_scale belong to the spec and
// so are shared by the groups that use it. Clearing the flag lets a NaN weight change be reported
// again after weights are initialized.
void LeabraConSpec::Init_Weights(RecvCons* cg, Unit* ru, Network* net) {
  nan_dwt_n_.store(0, std::memory_order_relaxed);
  nan_reported_ = false;
  inherited::Init_Weights(cg, ru, net);
  // Puts abs and rel back to their starting values, so that a new run does not begin with scales
  // adapted in the previous one. The plus-phase scale wt_scale_p is not reset here.
  if (wt_scale_init.init) {
    wt_scale.abs = wt_scale_init.abs;
    wt_scale.rel = wt_scale_init.rel;
  }
}

// Adopts the network's rule and moves only values that still equal the other rule's default. Going
// to LEABRA_CHL turns an lrate of 0.02 into 0.01 and a wt_sig.off of 1 into 1.25, and going back
// reverses both, while an lrate of 0.03 stays. The rules are compared and cast as integers, so
// both enums must number them alike.
void LeabraConSpec::SetLearnRule(LeabraNetwork* net) {
  if (!net || (int)learn_rule == (int)net->learn_rule) return;
  // Has to be set before UpdateAfterEdit, which calls this method again: the inner call then finds
  // the rules equal and returns instead of repeating the change.
  learn_rule = (LearnRule)net->learn_rule;
  // A derived spec may have its own default lrate that happens to equal one of these numbers, so
  // lrate is moved only for this exact class; wt_sig.off is moved for derived specs too.
  const bool exact = GetTypeDef() == LeabraConSpec::StatTypeDef();
  if (learn_rule == LEABRA_CHL) {
    if (wt_sig.off == 1.0f) wt_sig.off = 1.25f;
    if (exact && lrate == 0.02f) lrate = 0.01f;
  } else {
    if (wt_sig.off == 1.25f) wt_sig.off = 1.0f;
    if (exact && lrate == 0.01f) lrate = 0.02f;
  }
  UpdateAfterEdit();
}

// Starts from the plain lrate each time, so schedule factors never accumulate from one call to the
// next. With lrate 0.02 and a schedule value of 0.5, cur_lrate becomes 0.01 however often this
// runs. Without a network the unscheduled rate stays in force.
void LeabraConSpec::SetCurLrate(LeabraNetwork* net, int epoch) {
  cur_lrate = lrate;
  ReportNaNdWt();   // a trial start runs on the calling thread
  if (!net) return;
  // These requests to the network do not depend on the schedule, so they have to come before the
  // return for NO_LRS. They are only ever set here, never cleared, so one spec cannot cancel the
  // request of another.
  if (wt_sig.dwt_norm) net->dwt_norm_pending = true;
  if (stable_mix.cos_diff_lrate || xcal.l_mix == XCalLearnSpec::X_COS_DIFF) net->cos_diff_auto_pending = true;
  if (lrs_value == NO_LRS) return;
  if (lrs_value == EXT_REW_AVG) {
    // no reward layer spec exists to read from
    TestWarning(true, "SetCurLrate", "appropriate ExtRew layer not found for EXT_REW_AVG, reverting to EPOCH!");
    // Marking the field unique comes first, so that the update below does not take the value over
    // from a parent spec again. Control then falls through to the EPOCH case at the end, and the
    // current trial already has a scheduled rate.
    SetUnique("lrs_value", true);
    lrs_value = EPOCH;
    UpdateAfterEdit();
  }
  if (lrs_value == EXT_REW_STAT) {
    // before the first epoch has a reward average the schedule's first value applies
    const int ctr = net->epoch >= 1 ? (int)(net->avg_ext_rew * 100.0f) : 0;
    cur_lrate = lrate * lrate_sched.GetVal(ctr);
    return;
  }
  if (lrs_value == EPOCH) cur_lrate = lrate * lrate_sched.GetVal(epoch);
}

// Prints a comparison and changes nothing; the suggested abs has to be entered by hand. With
// norm_con_n set, the connection count and the activity fraction must both be nonzero, since their
// product is the divisor.
void LeabraConSpec::WtScaleCvt(float slay_kwta_pct, int slay_n_units, int n_recv_cons, bool norm_con_n) {
  float old_n;
  if (norm_con_n) {
    old_n = (float)n_recv_cons * slay_kwta_pct;
  } else {
    // Rounds the expected number of active senders to the nearest whole unit, with at least 1 to
    // avoid dividing by 0. For 100 units at 0.25 this gives 25 and an old scale of 0.04; for 3
    // units at 0.1 it would give 0, so 1 is used.
    const int k = (int)((float)slay_n_units * slay_kwta_pct + 0.5f);
    old_n = (float)(k < 1 ? 1 : k);
  }
  const float old_scale = 1.0f / old_n;
  const float new_scale = wt_scale.SLayActScale(slay_kwta_pct, (float)slay_n_units, (float)n_recv_cons);
  auto g = [](float v) { return taString::format("%g", (double)v); };
  // The strength is the scale times abs, so abs must grow by old / new to keep it: an old scale of
  // 0.8 against a new one of 0.4 turns an abs of 1 into 2.
  taMisc::Info("old_scale:", g(old_scale), "new_scale:", g(new_scale), "new / old:", g(new_scale / old_scale),
               "old / new:", g(old_scale / new_scale),
               "cur wt_scale.abs: " + g(wt_scale.abs) + " new abs to remain same: " +
                   g((old_scale / new_scale) * wt_scale.abs));
}

TA_SMARTREF_REG(LeabraConSpecRef, "NO_INSTANCE SMART_POINTER");

TA_TYPE_REG(LeabraConSpec, ConSpec, "Leabra connection specs",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec "
            "UAE_IN_PROGRAM EXPAND STEM_BASE CAT_Leabra") {
  // These numbers index the value arrays of a connection group, so they must continue the order of
  // the LeabraCon record: PDW, LWT and SWT stand for its fields 2, 3 and 4.
  reg.Enum<LeabraConSpec::LeabraConVars>("LeabraConVars", {{"PDW", 2, "#IGNORE previous delta weight"},
                                                           {"LWT", 3, "learning weight value"},
                                                           {"SWT", 4, "stable weight value"},
                                                           {"SRAVG_S", 5, "short time-scale sender-receiver average"},
                                                           {"SRAVG_M", 6, "medium time-scale sender-receiver average"}});
  // SetLearnRule casts the network's value straight to this enum, so renumbering a rule on one
  // side alone would select a different rule.
  reg.Enum<LeabraConSpec::LearnRule>("LearnRule", {{"CTLEABRA_XCAL", 0, "continuous-time XCAL, trial-based"},
                                                   {"LEABRA_CHL", 1, "contrastive Hebbian learning"},
                                                   {"CTLEABRA_XCAL_C", 2, "fully continuous XCAL"},
                                                   {"CTLEABRA_CAL", 3, "contrastive attractor learning"}});
  reg.Enum<LeabraConSpec::LRSValue>("LRSValue", {{"NO_LRS", 0, "no learning rate schedule"},
                                                 {"EPOCH", 1, "current epoch counter"},
                                                 {"EXT_REW_STAT", 2, "avg_ext_rew value on network (computed over an epoch of environment interactions)"},
                                                 {"EXT_REW_AVG", 15, "uses average reward computed by ExtRew layer (if present)"}});
  reg.Member(&LeabraConSpec::learn_rule, "learn_rule", "READ_ONLY SHOW",
             "the learning rule, set by the LeabraNetwork learn_rule value");
  reg.Member(&LeabraConSpec::inhib, "inhib", "DEF_false CAT_Activation",
             "makes the connection inhibitory (to g_i instead of net)");
  reg.Member(&LeabraConSpec::wt_scale, "wt_scale", "CAT_Activation",
             "scale effective weight values to control the overall strength of a projection -- relative shifts "
             "balance among different projections, while absolute is a direct multiplier");
  reg.Member(&LeabraConSpec::diff_scale_p, "diff_scale_p", "CAT_Activation",
             "use a different wt_scale setting for the plus phase compared to the std wt_scale which is used "
             "only for the minus phase if this is checked");
  reg.Member(&LeabraConSpec::wt_scale_p, "wt_scale_p", "CAT_Activation CONDSHOW_ON_diff_scale_p",
             "plus phase only: scale effective weight values to control the overall strength of a projection");
  reg.Member(&LeabraConSpec::wt_scale_init, "wt_scale_init", "CAT_Activation",
             "initial values of wt_scale parameters, set during InitWeights -- useful for rel_net_adapt and "
             "abs_net_adapt (on LayerSpec)");
  reg.Member(&LeabraConSpec::learn, "learn", "CAT_Learning DEF_true",
             "individual control over whether learning takes place in this connection spec");
  reg.Member(&LeabraConSpec::lrate, "lrate", "CAT_Learning DEF_0.01;0.02 MIN_0 CONDSHOW_ON_learn",
             "learning rate -- governs overall rate of learning");
  reg.Member(&LeabraConSpec::cur_lrate, "cur_lrate", "READ_ONLY NO_INHERIT SHOW CAT_Learning",
             "current actual learning rate = lrate * lrate_sched current value (* 1 if no lrate_sched)");
  // The choice changes the unit of start_ctr: an entry at 50 means epoch 50 under EPOCH, but an
  // average reward of 0.5 under EXT_REW_STAT.
  reg.Member(&LeabraConSpec::lrs_value, "lrs_value", "CAT_Learning CONDSHOW_ON_learn",
             "what value to drive the learning rate schedule with (Important: affects values entered in "
             "start_ctr fields of schedule!)");
  reg.Member(&LeabraConSpec::lrate_sched, "lrate_sched", "CAT_Learning",
             "schedule of learning rate over training epochs (multiplies lrate!)");
  reg.Member(&LeabraConSpec::ignore_unlearnable, "ignore_unlearnable", "CAT_Learning",
             "ignore unlearnable trials");
  reg.Member(&LeabraConSpec::wt_sig, "wt_sig", "CAT_Learning CONDSHOW_ON_learn",
             "sigmoidal weight function for contrast enhancement: high gain makes weights more binary & "
             "discriminative");
  reg.Member(&LeabraConSpec::stable_mix, "stable_mix", "CAT_Learning CONDSHOW_ON_learn",
             "mixing parameters for stable (swt) vs. learning weight (lwt) weights -- each learns on different "
             "time scales");
  reg.Member(&LeabraConSpec::lmix, "lmix", "CAT_Learning CONDSHOW_ON_learn_rule:LEABRA_CHL&&learn",
             "mixture of hebbian & err-driven learning");
  reg.Member(&LeabraConSpec::xcal, "xcal", "CAT_Learning CONDSHOW_ON_learn_rule:CTLEABRA_XCAL,CTLEABRA_XCAL_C&&learn",
             "XCAL (eXtended Contrastive Attractor Learning) learning parameters");
  reg.Member(&LeabraConSpec::savg_cor, "savg_cor", "CAT_Learning CONDSHOW_ON_learn_rule:LEABRA_CHL&&learn",
             "for Hebbian and netinput computation: correction for sending average act levels");
  reg.Member(&LeabraConSpec::rel_net_adapt, "rel_net_adapt", "CAT_Learning",
             "adapt relative netinput values based on targets for fm_input, fm_output, and lateral projections "
             "-- not used by default (call Compute_RelNetin and Compute_AdaptRelNetin on network)");
  // The two tables and the parameters they were built from are neither saved nor inherited;
  // InitLinks has CreateWtSigFun build them for each spec.
  reg.Member(&LeabraConSpec::wt_sig_fun, "wt_sig_fun", "HIDDEN NO_SAVE NO_INHERIT CAT_Learning",
             "computes wt sigmoidal fun");
  reg.Member(&LeabraConSpec::wt_sig_fun_inv, "wt_sig_fun_inv", "HIDDEN NO_SAVE NO_INHERIT CAT_Learning",
             "computes inverse of wt sigmoidal fun");
  reg.Member(&LeabraConSpec::wt_sig_fun_lst, "wt_sig_fun_lst", "HIDDEN NO_SAVE NO_INHERIT CAT_Learning",
             "last values of wt sig parameters for which the wt_sig_fun's were computed; prevents excessive updating");
  reg.Member(&LeabraConSpec::wt_sig_fun_res, "wt_sig_fun_res", "HIDDEN NO_SAVE NO_INHERIT CAT_Learning",
             "last values of resolution parameters for which the wt_sig_fun's were computed");
  reg.Method(&LeabraConSpec::Compute_NetinScale, "Compute_NetinScale", "CAT_Activation",
             "compute recv_gp->scale_eff based on params in from layer", {"recv_gp", "from", "savg", "plus_phase"});
  reg.Method(&LeabraConSpec::Send_NetinDelta, "Send_NetinDelta", "CAT_Activation",
             "sender-based delta-activation net input computation", {"send_gp", "net", "thread_no", "su_act_delta"});
  reg.Method(&LeabraConSpec::SetCurLrate, "SetCurLrate", "CAT_Learning",
             "set current learning rate based on schedule given epoch (or error value)", {"net", "epoch"});
  reg.Method(&LeabraConSpec::SetLearnRule, "SetLearnRule", "CAT_Learning", "set current learning rule from the network",
             {"net"});
  reg.Method(&LeabraConSpec::Compute_dWt_LeabraCHL, "Compute_dWt_LeabraCHL", "CAT_Learning",
             "Leabra/CHL weight change", {"send_gp", "su", "net"});
  reg.Method(&LeabraConSpec::Compute_Weights_LeabraCHL, "Compute_Weights_LeabraCHL", "CAT_Learning",
             "Leabra/CHL weight update", {"send_gp", "su", "net"});
  reg.Method(&LeabraConSpec::Compute_dWt_CtLeabraXCAL, "Compute_dWt_CtLeabraXCAL", "CAT_Learning",
             "CtLeabra/XCAL weight change", {"send_gp", "su", "net"});
  reg.Method(&LeabraConSpec::Compute_Weights_CtLeabraXCAL, "Compute_Weights_CtLeabraXCAL", "CAT_Learning",
             "CtLeabra/XCAL weight update", {"send_gp", "su", "net"});
  reg.Method(&LeabraConSpec::Compute_dWt_CtLeabraXCalC, "Compute_dWt_CtLeabraXCalC", "CAT_Learning",
             "CtLeabra/XCAL weight change, continuous version, computed from the receiving side",
             {"recv_gp", "ru", "net"});
  reg.Method(&LeabraConSpec::Compute_SRAvg, "Compute_SRAvg", "CAT_Learning",
             "accumulate sender-receiver activation product averages", {"send_gp", "su", "net", "do_s"});
  reg.Method(&LeabraConSpec::Trial_Init_SRAvg, "Trial_Init_SRAvg", "CAT_Learning",
             "reset the sender-receiver activation product averages", {"send_gp", "su", "net"});
  reg.Method(&LeabraConSpec::Compute_dWt_CtLeabraCAL, "Compute_dWt_CtLeabraCAL", "CAT_Learning",
             "CtLeabra/CAL weight change", {"send_gp", "su", "net"});
  reg.Method(&LeabraConSpec::Compute_Weights_CtLeabraCAL, "Compute_Weights_CtLeabraCAL", "CAT_Learning",
             "CtLeabra/CAL weight update", {"send_gp", "su", "net"});
  // SetCurLrate sets dwt_norm_pending on the network when wt_sig.dwt_norm is on, which is how a
  // spec asks for this step.
  reg.Method(&LeabraConSpec::Compute_dWt_Norm, "Compute_dWt_Norm", "CAT_Learning",
             "subtract the mean weight change of the receiving projection", {"recv_gp", "ru", "net"});
  reg.Method(&LeabraConSpec::Compute_Leabra_dWt, "Compute_Leabra_dWt", "CAT_Learning",
             "weight change by the current learning rule", {"send_gp", "su", "net"});
  reg.Method(&LeabraConSpec::Compute_Leabra_Weights, "Compute_Leabra_Weights", "CAT_Learning",
             "weight update by the current learning rule", {"send_gp", "su", "net"});
  reg.Method(&LeabraConSpec::Compute_SAvgCor, "Compute_SAvgCor", "CAT_Learning",
             "compute the sending-average correction of the group", {"send_gp", "su", "net"});
  reg.Method(&LeabraConSpec::Compute_StableWeights, "Compute_StableWeights", "CAT_Learning",
             "copy the learning weights into the stable weights", {"send_gp", "su", "net"});
  reg.Method(&LeabraConSpec::Compute_CopyWeights, "Compute_CopyWeights", "CAT_Learning",
             "copy the weights of another sending group, by position", {"send_gp", "src_send_gp", "net"});
  reg.Method(&LeabraConSpec::CreateWtSigFun, "CreateWtSigFun", "CAT_Learning",
             "create the wt_sig_fun and wt_sig_fun_inv");
  reg.Method(&LeabraConSpec::SigFmLinWt, "SigFmLinWt", "CAT_Learning",
             "get contrast-enhanced weight from linear weight value", {"lin_wt"});
  reg.Method(&LeabraConSpec::LinFmSigWt, "LinFmSigWt", "CAT_Learning",
             "get linear weight value from contrast-enhanced sigmoidal weight value", {"sig_wt"});
  reg.Method(&LeabraConSpec::LogLrateSched, "LogLrateSched", "BUTTON CAT_Learning",
             "establish a logarithmic learning rate schedule with given total number of steps (including first "
             "step at lrate) and epochs per step: numbers go down in sequence: 1, .5, .2, .1, .05, .02, .01, etc.",
             {"epcs_per_step", "n_steps"}, {"50", "7"});
  reg.Method(&LeabraConSpec::GraphWtSigFun, "GraphWtSigFun", "BUTTON CAT_Learning",
             "graph the sigmoidal weight contrast enhancement function (NULL = new data table)", {"graph_data"},
             {"NULL"});
  reg.Method(&LeabraConSpec::GraphXCaldWtFun, "GraphXCaldWtFun", "BUTTON CAT_Learning",
             "graph the xcal dWt function for given threshold value (NULL = new data table)",
             {"graph_data", "thr_p"}, {"NULL", "0.25"});
  reg.Method(&LeabraConSpec::GraphXCalSoftBoundFun, "GraphXCalSoftBoundFun", "BUTTON CAT_Learning",
             "graph the xcal soft weight bounding function (NULL = new data table)", {"graph_data"}, {"NULL"});
  // With the defaults listed here the old divisor is 5 * 0.25 = 1.25 and the old scale 0.8; the
  // unit count of 100 then enters only the new scale.
  reg.Method(&LeabraConSpec::WtScaleCvt, "WtScaleCvt", "BUTTON CAT_Activation",
             "helper for converting from old wt_scale computation to new one",
             {"slay_kwta_pct", "slay_n_units", "n_recv_cons", "norm_con_n"}, {"0.25", "100", "5", "true"});
}
