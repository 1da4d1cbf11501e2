// The learning side of LeabraConSpec: weight changes by the four rules, their normalisation,
// the weight update through the contrast tables, stable weights, bias weights, the
// learning-rate schedule and the graphs of the learning functions. Every group step runs over
// one sending group's own value arrays; receivers come from the flat unit table.

#include "LeabraConSpec.h"

#include <algorithm>

#include "DataTable.h"
#include "LeabraCon.h"
#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraPrjn.h"
#include "LeabraRecvCons.h"
#include "LeabraSendCons.h"
#include "LeabraSRAvgCon.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"
#include "Projection.h"
#include "taMisc.h"
#include "taProject.h"

namespace {

// Null both for a missing layer and for one that is not a Leabra layer, so callers test the result
// before they read Leabra fields.
LeabraLayer* AsLeabraLayer(Layer* l) {
  return l && l->InheritsFrom(LeabraLayer::StatTypeDef()) ? static_cast<LeabraLayer*>(l) : nullptr;
}
LeabraLayer* RecvLayer(const BaseCons* cg) { return cg->prjn ? AsLeabraLayer(cg->prjn->layer) : nullptr; }
LeabraLayer* SendLayer(const BaseCons* cg) { return cg->prjn ? AsLeabraLayer(cg->prjn->from.ptr()) : nullptr; }
inline LeabraUnit* LU(Unit* u) { return static_cast<LeabraUnit*>(u); }
// the group's connections carry the Leabra variables (pointing groups have no arrays of
// their own: their connection type tells)
inline bool HasLeabraVars(const BaseCons* cg) {
  if (cg->OwnCons()) return cg->NConVars() > LeabraConSpec::SWT;
  return cg->con_type && cg->con_type->InheritsFrom(LeabraCon::StatTypeDef());
}

// the projection's sending groups take the steps that do not depend on the draws (see LeabraPrjn)
inline LeabraPrjn* OnSenders(const BaseCons* cg) {
  // Null tells the receiving side to do the step itself; a LeabraPrjn comes back only while its
  // init_on_senders is set.
  Projection* p = cg->prjn;
  if (!p || !p->InheritsFrom(LeabraPrjn::StatTypeDef())) return nullptr;
  LeabraPrjn* lp = static_cast<LeabraPrjn*>(p);
  return lp->init_on_senders ? lp : nullptr;
}

// XCAL over a full projection's contiguous receivers: the per-connection kernels' arithmetic,
// branch-free so that it runs eight connections at a time where AVX2 is there (no FMA, so
// the bits are those of the scalar kernels). thr = su_m_lrn * ru avg_l + m_mix * srm.
// clang builds only the baseline (sanitizer builds: a load-time resolver runs before the
// thread sanitizer is up)
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define XCAL_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define XCAL_CLONES
#endif
XCAL_CLONES void XCalDwtRun(
    float* __restrict dw, const float* __restrict as, const float* __restrict am, const float* __restrict al, int n,
    float lrate, float su_s, float su_m, float su_m_lrn, float m_mix, float s_mix, float sm_mix, float d_thr,
    float d_rev, float d_rev_ratio) {
  for (int i = 0; i < n; ++i) {
    const float srs = as[i] * su_s;
    const float srm = am[i] * su_m;
    float thr = su_m_lrn * al[i] + m_mix * srm;
    thr = thr > 1.0f ? 1.0f : thr;
    const float sm = s_mix * srs + sm_mix * srm;
    // Below thr * d_rev the change turns back towards zero instead of staying at sm - thr. With,
    // say, thr 0.4, d_rev 0.1 and d_rev_ratio -9 the branches meet at sm = 0.04, both giving
    // -0.36; sm 0.02 gives -0.18 and sm 0.5 gives +0.1.
    float v = sm > thr * d_rev ? sm - thr : sm * d_rev_ratio;
    // The cut-off is applied last so that it overrides both branches. It is a selection, not an
    // early exit as in C_Compute_dWt_CtLeabraXCalC, because a jump would break the eight-at-a-time
    // run.
    v = sm < d_thr ? 0.0f : v;
    dw[i] += lrate * v;
  }
}

}  // namespace

void LeabraConSpec::Initialize_learn() {
  for (FunLookup* f : {&wt_sig_fun, &wt_sig_fun_inv}) {
    f->x_range.min = 0.0f;
    f->x_range.max = 1.0f;
    f->res = 0.0001f;
    f->UpdateAfterEdit_NoGui();
  }
  // Reset before CreateWtSigFun, which returns early when these markers match the current gain,
  // offset and resolution and would then leave the tables unfilled.
  wt_sig_fun_lst.gain = -1.0f;
  wt_sig_fun_lst.off = -1.0f;
  wt_sig_fun_res = -1.0f;
  CreateWtSigFun();
}

// Copies the parameters but not the tables: CreateWtSigFun rebuilds them from the copied wt_sig,
// and only if its gain or offset differs from what they were last built for.
void LeabraConSpec::Copy_learn(const LeabraConSpec& cp) {
  wt_sig = cp.wt_sig;
  stable_mix = cp.stable_mix;
  lmix = cp.lmix;
  xcal = cp.xcal;
  savg_cor = cp.savg_cor;
  CreateWtSigFun();
}

