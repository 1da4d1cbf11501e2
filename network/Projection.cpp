/*
 * Keeps a receiving layer's description of its input from one sending layer: who sends, which
 * specs and group types apply, and where its groups sit in the units. An edit resolves the sender
 * through SetFrom, refreshes the name and pushes the connection spec into existing groups. The
 * group indices here and the other_idx in the groups must agree on both sides, so removing groups
 * makes neighbouring projections find theirs again. Connecting and weight initialization are
 * handed to the projection spec and weight files to WeightsFile, and the last part registers it
 * all with the type system.
 */
#include "Projection.h"

#include "ConRemover.h"

#include "Connection.h"
#include "DataTable.h"
#include "Random.h"
#include "SimpleMathSpec.h"
#include "FullPrjnSpec.h"
#include "Layer.h"
#include "Network.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "WeightsFile.h"
#include "Unit.h"
#include "taMisc.h"
#include "NetMonitor.h"
#include "SmartRefReg.h"

void Projection::Initialize() {
  off = false;
  disp = true;
  layer = nullptr;
  from_type = UNSET;
  con_type = Connection::StatTypeDef();
  recvcons_type = RecvCons::StatTypeDef();
  sendcons_type = SendCons::StatTypeDef();
  // An index of -1 means that no groups are known in the units; RemoveCons and ReFindIndexes test
  // for it before doing any index work.
  recv_idx = -1;
  send_idx = -1;
  recv_n = 1;
  send_n = 1;
  projected = false;
  direction = DIR_UNKNOWN;
  prjn_clr.Set(1.0f, 0.9f, 0.5f, 1.0f);
  // Null never equals a real spec, so the first UpdateConSpecs that has a spec and both layers
  // will push it.
  m_prv_con_spec = nullptr;
}

// This goes through layer and gives null until layer is set, which is why code that may run
// earlier searches the owners with GetMyOwner instead.
Network* Projection::own_net() const { return layer ? layer->own_net : nullptr; }
bool Projection::FromLesioned() const { return from.ptr() && from->lesioned(); }
bool Projection::LayerLesioned() const { return layer && layer->lesioned(); }

// ---------------------------------------------------------------- links and copies

void Projection::InitLinks() {
  inherited::InitLinks();
  from.Init(this);
  // layer is assigned further down, so own_net could still give null at this point; the owner
  // chain is searched instead.
  Network* net = GetMyOwner<Network>();
  // the network's default spec type for projections; the base network's is FullPrjnSpec
  if (!spec.type) spec.type = FullPrjnSpec::StatTypeDef();
  // A network type can supply this method, which is looked up by name at run time. It runs before
  // the default specs are set up, so the types it chooses are already in place when SetDefaultSpec
  // is called.
  if (net) {
    if (MethodDef* md = net->GetTypeDef()->FindMethodName("SetProjectionDefaultTypes"))
      md->Call(net, {Variant(this)});
  }
  layer = GetMyOwner<Layer>();
  // Position 0 has no previous layer and a negative position means the layer was not found;
  // SetFrom would only warn in either case, so both are left out here.
  if (net && layer && net->layers.FindLeafEl(layer) > 0 && from_type == PREV) {
    SetFrom();
    UpdateName();
  }
  if (taMisc::is_loading) {
    // the saved references resolve after the load: making default specs now would leave
    // extra specs in the network
    spec.base_type = ProjectionSpec::StatTypeDef();
    con_spec.base_type = ConSpec::StatTypeDef();
    if (!con_spec.type) con_spec.type = ConSpec::StatTypeDef();
  } else {
    spec.SetDefaultSpec(this, ProjectionSpec::StatTypeDef());
    con_spec.SetDefaultSpec(this, ConSpec::StatTypeDef());
  }
  // a projection copied from another network keeps pointers into it until re-pointed
  if (net && !net->HasBaseFlag(COPYING) && !taMisc::is_loading) {
    // The sender, the projection spec and the connection spec are asked in turn, and a later one
    // only while the earlier ones gave no network. A spec may well name the present network, hence
    // the comparison with net before anything is re-pointed.
    Network* old_net = nullptr;
    if (from.ptr() && from->own_net != net) old_net = from->own_net;
    if (!old_net && spec.SPtr()) old_net = spec->GetMyOwner<Network>();
    if (!old_net && con_spec.SPtr()) old_net = con_spec->GetMyOwner<Network>();
    if (old_net && old_net != net) UpdatePointers_NewNet(old_net);
  }
}

// The order matters. RemoveCons reaches the units through layer and from, so it has to run before
// either pointer is cleared. The network and the layer are held in locals because the update that
// follows the removal comes after layer has been set to null. Without an owner only the inherited
// step is done.
void Projection::CutLinks() {
  if (!GetOwner()) {
    inherited::CutLinks();
    return;
  }
  Network* net = own_net();
  Layer* lay = layer;
  RemoveCons();
  if (from.ptr()) {
    Layer* fm = from.ptr();
    taBase::Ref(this);   // the sending list may hold the last reference
    fm->send_prjns.RemoveEl(this);
    taBase::unRef(this);
  }
  from.set(nullptr);
  spec.CutLinks();
  con_spec.CutLinks();
  m_prv_con_spec = nullptr;
  // Only this projection's connections go: the other projections' groups were re-indexed
  // by RemoveCons, so the network's other weights survive (the network just recounts).
  layer = nullptr;
  // Skipped while the network or the layer is itself being destroyed, when an update after a
  // structural change would work on an object that is already being taken apart.
  if (lay && net && !net->isDestroying() && !lay->isDestroying()) lay->UpdtAfterNetModIfNecc();
  inherited::CutLinks();
}

