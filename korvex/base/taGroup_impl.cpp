/*
 * Keeps a tree of groups whose leaves can be addressed, walked, searched and removed as one flat
 * sequence. A group's own elements sit in the list it inherits, its sub-groups in gp, and super_gp
 * points back up the tree. Insert and remove signals adjust the totals of a group and its
 * ancestors one element at a time, while a whole sub-group that is copied in or removed adjusts
 * them in one step. Flat lookups rely on those totals, so a change to the tree must keep super_gp
 * and leaves in step.
 */
#include "taGroup_impl.h"

TA_TYPE_REG(taSubGroup, taList_impl, "the sub-groups of a group", "") {}
TA_TYPE_REG(taGroup_impl, taList_impl, "a list with sub-groups", "NO_INSTANCE") {
  reg.Member(&taGroup_impl::gp, "gp", "NO_SHOW", "sub-groups within this group");
  reg.Member(&taGroup_impl::leaves, "leaves", "READ_ONLY NO_SAVE", "number of leaves in this group and all sub-groups");
  reg.Member(&taGroup_impl::super_gp, "super_gp", "READ_ONLY NO_SAVE HIDDEN NO_COPY", "the group this one is a sub-group of");
  reg.Method(&taGroup_impl::Leaf_, "Leaf", "", "the leaf at a flat index over the group and its sub-groups", {"idx"});
  reg.Method(&taGroup_impl::FindLeafName_, "FindLeafName", "", "the first leaf of that name", {"nm"});
  reg.Method(&taGroup_impl::RemoveLeafIdx, "RemoveLeafIdx", "", "remove the leaf at a flat index", {"idx"});
}

void taSubGroup::Initialize() { el_base = el_typ = taGroup_impl::StatTypeDef(); }

const TypeDef* taSubGroup::ReqElType() const {
  auto* g = dynamic_cast<const taGroup_impl*>(GetOwner());
  // With no group as owner there is nothing to compare with, so the list's own el_base decides
  // alone.
  if (!g) return el_base;
  // a group may ask for sub-groups narrower than itself (SetBaseType on its gp)
  const TypeDef* own = g->GetTypeDef();
  // el_base starts out as the general group type, so normally the owner's type wins; el_base
  // decides only where it is a strict subtype of that.
  return el_base && el_base != own && el_base->InheritsFrom(own) ? el_base : own;
}

taGroup_impl* taGroup_impl::MakeGp_(TypeDef* typ) { return static_cast<taGroup_impl*>(typ->MakeToken()); }

taGroup_impl* taGroup_impl::root_gp() const {
  const taGroup_impl* g = this;
  while (g->super_gp) g = g->super_gp;
  return const_cast<taGroup_impl*>(g);
}

void taGroup_impl::UpdateLeafCount_(int delta) {
  for (taGroup_impl* g = this; g; g = g->super_gp) g->leaves += delta;
}

void taGroup_impl::SigEmit(int sls, void* op1, void* op2) {
  // the element count of this group changed: keep the leaf counts up the chain
  if (sls == SLS_LIST_ITEM_INSERT) UpdateLeafCount_(1);
  else if (sls == SLS_LIST_ITEM_REMOVE) UpdateLeafCount_(-1);
  // Passed on after the totals are right, so whatever the base class sets off can already use flat
  // indexes.
  taList_impl::SigEmit(sls, op1, op2);
}

taGroup_impl* taGroup_impl::NewGp_(int n, TypeDef* typ, const taString& name) {
  if (!typ) typ = GetTypeDef();
  if (TestError(!typ->InheritsFrom(GetTypeDef()), "NewGp", "type", typ->name, "is not a group of type",
                GetTypeDef()->name))
    return nullptr;
  if (!gp.RoomFor(n, typ, "NewGp")) return nullptr;
  taGroup_impl* last = nullptr;
  StructUpdate(true);
  for (int i = 0; i < n; ++i) {
    taGroup_impl* g = MakeGp_(typ);
    if (!g) break;
    g->el_base = el_base;
    g->el_typ = el_typ;
    // Set before the group goes into gp, so that elements added to it from then on are counted all
    // the way up.
    g->super_gp = this;
    gp.Add(g);
    // gp.size already includes the new group, so the first one becomes Group_0. A given name gets
    // a suffix only for n > 1: "a" with n = 2 makes a_0 and a_1.
    if (name.empty() || name == "(default name)") g->SetName("Group_" + taString(gp.size - 1));
    else g->SetName(n > 1 ? name + "_" + taString(i) : name);
    last = g;
  }
  StructUpdate(false);
  return last;
}

// Searches direct sub-groups only, and a match by name is returned whatever typ was asked for.
taGroup_impl* taGroup_impl::FindMakeGpName(const taString& nm, TypeDef* typ) {
  if (taGroup_impl* g = gp.FindName(nm)) return g;
  return NewGp_(1, typ, nm);
}

void taGroup_impl::GetLeafGroups(std::vector<const taGroup_impl*>& out) const {
  out.push_back(this);
  for (int i = 0; i < gp.size; ++i) gp.FastEl(i)->GetLeafGroups(out);
}