// The member records finish their own after-edit steps first, so that CreateWtSigFun compares and
// uses the gain and offset they leave behind.
void LeabraConSpec::UpdateAfterEdit_learn() {
  wt_sig.UpdateAfterEdit_NoGui();
  stable_mix.UpdateAfterEdit_NoGui();
  lmix.UpdateAfterEdit_NoGui();
  xcal.UpdateAfterEdit_NoGui();
  CreateWtSigFun();
}

// ---------------------------------------------------------------- weight-contrast tables

void LeabraConSpec::CreateWtSigFun() {
  // Exact comparison is enough here because the markers are plain copies of the settings. A change
  // in any one of the three rebuilds both tables.
  if (wt_sig_fun_lst.gain == wt_sig.gain && wt_sig_fun_lst.off == wt_sig.off && wt_sig_fun_res == wt_sig_fun.res)
    return;
  wt_sig_fun.AllocForRange();
  for (int i = 0; i < wt_sig_fun.size; ++i)
    wt_sig_fun.FastEl(i) = WtSigSpec::SigFun(wt_sig_fun.Xval(i), wt_sig.gain, wt_sig.off);
  // The inverse follows the forward table's resolution, so a resolution set on the inverse alone
  // is overwritten at the next rebuild.
  wt_sig_fun_inv.res = wt_sig_fun.res;
  wt_sig_fun_inv.AllocForRange();
  for (int i = 0; i < wt_sig_fun_inv.size; ++i)
    wt_sig_fun_inv.FastEl(i) = WtSigSpec::InvFun(wt_sig_fun_inv.Xval(i), wt_sig.gain, wt_sig.off);
  wt_sig_fun_lst.gain = wt_sig.gain;
  wt_sig_fun_lst.off = wt_sig.off;
  wt_sig_fun_res = wt_sig_fun.res;
}

// ---------------------------------------------------------------- weight initialisation

void LeabraConSpec::C_Init_Weights(RecvCons* cg, int idx, Unit* ru, Unit* su, Network* net) {
  inherited::C_Init_Weights(cg, idx, ru, su, net);
  // A group whose connections lack the Leabra variables has no PDW slot, so writing one would land
  // outside its values.
  if (HasLeabraVars(cg)) cg->Cn(idx, PDW, net) = 0.0f;
}

void LeabraConSpec::C_Init_Weights_post(BaseCons* cg, int idx, Unit* ru, Unit* su, Network* net) {
  if (!HasLeabraVars(cg)) return;
  // Read only now, after the weight has its final initial value, so that the learning and stable
  // weights both start out equal to the effective one.
  const float wt = cg->Cn(idx, WT, net);
  cg->Cn(idx, LWT, net) = wt;
  cg->Cn(idx, SWT, net) = wt;
}

void LeabraConSpec::InitLeabraVars_Group(BaseCons* cg, Network* net) {
  if (HasLeabraVars(cg)) FillConVar(cg, PDW, 0.0f, net);
}

void LeabraConSpec::InitLeabraPost_Group(BaseCons* cg, Network* net) {
  if (!HasLeabraVars(cg)) return;
  if (cg->OwnCons()) {
    const int n = cg->size;
    const float* wt = cg->OwnCnVar(WT);
    std::copy(wt, wt + n, cg->OwnCnVar(LWT));
    std::copy(wt, wt + n, cg->OwnCnVar(SWT));
    return;
  }
  // A pointing group's connections are scattered over their owners' arrays, so each is reached
  // through its owner and slot rather than by a block copy.
  ForEachConSlot(cg, net, [](BaseCons* own, int j) {
    const float wt = own->OwnCn(j, WT);
    own->OwnCn(j, LWT) = wt;
    own->OwnCn(j, SWT) = wt;
  });
}