// Copies the settings but not recv_idx, send_idx, projected or layer: those describe groups held
// by units and a place in a network, neither of which comes with a copy of the projection.
void Projection::Copy_(const Projection& cp) {
  off = cp.off;
  disp = cp.disp;
  from_type = cp.from_type;
  from = cp.from;
  // plain copies of the spec pointers: setting them would run our edit update, which
  // resolves `from` and needs the receiving layer that a copy being made does not have yet
  spec = cp.spec;
  con_type = cp.con_type;
  recvcons_type = cp.recvcons_type;
  sendcons_type = cp.sendcons_type;
  con_spec = cp.con_spec;
  direction = cp.direction;
  prjn_clr = cp.prjn_clr;
  m_prv_con_spec = cp.m_prv_con_spec;
  // pointers into the source's network follow into ours, unless the whole network is copied
  Network* net = own_net();
  Network* src_net = cp.own_net();
  if (net && src_net && net != src_net && !net->HasBaseFlag(COPYING)) UpdatePointers_NewNet(src_net);
}

// Moves the sender and both specs over to their counterparts in the present network: the layer is
// matched by name, the specs through a search that is given the old and the new network. A pointer
// that already leads into this network is left alone, so a second call does not move it again.
// Nothing happens when either network is unknown or both are the same.
void Projection::UpdatePointers_NewNet(Network* old_net) {
  Network* net = own_net();
  if (!net) net = GetMyOwner<Network>();
  if (!net || !old_net || net == old_net) return;
  if (from.ptr() && from->own_net != net) {
    // one not found stays: UpdateAfterEdit reports it and falls back to PREV
    if (Layer* nl = net->layers.FindLeafName(from->name)) from.set(nl);
  }
  if (BaseSpec* sp = spec.GetSpec(); sp && sp->GetMyOwner<Network>() != net)
    spec.SetSpec(static_cast<BaseSpec*>(spec.UpdatePointers_NewPar_FindNew(sp, old_net, net)));
  if (BaseSpec* cs = con_spec.GetSpec(); cs && cs->GetMyOwner<Network>() != net)
    con_spec.SetSpec(static_cast<BaseSpec*>(con_spec.UpdatePointers_NewPar_FindNew(cs, old_net, net)));
  // Forgetting the last pushed spec makes the next UpdateConSpecs push again, so that the groups
  // do not go on using a spec of the old network.
  m_prv_con_spec = nullptr;
}

void Projection::UpdateAfterMove_impl(taBase* old_owner) {
  inherited::UpdateAfterMove_impl(old_owner);
  Network* old_net = old_owner ? static_cast<Network*>(old_owner->GetOwner(Network::StatTypeDef())) : nullptr;
  // An old owner that is itself a network is used directly, in place of whatever the search among
  // its owners returned.
  if (old_owner && old_owner->InheritsFrom(Network::StatTypeDef())) old_net = static_cast<Network*>(old_owner);
  // Refreshed before the pointers are moved, since own_net reads through layer. With the former
  // layer still in place it would return the old network, and UpdatePointers_NewNet would stop at
  // its test for equal networks.
  layer = GetMyOwner<Layer>();
  Network* net = GetMyOwner<Network>();
  if (old_net && net && old_net != net) UpdatePointers_NewNet(old_net);
}

// Refused while the receiving layer has any units. Otherwise the owner puts an object of the new
// type in this one's place, so a caller must not use its pointer to this projection after a
// successful change.
bool Projection::ChangeMyType(TypeDef* new_type) {
  if (TestError(layer && layer->units.leaves > 0, "ChangeMyType",
                "You must first remove all units in the network before changing the Projection type -- otherwise it takes FOREVER -- do Network/Structure/Remove Units"))
    return false;
  // the owner replaces (and thereby deletes) this projection: nothing of it may be used after
  return ReplaceByType(new_type, Projection::StatTypeDef(), "projection");
}

// ---------------------------------------------------------------- edits and naming

void Projection::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  if (layer && layer->own_net) ++layer->own_net->state_gen;
  if (!layer) layer = GetMyOwner<Layer>();
  // Not done during a load, when the layer list may still be incomplete and a position such as
  // PREV could pick the wrong neighbour. UNSET is left out because it names no rule for choosing a
  // sender.
  if (!taMisc::is_loading && from_type != UNSET) SetFrom();
  if (from.ptr()) {
    Network* net = own_net();
    if (net && from->own_net != net) {
      Layer* nl = net->layers.FindLeafName(from->name);
      if (nl) {
        // CUSTOM makes later edits keep this layer; with PREV or NEXT the next SetFrom would
        // replace it by a neighbour in the layer order.
        from_type = CUSTOM;
        from.set(nl);
      } else {
        TestWarning(true, "UAE",
                    "'from' layer is not within this Network, and layer of same name was not found, so setting from = PREV -- most likely you need to fix this!");
        from_type = PREV;
        // a layer of another network must not stay the sender, even when PREV finds none
        from.set(nullptr);
        SetFrom();
      }
    }
    UpdateName();
  }
  // a load may have made the groups anew: push to them even when the spec is the last one
  // pushed; an undo load leaves that to its network (Network::Dump_Load_post), which knows
  // whether the groups were loaded
  UpdateConSpecs(taMisc::is_loading && !taMisc::is_undo_loading);
}

