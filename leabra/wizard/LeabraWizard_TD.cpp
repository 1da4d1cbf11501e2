// LeabraWizard::TD: temporal-differences reinforcement learning added to a network: the reward
// target input, the external-reward layer, the reward-prediction, reward-integration and TD
// layers, their specs in four "TD_" spec groups, the marker projections that show each layer
// spec its partners, the projections from the rest of the network into the prediction layer, a
// configuration check and the "TD" control panel.

#include <string>
#include <vector>

#include "BaseSpec_Group.h"
#include "ControlPanel.h"
#include "ExtRewLayerSpec.h"
#include "FullPrjnSpec.h"
#include "LeabraBiasSpec.h"
#include "LeabraConSpec.h"
#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraProject.h"
#include "LeabraTdUnit.h"
#include "LeabraTdUnitSpec.h"
#include "LeabraWizard.h"
#include "MarkerConSpec.h"
#include "MatrixLayerSpec.h"
#include "OneToOnePrjnSpec.h"
#include "PFCLayerSpec.h"
#include "SNrThalLayerSpec.h"
#include "TDRewIntegLayerSpec.h"
#include "TDRewPredConSpec.h"
#include "TDRewPredLayerSpec.h"
#include "TdLayerSpec.h"

namespace {

const char* kTdNote =
    "1. Check that connection(s) were made from all appropriate output layers to the ExtRew layer, using the "
    "MarkerConSpec (MarkerCons) Con spec. This will provide the error signal to the system based on output error "
    "performance.\n\n";

// the gating layers keep their unit specs and take no part in TD
bool IsGatingLayer(Layer* lay) {
  auto* ll = dynamic_cast<LeabraLayer*>(lay);
  LeabraLayerSpec* ls = ll ? ll->GetLeabraLayerSpec() : nullptr;
  return ls && (ls->InheritsFrom(PFCLayerSpec::StatTypeDef()) || ls->InheritsFrom(MatrixLayerSpec::StatTypeDef()) ||
                ls->InheritsFrom(SNrThalLayerSpec::StatTypeDef()));
}

// changes the type of a unit spec in place: the spec is replaced by a copy of the new type, so
// every layer that used it (or one of its children) is pointed at the replacement by name
void ChangeUnitSpecType(LeabraNetwork* net, UnitSpec* us, TypeDef* new_type) {
  std::vector<std::pair<Layer*, taString>> users;
  FOREACH_LEAF(Layer, l, net->layers) {
    UnitSpec* lus = l->GetUnitSpec();
    if (lus && (lus == us || lus->IsChildOf(us))) users.emplace_back(l, lus->name);
  }
  if (!us->ReplaceByType(new_type, UnitSpec::StatTypeDef(), "unit spec")) return;
  for (auto& [l, nm] : users) {
    if (auto* nus = dynamic_cast<UnitSpec*>(net->specs.FindSpecName(nm))) l->SetUnitSpec(nus);
  }
}

// the network's top-level layers sorted by name, ascending (stable)
void SortLayersByName(LeabraNetwork* net) {
  Layer_Group& lg = net->layers;
  for (int i = 1; i < lg.size; ++i) {
    int j = i;
    const std::string nm = lg.FastEl(i)->name.str();
    while (j > 0 && nm < lg.FastEl(j - 1)->name.str()) --j;
    if (j != i) lg.MoveIdx(i, j);
  }
}

template <class T> T* MakeSpec(BaseSpec_Group* gp, const char* nm) {
  return dynamic_cast<T*>(gp->FindMakeSpec(nm, T::StatTypeDef()));
}
template <class T> T* MakeChild(BaseSpec* parent, const char* nm) {
  return parent ? dynamic_cast<T*>(parent->FindMakeChild(nm, T::StatTypeDef())) : nullptr;
}

// the scalar-value settings the prediction and integration layers share
void SetTdValueLayer(ScalarValLayerSpec* s) {
  s->scalar.rep = ScalarValSpec::GAUSSIAN;
  s->scalar.min_sum_act = 0.2f;
  s->inhib.type = LeabraInhibSpec::KWTA_INHIB;
  s->inhib.kwta_pt = 0.25f;
  s->kwta.k_from = KWTASpec::USE_K;
  s->kwta.k = 3;
  s->gp_kwta.k_from = KWTASpec::USE_K;
  s->gp_kwta.k = 3;
  s->unit_range.min = -0.5f;
  s->unit_range.max = 3.5f;
  s->unit_range.UpdateAfterEdit();
  s->val_range.min = s->unit_range.min;
  s->val_range.max = s->unit_range.max;
  s->val_range.UpdateAfterEdit();
}

// n units shaped n x 1, only when the count differs
void SetValueLayerSize(Layer* lay, int n) {
  if (lay->un_geom.n != n) lay->SetLayerUnitGeom(n, 1);
}

}  // namespace