bool LeabraConSpec::Init_Weights_Group(RecvCons* cg, Unit* ru, Network* net) {
  // False reports that the group step was not done. It is returned before any weight is touched,
  // so a spec that changed the plain per-connection step does not get its weights drawn here.
  if (!(KeptInitSteps<LeabraConSpec>() & PLAIN_WEIGHTS)) return false;
  if (cg->OwnCons()) {
    if (!DrawWeights_Group(cg, net)) return false;
    InitLeabraVars_Group(cg, net);
    return true;
  }
  // a pointing group (the senders own Leabra's connections): each connection's owner is found
  // once for the draw, the limits and pdw together -- finding it is most of the cost
  const int n = cg->size;
  // Without a random distribution the present weights are kept, but the limits below still apply
  // to them.
  const bool draw = rnd.type != Random::NONE;
  LeabraPrjn* senders = OnSenders(cg);
  // PDW is left alone when the projection's sending groups clear it themselves; clearing it here
  // too would repeat the work for each connection.
  const bool pdw = HasLeabraVars(cg) && !senders;
  // Draws go through a fixed stack buffer, so no group size needs an allocation: 600 connections
  // are drawn as 256, 256 and 88.
  constexpr int kChunk = 256;
  float buf[kChunk];
  // The row table holds for one sending index only. A group with another index must take the
  // slower loop below, or it would write into another projection's weights.
  if (senders && cg->other_idx == senders->init_send_idx) {
    // the owners' weight rows from the projection's table: the same writes in the same order
    const int* idx = cg->UnIdxArray();
    float* const* rows = senders->init_wt_rows.data();
    const int r0 = senders->init_rows_st;
    const int nr = (int)senders->init_wt_rows.size();
    for (int st = 0; st < n; st += kChunk) {
      const int k = std::min(kChunk, n - st);
      if (draw) rnd.GenArray(buf, k, -1);
      for (int i = 0; i < k; ++i) {
        // Rows are counted from the first unit of the table: with init_rows_st 100, flat unit 130
        // has row 30. A unit outside the table, or one with a null row, is looked up through its
        // connection group instead.
        const int r = idx[st + i] - r0;
        float& wt = (r >= 0 && r < nr && rows[r]) ? rows[r][cg->PtrCnIdx(st + i)]
                                                  : cg->UnCons(st + i, net)->OwnCn(cg->PtrCnIdx(st + i), WT);
        if (draw) wt = buf[i];
        wt_limits.ApplyLimits(wt);
      }
    }
    return true;
  }
  for (int st = 0; st < n; st += kChunk) {
    const int k = std::min(kChunk, n - st);
    if (draw) rnd.GenArray(buf, k, -1);
    for (int i = 0; i < k; ++i) {
      // Without a matching table the owner is looked up per connection. Draws are still used in
      // connection order, so both loops give a connection the same value from the same random
      // state.
      BaseCons* own = cg->UnCons(st + i, net);
      const int j = cg->PtrCnIdx(st + i);
      float& wt = own->OwnCn(j, WT);
      if (draw) wt = buf[i];
      wt_limits.ApplyLimits(wt);
      if (pdw) own->OwnCn(j, PDW) = 0.0f;
    }
  }
  return true;
}

bool LeabraConSpec::Init_Weights_post_Group(BaseCons* cg, Unit* ru, Network* net) {
  if (!(KeptInitSteps<LeabraConSpec>() & PLAIN_POST)) return false;
  // True is returned even when the copy is left to the sending groups: the step counts as handled,
  // just not from this side.
  if (!OnSenders(cg)) InitLeabraPost_Group(cg, net);
  return true;
}

bool LeabraConSpec::Init_dWt_Group(RecvCons* cg, Unit* ru, Network* net) {
  // Reports the step as handled without clearing anything, since the sending groups clear their
  // own arrays.
  if (OnSenders(cg)) return true;
  return inherited::Init_dWt_Group(cg, ru, net);
}

void LeabraConSpec::ReportNaNdWt() {
  // The flag is a plain bool, unlike the atomic count, so calls must not overlap between threads.
  // Relaxed order is enough for the count because no other data is read on the strength of it.
  if (nan_reported_ || nan_dwt_n_.load(std::memory_order_relaxed) == 0) return;
  nan_reported_ = true;
  taMisc::Warning("connection spec", name, ": a weight change was not a number and was left out (weights unchanged);",
                  "check the activations and learning parameters -- further ones are counted, not reported");
}

bool LeabraConSpec::CheckConfig_RecvCons(RecvCons* cg, bool quiet) {
  if (learn_rule != CTLEABRA_CAL || !cg || !cg->prjn) return true;
  Projection* prjn = cg->prjn;
  // A type derived from LeabraSRAvgCon is accepted too. A projection with no connection type at
  // all falls through and gets one set below.
  if (prjn->con_type && prjn->con_type->InheritsFrom(LeabraSRAvgCon::StatTypeDef())) return true;
  bool ok = true;
  taMisc::CheckError(true, quiet, ok, prjn->GetPathNames(),
                     "does not have con_type = LeabraSRAvgCon -- required for CTLEABRA_CAL learning to hold the "
                     "sravg connection-level values -- I just fixed this for you in this projection, but must do "
                     "Build to get it to take effect");
  prjn->con_type = LeabraSRAvgCon::StatTypeDef();
  // Still a failure although the type has just been set: the existing connections keep their old
  // layout, without the sravg values, until the network is built again.
  return false;
}

// ---------------------------------------------------------------- weight changes

