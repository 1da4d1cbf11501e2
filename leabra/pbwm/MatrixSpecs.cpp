// The connection record and the connection, bias and unit specs of Matrix units.

#include "MatrixBiasSpec.h"
#include "MatrixCon.h"
#include "MatrixConSpec.h"
#include "MatrixUnitSpec.h"

#include <cmath>

#include "LeabraNetwork.h"
#include "LeabraRecvCons.h"
#include "LeabraSendCons.h"
#include "LeabraUnit.h"

// --- MatrixConSpec

void MatrixConSpec::Initialize() {
  // Connection groups of this spec must hold MatrixCon records, because Compute_NTr and the weight
  // change use the NTR and TR variables. Both skip a group with too few variables rather than
  // index past its end.
  min_obj_type = MatrixCon::StatTypeDef();
  // Defaults_init does not write these three, so restoring the defaults leaves the chosen trace
  // timing and decay rates as they are.
  immed_trace = false;
  mnt_decay = 1.0f;
  no_mnt_decay = 1.0f;
  Defaults_init();
}

void MatrixConSpec::Defaults_init() {
  wt_limits.sym = false;
  lmix.hebb = 0.0f;
  lmix.err = 1.0f;
  wt_sig.gain = 6.0f;
  wt_sig.off = 1.0f;
  wt_sig.dwt_norm = false;
  ignore_unlearnable = false;
  // Has to follow the wt_sig settings, so that the weight sigmoid is built from the gain and
  // offset set just above.
  CreateWtSigFun();
}

void MatrixConSpec::Defaults_impl() {
  inherited::Defaults_impl();
  Defaults_init();
}

void MatrixConSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  lmix.hebb = 0.0f;   // the trace rule is the whole of the learning: no mix to change
  lmix.err = 1.0f;
}

// Stores sender act_eq times receiver act_eq for the connections of one receiving group, for
// example 0.8 * 0.5 = 0.4. The product replaces the earlier NTR instead of adding to it, so the
// call must come while the activities are those of the gating moment. Compute_dWt_CtLeabraXCAL
// picks the value up later.
void MatrixConSpec::Compute_NTr(LeabraRecvCons* cg, LeabraUnit* ru, LeabraNetwork* net) {
  if (!cg || !ru) return;
  const float ract = ru->act_eq;
  for (int i = 0; i < cg->size; ++i) {
    BaseCons* sg = cg->UnCons(i, net);
    if (!sg || sg->NConVars() <= TR) continue;   // built before the con type was a MatrixCon
    const LeabraUnit* su = static_cast<const LeabraUnit*>(cg->Un(i, net));
    // The connection variables are stored with the sender, so the receiving group serves to find
    // each sending group and the position of this connection inside it.
    sg->OwnCn(cg->PtrCnIdx(i), NTR) = su->act_eq * ract;
  }
}

// Works from the sending side, where weight changes and traces are stored, but takes dopamine from
// each receiver, so one sender's connections can get different signals. Current activations play
// no part here: su is not read, and the activity products come from the traces.
void MatrixConSpec::Compute_dWt_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  if (ignore_unlearnable && net->unlearnable_trial) return;
  if (cg->NConVars() <= TR) return;
  float* dw = cg->OwnCnVar(DWT);
  float* trs = cg->OwnCnVar(TR);
  float* ntrs = cg->OwnCnVar(NTR);
  const int* idx = cg->UnIdxArray();
  Unit** flat = net->units_flat.Els();
  for (int i = 0; i < cg->size; ++i) {
    const LeabraUnit* ru = static_cast<const LeabraUnit*>(flat[idx[i]]);
    // The LEARN flag marks units in continued maintenance and gives their traces a decay rate of
    // their own. With both rates at their default of 1 the flag makes no difference.
    const float decay = ru->HasLearnFlag() ? mnt_decay : no_mnt_decay;
    const float lrate_dav = cur_lrate * ru->dav;
    if (immed_trace) C_Compute_dWt_Matrix_ImTr(dw[i], lrate_dav, decay, trs[i], ntrs[i]);
    else C_Compute_dWt_Matrix_Tr(dw[i], lrate_dav, decay, trs[i], ntrs[i]);
  }
}

// --- MatrixBiasSpec

void MatrixBiasSpec::Defaults_init() {
  // Marked unique so that a parent spec's learning rate does not replace the zero. cur_lrate is
  // cleared as well because B_Compute_dWt_LeabraCHL multiplies by it, not by lrate.
  SetUnique("lrate", true);
  lrate = 0.0f;
  cur_lrate = 0.0f;
}

void MatrixBiasSpec::Defaults_impl() {
  inherited::Defaults_impl();
  Defaults_init();
}

