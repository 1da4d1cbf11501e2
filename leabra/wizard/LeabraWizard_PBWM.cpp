// LeabraWizard's gating circuit: PBWM (the circuit on top of PVLV), PBWM_Specs and
// PBWM_Defaults (its spec tree and values), PBWM_SetNStripes (stripe counts) and PBWM_Remove.
//
// Everything is found again by name on every call. The names derive from the prefix: with
// "PBWM" the bases are PFC, Matrix and SNrThal, otherwise P, P_Matrix and P_SNrThal; the layer
// groups are P_Go, P_NoGo and P_PFC and the specs live in the spec group P.

#include "LeabraWizard.h"

#include <algorithm>
#include <vector>

#include "BaseSpec_Group.h"
#include "ControlPanel.h"
#include "FullPrjnSpec.h"
#include "GpOneToOnePrjnSpec.h"
#include "LayerActUnitSpec.h"
#include "Layer_Group.h"
#include "LeabraBiasSpec.h"
#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraProject.h"
#include "LeabraTICtxtConSpec.h"
#include "LeabraTICtxtLayerSpec.h"
#include "MarkerConSpec.h"
#include "MarkerGpOneToOnePrjnSpec.h"
#include "MatrixBiasSpec.h"
#include "MatrixConSpec.h"
#include "MatrixLayerSpec.h"
#include "MatrixUnitSpec.h"
#include "OneToOnePrjnSpec.h"
#include "PFCConSpec.h"
#include "PFCLayerSpec.h"
#include "PFCUnitSpec.h"
#include "SNrPrjnSpec.h"
#include "SNrThalLayerSpec.h"
#include "TesselPrjnSpec.h"
#include "TopoWtsPrjnSpec.h"

namespace {

// Base names for the layers and full names of the layer groups. Suffixes are added to the bases
// later, so pfc "PFC" becomes PFC_in or PFCd_in.
struct PbwmNames {
  taString pfc, mtx, snr, go, nogo, pfc_gp;
};

// PBWM and PBWM_SetNStripes both take their names from here, so a change reaches building and
// finding alike. PBWM_Remove spells out the group suffixes itself and has to be kept in step.
PbwmNames NamesOf(const taString& prefix) {
  PbwmNames n;
  const bool std = prefix == "PBWM";
  n.pfc = std ? taString("PFC") : prefix;
  n.mtx = std ? taString("Matrix") : prefix + "_Matrix";
  n.snr = std ? taString("SNrThal") : prefix + "_SNrThal";
  n.go = prefix + "_Go";
  n.nogo = prefix + "_NoGo";
  n.pfc_gp = prefix + "_PFC";
  return n;
}

// the unit-group layout for n stripes: two rows for 6, 8, 10, three for 9 and 12, else one
void StripeLayout(int n, int& x, int& y) {
  // The divisions come out even for the listed counts: 8 gives 4 by 2, 12 gives 4 by 3, and 7
  // stays in one row of 7. So x * y equals n in each branch.
  if (n == 6 || n == 8 || n == 10) {
    x = n / 2;
    y = 2;
  } else if (n == 9 || n == 12) {
    x = n / 3;
    y = 3;
  } else {
    x = n;
    y = 1;
  }
}

// Gives a layer one unit group per stripe. A positive gp_x and gp_y fix the grid; otherwise, as
// with -1, StripeLayout picks it. An n_units of 0 or less leaves the units per group as they are.
// Callers run the network's Build afterwards.
void SetLayerStripes(Layer* lay, int n_stripes, int n_units, bool set_spacing, int gp_x, int gp_y) {
  lay->unit_groups = true;
  lay->SetNUnitGroups(n_stripes);
  if (gp_x > 0 && gp_y > 0) {
    lay->gp_geom.x = gp_x;
    lay->gp_geom.y = gp_y;
  } else {
    StripeLayout(n_stripes, lay->gp_geom.x, lay->gp_geom.y);
  }
  lay->gp_geom.n = n_stripes;
  // Marks a grid whose cells do not match the stripe count: 5 stripes on a 3 by 2 grid would set
  // it, while the StripeLayout grids do not.
  lay->gp_geom.n_not_xy = lay->gp_geom.x * lay->gp_geom.y != n_stripes;
  if (n_units > 0) lay->SetNUnits(n_units);
  if (set_spacing) lay->gp_spc.SetXY(1, 1);
  lay->UpdateAfterEdit();
}

// Looks only at the direct subgroups of the network's layers and returns the first match, or null.
// It creates nothing, so callers can use it as a test.
Layer_Group* TopGroup(LeabraNetwork* net, const taString& nm) {
  for (int i = 0; i < net->layers.gp.size; ++i) {
    Layer_Group* g = static_cast<Layer_Group*>(net->layers.gp.FastEl(i));
    if (g->name == nm) return g;
  }
  return nullptr;
}

// Null covers three cases alike: no such group, no such layer in it, or a layer that is not a
// LeabraLayer.
LeabraLayer* LayerIn(LeabraNetwork* net, const taString& gp_nm, const taString& lay_nm) {
  Layer_Group* g = TopGroup(net, gp_nm);
  return g ? dynamic_cast<LeabraLayer*>(g->FindLeafName(lay_nm)) : nullptr;
}

// Spec counterpart of TopGroup. Unlike FindMakeSpecGp it makes no group, so asking whether a
// circuit exists leaves no empty group behind.
BaseSpec_Group* SpecGroup(LeabraNetwork* net, const taString& nm) {
  for (int i = 0; i < net->specs.gp.size; ++i) {
    BaseSpec_Group* g = static_cast<BaseSpec_Group*>(net->specs.gp.FastEl(i));
    if (g->name == nm) return g;
  }
  return nullptr;
}

// Judges a layer by the class of its layer spec, not by its name. A null layer, another layer
// class or an unset spec ends as a null pointer, for which the casts give null and the answer is
// false.
bool IsGatingLayer(const Layer* l) {
  const LeabraLayer* ll = dynamic_cast<const LeabraLayer*>(l);
  const LeabraLayerSpec* ls = ll ? ll->GetLeabraLayerSpec() : nullptr;
  return dynamic_cast<const SNrThalLayerSpec*>(ls) || dynamic_cast<const MatrixLayerSpec*>(ls) ||
         dynamic_cast<const PFCLayerSpec*>(ls);
}

bool GroupHasGatingLayer(Layer_Group* g) {
  if (!g) return false;
  for (int i = 0; i < g->leaves; ++i)
    if (IsGatingLayer(g->Leaf(i))) return true;
  return false;
}

// One spec of the three gating classes is enough. A null group counts as having none, so the
// result of SpecGroup can be passed straight in.
bool GroupHasGatingSpec(BaseSpec_Group* g) {
  return g && (g->FindSpecType(SNrThalLayerSpec::StatTypeDef()) || g->FindSpecType(MatrixLayerSpec::StatTypeDef()) ||
               g->FindSpecType(PFCLayerSpec::StatTypeDef()));
}

void SetGeom(Layer* l, int x, int y) {
  l->un_geom.x = x;
  l->un_geom.y = y;
  l->un_geom.n = x * y;
  l->un_geom.n_not_xy = false;
  l->UpdateAfterEdit();
}

}  // namespace

// --- specs

