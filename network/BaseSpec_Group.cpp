/*
 * Searches, fills and walks a tree of specs. The searches test the group's own leaves and then
 * recurse into the children of each leaf, while FindMakeSpec looks up a spec and renames, replaces
 * or makes one so that the caller gets the wanted name and type, or null. SetParam and Defaults
 * change the leaves first and the specs below them afterwards.
 */
#include "BaseSpec_Group.h"
#include "TypeRegRef.h"
#include "SmartRefReg.h"

bool BaseSpec_Group::nw_itm_def_arg = false;
void (*BaseSpec_Group::open_edit_panel)(taBase* obj) = nullptr;

TA_SMARTREF_REG(BaseSpec_GroupRef, "NO_INSTANCE SMART_POINTER");

TA_TYPE_REG(BaseSpec_Group, taGroup<BaseSpec>, " group of specs",
            "MEMB_HIDDEN_EDIT HIDDEN_INLINE EXT_spec CAT_Spec SCOPE_Network ") {
  reg.Method(&BaseSpec_Group::FindSpecType, "FindSpecType", "",
             " find a spec of eactly given type, searching in the children too", {"td"});
  reg.Method(&BaseSpec_Group::FindSpecInherits, "FindSpecInherits", "",
             " find a spec that inherits from given type, searching in the children too", {"td", "for_obj"},
             {"NULL"});
  reg.Method(&BaseSpec_Group::FindSpecTypeNotMe, "FindSpecTypeNotMe", "",
             " find a spec of eactly given type, searching in the children too, but skip not_me",
             {"td", "not_me"});
  reg.Method(&BaseSpec_Group::FindSpecInheritsNotMe, "FindSpecInheritsNotMe", "",
             " find a spec that inherits from given type, searching in the children too",
             {"td", "not_me", "for_obj"}, {"NULL"});
  reg.Method(&BaseSpec_Group::FindSpecName, "FindSpecName", "",
             " find a spec with given name, also searches in the children of each spec", {"nm"});
  RegRefMethod(reg, &BaseSpec_Group::FindMakeSpec, "FindMakeSpec", "",
               " find a given spec and if not found, make it (if nm is not found and alt_nm != NULL, it is "
               "searched for; nw_itm: it was made)",
               {"nm", "td", "nw_itm", "alt_nm"}, {"false", "\"\""});
  reg.Method(&BaseSpec_Group::RemoveSpec, "RemoveSpec", "", " find a given spec and remove it", {"nm", "td"});
  reg.Method(&BaseSpec_Group::FindParent, "FindParent", "MENU USE_RVAL MENU_ON_Actions",
             " Find the parent spec of this one");
  reg.Method(&BaseSpec_Group::SetParam, "SetParam", "BUTTON DYN1 TYPE_ON_el_base",
             " Set parameter at given path to given value, for all the specs inheriting from given type within "
             "this group, and all the child specs underneath these specs",
             {"spec_type", "param_path", "value"});
  reg.Method(&BaseSpec_Group::Defaults, "Defaults", "BUTTON CONFIRM CAT_ObjectMgmt",
             " for all specs in this group: restore specs to their default original parameter values, for "
             "parameters that have a strong default value -- WARNING: you will lose any unique parameters for "
             "anything that has a strong default value");
  reg.Method(&BaseSpec_Group::RestorePanels, "RestorePanels", "",
             " if the panel was pinned when the program was saved redisplay it on project open");
}

// This is the widest element type; a spec narrows its own `children` group to its own type with
// SetBaseType.
void BaseSpec_Group::Initialize() { el_base = el_typ = BaseSpec::StatTypeDef(); }

// Every search: the group's own leaves first, then each spec's children in leaf order.

BaseSpec* BaseSpec_Group::FindSpecType(TypeDef* td) {
  if (!td) return nullptr;
  // The type must match exactly here, so a spec of a derived type is passed over. With leaves A
  // and B the order is A, B, everything below A, then everything below B; a grandchild of A is
  // therefore met before a child of B.
  FOREACH_LEAF(BaseSpec, bs, *this) {
    if (!bs->isDestroying() && bs->GetTypeDef() == td) return bs;
  }
  FOREACH_LEAF(BaseSpec, kid, *this) {
    if (BaseSpec* r = kid->children.FindSpecType(td)) return r;
  }
  return nullptr;
}

// With for_obj given, a spec of the right type counts only if it also accepts that object; a
// refused spec is skipped and the search goes on.
BaseSpec* BaseSpec_Group::FindSpecInherits(TypeDef* td, taBase* for_obj) {
  if (!td) return nullptr;
  FOREACH_LEAF(BaseSpec, bs, *this) {
    if (bs->InheritsFrom(td) && (!for_obj || bs->CheckObjectType_impl(for_obj))) return bs;
  }
  // only the subtrees of related specs can hold a spec of td
  FOREACH_LEAF(BaseSpec, kid, *this) {
    // If td derives from A, a leaf of type A is entered because a child of it may be a td; a leaf
    // of an unrelated type is skipped with its whole subtree.
    if (!kid->InheritsFrom(td) && !td->InheritsFrom(kid->GetTypeDef())) continue;
    if (BaseSpec* r = kid->children.FindSpecInherits(td, for_obj)) return r;
  }
  return nullptr;
}

