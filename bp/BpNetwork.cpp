#include "BpNetwork.h"

#include "BpCon.h"
#include "BpConSpec.h"
#include "BpLayer.h"
#include "BpRecvCons.h"
#include "BpSendCons.h"
#include "BpSteps.h"
#include "BpUnit.h"
#include "BpUnitSpec.h"
#include "ConKernels.h"
#include "ActFlatPass.h"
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
  net->threads.Run(&mc, comp_level, backwards, layer_sync);
}
}  // namespace

void BpNetwork::Compute_NetinAct() {
  ActFlatPass fp(this);
  RunBp(this, &Unit::Compute_NetinAct, 0.7f, false, true);
}

namespace {
// one receiver's weights onto the senders s_off .. s_off + n - 1 (local to the sending layer)
struct GatherRow {
  const float* w;
  int s_off;
  int n;
  float d;   // the receiver's dEdNet
};
struct GatherJob {
  std::vector<GatherRow> rows;       // receivers in layer order
  std::vector<BpSendCons*> groups;   // per sender; null: not gathered
  int gen = 0;
};
constexpr int kGatherMaxChunk = 512;

void GatherChunk(void* ctx, int st, int ed, int) {
  auto* job = static_cast<GatherJob*>(ctx);
  float acc[kGatherMaxChunk];
  std::fill(acc, acc + (ed - st), 0.0f);
  for (const GatherRow& r : job->rows) {
    const int a = std::max(st, r.s_off);
    const int b = std::min(ed, r.s_off + r.n);
    if (a < b) ConKernels::Axpy(r.d, r.w + (a - r.s_off), acc + (a - st), b - a);
  }
  for (int s = st; s < ed; ++s) {
    if (BpSendCons* sc = job->groups[s]) {
      sc->dEdA_gather = acc[s - st];
      sc->gather_gen = job->gen;
    }
  }
}
}  // namespace

void BpNetwork::Compute_dEdA_Gather(Layer* lay) {
  // input layers take no error unless asked to
  if (!bp_to_inputs && (lay->ext_flag & Unit::EXT)) return;
  const float* dedn = dEdNetFlat();
  if (!dedn) return;
  const int s_st = lay->units_flat_idx;
  const int n_send = std::min(lay->units.leaves, units_flat.size - s_st);
  if (s_st < 1 || n_send < 1) return;
  Unit** flat = units_flat.Els();
  GatherJob job;
  job.gen = gather_gen;
  FOREACH_LEAF(Projection, p, lay->send_prjns) {
    if (!p || !p->layer || p->from.ptr() != lay || p->LayerLesioned()) continue;
    Layer* rl = p->layer;
    ConSpec* cs = p->con_spec.SPtr();
    if (!cs || !cs->InheritsFrom(BpConSpec::StatTypeDef())) continue;
    if (!p->sendcons_type || !p->sendcons_type->InheritsFrom(BpSendCons::StatTypeDef())) continue;
    const int r_st = rl->units_flat_idx;
    const int n_recv = std::min(rl->units.leaves, units_flat.size - r_st);
    if (r_st < 1 || n_recv < 1 || p->recv_idx < 0 || p->send_idx < 0) continue;
    job.rows.clear();
    bool ok = true;
    long n_cons = 0;
    for (int ri = r_st; ri < r_st + n_recv && ok; ++ri) {
      Unit* ru = flat[ri];
      RecvCons* cg = ru->recv.SafeEl(p->recv_idx);
      if (!cg || cg->prjn != p || !cg->OwnCons()) { ok = false; break; }
      if (cg->size == 0) continue;
      const int c0 = cg->ContigUnStart();
      if (c0 < s_st || c0 + cg->size > s_st + n_send) { ok = false; break; }
      job.rows.push_back({cg->OwnCnVar(BaseCons::WT), c0 - s_st, cg->size, dedn[ri]});
      n_cons += cg->size;
    }
    if (!ok) continue;
    job.groups.assign(n_send, nullptr);
    for (int j = 0; j < n_send; ++j) {
      Unit* su = flat[s_st + j];
      SendCons* sc = su->send.SafeEl(p->send_idx);
      if (sc && sc->prjn == p && sc->GetConSpec() == cs && !su->lesioned()) job.groups[j] = static_cast<BpSendCons*>(sc);
    }
    const bool thr = n_cons >= 16384 && threads.UseThreads(0.9f, units_flat.size);
    int chunk = kGatherMaxChunk;
    if (thr) chunk = std::clamp((n_send / (4 * threads.tasks.size) + 15) / 16 * 16, 32, kGatherMaxChunk);
    threads.RunRanges(&GatherChunk, &job, n_send, chunk, thr);
  }
}

