#include "BpUnitSpec.h"

#include <cmath>

#include "BpCon.h"
#include "BpConSpec.h"
#include "BpNetwork.h"
#include "BpRecvCons.h"
#include "BpSendCons.h"
#include "BpSteps.h"
#include "BpUnit.h"
#include "DataTable.h"
#include "Projection.h"
#include "taMisc.h"
#include "taProject.h"

void Bp_Squared_Error(BpUnitSpec* spec, BpUnit* u) {
  const float d = u->targ - u->act;
  if (spec->err_tol > std::fabs(d)) {
    u->err = 0.0f;
    return;
  }
  u->err = d * d;
  u->dEdA += d;
}

void Bp_CrossEnt_Error(BpUnitSpec* spec, BpUnit* u) {
  const float d = u->targ - u->act;
  if (spec->err_tol > std::fabs(d)) {
    u->err = 0.0f;
    return;
  }
  const MinMaxRange& r = spec->act_range;
  float p = (u->act - r.min) * r.scale;
  if (!(p > SigmoidSpec::SIGMOID_MIN_VAL)) p = SigmoidSpec::SIGMOID_MIN_VAL;
  if (!(p < SigmoidSpec::SIGMOID_MAX_VAL)) p = SigmoidSpec::SIGMOID_MAX_VAL;
  // (act - min)(max - act) scale == p (1 - p) range; the clipped p keeps a unit clamped at an
  // end of its range (an input that is also a target) from dividing by zero
  u->dEdA += d / (p * (1.0f - p) * r.range);
  const float t = (u->targ - r.min) * r.scale;
  u->err = (1.0f - t) * std::log(1.0f - p) + t * std::log(p);
}

// the named function list BpUnit_Error
static const BpUnitSpec::ErrFunEntry kErrFuns[] = {
    {"Bp_Squared_Error", &Bp_Squared_Error, " Squared error function for bp"},
    {"Bp_CrossEnt_Error", &Bp_CrossEnt_Error, " Cross entropy error function for bp"},
};

const BpUnitSpec::ErrFunEntry* BpUnitSpec::ErrFuns(int& n) {
  n = (int)(sizeof(kErrFuns) / sizeof(kErrFuns[0]));
  return kErrFuns;
}

bool BpUnitSpec::SetErrFunName(const taString& fun_name) {
  const ErrFunEntry* e = FindNamedFun(kErrFuns, fun_name);
  if (TestError(!e, "SetErrFunName", "no function named:", fun_name, "in BpUnit_Error")) return false;
  err_fun = e->fun;
  return true;
}

taString BpUnitSpec::GetErrFunName() const { return NamedFunName(kErrFuns, err_fun); }

void BpUnitSpec::Initialize() {
  min_obj_type = BpUnit::StatTypeDef();
  bias_con_type = BpCon::StatTypeDef();
  bias_spec.SetBaseType(BpConSpec::StatTypeDef());
  err_tol = 0.0f;
  err_fun = Bp_Squared_Error;
}

void BpUnitSpec::InitLinks() {
  // a derived spec may ask for a more special bias spec (recurrent Bp): kept
  if (!bias_spec.base_type || !bias_spec.base_type->InheritsFrom(BpConSpec::StatTypeDef()))
    bias_spec.SetBaseType(BpConSpec::StatTypeDef());
  inherited::InitLinks();
  children.SetBaseType(BpUnitSpec::StatTypeDef());
}

void BpUnitSpec::Copy_(const BpUnitSpec& cp) {
  sig = cp.sig;
  err_tol = cp.err_tol;
  err_fun = cp.err_fun;
}

void BpUnitSpec::Defaults_impl() {
  err_tol = 0.05f;
  err_fun = Bp_CrossEnt_Error;
  sse_tol = 0.5f;
}

BpConSpec* BpUnitSpec::BiasBpSpec(const UnitSpec* us) {
  ConSpec* cs = us ? us->bias_spec.SPtr() : nullptr;
  return cs && cs->InheritsFrom(BpConSpec::StatTypeDef()) ? static_cast<BpConSpec*>(cs) : nullptr;
}
static inline BpConSpec* BiasSpec(const UnitSpec* us) { return BpUnitSpec::BiasBpSpec(us); }

void BpUnitSpec::Init_Acts(Unit* u, Network* net) {
  UnitSpec::Init_Acts(u, net);
  BpUnit* bu = static_cast<BpUnit*>(u);
  bu->err = bu->dEdA = bu->dEdNet = 0.0f;
}

void BpUnitSpec::Compute_Netin(Unit* u, Network* net, int thread_no) {
  if (u->HasExtFlag(Unit::EXT)) return;
  UnitSpec::Compute_Netin(u, net, thread_no);
}

bool BpUnitSpec::NetinFromConSpecs() const { return BpSteps::OwnUnitNetin(this); }

void BpUnitSpec::Compute_Act(Unit* u, Network* net, int thread_no) {
  if (u->HasExtFlag(Unit::EXT)) u->act = u->ext;
  else u->act = act_range.min + act_range.range * sig.Eval(u->net);
}

void BpUnitSpec::Compute_Error(BpUnit* u, BpNetwork* net, int thread_no) {
  if (u->HasExtFlag(Unit::TARG) && err_fun) (*err_fun)(this, u);
}

