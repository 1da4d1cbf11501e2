// LeabraWizard::Hippo: the theta-phase hippocampus -- EC_in, EC_out, DG, CA3, CA1 and the
// subiculum in the layer group "Hippocampus", their specs in the spec group "HippoSpecs".
// Everything is found or made by name, so a second run finds what the first one made and
// writes the wizard's values again.

#include "LeabraWizard.h"

#include "BaseSpec_Group.h"
#include "CA1LayerSpec.h"
#include "CA3LayerSpec.h"
#include "ECinLayerSpec.h"
#include "ECoutLayerSpec.h"
#include "FullPrjnSpec.h"
#include "GpOneToOnePrjnSpec.h"
#include "HippoEncoderConSpec.h"
#include "Layer_Group.h"
#include "LeabraBiasSpec.h"
#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraProject.h"
#include "LeabraUnitSpec.h"
#include "OneToOnePrjnSpec.h"
#include "SubiculumLayerSpec.h"
#include "UniformRndPrjnSpec.h"
#include "XCalCHLConSpec.h"
#include "taMisc.h"

namespace {

template <class T> T* MakeIn(BaseSpec_Group* gp, const char* nm) {
  return dynamic_cast<T*>(gp->FindMakeSpec(nm, T::StatTypeDef()));
}
template <class T> T* ChildOf(BaseSpec* parent, const char* nm) {
  return parent ? dynamic_cast<T*>(parent->FindMakeChild(nm, T::StatTypeDef())) : nullptr;
}

// every spec of the group and its subgroups, children included, updated in order so that
// children take the values their parents were just given
void UpdateAllSpecs(BaseSpec_Group& gp) {
  for (int i = 0; i < gp.size; ++i) {
    BaseSpec* s = gp.FastEl(i);
    s->UpdateAfterEdit();
    UpdateAllSpecs(s->children);
  }
  for (int i = 0; i < gp.gp.size; ++i)
    if (auto* sub = dynamic_cast<BaseSpec_Group*>(gp.gp.FastEl(i))) UpdateAllSpecs(*sub);
}

}  // namespace