void LeabraConSpec::Compute_dWt_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  if (ignore_unlearnable && net->unlearnable_trial) return;
  LeabraUnitSpec* sus = LeabraUnitSpec::FromSpec(su->GetUnitSpec());
  // Without a Leabra unit spec the threshold is zero, so a sender with non-negative averages is
  // not skipped below.
  const float xcal_lrn = sus ? sus->opt_thresh.xcal_lrn : 0.0f;
  // Both averages must be under the threshold to skip. A sender active only in the medium window
  // still has to learn, since its weights may need to go down.
  if (su->avg_s < xcal_lrn && su->avg_m < xcal_lrn) return;
  const int n = cg->size;
  if (n <= 0) return;
  LeabraLayer* rlay = RecvLayer(cg);
  float lrate = cur_lrate;
  if (stable_mix.cos_diff_lrate && rlay) lrate *= rlay->cos_diff_lrate;
  // These defaults leave the rate unchanged, lrate * (1 + 0 * thal), when the sender's spec has
  // cifer on but the receiving layer offers no Leabra unit spec. The sender's spec switches the
  // scaling; the receivers' spec supplies the two rates.
  float bg = 1.0f, fg = 0.0f;
  const bool cifer = sus && sus->cifer.on;
  if (cifer) {
    LeabraUnitSpec* rus = rlay ? LeabraUnitSpec::FromSpec(rlay->GetUnitSpec()) : nullptr;
    if (rus) {
      bg = rus->cifer.bg_lrate;
      fg = rus->cifer.fg_lrate;
    }
  }
  float* dw = cg->OwnCnVar(DWT);
  const int* idx = cg->UnIdxArray();
  Unit** flat = net->units_flat.Els();
  const float su_s = su->avg_s, su_m = su->avg_m;
  // With bg 0.3 and fg 0.7, for example, a receiver with thal 1 learns at the full rate and one
  // with thal 0 at 0.3 of it.
  auto lr = [&](const LeabraUnit* ru) { return cifer ? lrate * (bg + fg * ru->thal) : lrate; };
  // The flat arrays are used only when their size matches the unit table, because both are read
  // with the same unit indices. With cifer on, each receiver's thal is needed, which this path
  // does not read.
  if (!cifer && net->lrn_flat_on && (int)net->avg_s_flat.size() == net->units_flat.size) {
    // the receivers' averages from the network's flat arrays: the same arithmetic, contiguous
    // for full projections
    const float* as = net->avg_s_flat.data();
    const float* am = net->avg_m_flat.data();
    const float* al = net->avg_l_flat.data();
    const int st = cg->ContigUnStart();
    // X_ERR cannot use the contiguous run: its threshold mix depends on each connection's own
    // difference between short and medium products, while XCalDwtRun takes one mix for the whole
    // group.
    if (st >= 0 && xcal.l_mix != XCalLearnSpec::X_ERR) {
      float su_m_lrn, m_mix;
      if (xcal.l_mix == XCalLearnSpec::X_COS_DIFF) {
        // Only hidden receiving layers get a share of the long-term average, and it shrinks as
        // cos_diff_avg nears 1. With thr_l_mix 0.05 and cos_diff_avg 0.8, L is 0.01 and the medium
        // product keeps 0.99; for other layers L is 0 and the threshold is the medium product
        // alone.
        const float L = rlay && rlay->layer_type == Layer::HIDDEN ? xcal.thr_l_mix * (1.0f - rlay->cos_diff_avg) : 0.0f;
        su_m_lrn = su_m * L;
        m_mix = 1.0f - L;
      } else {
        su_m_lrn = su_m * xcal.thr_l_mix;
        m_mix = xcal.thr_m_mix;
      }
      // Two medium mixes are passed and must not be swapped: m_mix weights the medium product in
      // the threshold, while xcal.m_mix weights it in the value compared with that threshold.
      XCalDwtRun(dw, as + st, am + st, al + st, n, lrate, su_s, su_m, su_m_lrn, m_mix, xcal.s_mix, xcal.m_mix,
                 xcal.d_thr, xcal.d_rev, xcal.d_rev_ratio);
      return;
    }
    // Contiguous receivers get this far only for X_ERR; the other mixes come here with scattered
    // receivers, read through the index list.
    auto loop = [&](auto kern) {
      if (st >= 0) {
        for (int i = 0; i < n; ++i) kern(dw[i], as[st + i], am[st + i], al[st + i]);
      } else {
        for (int i = 0; i < n; ++i) kern(dw[i], as[idx[i]], am[idx[i]], al[idx[i]]);
      }
    };
    switch (xcal.l_mix) {
      case XCalLearnSpec::X_COS_DIFF: {
        const float L = rlay && rlay->layer_type == Layer::HIDDEN ? xcal.thr_l_mix * (1.0f - rlay->cos_diff_avg) : 0.0f;
        const float su_m_lrn = su_m * L, m_mix = 1.0f - L;
        loop([&](float& d, float s, float m, float l) {
          C_Compute_dWt_CtLeabraXCAL_cosdiff_trial(d, lrate, s, m, l, su_s, su_m, su_m_lrn, m_mix);
        });
        break;
      }
      case XCalLearnSpec::X_ERR:
        // The error sets the mix: with products 0.5 and 0.3 and thr_l_mix 0.5, e is 0.1, so the
        // threshold takes a tenth of the long-term part and nine tenths of 0.3.
        loop([&](float& d, float s, float m, float l) {
          C_Compute_dWt_CtLeabraXCAL_thrlerr_trial(d, lrate, s, m, l, su_s, su_m);
        });
        break;
      default: {
        const float su_m_lrn = su_m * xcal.thr_l_mix;
        loop([&](float& d, float s, float m, float l) {
          C_Compute_dWt_CtLeabraXCAL_trial(d, lrate, s, m, l, su_s, su_m, su_m_lrn);
        });
        break;
      }
    }
    return;
  }
  // The same three rules read from the units themselves, which also supplies thal for lr. A change
  // to a rule's threshold has to be made in both switches and in the contiguous run, or results
  // would depend on which path was taken.
  switch (xcal.l_mix) {
    case XCalLearnSpec::X_COS_DIFF: {
      const float L = rlay && rlay->layer_type == Layer::HIDDEN ? xcal.thr_l_mix * (1.0f - rlay->cos_diff_avg) : 0.0f;
      const float su_m_lrn = su_m * L, m_mix = 1.0f - L;
      for (int i = 0; i < n; ++i) {
        const LeabraUnit* ru = LU(flat[idx[i]]);
        C_Compute_dWt_CtLeabraXCAL_cosdiff_trial(dw[i], lr(ru), ru->avg_s, ru->avg_m, ru->avg_l, su_s, su_m,
                                                 su_m_lrn, m_mix);
      }
      break;
    }
    case XCalLearnSpec::X_ERR:
      for (int i = 0; i < n; ++i) {
        const LeabraUnit* ru = LU(flat[idx[i]]);
        C_Compute_dWt_CtLeabraXCAL_thrlerr_trial(dw[i], lr(ru), ru->avg_s, ru->avg_m, ru->avg_l, su_s, su_m);
      }
      break;
    default: {
      const float su_m_lrn = su_m * xcal.thr_l_mix;
      for (int i = 0; i < n; ++i) {
        const LeabraUnit* ru = LU(flat[idx[i]]);
        C_Compute_dWt_CtLeabraXCAL_trial(dw[i], lr(ru), ru->avg_s, ru->avg_m, ru->avg_l, su_s, su_m, su_m_lrn);
      }
      break;
    }
  }
}

