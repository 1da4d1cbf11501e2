/*
 * Creates, finds and removes a unit's sending groups by projection, target layer, layer name or
 * projection type. The index searches scan in list order and return the first match or -1, and the
 * header's Find wrappers pass that index to SafeEl. Removal takes out every match and clears the
 * projected flag of the projections concerned.
 */
#include "SendCons_List.h"

#include "ConSpec.h"
#include "Layer.h"
#include "Projection.h"

// The projection chooses the group's class, connection type and spec, so it must have these set
// before the call. Returns null when prjn is null or no group could be made.
SendCons* SendCons_List::NewPrjn(Projection* prjn) {
  if (!prjn) return nullptr;
  SendCons* cg = New(1, prjn->sendcons_type, "(default name)");
  if (!cg) return nullptr;
  cg->prjn = prjn;
  cg->SetConType(prjn->con_type);
  cg->SetConSpec(prjn->GetConSpec());
  return cg;
}

// A null prjn is not rejected: it matches the first group that has no projection.
int SendCons_List::FindPrjnIdx(Projection* prjn) const {
  for (int i = 0; i < size; ++i)
    if (FastEl(i)->prjn == prjn) return i;
  return -1;
}

int SendCons_List::FindToIdx(Layer* to) const {
  for (int i = 0; i < size; ++i) {
    Projection* p = FastEl(i)->prjn;
    if (p && p->layer == to) return i;
  }
  return -1;
}

// The layer is tested before its name is read, so a projection without a layer is passed over.
// With two target layers of the same name, the earlier group wins.
int SendCons_List::FindToNameIdx(const taString& to_nm) const {
  for (int i = 0; i < size; ++i) {
    Projection* p = FastEl(i)->prjn;
    if (p && p->layer && p->layer->name == to_nm) return i;
  }
  return -1;
}

int SendCons_List::FindTypeToIdx(TypeDef* prjn_typ, Layer* to) const {
  for (int i = 0; i < size; ++i) {
    Projection* p = FastEl(i)->prjn;
    // InheritsFrom also accepts projections of a class derived from prjn_typ.
    if (p && p->layer == to && p->InheritsFrom(prjn_typ)) return i;
  }
  return -1;
}

bool SendCons_List::RemovePrjn(Projection* prjn) {
  bool rval = false;
  // Counting down keeps the indexes still to be visited valid, since removing group i shifts only
  // those after it.
  for (int i = size - 1; i >= 0; --i) {
    Projection* p = FastEl(i)->prjn;
    if (p != prjn) continue;
    // With a null prjn this loop removes the groups that have no projection, so p can be null
    // here.
    if (p) p->projected = false;
    RemoveIdx(i);
    rval = true;
  }
  return rval;
}

bool SendCons_List::RemoveTo(Layer* to) {
  bool rval = false;
  for (int i = size - 1; i >= 0; --i) {
    Projection* p = FastEl(i)->prjn;
    // Unlike RemovePrjn, this leaves groups without a projection in the list, whatever layer is
    // asked for.
    if (!p || p->layer != to) continue;
    p->projected = false;
    RemoveIdx(i);
    rval = true;
  }
  return rval;
}

TA_TYPE_REG(SendCons_List, taList<SendCons>, "list of sending connections, one per projection",
            "MEMB_HIDDEN_EDIT HIDDEN_INLINE NO_UPDATE_AFTER CAT_Network NO_EXPAND_ALL") {
  reg.Method(&SendCons_List::NewPrjn, "NewPrjn", "CAT_Structure",
             "create a new send cons from given projection, with given ownership (own_cons)", {"prjn"});
  reg.Method(&SendCons_List::FindPrjnIdx, "FindPrjnIdx", "CAT_Structure", "find index of send cons associated with given projection",
             {"prjn"});
  reg.Method(&SendCons_List::FindPrjn, "FindPrjn", "CAT_Structure", "find send cons associated with given projection", {"prjn"});
  reg.Method(&SendCons_List::FindToIdx, "FindToIdx", "CAT_Structure",
             "find index of send cons that sends to given layer", {"to"});
  reg.Method(&SendCons_List::FindTo, "FindTo", "CAT_Structure", "find send cons that sends to given layer", {"to"});
  reg.Method(&SendCons_List::FindToNameIdx, "FindToNameIdx", "CAT_Structure",
             "find index of send cons that sends to given layer named to_nm", {"to_nm"});
  reg.Method(&SendCons_List::FindToName, "FindToName", "CAT_Structure",
             "find send cons that sends to given layer named to_nm", {"to_nm"});
  reg.Method(&SendCons_List::FindTypeToIdx, "FindTypeToIdx", "CAT_Structure",
             "find index of send cons that sends prjn of given type to layer", {"prjn_typ", "to"});
  reg.Method(&SendCons_List::FindTypeTo, "FindTypeTo", "CAT_Structure",
             "find send cons that sends prjn of given type to layer", {"prjn_typ", "to"});
  reg.Method(&SendCons_List::RemovePrjn, "RemovePrjn", "CAT_Structure", "remove all send cons associated with given projection",
             {"prjn"});
  reg.Method(&SendCons_List::RemoveTo, "RemoveTo", "MENU CAT_Structure", "remove send cons that send to given layer",
             {"to"});
}