// Derives the name from the sender, after which the connection spec may alter it. For a sender
// called Hidden and no change by the spec the name is Fm_Hidden. An existing Fm_Hidden_slow is
// kept, Fm_Hidden_copy goes back to Fm_Hidden, and so does Fm_Hidden_ because nothing follows the
// underscore. Without a sender the name stays as it is.
void Projection::UpdateName() {
  if (!from.ptr()) return;
  taString nm = "Fm_" + from->name;
  if (ConSpec* cs = GetConSpec()) cs->GetPrjnName(*this, nm);
  const taString pre = nm + "_";
  // a user's suffix after the generated name survives; a "_copy" suffix does not
  const bool keep = name.startsWith(pre) && name.length() > pre.length() && !name.endsWith("_copy");
  // Returning on an unchanged name also avoids sending an update signal on every edit.
  if (keep || name == nm) return;
  SetName(nm);
  SigEmitUpdated();
}

// Turns from_type into an actual layer, counting positions over the leaves of the layer tree. With
// four layers and this one at position 2, PREV gives position 1 and NEXT gives position 3. At
// either end of the list a warning is given and the previous sender stays, so a caller that wants
// none must clear it first, as UpdateAfterEdit_impl does.
void Projection::SetFrom() {
  if (!layer) {
    from.set(nullptr);
    return;
  }
  Network* net = own_net();
  if (!net) return;
  const int i = net->layers.FindLeafEl(layer);
  const int n = net->layers.leaves;
  Layer* cand = nullptr;
  switch (from_type) {
    case NEXT:
      if (TestWarning(i + 1 >= n, "SetFrom", "Last Layer projects from NEXT layer")) return;
      cand = net->layers.Leaf(i + 1);
      break;
    case PREV:
      if (TestWarning(i <= 0, "SetFrom", "First Layer recieves projection from PREV layer")) return;
      cand = net->layers.Leaf(i - 1);
      break;
    case SELF:
      cand = layer;
      break;
    case CUSTOM:
      // A custom sender is the user's choice, so it is only checked for being there and is not
      // replaced.
      TestWarning(!from.ptr(), "SetFrom", "CUSTOM projection and from is NULL");
      return;
    default:
      return;
  }
  // The pointer is set and the signal sent only on a real change, so repeated edits that resolve
  // to the same layer stay quiet.
  if (cand && cand != from.ptr()) {
    from.set(cand);
    SigEmitUpdated();
  }
}

// Choosing the receiving layer itself is stored as SELF, so that the type and the pointer tell the
// same story. A null layer is stored as CUSTOM with no sender, which SetFrom then warns about
// during the edit update.
void Projection::SetCustomFrom(Layer* from_lay) {
  from.set(from_lay);
  from_type = (from_lay && from_lay == layer) ? SELF : CUSTOM;
  UpdateAfterEdit();
}

// ---------------------------------------------------------------- connections

void Projection::RemoveCons() {
  // Both sides have to be cleared, because the receiving units and the sending units each hold
  // their own groups for this projection. A missing layer on one side does not prevent the removal
  // on the other.
  if (layer) {
    FOREACH_LEAF(Unit, u, layer->units) {
      u->recv.RemovePrjn(this);
      // the unit's count keeps its other projections' connections
      u->CountRecvCons();
    }
  }
  Layer* fm = from.ptr();
  if (fm) {
    FOREACH_LEAF(Unit, u, fm->units) u->send.RemovePrjn(this);
  }
  // Read before the indices are reset. If neither was set there were no groups to take out, so no
  // neighbour has moved and the search below can be left out.
  const bool had_groups = recv_idx >= 0 || send_idx >= 0;
  recv_idx = -1;
  send_idx = -1;
  projected = false;
  if (!had_groups) return;
  // the groups behind ours moved up one place: re-find the other projections' indices
  if (layer) {
    // With receiving groups at 0, 1 and 2, removing the one at 1 moves the last to 1, and its
    // projection still remembers 2. Projections into the same receiver are handled here and those
    // from the same sender below. One that shares both layers is visited twice, which does no harm
    // as the second visit finds the same places.
    FOREACH_LEAF(Projection, p, layer->projections)
      if (p != this) p->ReFindIndexes();
  }
  if (fm) {
    FOREACH_LEAF(Projection, p, fm->send_prjns)
      if (p != this) p->ReFindIndexes();
  }
}

// Brings the indices up to date after groups have shifted, without making or removing any. A
// projection that has no indices yet is left alone, as is one without a layer or without units on
// either side.
void Projection::ReFindIndexes() {
  if (recv_idx < 0 && send_idx < 0) return;
  if (!layer || !from.ptr()) return;
  // Only the first unit of each layer is asked for the position, which relies on all units of a
  // layer holding their groups in the same order.
  Unit* ru0 = layer->units.Leaf(0);
  Unit* su0 = from->units.Leaf(0);
  if (!ru0 || !su0) return;
  // Kept because the other_idx values in the groups still count from the old first positions; the
  // offset within this projection can be recovered only by subtracting these.
  const int old_recv_idx = recv_idx;
  const int old_send_idx = send_idx;
  recv_idx = ru0->recv.FindPrjnIdx(this);
  send_idx = su0->send.FindPrjnIdx(this);
  // a projection with several groups per unit (GpOneToManyPrjnSpec) pairs group k of one
  // side with the other side's first group + k: keep such an offset, reset anything else
  int n_rgps = 0, n_sgps = 0;
  for (RecvCons* rg : ru0->recv) n_rgps += rg->prjn == this;
  for (SendCons* sg : su0->send) n_sgps += sg->prjn == this;
  // With an old first group of 2 and three groups, an other_idx of 4 has offset 2 and is kept, so
  // with a new first group of 1 it becomes 3. An other_idx of 1 or 5 gives -1 or 3, outside 0 to
  // 2, and falls back to the first group. An old first index of -1 gives offset 0 as well.
  auto keep_off = [](int other, int old_first, int n) {
    const int off = old_first >= 0 ? other - old_first : 0;
    return off >= 0 && off < n ? off : 0;
  };
  FOREACH_LEAF(Unit, ru, layer->units) {
    for (RecvCons* rg : ru->recv)
      if (rg->prjn == this) rg->other_idx = send_idx + keep_off(rg->other_idx, old_send_idx, n_sgps);
  }
  FOREACH_LEAF(Unit, su, from->units) {
    for (SendCons* sg : su->send)
      if (sg->prjn == this) sg->other_idx = recv_idx + keep_off(sg->other_idx, old_recv_idx, n_rgps);
  }
}

