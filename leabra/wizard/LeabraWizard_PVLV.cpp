// LeabraWizard's PVLV circuit: the primary-value and learned-value layers, their specs and
// projections, added to a network in one call and found again by name on the next.

#include "LeabraWizard.h"

#include "BaseSpec_Group.h"
#include "ControlPanel.h"
#include "ExtRewLayerSpec.h"
#include "FullPrjnSpec.h"
#include "LVeLayerSpec.h"
#include "LeabraBiasSpec.h"
#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraProject.h"
#include "LeabraUnitSpec.h"
#include "MarkerConSpec.h"
#include "NVConSpec.h"
#include "NVLayerSpec.h"
#include "OneToOnePrjnSpec.h"
#include "PVConSpec.h"
#include "PVLVDaLayerSpec.h"
#include "PViLayerSpec.h"
#include "PVrConSpec.h"
#include "PVrLayerSpec.h"
#include "taMisc.h"

#include <vector>

namespace {

// shared by the opening and the closing message of PVLV, so both give the same manual step. It is
// a plain C string, which is why each message wraps its first literal in taString before adding
// it.
const char* kPVLVNote =
    "1. Check that connection(s) were made from all appropriate output layers to the PVe (ExtRewLayerSpec) layer, "
    "using the MarkerConSpec (MarkerCons) Con spec. This will provide the error signal to the system based on "
    "output error performance.\n\n";

// a spec of the group by name, children included, when it has the type
template <class T> T* SpecIn(BaseSpec_Group* gp, const char* nm) {
  // a null group, a missing name and a spec of another type all come back as nullptr, so callers
  // need one test for the three cases.
  return gp ? dynamic_cast<T*>(gp->FindSpecName(nm)) : nullptr;
}

// the PVLV spec tree, found or made in table order: parent "" is the group itself
struct SpecRow {
  const char* name;
  // both the type to create and the type to insist on: a spec already there under this name passes
  // only if it is this type or derives from it.
  TypeDef* type;
  const char* parent;
};

// makes the missing specs and keeps those already there, so it can run again on a configured
// group. It returns false at the first row that can't be satisfied, and rows handled before that
// one stay in the group.
bool MakeSpecTree(BaseSpec_Group* gp) {
  // a parent must stand above its children, because each row looks its parent up by name as it is
  // reached. LViCons, for example, needs LVeCons, which needs PViCons. A new row placed before its
  // parent would fail on a fresh group.
  const SpecRow rows[] = {
      {"PVUnits", LeabraUnitSpec::StatTypeDef(), ""},
      {"LVUnits", LeabraUnitSpec::StatTypeDef(), "PVUnits"},
      {"DaUnits", LeabraUnitSpec::StatTypeDef(), ""},
      {"PViCons", PVConSpec::StatTypeDef(), ""},
      {"PVrCons", PVrConSpec::StatTypeDef(), "PViCons"},
      {"LVeCons", PVConSpec::StatTypeDef(), "PViCons"},
      {"LViCons", PVConSpec::StatTypeDef(), "LVeCons"},
      {"NVCons", NVConSpec::StatTypeDef(), "PViCons"},
      {"BgBias", LeabraBiasSpec::StatTypeDef(), ""},
      {"PvlvMarker", MarkerConSpec::StatTypeDef(), ""},
      {"PvlvLayer", ScalarValLayerSpec::StatTypeDef(), ""},
      {"RewTargLayer", LeabraLayerSpec::StatTypeDef(), "PvlvLayer"},
      {"PVeLayer", ExtRewLayerSpec::StatTypeDef(), "PvlvLayer"},
      {"PVrLayer", PVrLayerSpec::StatTypeDef(), "PvlvLayer"},
      {"PViLayer", PViLayerSpec::StatTypeDef(), "PvlvLayer"},
      {"LVeLayer", LVeLayerSpec::StatTypeDef(), "PvlvLayer"},
      {"NVLayer", NVLayerSpec::StatTypeDef(), "PvlvLayer"},
      {"VTALayer", PVLVDaLayerSpec::StatTypeDef(), "PvlvLayer"},
      {"PvlvFullPrjn", FullPrjnSpec::StatTypeDef(), ""},
      {"PvlvOneToOne", OneToOnePrjnSpec::StatTypeDef(), ""},
      {"VTAOneToOnePrjn", OneToOnePrjnSpec::StatTypeDef(), ""},
  };
  for (const SpecRow& r : rows) {
    BaseSpec* sp = nullptr;
    bool nw = false;
    // an empty parent string means a top-level spec. If a named parent is not found, neither
    // branch sets sp and the check below ends the run.
    if (!*r.parent) {
      sp = gp->FindMakeSpec(r.name, r.type, nw);
    } else if (BaseSpec* par = gp->FindSpecName(r.parent)) {
      sp = par->FindMakeChild(r.name, r.type, nw);
    }
    if (!sp || !sp->InheritsFrom(r.type)) return false;
  }
  return true;
}

// matches by type name, so this file needs no headers for those layer specs. A layer without a
// spec counts as not PBWM. PVLV leaves matching layers out of its input, output and dopamine lists
// and doesn't move them.
bool IsPBWMLayer(Layer* lay) {
  LayerSpec* ls = lay->GetLayerSpec();
  return ls && (ls->InheritsFromName("PFCLayerSpec") || ls->InheritsFromName("MatrixLayerSpec") ||
                ls->InheritsFromName("SNrThalLayerSpec"));
}

}  // namespace

