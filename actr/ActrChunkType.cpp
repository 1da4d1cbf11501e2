/*
 * Keeps the slot layout of chunk types in step along the inheritance tree. An edit enters through
 * UpdateAfterEdit_impl or SetParent: UpdateFromParent brings the ancestors up to date, links the
 * type into its parent's sub_types and merges the parent's slots, and UpdateAllSubTypes pushes the
 * same merge down through those links. Slots are paired by name, but their positions matter too,
 * since inherited slots must sit at the parent's indices. The merges do not touch existing chunks;
 * UpdateAllChunks does that as a separate step. The inheritance queries climb the parent links
 * alone.
 */
#include "ActrChunkType.h"

#include "ActrChunk.h"
#include "ActrModel.h"

// ---------------------------------------------------------------- ActrSlotType

void ActrSlotType::Initialize() { val_type = LITERAL; }

void ActrSlotType::Copy_(const ActrSlotType& cp) {
  desc = cp.desc;
  val_type = cp.val_type;
  val_chunk_type = cp.val_chunk_type;
}

// Writes only the fields that differ, so the result tells callers whether the merge changed
// anything. desc is left out, so a sub-type may describe an inherited slot in its own words.
bool ActrSlotType::UpdateFromType(const ActrSlotType& other) {
  bool any = false;
  if (name != other.name) { name = other.name; any = true; }
  if (val_type != other.val_type) { val_type = other.val_type; any = true; }
  // val_type already equals the other slot's here. A literal slot therefore ends with no chunk
  // type, even if the other slot still refers to one.
  ActrChunkType* want = val_type == LITERAL ? nullptr : other.val_chunk_type.ptr();
  if (val_chunk_type.ptr() != want) { val_chunk_type = want; any = true; }
  return any;
}

void ActrSlotType::SetChunkType(ActrChunkType* type) {
  val_chunk_type = type;
  val_type = type ? CHUNK : LITERAL;
}

// The name is looked up in the owning model, so the slot must already sit inside one. Without a
// model, or when the lookup finds no type, the slot stays as it was.
void ActrSlotType::SetChunkTypeName(const taString& type_name) {
  ActrModel* mod = static_cast<ActrModel*>(GetOwner(ActrModel::StatTypeDef()));
  if (!mod) return;
  if (ActrChunkType* ct = mod->FindChunkType(type_name)) SetChunkType(ct);
}

taString ActrSlotType::GetDisplayName() const {
  if (val_type == LITERAL) return name + " (literal)";
  if (val_chunk_type.ptr()) return name + " (" + val_chunk_type->name + ")";
  return name + " (chunk type not set)";
}

// ---------------------------------------------------------------- ActrChunkType

void ActrChunkType_List::Initialize() { SetBaseType(ActrChunkType::StatTypeDef()); }

void ActrChunkType::Initialize() {}

void ActrChunkType::Destroy() {
  parent.CutLinks();
  sub_types.Reset();
}

// sub_types is left out on purpose of the links: the children still name the source as their
// parent, not the copy.
void ActrChunkType::Copy_(const ActrChunkType& cp) {
  desc = cp.desc;
  parent = cp.parent;
  slots = cp.slots;
}

ActrSlotType* ActrChunkType::NewSlot(const taString& nm) {
  ActrSlotType* st = slots.New(1);
  if (st && nm.nonempty()) st->name = nm;
  return st;
}

// Empty names are skipped rather than ending the list, so "a", "", "b" makes both a and b. A name
// that already has a slot makes no second one, so the call can be repeated.
void ActrChunkType::MakeSlots(const taString& s1, const taString& s2, const taString& s3, const taString& s4,
                              const taString& s5, const taString& s6, const taString& s7, const taString& s8,
                              const taString& s9, const taString& s10, const taString& s11, const taString& s12) {
  const taString* nms[] = {&s1, &s2, &s3, &s4, &s5, &s6, &s7, &s8, &s9, &s10, &s11, &s12};
  for (const taString* nm : nms) {
    if (nm->empty()) continue;
    bool made = false;
    slots.FindMakeNameType(*nm, nullptr, made);
  }
}

void ActrChunkType::SetSlotChunkType(const taString& slot_name, const taString& type_name) {
  ActrSlotType* st = slots.FindName(slot_name);
  if (!st) return;
  st->SetChunkTypeName(type_name);
  UpdateAllSubTypes();   // sub-types copied the slot as it was
}

