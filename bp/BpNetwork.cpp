#include "BpNetwork.h"

#include "BpCon.h"
#include "BpConSpec.h"
#include "BpLayer.h"
#include "BpRecvCons.h"
#include "BpSendCons.h"
#include "BpSteps.h"
#include "BpUnit.h"
#include "BpUnitSpec.h"
#include "ActFlatPass.h"
#include "ConKernels.h"
#include "Layer.h"
#include "Projection.h"
#include "taMisc.h"

#include <algorithm>

void BpNetwork::Initialize() {
  layers.SetBaseType(BpLayer::StatTypeDef());
  bp_to_inputs = false;
}

void BpNetwork::InitLinks() { inherited::InitLinks(); }
void BpNetwork::CutLinks() { inherited::CutLinks(); }

void BpNetwork::UpdateAfterEdit_impl() {
  if (dmem_nprocs >= 2) {
    taMisc::Warning("Note: you cannot currently use dmem (MPI) to compute in Bp networks,",
                    "due to incompatibilities with the new threading mechanism.",
                    "dmem_nprocs was set back to 1 for you.");
    dmem_nprocs = 1;
  }
  inherited::UpdateAfterEdit_impl();
}

void BpNetwork::BuildNullUnit() {
  if (null_unit) return;
  Unit* nu = new BpUnit;
  taBase::OwnPointer(&null_unit, nu, this);
}

void BpNetwork::SetProjectionDefaultTypes(Projection* prjn) {
  inherited::SetProjectionDefaultTypes(prjn);
  if (!prjn) return;
  prjn->con_type = BpCon::StatTypeDef();
  prjn->recvcons_type = BpRecvCons::StatTypeDef();
  prjn->sendcons_type = BpSendCons::StatTypeDef();
  prjn->con_spec.SetBaseType(BpConSpec::StatTypeDef());
}

namespace {
void RunBp(Network* net, void (Unit::*m)(Network*, int), float comp_level, bool backwards, bool layer_sync) {
  UnitCallMeth mc(m);
  net->threads.RunStep(&mc, comp_level, backwards, layer_sync);
}
}  // namespace

void BpNetwork::Compute_NetinAct() {
  ActFlatPass fp(this);
  if (threads.ignore_lay_sync || threads.get_timing) {
    RunBp(this, &Unit::Compute_NetinAct, 0.7f, false, true);
    return;
  }
  // layer by layer, as the synchronised run does: a flat layer in one loop over its rows and
  // units; any other with each of its projections summed at once when the layers before it
  // have their activations, then its units
  BpTrialPlan::Scope ps(this);
  BpTrialPlan* pl = Plan();
  UnitCallMeth mc(&Unit::Compute_NetinAct);
  for (int li = 0; li < layers.leaves; ++li) {
    Layer* lay = layers.Leaf(li);
    if (!lay || lay->lesioned()) continue;
    if (pl && pl->lays[li].us && ActFlat()) {
      Compute_NetinAct_Flat(li);
      continue;
    }
    Compute_PrjnNetin(lay, true);
    threads.RunLayer(&mc, lay, 0.7f);
  }
  Clear_PrjnNetin();
}

namespace {
struct FwdJob {
  BpNetwork* net;
  BpTrialPlan* pl;
  const BpTrialPlan::Lay* L;
};
// receivers a .. b-1 of a flat layer: each projection's rows (runs over the same senders in
// one block kernel call, each row's sum the single-row kernel's bits), then UnitSpec's sum of
// the groups in receiving order plus the bias, and BpUnitSpec's activation
void FwdChunk(void* ctx, int a, int b, int) {
  auto* job = static_cast<FwdJob*>(ctx);
  BpTrialPlan& pl = *job->pl;
  const BpTrialPlan::Lay& L = *job->L;
  float* acts = job->net->act_flat.data();
  for (int j : L.recv) {
    BpTrialPlan::Prjn& P = pl.prjns[j];
    if (P.from_lesioned) continue;
    int i = a;
    while (i < b) {
      const BpTrialPlan::Row& r = P.rows[i];
      if (r.n == 0) {
        ++i;
        continue;
      }
      int e = i + 1;
      while (e < b && P.rows[e].n == r.n && P.rows[e].s_off == r.s_off) ++e;
      ConKernels::DotRows(P.wrows.data() + i, acts + P.s_st + r.s_off, r.n, e - i, P.sums.data() + i);
      i = e;
    }
  }
  const BpUnitSpec* us = L.us;
  const MinMaxRange& ar = us->act_range;
  Unit** flat = job->net->units_flat.Els();
  for (int i = a; i < b; ++i) {
    const int fi = L.st + i;
    const unsigned char bt = pl.bits[fi];
    if (bt & BpTrialPlan::SKIP) continue;
    Unit* u = flat[fi];
    if (bt & BpTrialPlan::CLAMP) {
      u->act = u->ext;
    } else {
      float net = 0.0f;
      for (int j : L.recv) {
        const BpTrialPlan::Prjn& P = pl.prjns[j];
        if (!P.from_lesioned && P.rows[i].n > 0) net += P.sums[i];
      }
      if (const float* bw = pl.bias_wt[fi]) net += *bw;
      u->net = net;
      u->act = ar.min + ar.range * us->sig.Eval(net);
    }
    acts[fi] = u->act;
  }
}
}  // namespace