void BpNetwork::Compute_dEdA_dEdNet() {
  UnitCallMeth mc(static_cast<void (Unit::*)(Network*, int)>(&BpUnit::Compute_dEdA_dEdNet_Thr));
  const int n = units_flat.size;
  dEdNet_flat.resize(n > 0 ? n : 0);
  Unit** flat = units_flat.Els();
  for (int i = 0; i < n; ++i) {
    BpUnit* bu = i > 0 ? BpUnit::FromUnit(flat[i]) : nullptr;
    dEdNet_flat[i] = bu ? bu->dEdNet : 0.0f;
  }
  bp_pass_active = true;
  ++gather_gen;
  if (threads.ignore_lay_sync) {
    // one whole-network run: the senders cannot wait for a gather of their receivers
    threads.Run(&mc, 0.9f, true, true);
  } else {
    for (int li = layers.leaves - 1; li >= 0; --li) {
      Layer* lay = layers.Leaf(li);
      if (!lay || lay->lesioned()) continue;
      Compute_dEdA_Gather(lay);
      threads.RunLayer(&mc, lay, 0.9f, true);
    }
  }
  bp_pass_active = false;
}

void BpNetwork::Compute_dWt() {
  ActFlatPass fp(this);
  RunBp(this, &Unit::Compute_dWt, 0.8f, false, false);
}

void BpNetwork::Compute_Weights_impl() { RunBp(this, &Unit::Compute_Weights, 1.0f, false, false); }

void BpNetwork::SetCurLrate() {
  // A spec that keeps BpConSpec's step gets the same rate from every unit that asks (it
  // depends only on the spec and the epoch), so each is set once, not once per unit.
  std::vector<BpConSpec*> done;
  auto set_once = [&](ConSpec* cs) {
    if (!cs || !cs->InheritsFrom(BpConSpec::StatTypeDef())) return;
    BpConSpec* bs = static_cast<BpConSpec*>(cs);
    const bool own = BpSteps::OwnConLrate(bs);
    if (own && std::find(done.begin(), done.end(), bs) != done.end()) return;
    bs->SetCurLrate(epoch);
    if (own) done.push_back(bs);
  };
  FOREACH_LEAF(Layer, lay, layers) {
    if (lay->lesioned()) continue;
    UnitSpec* last_us = nullptr;
    bool last_own = false;
    FOREACH_LEAF(Unit, u, lay->units) {
      BpUnit* bu = BpUnit::FromUnit(u);
      if (!bu) continue;
      UnitSpec* us = u->GetUnitSpec();
      if (us != last_us) {
        last_us = us;
        last_own = us && us->InheritsFrom(BpUnitSpec::StatTypeDef()) && BpSteps::OwnUnitLrate(static_cast<BpUnitSpec*>(us));
      }
      if (!last_own) {
        bu->SetCurLrate(epoch);
        continue;
      }
      // BpUnitSpec::SetCurLrate's own order: the bias spec, then each receiving group's
      set_once(us->bias_spec.SPtr());
      for (RecvCons* cg : u->recv) set_once(cg->GetConSpec());
    }
  }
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
  SetCurLrate();
  Compute_NetinAct();
  Compute_dEdA_dEdNet();
  if (train_mode == TRAIN) Compute_dWt();
  else Compute_Error();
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
