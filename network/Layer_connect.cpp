// Layer: projections, connecting, specs, distances and directions.

#include "Layer.h"

#include "BaseCons.h"
#include "ConSpec.h"
#include "DataTable.h"
#include "LayerSpec.h"
#include "Network.h"
#include "Projection.h"
#include "ProjectionSpec.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "StructUpdateScope.h"
#include "Unit.h"
#include "taMisc.h"

#include <vector>

// ---------------------------------------------------------------- making projections

// the projection from `from` into `into` (the first one), or a new one
static Projection* FindMakePrjnInto(Layer* into, Layer* from) {
  // The search runs over the receiving layer's own projections, so a repeated request finds the
  // earlier one instead of adding a second from the same sender.
  FOREACH_LEAF(Projection, p, into->projections) {
    if (p->from.ptr() == from) return p;
  }
  return into->projections.ConnectFrom(from);
}

// A null projection is ignored. Selecting it in the browser is deferred and only requested while
// the gui is active, so a run without a gui gets just UpdateAfterEdit.
static void SelectMadePrjn(Projection* prjn) {
  if (!prjn) return;
  prjn->UpdateAfterEdit();
  if (taMisc::gui_active) tabMisc::DelayedFunCall_gui(prjn, "BrowserSelectMe");
}

// Does nothing for a layer without an own_net or for a null lay. An existing projection from lay
// is picked up and selected again.
void Layer::ConnectFrom(Layer* lay) {
  if (!own_net || !lay) return;
  SelectMadePrjn(FindMakePrjnInto(this, lay));
}

// Makes one projection each way: first from lay into this layer, then from this layer into lay.
// With lay equal to this, the second call finds what the first one made, so a single self
// projection results.
void Layer::ConnectBidir(Layer* lay) {
  if (!own_net || !lay) return;
  SelectMadePrjn(FindMakePrjnInto(this, lay));
  SelectMadePrjn(FindMakePrjnInto(lay, this));
}

// The layer is both receiver and sender here, so the projection goes into this layer's own
// projections with from pointing back to it.
void Layer::ConnectSelf() {
  if (!own_net) return;
  SelectMadePrjn(FindMakePrjnInto(this, this));
}

// ---------------------------------------------------------------- sending side

void Layer::SyncSendPrjns() {
  // Adding comes first: every sender of this layer's projections gets the link in its own
  // send_prjns. LinkUnique_ keeps repeated syncs from listing a projection twice.
  FOREACH_LEAF(Projection, p, projections) {
    if (p->from.ptr()) p->from->send_prjns.LinkUnique_(p);
  }
  // Then stale entries go: those with no receiving layer, or whose from is no longer this layer.
  // The walk is backwards because RemoveIdx shifts the later entries down, which would make a
  // forward walk skip one.
  for (int i = send_prjns.size - 1; i >= 0; --i) {
    Projection* p = send_prjns.FastEl(i);
    if (!p->layer || p->from.ptr() != this) send_prjns.RemoveIdx(i);
  }
}

void Layer::UpdateSendPrjnNames() {
  FOREACH_LEAF(Projection, p, send_prjns) p->UpdateName();
}

// ---------------------------------------------------------------- connecting

void Layer::Connect() {
  // The inner block ends su before Busy(false), so the structure update is closed while the
  // program still shows as busy.
  taMisc::Busy(true);
  {
    StructUpdateScope su(this);
    // All projections are connected before the loop over the units starts, so BuildUnits runs on
    // each unit with this layer's projections already handled.
    FOREACH_LEAF(Projection, p, projections) ConnectPrjn(p);
    FOREACH_LEAF(Unit, u, units) u->BuildUnits();
  }
  taMisc::Busy(false);
}

// Connects one projection through its spec. A null p is ignored, and a missing spec is looked up
// once more before giving up.
void Layer::ConnectPrjn(Projection* p) {
  if (!p) return;
  // a projection that lost its spec gets one as the network's spec check would give it
  if (!p->GetPrjnSpec()) p->spec.CheckSpec();
  // TestWarning hands back its condition, so the branch runs exactly when CheckSpec still left the
  // projection without a spec.
  if (TestWarning(!p->GetPrjnSpec(), "Connect", "projection:", p->GetName(),
                  "has no projection spec -- it is not connected")) {
    p->RemoveCons();   // left unconnected, like a projection its spec cannot connect
    return;
  }
  p->spec->Connect(p);
}