// Only chunks of exactly this type are conformed. Chunks of a derived type need a call on that
// type.
void ActrChunkType::UpdateAllChunks() {
  // a copy: conforming a chunk may make or drop other chunks
  std::vector<ActrChunk*> all = ActrChunk::AllChunks();
  for (ActrChunk* ck : all) {
    if (ck->chunk_type.ptr() == this) ck->UpdateAfterEdit();
  }
}

// Returns true only when this type's own slots changed; a missing or refused parent gives false,
// and so does a merge that found nothing to do.
bool ActrChunkType::UpdateFromParent() {
  ActrChunkType* par = parent.ptr();
  if (!par) return false;
  // A type counts as inheriting from itself, so this also catches a type set as its own parent.
  // The test must come before the recursion below, which would not end on a cycle.
  if (par->InheritsFromCT(this)) {
    TestError_impl(true, "UpdateFromParent", "parent chunk type:", par->GetDisplayName(),
                   "inherits from child chunk type -- very bad -- set parent to null");
    parent = nullptr;
    return false;
  }
  // Ancestors go first, up to the root. With C under B under A, a new slot of A reaches B here
  // before C merges from B.
  par->UpdateFromParent();
  par->sub_types.LinkUnique(this);
  return UpdateFromParent_impl();
}

// Merges without linking or climbing. For parent slots a, b and own slots x, b: a is inserted at
// 0, giving a, x, b, then b moves from 2 to 1, giving a, b, x. Nothing is removed, so a slot
// deleted or renamed in the parent stays here as an own slot.
bool ActrChunkType::UpdateFromParent_impl() {
  ActrChunkType* par = parent.ptr();
  if (!par) return false;
  bool any = false;
  for (int i = slots.size - 1; i >= 0; --i) {
    ActrSlotType* st = slots.FastEl(i);
    if (ActrSlotType* ps = par->slots.FindName(st->name)) {
      if (st->UpdateFromType(*ps)) any = true;
    }
  }
  // After step j, slots 0 to j have the parent's names in the parent's order, so inserting at j
  // never goes past the end.
  for (int j = 0; j < par->slots.size; ++j) {
    ActrSlotType* ps = par->slots.FastEl(j);
    const int i = slots.FindNameIdx(ps->name);
    if (i < 0) {
      ActrSlotType* st = new ActrSlotType;
      st->UpdateFromType(*ps);
      slots.Insert(st, j);
      any = true;
    } else if (i != j) {
      slots.MoveIdx(i, j);
      any = true;
    }
  }
  return any;
}

// Each child merges before its own children do, so a change travels down level by level. The _impl
// form is enough because the parent is already current; UpdateFromParent would climb to the root
// again for each child.
bool ActrChunkType::UpdateAllSubTypes() {
  bool any = false;
  for (ActrChunkType* st : sub_types) {
    if (st->UpdateFromParent_impl()) any = true;
    if (st->UpdateAllSubTypes()) any = true;
  }
  return any;
}

// Clearing the parent keeps the slots taken over from it; they simply become this type's own.
void ActrChunkType::SetParent(ActrChunkType* par) {
  parent = par;
  if (par) UpdateFromParent();
}

bool ActrChunkType::InheritsFromCT(const ActrChunkType* other) const {
  // bounded walk: a parent chain is refused a cycle, but an edited-in one must not hang us
  int guard = 0;
  for (const ActrChunkType* t = this; t && guard < 100000; t = t->parent.ptr(), ++guard) {
    if (t == other) return true;
  }
  return false;
}

bool ActrChunkType::InheritsFromCTName(const taString& type_name) const {
  int guard = 0;
  for (const ActrChunkType* t = this; t && guard < 100000; t = t->parent.ptr(), ++guard) {
    if (t->name == type_name) return true;
  }
  return false;
}

// Of two types in one line of descent, the more general one is returned. Otherwise the nearest
// shared ancestor is sought: with P and O under G and T under P, T and O meet at a = P, b = G,
// because P inherits from G. Types in separate trees give null.
ActrChunkType* ActrChunkType::CommonChunkType(ActrChunkType* other) {
  if (!other) return nullptr;
  if (other == this) return this;
  if (InheritsFromCT(other)) return other;
  if (other->InheritsFromCT(this)) return this;
  for (ActrChunkType* a = parent.ptr(); a; a = a->parent.ptr()) {
    for (ActrChunkType* b = other; b; b = b->parent.ptr()) {
      if (b->InheritsFromCT(a)) return a;
      if (a->InheritsFromCT(b)) return b;
    }
  }
  return nullptr;
}

// Pulling from the parent comes before pushing to the sub-types, so slots gained in this edit
// reach them in the same pass.
void ActrChunkType::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  UpdateFromParent();
  UpdateAllSubTypes();
}

