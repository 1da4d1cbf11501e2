/*
 * Creates, finds and removes the receiving groups of a unit according to their projection. The
 * searches run from the front and give the index of the first match or -1, which the pointer
 * versions in the header turn into null through SafeEl. The removals take out every match and
 * clear projected on its projection.
 */
#include "RecvCons_List.h"

#include "ConSpec.h"
#include "Layer.h"
#include "Projection.h"

RecvCons* RecvCons_List::NewPrjn(Projection* prjn) {
  if (!prjn) return nullptr;
  // The projection chooses the group's type. The index on the sending side is not known yet;
  // PreConnect sets other_idx afterwards.
  RecvCons* cg = New(1, prjn->recvcons_type, "(default name)");
  if (!cg) return nullptr;
  cg->prjn = prjn;
  cg->SetConType(prjn->con_type);
  cg->SetConSpec(prjn->GetConSpec());
  return cg;
}

int RecvCons_List::FindPrjnIdx(Projection* prjn) const {
  for (int i = 0; i < size; ++i)
    if (FastEl(i)->prjn == prjn) return i;
  return -1;
}

int RecvCons_List::FindFromIdx(Layer* from) const {
  for (int i = 0; i < size; ++i) {
    Projection* p = FastEl(i)->prjn;
    // A group may have no projection, hence the test of p before its sender is read.
    if (p && p->from.ptr() == from) return i;
  }
  return -1;
}

int RecvCons_List::FindFromNameIdx(const taString& fm_nm) const {
  for (int i = 0; i < size; ++i) {
    Projection* p = FastEl(i)->prjn;
    // The sender may be unresolved and is tested before its name is read. If two sending layers
    // share the name, the first group wins.
    if (p && p->from.ptr() && p->from->name == fm_nm) return i;
  }
  return -1;
}

int RecvCons_List::FindTypeFromIdx(TypeDef* prjn_typ, Layer* from) const {
  for (int i = 0; i < size; ++i) {
    Projection* p = FastEl(i)->prjn;
    // Projection types derived from prjn_typ match as well.
    if (p && p->from.ptr() == from && p->InheritsFrom(prjn_typ)) return i;
  }
  return -1;
}

bool RecvCons_List::RemovePrjn(Projection* prjn) {
  bool rval = false;
  // Going down keeps the groups still to be visited in place. With matches at 1 and 2, going up
  // would remove 1, move the other match down to 1 and then step past it.
  for (int i = size - 1; i >= 0; --i) {
    Projection* p = FastEl(i)->prjn;
    if (p != prjn) continue;
    // The flag covers the whole projection, so losing the group in this one unit already marks it
    // as not connected.
    if (p) p->projected = false;
    RemoveIdx(i);
    rval = true;
  }
  return rval;
}

bool RecvCons_List::RemoveFrom(Layer* from) {
  bool rval = false;
  for (int i = size - 1; i >= 0; --i) {
    Projection* p = FastEl(i)->prjn;
    if (!p || p->from.ptr() != from) continue;
    // Several projections may come from the same layer, so the flag is cleared on the projection
    // of each group removed.
    p->projected = false;
    RemoveIdx(i);
    rval = true;
  }
  return rval;
}

TA_TYPE_REG(RecvCons_List, taList<RecvCons>, "list of receiving connections, one per projection",
            "MEMB_HIDDEN_EDIT HIDDEN_INLINE NO_UPDATE_AFTER CAT_Network NO_EXPAND_ALL") {
  reg.Method(&RecvCons_List::NewPrjn, "NewPrjn", "CAT_Structure",
             "create a new recv cons from given projection, with given ownership (own_cons)", {"prjn"});
  reg.Method(&RecvCons_List::FindPrjnIdx, "FindPrjnIdx", "CAT_Structure", "find index of recv cons associated with given projection",
             {"prjn"});
  reg.Method(&RecvCons_List::FindPrjn, "FindPrjn", "CAT_Structure", "find recv cons associated with given projection", {"prjn"});
  reg.Method(&RecvCons_List::FindFromIdx, "FindFromIdx", "CAT_Structure",
             "find index of recv cons that receives from given layer", {"from"});
  reg.Method(&RecvCons_List::FindFrom, "FindFrom", "CAT_Structure", "find recv cons that receives from given layer", {"from"});
  reg.Method(&RecvCons_List::FindFromNameIdx, "FindFromNameIdx", "CAT_Structure",
             "find index of recv cons that receives from given layer named fm_nm", {"fm_nm"});
  reg.Method(&RecvCons_List::FindFromName, "FindFromName", "CAT_Structure",
             "find recv cons that receives from given layer named fm_nm", {"fm_nm"});
  reg.Method(&RecvCons_List::FindTypeFromIdx, "FindTypeFromIdx", "CAT_Structure",
             "find index of recv cons that recvs prjn of given type from layer", {"prjn_typ", "from"});
  reg.Method(&RecvCons_List::FindTypeFrom, "FindTypeFrom", "CAT_Structure",
             "find recv cons that recvs prjn of given type from layer", {"prjn_typ", "from"});
  reg.Method(&RecvCons_List::RemovePrjn, "RemovePrjn", "CAT_Structure", "remove all recv cons associated with given projection",
             {"prjn"});
  reg.Method(&RecvCons_List::RemoveFrom, "RemoveFrom", "MENU CAT_Structure", "remove recv cons that receive from given layer",
             {"from"});
}