// True only when every unit of this layer has a receiving group for p and every unit of the sender
// has a sending group for it. It tests that the groups exist, not how many connections they hold.
// A projection that is off, or has a missing or lesioned sender, counts as not present.
bool Layer::PrjnConsPresent(Projection* p) {
  if (!p || p->off || !p->from.ptr() || p->from->lesioned()) return false;
  // Without this test, two empty layers would pass both loops untested and be reported as
  // connected.
  if (units.leaves == 0 || p->from->units.leaves == 0) return false;
  FOREACH_LEAF(Unit, ru, units) {
    if (!ru->recv.FindPrjn(p)) return false;
  }
  FOREACH_LEAF(Unit, su, p->from->units) {
    if (!su->send.FindPrjn(p)) return false;
  }
  return true;
}

// Stops at the first projection that fails, so later ones are neither checked nor reported in that
// call.
bool Layer::CheckConnect(bool quiet) {
  FOREACH_LEAF(Projection, p, projections) {
    if (!p->CheckConnect(quiet)) return false;
  }
  return true;
}

// Projections without a spec are skipped quietly here; ConnectPrjn is where a missing spec is
// repaired or warned about.
void Layer::PreConnect() {
  FOREACH_LEAF(Projection, p, projections) {
    if (p->GetPrjnSpec()) p->spec->PreConnect(p);
  }
}

// Returns the sum of what each projection's spec reports; projections without a spec add nothing.
int Layer::ProbAddCons(float p_add_con, float init_wt) {
  int n = 0;
  FOREACH_LEAF(Projection, p, projections) {
    if (p->GetPrjnSpec()) n += p->spec->ProbAddCons(p, p_add_con, init_wt);
  }
  return n;
}

// the layer's groups of prjn on one side, allocated together so that the owning side's rows
// share one block
template <class GetG, class SizeOf>
static void AllocLayerCons(Layer* lay, GetG&& get, SizeOf&& size_of) {
  // The two vectors run in parallel: sizes[i] belongs to gs[i]. A unit whose getter gives null is
  // left out of both, which keeps them aligned.
  std::vector<BaseCons*> gs;
  std::vector<int> sizes;
  FOREACH_LEAF(Unit, u, lay->units) {
    if (BaseCons* cg = get(u)) {
      gs.push_back(cg);
      sizes.push_back(size_of(cg));
    }
  }
  // One call covers the whole layer. For three units and an alloc_no of 20 it receives three
  // groups with sizes 20, 20, 20.
  BaseCons::AllocConsBlock(gs.data(), sizes.data(), (int)gs.size());
}

// Gives every unit the same room, alloc_no, in its receiving group for prjn, and makes that group
// where a unit has none yet.
void Layer::RecvConsPreAlloc(int alloc_no, Projection* prjn) {
  AllocLayerCons(this, [prjn](Unit* u) -> BaseCons* { return u->FindMakeRecvCons(prjn); },
                 [alloc_no](BaseCons*) { return alloc_no; });
}

// The same on the sending side: here the units of this layer are the senders of prjn.
void Layer::SendConsPreAlloc(int alloc_no, Projection* prjn) {
  AllocLayerCons(this, [prjn](Unit* u) -> BaseCons* { return u->FindMakeSendCons(prjn); },
                 [alloc_no](BaseCons*) { return alloc_no; });
}

// after a counting pass (ConnectAllocInc): each group's counted size
void Layer::SendConsPostAlloc(Projection* prjn) {
  // The room comes from cg->size, so it can differ per unit: groups that counted 3, 0 and 7 ask
  // for exactly those sizes. Without the counting pass there would be no meaningful size to read.
  AllocLayerCons(this, [prjn](Unit* u) -> BaseCons* { return u->FindMakeSendCons(prjn); },
                 [](BaseCons* cg) { return cg->size; });
}

// Receiving counterpart of SendConsPostAlloc, and it too depends on the sizes counted beforehand.
void Layer::RecvConsPostAlloc(Projection* prjn) {
  AllocLayerCons(this, [prjn](Unit* u) -> BaseCons* { return u->FindMakeRecvCons(prjn); },
                 [](BaseCons* cg) { return cg->size; });
}

// ---------------------------------------------------------------- removing