bool LeabraWizard::Hippo(LeabraNetwork* net, int n_ec_slots) {
  if (!net && !(net = NewStdNetwork("Hippo"))) return false;
  if (TestError_impl(n_ec_slots < 1, "Hippo", "n_ec_slots must be at least 1, not", taString(n_ec_slots)))
    return false;

  taMisc::Confirm(
      "Configuring ThetaPhase Hippocampus:\n\n You will have to configure inputs/outputs to/from the EC layers after "
      "the configuration:\n\n");

  net->RemoveUnits();

  // ---- layers
  Layer_Group* hip_laygp = net->FindMakeLayerGroup("Hippocampus");
  if (!hip_laygp) return false;
  auto lay = [&](const char* nm) { return dynamic_cast<LeabraLayer*>(hip_laygp->FindMakeLayer(nm)); };
  LeabraLayer* ecin = lay("EC_in");
  LeabraLayer* ecout = lay("EC_out");
  LeabraLayer* dg = lay("DG");
  LeabraLayer* ca3 = lay("CA3");
  LeabraLayer* ca1 = lay("CA1");
  LeabraLayer* subic = lay("Subiculum");
  if (!ecin || !ecout || !dg || !ca3 || !ca1 || !subic) return false;

  // ---- specs
  BaseSpec_Group* hipspec = net->FindMakeSpecGp("HippoSpecs");
  if (!hipspec) return false;
  auto* hip_units = MakeIn<LeabraUnitSpec>(hipspec, "HippoUnitSpec");
  auto* ec_ca1_cons = MakeIn<HippoEncoderConSpec>(hipspec, "EC_CA1ConSpecs");
  auto* ecin_ca1_cons = ChildOf<HippoEncoderConSpec>(ec_ca1_cons, "EC_in_CA1");
  auto* ca1_ecout_cons = ChildOf<HippoEncoderConSpec>(ec_ca1_cons, "CA1_EC_out");
  auto* ecout_ca1_cons = ChildOf<HippoEncoderConSpec>(ec_ca1_cons, "EC_out_CA1");
  auto* ecin_ecout_cons = ChildOf<HippoEncoderConSpec>(ec_ca1_cons, "EC_in_EC_out");
  auto* ecout_ecin_cons = ChildOf<HippoEncoderConSpec>(ec_ca1_cons, "EC_out_EC_in");
  auto* in_ecin_cons = ChildOf<LeabraConSpec>(ec_ca1_cons, "Input_EC_in");
  auto* ecout_out_cons = ChildOf<LeabraConSpec>(ec_ca1_cons, "EC_out_Output");
  auto* tosubic_cons = ChildOf<LeabraConSpec>(ec_ca1_cons, "ToSubic");
  auto* hip_cons = MakeIn<XCalCHLConSpec>(hipspec, "HippoConSpecs");
  auto* hip_bias = ChildOf<LeabraBiasSpec>(hip_cons, "HippoBiasSpec");
  auto* pp_cons = ChildOf<XCalCHLConSpec>(hip_cons, "PerfPath");
  auto* mossy_cons = ChildOf<XCalCHLConSpec>(hip_cons, "Mossy");
  auto* ca3ca3_cons = ChildOf<XCalCHLConSpec>(hip_cons, "CA3_CA3");
  auto* ca3ca1_cons = ChildOf<XCalCHLConSpec>(hip_cons, "CA3_CA1");
  auto* hip_laysp = MakeIn<ThetaPhaseLayerSpec>(hipspec, "HippoLayerSpec");
  auto* ecout_sp = ChildOf<ECoutLayerSpec>(hip_laysp, "EC_out");
  auto* ecin_sp = ChildOf<ECinLayerSpec>(ecout_sp, "EC_in");
  auto* dg_sp = ChildOf<LeabraLayerSpec>(hip_laysp, "DG");
  auto* ca3_sp = ChildOf<CA3LayerSpec>(hip_laysp, "CA3");
  auto* ca1_sp = ChildOf<CA1LayerSpec>(hip_laysp, "CA1");
  auto* subic_sp = MakeIn<SubiculumLayerSpec>(hipspec, "Subiculum");
  auto* prjns = dynamic_cast<BaseSpec_Group*>(hipspec->FindMakeGpName("HippoPrjns"));
  if (!prjns) return false;
  auto* fullprjn = MakeIn<FullPrjnSpec>(prjns, "FullPrjn");
  auto* onetoone = MakeIn<OneToOnePrjnSpec>(prjns, "OneToOne");
  auto* gponetoone = MakeIn<GpOneToOnePrjnSpec>(prjns, "GpOneToOne");
  auto* ppath_prjn = MakeIn<UniformRndPrjnSpec>(prjns, "RandomPerfPath");
  auto* mossy_prjn = MakeIn<UniformRndPrjnSpec>(prjns, "UniformRndMossy");
  // a spec of that name but of an unrelated type was there before: the circuit cannot be made
  if (TestError_impl(!hip_units || !ec_ca1_cons || !ecin_ca1_cons || !ca1_ecout_cons || !ecout_ca1_cons ||
                         !ecin_ecout_cons || !ecout_ecin_cons || !in_ecin_cons || !ecout_out_cons || !tosubic_cons ||
                         !hip_cons || !hip_bias || !pp_cons || !mossy_cons || !ca3ca3_cons || !ca3ca1_cons ||
                         !hip_laysp || !ecout_sp || !ecin_sp || !dg_sp || !ca3_sp || !ca1_sp || !subic_sp ||
                         !fullprjn || !onetoone || !gponetoone || !ppath_prjn || !mossy_prjn,
                     "Hippo",
                     "a spec in HippoSpecs has the name of a hippocampus spec but another type -- rename or remove "
                     "it and run Hippo again"))
    return false;

  hip_units->bias_spec.SetSpec(hip_bias);
  ecin->SetLayerSpec(ecin_sp);
  ecout->SetLayerSpec(ecout_sp);
  dg->SetLayerSpec(dg_sp);
  ca3->SetLayerSpec(ca3_sp);
  ca1->SetLayerSpec(ca1_sp);
  subic->SetLayerSpec(subic_sp);
  for (LeabraLayer* l : {ecin, ecout, dg, ca3, ca1, subic}) l->SetUnitSpec(hip_units);

  // ---- projections
  net->FindMakePrjn(ecin, ecout, onetoone, ecout_ecin_cons);
  net->FindMakePrjn(ecout, ca1, gponetoone, ca1_ecout_cons);
  net->FindMakePrjn(dg, ecin, ppath_prjn, pp_cons);
  net->FindMakePrjn(ca3, ecin, ppath_prjn, pp_cons);
  net->FindMakePrjn(ca3, dg, mossy_prjn, mossy_cons);
  net->FindMakePrjn(ca3, ca3, fullprjn, ca3ca3_cons);
  net->FindMakePrjn(ca1, ecin, gponetoone, ecin_ca1_cons);
  net->FindMakePrjn(ca1, ecout, gponetoone, ecout_ca1_cons);
  net->FindMakePrjn(ca1, ca3, fullprjn, ca3ca1_cons);
  // EC_out finds the EC_in it copies in the plus phase through this projection, which adds no
  // net input and does not learn; without it EC_out is never clamped, the encoder has nothing
  // to learn against and the circuit recalls nothing, so the wizard makes it (with the
  // "EC_in_EC_out" spec it makes for that pathway) rather than leave it to the user
  net->FindMakePrjn(ecout, ecin, onetoone, ecin_ecout_cons);
  net->FindMakePrjn(subic, ecin, onetoone, tosubic_cons);
  net->FindMakePrjn(subic, ecout, onetoone, tosubic_cons);

  // ---- geometry and places
  const char* ec_area = ".*/.*/.*/.*/Hippocampus entorhinal cortex";
  const char* ca_area = ".*/.*/.*/.*/Hippocampus cornu ammonis";
  for (auto [l, n_un, area] : {std::tuple{ecin, 49, ec_area}, {ecout, 49, ec_area}, {ca1, 100, ca_area}}) {
    l->brain_area = area;
    l->unit_groups = true;
    l->SetNUnitGroups(n_ec_slots);
    l->SetNUnits(n_un);
  }
  dg->brain_area = ".*/.*/.*/.*/Hippocampus dentate gyrus";
  dg->SetNUnits(1000);
  ca3->brain_area = ca_area;
  ca3->SetNUnits(225);
  subic->brain_area = ".*/.*/.*/.*/Hippocampus subiculum";
  subic->SetLayerUnitGeom(12, 1);
  hip_laygp->pos.SetXYZ(0, 0, 1);
  ecin->pos.SetXYZ(0, 0, 0);
  ecout->pos.SetXYZ(35, 0, 0);
  subic->pos.SetXYZ(70, 0, 0);
  dg->pos.SetXYZ(0, 0, 1);
  ca3->pos.SetXYZ(0, 0, 2);
  ca1->pos.SetXYZ(35, 0, 2);

  // ---- the values that make each pathway what it is
  ecin_ca1_cons->SetUnique("wt_scale", true);
  ecin_ca1_cons->wt_scale.abs = 2.0f;

  ca1_ecout_cons->SetUnique("wt_scale", true);
  ca1_ecout_cons->wt_scale.abs = 4.0f;

  ecin_ecout_cons->SetUnique("wt_scale", true);
  ecin_ecout_cons->wt_scale.rel = 0.0f;
  ecin_ecout_cons->SetUnique("lrate", true);
  ecin_ecout_cons->lrate = 0.0f;
  ecin_ecout_cons->SetUnique("rnd", true);
  ecin_ecout_cons->rnd.mean = 0.9f;
  ecin_ecout_cons->rnd.var = 0.01f;

  ecout_ecin_cons->SetUnique("lrate", true);
  ecout_ecin_cons->lrate = 0.0f;
  ecout_ecin_cons->SetUnique("wt_scale", true);
  ecout_ecin_cons->wt_scale.rel = 0.5f;
  ecout_ecin_cons->SetUnique("rnd", true);
  ecout_ecin_cons->rnd.mean = 0.5f;
  ecout_ecin_cons->rnd.var = 0.01f;

  hip_cons->SetUnique("lrate", true);
  hip_cons->lrate = 0.2f;
  hip_cons->SetUnique("lmix", true);
  hip_cons->lmix.hebb = 0.05f;

  mossy_cons->SetUnique("rnd", true);
  mossy_cons->rnd.mean = 0.9f;
  mossy_cons->rnd.var = 0.01f;
  mossy_cons->SetUnique("wt_scale", true);
  mossy_cons->wt_scale.rel = 8.0f;
  mossy_cons->SetUnique("lrate", true);
  mossy_cons->lrate = 0.0f;
  mossy_cons->SetUnique("savg_cor", true);
  mossy_cons->savg_cor.cor = 1.0f;

  ca3ca3_cons->SetUnique("wt_scale", true);
  ca3ca3_cons->wt_scale.rel = 2.0f;
  ca3ca3_cons->SetUnique("savg_cor", true);
  ca3ca3_cons->savg_cor.cor = 1.0f;

  ca3ca1_cons->SetUnique("lrate", true);
  ca3ca1_cons->lrate = 0.05f;
  ca3ca1_cons->SetUnique("lmix", true);
  ca3ca1_cons->lmix.hebb = 0.005f;

  dg_sp->SetUnique("kwta", true);
  dg_sp->kwta.pct = 0.01f;

  ca3_sp->SetUnique("kwta", true);
  ca3_sp->kwta.pct = 0.02f;

  ca1_sp->SetUnique("inhib_group", true);
  ca1_sp->inhib_group = LeabraLayerSpec::UNIT_GROUPS;
  ca1_sp->SetUnique("gp_kwta", true);
  ca1_sp->gp_kwta.pct = 0.1f;

  subic_sp->lrate_mod_con_spec.SetSpec(ca3ca1_cons);
  // the hippocampal layer specs inherit this from their top spec
  NoPhaseDecayForCt(net, hip_laysp);
  NoPhaseDecayForCt(net, subic_sp);

  net->Build();
  net->LayerPos_Cleanup();
  UpdateAllSpecs(net->specs);
  SaveNetUndo(net, "Hippo");
  return true;
}