bool LeabraWizard::PBWM_Specs(LeabraNetwork* net, bool topo_prjns, const taString& prefix, bool set_defs) {
  // The phases depend on their order: refuse, find or make the tree, stop if a spec failed, reset
  // the tree to defaults, write the circuit's values, then update. With set_defs the errors carry
  // the name PBWM_Defaults, and a gating spec must already exist.
  if (TestError_impl(!net, set_defs ? "PBWM_Defaults" : "PBWM_Specs",
                     "network is NULL -- only makes sense to run on an existing network -- aborting!"))
    return false;
  // the defaults of a circuit that is not there would build its whole spec tree
  if (TestError_impl(set_defs && !GroupHasGatingSpec(SpecGroup(net, prefix)), "PBWM_Defaults", "network:",
                     net->name, "has no PBWM specs in a spec group named:", prefix,
                     "-- run PBWM first (or give the prefix it was built with); nothing changed"))
    return false;
  BaseSpec_Group* sg = net->FindMakeSpecGp(prefix);
  if (!sg) return false;
  net->ti_mode = true;

  // the tree in table order; the specs found or made here are the only ones reset and set
  std::vector<BaseSpec*> made;
  // a new unit spec shares or makes a default bias spec of its kind at the top of the tree;
  // those made here are replaced by the circuit's own below and removed
  std::vector<BaseSpec*> top_before;
  // Taken before the first spec is made, since the cleanup further down tells new bias specs from
  // old ones by whether their pointer is in this list.
  for (int i = 0; i < net->specs.size; ++i) top_before.push_back(net->specs.FastEl(i));
  bool bad = false;
  // A failed spec sets bad and lets the table run on, so one check after the table covers them
  // all. Specs that already existed go into made as well, which is why a second run resets them
  // too.
  auto top = [&](const char* nm, TypeDef* td) -> BaseSpec* {
    BaseSpec* s = sg->FindMakeSpec(nm, td);
    if (!s) bad = true;
    else made.push_back(s);
    return s;
  };
  // A null parent gives a null child, so a failure high in the tree passes down without a
  // dereference.
  auto kid = [&](BaseSpec* par, const char* nm, TypeDef* td) -> BaseSpec* {
    BaseSpec* s = par ? par->FindMakeChild(nm, td) : nullptr;
    if (!s) bad = true;
    else made.push_back(s);
    return s;
  };
  // static_cast keeps a null pointer null, so these typed pointers may be null until the check of
  // bad below; none is dereferenced before it.
  auto* pfc_units = static_cast<PFCUnitSpec*>(top("PFCUnits", PFCUnitSpec::StatTypeDef()));
  kid(pfc_units, "PFCDeepUnits", LayerActUnitSpec::StatTypeDef());
  auto* matrix_units = static_cast<MatrixUnitSpec*>(top("MatrixUnits", MatrixUnitSpec::StatTypeDef()));
  kid(matrix_units, "MatrixNoGo", MatrixUnitSpec::StatTypeDef());
  auto* snr_units = static_cast<LeabraUnitSpec*>(top("SNrThalUnits", LeabraUnitSpec::StatTypeDef()));
  // Nesting decides inheritance: a child takes a member's value from its parent unless SetUnique
  // marks that member as its own. PfcTICtxt, for one, follows the lrate set on ToPFC.
  auto* to_pfc = static_cast<PFCConSpec*>(top("ToPFC", PFCConSpec::StatTypeDef()));
  kid(to_pfc, "PFCBias", LeabraBiasSpec::StatTypeDef());
  auto* fixed_bias = static_cast<LeabraBiasSpec*>(kid(to_pfc, "FixedBias", LeabraBiasSpec::StatTypeDef()));
  auto* pfc_ti = static_cast<LeabraConSpec*>(kid(to_pfc, "PfcTICtxt", LeabraTICtxtConSpec::StatTypeDef()));
  auto* pfc_pfc = static_cast<LeabraConSpec*>(kid(to_pfc, "PFCtoPFC", PFCConSpec::StatTypeDef()));
  auto* pfc_in = static_cast<LeabraConSpec*>(kid(to_pfc, "ToPFCFmInput", PFCConSpec::StatTypeDef()));
  auto* pfc_out = static_cast<LeabraConSpec*>(kid(to_pfc, "ToPFCFmOutput", PFCConSpec::StatTypeDef()));
  auto* mcons = static_cast<MatrixConSpec*>(top("MatrixCons", MatrixConSpec::StatTypeDef()));
  auto* mbias = static_cast<MatrixBiasSpec*>(kid(mcons, "MatrixBias", MatrixBiasSpec::StatTypeDef()));
  auto* mtopo = static_cast<MatrixConSpec*>(kid(mcons, "MatrixConsTopo", MatrixConSpec::StatTypeDef()));
  // Weak and Strong hang below MatrixConsTopo and follow its random weight settings; they are set
  // apart by wt_scale.rel, 0.2 against 2.
  auto* mtopo_weak = static_cast<MatrixConSpec*>(kid(mtopo, "MatrixConsTopoWeak", MatrixConSpec::StatTypeDef()));
  auto* mtopo_strong = static_cast<MatrixConSpec*>(kid(mtopo, "MatrixConsTopoStrong", MatrixConSpec::StatTypeDef()));
  auto* mnogo = static_cast<MatrixConSpec*>(kid(mcons, "MatrixConsNoGo", MatrixConSpec::StatTypeDef()));
  auto* mnogo_go = static_cast<MatrixConSpec*>(kid(mnogo, "MatrixConsNoGoFmGo", MatrixConSpec::StatTypeDef()));
  auto* mout = static_cast<MatrixConSpec*>(kid(mcons, "MatrixConsOut", MatrixConSpec::StatTypeDef()));
  auto* fm_pfc_out = static_cast<LeabraConSpec*>(top("FmPFC_out", LeabraConSpec::StatTypeDef()));
  top("PbwmMarker", MarkerConSpec::StatTypeDef());
  auto* mtx_snr = static_cast<LeabraConSpec*>(top("MatrixToSNrThal", LeabraConSpec::StatTypeDef()));
  auto* pfc_mnt = static_cast<PFCLayerSpec*>(top("PFC_mnt", PFCLayerSpec::StatTypeDef()));
  auto* pfc_in_ls = static_cast<PFCLayerSpec*>(kid(pfc_mnt, "PFC_in", PFCLayerSpec::StatTypeDef()));
  auto* pfc_out_ls = static_cast<PFCLayerSpec*>(kid(pfc_mnt, "PFC_out", PFCLayerSpec::StatTypeDef()));
  kid(pfc_mnt, "PFC_deep", LeabraTICtxtLayerSpec::StatTypeDef());
  auto* go_mnt = static_cast<MatrixLayerSpec*>(top("Matrix_Go_mnt", MatrixLayerSpec::StatTypeDef()));
  auto* go_in = static_cast<MatrixLayerSpec*>(kid(go_mnt, "Matrix_Go_in", MatrixLayerSpec::StatTypeDef()));
  auto* go_out = static_cast<MatrixLayerSpec*>(kid(go_mnt, "Matrix_Go_out", MatrixLayerSpec::StatTypeDef()));
  // The mixed gating specs exist only with topographic projections. Otherwise these pointers stay
  // null, and gtype below skips them.
  MatrixLayerSpec* go_mo = nullptr;
  MatrixLayerSpec* go_om = nullptr;
  if (topo_prjns) {
    go_mo = static_cast<MatrixLayerSpec*>(kid(go_mnt, "Matrix_Go_mnt_out", MatrixLayerSpec::StatTypeDef()));
    go_om = static_cast<MatrixLayerSpec*>(kid(go_mnt, "Matrix_Go_out_mnt", MatrixLayerSpec::StatTypeDef()));
  }
  // The NoGo specs sit under the Go maintenance spec and follow its shared settings. go_nogo is
  // made unique on this one later, and its own children then inherit NOGO.
  auto* nogo_mnt = static_cast<MatrixLayerSpec*>(kid(go_mnt, "Matrix_NoGo_mnt", MatrixLayerSpec::StatTypeDef()));
  auto* nogo_in = static_cast<MatrixLayerSpec*>(kid(nogo_mnt, "Matrix_NoGo_in", MatrixLayerSpec::StatTypeDef()));
  auto* nogo_out = static_cast<MatrixLayerSpec*>(kid(nogo_mnt, "Matrix_NoGo_out", MatrixLayerSpec::StatTypeDef()));
  MatrixLayerSpec* nogo_mo = nullptr;
  MatrixLayerSpec* nogo_om = nullptr;
  if (topo_prjns) {
    nogo_mo = static_cast<MatrixLayerSpec*>(kid(nogo_mnt, "Matrix_NoGo_mnt_out", MatrixLayerSpec::StatTypeDef()));
    nogo_om = static_cast<MatrixLayerSpec*>(kid(nogo_mnt, "Matrix_NoGo_out_mnt", MatrixLayerSpec::StatTypeDef()));
  }
  auto* snr_ls = static_cast<SNrThalLayerSpec*>(top("SNrThalLayer", SNrThalLayerSpec::StatTypeDef()));
  auto* snr_out_ls = static_cast<SNrThalLayerSpec*>(kid(snr_ls, "SNrThalLayer_out", SNrThalLayerSpec::StatTypeDef()));
  auto* full = static_cast<FullPrjnSpec*>(top("PbwmFullPrjn", FullPrjnSpec::StatTypeDef()));
  top("PbwmOneToOne", OneToOnePrjnSpec::StatTypeDef());
  top("PbwmGpOneToOne", GpOneToOnePrjnSpec::StatTypeDef());
  top("MarkerGpOneToOne", MarkerGpOneToOnePrjnSpec::StatTypeDef());
  top("SNrPrjn", SNrPrjnSpec::StatTypeDef());
  auto* topo = static_cast<TopoWtsPrjnSpec*>(top("TopoMaster", TopoWtsPrjnSpec::StatTypeDef()));
  auto* topo_in = static_cast<TopoWtsPrjnSpec*>(kid(topo, "TopoFmInput", TopoWtsPrjnSpec::StatTypeDef()));
  auto* topo_intra = static_cast<TopoWtsPrjnSpec*>(kid(topo, "TopoIntraPFC", TopoWtsPrjnSpec::StatTypeDef()));
  auto* topo_self = static_cast<TopoWtsPrjnSpec*>(kid(topo, "TopoMatrixPFC_Self", TopoWtsPrjnSpec::StatTypeDef()));
  auto* topo_other = static_cast<TopoWtsPrjnSpec*>(kid(topo, "TopoMatrixPFC_Other", TopoWtsPrjnSpec::StatTypeDef()));
  auto* input_pfc = static_cast<TesselPrjnSpec*>(top("Input_PFC", TesselPrjnSpec::StatTypeDef()));
  if (TestError_impl(bad, "PBWM_Specs", "a PBWM spec could not be made in spec group:", prefix,
                     "-- a child spec of the same name but another kind may be in the way"))
    return false;

  // Set before the loop below removes the bias specs made on the way, so that this unit spec does
  // not hold on to one of them.
  matrix_units->bias_spec.SetSpec(mbias);
  static_cast<UnitSpec*>(net->specs.FindSpecName("MatrixNoGo"))->bias_spec.SetSpec(mbias);
  // Runs backwards because removing an entry shifts the later ones down. Only top-level specs are
  // looked at, so PFCBias, FixedBias and MatrixBias, which sit inside the circuit's group, are not
  // candidates.
  for (int i = net->specs.size - 1; i >= 0; --i) {
    BaseSpec* b = net->specs.FastEl(i);
    if (b->InheritsFrom(LeabraBiasSpec::StatTypeDef()) &&
        std::find(top_before.begin(), top_before.end(), b) == top_before.end())
      net->specs.RemoveIdx(i);
  }
  input_pfc->send_offs.SetSize(1);
  // A value below 5 is replaced, together with min_cycles; a user's setting of 5 or more is kept.
  if (net->mid_minus_cycle < 5) {
    net->mid_minus_cycle = 40;
    net->min_cycles = 55;
  }
  // only the circuit's own specs go back to their defaults: other specs in the group keep
  // whatever the user set
  for (BaseSpec* s : made) s->Defaults();

  // Values are written only after the Defaults loop above, which would otherwise wipe them.
  pfc_units->act_avg.l_up_dt = 0.1f;

  to_pfc->lrs_value = LeabraConSpec::NO_LRS;
  to_pfc->SetUnique("lrate", true);
  to_pfc->learn = true;
  to_pfc->lrate = 0.005f;
  to_pfc->SetUnique("rnd", false);
  to_pfc->rnd.var = 0.25;
  to_pfc->SetUnique("lmix", true);
  to_pfc->lmix.hebb = 0.001f;
  to_pfc->stable_mix.stable_pct = 0.8f;

  pfc_ti->SetUnique("wt_scale", true);
  pfc_ti->wt_scale.rel = 1.5f;

  // Gives a spec its own random weights for topographic circuits, and otherwise clears the unique
  // mark so that rnd follows the parent. PFCtoPFC gets mean 0 and var 0.25 with topo_prjns, and
  // ToPFC's rnd without.
  auto topo_rnd = [&](LeabraConSpec* cs, double mean) {
    if (topo_prjns) {
      cs->SetUnique("rnd", true);
      cs->rnd.mean = mean;
      cs->rnd.var = 0.25;
    } else {
      cs->SetUnique("rnd", false);
    }
  };
  topo_rnd(pfc_pfc, 0.0);
  // rel is weighed against the other projections into the same layer, so 0.5 counts half as much
  // as a projection with rel 1.
  pfc_pfc->SetUnique("wt_scale", true);
  pfc_pfc->wt_scale.rel = 0.5f;
  topo_rnd(pfc_in, 0.0);
  pfc_out->SetUnique("wt_scale", true);
  pfc_out->wt_scale.rel = 0.5f;

  topo_rnd(mcons, 0.5);
  mcons->SetUnique("lrate", true);
  mcons->lrate = 0.005f;
  mcons->SetUnique("wt_sig", true);
  mcons->wt_sig.gain = 6.0f;
  mcons->wt_sig.off = 1.0f;
  mcons->stable_mix.stable_pct = 0.0f;
  mcons->SetUnique("ignore_unlearnable", true);
  mcons->ignore_unlearnable = false;
  // SetSize has to come first, because FastEl does no range check on the entries 0 and 1 filled
  // below.
  mcons->lrate_sched.SetSize(2);
  mcons->lrate_sched.default_val = 0.0f;
  mcons->lrate_sched.FastEl(0)->start_ctr = 0;
  mcons->lrate_sched.FastEl(0)->start_val = 0.0f;
  mcons->lrate_sched.FastEl(1)->start_ctr = 10;
  mcons->lrate_sched.FastEl(1)->start_val = 1.0f;
  mcons->lrs_value = LeabraConSpec::NO_LRS;

  // Set whether or not topo_prjns is on, unlike rnd in the specs that go through topo_rnd. wt_sig
  // and lmix are released below, so gain 6 and offset 1 come from MatrixCons.
  mtopo->SetUnique("rnd", true);
  mtopo->rnd.mean = 0.0;
  mtopo->rnd.var = 0.25;
  mtopo->SetUnique("wt_sig", false);
  mtopo->SetUnique("lmix", false);

  topo_rnd(mnogo, 0.0);
  mnogo->SetUnique("wt_scale", true);
  mnogo->wt_scale.abs = 1.0f;
  mnogo->SetUnique("wt_sig", false);
  mnogo->SetUnique("lmix", false);
  // Unique covers the whole wt_scale member, so abs is this spec's own here too and does not
  // follow MatrixConsNoGo.
  mnogo_go->SetUnique("wt_scale", true);
  mnogo_go->wt_scale.rel = 0.2f;
  mtopo_weak->SetUnique("wt_scale", true);
  mtopo_weak->wt_scale.rel = 0.2f;
  mtopo_strong->SetUnique("wt_scale", true);
  mtopo_strong->wt_scale.rel = 2.0f;
  mout->SetUnique("immed_trace", true);
  mout->immed_trace = true;
  mout->SetUnique("mnt_decay", true);
  mout->mnt_decay = 1.0f;
  mout->SetUnique("no_mnt_decay", true);
  mout->no_mnt_decay = 1.0f;

  // These weights are fixed: mean 0.7 with no variance starts the connections at one value, and
  // learn off with lrate 0 keeps them there.
  mtx_snr->SetUnique("rnd", true);
  mtx_snr->rnd.mean = (double)0.7f;
  mtx_snr->rnd.var = 0.0;
  mtx_snr->SetUnique("learn", true);
  mtx_snr->learn = false;
  mtx_snr->SetUnique("lrate", true);
  mtx_snr->lrate = 0.0f;
  // An initializer list needs one element type, hence the cast of mbias to its base. Learning is
  // switched off for both biases, so they keep their initial values.
  for (LeabraBiasSpec* b : {static_cast<LeabraBiasSpec*>(mbias), fixed_bias}) {
    b->SetUnique("lrate", true);
    b->lrate = 0.0f;
    b->SetUnique("learn", true);
    b->learn = false;
  }
  fm_pfc_out->stable_mix.stable_pct = 0.8f;

  go_mnt->go_nogo = MatrixLayerSpec::GO;
  go_mnt->gating_type = SNrThalLayerSpec::MNT;
  // Null is allowed, for the mixed types of a circuit without topography. Marking gating_type
  // unique first keeps a child from taking MNT back from its parent.
  auto gtype = [](MatrixLayerSpec* s, SNrThalLayerSpec::GatingTypes t) {
    if (!s) return;
    s->SetUnique("gating_type", true);
    s->gating_type = t;
  };
  gtype(go_in, SNrThalLayerSpec::INPUT);
  gtype(go_out, SNrThalLayerSpec::OUTPUT);
  gtype(go_mo, SNrThalLayerSpec::MNT_OUT);
  gtype(go_om, SNrThalLayerSpec::OUT_MNT);
  // go_nogo must be unique, or this spec would take GO from Matrix_Go_mnt. gating_type needs no
  // mark, because the parent's value is MNT as well.
  nogo_mnt->SetUnique("go_nogo", true);
  nogo_mnt->go_nogo = MatrixLayerSpec::NOGO;
  nogo_mnt->gating_type = SNrThalLayerSpec::MNT;
  gtype(nogo_in, SNrThalLayerSpec::INPUT);
  gtype(nogo_out, SNrThalLayerSpec::OUTPUT);
  gtype(nogo_mo, SNrThalLayerSpec::MNT_OUT);
  gtype(nogo_om, SNrThalLayerSpec::OUT_MNT);

  pfc_mnt->pfc_type = SNrThalLayerSpec::MNT;
  pfc_mnt->gate.pregate_gain = 1.0f;
  // pfc_type and gate are made unique so that the maintenance settings stay with PFC_mnt. Input
  // and output both limit max_maint to 1, but only output turns pregate_gain down to 0.
  pfc_in_ls->SetUnique("pfc_type", true);
  pfc_in_ls->pfc_type = SNrThalLayerSpec::INPUT;
  pfc_in_ls->SetUnique("gate", true);
  pfc_in_ls->gate.pregate_gain = 1.0f;
  pfc_in_ls->gate.max_maint = 1;
  pfc_out_ls->SetUnique("pfc_type", true);
  pfc_out_ls->pfc_type = SNrThalLayerSpec::OUTPUT;
  pfc_out_ls->SetUnique("gate", true);
  pfc_out_ls->gate.pregate_gain = 0.0f;
  pfc_out_ls->gate.max_maint = 1;
  pfc_out_ls->SetUnique("gp_kwta", true);
  pfc_out_ls->gp_kwta.diff_act_pct = true;
  pfc_out_ls->gp_kwta.act_pct = 0.05f;

  snr_units->SetUnique("maxda", true);
  snr_units->maxda.val = MaxDaSpec::NO_MAX_DA;
  // kwta and snrthal become this spec's own as whole members, so a later change to them on
  // SNrThalLayer no longer reaches the output spec. The control panel entries below edit the
  // parent only.
  snr_out_ls->SetUnique("kwta", true);
  snr_out_ls->kwta.k = 2;
  snr_out_ls->SetUnique("snrthal", true);
  snr_out_ls->snrthal.go_thr = 0.1f;
  snr_out_ls->snrthal.min_cycle = 15;
  snr_out_ls->snrthal.max_cycle = 40;

  full->self_con = true;
  topo->wt_range.min = 0.1f;
  topo->wt_range.max = 0.5f;
  topo->grad_type = TopoWtsPrjnSpec::GAUSSIAN;
  topo->gauss_sig = 0.1f;
  topo->index_by_gps_recv.on = false;
  topo->index_by_gps_send.on = false;

  if (!set_defs) {
    // Marks the members as the child's own before they get values, so that an update of TopoMaster
    // does not overwrite them. The names are strings, so a renamed member has to be changed here
    // too.
    auto uniq = [](TopoWtsPrjnSpec* t) {
      for (const char* m : {"topo_pattern", "wrap_reflect", "index_by_gps_recv", "index_by_gps_send",
                            "custom_send_range", "send_range_start", "send_range_end", "custom_recv_range"})
        t->SetUnique(m, true);
    };
    uniq(topo_in);
    topo_in->topo_pattern = TopoWtsPrjnSpec::Y2X;
    topo_in->wrap_reflect = TopoWtsPrjnSpec::NONE;
    // Only the receiving side is indexed by group, as the sender is a layer outside the circuit.
    // The matrix and PFC projections in the loop below index both sides by group.
    topo_in->index_by_gps_recv.on = true;
    topo_in->index_by_gps_send.on = false;
    topo_in->custom_send_range = true;
    topo_in->send_range_start.SetXY(0, 0);
    topo_in->send_range_end.x = -1;
    topo_in->custom_recv_range = false;
    for (TopoWtsPrjnSpec* t : {topo_self, topo_other, topo_intra}) {
      uniq(t);
      t->topo_pattern = TopoWtsPrjnSpec::X2X_Y2Y;
      t->wrap_reflect = TopoWtsPrjnSpec::NONE;
      t->index_by_gps_recv.on = true;
      t->index_by_gps_send.on = true;
      t->custom_send_range = false;
      t->custom_recv_range = false;
    }
  }
  // made lists each parent before its children, as kid needs the parent first, so inherited values
  // travel down the tree in one pass.
  for (BaseSpec* s : made) s->UpdateAfterEdit();

  // The panel is an extra: without a LeabraProject or a panel the specs are still complete and the
  // method returns true.
  if (auto* proj = dynamic_cast<LeabraProject*>(GetMyProj())) {
    if (ControlPanel* cp = proj->FindMakeControlPanel("PBWM")) {
      cp->SetUserData("user_pinned", Variant(true));
      pfc_mnt->AddToControlPanelNm("gate", cp, "pfc_mnt", "PFC");
      pfc_mnt->AddToControlPanelNm("gp_kwta", cp, "pfc_mnt", "PFC",
                                   "pfc kwta parameters -- pct is main param for pfc dynamics, and act_pct for "
                                   "balancing excitation to other layers");
      to_pfc->AddToControlPanelNm("lrate", cp, "to_pfc", "PFC",
                                  "PFC requires a slower learning rate in general, around .002");
      go_mnt->AddToControlPanelNm("matrix", cp, "matrix", "Matrix");
      go_mnt->AddToControlPanelNm("gp_kwta", cp, "matrix", "Matrix",
                                  "matrix kwta parameters -- pct, gp_g are main for matrix dynamics (gp_g = 1 almost "
                                  "always best)");
      matrix_units->AddToControlPanelNm("noise", cp, "matrix", "Matrix",
                                        "matrix noise -- variance around .001 seems best overall");
      matrix_units->AddToControlPanelNm("noise_adapt", cp, "matrix", "Matrix");
      mcons->AddToControlPanelNm("lrate", cp, "matrix", "Matrix", "Default Matrix lrate is .002");
      snr_ls->AddToControlPanelNm("kwta", cp, "snrthal", "SNrThal",
                                  "snrthal kwta parameter -- how many stripes can gate at once");
      snr_ls->AddToControlPanelNm("inhib", cp, "snrthal", "SNrThal",
                                  "Default is FF_FB_INHIB (feed-forward and feedback inhibition) with kwta_pt = .7");
      snr_ls->AddToControlPanelNm("snrthal", cp, "snrthal", "SNrThal");
    }
  }
  return true;
}