// Bias learning is dopamine times act_p, without a trace. The threshold is applied before the
// learning rate: dav 0.5 and act_p 0.4 give 0.2, which is compared with dwt_thresh, and a
// cur_lrate of 0.01 then adds 0.002.
void MatrixBiasSpec::B_Compute_dWt_LeabraCHL(RecvCons* bias, LeabraUnit* ru) {
  if (!bias || bias->size < 1 || !bias->OwnCons() || bias->NConVars() <= DWT) return;
  const float x = ru->dav * ru->act_p;
  if (std::fabs(x) >= dwt_thresh) bias->OwnCn(0, DWT) += cur_lrate * x;   // false for NaN
}

// --- MatrixUnitSpec

void MatrixUnitSpec::Initialize() {
  bias_spec.SetBaseType(MatrixBiasSpec::StatTypeDef());
  SetUnique("bias_spec", true);
  Defaults_init();
}

void MatrixUnitSpec::Defaults_init() {
  // SetUnique keeps a parent spec from overwriting the group of settings changed right after it.
  SetUnique("act", true);
  act.i_thr = LeabraActFunExSpec::NO_AH;
  SetUnique("g_bar", true);
  g_bar.a = 0.03f;
  g_bar.h = 0.01f;
  SetUnique("maxda", true);
  maxda.val = MaxDaSpec::NO_MAX_DA;
  noise_type = NO_NOISE;
  noise.var = 0.0005;
  noise_adapt.trial_fixed = true;
  noise_adapt.k_pos_noise = true;
  noise_adapt.mode = NoiseAdaptSpec::FIXED_NOISE;
}

void MatrixUnitSpec::Defaults_impl() {
  inherited::Defaults_impl();
  Defaults_init();
}

// The bias type is set on both sides of the inherited call, so it is right while the links are
// made and afterwards, whatever that call does to it.
void MatrixUnitSpec::InitLinks() {
  bias_spec.SetBaseType(MatrixBiasSpec::StatTypeDef());
  inherited::InitLinks();
  bias_spec.SetBaseType(MatrixBiasSpec::StatTypeDef());
}

namespace {
const char* kSpecOpts =
    "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM "
    "EXPAND CAT_Leabra";
}  // namespace

TA_TYPE_REG(MatrixCon, LeabraCon,
            " connection for recv cons into matrix units -- stores the sender activation prior to any gating update "
            "signals, used for learning",
            "NO_UPDATE_AFTER CAT_Network CAT_Leabra") {
  // NO_SAVE leaves both traces out of saved networks: they are running state, not learned weights.
  reg.Member(&MatrixCon::ntr, "ntr", "NO_SAVE",
             "new trace -- drives updates to trace value -- su * ru at time of gating");
  reg.Member(&MatrixCon::tr, "tr", "NO_SAVE",
             "current ongoing trace of activations, which drive learning -- adds ntr and decays after learning on "
             "current values");
}

TA_TYPE_REG(MatrixConSpec, LeabraConSpec,
            " Learning of matrix input connections based on dopamine value and sender * receiver activation product "
            "(using act_mid acts at time of gating), only for units with LEARN flag set (credit assignment gating "
            "flag) -- for both Matrix_Go and NoGo connections",
            kSpecOpts) {
  reg.Enum<MatrixConSpec::MtxConVars>(
      "MtxConVars", {{"NTR", MatrixConSpec::NTR, "new trace -- drives updates to trace value -- su * ru at time of "
                                                 "gating"},
                     {"TR", MatrixConSpec::TR, "current ongoing trace of activations, which drive learning"}});
  reg.Member(&MatrixConSpec::immed_trace, "immed_trace", "CAT_Learning",
             "update the trace on the same trial, before the weight change is computed, instead of one step later "
             "-- for output-gating connections where reward arrives on the gating trial");
  reg.Member(&MatrixConSpec::mnt_decay, "mnt_decay", "DEF_1 CAT_Learning",
             "rate of decay of the trace for units that are in continued maintenance (LEARN flag set)");
  reg.Member(&MatrixConSpec::no_mnt_decay, "no_mnt_decay", "DEF_1 CAT_Learning",
             "rate of decay of the trace for units that are not in continued maintenance (LEARN flag clear)");
  reg.Method(&MatrixConSpec::Compute_NTr, "Compute_NTr", "CAT_Learning",
             "record the new trace (sender * receiver act_eq) of every connection of the receiving group",
             {"cg", "ru", "net"});
}

TA_TYPE_REG(MatrixBiasSpec, LeabraBiasSpec, " Matrix bias spec: special learning parameters for matrix units",
            kSpecOpts) {}

TA_TYPE_REG(MatrixUnitSpec, LeabraUnitSpec,
            " basal ganglia matrix units: fire actions or WM updates. modulated by da signals", kSpecOpts) {}
