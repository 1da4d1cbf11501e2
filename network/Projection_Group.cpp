/*
 * Makes projections from a given sending layer and has the network's views rebuilt when a group of
 * receiving projections ends a structure update.
 */
#include "Projection_Group.h"

#include "Layer.h"
#include "Network.h"

Projection* Projection_Group::ConnectFrom(Layer* lay) {
  if (!lay) return nullptr;
  Projection* prjn = NewEl(1);
  if (prjn) prjn->SetCustomFrom(lay);
  return prjn;
}

void Projection_Group::SigEmit(int sls, void* op1, void* op2) {
  inherited::SigEmit(sls, op1, op2);
  // A projection can sit in a receiving group and be linked in a sending one; reacting only to the
  // former avoids a second rebuild.
  if (send_prjns || sls != SLS_STRUCT_UPDATE_END) return;
  if (Network* net = GetMyOwner<Network>()) net->RebuildAllViews();
}

TA_TYPE_REG(Projection_Group, taGroup_impl, "group of projections", "MEMB_HIDDEN_EDIT HIDDEN_INLINE CAT_Network") {
  reg.Member(&Projection_Group::send_prjns, "send_prjns", "NO_SAVE HIDDEN",
             "if true, this is a group of sending projections, not receiving projections");
  reg.Method(&Projection_Group::ConnectFrom, "ConnectFrom", "BUTTON DROP1 DYN1 CAT_Structure",
             "make a new projection from given layer (can also drag and drop a layer into projections group to make a projection)",
             {"lay"});
}
