// Network::ConnectUnits: connecting one pair of units by hand into a custom projection.

#include "Network.h"

#include "ConSpec.h"
#include "CustomPrjnSpec.h"
#include "Layer.h"
#include "Projection.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "Unit.h"
#include "taMisc.h"

namespace {

// Room for `need` connections in cg, keeping the connections it holds. Groups are allocated
// exactly and never grow on their own, but a hand-made projection has no counting pass, so
// its groups are grown one connection at a time here; only this projection's group changes.
void GrowCons(BaseCons* cg, int need) {
  if (cg->alloc_size >= need) return;
  if (cg->size == 0) {
    cg->AllocCons(need);
    return;
  }
  // the clone holds a copy of the connections (same type, kind and values) while cg is
  // reallocated, then gives them back
  taBase* tmp = cg->Clone();
  BaseCons* keep = tmp && tmp->InheritsFrom(BaseCons::StatTypeDef()) ? static_cast<BaseCons*>(tmp) : nullptr;
  if (keep && keep->size == cg->size && keep->con_type == cg->con_type && keep->OwnCons() == cg->OwnCons()) {
    cg->AllocCons(need);
    cg->CopyCons(*keep);
  }
  if (tmp) {
    taBase::Ref(tmp);
    taBase::unRefDone(tmp);
  }
}

// The projection's group in every unit of its receiving and sending layers, made where it
// is missing. Every unit of a layer then carries the same list of groups, so the
// projection's recv_idx and send_idx name its group in each of them -- the unit operations
// index the lists by those.
void MakeCustomGroups(Projection* prjn) {
  Layer* rlay = prjn->layer;
  Layer* slay = prjn->from.ptr();
  FOREACH_LEAF(Unit, ru, rlay->units) {
    if (ru->recv.FindPrjnIdx(prjn) < 0) ru->recv.NewPrjn(prjn);
  }
  FOREACH_LEAF(Unit, su, slay->units) {
    if (su->send.FindPrjnIdx(prjn) < 0) su->send.NewPrjn(prjn);
  }
}

}  // namespace

void Network::ConnectUnits(Unit* u_to, Unit* u_from, bool record, ConSpec* conspec) {
  if (!u_to) return;
  if (!u_from) u_from = u_to;
  Layer* lay = u_to->own_lay();
  Layer* fmlay = u_from->own_lay();
  if (TestError(!lay || !fmlay, "ConnectUnits", "both units must be in a layer")) return;
  if (TestError(lay->own_net != this || fmlay->own_net != this, "ConnectUnits",
                "both units must be in this network:", GetPath()))
    return;

  Projection* pjn = nullptr;
  FOREACH_LEAF(Projection, p, lay->projections) {
    ProjectionSpec* ps = p->GetPrjnSpec();
    if (p->from.ptr() != fmlay || !ps || !ps->InheritsFrom(CustomPrjnSpec::StatTypeDef())) continue;
    if (conspec && p->GetConSpec() != conspec) continue;
    pjn = p;
    break;
  }

  if (!pjn) {
    pjn = lay->projections.New(1, nullptr, "(default name)");
    if (TestError(!pjn, "ConnectUnits", "could not make a new projection in layer:", lay->GetPath())) return;
    pjn->SetCustomFrom(fmlay);
    pjn->spec.type = CustomPrjnSpec::StatTypeDef();
    if (conspec) pjn->con_spec.SetSpec(conspec);
    // the pointer takes a spec of its new type: an existing one of the spec tree, or a new one
    pjn->spec.UpdateAfterEdit();
    pjn->spec.GetSpecOfType(false);
    pjn->projected = true;
    pjn->UpdateAfterEdit();
    if (record) {
      taMisc::RecordScript(lay->projections.GetPath() + ".NewEl(1);\n");
      taMisc::SREAssignment(pjn, pjn->FindMemberName("from_type"));
      taMisc::ScriptRecordAssignment(pjn, pjn->FindMemberName("from"));
      taMisc::RecordScript(pjn->GetPath() + ".spec.type = CustomPrjnSpec;\n");
    }
  }

  // Hand connections have no counting pass: the groups are made and given room here, so the
  // call that makes the projection also connects the pair.
  MakeCustomGroups(pjn);
  RecvCons* rg = u_to->recv.FindPrjn(pjn);
  SendCons* sg = u_from->send.FindPrjn(pjn);
  if (TestError(!rg || !sg, "ConnectUnits", "could not make the connection groups of projection:",
                pjn->GetPath()))
    return;
  pjn->recv_idx = u_to->recv.FindPrjnIdx(pjn);
  pjn->send_idx = u_from->send.FindPrjnIdx(pjn);
  rg->other_idx = pjn->send_idx;
  sg->other_idx = pjn->recv_idx;
  if (rg->FindConFromIdx(u_from) < 0) {
    GrowCons(rg, rg->size + 1);
    GrowCons(sg, sg->size + 1);
    ++struct_gen;   // both groups may have been reallocated
  }
  u_to->ConnectFromCk(u_from, pjn, false, false, 0.0f);
  if (record) {
    taMisc::RecordScript(u_to->GetPath() + ".ConnectFromCk(" + u_from->GetPath() + ", " + pjn->GetPath() +
                         ");\n");
  }
  lay->UpdateAfterEdit();
}