void Layer::RemoveCons() {
  // Clears both sides of this layer: first the projections that have a spec, then every unit,
  // lesioned ones included.
  taMisc::Busy(true);
  FOREACH_LEAF(Projection, p, projections) {
    if (p->GetPrjnSpec()) p->RemoveCons();
  }
  // This loop does not look at specs, so it also reaches units whose projections were skipped
  // above.
  FOREACH_LEAF(Unit, u, units) u->RemoveCons();
  // the sending groups went with the units: what other layers receive from here is gone too
  FOREACH_LEAF(Projection, sp, send_prjns) sp->projected = false;
  taMisc::Busy(false);
}

// Narrower than RemoveCons: only the units are visited. The projections are not called and the
// projected flags of send_prjns stay as they were, so a caller has to deal with those itself.
void Layer::RemoveCons_Net() {
  taMisc::Busy(true);
  FOREACH_LEAF(Unit, u, units) u->RemoveCons();
  taMisc::Busy(false);
}

// Removes every projection to and from this layer, inside one structure update.
void Layer::DisConnect() {
  StructUpdate(true);
  for (int i = send_prjns.leaves - 1; i >= 0; --i) {
    // removing one projection can take others out of the list (its CutLinks unlinks it)
    if (i >= send_prjns.leaves) continue;
    // For example, with 3 leaves, if removing leaf 2 also takes out another, one leaf remains;
    // index 1 is then skipped and index 0 is still handled.
    Projection* p = send_prjns.Leaf(i);
    if (!p) continue;
    // The receiving layer's projections is the list the projection has to leave; taking it only
    // out of send_prjns would keep it alive over there. Without a receiving layer, the entry here
    // is all there is to remove.
    if (p->layer) p->layer->projections.RemoveLeafEl(p);
    else send_prjns.RemoveLeafEl(p);
  }
  // Whatever the loop left in the sending list is dropped before the receiving projections are
  // cleared.
  send_prjns.Reset();
  projections.Reset();
  StructUpdate(false);
}

void Layer::FixPrjnIndexes() {
  FOREACH_LEAF(Projection, p, projections) p->FixPrjnIndexes();
}

// Lesioned units are left out of the count, though they may still hold connections.
int Layer::CountRecvCons() {
  int n = 0;
  FOREACH_LEAF(Unit, u, units) {
    if (!u->lesioned()) n += u->CountRecvCons();
  }
  return n;
}

// ---------------------------------------------------------------- specs

bool Layer::UpdateUnitSpecs(bool force) {
  // Without force, an unchanged spec ends the call at once, which makes this cheap to call often.
  // True comes back only after every unit has been given the spec.
  UnitSpec* sp = unit_spec.SPtr();
  if (!force && sp == prev_unit_spec) return false;
  if (!sp) return false;
  prev_unit_spec = sp;
  FOREACH_LEAF(Unit, u, units) {
    if (!sp->CheckObjectType(u)) return false;
    u->SetUnitSpec(sp);
  }
  return true;
}

// A null spec, or one that SetSpec refuses, changes nothing and returns false.
bool Layer::SetUnitSpec(UnitSpec* unitspec) {
  if (!unitspec) return false;
  if (!unit_spec.SetSpec(unitspec)) return false;
  // The spec is checked against the type of unit the group would make, not against the units that
  // exist; UpdateUnitSpecs tests those one by one.
  if (!unit_spec.CheckObjTypeForSpec(units.el_typ)) {
    int ch = taMisc::Choice(
        "The unit spec you are setting is not compatible with the unit type for units in this layer -- should I change the unit type to be: " +
            (unitspec->min_obj_type ? unitspec->min_obj_type->name : taString("NULL")) +
            " (if you answer No, you will continue to get errors until a compatible selection is made)",
        "Yes", "No");
    // Choice gives the index of the button, so 0 is "Yes".
    if (ch == 0 && unitspec->min_obj_type) units.el_typ = unitspec->min_obj_type;
  }
  // Not forced: setting the spec the units already have returns false.
  return UpdateUnitSpecs(false);
}

// Each sub-group carries its own el_typ, so the type is set at every depth; otherwise sub-groups
// would keep the old one.
static void SetElTypeDeep(taGroup_impl* gp, TypeDef* td) {
  gp->el_typ = td;
  for (int i = 0; i < gp->gp.size; ++i) SetElTypeDeep(gp->gp.FastEl(i), td);
}