// builds the spec tree, fetches the specs to be tuned, resets them to defaults, writes the PVLV
// values over those, and then updates the group. PVLV calls it on every run, so learning rates and
// the other fields assigned here return to these values even if they were edited in between.
bool LeabraWizard::PVLV_Specs(LeabraNetwork* net) {
  if (TestError_impl(!net, "PVLV_Specs", "network is NULL -- only makes sense to run on an existing network -- aborting!"))
    return false;
  BaseSpec_Group* gp = net->FindMakeSpecGp("PVLV");
  if (!gp || !MakeSpecTree(gp)) return false;

  auto* pvunits = SpecIn<LeabraUnitSpec>(gp, "PVUnits");
  auto* lvunits = SpecIn<LeabraUnitSpec>(gp, "LVUnits");
  auto* daunits = SpecIn<LeabraUnitSpec>(gp, "DaUnits");
  auto* pvi_cons = SpecIn<PVConSpec>(gp, "PViCons");
  auto* pvr_cons = SpecIn<PVrConSpec>(gp, "PVrCons");
  auto* lve_cons = SpecIn<PVConSpec>(gp, "LVeCons");
  auto* lvi_cons = SpecIn<PVConSpec>(gp, "LViCons");
  auto* nv_cons = SpecIn<NVConSpec>(gp, "NVCons");
  auto* bg_bias = SpecIn<LeabraBiasSpec>(gp, "BgBias");
  auto* pvlv_lay = SpecIn<ScalarValLayerSpec>(gp, "PvlvLayer");
  auto* pve_sp = SpecIn<ExtRewLayerSpec>(gp, "PVeLayer");
  auto* pvr_sp = SpecIn<PVrLayerSpec>(gp, "PVrLayer");
  auto* pvi_sp = SpecIn<PViLayerSpec>(gp, "PViLayer");
  auto* lve_sp = SpecIn<LVeLayerSpec>(gp, "LVeLayer");
  auto* nv_sp = SpecIn<NVLayerSpec>(gp, "NVLayer");
  auto* vta_sp = SpecIn<PVLVDaLayerSpec>(gp, "VTALayer");
  auto* vta_prjn = SpecIn<OneToOnePrjnSpec>(gp, "VTAOneToOnePrjn");
  if (!pvunits || !lvunits || !daunits || !pvi_cons || !pvr_cons || !lve_cons || !lvi_cons || !nv_cons ||
      !bg_bias || !pvlv_lay || !pve_sp || !pvr_sp || !pvi_sp || !lve_sp || !nv_sp || !vta_sp || !vta_prjn)
    return false;

  // must come before the assignments below, since a reset after them would wipe them out.
  gp->Defaults();
  pvi_cons->UpdateAfterEdit();

  // SetUnique makes a field the spec's own, not one taken from its parent in the tree. Bias
  // weights are held fixed here by both a zero rate and learning switched off.
  bg_bias->SetUnique("lrate", true);
  bg_bias->lrate = 0.0f;
  bg_bias->SetUnique("learn", true);
  bg_bias->learn = false;
  // these specs are nested under PViCons, so without the flag the child rates set below would give
  // way to the parent's: LViCons would end with 0.01 from LVeCons, not its own 0.001. The casts
  // give the braced list a single element type, which the loop needs.
  for (LeabraConSpec* cs : {(LeabraConSpec*)pvr_cons, (LeabraConSpec*)pvi_cons, (LeabraConSpec*)nv_cons,
                            (LeabraConSpec*)lve_cons, (LeabraConSpec*)lvi_cons})
    cs->SetUnique("lrate", true);
  pvi_cons->SetUnique("lmix", true);
  pvi_cons->lmix.err_sb = false;
  pvi_cons->SetUnique("rnd", true);
  pvi_cons->rnd.mean = 0.1f;   // the single-precision 0.1, widened
  pvi_cons->rnd.var = 0.0;
  pvi_cons->lrate = 0.01f;
  pvr_cons->lrate = 0.1f;
  nv_cons->lrate = 0.0005f;
  lve_cons->lrate = 0.01f;
  lvi_cons->lrate = 0.001f;
  pvunits->SetUnique("g_bar", true);

  // set on the parent layer spec, so the layer specs below it inherit the representation, range
  // and bias unless they mark a field unique.
  pvlv_lay->scalar.rep = ScalarValSpec::LOCALIST;
  pvlv_lay->unit_range.Set(0.0f, 1.0f);
  pvlv_lay->UpdateAfterEdit();
  pvlv_lay->Defaults();
  // written after Defaults so that the reset can't undo them.
  pvlv_lay->bias_val.un = ScalarValBias::GC;
  pvlv_lay->bias_val.wt = ScalarValBias::NO_WT;
  pvlv_lay->bias_val.val = 0.5f;
  // NVLayer is a child of PvlvLayer and would otherwise inherit the bias value 0.5; it needs its
  // own copy to hold 1.0.
  nv_sp->SetUnique("bias_val", true);
  nv_sp->bias_val.un = ScalarValBias::GC;
  nv_sp->bias_val.wt = ScalarValBias::NO_WT;
  nv_sp->bias_val.val = 1.0f;

  // clears the flag, so LVUnits follows its parent PVUnits for maxda.
  lvunits->SetUnique("maxda", false);
  pvunits->Defaults();
  // the dopamine unit carries a signed value, so both its activation and its clamping range must
  // reach below zero. These are unique to DaUnits, and the value-layer units keep their own
  // ranges.
  daunits->SetUnique("act_range", true);
  daunits->act_range.Set(-2.0f, 2.0f);
  daunits->SetUnique("clamp_range", true);
  daunits->clamp_range.Set(-2.0f, 2.0f);
  daunits->SetUnique("maxda", true);
  daunits->maxda.val = MaxDaSpec::NO_MAX_DA;
  daunits->SetUnique("act", true);
  daunits->act.avg_dt = 0.0f;
  // one-to-one matching starts at sending unit 1, not unit 0. This spec is separate from
  // PvlvOneToOne so that the offset touches only projections into VTA.
  vta_prjn->send_start = 1;

  // the fields above were assigned directly, so the update calls have to follow the last
  // assignment for dependent and inherited values to catch up.
  for (BaseSpec* sp : {(BaseSpec*)pve_sp, (BaseSpec*)pvi_sp, (BaseSpec*)lve_sp, (BaseSpec*)pvr_sp, (BaseSpec*)nv_sp})
    sp->UpdateAfterEdit();
  FOREACH_LEAF(BaseSpec, sp, *gp) sp->UpdateAfterEdit();

  // the panel is optional: with no LeabraProject, or no panel, the specs are still complete and
  // the function returns true.
  if (auto* proj = dynamic_cast<LeabraProject*>(GetMyProj())) {
    if (ControlPanel* cp = proj->FindMakeControlPanel("PVLV")) {
      cp->SetUserData("user_pinned", true);
      // four specs expose a field with the same name, lrate, so the last argument tells their
      // entries apart.
      pvr_cons->AddToControlPanelNm("lrate", cp, "pvr");
      pvi_cons->AddToControlPanelNm("lrate", cp, "pvi");
      lve_cons->AddToControlPanelNm("lrate", cp, "lve");
      nv_cons->AddToControlPanelNm("lrate", cp, "nv");
      pve_sp->AddToControlPanelNm("rew", cp, "pve");
      pvi_sp->AddToControlPanelNm("pv", cp, "pvi");
      lve_sp->AddToControlPanelNm("lv", cp, "lve");
      pvr_sp->AddToControlPanelNm("pv_detect", cp, "pvr");
      nv_sp->AddToControlPanelNm("nv", cp, "nv");
      vta_sp->AddToControlPanelNm("da", cp, "vta");
      // a hook that may be unset, so it is tested before the call.
      if (BaseSpec_Group::open_edit_panel) BaseSpec_Group::open_edit_panel(cp);
    }
  }
  return true;
}