// Rebuilds the cross-references from scratch. Unlike ReFindIndexes it points every group at the
// first group on the other side and keeps no offsets, so it fits projections with one group per
// unit. projected becomes true only at the end; if a layer or its units are missing it stays
// false.
void Projection::FixPrjnIndexes() {
  projected = false;
  if (!layer || !from.ptr()) return;
  Unit* ru0 = layer->units.Leaf(0);
  Unit* su0 = from->units.Leaf(0);
  if (!ru0 || !su0) return;
  recv_idx = ru0->recv.FindPrjnIdx(this);
  send_idx = su0->send.FindPrjnIdx(this);
  FOREACH_LEAF(Unit, ru, layer->units) {
    for (RecvCons* rg : ru->recv)
      if (rg->prjn == this) rg->other_idx = send_idx;
  }
  FOREACH_LEAF(Unit, su, from->units) {
    for (SendCons* sg : su->send)
      if (sg->prjn == this) sg->other_idx = recv_idx;
  }
  projected = true;
}

// ---------------------------------------------------------------- specs

bool Projection::UpdateConSpecs(bool force) {
  // Groups exist on both sides, so both layers are needed to reach them all. The false result here
  // means that nothing was pushed, as it does for a missing or already pushed spec below.
  if (!layer || !from.ptr()) return false;
  ConSpec* cs = GetConSpec();
  if (cs && cs->min_obj_type && con_type && !con_type->InheritsFrom(cs->min_obj_type)) {
    TestWarning(true, "UpdateConSpec", "connection type set to:", cs->min_obj_type->name,
                "as required by the connection spec:", cs->name);
    // Changes only the type that the next connect will lay out; the loops below give existing
    // groups a new spec but do not rebuild them.
    con_type = cs->min_obj_type;
  }
  if (!cs || (!force && cs == m_prv_con_spec)) return false;
  m_prv_con_spec = cs;
  if (layer->own_net) ++layer->own_net->state_gen;
  FOREACH_LEAF(Unit, ru, layer->units) {
    for (RecvCons* rg : ru->recv) {
      if (rg->prjn != this) continue;
      // A group that cannot use the spec ends the push with false, and groups reached before it
      // already have the new spec. The receiving side is done first, so a failure there leaves the
      // sending side untouched.
      if (!cs->CheckObjectType(rg)) return false;
      rg->SetConSpec(cs);
    }
  }
  FOREACH_LEAF(Unit, su, from->units) {
    for (SendCons* sg : su->send) {
      if (sg->prjn != this) continue;
      if (!cs->CheckObjectType(sg)) return false;
      sg->SetConSpec(cs);
    }
  }
  return true;
}

bool Projection::SetConSpec(ConSpec* sp) {
  if (!sp) return false;
  // Worked out before SetSpec, because the edit update which that call sets off would push the
  // spec and make a new one look as if it had been there all along.
  const bool already = (sp == GetConSpec() && sp == m_prv_con_spec);
  if (!con_spec.SetSpec(sp)) return false;
  if (!con_spec.CheckObjTypeForSpec(con_type)) {
    int ch = taMisc::Choice(
        "The con spec you are setting is not compatible with the con type for connections in this projection -- should I change the con type to be: " +
            (sp->min_obj_type ? sp->min_obj_type->name : taString("NULL")) +
            " (if you answer No, you will continue to get errors until a compatible selection is made)",
        "Yes", "No");
    // Choice gives the number of the chosen button, so 0 stands for Yes.
    if (ch == 0) con_type = sp->min_obj_type;
  }
  // Nothing has changed in this case, so the unforced call normally finds the spec already pushed
  // and reports false.
  if (already) return UpdateConSpecs(false);
  // setting the spec ran our edit update, which has pushed it already: push again for the
  // result of this call
  m_prv_con_spec = nullptr;
  return UpdateConSpecs(false);
}

// The result says only that a spec was given; whether SetSpec accepted it is not passed on.
bool Projection::SetPrjnSpec(ProjectionSpec* sp) {
  if (!sp) return false;
  spec.SetSpec(sp);
  return true;
}

// Returns 1 when this projection used old_sp and 0 otherwise, so that a caller can add the results
// up over many projections. A null old_sp matches a projection that has no connection spec.
int Projection::ReplaceConSpec(ConSpec* old_sp, ConSpec* new_sp) {
  if (GetConSpec() != old_sp) return 0;
  con_spec.SetSpec(new_sp);
  UpdateConSpecs(false);
  return 1;
}

int Projection::ReplacePrjnSpec(ProjectionSpec* old_sp, ProjectionSpec* new_sp) {
  if (GetPrjnSpec() != old_sp) return 0;
  spec.SetSpec(new_sp);
  return 1;
}

void Projection::CheckSpecs() {
  spec.CheckSpec();
  con_spec.CheckSpec(con_type);
  UpdateConSpecs(false);
}