TA_TYPE_REG(ActrSlotType, taNBase, "type information (name, value type) for defining ActR slots within chunks",
            "EDIT_INLINE CAT_ActR SCOPE_ActrModel") {
  reg.Enum<ActrSlotType::SlotValType>("SlotValType", {
      {"LITERAL", 0, "value is a literal value (string)"},
      {"CHUNK", 1, "value is a pointer to another chunk"},
  });
  reg.Member(&ActrSlotType::desc, "desc", "EDIT_DIALOG HIDDEN_INLINE", "description of this slot type");
  reg.Member(&ActrSlotType::val_type, "val_type", "", "what type of value fills this slot");
  reg.Member(&ActrSlotType::val_chunk_type, "val_chunk_type", "CONDSHOW_ON_val_type:CHUNK",
             "what type of chunk should fill this slot");
  reg.Method(&ActrSlotType::SetChunkType, "SetChunkType", "CAT_ActR",
             "set the chunk type of this slot (null makes it a literal slot)", {"type"});
  reg.Method(&ActrSlotType::SetChunkTypeName, "SetChunkTypeName", "CAT_ActR",
             "set the chunk type of this slot by name", {"type_name"});
}

TA_TYPE_REG(ActrSlotType_List, taList<ActrSlotType>, "list of ActR slot types",
            "MEMB_HIDDEN_EDIT HIDDEN_INLINE NO_UPDATE_AFTER CAT_ActR") {}

TA_TYPE_REG(ActrChunkType, taNBase, "a chunk type for defining ActR chunks",
            "EDIT_INLINE CAT_ActR SCOPE_ActrModel DEF_CHILD_slots DEF_CHILDNAME_Slots") {
  reg.Member(&ActrChunkType::desc, "desc", "EDIT_DIALOG HIDDEN_INLINE", "description of this chunk type");
  reg.Member(&ActrChunkType::parent, "parent", "",
             "type that this one inherits from -- the slots of the parent are taken over automatically");
  reg.Member(&ActrChunkType::slots, "slots", "TREE_SHOW NO_EXPAND_ALL",
             "names and types of the slots within this chunk type, inherited slots first");
  reg.Member(&ActrChunkType::sub_types, "sub_types", "HIDDEN LINK_LIST",
             "child types that derive from this type");
  reg.Method(&ActrChunkType::NewSlot, "NewSlot", "BUTTON CAT_ActR", "add a new slot", {"name"}, {"\"\""});
  // The last list gives the script defaults, one per name in the list before it, and repeats the
  // empty defaults of the declaration.
  reg.Method(&ActrChunkType::MakeSlots, "MakeSlots", "CAT_ActR",
             "make slots of the given names, if they do not already exist",
             {"s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9", "s10", "s11", "s12"},
             {"\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\""});
  reg.Method(&ActrChunkType::UpdateFromParent, "UpdateFromParent", "CAT_ActR",
             "link this type into its parent's sub-types and take over the parent's slots");
  reg.Method(&ActrChunkType::UpdateFromParent_impl, "UpdateFromParent_impl", "CAT_ActR",
             "merge the parent's slots into this type's slots");
  reg.Method(&ActrChunkType::SetSlotChunkType, "SetSlotChunkType", "CAT_ActR",
             "set the chunk type of the named slot", {"slot_name", "type_name"});
  reg.Method(&ActrChunkType::UpdateAllChunks, "UpdateAllChunks", "BUTTON CAT_ActR",
             "make every chunk of this type conform to it");
  reg.Method(&ActrChunkType::UpdateAllSubTypes, "UpdateAllSubTypes", "BUTTON CAT_ActR",
             "update every type derived from this one");
  reg.Method(&ActrChunkType::SetParent, "SetParent", "CAT_ActR", "set the parent type", {"par"});
  reg.Method(&ActrChunkType::InheritsFromCT, "InheritsFromCT", "CAT_ActR",
             "this type is other or inherits from it", {"other"});
  reg.Method(&ActrChunkType::InheritsFromCTName, "InheritsFromCTName", "CAT_ActR",
             "this type or an ancestor has that name", {"type_name"});
  reg.Method(&ActrChunkType::CommonChunkType, "CommonChunkType", "CAT_ActR",
             "the highest common chunk type of the two, null if unrelated", {"other"});
}

TA_TYPE_REG(ActrChunkType_List, taList<ActrChunkType>, "list of ActR chunk types",
            "MEMB_HIDDEN_EDIT HIDDEN_INLINE NO_UPDATE_AFTER CAT_ActR") {}