// Reuses PBWM_Specs so that the values stay in one place. Pass the topo_prjns the circuit was
// built with: it decides whether the mixed gating specs are found or made, and how the random
// weights are set.
bool LeabraWizard::PBWM_Defaults(LeabraNetwork* net, bool topo_prjns, const taString& prefix) {
  if (TestError_impl(!net, "PBWM_Defaults",
                     "network is NULL -- must be passed and already PBWM configured -- aborting!"))
    return false;
  return PBWM_Specs(net, topo_prjns, prefix, true);
}

// --- stripes and removal

bool LeabraWizard::PBWM_SetNStripes(LeabraNetwork* net, int in_stripes, int mnt_stripes, int out_stripes,
                                    bool one_snr, int n_matrix_units, int n_pfc_units, const taString& prefix) {
  // Works in two passes, checks over the whole table first and changes after, so a refusal leaves
  // the layers as they were. It ends with a Build because the unit groups have changed.
  if (TestError_impl(!net, "PBWM_SetNStripes",
                     "network is NULL -- only makes sense to run on an existing network -- aborting!"))
    return false;
  if (TestError_impl(in_stripes < 0 || mnt_stripes < 0 || out_stripes < 0, "PBWM_SetNStripes",
                     "stripe counts must be 0 or more -- got in:", taString(in_stripes), "mnt:",
                     taString(mnt_stripes), "out:", taString(out_stripes), "-- nothing changed"))
    return false;
  const PbwmNames n = NamesOf(prefix);
  // gp points into n, which is declared before the rows and so outlives them.
  struct Row {
    const taString* gp;
    taString lay;
    int stripes, units;
  };
  // There are no rows for a deep output layer, matching PBWM, which makes deep layers for input
  // and maintenance only. A row whose layer is not in the network is skipped, so one table serves
  // circuits with fewer pathways.
  const std::vector<Row> rows = {
      {&n.pfc_gp, n.pfc + "_in", in_stripes, n_pfc_units},       {&n.pfc_gp, n.pfc + "d_in", in_stripes, n_pfc_units},
      {&n.pfc_gp, n.pfc + "_mnt", mnt_stripes, n_pfc_units},     {&n.pfc_gp, n.pfc + "d_mnt", mnt_stripes, n_pfc_units},
      {&n.pfc_gp, n.pfc + "_out", out_stripes, n_pfc_units},     {&n.go, n.mtx + "_Go_in", in_stripes, n_matrix_units},
      {&n.nogo, n.mtx + "_NoGo_in", in_stripes, n_matrix_units}, {&n.go, n.mtx + "_Go_mnt", mnt_stripes, n_matrix_units},
      {&n.nogo, n.mtx + "_NoGo_mnt", mnt_stripes, n_matrix_units},
      {&n.go, n.mtx + "_Go_out", out_stripes, n_matrix_units},   {&n.nogo, n.mtx + "_NoGo_out", out_stripes, n_matrix_units},
  };
  // Looked up only when output has its own SNr layer and stripes to give it. Otherwise it stays
  // null and is neither counted nor resized.
  LeabraLayer* snr_out = (!one_snr && out_stripes > 0) ? LayerIn(net, n.go, n.snr + "_out") : nullptr;
  LeabraLayer* snr = LayerIn(net, n.go, n.snr);
  // With in 4, mnt 4 and out 2 this is 10 for one shared SNr layer, and 8 when the output stripes
  // have their own.
  const int n_snr = in_stripes + mnt_stripes + (one_snr ? out_stripes : 0);
  // an existing pathway cannot be given no stripes: its layers would keep their groups in a
  // layout for none (removing a pathway is a rebuild of the circuit)
  int found = (snr ? 1 : 0) + (snr_out ? 1 : 0);
  for (const Row& r : rows) {
    LeabraLayer* l = LayerIn(net, *r.gp, r.lay);
    if (!l) continue;
    found++;
    if (TestError_impl(r.stripes == 0, "PBWM_SetNStripes", "layer:", r.lay,
                       "exists, so its pathway needs at least one stripe -- nothing changed"))
      return false;
  }
  // Counts of 0, 0 and 4 with a separate output SNr would leave the main layer with nothing, so
  // they are refused here.
  if (TestError_impl(snr && n_snr == 0, "PBWM_SetNStripes", "layer:", n.snr,
                     "needs at least one stripe -- nothing changed"))
    return false;
  if (TestError_impl(found == 0, "PBWM_SetNStripes", "no PBWM layers found in the layer groups", n.go, n.nogo,
                     n.pfc_gp, "-- check the prefix:", prefix))
    return false;
  for (const Row& r : rows) {
    if (LeabraLayer* l = LayerIn(net, *r.gp, r.lay)) SetLayerStripes(l, r.stripes, r.units, true, -1, -1);
  }
  // SNr layers get one unit per stripe, whatever the matrix and PFC unit counts say.
  if (snr_out) SetLayerStripes(snr_out, out_stripes, 1, true, -1, -1);
  if (snr) {
    // one gating type covering every SNr stripe takes the table layout; several share one row
    const bool single = in_stripes >= n_snr || mnt_stripes >= n_snr || (one_snr && out_stripes >= n_snr);
    int gx = n_snr, gy = 1;
    // With in 0, mnt 6, out 0 one type covers all 6 stripes and the grid is 3 by 2; with in 3 and
    // mnt 3 it stays 6 by 1.
    if (single) StripeLayout(n_snr, gx, gy);
    SetLayerStripes(snr, n_snr, 1, true, gx, gy);
  }
  net->Build();
  return true;
}