// not_me is compared by address and handed down the recursion, so another spec of the same type
// still counts as a hit.
BaseSpec* BaseSpec_Group::FindSpecTypeNotMe(TypeDef* td, BaseSpec* not_me) {
  if (!td) return nullptr;
  FOREACH_LEAF(BaseSpec, bs, *this) {
    if (bs->GetTypeDef() == td && bs != not_me) return bs;
  }
  FOREACH_LEAF(BaseSpec, kid, *this) {
    if (!kid->InheritsFrom(td) && !td->InheritsFrom(kid->GetTypeDef()) && kid == not_me) continue;
    if (BaseSpec* r = kid->children.FindSpecTypeNotMe(td, not_me)) return r;
  }
  return nullptr;
}

BaseSpec* BaseSpec_Group::FindSpecInheritsNotMe(TypeDef* td, BaseSpec* not_me, taBase* for_obj) {
  if (!td) return nullptr;
  FOREACH_LEAF(BaseSpec, bs, *this) {
    if (bs->InheritsFrom(td) && bs != not_me && (!for_obj || bs->CheckObjectType_impl(for_obj))) return bs;
  }
  FOREACH_LEAF(BaseSpec, kid, *this) {
    if (!kid->InheritsFrom(td) && !td->InheritsFrom(kid->GetTypeDef()) && kid == not_me) continue;
    if (BaseSpec* r = kid->children.FindSpecInheritsNotMe(td, not_me, for_obj)) return r;
  }
  return nullptr;
}

BaseSpec* BaseSpec_Group::FindSpecName(const taString& nm) {
  if (BaseSpec* r = FindLeafName(nm)) return r;
  FOREACH_LEAF(BaseSpec, kid, *this) {
    if (BaseSpec* r = kid->children.FindSpecName(nm)) return r;
  }
  return nullptr;
}

// A fitting spec is returned with nw_itm false. One of the wrong type is removed and a new one
// made in its place, and if none is found one is made; both set nw_itm true. alt_nm is tried only
// when a given nm misses, so with nm "New" and alt_nm "Old", a fitting spec called "Old" comes
// back renamed "New".
BaseSpec* BaseSpec_Group::FindMakeSpec(const taString& nm, TypeDef* td, bool& nw_itm, const taString& alt_nm) {
  nw_itm = false;
  // without a type every spec would count as unfitting and be replaced
  if (!td) td = el_typ;
  // refused before anything is looked at: a spec of that name would be dropped for one that
  // cannot be made, and the model would lose it
  const TypeDef* kind = ReqElType();
  if (TestError(!ElTypeFits(td), "FindMakeSpec", "spec type:", td ? td->name : taString("NULL"),
                "is not a kind of", kind ? kind->name : taString("BaseSpec")))
    return nullptr;
  BaseSpec* sp = nullptr;
  bool by_alt = false;
  if (!nm.empty()) {
    sp = FindName(nm);
    if (!sp && !alt_nm.empty()) by_alt = (sp = FindName(alt_nm)) != nullptr;
  } else {
    sp = FindType(td);
  }
  const bool fits = sp && sp->InheritsFrom(td);
  // Asked before anything is renamed or removed, so a refusal returns null and leaves the group as
  // it was.
  if (!fits && !NewFits(1, td, "FindMakeSpec")) return nullptr;
  if (by_alt) {
    sp->SetName(nm);
    sp->SigEmitUpdated();
  }
  if (fits) return sp;
  if (sp) RemoveEl(sp);
  sp = NewEl(1, td);
  if (!sp) return nullptr;
  if (!nm.empty()) sp->SetName(nm);
  nw_itm = true;
  return sp;
}


bool BaseSpec_Group::RemoveSpec(const taString& nm, TypeDef* td) {
  // A name takes precedence and td is then ignored; only without a name does the first element of
  // the type go.
  if (!nm.empty()) return RemoveName(nm);
  int idx = FindTypeIdx(td ? td : el_typ);
  if (idx < 0) return false;
  return RemoveIdx(idx);
}

BaseSpec* BaseSpec_Group::FindParent() const {
  return static_cast<BaseSpec*>(GetOwner(BaseSpec::StatTypeDef()));
}

void BaseSpec_Group::SetParam(TypeDef* spec_type, const taString& param_path, const taString& value) {
  if (!spec_type) spec_type = BaseSpec::StatTypeDef();
  FOREACH_LEAF(BaseSpec, bs, *this) {
    // The type filter applies to this group's leaves only. A match passes the value to its own
    // children without a filter, and the children of a leaf that does not match are not visited.
    if (bs->InheritsFrom(spec_type)) bs->SetParam(param_path, value);
  }
}

void BaseSpec_Group::Defaults() {
  FOREACH_LEAF(BaseSpec, bs, *this) {
    bs->Defaults();
    // Children follow their parent. The parent's Defaults has already passed its values down, but
    // members a child marked unique return to a default only when the child's own Defaults runs.
    bs->children.Defaults();
  }
}

void BaseSpec_Group::RestorePanels() {
  FOREACH_LEAF(BaseSpec, bs, *this) {
    if (open_edit_panel && bs->GetUserDataAsBool("user_pinned")) open_edit_panel(bs);
  }
  FOREACH_LEAF(BaseSpec, kid, *this) kid->children.RestorePanels();
}

taString BaseSpec_Group::GetTypeDecoKey() const {
  // An empty group borrows the key of its owner, and FastEl(0) is reached only when there is a
  // first element.
  if (size > 0) return FastEl(0)->GetTypeDecoKey();
  if (taBase* own = GetOwner()) return own->GetTypeDecoKey();
  return inherited::GetTypeDecoKey();
}