void LeabraConSpec::Compute_dWt_CtLeabraXCalC(LeabraRecvCons* cg, LeabraUnit* ru, LeabraNetwork* net) {
  if (!cg || !ru || !net) return;
  Unit** flat = net->units_flat.Els();
  for (int i = 0; i < cg->size; ++i) {
    const LeabraUnit* su = LU(cg->UnFmLst(i, flat));
    C_Compute_dWt_CtLeabraXCalC(cg->Cn(i, DWT, net), ru->avg_s, ru->avg_m, ru->avg_l, su->avg_s, su->avg_m);
  }
}

// Has to run before a new trial's products are gathered, since Compute_SRAvg only ever adds to the
// sums.
void LeabraConSpec::Trial_Init_SRAvg(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  if (cg->NConVars() <= SRAVG_M) return;
  float* s = cg->OwnCnVar(SRAVG_S);
  float* m = cg->OwnCnVar(SRAVG_M);
  for (int i = 0; i < cg->size; ++i) C_Trial_Init_SRAvg(s[i], m[i]);
}

void LeabraConSpec::Compute_SRAvg(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net, bool do_s) {
  // Connections of another type have no sravg arrays, so the group is passed over rather than read
  // past its variables.
  if (cg->NConVars() <= SRAVG_M) return;
  float* s = cg->OwnCnVar(SRAVG_S);
  float* m = cg->OwnCnVar(SRAVG_M);
  const int* idx = cg->UnIdxArray();
  Unit** flat = net->units_flat.Els();
  const float sa = su->act_lrn;
  // With do_s the same product goes into both sums; otherwise only the medium sum grows. The sums
  // therefore cover different numbers of calls, which s_nrm and m_nrm even out when the weight
  // change is computed.
  if (do_s) {
    for (int i = 0; i < cg->size; ++i) C_Compute_SRAvg_ms(s[i], m[i], LU(flat[idx[i]])->act_lrn, sa);
  } else {
    for (int i = 0; i < cg->size; ++i) C_Compute_SRAvg_m(m[i], LU(flat[idx[i]])->act_lrn, sa);
  }
}

void LeabraConSpec::Compute_dWt_CtLeabraCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  if (ignore_unlearnable && net->unlearnable_trial) return;
  if (cg->NConVars() <= SRAVG_M) return;
  LeabraLayer* rlay = RecvLayer(cg);
  // The norms live in the receiving Leabra layer; without one the two sums cannot be compared and
  // nothing is changed.
  if (!rlay) return;
  const float s_nrm = rlay->sravg_vals.s_nrm, m_nrm = rlay->sravg_vals.m_nrm;
  float* dw = cg->OwnCnVar(DWT);
  const float* s = cg->OwnCnVar(SRAVG_S);
  const float* m = cg->OwnCnVar(SRAVG_M);
  // For sums 2.0 and 3.0 with norms 0.1 and 0.05 the change is (0.2 - 0.15) = 0.05 times
  // cur_lrate.
  for (int i = 0; i < cg->size; ++i) C_Compute_dWt_CtLeabraCAL(dw[i], s[i], m[i], s_nrm, m_nrm);
}