// Expects a non-null td and reports problems on obj under the name fun. Kinship with Unit is
// tested first, then whether the type has a factory.
bool Layer::UnitTypeFits(const taBase* obj, TypeDef* td, const char* fun) {
  if (obj->TestError(!td->InheritsFrom(Unit::StatTypeDef()), fun, "unit type:", td->name, "is not a kind of Unit"))
    return false;
  // the next build would make none of it
  return !obj->TestError(!td->factory, fun, "unit type:", td->name, "cannot be made (it is abstract)");
}

// Only changes the type recorded in the groups; existing units keep their type. A null or unfit
// type leaves everything as it was.
void Layer::SetUnitType(TypeDef* td) {
  if (!td || !UnitTypeFits(this, td, "SetUnitType")) return;
  SetElTypeDeep(&units, td);
}

// Unlike CheckConnect, this goes on after a failure, so every projection is updated and the result
// only tells whether all succeeded.
bool Layer::UpdateConSpecs(bool force) {
  bool rval = true;
  FOREACH_LEAF(Projection, p, projections) {
    if (!p->UpdateConSpecs(force)) rval = false;
  }
  return rval;
}

// The order matters: the layer's spec is settled against the unit type first, then handed to the
// units, and the projections follow.
void Layer::CheckSpecs() {
  unit_spec.CheckSpec(units.el_typ);
  UpdateUnitSpecs(false);
  FOREACH_LEAF(Projection, p, projections) p->CheckSpecs();
}

// Returns 1 if this layer used old_sp, else 0, so callers can add up replacements. The units are
// updated either way, which also passes on an earlier spec change.
int Layer::ReplaceUnitSpec(UnitSpec* old_sp, UnitSpec* new_sp) {
  int rval = 0;
  if (unit_spec.SPtr() == old_sp) {
    unit_spec.SetSpec(new_sp);
    rval = 1;
  }
  UpdateUnitSpecs(false);
  return rval;
}

// The count is the sum of what the projections report, so one layer can contribute more than 1.
int Layer::ReplaceConSpec(ConSpec* old_sp, ConSpec* new_sp) {
  int n = 0;
  FOREACH_LEAF(Projection, p, projections) n += p->ReplaceConSpec(old_sp, new_sp);
  return n;
}

int Layer::ReplacePrjnSpec(ProjectionSpec* old_sp, ProjectionSpec* new_sp) {
  int n = 0;
  FOREACH_LEAF(Projection, p, projections) n += p->ReplacePrjnSpec(old_sp, new_sp);
  return n;
}

// Compares the spec in use through GetLayerSpec and replaces it only on a match.
int Layer::ReplaceLayerSpec(LayerSpec* old_sp, LayerSpec* new_sp) {
  if (GetLayerSpec() != old_sp) return 0;
  SetLayerSpec(new_sp);
  return 1;
}

// ---------------------------------------------------------------- configuration checks

void Layer::CheckThisConfig_impl(bool quiet, bool& ok) {
  inherited::CheckThisConfig_impl(quiet, ok);
  // A lesioned layer is not checked further, so it cannot fail the network's check.
  if (lesioned()) return;
  // Specs are repaired before the checks. If CheckBuild fails, CheckConnect is not run; ok is only
  // ever set to false, which keeps failures found earlier.
  CheckSpecs();
  if (!CheckBuild(quiet) || !CheckConnect(quiet)) ok = false;
}

void Layer::CheckChildConfig_impl(bool quiet, bool& ok) {
  if (lesioned()) return;
  // korvex's lists leave their elements unchecked: the leaves are checked here
  FOREACH_LEAF(Unit, u, units) {
    // No early exit: each unit and projection gets its check even after one has failed.
    if (!u->CheckConfig(quiet)) ok = false;
  }
  FOREACH_LEAF(Projection, p, projections) {
    if (!p->CheckConfig(quiet)) ok = false;
  }
}

// ---------------------------------------------------------------- distances and directions