// finds or makes the layers, sorts the rest of the network into inputs and outputs, sets up specs,
// then assigns geometry, specs and projections before building and checking. Layers and specs are
// matched by name, so a second run reuses them; the is-new flags decide which layout and wiring
// steps are first-time only.
bool LeabraWizard::PVLV(LeabraNetwork* net, bool da_mod_all) {
  if (!net && !(net = NewStdNetwork("PVLV"))) return false;
  SaveNetUndo(net, "PVLV before");

  taMisc::Confirm(taString("Configuring PVLV (Primary Value Learned Value) Layers:\n\n There is one thing you will "
                           "need to check manually after this automatic configuration process completes (this note "
                           "will be repeated when things complete --- there may be some messages in the "
                           "interim):\n\n") +
                  kPVLVNote +
                  "\n\nThe configuration will now be checked and a number of default parameters will be set.  If "
                  "there are any actual errors which must be corrected before the network will run, you will see a "
                  "message to that effect --- you will then need to re-run this configuration process to make sure "
                  "everything is OK.  When you press Re/New/Init on the control process these same checks will be "
                  "performed, so you can be sure everything is ok.");

  // units go first because layer sizes, specs and projections change below; Build near the end
  // makes them again.
  net->RemoveUnits();

  bool new_gp = false, pvr_new = false, nv_new = false, lve_new = false, nw = false;
  Layer_Group* lgp = net->FindMakeLayerGroup("PVLV", nullptr, new_gp);
  if (!lgp) return false;
  // gives nullptr if the layer can't be made or the one found is not a LeabraLayer. The flag is
  // cleared on each call, so nw can be reused where the answer is not needed.
  auto make = [&](const char* nm, bool& is_new, const char* alt = "") {
    is_new = false;
    return dynamic_cast<LeabraLayer*>(lgp->FindMakeLayer(nm, nullptr, is_new, alt));
  };
  LeabraLayer* rew_targ = make("RewTarg", nw);
  LeabraLayer* pve = make("PVe", nw);
  LeabraLayer* pvr = make("PVr", pvr_new);
  LeabraLayer* pvi = make("PVi", nw);
  LeabraLayer* lve = make("LVe", lve_new);
  LeabraLayer* nv = make("NV", nv_new);
  LeabraLayer* vta = make("VTA", nw, "DA");
  if (!rew_targ || !pve || !pvr || !pvi || !lve || !nv || !vta) return false;
  // a layer found under the alternate name DA is renamed, so later lookups by VTA find it.
  if (vta->name != "VTA") vta->SetName("VTA");

  std::vector<Layer*> other, hidden, input, output;
  const Layer* pvlv[] = {rew_targ, pve, pvr, pvi, lve, nv, vta};
  FOREACH_LEAF(Layer, lay, net->layers) {
    // compares pointers, not names, so only the seven layers obtained above are skipped, along
    // with PBWM ones.
    if (std::find(std::begin(pvlv), std::end(pvlv), lay) != std::end(pvlv) || IsPBWMLayer(lay)) continue;
    other.push_back(lay);
    if (lay->pos.z == 0) lay->pos.z = 2;   // the PVLV layers take the bottom plane
    const taString& nm = lay->name;
    // the declared type wins over the name, and "In" is tested before "Out". A target layer called
    // "Output" becomes an output, one called "InOut" an input, and a non-hidden layer with neither
    // word falls back to input.
    if (lay->layer_type == Layer::HIDDEN) hidden.push_back(lay);
    else if (lay->layer_type == Layer::INPUT) input.push_back(lay);
    else if (nm.contains("In")) input.push_back(lay);
    else if (nm.contains("Out")) output.push_back(lay);
    else input.push_back(lay);
  }

  if (!PVLV_Specs(net)) return false;
  // the pointers inside PVLV_Specs are local to it, so the specs are fetched again. They are used
  // below without null tests, relying on its success: MakeSpecTree has checked every row for
  // presence and type.
  BaseSpec_Group* gp = net->FindMakeSpecGp("PVLV");
  auto* pve_sp = SpecIn<ExtRewLayerSpec>(gp, "PVeLayer");
  auto* pvi_sp = SpecIn<PViLayerSpec>(gp, "PViLayer");
  auto* pvr_sp = SpecIn<PVrLayerSpec>(gp, "PVrLayer");
  auto* lve_sp = SpecIn<LVeLayerSpec>(gp, "LVeLayer");
  auto* nv_sp = SpecIn<NVLayerSpec>(gp, "NVLayer");
  auto* vta_sp = SpecIn<PVLVDaLayerSpec>(gp, "VTALayer");
  auto* rt_sp = SpecIn<LeabraLayerSpec>(gp, "RewTargLayer");
  auto* pvunits = SpecIn<LeabraUnitSpec>(gp, "PVUnits");
  auto* lvunits = SpecIn<LeabraUnitSpec>(gp, "LVUnits");
  auto* daunits = SpecIn<LeabraUnitSpec>(gp, "DaUnits");
  auto* bg_bias = SpecIn<LeabraBiasSpec>(gp, "BgBias");
  auto* marker = SpecIn<MarkerConSpec>(gp, "PvlvMarker");
  auto* fullprjn = SpecIn<FullPrjnSpec>(gp, "PvlvFullPrjn");
  auto* onetoone = SpecIn<OneToOnePrjnSpec>(gp, "PvlvOneToOne");
  auto* vta_prjn = SpecIn<OneToOnePrjnSpec>(gp, "VTAOneToOnePrjn");
  auto* pvi_cons = SpecIn<PVConSpec>(gp, "PViCons");
  auto* pvr_cons = SpecIn<PVrConSpec>(gp, "PVrCons");
  auto* lve_cons = SpecIn<PVConSpec>(gp, "LVeCons");
  auto* nv_cons = SpecIn<NVConSpec>(gp, "NVCons");

  // with at least one output layer, reward comes from output error; with none, it is taken as
  // external reward.
  pve_sp->rew_type = output.empty() ? ExtRewLayerSpec::EXT_REW : ExtRewLayerSpec::OUT_ERR_REW;
  int n_val = 4;
  // the PVi spec's representation sets the unit count for all five value layers. LOCALIST gives 4,
  // so each gets a 4 by 1 geometry.
  switch (pvi_sp->scalar.rep) {
    case ScalarValSpec::LOCALIST: n_val = 4; break;
    case ScalarValSpec::GAUSSIAN: n_val = 12; break;
    case ScalarValSpec::AVG_ACT: n_val = 21; break;
  }

  pve->brain_area = ".*/.*/.*/.*/Lateral Hypothalamic area LHA";
  pvr->brain_area = ".*/.*/.*/.*/Caudate Head";
  pvi->brain_area = ".*/.*/.*/.*/Nucleus Accumbens NAc";
  lve->brain_area = ".*/.*/.*/.*/Amygdala Central Nucleus CNA";
  vta->brain_area = ".*/.*/.*/.*/Ventral Tegmental Area VTA";
  if (new_gp) lgp->pos.z = 0;
  if (pvr_new) pvr->pos.SetXYZ(0, 10, 0);
  if (nv_new) nv->pos.SetXYZ(8, 10, 0);
  // a new LVe stands for a first run, and the other layers are placed with it. On later runs,
  // positions changed by hand are left alone.
  if (lve_new) {
    pve->pos.SetXYZ(0, 0, 0);
    pvi->pos.SetXYZ(0, 5, 0);
    lve->pos.SetXYZ(8, 0, 0);
    vta->pos.SetXYZ(15, 0, 0);
    rew_targ->pos.SetXYZ(15, 5, 0);
  }
  for (LeabraLayer* l : {pve, pvr, pvi, lve, nv}) {
    // the shape is reset only when the count is wrong, so a 2 by 2 layout with n of 4 survives a
    // rerun.
    if (l->un_geom.n != n_val) l->un_geom.Set(n_val, 1);
  }
  for (LeabraLayer* l : {vta, rew_targ}) {
    l->un_geom.n = 1;
    // n may differ from x times y only when this flag is on. A 1 by 1 layer leaves it off, while a
    // 2 by 1 layer turns it on so that n stays 1.
    l->un_geom.n_not_xy = l->un_geom.x * l->un_geom.y != 1;
  }
  rew_targ->layer_type = Layer::INPUT;

  rew_targ->SetLayerSpec(rt_sp);
  pve->SetLayerSpec(pve_sp);
  pvr->SetLayerSpec(pvr_sp);
  pvi->SetLayerSpec(pvi_sp);
  lve->SetLayerSpec(lve_sp);
  nv->SetLayerSpec(nv_sp);
  vta->SetLayerSpec(vta_sp);
  for (LeabraLayer* l : {pve, pvr, pvi, nv}) l->SetUnitSpec(pvunits);
  lve->SetUnitSpec(lvunits);
  vta->SetUnitSpec(daunits);
  for (LeabraUnitSpec* us : {pvunits, lvunits, daunits}) us->bias_spec.SetSpec(bg_bias);

  // the receiving layer comes first, then the sender. These marker links pass reward from RewTarg
  // to PVe, on to PVr and PVi, and from PVr to LVe; VTA then gathers the four value layers.
  net->FindMakePrjn(pve, rew_targ, onetoone, marker);
  net->FindMakePrjn(pvr, pve, onetoone, marker);
  net->FindMakePrjn(pvi, pve, onetoone, marker);
  net->FindMakePrjn(lve, pvr, onetoone, marker);
  for (LeabraLayer* s : {pvi, lve, pvr, nv}) net->FindMakePrjn(vta, s, vta_prjn, marker);
  // learning projections from the inputs are made only along with LVe, so a rerun doesn't restore
  // ones the user removed. Two input layers give eight projections, each with the con spec of its
  // receiver.
  if (lve_new) {
    for (Layer* s : input) {
      net->FindMakePrjn(pvr, s, fullprjn, pvr_cons);
      net->FindMakePrjn(pvi, s, fullprjn, pvi_cons);
      net->FindMakePrjn(lve, s, fullprjn, lve_cons);
      net->FindMakePrjn(nv, s, fullprjn, nv_cons);
    }
  }
  // covers every layer outside PVLV and PBWM, hidden ones included.
  if (da_mod_all)
    for (Layer* l : other) net->FindMakePrjn(l, vta, fullprjn, marker);
  for (Layer* o : output) net->FindMakePrjn(pve, o, onetoone, marker);

  net->Build();
  net->LayerPos_Cleanup();
  if (new_gp) {
    // set again after the position cleanup, so a new group ends on the bottom plane whatever the
    // cleanup did.
    lgp->pos.z = 0;
    net->RebuildAllViews();
  }

  bool ok = true;
  const std::pair<LeabraLayerSpec*, LeabraLayer*> checks[] = {
      {pvi_sp, pvi}, {lve_sp, lve}, {vta_sp, vta}, {pve_sp, pve}, {pvr_sp, pvr}, {nv_sp, nv}};
  // the call stands before ok, so a failure doesn't short-circuit the later checks and each layer
  // still gets examined.
  for (const auto& c : checks) ok = c.first->CheckConfig_Layer(c.second, false) && ok;

  if (ok)
    taMisc::Confirm(taString("PVLV configuration is now complete.  Do not forget the one remaining thing you need to "
                             "do manually:\n\n") +
                    kPVLVNote);
  else
    taMisc::Confirm(
        "PVLV: An error in the configuration has occurred (it should be the last message you received prior to this "
        "one).  The network will not run until this is fixed. In addition, the configuration process may not be "
        "complete, so you should run this function again after you have corrected the source of the error.");
  SaveNetUndo(net, "PVLV after");
  return ok;   // a network that will not run is not a success
}

