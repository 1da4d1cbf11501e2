/*
 * Sets up the sending group as the owner of its connections and brings over the net-input scales
 * that the receiving groups computed. SetScaleFmRecv has to run after those scales are set and
 * before the next send; it keeps one scale where all receivers agree and an array where they
 * differ. The other steps go to the connection spec.
 */
#include "LeabraSendCons.h"

#include "LeabraCon.h"
#include "LeabraConSpec.h"
#include "LeabraNetwork.h"
#include "LeabraRecvCons.h"
#include "LeabraUnit.h"
#include "Network.h"
#include "Unit.h"

void LeabraSendCons::Initialize() {
  SetBaseFlag(OWN_CONS);
  ClearBaseFlag(RECV_CONS);
  SetConType(LeabraCon::StatTypeDef());
  scale_eff = 0.0f;
  // 1 is the neutral value for a correction factor.
  savg_cor = 1.0f;
}

void LeabraSendCons::SetScaleFmRecv(Network* net) {
  // Switched off first, so that each early return below leaves ScalePerCon null instead of
  // offering the old scales.
  scale_per_con_on_ = false;
  // The send plan keeps copies of scale_eff and of the array's address, so it is told even if this
  // group turns out to be empty.
  if (net && net->InheritsFrom(LeabraNetwork::StatTypeDef())) static_cast<LeabraNetwork*>(net)->send_plan.ScalesChanged();
  if (size <= 0 || !net) return;
  Unit* const* flat = net->units_flat.Els();
  const int* idx = UnIdxArray();
  const int oi = other_idx;
  // every receiving group of one projection has the projection's group type: checked once
  {
    Unit* ru = flat[idx[0]];
    RecvCons* rg = ru && oi >= 0 && oi < ru->recv.size ? ru->recv.FastEl(oi) : nullptr;
    if (!rg || !rg->InheritsFrom(LeabraRecvCons::StatTypeDef())) {
      scale_eff = 0.0f;
      return;
    }
  }
  // The cast is unchecked and rests on the type test above. A missing receiver counts as scale 0.
  auto recv_scale = [&](int i) {
    Unit* ru = flat[idx[i]];
    return ru && oi < ru->recv.size ? static_cast<LeabraRecvCons*>(ru->recv.FastEl(oi))->scale_eff : 0.0f;
  };
  // Scales 0.5, 0.5, 0.25 stop the scan below at the third receiver, and the array is filled;
  // three times 0.5 reach the end and need none. In the first case scale_eff still holds 0.5, so a
  // sender must ask ScalePerCon first.
  scale_eff = recv_scale(0);
  int i = 1;
  while (i < size && recv_scale(i) == scale_eff) ++i;
  if (i == size) return;   // one scale for all receivers
  // Growing the vector can move its storage, after which an address taken earlier is no longer
  // valid.
  scale_per_con_.resize(alloc_size > size ? alloc_size : size);
  for (int j = 0; j < size; ++j) scale_per_con_[j] = recv_scale(j);
  scale_per_con_on_ = true;
}

void LeabraSendCons::Send_NetinDelta(LeabraNetwork* net, int thread_no, float su_act_delta) {
  if (LeabraConSpec* cs = LeabraConSpec::FromSpec(GetConSpec())) cs->Send_NetinDelta(this, net, thread_no, su_act_delta);
}

void LeabraSendCons::Compute_CycSynDep(LeabraUnit* su, LeabraNetwork* net) {
  if (LeabraConSpec* cs = LeabraConSpec::FromSpec(GetConSpec())) cs->Compute_CycSynDep(this, su, net);
}

TA_TYPE_REG(LeabraSendCons, SendCons, "Leabra sending connection group", "NO_UPDATE_AFTER CAT_Network STEM_BASE CAT_Leabra") {
  reg.Member(&LeabraSendCons::scale_eff, "scale_eff", "NO_SAVE CAT_Activation",
             "effective scale parameter for netin -- copied from recv cons group where it is computed");
  reg.Member(&LeabraSendCons::savg_cor, "savg_cor", "NO_SAVE CAT_Learning",
             "savg correction factor for hebbian learning");
  reg.Method(&LeabraSendCons::Send_NetinDelta, "Send_NetinDelta", "CAT_Activation", "send delta-netin",
             {"net", "thread_no", "su_act_delta"});
  reg.Method(&LeabraSendCons::Compute_CycSynDep, "Compute_CycSynDep", "CAT_Activation",
             "compute cycle-level synaptic depression (must be defined by appropriate subclass) -- called at end "
             "of each cycle of computation if net_misc.cyc_syn_dep is on.",
             {"su", "net"});
}