// the next connect makes the groups of these types and lays out connections of con_type: one
// of the wrong kind, or a group type that cannot be made, is refused while the projection
// still has its own
bool Projection::TypeFitsKind(TypeDef* td, const TypeDef* kind, const char* fun, const char* what) const {
  // The null test comes first in the condition, so InheritsFrom is not reached without a type.
  if (TestError(!td || !td->InheritsFrom(kind), fun, what, "type:", td ? td->name : taString("NULL"),
                "is not a kind of", kind->name))
    return false;
  // Connection types are let through without a factory because connections are laid out inside
  // their group instead of being made as separate objects. A group type has to be able to make
  // objects.
  return kind == Connection::StatTypeDef() ||
         !TestError(!td->factory, fun, what, "type:", td->name, "cannot be made (it is abstract)");
}

bool Projection::SetConType(TypeDef* td) {
  // False covers both an unchanged type and a refused one; only the refused one reports an error.
  // The two group type setters below work in the same way.
  if (con_type == td) return false;
  if (!TypeFitsKind(td, Connection::StatTypeDef(), "SetConType", "connection")) return false;
  con_type = td;
  // Existing groups were laid out for the former type, so the projection counts as unconnected
  // until it is connected again.
  projected = false;
  return true;
}

bool Projection::SetRecvConsType(TypeDef* td) {
  if (recvcons_type == td) return false;
  if (!TypeFitsKind(td, RecvCons::StatTypeDef(), "SetRecvConsType", "receiving group")) return false;
  recvcons_type = td;
  projected = false;
  return true;
}

bool Projection::SetSendConsType(TypeDef* td) {
  if (sendcons_type == td) return false;
  if (!TypeFitsKind(td, SendCons::StatTypeDef(), "SetSendConsType", "sending group")) return false;
  sendcons_type = td;
  projected = false;
  return true;
}

void Projection::CheckThisConfig_impl(bool quiet, bool& ok) {
  inherited::CheckThisConfig_impl(quiet, ok);
  // This check can also change things: it may push a connection spec into the groups or raise
  // con_type before the tests below run.
  CheckSpecs();
  // the base group types are what the base network uses; only an algorithm network needs
  // its own
  Network* net = own_net();
  if (!net || net->GetTypeDef() == Network::StatTypeDef()) return;
  // In a derived network the base group type is an error, and clearing projected marks the
  // projection as not connected.
  if (taMisc::CheckError(recvcons_type == RecvCons::StatTypeDef(), quiet, ok,
                         "recvcons_type is base type; should be special one for specific algorithm",
                         "projection:", GetPathNames()))
    projected = false;
  if (taMisc::CheckError(sendcons_type == SendCons::StatTypeDef(), quiet, ok,
                         "sendcons_type is base type; should be special one for specific algorithm",
                         "projection:", GetPathNames()))
    projected = false;
}

// ---------------------------------------------------------------- spec forwarders

void Projection::PreConnect() {
  // The forwarders from here to C_Init_Weights test for a spec first because each then calls
  // straight through the pointer. Without one they report an error and do nothing, and ProbAddCons
  // returns 0 added connections.
  if (!TestError(!GetPrjnSpec(), "PreConnect", "projection has no projection spec")) spec->PreConnect(this);
}
void Projection::Connect() {
  if (!TestError(!GetPrjnSpec(), "Connect", "projection has no projection spec -- cannot connect"))
    spec->Connect(this);
}
void Projection::Connect_impl() {
  if (!TestError(!GetPrjnSpec(), "Connect_impl", "projection has no projection spec")) spec->Connect_impl(this);
}
int Projection::ProbAddCons(float p_add_con, float init_wt) {
  if (TestError(!GetPrjnSpec(), "ProbAddCons", "projection has no projection spec")) return 0;
  return spec->ProbAddCons(this, p_add_con, init_wt);
}
void Projection::Init_dWt() {
  if (!TestError(!GetPrjnSpec(), "Init_dWt", "projection has no projection spec")) spec->Init_dWt(this);
}
void Projection::Init_Weights() {
  if (!TestError(!GetPrjnSpec(), "Init_Weights", "projection has no projection spec")) spec->Init_Weights(this);
}
void Projection::Init_Weights_post() {
  if (!TestError(!GetPrjnSpec(), "Init_Weights_post", "projection has no projection spec"))
    spec->Init_Weights_post(this);
}
void Projection::C_Init_Weights(RecvCons* cg, Unit* ru) {
  if (!TestError(!GetPrjnSpec(), "C_Init_Weights", "projection has no projection spec"))
    spec->C_Init_Weights(this, cg, ru);
}
bool Projection::CheckConnect(bool quiet) {
  bool rval = true;
  // A missing spec fails the check at once, since the final answer has to come from the spec.
  if (taMisc::CheckError(!GetPrjnSpec(), quiet, rval, "projection has no projection spec", "projection:",
                         GetPathNames()))
    return false;
  return spec->CheckConnect(this, quiet);
}

// ---------------------------------------------------------------- weights

void Projection::TransformWeights(const SimpleMathSpec& trans) {
  // Weights from a lesioned sender are left as they are; the noise, pruning, lesion and copy
  // operations below make the same test.
  if (!layer || FromLesioned()) return;
  FOREACH_LEAF(Unit, u, layer->units) u->TransformWeights(trans, this);
}

void Projection::AddNoiseToWeights(const Random& noise_spec) {
  if (!layer || FromLesioned()) return;
  FOREACH_LEAF(Unit, u, layer->units) u->AddNoiseToWeights(noise_spec, this);
}