void LeabraConSpec::Compute_SAvgCor(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  LeabraLayer* slay = SendLayer(cg);
  const float pct = slay ? slay->kwta.pct : 0.0f;
  // cor moves the expected activity from 0.5 (no correction) towards the layer's real fraction.
  // With pct 0.25 and cor 0.4, savg is 0.4 and the correction 0.5 / 0.4 = 1.25; with cor 1 it
  // would be 2. The threshold is a floor that bounds the division for very sparse layers.
  const float savg = (pct - 0.5f) * savg_cor.cor + 0.5f;
  cg->savg_cor = 0.5f / (savg > savg_cor.thresh ? savg : savg_cor.thresh);
}

void LeabraConSpec::Compute_dWt_LeabraCHL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  if (ignore_unlearnable && net->unlearnable_trial) return;
  // Must come before the loop, which reads the group's savg_cor in the Hebbian term.
  Compute_SAvgCor(cg, su, net);
  LeabraLayer* slay = SendLayer(cg);
  // A sending layer whose average plus-phase activity is under the threshold teaches nothing,
  // neither the Hebbian nor the error part.
  if (!slay || savg_cor.thresh > slay->acts_p.avg) return;
  float* dw = cg->OwnCnVar(DWT);
  const float* lw = cg->OwnCnVar(LWT);
  const int* idx = cg->UnIdxArray();
  Unit** flat = net->units_flat.Els();
  const float sp = su->act_p, sm = su->act_m, sc = cg->savg_cor;
  for (int i = 0; i < cg->size; ++i) {
    const LeabraUnit* ru = LU(flat[idx[i]]);
    // Both terms work on the linear weight, so the contrast-enhanced learning weight is taken back
    // through the inverse table first.
    const float lin = wt_sig_fun_inv.Eval(lw[i]);
    // Plus-phase product minus minus-phase product: 0.8 * 0.5 - 0.5 * 0.4 = 0.2. With err_sb on
    // and lin 0.6, an increase is scaled by the room left, 0.4, giving 0.08.
    const float err = C_Compute_Err_LeabraCHL(lin, ru->act_p, ru->act_m, sp, sm);
    // The term works out as ru * (su * sc - lin), so it pulls the linear weight towards su * sc
    // and vanishes for a silent receiver.
    const float heb = C_Compute_Hebb(sc, lin, ru->act_p, sp);
    C_Compute_dWt_LeabraCHL(dw[i], heb, err);
  }
}

void LeabraConSpec::Compute_dWt_Norm(LeabraRecvCons* cg, LeabraUnit* ru, LeabraNetwork* net) {
  // A group of one is left out because subtracting the mean would cancel its only change.
  if (!learn || !wt_sig.dwt_norm || !cg || cg->size < 2) return;
  float sum = 0.0f;
  for (int i = 0; i < cg->size; ++i) sum += cg->Cn(i, DWT, net);
  if (sum == 0.0f) return;
  // Changes of 0.3, 0.1 and -0.1 have mean 0.1 and become 0.2, 0 and -0.2. This must run between
  // the weight changes and the weight update, which clears DWT.
  const float mean = sum / (float)cg->size;
  for (int i = 0; i < cg->size; ++i) cg->Cn(i, DWT, net) -= mean;
}

void LeabraConSpec::Compute_Leabra_dWt(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  if (!learn) return;
  switch (learn_rule) {
    case CTLEABRA_XCAL:
    case CTLEABRA_XCAL_C: Compute_dWt_CtLeabraXCAL(cg, su, net); break;
    case LEABRA_CHL: Compute_dWt_LeabraCHL(cg, su, net); break;
    case CTLEABRA_CAL: Compute_dWt_CtLeabraCAL(cg, su, net); break;
  }
}

// ---------------------------------------------------------------- weight updates

namespace {
int CountNaN(const float* dw, int n) {
  int k = 0;
  for (int i = 0; i < n; ++i) k += std::isnan(dw[i]) ? 1 : 0;
  return k;
}
}  // namespace

// one weight-update kernel over a sending group's five value arrays
template <class K> void LeabraConSpec::WeightsLoop(LeabraSendCons* cg, K kernel) {
  const int n = cg->size;
  float* wt = cg->OwnCnVar(WT);
  float* dw = cg->OwnCnVar(DWT);
  float* pdw = cg->OwnCnVar(PDW);
  float* lw = cg->OwnCnVar(LWT);
  float* sw = cg->OwnCnVar(SWT);
  // Counted before the loop because the kernels set such changes to zero. Counting per group costs
  // at most one atomic addition, not one per connection.
  NoteNaNdWt(CountNaN(dw, n));
  for (int i = 0; i < n; ++i) (this->*kernel)(wt[i], dw[i], pdw[i], lw[i], sw[i]);
}

