/*
 * Runs trials of a self-organizing network and sets the family's types for its layers, projections
 * and null unit. Trial_Run has the threads compute net input and activation, then gives each
 * SoLayer its layer step, and computes weight changes in training mode. The layer step works on
 * the activations of a whole layer, so it follows the threaded run.
 */
#include "SoNetwork.h"

#include "Network.h"

#include "HebbConSpec.h"
#include "Projection.h"
#include "SoCon.h"
#include "SoConSpec.h"
#include "SoLayer.h"
#include "SoRecvCons.h"
#include "SoSendCons.h"
#include "SoUnit.h"
#include "UnitCallThreadMgr.h"

void SoNetwork::Initialize() { layers.SetBaseType(SoLayer::StatTypeDef()); }

void SoNetwork::BuildNullUnit() {
  // An existing null unit is kept, so repeated calls do not create a second one.
  if (null_unit) return;
  Unit* nu = new SoUnit;
  taBase::OwnPointer(&null_unit, nu, this);
}

void SoNetwork::SetProjectionDefaultTypes(Projection* prjn) {
  inherited::SetProjectionDefaultTypes(prjn);
  if (!prjn) return;
  prjn->con_type = SoCon::StatTypeDef();
  prjn->recvcons_type = SoRecvCons::StatTypeDef();
  prjn->sendcons_type = SoSendCons::StatTypeDef();
  // any self-organizing con spec fits; a new projection gets a Hebbian one
  prjn->con_spec.SetBaseType(SoConSpec::StatTypeDef());
  // StdSoSpecs in SoWizard replaces a con spec of exactly this type, so the two must stay in step.
  prjn->con_spec.type = HebbConSpec::StatTypeDef();
}

void SoNetwork::Compute_NetinAct() {
  UnitCallMeth mc(&Unit::Compute_NetinAct);
  threads.Run(&mc, 1.0f, false, true);
  FOREACH_LEAF(Layer, lay, layers) {
    if (lay->InheritsFrom(SoLayer::StatTypeDef())) static_cast<SoLayer*>(lay)->Compute_Act_post(this);
  }
}

void SoNetwork::Trial_Run() {
  // This call and the closing DataUpdate(false) form a pair, so an early return must not slip in
  // between.
  DataUpdate(true);
  Compute_NetinAct();
  // Learning reads the activations left by the layer step, so it comes last. Trial_Run does not
  // itself call Compute_Weights to apply the changes.
  if (train_mode == TRAIN) Compute_dWt();
  DataUpdate(false);
}

TA_TYPE_REG(SoNetwork, Network, "network for self-organizing networks",
            "FILETYPE_Network EXT_net COMPRESS CAT_Network DEF_NAME_ROOT_Network EXPAND_NAV CAT_So") {
  reg.Method(&SoNetwork::Compute_NetinAct, "Compute_NetinAct", "CAT_Activation",
             "compute net input from other units and then our own activation value based on that -- use this for "
             "feedforward networks to propagate activation through network in one compute cycle");
  reg.Method(&SoNetwork::Trial_Run, "Trial_Run", "", "run one trial of So");
}