// Collects what would go, asks, then removes it between two undo saves. An empty prefix, a prefix
// with nothing gating under it, or Cancel returns false with the network as it was.
bool LeabraWizard::PBWM_Remove(LeabraNetwork* net, const taString& prefix) {
  if (TestError_impl(!net, "PBWM_Remove",
                     "network is NULL -- only makes sense to run on an existing network -- aborting!"))
    return false;
  if (TestError_impl(prefix.empty(), "PBWM_Remove",
                     "the prefix is empty -- it names the PBWM layer groups and spec group to remove; nothing removed"))
    return false;
  // only what the PBWM wizard makes: layer groups holding gating layers and a spec group
  // holding gating specs; a prefix that names anything else (PVLV, say) removes nothing
  std::vector<taString> gps;
  // _BG is looked for as well, though PBWM itself makes only the Go, NoGo and PFC groups.
  for (const taString& g : {prefix + "_PFC", prefix + "_BG", prefix + "_Go", prefix + "_NoGo"})
    if (GroupHasGatingLayer(TopGroup(net, g))) gps.push_back(g);
  const bool specs = GroupHasGatingSpec(SpecGroup(net, prefix));
  if (TestError_impl(gps.empty() && !specs, "PBWM_Remove", "network:", net->name,
                     "has no PBWM layer groups or specs under the prefix:", prefix, "-- nothing removed"))
    return false;
  // asked in the GUI; a batch run takes the default answer (remove)
  taString what = "Remove the PBWM circuit '" + prefix + "' from network " + net->name + ":";
  for (const taString& g : gps) what += " layer group " + g + ",";
  if (specs) what += " spec group " + prefix;
  // Choice returns the index of the chosen button, so 0 is Remove. Other answers leave before the
  // undo save and the first change.
  if (taMisc::Choice(what + "?", "Remove", "Cancel") != 0) return false;
  SaveNetUndo(net, "PBWM_Remove before");
  net->StructUpdate(true);
  // Units go first, so that no connections lead into a layer group when it is removed. They are
  // not made again here: the network needs a Build before it can run.
  net->RemoveUnits();
  for (const taString& g : gps) {
    for (int i = 0; i < net->layers.gp.size; ++i) {
      Layer_Group* lg = static_cast<Layer_Group*>(net->layers.gp.FastEl(i));
      // Content is tested again along with the name, so a group of the same name without gating
      // layers stays. The index steps back after a removal because the next group has moved into
      // this place.
      if (lg->name == g && GroupHasGatingLayer(lg)) {
        net->layers.gp.RemoveIdx(i);
        --i;
      }
    }
  }
  if (specs) {
    for (int i = 0; i < net->specs.gp.size; ++i) {
      if (net->specs.gp.FastEl(i)->name == prefix) {
        net->specs.gp.RemoveIdx(i);
        break;
      }
    }
  }
  // Runs after both removals, so what remains is checked against the final set of specs.
  net->CheckSpecs();
  net->StructUpdate(false);
  SaveNetUndo(net, "PBWM_Remove after");
  return true;
}

