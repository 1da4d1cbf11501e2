#pragma once
// A small gating circuit built by hand: an input layer feeding Matrix Go and NoGo layers of
// n_stripes stripes, the SNr/thalamus layer (one unit per stripe) and a PFC layer whose stripes
// keep the input, and an output layer reading the PFC. Layer order: Input, SNrThal, NoGo, Go,
// PFC, Output, so the Matrix and PFC layers see each gating decision on its own cycle.

#include "LeabraTICtxtConSpec.h"
#include "MarkerConSpec.h"
#include "MarkerGpOneToOnePrjnSpec.h"
#include "MatrixCon.h"
#include "MatrixConSpec.h"
#include "MatrixLayerSpec.h"
#include "MatrixUnitSpec.h"
#include "OneToOnePrjnSpec.h"
#include "PBWMUnGpData.h"
#include "PFCConSpec.h"
#include "PFCLayerSpec.h"
#include "PFCUnitSpec.h"
#include "SNrPrjnSpec.h"
#include "SNrThalLayerSpec.h"
#include "leabra_fixture.h"

struct PbwmFixture : LeabraFixture {
  LeabraLayer* in = nullptr;
  LeabraLayer* snr = nullptr;
  LeabraLayer* nogo = nullptr;
  LeabraLayer* go = nullptr;
  LeabraLayer* pfc = nullptr;
  LeabraLayer* out = nullptr;
  SNrThalLayerSpec* snr_ls = nullptr;
  MatrixLayerSpec* go_ls = nullptr;
  MatrixLayerSpec* nogo_ls = nullptr;
  PFCLayerSpec* pfc_ls = nullptr;
  MatrixUnitSpec* mtx_us = nullptr;
  PFCUnitSpec* pfc_us = nullptr;
  MatrixConSpec* mtx_cs = nullptr;
  MarkerConSpec* marker = nullptr;
  LeabraConSpec* plain = nullptr;

  static void Stripes(Layer* l, int n_stripes, int x, int y = 1) {
    l->un_geom.x = x;
    l->un_geom.y = y;
    l->unit_groups = true;
    l->gp_geom.x = n_stripes;
    l->gp_geom.y = 1;
    l->UpdateAfterEdit();
  }
  Projection* Link(Layer* to, Layer* from, ConSpec* cs, TypeDef* prjn_spec = nullptr) {
    Projection* p = AddLPrjn(to, from);
    if (prjn_spec) {
      p->spec.type = prjn_spec;
      p->spec.GetSpecOfType(false);
    }
    if (!cs) cs = plain;
    {
      if (cs->min_obj_type && !p->con_type->InheritsFrom(cs->min_obj_type)) p->con_type = cs->min_obj_type;
      p->SetConSpec(cs);   // false when it was already the projection's default
      EXPECT_EQ(p->GetConSpec(), cs);
    }
    return p;
  }

  explicit PbwmFixture(int n_threads = 1, int n_stripes = 2, int n_in = 4, int mtx_units = 4, int pfc_units = 4)
      : LeabraFixture(n_threads) {
    in = AddLayer("Input", n_in);
    in->layer_type = Layer::INPUT;
    snr = AddLayer("SNrThal", 1);
    Stripes(snr, n_stripes, 1);
    nogo = AddLayer("Matrix_NoGo", mtx_units);
    Stripes(nogo, n_stripes, mtx_units);
    go = AddLayer("Matrix_Go", mtx_units);
    Stripes(go, n_stripes, mtx_units);
    pfc = AddLayer("PFC", pfc_units);
    Stripes(pfc, n_stripes, pfc_units);
    out = AddLayer("Output", n_in);
    out->layer_type = Layer::TARGET;

    plain = NewSpec<LeabraConSpec>();   // first, so it is the default of new projections
    snr_ls = NewSpec<SNrThalLayerSpec>();
    go_ls = NewSpec<MatrixLayerSpec>();
    nogo_ls = NewSpec<MatrixLayerSpec>();
    nogo_ls->go_nogo = MatrixLayerSpec::NOGO;
    pfc_ls = NewSpec<PFCLayerSpec>();
    mtx_us = NewSpec<MatrixUnitSpec>();
    pfc_us = NewSpec<PFCUnitSpec>();
    mtx_cs = NewSpec<MatrixConSpec>();
    marker = NewSpec<MarkerConSpec>();
    snr->SetLayerSpec(snr_ls);
    go->SetLayerSpec(go_ls);
    nogo->SetLayerSpec(nogo_ls);
    pfc->SetLayerSpec(pfc_ls);
    go->SetUnitSpec(mtx_us);
    nogo->SetUnitSpec(mtx_us);
    pfc->SetUnitSpec(pfc_us);

    TypeDef* snr_prjn = SNrPrjnSpec::StatTypeDef();
    Link(snr, go, plain, snr_prjn);
    Link(go, in, mtx_cs);
    Link(go, nogo, marker, MarkerGpOneToOnePrjnSpec::StatTypeDef());
    Link(go, snr, marker, snr_prjn);
    Link(nogo, in, mtx_cs);
    Link(nogo, snr, marker, snr_prjn);
    Link(pfc, in, NewSpec<PFCConSpec>());
    Link(pfc, snr, marker, snr_prjn);
    Link(pfc, pfc, NewSpec<LeabraTICtxtConSpec>(), OneToOnePrjnSpec::StatTypeDef());
    Link(out, pfc, plain);
    net->ti_mode = true;
    net->cycle_max = 40;
  }

  // a further Matrix Go layer of another gating type projecting into the SNr/thalamus layer
  LeabraLayer* AddGo(const char* nm, int n_stripes, SNrThalLayerSpec::GatingTypes type) {
    LeabraLayer* l = AddLayer(nm, 2);
    Stripes(l, n_stripes, 2);
    MatrixLayerSpec* ls = NewSpec<MatrixLayerSpec>();
    ls->gating_type = type;
    l->SetLayerSpec(ls);
    l->SetUnitSpec(mtx_us);
    Link(snr, l, plain, SNrPrjnSpec::StatTypeDef());
    return l;
  }

  static PBWMUnGpData* Gd(LeabraLayer* l, int g) { return SNrThalLayerSpec::StripeData(l, g); }
  LeabraUnit* Gate(int stripe) { return U(snr, stripe); }
  // one cycle of the SNr/thalamus layer's gating step at network cycle c
  void GateStep(int c) {
    net->ct_cycle = c;
    snr_ls->Compute_GateActs(snr, net);
  }
};