void BpUnitSpec::Compute_dEdA(BpUnit* u, BpNetwork* net, int thread_no) {
  if (u->HasExtFlag(Unit::EXT) && !(net && net->bp_to_inputs)) return;
  u->err = 0.0f;
  u->dEdA = 0.0f;
  for (SendCons* sc : u->send) {
    if (sc->size == 0 || !sc->prjn || sc->prjn->LayerLesioned()) continue;
    ConSpec* cs = sc->GetConSpec();
    if (!cs || !cs->InheritsFrom(BpConSpec::StatTypeDef()) || !sc->InheritsFrom(BpSendCons::StatTypeDef()))
      continue;
    u->dEdA += static_cast<BpConSpec*>(cs)->Compute_dEdA(static_cast<BpSendCons*>(sc), u, net);
  }
}

void BpUnitSpec::Compute_dEdNet(BpUnit* u, BpNetwork* net, int thread_no) {
  u->dEdNet = sig.gain * u->dEdA * (u->act - act_range.min) * (act_range.max - u->act) * act_range.scale;
}

void BpUnitSpec::Compute_dWt(Unit* u, Network* net, int thread_no) {
  if (u->HasExtFlag(Unit::EXT)) return;
  UnitSpec::Compute_dWt(u, net, thread_no);
  if (BpConSpec* bs = BiasSpec(this)) bs->B_Compute_dWt(&u->bias, static_cast<BpUnit*>(u));
}

void BpUnitSpec::Compute_Weights(Unit* u, Network* net, int thread_no) {
  if (u->HasExtFlag(Unit::EXT)) return;
  UnitSpec::Compute_Weights(u, net, thread_no);
  if (BpConSpec* bs = BiasSpec(this)) bs->B_Compute_Weights(&u->bias, static_cast<BpUnit*>(u));
}

void BpUnitSpec::SetCurLrate(BpUnit* u, int epoch) {
  if (BpConSpec* bs = BiasSpec(this)) bs->SetCurLrate(epoch);
  for (RecvCons* cg : u->recv) {
    ConSpec* cs = cg->GetConSpec();
    if (cs && cs->InheritsFrom(BpConSpec::StatTypeDef())) static_cast<BpConSpec*>(cs)->SetCurLrate(epoch);
  }
}

void BpUnitSpec::GraphActFun(DataTable* graph_data, float min, float max) {
  BpUnit un;
  GraphActFun_impl(graph_data, min, max, un);
}

TA_TYPE_REG(BpUnitSpec, UnitSpec, " specifications for Bp units", "EXT_spec CAT_Bp") {
  taNamedFunOps<BpErrFun, 2, kErrFuns>::Register("BpUnit_Error");   // err_fun is saved by name
  reg.Member(&BpUnitSpec::sig, "sig", "", "sigmoid activation parameters");
  reg.Member(&BpUnitSpec::err_tol, "err_tol", "",
             "error tolerance: no error signal for a unit if |targ-act| < err_tol) (i.e., as if act == targ "
             "exactly) -- often useful to set to .05 or so to prevent over-learning with binary training signals "
             "-- big weights often needed to get very high or low activations");
  reg.Member(&BpUnitSpec::err_fun, "err_fun", "LIST_BpUnit_Error", "this points to the error fun, set appropriately");
  reg.Method(&BpUnitSpec::SetErrFunName, "SetErrFunName", "CAT_Bp",
             "choose err_fun by its name in the list BpUnit_Error", {"fun_name"});
  reg.Method(&BpUnitSpec::GetErrFunName, "GetErrFunName", "CAT_Bp", "name of err_fun");
  reg.Method(&BpUnitSpec::Init_Acts, "Init_Acts", "CAT_Activation", "initialize unit state variables", {"u", "net"});
  reg.Method(&BpUnitSpec::Compute_Netin, "Compute_Netin", "CAT_Activation",
             "compute net input: activations times weights (receiver based)", {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&BpUnitSpec::Compute_Act, "Compute_Act", "CAT_Activation",
             "compute the activation value of the unit: what it sends to other units", {"u", "net", "thread_no"},
             {"-1"});
  reg.Method(&BpUnitSpec::Compute_dWt, "Compute_dWt", "CAT_Learning", "compute the weight change on all the receiving cons",
             {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&BpUnitSpec::Compute_Weights, "Compute_Weights", "CAT_Learning",
             "update weights from deltas on all the receiving connections", {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&BpUnitSpec::Compute_Error, "Compute_Error", "CAT_Learning",
             "call the unit error function (only on target units)", {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&BpUnitSpec::Compute_dEdA, "Compute_dEdA", "CAT_Learning", "compute derivative of error wrt activation",
             {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&BpUnitSpec::Compute_dEdNet, "Compute_dEdNet", "CAT_Learning",
             "compute derivative of error wrt net input", {"u", "net", "thread_no"}, {"-1"});
  reg.Method(&BpUnitSpec::SetCurLrate, "SetCurLrate", "CAT_Learning",
             "set current learning rate based on epoch", {"u", "epoch"});
  reg.Method(&BpUnitSpec::GraphActFun, "GraphActFun", "BUTTON NULL_OK CAT_Bp",
             "graph the activation function (NULL = new graph log)", {"graph_data", "min", "max"},
             {"NULL", "-5.0", "5.0"});
}
