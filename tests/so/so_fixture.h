#pragma once
// Small self-organizing networks built in code: SoLayers joined by full projections, with
// helpers to give a layer or projection a spec of a chosen type.

#include "SoConSpec.h"
#include "SoLayer.h"
#include "SoLayerSpec.h"
#include "SoNetwork.h"
#include "SoRecvCons.h"
#include "SoUnit.h"
#include "SoUnitSpec.h"
#include "family_fixture.h"

struct SoFixture : FamilyFixture<SoNetwork, SoLayer, SoUnit> {
  static SoRecvCons* RG(Layer* lay, int i, int g = 0) { return static_cast<SoRecvCons*>(U(lay, i)->recv.FastEl(g)); }
  static void SetWts(Layer* lay, int i, const std::vector<float>& w, Network* net) {
    RecvCons* cg = U(lay, i)->recv.FastEl(0);
    for (int k = 0; k < (int)w.size(); ++k) cg->Cn(k, ConSpec::WT, net) = w[k];
  }
  static float Wt(Layer* lay, int i, int k, Network* net) { return U(lay, i)->recv.FastEl(0)->Cn(k, ConSpec::WT, net); }
  static float Dwt(Layer* lay, int i, int k, Network* net) { return U(lay, i)->recv.FastEl(0)->Cn(k, ConSpec::DWT, net); }
};