// XCAL shares the CAL kernel, which applies the soft bound here: at linear weight 0.8 a change of
// +0.1 shrinks to 0.02 and one of -0.1 to -0.08. PDW then keeps the bounded change, not the raw
// one.
void LeabraConSpec::Compute_Weights_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  WeightsLoop(cg, &LeabraConSpec::C_Compute_Weights_CtLeabraCAL);
}

void LeabraConSpec::Compute_Weights_CtLeabraCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  // A virtual call, so a specialised spec that overrides the XCAL update changes the CAL update
  // with it.
  Compute_Weights_CtLeabraXCAL(cg, su, net);
}

void LeabraConSpec::Compute_Weights_LeabraCHL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  // This kernel adds the change in linear space without a soft bound: the error part already had
  // its own, if err_sb is on, when the change was computed.
  WeightsLoop(cg, &LeabraConSpec::C_Compute_Weights_LeabraCHL);
}

void LeabraConSpec::Compute_Leabra_Weights(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  if (!learn) return;
  switch (learn_rule) {
    case CTLEABRA_XCAL:
    case CTLEABRA_XCAL_C: Compute_Weights_CtLeabraXCAL(cg, su, net); break;
    case LEABRA_CHL: Compute_Weights_LeabraCHL(cg, su, net); break;
    case CTLEABRA_CAL: Compute_Weights_CtLeabraCAL(cg, su, net); break;
  }
}

void LeabraConSpec::Compute_StableWeights(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  if (!learn) return;
  float* wt = cg->OwnCnVar(WT);
  float* sw = cg->OwnCnVar(SWT);
  const float* lw = cg->OwnCnVar(LWT);
  // Afterwards all three weights are equal to the learned one, so what was learned so far becomes
  // the new stable baseline.
  for (int i = 0; i < cg->size; ++i) C_Compute_StableWeights(wt[i], sw[i], lw[i]);
}

void LeabraConSpec::Compute_CopyWeights(LeabraSendCons* cg, LeabraSendCons* src, LeabraNetwork* net) {
  if (!cg || !src) return;
  // Groups of different size are copied up to the shorter one; any further weights of the target
  // stay as they are. Note that sw below is the source's effective weight, not its SWT.
  const int n = cg->size < src->size ? cg->size : src->size;
  float* wt = cg->OwnCnVar(WT);
  const float* sw = src->OwnCnVar(WT);
  for (int i = 0; i < n; ++i) wt[i] = sw[i];
}

// ---------------------------------------------------------------- bias weights

namespace {
// The bias update writes connection 0 of the unit's own arrays up to SWT, so all of this must hold
// before any slot is touched.
inline bool BiasOk(RecvCons* b) { return b && b->size > 0 && b->OwnCons() && b->NConVars() > LeabraConSpec::SWT; }
}  // namespace

void LeabraConSpec::B_Compute_dWt_LeabraCHL(RecvCons* bias, LeabraUnit* u) {
  if (!BiasOk(bias)) return;
  // No sending activity enters: the bias acts like a connection from a sender that is fully active
  // in both phases.
  bias->OwnCn(0, DWT) += (u->act_p - u->act_m) * cur_lrate;
}

void LeabraConSpec::B_Compute_dWt_CtLeabraXCAL(RecvCons* bias, LeabraUnit* u, LeabraLayer* lay) {
  if (!BiasOk(bias)) return;
  bias->OwnCn(0, DWT) += (u->avg_s - u->avg_m) * cur_lrate;
}

void LeabraConSpec::B_Compute_dWt_CtLeabraCAL(RecvCons* bias, LeabraUnit* u, LeabraLayer* lay) {
  // The qualified call bypasses virtual dispatch: overriding the XCAL bias step does not change
  // the CAL one, unlike Compute_Weights_CtLeabraCAL.
  LeabraConSpec::B_Compute_dWt_CtLeabraXCAL(bias, u, lay);
}

void LeabraConSpec::B_Compute_Weights(RecvCons* bias, LeabraUnit* u) {
  if (!learn || !BiasOk(bias)) return;
  float& wt = bias->OwnCn(0, WT);
  float& dwt = bias->OwnCn(0, DWT);
  // Zeroed here so that the test below then skips the weights, and PDW records 0 instead of the
  // bad value.
  if (std::isnan(dwt)) {
    NoteNaNdWt(1);
    dwt = 0.0f;
  }
  if (dwt != 0.0f) {
    float& lwt = bias->OwnCn(0, LWT);
    // Bias weights are added to directly, with neither the sigmoid tables nor a soft bound, since
    // those tables cover only 0 to 1.
    lwt += dwt;
    C_Compute_EffWt(wt, bias->OwnCn(0, SWT), lwt);
  }
  bias->OwnCn(0, PDW) = dwt;
  dwt = 0.0f;
  // Runs even when nothing was learned, and limits only the effective weight; the learning weight
  // keeps its unclipped sum.
  C_ApplyLimits(wt, u, nullptr);
}