void BpNetwork::Compute_NetinAct_Flat(int li) {
  BpTrialPlan& pl = trial_plan;
  const BpTrialPlan::Lay& L = pl.lays[li];
  long cons = 0;
  for (int j : L.recv) cons += pl.prjns[j].n_cons;
  // chunks of about 32K connections, at least 16 receivers
  const long per_unit = std::max(1L, cons / L.n);
  const int chunk = (int)std::max(16L, 32768 / per_unit);
  FwdJob job{this, &pl, &L};
  RunBpStep(&FwdChunk, &job, L.n, chunk, pl.cost_fwd, (double)cons, 0.7f, cons >= 65536);
}

void BpNetwork::Compute_Error() {
  FOREACH_LEAF(Layer, lay, layers) {
    if (lay->lesioned() || !(lay->ext_flag & Unit::TARG)) continue;
    FOREACH_LEAF(Unit, u, lay->units) {
      BpUnit* bu = BpUnit::FromUnit(u);
      if (!bu || bu->lesioned()) continue;
      bu->dEdA = 0.0f;
      bu->Compute_Error(this, -1);
    }
  }
}

void BpNetwork::Trial_Run() {
  DataUpdate(true);
  // one activation array for the whole trial: the forward pass writes each new activation
  // into it, and the backward pass and the weight changes read it
  ActFlatPass fp(this);
  // and one plan of the units and rows for all its passes
  BpTrialPlan::Scope ps(this);
  SetCurLrate();
  Compute_NetinAct();
  if (train_mode == TRAIN) {
    // the backward pass makes the weight changes of the rows it reads; Compute_dWt then
    // does the rest (biases, groups the pass could not take) -- unless a derived network
    // makes its weight changes its own way
    fuse_dwt = BpSteps::OwnNetDwt(this);
    dwt_done.clear();
    Compute_dEdA_dEdNet();
    fuse_dwt = false;
    Compute_dWt();
    dwt_done.clear();
  } else {
    Compute_dEdA_dEdNet();
    Compute_Error();
  }
  DataUpdate(false);
}

TA_TYPE_REG(BpNetwork, Network, " feedforward backpropagation network",
            "FILETYPE_Network EXT_net COMPRESS CAT_Network DEF_NAME_ROOT_Network EXPAND_NAV CAT_Bp") {
  reg.Member(&BpNetwork::bp_to_inputs, "bp_to_inputs", "DEF_false",
             "backpropagate errors to input layers (faster if not done, which is the default)");
  reg.Method(&BpNetwork::Compute_NetinAct, "Compute_NetinAct", "CAT_Activation",
             "compute net input from other units and then our own activation value based on that -- use this for "
             "feedforward networks to propagate activation through network in one compute cycle");
  reg.Method(&BpNetwork::Compute_dWt, "Compute_dWt", "CAT_Learning", "compute weight changes -- the essence of learning");
  reg.Method(&BpNetwork::Compute_Weights_impl, "Compute_Weights_impl", "CAT_Learning",
             "just the weight update routine: update weights from delta-weight changes");
  reg.Method(&BpNetwork::SetCurLrate, "SetCurLrate", "CAT_Learning",
             "set current learning rate, based on network epoch counter");
  reg.Method(&BpNetwork::Compute_dEdA_dEdNet, "Compute_dEdA_dEdNet", "CAT_Learning",
             "compute derivatives of error with respect to activations & net inputs (backpropagate)");
  reg.Method(&BpNetwork::Compute_Error, "Compute_Error", "CAT_Learning",
             "compute local error values, for display purposes only (only call when testing, not training)");
  reg.Method(&BpNetwork::Trial_Run, "Trial_Run", "CAT_Bp",
             "run one trial of Bp: calls SetCurLrate, Compute_NetinAct, Compute_dEdA_dEdNet, and, if train_mode == "
             "TRAIN, Compute_dWt. If you want to save some speed just for testing, you can just call "
             "Compute_NetinAct and skip the other two (esp Compute_dEdA_dEdNet, which does a full backprop and is "
             "expensive, but often useful for visualization & testing)");
  reg.Method(&BpNetwork::BuildNullUnit, "BuildNullUnit", "CAT_Structure", "build a null unit (for index 0 of units_flat)");
  reg.Method(&BpNetwork::SetProjectionDefaultTypes, "SetProjectionDefaultTypes", "CAT_Structure",
             "set default types for projections and the specs they use -- called when a projection is made in this network",
             {"prjn"});
}