// --- the circuit

namespace {
// Shown by PBWM before the configuration starts and again when its checks pass.
const char* kPbwmNote =
    "1. Check the bidirectional connections between the PFC and all appropriate layers. Except for special "
    "intra-PFC connections, the conspecs INTO ALL superficial PFC layers should be ToPFC conspecs; those out from "
    "PFC layers should be regular learning conspecs.";

// the three gating types in build order
enum { G_IN = 0, G_MNT = 1, G_OUT = 2 };
// Indexed by G_IN, G_MNT and G_OUT, so the two lists must keep the same order. The suffixes form
// spec names as well as layer names, such as PFC_mnt and Matrix_Go_out.
const char* kSfx[3] = {"_in", "_mnt", "_out"};
}  // namespace

// Builds or extends the circuit in a fixed order: check the arguments, get a network and PVLV,
// find or make the layers, sort the network's other layers, build and assign specs, connect, lay
// out, size the stripes, build and check. Layers and projections are looked for before they are
// made, and the flags ending in _new limit first-time placement and outside links to new parts.
// The result is that of the final checks, so false can also come after the network has changed.
bool LeabraWizard::PBWM(LeabraNetwork* net, int in_stripes, int mnt_stripes, int out_stripes, bool one_snr,
                        bool topo_prjns, bool add_on, const taString& prefix) {
  // the arguments are checked before a network is made for them: a refused call changes nothing
  if (TestError_impl(in_stripes < 0 || mnt_stripes < 0 || out_stripes < 0, "PBWM",
                     "stripe counts must be 0 or more (0 = no such pathway) -- nothing changed"))
    return false;
  if (TestError_impl(in_stripes + mnt_stripes + out_stripes == 0, "PBWM",
                     "at least one gating pathway needs stripes -- nothing changed"))
    return false;
  if (TestError_impl(prefix.empty(), "PBWM", "the prefix names the circuit's groups and specs: it cannot be empty"))
    return false;
  // without a network, a standard one (its input, hidden and output layers) as TD, PVLV and
  // Hippo make
  if (!net && !(net = NewStdNetwork("PBWM"))) return false;
  const int total = in_stripes + mnt_stripes + out_stripes;
  // A single pathway needs no second SNr layer. With in 0, mnt 0, out 4 and one_snr false, the
  // main SNr would get 0 stripes; forcing one_snr puts the 4 there.
  if (!one_snr && (in_stripes == total || mnt_stripes == total || out_stripes == total)) one_snr = true;
  // The short circuit matters: with add_on PVLV is not called at all, and the circuit links to
  // whatever PVLV layers it finds below.
  if (!add_on && TestError_impl(!PVLV(net, false), "PBWM", "could not make PVLV")) return false;

  taMisc::Confirm(taString("Configuring PBWM (Prefrontal-cortex Basal-ganglia Working Memory) Layers:\n\n There is "
                           "one thing you will need to check manually after this automatic configuration process "
                           "completes (this note will be repeated when things complete --- there may be some "
                           "messages in the interim):\n\n") +
                  kPbwmNote +
                  "\n\nThe configuration will now be checked and a number of default parameters will be set.  If "
                  "there are any actual errors which must be corrected before the network will run, you will see "
                  "a message to that effect --- you will then need to re-run this configuration process to make "
                  "sure everything is OK.  When you press Re/New/Init on the control process these same checks will "
                  "be performed, so you can be sure everything is ok.");

  net->ti_mode = true;
  // Units made for the old geometry are dropped before the layers change; the Build calls near the
  // end make them again.
  net->RemoveUnits();
  net->no_plus_test = false;

  const PbwmNames nm = NamesOf(prefix);
  const int n_st[3] = {in_stripes, mnt_stripes, out_stripes};

  // PVLV layers: by name in the PVLV group, else only the dopamine layer anywhere
  Layer_Group* pvlv_gp = TopGroup(net, "PVLV");
  auto pv = [&](const char* n) { return pvlv_gp ? dynamic_cast<LeabraLayer*>(pvlv_gp->FindLeafName(n)) : nullptr; };
  LeabraLayer* rew_targ = pv("RewTarg");
  LeabraLayer* pve = pv("PVe");
  LeabraLayer* pvr = pv("PVr");
  LeabraLayer* pvi = pv("PVi");
  LeabraLayer* lve = pv("LVe");
  LeabraLayer* nv = pv("NV");
  LeabraLayer* vta = pv("VTA");
  if (!vta) vta = pvlv_gp ? pv("DA") : dynamic_cast<LeabraLayer*>(net->FindLayer("VTA"));

  bool nw = false;
  bool go_gp_new = false, nogo_gp_new = false, pfc_gp_new = false;
  Layer_Group* go_gp = net->FindMakeLayerGroup(nm.go, nullptr, go_gp_new);
  Layer_Group* nogo_gp = net->FindMakeLayerGroup(nm.nogo, nullptr, nogo_gp_new);
  Layer_Group* pfc_gp = net->FindMakeLayerGroup(nm.pfc_gp, nullptr, pfc_gp_new);
  if (!go_gp || !nogo_gp || !pfc_gp) return false;
  TypeDef* ltd = LeabraLayer::StatTypeDef();
  bool snr_new = false, snr_out_new = false, mtx_new = false, pfc_new = false, deep_new = false;
  auto* snr = static_cast<LeabraLayer*>(go_gp->FindMakeLayer(nm.snr, ltd, snr_new));
  LeabraLayer* snr_out = nullptr;
  if (!one_snr && out_stripes > 0) snr_out = static_cast<LeabraLayer*>(go_gp->FindMakeLayer(nm.snr + "_out", ltd, snr_out_new));
  LeabraLayer* go[3] = {};
  LeabraLayer* nogo[3] = {};
  LeabraLayer* pfc[3] = {};
  LeabraLayer* deep[3] = {};
  // A pathway with 0 stripes gets no layers, and its array entries stay null for the rest of the
  // method. Output has no deep layer, so deep[G_OUT] is null even in a full circuit.
  for (int g = 0; g < 3; ++g) {
    if (n_st[g] <= 0) continue;
    const taString alt = g == G_IN ? taString() : taString("Matrix");
    go[g] = static_cast<LeabraLayer*>(go_gp->FindMakeLayer(nm.mtx + "_Go" + kSfx[g], ltd, mtx_new, alt));
    nogo[g] = static_cast<LeabraLayer*>(nogo_gp->FindMakeLayer(nm.mtx + "_NoGo" + kSfx[g], ltd, mtx_new));
    pfc[g] = static_cast<LeabraLayer*>(pfc_gp->FindMakeLayer(nm.pfc + kSfx[g], ltd, pfc_new));
    if (g != G_OUT) deep[g] = static_cast<LeabraLayer*>(pfc_gp->FindMakeLayer(nm.pfc + "d" + kSfx[g], ltd, deep_new));
  }
  if (!snr) return false;
  // The null entries of absent pathways cannot match, because the loop below rules out a null
  // layer before asking.
  auto is_pbwm = [&](Layer* l) {
    if (l == snr || l == snr_out) return true;
    for (int g = 0; g < 3; ++g)
      if (l == go[g] || l == nogo[g] || l == pfc[g] || l == deep[g]) return true;
    return false;
  };

  // the network's own layers
  std::vector<LeabraLayer*> inputs, hiddens, outputs;
  // Sorts the layers outside the circuit and PVLV into three lists that decide their projections.
  // Type is tested before name and In before Out, with inputs as the fallback: a target layer
  // named Output goes to outputs, one named Answer to inputs.
  for (int i = 0; i < net->layers.leaves; ++i) {
    auto* l = dynamic_cast<LeabraLayer*>(net->layers.Leaf(i));
    if (!l || is_pbwm(l)) continue;
    if (pvlv_gp && pvlv_gp->FindLeafEl(l) >= 0) continue;
    if (l == vta) continue;
    if (l->layer_type == Layer::HIDDEN) hiddens.push_back(l);
    else if (l->layer_type == Layer::INPUT) inputs.push_back(l);
    else if (l->name.contains("In")) inputs.push_back(l);
    else if (l->name.contains("Out")) outputs.push_back(l);
    else inputs.push_back(l);
    if (!add_on) {
      taVector3i ap;
      l->GetAbsPos(ap);
      // Lifts the network's own layers off levels 0 and 1, where the new matrix and PFC groups are
      // placed. A layer already above level 0 is left alone.
      if (ap.z == 0 && !l->name.contains("Matrix") && !l->name.contains("PFC") && !l->name.contains("SNr"))
        l->pos.z += 2;
    }
  }

  BaseSpec_Group* pvlv_sp = SpecGroup(net, "PVLV");
  if (!net->FindMakeSpecGp(prefix)) return false;
  if (!PBWM_Specs(net, topo_prjns, prefix, false)) return false;
  // PBWM_Specs has returned true, so the fixed names looked up through these helpers exist in this
  // group; the static casts and dereferences below rely on that.
  BaseSpec_Group* sg = SpecGroup(net, prefix);
  auto spec = [&](const char* n) { return sg->FindSpecName(n); };
  auto cs = [&](const char* n) { return dynamic_cast<ConSpec*>(spec(n)); };
  auto ps = [&](const char* n) { return dynamic_cast<ProjectionSpec*>(spec(n)); };

  if (pvlv_sp) {
    auto set = [&](const char* s, const char* path, const char* v) {
      if (BaseSpec* b = pvlv_sp->FindSpecName(s)) b->SetParam(path, v);
    };
    set("LVeLayer", "lv.min_lvi", "0.4");
    set("NVLayer", "nv.da_gain", "0");
    set("VTALayer", "da.da_gain", "1");
    set("VTALayer", "da.pv_gain", "0.1");
  }

  auto* pfc_units = static_cast<UnitSpec*>(spec("PFCUnits"));
  auto* matrix_units = static_cast<UnitSpec*>(spec("MatrixUnits"));
  auto* matrix_nogo = static_cast<UnitSpec*>(spec("MatrixNoGo"));
  auto* snr_units = static_cast<UnitSpec*>(spec("SNrThalUnits"));
  // The circuit's bias specs replace whatever the unit specs came with. The SNr units use
  // FixedBias, whose learning PBWM_Specs switched off.
  pfc_units->bias_spec.SetSpec(spec("PFCBias"));
  matrix_units->bias_spec.SetSpec(spec("MatrixBias"));
  matrix_nogo->bias_spec.SetSpec(spec("MatrixBias"));
  snr_units->bias_spec.SetSpec(spec("FixedBias"));

  auto use = [&](LeabraLayer* l, const char* ls, UnitSpec* us) {
    if (!l) return;
    l->SetLayerSpec(static_cast<LayerSpec*>(spec(ls)));
    l->SetUnitSpec(us);
  };
  use(snr, "SNrThalLayer", snr_units);
  use(snr_out, "SNrThalLayer_out", snr_units);
  auto* deep_units = static_cast<UnitSpec*>(spec("PFCDeepUnits"));
  for (int g = 0; g < 3; ++g) {
    if (!go[g]) continue;
    // The joined name is a temporary that lives until the call returns, so its chars() pointer
    // serves the lookup inside use but must not be kept.
    use(go[g], (taString("Matrix_Go") + kSfx[g]).chars(), matrix_units);
    use(nogo[g], (taString("Matrix_NoGo") + kSfx[g]).chars(), matrix_nogo);
    use(pfc[g], (taString("PFC") + kSfx[g]).chars(), pfc_units);
    use(deep[g], "PFC_deep", deep_units);
  }

  // projections: the matrix/SNr core
  auto prj = [&](Layer* r, Layer* s, const char* p, ConSpec* c) {
    // Receiver first, then sender. A null on either side means no projection, which lets the calls
    // below name layers of absent pathways without a test.
    if (r && s) net->FindMakePrjn(r, s, ps(p), c);
  };
  ConSpec* marker = cs("PbwmMarker");
  for (int g = 0; g < 3; ++g) {
    if (!go[g]) continue;
    LeabraLayer* sn = (g == G_OUT && snr_out) ? snr_out : snr;
    // Go projects to the SNr with fixed weights; the links from the SNr back to Go and NoGo are
    // markers.
    prj(sn, go[g], "SNrPrjn", cs("MatrixToSNrThal"));
    if (g == G_OUT) {
      prj(go[g], sn, "SNrPrjn", marker);
      prj(nogo[g], sn, "SNrPrjn", marker);
      prj(go[g], nogo[g], "MarkerGpOneToOne", marker);
    } else {
      prj(go[g], nogo[g], "MarkerGpOneToOne", marker);
      prj(go[g], sn, "SNrPrjn", marker);
    }
    if (vta) prj(go[g], vta, "PbwmFullPrjn", marker);
    if (g != G_OUT) prj(nogo[g], sn, "SNrPrjn", marker);
    if (vta) prj(nogo[g], vta, "PbwmFullPrjn", marker);
    prj(nogo[g], go[g], "PbwmGpOneToOne", cs("MatrixConsNoGoFmGo"));
  }
  // PFC
  const char* intra = topo_prjns ? "TopoIntraPFC" : "PbwmFullPrjn";
  if (pfc[G_IN]) {
    // Without topography the matrix and PFC are linked stripe by stripe, group to group; with it
    // the topographic weights take over.
    const char* mp = topo_prjns ? "TopoMatrixPFC_Self" : "PbwmGpOneToOne";
    prj(go[G_IN], pfc[G_IN], mp, cs(topo_prjns ? "MatrixConsTopo" : "MatrixCons"));
    prj(nogo[G_IN], pfc[G_IN], mp, cs("MatrixConsNoGo"));
    prj(pfc[G_IN], snr, "SNrPrjn", marker);
    prj(pfc[G_IN], pfc[G_IN], "PbwmOneToOne", cs("PfcTICtxt"));
    prj(deep[G_IN], pfc[G_IN], "PbwmOneToOne", marker);
  }
  if (pfc[G_MNT]) {
    // Differs from the input pathway: the topographic Go link uses the weak spec (rel 0.2), and
    // without topography the NoGo layer gets a marker link.
    prj(go[G_MNT], pfc[G_MNT], topo_prjns ? "TopoMatrixPFC_Self" : "PbwmGpOneToOne",
        cs(topo_prjns ? "MatrixConsTopoWeak" : "MatrixCons"));
    prj(nogo[G_MNT], pfc[G_MNT], topo_prjns ? "TopoMatrixPFC_Self" : "MarkerGpOneToOne",
        topo_prjns ? cs("MatrixConsNoGo") : marker);
    prj(pfc[G_MNT], snr, "SNrPrjn", marker);
    prj(pfc[G_MNT], pfc[G_MNT], "PbwmOneToOne", cs("PfcTICtxt"));
    prj(deep[G_MNT], pfc[G_MNT], "PbwmOneToOne", marker);
    // Input PFC reaches maintenance through ToPFC, while output PFC comes back through PFCtoPFC,
    // at relative scale 0.5. Either call does nothing if that pathway is absent.
    prj(pfc[G_MNT], pfc[G_IN], intra, cs("ToPFC"));
    prj(pfc[G_MNT], pfc[G_OUT], intra, cs("PFCtoPFC"));
  }
  if (pfc[G_OUT]) {
    // The output PFC takes its gating from the same SNr layer that the output matrix drives, so
    // this choice must match the one in the matrix loop.
    prj(pfc[G_OUT], snr_out ? snr_out : snr, "SNrPrjn", marker);
    prj(pfc[G_OUT], pfc[G_IN], intra, cs("ToPFC"));
    prj(pfc[G_OUT], pfc[G_MNT], intra, cs("ToPFC"));
    prj(pfc[G_OUT], deep[G_MNT], intra, cs("ToPFC"));
  }
  // PVLV links
  if (pvlv_sp) {
    // Connection specs for these links come from the PVLV spec group, not from the circuit's own;
    // the projection specs are still the circuit's.
    auto pcs = [&](const char* n) { return dynamic_cast<ConSpec*>(pvlv_sp->FindSpecName(n)); };
    if (pvi) {
      prj(pvi, pfc[G_IN], "PbwmFullPrjn", pcs("PViCons"));
      prj(pvi, deep[G_MNT], "PbwmFullPrjn", pcs("PViCons"));
      if (lve) prj(lve, deep[G_MNT], "PbwmFullPrjn", pcs("LVeCons"));
    }
    if (pvr) prj(pvr, deep[G_MNT], "PbwmFullPrjn", pcs("PVrCons"));
  }
  (void)rew_targ;
  (void)pve;
  (void)nv;
  // the network's own layers, only when the circuit's layers are new
  const char* inp = topo_prjns ? "TopoFmInput" : "PbwmFullPrjn";
  for (LeabraLayer* l : inputs) {
    if (mtx_new) {
      // Stops before G_OUT, whose Go and NoGo layers both take MatrixConsOut below.
      for (int g = G_IN; g <= G_MNT; ++g) {
        prj(go[g], l, inp, cs(topo_prjns ? "MatrixConsTopo" : "MatrixCons"));
        prj(nogo[g], l, inp, cs("MatrixConsNoGo"));
      }
      prj(go[G_OUT], l, inp, cs("MatrixConsOut"));
      prj(nogo[G_OUT], l, inp, cs("MatrixConsOut"));
    }
    if (pfc_new && (pfc[G_IN] || pfc[G_MNT])) {
      // Outside input enters the PFC at its first stage only: the input layer if there is one,
      // else maintenance. With in 4 and mnt 4, maintenance gets it by way of pfc[G_IN].
      LeabraLayer* to = pfc[G_IN] ? pfc[G_IN] : pfc[G_MNT];
      prj(to, l, inp, cs("ToPFCFmInput"));
      // A target or output layer that the sorting put among the inputs still gets its projection
      // from the PFC here.
      if (l->layer_type == Layer::TARGET || l->layer_type == Layer::OUTPUT) prj(l, to, "PbwmFullPrjn", cs("FmPFC_out"));
    }
  }
  for (LeabraLayer* l : outputs) {
    if (!pfc_new) continue;
    prj(pfc[G_IN], l, "PbwmFullPrjn", cs("ToPFCFmOutput"));
    // Outputs are driven by the last PFC stage that exists: the output layer, or else both
    // maintenance layers. The links back into the PFC use ToPFCFmOutput, at relative scale 0.5.
    if (pfc[G_OUT]) {
      prj(l, pfc[G_OUT], "PbwmFullPrjn", cs("FmPFC_out"));
      prj(pfc[G_OUT], l, "PbwmFullPrjn", cs("ToPFCFmOutput"));
    } else if (pfc[G_MNT]) {
      prj(l, pfc[G_MNT], "PbwmFullPrjn", cs("FmPFC_out"));
      prj(l, deep[G_MNT], "PbwmFullPrjn", cs("FmPFC_out"));
    }
    prj(pfc[G_MNT], l, "PbwmFullPrjn", cs("ToPFCFmOutput"));
  }
  // Hidden layers only receive from the PFC here. Links from them into the PFC are left to the
  // user, which is what the note in kPbwmNote asks to check.
  for (LeabraLayer* l : hiddens) {
    if (!pfc_new) continue;
    if (pfc[G_OUT]) {
      prj(l, pfc[G_OUT], "PbwmFullPrjn", cs("FmPFC_out"));
    } else if (pfc[G_MNT]) {
      prj(l, pfc[G_MNT], "PbwmFullPrjn", cs("FmPFC_out"));
      prj(l, deep[G_MNT], "PbwmFullPrjn", cs("FmPFC_out"));
    }
  }

  // brain areas: the SNr layers always, the others only when empty
  snr->brain_area = ".*/.*/.*/.*/Substantia Nigra";
  if (snr_out) snr_out->brain_area = ".*/.*/.*/.*/Substantia Nigra";
  const char* pfc_area[3] = {".*/.*/.*/.*/BA45", ".*/.*/.*/.*/BA9", ".*/.*/.*/.*/BA44"};
  for (int g = 0; g < 3; ++g) {
    for (LeabraLayer* l : {go[g], nogo[g]})
      if (l && l->brain_area.empty()) l->brain_area = ".*/.*/.*/.*/Caudate Body";
    for (LeabraLayer* l : {pfc[g], deep[g]})
      if (l && l->brain_area.empty()) l->brain_area = pfc_area[g];
  }

  // layout
  if (pfc_gp_new) {
    // First placement: matrix groups on level 0, PFC on level 1. The NoGo y of 50 is provisional
    // and gives way to mtx_height once the Go layers are sized.
    go_gp->pos.SetXYZ(20, 0, 0);
    nogo_gp->pos.SetXYZ(20, 50, 0);
    pfc_gp->pos.SetXYZ(20, 0, 1);
  }
  // Tracks how far the Go group reaches in y. New Go layers start at y 6, clear of the SNr row at
  // y 0, so a height of 9 gives 15, and a new NoGo group is put there.
  int mtx_height = go[G_MNT] ? go[G_MNT]->disp_geom.y + 6 : 6;
  int x = 0;
  for (int g = 0; g < 3; ++g) {
    if (!go[g]) continue;
    if (mtx_new) {
      go[g]->pos.SetXYZ(x, 6, 0);
      nogo[g]->pos.SetXYZ(x, 0, 0);
      SetGeom(go[g], 7, 4);
      SetGeom(nogo[g], 7, 4);
    }
    // Has to run before disp_geom is read below, because the displayed size depends on the stripe
    // layout. The -1 for units keeps the units per stripe.
    SetLayerStripes(go[g], n_st[g], -1, true, -1, -1);
    SetLayerStripes(nogo[g], n_st[g], -1, true, -1, -1);
    mtx_height = std::max(mtx_height, go[g]->disp_geom.y + 6);
    // The next pathway goes to the right with a gap of 2: a layer 31 wide at x 0 puts the next one
    // at x 33.
    x += go[g]->disp_geom.x + 2;
  }
  if (pfc_gp_new) nogo_gp->pos.y = mtx_height;
  x = 0;
  for (int g = 0; g < 3; ++g) {
    if (!pfc[g]) continue;
    if (pfc_new) {
      pfc[g]->pos.SetXYZ(x, 0, 0);
      SetGeom(pfc[g], 7, 7);
    }
    SetLayerStripes(pfc[g], n_st[g], -1, true, -1, -1);
    if (deep[g]) {
      if (deep_new) {
        // The deep layer shares the x of its PFC layer and sits past it in y, so one x step serves
        // both.
        deep[g]->pos.SetXYZ(x, pfc[g]->disp_geom.y + 2, 0);
        SetGeom(deep[g], 7, 7);
      }
      SetLayerStripes(deep[g], n_st[g], -1, true, -1, -1);
    }
    x += pfc[g]->disp_geom.x + 2;
  }
  // Must agree with the sum in PBWM_SetNStripes on which stripes belong to the main SNr layer.
  const int n_snr = in_stripes + mnt_stripes + (snr_out ? 0 : out_stripes);
  SetGeom(snr, 1, 1);
  SetLayerStripes(snr, n_snr, 1, true, -1, -1);
  if (snr_out) {
    SetGeom(snr_out, 1, 1);
    SetLayerStripes(snr_out, out_stripes, 1, true, -1, -1);
  }
  if (snr_new) snr->pos.SetXYZ(0, 0, 0);
  // A stripe in a single row takes one unit and one space, so 4 stripes put the output SNr at x
  // 10.
  if (snr_out && snr_out_new) snr_out->pos.SetXYZ(2 * n_snr + 2, 0, 0);

  // Goes over the stripe counts once more by name, with -1 to leave the unit counts alone. This
  // gives an SNr layer shared by several types its single row in place of the table layout set
  // above, and builds the network.
  PBWM_SetNStripes(net, in_stripes, mnt_stripes, out_stripes, one_snr, -1, -1, prefix);
  if (pfc_gp_new) {
    go_gp->pos.SetXYZ(20, 0, 0);
    nogo_gp->pos.SetXYZ(20, mtx_height, 0);
    pfc_gp->pos.SetXYZ(20, 0, 1);
  }

  auto* pfc_mnt_ls = static_cast<PFCLayerSpec*>(spec("PFC_mnt"));
  auto* pfc_out_ls = static_cast<PFCLayerSpec*>(spec("PFC_out"));
  // First nonzero count in pathway order, so in 0, mnt 6, out 2 gives 6. The argument check
  // guarantees one, so the denominator is not 0.
  const int first = in_stripes > 0 ? in_stripes : mnt_stripes > 0 ? mnt_stripes : out_stripes;
  pfc_mnt_ls->unit_gp_inhib.act_denom = (float)first;
  pfc_mnt_ls->UpdateAfterEdit();
  // Without its own unit_gp_inhib the output spec would take PFC_mnt's denominator. With in 4 and
  // out 2 the parent holds 4 and this spec 2.
  pfc_out_ls->SetUnique("unit_gp_inhib", true);
  pfc_out_ls->unit_gp_inhib.act_denom =
      (float)(out_stripes > 0 ? out_stripes : in_stripes > 0 ? in_stripes : mnt_stripes);
  pfc_out_ls->UpdateAfterEdit();

  net->LayerPos_Cleanup();
  net->Build();
  if (pfc_gp_new) {
    go_gp->pos.z = 0;
    net->RebuildAllViews();
  }

  bool ok = static_cast<SNrThalLayerSpec*>(spec("SNrThalLayer"))->CheckConfig_Layer(snr, false);
  for (int g = 0; g < 3; ++g) {
    if (!go[g]) continue;
    // The check stands before && ok, so the later layers are still checked, and their messages
    // shown, after one has failed.
    ok = static_cast<LeabraLayerSpec*>(spec((taString("PFC") + kSfx[g]).chars()))->CheckConfig_Layer(pfc[g], false) && ok;
    ok = static_cast<LeabraLayerSpec*>(spec((taString("Matrix_Go") + kSfx[g]).chars()))->CheckConfig_Layer(go[g], false) && ok;
    ok = static_cast<LeabraLayerSpec*>(spec((taString("Matrix_NoGo") + kSfx[g]).chars()))
             ->CheckConfig_Layer(nogo[g], false) && ok;
  }
  if (ok)
    taMisc::Confirm(taString("BG/PFC configuration is now complete.  Do not forget the one remaining thing you need "
                             "to do manually:\n\n") +
                    kPbwmNote);
  else
    taMisc::Confirm(
        "BG/PFC: An error in the configuration has occurred (it should be the last message you received prior to "
        "this one).  The network will not run until this is fixed. In addition, the configuration process may not "
        "be complete, so you should run this function again after you have corrected the source of the error.");
  // Covers the specs of the whole network, not only the circuit's, and comes before the undo save
  // so that the saved state is an updated one.
  FOREACH_LEAF(BaseSpec, s, net->specs) s->UpdateAfterEdit();
  SaveNetUndo(net, "PBWM");
  (void)nw;
  // a circuit whose check failed does not run: say so to the caller too
  return ok;
}