// Skips whole sub-groups by their totals. With 2 own elements and sub-groups of 3 and 4 leaves,
// index 6 becomes 4, then 1 after the first sub-group, and ends as leaf 1 of the second. Negative
// indexes give null here; they do not count from the end.
taBase* taGroup_impl::Leaf_(int idx) const {
  if (idx < 0 || idx >= leaves) return nullptr;
  if (idx < size) return el_[idx];
  idx -= size;
  for (int i = 0; i < gp.size; ++i) {
    taGroup_impl* g = gp.FastEl(i);
    if (idx < g->leaves) return g->Leaf_(idx);
    idx -= g->leaves;
  }
  return nullptr;
}

// walk state: gp_idx counts groups in depth-first order, found by a walk each step
static const taGroup_impl* nth_group(const taGroup_impl* root, int& n) {
  if (n == 0) return root;
  // n is shared by reference through the recursion: each group visited uses up one, so the next
  // sibling goes on with what the earlier subtree left over.
  --n;
  for (int i = 0; i < root->gp.size; ++i) {
    if (const taGroup_impl* r = nth_group(root->gp.FastEl(i), n)) return r;
  }
  return nullptr;
}

taBase* taGroup_impl::FirstEl_(taLeafItr& itr) const {
  itr.gp_idx = 0;
  // NextEl_ steps el_idx before it reads it, so -1 makes element 0 the first one tried.
  itr.el_idx = -1;
  return NextEl_(itr);
}

taBase* taGroup_impl::NextEl_(taLeafItr& itr) const {
  // Loops so that empty groups are passed over. The iterator holds only indexes, so adding or
  // removing elements or groups during a walk changes what comes next.
  while (true) {
    int n = itr.gp_idx;
    const taGroup_impl* g = nth_group(this, n);
    if (!g) return nullptr;
    if (++itr.el_idx < g->size) return g->FastEl_(itr.el_idx);
    ++itr.gp_idx;
    itr.el_idx = -1;
  }
}

int taGroup_impl::FindLeafEl_(const taBase* obj) const {
  int base = 0;
  std::vector<const taGroup_impl*> gps;
  GetLeafGroups(gps);
  for (const taGroup_impl* g : gps) {
    int i = g->FindEl_(obj);
    if (i >= 0) return base + i;
    // Adds each group's own size, not its leaves, because its sub-groups follow as separate
    // entries in gps.
    base += g->size;
  }
  return -1;
}

taBase* taGroup_impl::FindLeafName_(const taString& nm) const {
  taLeafItr it;
  for (taBase* e = FirstEl_(it); e; e = NextEl_(it)) if (e->GetName() == nm) return e;
  return nullptr;
}
taBase* taGroup_impl::FindLeafNameContains_(const taString& nm) const {
  taLeafItr it;
  for (taBase* e = FirstEl_(it); e; e = NextEl_(it)) if (e->GetName().contains(nm)) return e;
  return nullptr;
}
taBase* taGroup_impl::FindLeafType_(const TypeDef* td) const {
  taLeafItr it;
  for (taBase* e = FirstEl_(it); e; e = NextEl_(it)) if (e->InheritsFrom(td)) return e;
  return nullptr;
}

bool taGroup_impl::RemoveLeafIdx(int idx) {
  taBase* e = Leaf_(idx);
  return e && RemoveLeafEl_(e);
}

bool taGroup_impl::RemoveLeafEl_(taBase* obj) {
  if (RemoveEl_(obj)) return true;
  for (int i = 0; i < gp.size; ++i) if (gp.FastEl(i)->RemoveLeafEl_(obj)) return true;
  return false;
}

bool taGroup_impl::RemoveIdx(int idx) { return taList_impl::RemoveIdx(idx); }

bool taGroup_impl::RemoveGpIdx(int idx) {
  taGroup_impl* g = gp.SafeEl(idx);
  // SafeEl takes negative indexes from the end, but RemoveIdx below needs a real position, so they
  // are refused here.
  if (!g || idx < 0) return false;
  UpdateLeafCount_(-g->leaves);
  // its leaves are gone from our count: when it empties itself on the way out, it must
  // not subtract them up the chain a second time
  g->super_gp = nullptr;
  return gp.RemoveIdx(idx);
}

void taGroup_impl::RemoveAll() {
  StructUpdate(true);
  while (gp.size > 0) RemoveGpIdx(gp.size - 1);
  taList_impl::RemoveAll();
  StructUpdate(false);
}

taString taGroup_impl::GetPathElem(const taBase* child, bool names) const {
  if (child == &gp) return ".gp";
  return taList_impl::GetPathElem(child, names);
}

void taGroup_impl::Copy_(const taGroup_impl& cp) {
  gp.RemoveAll();
  for (int i = 0; i < cp.gp.size; ++i) {
    taGroup_impl* src = cp.gp.FastEl(i);
    auto* g = static_cast<taGroup_impl*>(src->Clone());
    if (!g) continue;
    g->super_gp = this;
    gp.Add(g);
    // Elements cloned into g were counted before it had a super-group, so its total is added here
    // in one step.
    UpdateLeafCount_(g->leaves);
  }
}