bool LeabraWizard::TD(LeabraNetwork* net, bool bio_labels, bool td_mod_all) {
  auto* proj = dynamic_cast<LeabraProject*>(GetMyProj());
  if (!net && !(net = NewStdNetwork("TD"))) return false;

  taMisc::Confirm(taString(
      "Configuring TD Temporal Differences Layers:\n\n There is one thing you will need to check manually after "
      "this automatic configuration process completes (this note will be repeated when things complete --- there "
      "may be some messages in the interim):\n\n") + kTdNote +
      "\n\nThe configuration will now be checked and a number of default parameters will be set.  If there are any "
      "actual errors which must be corrected before the network will run, you will see a message to that effect "
      "--- you will then need to re-run this configuration process to make sure everything is OK.  When you press "
      "Re/New/Init on the control process these same checks will be performed, so you can be sure everything is "
      "ok.");

  net->RemoveUnits();

  const char* rp_nm = bio_labels ? "ABL" : "TDRewPred";
  const char* ri_nm = bio_labels ? "NAc" : "TDRewInteg";
  const char* td_nm = bio_labels ? "VTA" : "TD";
  bool rp_new = false;
  Layer* rewtarg = net->FindMakeLayer("RewTarg");
  Layer* extrew = net->FindMakeLayer("ExtRew");
  Layer* rp = net->FindMakeLayer(rp_nm, nullptr, rp_new);
  Layer* ri = net->FindMakeLayer(ri_nm);
  Layer* td = net->FindMakeLayer(td_nm);
  auto* ext_l = dynamic_cast<LeabraLayer*>(extrew);
  auto* rp_l = dynamic_cast<LeabraLayer*>(rp);
  auto* ri_l = dynamic_cast<LeabraLayer*>(ri);
  auto* td_l = dynamic_cast<LeabraLayer*>(td);
  if (!rewtarg || !ext_l || !rp_l || !ri_l || !td_l) return false;

  if (rp_new) {
    extrew->pos.SetXYZ(0, 4, 0);
    rp->pos.SetXYZ(0, 2, 0);
    ri->pos.SetXYZ(0, 0, 0);
    td->pos.SetXYZ(10, 4, 0);
  }

  // the five come first, in this order, the others after them by name
  Layer* tdl[5] = {rewtarg, extrew, rp, ri, td};
  const taString tdl_nm[5] = {"RewTarg", "ExtRew", rp_nm, ri_nm, td_nm};
  for (int i = 0; i < 5; ++i) tdl[i]->SetName(taString("000") + taString(i));
  SortLayersByName(net);
  for (int i = 0; i < 5; ++i) tdl[i]->SetName(tdl_nm[i]);

  std::vector<Layer*> other;
  std::vector<Layer*> outputs;
  for (int i = 0; i < net->layers.size; ++i) {
    Layer* lay = net->layers.FastEl(i);
    lay->SetUnitType(LeabraTdUnit::StatTypeDef());
    bool is_td = false;
    for (Layer* t : tdl) is_td = is_td || t == lay;
    if (is_td || IsGatingLayer(lay)) continue;
    other.push_back(lay);
    if (lay->layer_type != Layer::HIDDEN && lay->layer_type != Layer::INPUT) outputs.push_back(lay);
    UnitSpec* us = lay->GetUnitSpec();
    if (us && !us->InheritsFrom(LeabraTdUnitSpec::StatTypeDef()))
      ChangeUnitSpecType(net, us, LeabraTdUnitSpec::StatTypeDef());
  }

  BaseSpec_Group* units_gp = net->FindMakeSpecGp("TD_Units");
  BaseSpec_Group* cons_gp = net->FindMakeSpecGp("TD_Cons");
  BaseSpec_Group* layers_gp = net->FindMakeSpecGp("TD_Layers");
  BaseSpec_Group* prjns_gp = net->FindMakeSpecGp("TD_Prjns");
  if (!units_gp || !cons_gp || !layers_gp || !prjns_gp) return false;

  // the TD layers' units must be TD units, so their specs are TD unit specs
  auto* rewpred_units = MakeSpec<LeabraTdUnitSpec>(units_gp, "TDRewPredUnits");
  auto* td_units = MakeSpec<LeabraTdUnitSpec>(units_gp, "TdUnits");
  auto* learn_cons = MakeSpec<LeabraConSpec>(cons_gp, "LearnCons");
  auto* rewpred_cons = MakeChild<TDRewPredConSpec>(learn_cons, "TDRewPredCons");
  auto* bg_bias = MakeChild<LeabraBiasSpec>(learn_cons, "BgBias");
  auto* fixed_bias = MakeChild<LeabraBiasSpec>(bg_bias, "FixedBias");
  auto* marker_cons = MakeSpec<MarkerConSpec>(cons_gp, "MarkerCons");
  auto* extrew_sp = MakeSpec<ExtRewLayerSpec>(layers_gp, "ExtRewLayer");
  auto* rewpred_sp = MakeSpec<TDRewPredLayerSpec>(layers_gp, "TDRewPredLayer");
  auto* rewinteg_sp = MakeSpec<TDRewIntegLayerSpec>(layers_gp, "TDRewIntegLayer");
  auto* td_sp = MakeSpec<TdLayerSpec>(layers_gp, "TdLayer");
  auto* fullprjn = MakeSpec<FullPrjnSpec>(prjns_gp, "FullPrjn");
  auto* onetoone = MakeSpec<OneToOnePrjnSpec>(prjns_gp, "OneToOne");
  if (TestError_impl(!rewpred_units || !td_units || !learn_cons || !rewpred_cons || !bg_bias || !fixed_bias ||
                         !marker_cons || !extrew_sp || !rewpred_sp || !rewinteg_sp || !td_sp || !fullprjn || !onetoone,
                     "TD", "a spec of the TD spec groups could not be made: one of their names is taken by a spec of "
                     "another kind -- rename or remove it and run TD again"))
    return false;

  onetoone->send_start = 1;
  learn_cons->lmix.hebb = 0.01f;
  learn_cons->UpdateAfterEdit();
  for (LeabraBiasSpec* b : {bg_bias, fixed_bias}) {
    b->SetUnique("lrate", true);
    b->lrate = 0.0f;
    b->SetUnique("learn", true);
    b->learn = false;
  }
  rewpred_cons->SetUnique("rnd", true);
  rewpred_cons->rnd.mean = 0.1f;
  rewpred_cons->rnd.var = 0.0f;
  rewpred_cons->SetUnique("wt_sig", true);
  rewpred_cons->wt_sig.gain = 1.0f;
  rewpred_cons->wt_sig.off = 1.0f;
  rewpred_cons->SetUnique("lmix", true);
  rewpred_cons->lmix.hebb = 0.0f;
  rewpred_units->SetUnique("g_bar", true);
  rewpred_units->g_bar.h = 0.015f;
  rewpred_units->g_bar.a = 0.045f;
  extrew_sp->rew_type = outputs.empty() ? ExtRewLayerSpec::EXT_REW : ExtRewLayerSpec::OUT_ERR_REW;
  SetTdValueLayer(rewpred_sp);
  SetTdValueLayer(rewinteg_sp);
  extrew_sp->unit_range.max = 1.5f;
  extrew_sp->unit_range.UpdateAfterEdit();

  rewtarg->SetNUnits(1);
  SetValueLayerSize(extrew, 12);
  SetValueLayerSize(rp, 22);
  SetValueLayerSize(ri, 22);
  td->SetNUnits(1);
  ext_l->SetLayerSpec(extrew_sp);
  extrew->SetUnitSpec(rewpred_units);
  rp_l->SetLayerSpec(rewpred_sp);
  rp->SetUnitSpec(rewpred_units);
  ri_l->SetLayerSpec(rewinteg_sp);
  ri->SetUnitSpec(rewpred_units);
  td_l->SetLayerSpec(td_sp);
  td->SetUnitSpec(td_units);
  rewpred_units->bias_spec.SetSpec(bg_bias);
  td_units->bias_spec.SetSpec(fixed_bias);

  // Markers from one-unit layers (RewTarg, TD) and from the output layers only name their layer:
  // a one-to-one projection that skips the first sender holds no connection from them, and the
  // reading layer would never see it, so these are full projections. The TD value reaches
  // the prediction layer's second unit that way.
  net->FindMakePrjn(extrew, rewtarg, fullprjn, marker_cons);
  net->FindMakePrjn(ri, rp, onetoone, marker_cons);
  net->FindMakePrjn(td, ri, onetoone, marker_cons);
  net->FindMakePrjn(ri, extrew, onetoone, marker_cons);
  net->FindMakePrjn(rp, td, fullprjn, marker_cons);
  if (rp_new) {
    for (Layer* l : other) net->FindMakePrjn(rp, l, fullprjn, rewpred_cons);
  }
  if (td_mod_all) {
    for (Layer* l : other) net->FindMakePrjn(l, td, fullprjn, marker_cons);
  }
  for (Layer* l : outputs) net->FindMakePrjn(extrew, l, fullprjn, marker_cons);

  net->Build();

  bool ok = rewpred_sp->CheckConfig_Layer(rp, false) && rewinteg_sp->CheckConfig_Layer(ri, false) &&
            td_sp->CheckConfig_Layer(td, false) && extrew_sp->CheckConfig_Layer(extrew, false);
  if (ok) {
    taMisc::Confirm(taString("TD configuration is now complete.  Do not forget the one remaining thing you need to do "
                             "manually:\n\n") + kTdNote);
  } else {
    taMisc::Confirm(
        "TD: An error in the configuration has occurred (it should be the last message you received prior to this "
        "one).  The network will not run until this is fixed. In addition, the configuration process may not be "
        "complete, so you should run this function again after you have corrected the source of the error.");
  }

  rewpred_sp->UpdateAfterEdit();
  extrew_sp->UpdateAfterEdit();
  rewinteg_sp->UpdateAfterEdit();
  FOREACH_LEAF(BaseSpec, s, net->specs) s->UpdateAfterEdit();

  if (ControlPanel* cp = proj ? proj->FindMakeControlPanel("TD") : nullptr) {
    rewpred_cons->AddToControlPanelNm("lrate", cp, "rewpred");
    extrew_sp->AddToControlPanelNm("rew", cp, "extrew");
    // the prediction layer has no parameters of its own: its value range stands for it
    rewpred_sp->AddToControlPanelNm("unit_range", cp, "tdrp");
    rewinteg_sp->AddToControlPanelNm("rew_integ", cp, "tdint");
  }
  // a configuration that failed its check does not run: that is not success
  return ok;
}