int Projection::PruneCons(const SimpleMathSpec& pre_proc, Relation::Relations rel, float cmp_val) {
  if (!layer || FromLesioned()) return 0;
  // One remover spans the whole loop and is destroyed only on return, after every unit has
  // finished removing, and not once per unit.
  ConRemover rm(layer->own_net);
  int n = 0;
  FOREACH_LEAF(Unit, u, layer->units) n += u->PruneCons(pre_proc, rel, cmp_val, this);
  return n;
}

int Projection::LesionCons(float p_lesion, bool permute) {
  if (!layer || FromLesioned()) return 0;
  ConRemover rm(layer->own_net);
  int n = 0;
  // The proportion is passed to each unit in turn, not applied to the pooled connections of the
  // projection, and n adds up what the units report.
  FOREACH_LEAF(Unit, u, layer->units) n += u->LesionCons(p_lesion, permute, this);
  return n;
}

// The _Script forms take pointers, which may be null, and refuse that before forming the reference
// that the real method needs. They are registered below under the plain method names.
void Projection::TransformWeights_Script(SimpleMathSpec* trans) {
  if (!TestError(!trans, "TransformWeights", "no transform given")) TransformWeights(*trans);
}

void Projection::AddNoiseToWeights_Script(Random* noise_spec) {
  if (!TestError(!noise_spec, "AddNoiseToWeights", "no noise spec given")) AddNoiseToWeights(*noise_spec);
}

int Projection::PruneCons_Script(SimpleMathSpec* pre_proc, Relation::Relations rel, float cmp_val) {
  if (TestError(!pre_proc, "PruneCons", "no pre-processing spec given")) return 0;
  return PruneCons(*pre_proc, rel, cmp_val);
}

void Projection::Copy_Weights(const Projection* src) {
  if (!src || !layer || !src->layer || FromLesioned()) return;
  taLeafItr si;
  Unit* su = src->layer->units.FirstEl(si);
  FOREACH_LEAF(Unit, u, layer->units) {
    // The two layers are walked side by side in leaf order. If the source has 8 units and this
    // layer 10, the last two keep their own weights.
    if (!su) break;
    u->Copy_Weights(su, this);
    su = src->layer->units.NextEl(si);
  }
}

DataTable* Projection::WeightsToTable(DataTable* dt, const taString& col_nm) {
  if (!from.ptr() || !layer) return nullptr;
  // a table is made only inside a project, which owns it; without one the caller gives it
  if (!dt) return nullptr;
  Network* net = own_net();
  dt->StructUpdate(true);
  // Earlier rows are dropped, so the table holds only this projection's weights, unlike
  // ConVarsToTable, which appends to a table it is given.
  dt->ResetData();
  const taString cn = col_nm.empty() ? from->name : col_nm;
  int idx = -1;
  // One matrix cell per row, shaped like the sending layer: a sender of 4 by 3 units gives cells
  // of 12 values.
  dt->FindMakeColName(cn, idx, VT_FLOAT, 2, from->flat_geom.x, from->flat_geom.y);
  FOREACH_LEAF(Unit, ru, layer->units) {
    RecvCons* cg = ru->recv.FindFrom(from.ptr());
    // The first unit without a group from this sender ends the rows. It leaves the loop and does
    // not return, so the structure update opened above is still closed.
    if (!cg) break;
    const int row = dt->AddBlankRow();
    // Connection i goes to cell i, so the matrix mirrors the sending layer when a group's
    // connections run through that layer's units in order, as in a full projection.
    for (int i = 0; i < cg->size; ++i) dt->SetValAsFloatM(cg->Cn(i, BaseCons::WT, net), idx, row, i);
  }
  dt->StructUpdate(false);
  return dt;
}

// ---------------------------------------------------------------- registration

bool Projection::SaveWeights_strm(std::ostream& strm, RecvCons::WtSaveFormat fmt) {
  return WeightsFile::SaveProjection(this, strm, fmt);
}
int Projection::LoadWeights_strm(std::istream& strm, RecvCons::WtSaveFormat fmt, bool quiet) {
  return WeightsFile::LoadProjection(this, strm, fmt, quiet);
}
bool Projection::SaveWeights(const taString& fname, RecvCons::WtSaveFormat fmt) {
  // WeightsFile deals with the file and passes an open stream to the lambda, so the file and
  // stream forms share one writer; loading does the same with one reader.
  return WeightsFile::SaveToFile(fname, [&](std::ostream& s) { return SaveWeights_strm(s, fmt); });
}
int Projection::LoadWeights(const taString& fname, RecvCons::WtSaveFormat fmt, bool quiet) {
  return WeightsFile::LoadFromFile(fname, [&](std::istream& s) { return LoadWeights_strm(s, fmt, quiet); });
}

TA_SMARTREF_REG(LayerRef, "NO_INSTANCE SMART_POINTER");
TA_SMARTREF_REG(ProjectionRef, "NO_INSTANCE SMART_POINTER");

