/*
 * Keeps a list of units it does not own usable when the objects behind its entries are replaced or
 * their parent is copied. One method swaps a single object, another moves entries from an old
 * parent to a new one, and the last finds the old parent through the first entry and passes on to
 * the second. The loops run from the end, so removing an entry does not shift those still to be
 * visited.
 */
#include "UnitPtrList.h"

#include "Layer.h"
#include "Layer_Group.h"
#include "Network.h"
#include "Unit.h"
#include "TypeRegistry.h"

// Not a taBase: scripts read it as a read-only view of its entries (taPtrListView).
TypeDef* UnitPtrList::StatTypeDef() {
  static TypeDef* td = ta_reflect::PtrListTypeOf<UnitPtrList>("UnitPtrList", "list of unit pointers, for sending connections",
                                                               "NO_UPDATE_AFTER CAT_Network");
  return td;
}
static ta_reflect::TypeRegistrar unit_ptr_list_registrar(&UnitPtrList::StatTypeDef);


int UnitPtrList::UpdatePointers_NewObj(taBase* old_ptr, taBase* new_ptr) {
  if (!old_ptr) return 0;
  int nchg = 0;
  for (int i = size - 1; i >= 0; --i) {
    Unit* u = FastEl(i);
    if (!u || static_cast<taBase*>(u) != old_ptr) continue;
    if (new_ptr && new_ptr->InheritsFrom(Unit::StatTypeDef())) ReplaceLinkIdx(i, static_cast<Unit*>(new_ptr));
    else RemoveIdx(i);
    ++nchg;
  }
  return nchg;
}

int UnitPtrList::UpdatePointers_NewPar(taBase* old_par, taBase* new_par) {
  if (!old_par || !new_par) return 0;
  int nchg = 0;
  TypeDef* net_td = Network::StatTypeDef();
  if (old_par->InheritsFrom(net_td) && new_par->InheritsFrom(net_td)) {
    Layer_Group* old_lays = &static_cast<Network*>(old_par)->layers;
    Layer_Group* new_lays = &static_cast<Network*>(new_par)->layers;
    for (int i = size - 1; i >= 0; --i) {
      Unit* u = FastEl(i);
      if (!u) continue;
      Layer* lay = u->own_lay();
      // Units are matched by position: leaf unit 3 of leaf layer 1 maps to leaf unit 3 of leaf
      // layer 1 in the new network. A unit outside the old layers keeps its entry.
      int lay_idx = lay ? old_lays->FindLeafEl(lay) : -1;
      int un_idx = u->GetMyLeafIndex();
      if (lay_idx < 0 || un_idx < 0) continue;
      Layer* nlay = new_lays->Leaf(lay_idx);
      if (!nlay) continue;   // no such layer in the new network: the entry stays
      Unit* nu = nlay->units.Leaf(un_idx);
      if (nu) {
        ReplaceLinkIdx(i, nu);
        ++nchg;
      } else {
        // The layer exists but has no such unit, so the entry goes; the returned count leaves
        // removals out.
        RemoveIdx(i);
      }
    }
    return nchg;
  }
  TypeDef* par_td = old_par->GetTypeDef();
  for (int i = size - 1; i >= 0; --i) {
    Unit* u = FastEl(i);
    if (!u || u->GetOwner(par_td) != old_par) continue;
    // The path is taken relative to the old parent, so it can be looked up from the new one.
    taString path = u->GetPath(old_par);
    MemberDef* md = nullptr;
    taBase* nobj = new_par->FindFromPath(path, md);
    if (nobj && nobj->InheritsFrom(Unit::StatTypeDef())) {
      ReplaceLinkIdx(i, static_cast<Unit*>(nobj));
      ++nchg;
    } else {
      RemoveIdx(i);
    }
  }
  return nchg;
}

int UnitPtrList::UpdatePointers_NewParType(TypeDef* par_typ, taBase* new_par) {
  if (size == 0 || !par_typ) return 0;
  Unit* first = FastEl(0);
  taBase* old_par = first ? first->GetOwner(par_typ) : nullptr;
  if (!old_par) return 0;
  return UpdatePointers_NewPar(old_par, new_par);
}