void LeabraConSpec::B_Compute_Leabra_dWt(RecvCons* bias, LeabraUnit* u, LeabraLayer* lay) {
  if (!learn) return;
  switch (learn_rule) {
    case CTLEABRA_XCAL:
    case CTLEABRA_XCAL_C: B_Compute_dWt_CtLeabraXCAL(bias, u, lay); break;
    case LEABRA_CHL: B_Compute_dWt_LeabraCHL(bias, u); break;
    case CTLEABRA_CAL: B_Compute_dWt_CtLeabraCAL(bias, u, lay); break;
  }
}

// ---------------------------------------------------------------- schedule and graphs

void LeabraConSpec::LogLrateSched(int epcs_per_step, float n_steps) {
  // The fraction is dropped, so 7.9 gives seven steps; a negative count gives an empty schedule.
  const int n = (int)n_steps;
  lrate_sched.SetSize(n < 0 ? 0 : n);
  static const float mults[3] = {1.0f, 0.5f, 0.2f};
  for (int i = 0; i < n; ++i) {
    SchedItem* it = lrate_sched.FastEl(i);
    it->start_ctr = i * epcs_per_step;
    // The integer division has to stay: i / -3 is 0 for steps 0 to 2, -1 for 3 to 5 and -2 for 6.
    // The seven default steps thus multiply the rate by 1, 0.5, 0.2, 0.1, 0.05, 0.02 and 0.01,
    // starting at epochs 0, 50 and so on up to 300.
    it->start_val = std::pow(10.0f, (float)(i / -3)) * mults[i % 3];
  }
  UpdateAfterEdit();
}

DataTable* LeabraConSpec::GraphTable(DataTable* graph_data, const char* suffix) {
  if (!graph_data) {
    taProject* proj = GetMyOwner<taProject>();
    if (TestError(!proj, "Graph", "no table given and this spec is in no project to make one in")) return nullptr;
    graph_data = proj->GetNewAnalysisDataTable(name + suffix, true);
    if (!graph_data) return nullptr;
  }
  // Opens a structure update that FillRows closes, so a graph method that gets a table must go on
  // to FillRows. The reset also discards rows already in a table the caller passed in.
  graph_data->StructUpdate(true);
  graph_data->ResetData();
  return graph_data;
}

namespace {
DataCol* FloatCol(DataTable* dt, const char* name, float mn, float mx) {
  int idx = -1;
  DataCol* c = dt->FindMakeColName(name, idx, DataTable::VT_FLOAT);
  if (c) {
    c->SetUserData("MIN", mn);
    c->SetUserData("MAX", mx);
  }
  return c;
}
template <class F> void FillRows(DataTable* dt, F row) {
  // x grows by repeated addition, so rounding builds up and the last row need not be at exactly 1.
  for (float x = 0.0f; x <= 1.0f; x += 0.01f) row(dt->AddBlankRow(), x);
  dt->StructUpdate(false);
  dt->FindMakeGraphView();   // none without the GUI library
}
}  // namespace

void LeabraConSpec::GraphWtSigFun(DataTable* graph_data) {
  DataTable* dt = GraphTable(graph_data, "_WtSigFun");
  if (!dt) return;
  FloatCol(dt, "Wt", 0.0f, 1.0f);
  FloatCol(dt, "SigWt", 0.0f, 1.0f);
  FloatCol(dt, "InvWt", 0.0f, 1.0f);
  // Plots the functions themselves, not the lookup tables, so the curves show the current gain and
  // offset without the tables' rounding.
  FillRows(dt, [&](int r, float x) {
    dt->SetValAsFloat(x, "Wt", r);
    dt->SetValAsFloat(WtSigSpec::SigFun(x, wt_sig.gain, wt_sig.off), "SigWt", r);
    dt->SetValAsFloat(WtSigSpec::InvFun(x, wt_sig.gain, wt_sig.off), "InvWt", r);
  });
}

void LeabraConSpec::GraphXCaldWtFun(DataTable* graph_data, float thr_p) {
  DataTable* dt = GraphTable(graph_data, "_XCalFun");
  if (!dt) return;
  FloatCol(dt, "SRAvg", 0.0f, 1.0f);
  FloatCol(dt, "dWt", -1.0f, 1.0f);
  // The threshold is held at thr_p while the product sweeps from 0 to 1: with 0.25, the curve
  // crosses zero at x = 0.25 and reaches +0.25 at 0.5.
  FillRows(dt, [&](int r, float x) {
    dt->SetValAsFloat(x, "SRAvg", r);
    dt->SetValAsFloat(xcal.dWtFun(x, thr_p), "dWt", r);
  });
}

void LeabraConSpec::GraphXCalSoftBoundFun(DataTable* graph_data) {
  DataTable* dt = GraphTable(graph_data, "_XCalSoftBoundFun");
  if (!dt) return;
  FloatCol(dt, "Wt", 0.0f, 1.0f);
  FloatCol(dt, "dWt", 0.0f, 0.5f);
  FillRows(dt, [&](int r, float x) {
    dt->SetValAsFloat(x, "Wt", r);
    dt->SetValAsFloat(xcal.SymSbFun(x), "dWt", r);
  });
}