// wires one sending layer into the value layers after PVLV has run, or takes it out again. PVLV
// adds input projections only on its first run, so this is the way to attach a layer created
// later.
bool LeabraWizard::PVLV_ConnectLayer(LeabraNetwork* net, LeabraLayer* sending_layer, bool disconnect) {
  if (TestError_impl(!net || !sending_layer, "PVLV_ConnectLayer", "must specify a network and a sending layer!"))
    return false;
  // follows the null test above because it dereferences both pointers.
  if (TestError_impl(sending_layer->own_net != net, "PVLV_ConnectLayer", "the sending layer",
                     sending_layer->name, "is not in network", net->name))
    return false;
  SaveNetUndo(net, "PVLV_ConnectLayer before");
  Layer* pvr = net->FindLayer("PVr");
  Layer* pvi = net->FindLayer("PVi");
  Layer* lve = net->FindLayer("LVe");
  // used only when disconnecting; the connect table has no entry for it. FindLayer may find no
  // such layer, hence the null tests in both branches.
  Layer* lvi = net->FindLayer("LVi");
  Layer* nv = net->FindLayer("NV");
  // makes an empty group if there is none, so on an unconfigured network the failure shows up as a
  // missing fullprjn just below.
  BaseSpec_Group* gp = net->FindMakeSpecGp("PVLV");
  auto* fullprjn = SpecIn<FullPrjnSpec>(gp, "PvlvFullPrjn");
  if (TestError_impl(!fullprjn, "PVLV_ConnectLayer",
                     "fullprjn not found -- PVLV was not properly configured -- everything has been updated since "
                     "version 6.4.0, so you need to reconfigure using the PVLV wizard"))
    return false;
  if (disconnect) {
    for (Layer* l : {pvr, pvi, lve, lvi, nv})
      if (l) net->RemovePrjn(l, sending_layer);
  } else {
    const std::pair<Layer*, const char*> to[] = {{pvr, "PVrCons"}, {pvi, "PViCons"}, {lve, "LVeCons"}, {nv, "NVCons"}};
    for (const auto& t : to)
      if (t.first) net->FindMakePrjn(t.first, sending_layer, fullprjn, SpecIn<ConSpec>(gp, t.second));
  }
  SaveNetUndo(net, "PVLV_ConnectLayer after");
  return true;
}