TA_TYPE_REG(Projection, taNBase, "Projection describes connectivity between layers (from receivers perspective)",
            "STEM_BASE CAT_Network SCOPE_Network") {
  reg.Enum<Projection::PrjnSource>(
      "PrjnSource",
      {{"NEXT", Projection::NEXT, "receive from the next layer in the network"},
       {"PREV", Projection::PREV, "receive from the previous layer in the network"},
       {"SELF", Projection::SELF, "receive from the same layer this projection belongs to"},
       {"CUSTOM", Projection::CUSTOM, "receive from the layer spec'd in the from field"}});
  reg.Enum<Projection::PrjnDirection>(
      "PrjnDirection",
      {{"FM_INPUT", Projection::FM_INPUT, "from a layer that is closer to the input"},
       {"FM_OUTPUT", Projection::FM_OUTPUT, "from a layer that is closer to the output"},
       {"LATERAL", Projection::LATERAL, "from a layer that is the same distance from input and output"},
       {"DIR_UNKNOWN", Projection::DIR_UNKNOWN, "direction not set"}});
  reg.Member(&Projection::off, "off", "DEF_false",
             "turn this projection off -- useful for experimenting with projections while being able to keep the settings in place");
  reg.Member(&Projection::disp, "disp", "", "display this projection in the network view display");
  // Not saved, because InitLinks and UpdateAfterMove_impl derive it again from the owner.
  reg.Member(&Projection::layer, "layer", "READ_ONLY NO_SAVE HIDDEN NO_SET_POINTER",
             "layer this prjn is in (the receiving layer)");
  reg.Member(&Projection::from_type, "from_type", "CAT_Structure", "Source of the projections");
  // Editable only for CUSTOM, since with PREV, NEXT or SELF the next edit would let SetFrom
  // overwrite the choice.
  reg.Member(&Projection::from, "from", "CAT_Structure CONDEDIT_ON_from_type:CUSTOM", "layer receiving from (set this)");
  reg.Member(&Projection::spec, "spec", "CAT_Structure", "spec for this item");
  reg.Member(&Projection::con_type, "con_type", "TYPE_Connection CAT_Structure", "Type of connection");
  reg.Member(&Projection::recvcons_type, "recvcons_type", "TYPE_RecvCons CAT_Structure",
             "Type of receiving connection group to make");
  reg.Member(&Projection::sendcons_type, "sendcons_type", "TYPE_SendCons CAT_Structure",
             "Type of sending connection group to make");
  reg.Member(&Projection::con_spec, "con_spec", "CAT_Structure", "conspec to use for creating connections");
  reg.Member(&Projection::recv_idx, "recv_idx", "READ_ONLY CAT_Structure", "receiving con_group index");
  reg.Member(&Projection::send_idx, "send_idx", "READ_ONLY CAT_Structure", "sending con_group index");
  reg.Member(&Projection::recv_n, "recv_n", "READ_ONLY CAT_Structure DEF_1",
             "number of receiving con_groups allocated to this projection");
  reg.Member(&Projection::send_n, "send_n", "READ_ONLY CAT_Structure", "number of sending con_groups allocated");
  reg.Member(&Projection::projected, "projected", "HIDDEN CAT_Structure", "t/f if connected");
  reg.Member(&Projection::direction, "direction", "CAT_Structure",
             "which direction does this projection come from -- may be used by learning or other algorithms");
  reg.Member(&Projection::prjn_clr, "prjn_clr", "CAT_Structure",
             "color to use for the projection line and arrow in the network view");

  reg.Method(&Projection::ChangeMyType, "ChangeMyType", "MENU MENU_ON_Object",
             "Change me into a different type of object, copying current info (done through owner)", {"new_type"});
  reg.Method(&Projection::GetConSpec, "GetConSpec", "CAT_Structure", "get the con spec for this projection");
  reg.Method(&Projection::GetPrjnSpec, "GetPrjnSpec", "CAT_Structure", "get the projection spec for this projection");
  reg.Method(&Projection::UpdateName, "UpdateName", "CAT_Structure", "update the name of this projection");
  reg.Method(&Projection::SetFrom, "SetFrom", "CAT_Structure", "set where to receive from based on selections");
  reg.Method(&Projection::SetCustomFrom, "SetCustomFrom", "MENU MENU_ON_Actions MENU_CONTEXT DROP1 DYN1 INIT_ARGVAL_ON_from",
             "set a CUSTOM projection from given layer (if from_lay == layer, turns into SELF)", {"from_lay"});
  reg.Method(&Projection::RemoveCons, "RemoveCons", "MENU MENU_ON_Actions CONFIRM",
             "Reset all connections for this projection");
  reg.Method(&Projection::Copy_Weights, "Copy_Weights", "MENU MENU_ON_Object CAT_Weights",
             "Copies weights from other projection", {"src"});
  reg.Method(&Projection::SaveWeights, "SaveWeights", "MENU EXT_wts COMPRESS CAT_File",
             "write weight values out in a simple ordered list of weights (optionally in binary fmt)",
             {"fname", "fmt"}, {"TEXT"});
  // Defaults are matched from the last argument backwards: TEXT belongs to fmt and false to quiet,
  // while fname has none and must be given.
  reg.Method(&Projection::LoadWeights, "LoadWeights", "MENU EXT_wts COMPRESS CAT_File",
             "read weight values in from a simple ordered list of weights (fmt is read from file)",
             {"fname", "fmt", "quiet"}, {"TEXT", "false"});
  reg.Method(&Projection::CheckSpecs, "CheckSpecs", "CAT_Structure",
             "check to make sure that specs are not null and set to the right type, and update with new specs etc to fix any errors (with notify), so that at least network operations will not crash -- called in Build and CheckConfig");
  reg.Method(&Projection::PreConnect, "PreConnect", "CAT_Structure", "Prepare to connect (init con_groups)");
  reg.Method(&Projection::Connect_impl, "Connect_impl", "CAT_Structure", "actually do the connecting");
  reg.Method(&Projection::Init_Weights_post, "Init_Weights_post", "CAT_Structure",
             "post-initialize state variables (ie. for scaling symmetrical weights, other wt state keyed off of weights, etc)");
  reg.Method(&Projection::Connect, "Connect", "BUTTON CONFIRM CAT_Structure",
             "Make all connections for this projection (resets first)");
  reg.Method(&Projection::ProbAddCons, "ProbAddCons", "MENU MENU_ON_Actions USE_RVAL CAT_Structure",
             "probabilistically add a proportion of new connections to replace those pruned previously, init_wt = initial weight value of new connection",
             {"p_add_con", "init_wt"}, {"0.0"});
  reg.Method(&Projection::Init_dWt, "Init_dWt", "MENU CAT_Weights", "Initialize weight changes for this projection");
  reg.Method(&Projection::Init_Weights, "Init_Weights", "BUTTON CONFIRM CAT_Weights",
             "Initialize weight state for this projection");
  reg.Method(&Projection::C_Init_Weights, "C_Init_Weights", "CAT_Weights",
             "Initialize weight state for this projection", {"cg", "ru"});
  // The pointer form is registered under the plain name, so calls made through the type system get
  // its null test; the noise and pruning entries below do the same.
  reg.Method(&Projection::TransformWeights_Script, "TransformWeights", "MENU MENU_SEP_BEFORE CAT_Weights",
             "apply given transformation to weights", {"trans"});
  reg.Method(&Projection::AddNoiseToWeights_Script, "AddNoiseToWeights", "MENU CAT_Weights",
             "add noise to weights using given noise specification", {"noise_spec"});
  reg.Method(&Projection::PruneCons_Script, "PruneCons", "MENU USE_RVAL CAT_Weights",
             "remove weights that (after processing) meet relation to compare val", {"pre_proc", "rel", "cmp_val"});
  reg.Method(&Projection::LesionCons, "LesionCons", "MENU USE_RVAL",
             "remove weights with prob p_lesion (permute = fixed no. lesioned)", {"p_lesion", "permute"}, {"true"});
  reg.Method(&Projection::UpdateConSpecs, "UpdateConSpecs", "CAT_Structure",
             "update con specs for all connection groups for this projection in the network to use con_spec (only if changed from last update -- force = do regardless); returns true if changed and all cons can use given spec",
             {"force"}, {"false"});
  reg.Method(&Projection::SetPrjnSpec, "SetPrjnSpec", "BUTTON DROP1 DYN1 INIT_ARGVAL_ON_spec.spec CAT_Structure",
             "set the projection spec (connectivity pattern) for this projection", {"sp"});
  reg.Method(&Projection::SetConSpec, "SetConSpec", "BUTTON DROP1 DYN1 INIT_ARGVAL_ON_con_spec.spec CAT_Structure",
             "set the con spec for all connections in this prjn", {"sp"});
  reg.Method(&Projection::CheckConnect, "CheckConnect", "CAT_Structure",
             "check if network is connected", {"quiet"}, {"false"});
  reg.Method(&Projection::FixPrjnIndexes, "FixPrjnIndexes", "MENU CAT_Structure",
             "fix the indicies of the connection groups (other_idx)");
  reg.Method(&Projection::ReplaceConSpec, "ReplaceConSpec", "CAT_Structure",
             "switch any connections/projections using old_sp to using new_sp", {"old_sp", "new_sp"});
  reg.Method(&Projection::ReplacePrjnSpec, "ReplacePrjnSpec", "CAT_Structure",
             "switch any projections using old_sp to using new_sp", {"old_sp", "new_sp"});
  reg.Method(&Projection::SetConType, "SetConType", "BUTTON DYN1 TYPE_Connection INIT_ARGVAL_ON_con_type CAT_Structure",
             "set the connection type for all connections in this prjn", {"td"});
  reg.Method(&Projection::SetRecvConsType, "SetRecvConsType",
             "BUTTON DYN1 TYPE_RecvCons INIT_ARGVAL_ON_recvcons_type CAT_Structure",
             "set the receiving connection group type for all units in this prjn", {"td"});
  reg.Method(&Projection::SetSendConsType, "SetSendConsType",
             "BUTTON DYN1 TYPE_SendCons INIT_ARGVAL_ON_sendcons_type CAT_Structure",
             "set the connection group type for all units in this prjn", {"td"});
  reg.Method(&Projection::WeightsToTable, "WeightsToTable", "MENU NULL_OK NULL_TEXT_0_NewTable CAT_Structure",
             "send entire set of projection weights to given table (e.g., for analysis), with one row per receiving unit, and the pattern in the event reflects the weights into that unit",
             {"dt", "col_nm"}, {""});
  // Thirteen defaults for fifteen arguments: dt and var1 have none, and var2 to var14 default to
  // an empty name, which ConVarsToTable skips.
  reg.Method(&Projection::ConVarsToTable, "ConVarsToTable", "MENU NULL_OK_0 NULL_TEXT_0_NewTable CAT_Statistics",
             "send given connection-level variable values to a table, one row per connection; r. and s. prefixes name variables of the receiving and sending unit, r.bias. and s.bias. variables of their bias connection",
             {"dt", "var1", "var2", "var3", "var4", "var5", "var6", "var7", "var8", "var9", "var10", "var11", "var12", "var13", "var14"},
             {"\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\""});
  reg.Method(&Projection::MonitorVar, "MonitorVar", "BUTTON DYN1 CAT_Statistic",
             "monitor (record in a datatable) the given variable on this projection", {"net_mon", "variable"});
  reg.Method(&Projection::VarToTable, "VarToTable", "MENU NULL_OK_0 NULL_TEXT_0_NewTable",
             "send given variable to data table -- number of columns depends on variable (for this projection); if the table is null, a new one is made in the project's analysis data", {"dt", "variable"});
}