void Layer::PropagateInputDistance() {
  // This layer's own distance must already be set, as the receivers' distances are built from it.
  const int nd = dist.fm_input + 1;
  FOREACH_LEAF(Projection, p, send_prjns) {
    Layer* rl = p->layer;
    if (!rl || rl->lesioned()) continue;
    // A receiver is changed only if unreached (below 0) or farther than nd. With A at 0, links A
    // to B to C may first give C 2; a direct link A to C then lowers it to 1. Since distances only
    // shrink once set, the recursion ends even in loops: B linking back to A offers 2, and A keeps
    // 0.
    if (rl->dist.fm_input < 0 || rl->dist.fm_input > nd) {
      rl->dist.fm_input = nd;
      rl->PropagateInputDistance();
    }
  }
}

// Mirror image of PropagateInputDistance: it walks the receiving projections backwards to their
// senders, so distances grow from the output side.
void Layer::PropagateOutputDistance() {
  const int nd = dist.fm_output + 1;
  FOREACH_LEAF(Projection, p, projections) {
    Layer* sl = p->from.ptr();
    if (!sl || sl->lesioned()) continue;
    if (sl->dist.fm_output < 0 || sl->dist.fm_output > nd) {
      sl->dist.fm_output = nd;
      sl->PropagateOutputDistance();
    }
  }
}

// Needs both distances of this layer and of its senders to be final, so it belongs after the two
// propagation passes.
void Layer::Compute_PrjnDirections() {
  const int r_in = dist.fm_input, r_out = dist.fm_output;
  FOREACH_LEAF(Projection, p, projections) {
    Layer* sl = p->from.ptr();
    if (!sl || sl->lesioned()) {
      p->direction = Projection::DIR_UNKNOWN;
      continue;
    }
    // The sender's nearer side is tried first, the other side second. A sender at input 0, output
    // 2 into a layer at 1, 1 gives FM_INPUT; the return projection, from 1, 1 into 0, 2, fails the
    // input test and gives FM_OUTPUT. If the sender is nearer on neither side, the result is
    // LATERAL.
    const int s_in = sl->dist.fm_input, s_out = sl->dist.fm_output;
    // plain integer comparisons: -1 (no path) counts as nearer than any distance
    if (s_out < s_in) {
      if (s_out < r_out) p->direction = Projection::FM_OUTPUT;
      else if (s_in < r_in) p->direction = Projection::FM_INPUT;
      else p->direction = Projection::LATERAL;
    } else {
      if (s_in < r_in) p->direction = Projection::FM_INPUT;
      else if (s_out < r_out) p->direction = Projection::FM_OUTPUT;
      else p->direction = Projection::LATERAL;
    }
  }
}

// ---------------------------------------------------------------- table

DataTable* Layer::PrjnsToTable(DataTable* dt, bool sending) {
  // tables are made by the project that owns them; without one the caller gives the table
  if (!dt) return nullptr;
  dt->StructUpdate(true);
  // Old rows are dropped so the table ends up with one row per projection; columns are found by
  // name or made.
  dt->ResetData();
  int idx = -1;
  const char* fm_desc = "receiving projection -- name of sending layer that this layer receives from";
  DataCol* c_fm = dt->FindMakeColName(sending ? "PrjnTo" : "PrjnFrom", idx, VT_STRING);
  if (c_fm) c_fm->desc = fm_desc;
  DataCol* c_ps = dt->FindMakeColName("PrjnSpec", idx, VT_STRING);
  if (c_ps) c_ps->desc = "name of projection spec for this projection";
  DataCol* c_cs = dt->FindMakeColName("ConSpec", idx, VT_STRING);
  if (c_cs) c_cs->desc = "name of connection spec for this projection";
  const taString fm_col = sending ? "PrjnTo" : "PrjnFrom";
  Projection_Group& lst = sending ? send_prjns : projections;
  FOREACH_LEAF(Projection, p, lst) {
    const int row = dt->AddBlankRow();
    // The row names the far end: the receiver when listing sending projections, the sender
    // otherwise. A missing layer or spec is written as the text "NULL".
    Layer* other = sending ? p->layer : p->from.ptr();
    dt->SetValAsString(other ? other->name : taString("NULL"), fm_col, row);
    dt->SetValAsString(p->GetPrjnSpec() ? p->GetPrjnSpec()->name : taString("NULL"), "PrjnSpec", row);
    dt->SetValAsString(p->GetConSpec() ? p->GetConSpec()->name : taString("NULL"), "ConSpec", row);
  }
  dt->StructUpdate(false);
  return dt;
}