// adds or removes the marker projection that brings an output layer's error to PVe, the same link
// PVLV makes for outputs it recognizes by name. Only the projection changes; rew_type stays as it
// was.
bool LeabraWizard::PVLV_OutToPVe(LeabraNetwork* net, LeabraLayer* output_layer, bool disconnect) {
  if (TestError_impl(!net || !output_layer, "PVLV_OutToPVe", "must specify a network and an output layer!"))
    return false;
  if (TestError_impl(output_layer->own_net != net, "PVLV_OutToPVe", "the output layer", output_layer->name,
                     "is not in network", net->name))
    return false;
  SaveNetUndo(net, "PVLV_OutToPVe before");
  Layer* pve = net->FindLayer("PVe");
  BaseSpec_Group* gp = net->FindMakeSpecGp("PVLV");
  auto* marker = SpecIn<MarkerConSpec>(gp, "PvlvMarker");
  auto* onetoone = SpecIn<OneToOnePrjnSpec>(gp, "PvlvOneToOne");
  if (TestError_impl(!marker, "PVLV_OutToPVe",
                     "marker_cons not found -- PVLV was not properly configured -- everything has been updated since "
                     "version 6.4.0, so you need to reconfigure using the PVLV wizard"))
    return false;
  // tested before the branch because both adding and removing need PVe as the receiver.
  if (TestError_impl(!pve, "PVLV_OutToPVe", "the network has no PVe layer -- run the PVLV wizard first"))
    return false;
  if (disconnect) net->RemovePrjn(pve, output_layer);
  else net->FindMakePrjn(pve, output_layer, onetoone, marker);
  SaveNetUndo(net, "PVLV_OutToPVe after");
  return true;
}
