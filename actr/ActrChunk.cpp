/*
 * Holds typed memory chunks with their slots and decides whether one chunk matches another. A
 * chunk's type fixes the names and order of its slots; UpdateFromType restores that order, and
 * matching relies on it by comparing slots by position up to the size of the common type.
 * Production matching binds variables and applies relations, while memory matching compares plain
 * values and follows chunk pointers; ActrMemProbe prepares one probe for repeated memory matching.
 * Condition and action flags pass from a chunk's owner down to its slots and hold those slots to
 * literal values. The rest registers the types by name and links chunks into lists in bulk.
 */
#include "ActrChunk.h"

#include "ActrAction.h"
#include "ActrChunkType.h"
#include "ActrChunk_List.h"
#include "ActrCondition.h"
#include "ActrModel.h"
#include "ActrProduction.h"
#include "ActrSlot_List.h"
#include "TypeRegRef.h"
#include "taMisc.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

namespace {
// The chunks now alive, entered by ActrChunk::Initialize and taken out by Destroy. The local
// static is built on the first call, so a chunk created during static initialization elsewhere
// still finds a set to enter. The pointers carry no ownership.
std::unordered_set<ActrChunk*>& LiveChunks() {
  static std::unordered_set<ActrChunk*> s;
  return s;
}
// the pairs of chunks whose memory match is under way: a pair met again is not compared
// again (chunks that point at each other would otherwise recurse without end)
thread_local std::vector<std::pair<const ActrChunk*, const ActrChunk*>> mem_cmp_stack;

const char* ValTypeLabel(ActrSlot::SlotValType t) { return t == ActrSlot::CHUNK ? "CHUNK" : "LITERAL"; }
}  // namespace

// ---------------------------------------------------------------- ActrSlot

void ActrSlot::Initialize() {
  flags = SF_NONE;
  val_type = LITERAL;
  rel = Relation::EQUAL;
}

// The flags travel with the value, so a copy of a condition's slot still counts as a condition
// slot until they are cleared, as CopyChunkData does.
void ActrSlot::Copy_(const ActrSlot& cp) {
  name = cp.name;
  flags = cp.flags;
  val_type = cp.val_type;
  val_chunk = cp.val_chunk;
  val = cp.val;
  rel = cp.rel;
}

// Climbs two owners, from the slot to its list and from the list to the chunk, and takes over the
// chunk's COND or ACT. It sets a flag but clears none, and leaves a slot outside a chunk alone.
// The chunk needs its own flag by then, which ActrChunk::InitLinks sets.
void ActrSlot::FlagsFromOwner() {
  taBase* lst = GetOwner();
  taBase* own = lst ? lst->GetOwner() : nullptr;
  if (!own || !own->InheritsFrom(ActrChunk::StatTypeDef())) return;
  ActrChunk* ck = static_cast<ActrChunk*>(own);
  if (ck->HasChunkFlag(ActrChunk::COND)) SetSlotFlag(COND);
  else if (ck->HasChunkFlag(ActrChunk::ACT)) SetSlotFlag(ACT);
}

void ActrSlot::InitLinks() {
  inherited::InitLinks();
  FlagsFromOwner();
}

void ActrSlot::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  FlagsFromOwner();
  // Condition tests are written as text, such as =x or red-, which a chunk pointer cannot express.
  if (IsCond()) val_type = LITERAL;
}

// Looks at the field val_type selects: a CHUNK slot with a null pointer is empty even when text
// remains in val. The word nil is text, so a slot holding it is not empty, and the matching code
// treats the two cases differently.
bool ActrSlot::IsEmpty() const { return val_type == CHUNK ? !val_chunk.ptr() : val.empty(); }
bool ActrSlot::IsNil() const { return val_type == LITERAL && val.length() == 3 && val == "nil"; }

// Strips the leading = and a trailing minus: both =x and =x- give x. A value without the = gives
// an empty string.
taString ActrSlot::GetVarName() const {
  if (!val.startsWith("=")) return taString();
  taString nm = val.after('=');
  if (val.endsWith("-")) nm = nm.before(nm.length() - 1);
  return nm;
}

bool ActrSlot::SetVal(const taString& value, Relation::Relations rl) {
  // one test per slot: a second value would join the first into text that matches
  // nothing, so the first stays and the second is reported
  if (TestError_impl(val.nonempty(), "SetVal",
                     "chunk value had already been set -- request multiple values of the same slot, please "
                     "duplicate the action and divide across them"))
    return false;
  // Reached while val is still empty, so setting an empty value leaves the slot open for a later
  // one; nil counts as a value and closes it. A refused call leaves rel unchanged too.
  val = value;
  rel = rl;
  return true;
}

// Both slots must already agree on val_type, since the value lives in a different field for each
// kind. The relation and flags stay as they are; a caller that wants to change the kind sets
// val_type first, as variable binding does in MatchesProd.
bool ActrSlot::CopyValFrom(const ActrSlot& other) {
  if (TestError_impl(val_type != other.val_type, "CopyValFrom",
                     "val_type mismatch in attempting to copy value from slot of type:", ValTypeLabel(other.val_type),
                     "into my type:", ValTypeLabel(val_type)))
    return false;
  if (val_type == CHUNK) val_chunk = other.val_chunk.ptr();
  else val = other.val;
  return true;
}

bool ActrSlot::CopyValFrom_Script(ActrSlot* other) {
  if (TestError_impl(!other, "CopyValFrom", "no slot given to copy from")) return false;
  return CopyValFrom(*other);
}

// Scripts hand over pointers while MatchesProd takes the production by reference, so a null one is
// refused here before it is dereferenced. The registration below publishes this wrapper under the
// plain name.
bool ActrSlot::MatchesProd_Script(ActrProduction* prod, ActrSlot* other, bool exact, bool why_not) {
  if (TestError_impl(!prod, "MatchesProd", "no production given to bind the variables in")) return false;
  return MatchesProd(*prod, other, exact, why_not);
}

bool ActrChunk::MatchesProd_Script(ActrProduction* prod, ActrChunk* other, bool exact, bool why_not) {
  if (TestError_impl(!prod, "MatchesProd", "no production given to bind the variables in")) return false;
  return MatchesProd(*prod, other, exact, why_not);
}

// A null chunk is accepted and makes the slot empty.
bool ActrSlot::CopyValFromChunk(ActrChunk* chunk) {
  if (TestError_impl(val_type != CHUNK, "CopyValFromChunk",
                     "attempt to copy value as a pointer to another chunk into a slot that has a LITERAL value type"))
    return false;
  val_chunk = chunk;
  return true;
}

// Brings the name and kind of value into line with the slot type and returns whether it changed
// something. The text in val is kept even when the slot turns into a CHUNK slot.
bool ActrSlot::UpdateFromType(const ActrSlotType& type) {
  bool any = false;
  if (name != type.name) { name = type.name; any = true; }
  if (IsCondAct()) {
    // Conditions and actions stay LITERAL whatever the type says, so that they can hold variables.
    // This step is not reported as a change.
    val_type = LITERAL;
  } else if ((int)val_type != (int)type.val_type) {
    // The cast goes by number, so the enums of slot and slot type must keep the same numbering.
    val_type = (SlotValType)type.val_type;
    any = true;
  }
  // A chunk of another type is reported but stays in the slot.
  if (val_type == CHUNK && val_chunk.ptr() && val_chunk->chunk_type.ptr() != type.val_chunk_type.ptr()) {
    TestWarning_impl(true, "InitFromSlotType", "chunk value type",
                     val_chunk->chunk_type.ptr() ? val_chunk->chunk_type->name : taString(),
                     "does not match val_chunk_type from slot type:",
                     type.val_chunk_type.ptr() ? type.val_chunk_type->name : taString());
  }
  // A pointer left over from a time as a CHUNK slot is dropped, so a literal slot does not keep
  // referring to a chunk it no longer shows.
  if (val_type == LITERAL && val_chunk.ptr()) {
    val_chunk = nullptr;
    return true;
  }
  return any;
}

// the first five cases of both matching procedures: a missing slot, nil and empty values;
// returns 1 or 0 when they decide, -1 when the values themselves must be compared
int ActrSlot::MatchNilEmpty(ActrSlot* other, bool exact, bool why_not) const {
  // A missing slot fails even where an empty test would accept any value; absent and empty are
  // different things here.
  if (!other) {
    if (why_not) taMisc::Info("slot:", GetDisplayName(), "other slot is null");
    return 0;
  }
  // Our nil accepts nil or empty, with or without exact.
  if (IsNil()) {
    if (other->IsNil() || other->IsEmpty()) return 1;
    if (why_not) taMisc::Info("slot:", GetDisplayName(), "value mismatch", "looking for nil, got:", other->val);
    return 0;
  }
  // In the other direction an explicit nil satisfies just an empty slot of ours. A variable such
  // as =x therefore does not bind to nil.
  if (other->IsNil()) {
    if (IsEmpty()) return 1;
    if (why_not)
      taMisc::Info("slot:", GetDisplayName(), "value mismatch", "other slot was explicit nil, our condition is:", val);
    return 0;
  }
  // Our empty slot is a wildcard unless exact, when the other must be empty as well.
  if (IsEmpty()) {
    if (!exact || other->IsEmpty()) return 1;
    if (why_not) taMisc::Info("slot:", GetDisplayName(), "value mismatch", "looking for empty, got:", other->val);
    return 0;
  }
  // An empty candidate passes a loose match whatever we hold, and returns before a variable could
  // be bound to it.
  if (other->IsEmpty()) {
    if (!exact) return 1;
    if (why_not) taMisc::Info("slot:", GetDisplayName(), "value mismatch", "looking for empty, got:", other->val);
    return 0;
  }
  // From here both slots hold a real value, so a CHUNK slot on either side has a non-null pointer;
  // the callers dereference on the strength of this.
  return -1;
}

// Nil and empty cases come first, then variables, then chunk values, then literals with their
// relation. The order matters: a variable is text too and would otherwise be compared as a
// constant.
bool ActrSlot::MatchesProd(ActrProduction& prod, ActrSlot* other, bool exact, bool why_not) {
  const int ne = MatchNilEmpty(other, exact, why_not);
  if (ne >= 0) return ne == 1;
  // With exact set, a variable is not bound but compared as the text it is.
  if (!exact && val_type == LITERAL && CondIsVar()) {
    // A negated variable passes at this point without binding or comparing.
    if (CondIsNeg()) return true;
    // A name the production does not know passes as well, with nothing bound.
    if (ActrSlot* var = prod.vars.FindName(GetVarName())) {
      // the variable takes the kind of value it is bound to, so a chunk-valued slot binds
      var->val_type = other->val_type;
      var->CopyValFrom(*other);
    }
    return true;
  }
  if (val_type == CHUNK) {
    // a variable bound to a chunk: compared as memory matching compares chunks
    bool ok;
    if (other->val_type == CHUNK) {
      ActrChunk* a = val_chunk.ptr();
      ActrChunk* b = other->val_chunk.ptr();
      // Two distinct chunks count as equal when they share a name; the test for a non-empty name
      // keeps unnamed chunks from all being equal to each other.
      ok = a == b || (a && b && a->name.nonempty() && a->name == b->name);
    } else {
      // A literal on the other side is taken as the name of our chunk.
      ok = other->val == val_chunk->name;
    }
    if (!ok && why_not) taMisc::Info("slot:", GetDisplayName(), "CHUNK type fall thru mismatch");
    return ok;
  }
  // a negated constant (the value followed by "-", as the model-file reader writes a
  // negated test) is a test for inequality with the value
  const bool neg_const = rel == Relation::EQUAL && !CondIsVar() && val.length() > 1 && CondIsNeg();
  // With EQUAL, red- becomes red and the test is turned round: blue passes, red fails. A lone
  // minus is an ordinary constant because the length must exceed 1, and with another relation the
  // text is kept whole.
  const taString cmp = neg_const ? val.before(val.length() - 1) : val;
  if (other->val_type == LITERAL) {
    bool ok = false;
    switch ((int)rel) {
      // Equality compares text, so 1 and 1.0 differ, unlike in the ordering relations below.
      case Relation::EQUAL: ok = neg_const ? other->val != cmp : other->val == cmp; break;
      case Relation::NOTEQUAL: ok = other->val != cmp; break;
      case Relation::LESSTHAN:
      case Relation::GREATERTHAN:
      case Relation::LESSTHANOREQUAL:
      case Relation::GREATERTHANOREQUAL:
        // The candidate's value goes first and ours last: a candidate 3 against our LESSTHAN 5
        // asks whether 3 < 5. Text that does not start with a number reads as 0 through atof.
        ok = Relation::Evaluate(std::atof(other->val.chars()), rel, std::atof(cmp.chars()));
        break;
      case Relation::CONTAINS: ok = other->val.contains(cmp); break;
      case Relation::NOT_CONTAINS: ok = !other->val.contains(cmp); break;
      default: ok = false;
    }
    if (!ok && why_not)
      taMisc::Info("slot:", GetDisplayName(), "value mismatch", "looking for:", val, Relation::RelationLabel(rel),
                   other->val);
    return ok;
  }
  // A literal test against a chunk value goes by the chunk's name, so red matches a slot pointing
  // at the chunk named red.
  const taString onm = other->val_chunk.ptr() ? other->val_chunk->name : taString();
  const bool ok = neg_const ? cmp != onm : cmp == onm;
  if (!ok && why_not) taMisc::Info("slot:", GetDisplayName(), "CHUNK type fall thru mismatch");
  return ok;
}

// Memory matching knows neither variables nor relations: after the nil and empty cases, literals
// must be the same text.
bool ActrSlot::MatchesMem(ActrSlot* other, bool exact, bool why_not) {
  const int ne = MatchNilEmpty(other, exact, why_not);
  if (ne >= 0) return ne == 1;
  if (other->val_type == LITERAL) {
    if (val == other->val) return true;
    if (why_not) taMisc::Info("slot:", GetDisplayName(), "value mismatch", "looking for:", val, "got:", other->val);
    return false;
  }
  ActrChunk* oc = other->val_chunk.ptr();
  bool ok;
  if (val_type == CHUNK) {
    ActrChunk* mc = val_chunk.ptr();
    // The cheap tests come first: same chunk, then same name. The slot by slot comparison of the
    // two chunks is the last resort and may recurse through further pointers.
    ok = mc == oc || (mc && oc && mc->name == oc->name) || (mc && mc->MatchesMem(oc, exact, why_not));
  } else {
    // A literal stands for the chunk that bears it as a name.
    ok = oc && val == oc->name;
  }
  if (!ok && why_not) taMisc::Info("slot:", GetDisplayName(), "CHUNK type fall thru mismatch");
  return ok;
}

// Writes the slot's name and value on one line. A named chunk appears as its name after an
// asterisk, as in next *c2, which stops the descent there; an unnamed one is written out in full
// because nothing else would identify it. A null pointer prints as nil.
taString& ActrSlot::Print(taString& out, int indent) const {
  out += taMisc::Indent(indent);
  out += name + " ";
  if (val_type == LITERAL) {
    out += val;
  } else if (!val_chunk.ptr()) {
    out += "nil";
  } else if (val_chunk->name.nonempty()) {
    out += "*" + val_chunk->name;
  } else {
    val_chunk->Print(out, 0);
  }
  if (IsCondAct() && rel != Relation::EQUAL) out += " " + Relation::RelationLabel(rel);
  return out;
}

taString ActrSlot::GetDisplayName() const {
  taString s;
  return Print(s, 0);
}

// ---------------------------------------------------------------- ActrChunk

void ActrChunk::Initialize() {
  flags = CF_NONE;
  LiveChunks().insert(this);
}

// The erase pairs with the insert in Initialize; without it AllChunks would hand out a pointer to
// a dead chunk.
void ActrChunk::Destroy() {
  LiveChunks().erase(this);
  chunk_type.CutLinks();
}

// A snapshot in no particular order. Creating or destroying chunks does not disturb the vector,
// but a pointer in it dangles once its chunk is gone.
std::vector<ActrChunk*> ActrChunk::AllChunks() {
  return std::vector<ActrChunk*>(LiveChunks().begin(), LiveChunks().end());
}

// Takes over state flags, activation and timing along with type and slots. CopyChunkData is the
// narrower copy, without the memory history.
void ActrChunk::Copy_(const ActrChunk& cp) {
  chunk_type = cp.chunk_type.ptr();
  flags = cp.flags;
  act = cp.act;
  time = cp.time;
  slots = cp.slots;
}

// The class of the owner decides the flag, and the slots read it from here in FlagsFromOwner.
void ActrChunk::InitLinks() {
  inherited::InitLinks();
  taBase* own = GetOwner();
  if (own && own->InheritsFrom(ActrCondition::StatTypeDef())) SetChunkFlag(COND);
  else if (own && own->InheritsFrom(ActrAction::StatTypeDef())) SetChunkFlag(ACT);
}

void ActrChunk::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // Runs before the flags are handed out because it can add slots or turn existing ones into CHUNK
  // slots; the loop at the end then reaches those as well and makes them LITERAL.
  UpdateFromType();
  taBase* own = GetOwner();
  ActrSlot::SlotFlags sf = ActrSlot::SF_NONE;
  if (own && own->InheritsFrom(ActrCondition::StatTypeDef())) {
    SetChunkFlag(COND);
    sf = ActrSlot::COND;
  } else if (own && own->InheritsFrom(ActrAction::StatTypeDef())) {
    SetChunkFlag(ACT);
    sf = ActrSlot::ACT;
  }
  if (sf == ActrSlot::SF_NONE) return;
  for (ActrSlot* sl : slots) {
    sl->SetSlotFlag(sf);
    sl->val_type = ActrSlot::LITERAL;
  }
}

// Reports an unknown name and returns null, so the accessors built on it just test the pointer
// without an error of their own.
ActrSlot* ActrChunk::FindSlot(const taString& nm) {
  ActrSlot* sl = slots.FindName(nm);
  TestError_impl(!sl, "SetSlotVal", "slot named:", nm, "not found in chunk of type:",
                 chunk_type.ptr() ? chunk_type->name : taString("<no type set>"));
  return sl;
}

// Replaces whatever value is there, unlike ActrSlot::SetVal, which refuses a second one. The kind
// of value must already be LITERAL; it is not converted.
bool ActrChunk::SetSlotValLiteral(const taString& slot_name, const taString& value) {
  ActrSlot* sl = FindSlot(slot_name);
  if (!sl) return false;
  if (TestError_impl(sl->val_type == ActrSlot::CHUNK, "SetSlotVal", "slot is not a LITERAL")) return false;
  sl->val = value;
  return true;
}

bool ActrChunk::SetSlotValChunk(const taString& slot_name, ActrChunk* value) {
  ActrSlot* sl = FindSlot(slot_name);
  if (!sl) return false;
  if (TestError_impl(sl->val_type != ActrSlot::CHUNK, "SetSlotValChunk", "slot is not a CHUNK pointer")) return false;
  sl->val_chunk = value;
  return true;
}

// An empty Variant means no such slot, while a CHUNK slot without a chunk gives a Variant made
// from a null pointer.
Variant ActrChunk::GetSlotVal(const taString& slot_name) {
  ActrSlot* sl = FindSlot(slot_name);
  if (!sl) return Variant();
  if (sl->val_type == ActrSlot::CHUNK) return Variant(static_cast<taBase*>(sl->val_chunk.ptr()));
  return Variant(sl->val);
}

// An unknown slot, a CHUNK slot and an unset literal all give an empty string, so the result alone
// does not tell them apart; the first two are also reported.
taString ActrChunk::GetSlotValLiteral(const taString& slot_name) {
  ActrSlot* sl = FindSlot(slot_name);
  if (!sl) return taString();
  if (TestError_impl(sl->val_type == ActrSlot::CHUNK, "GetSlotValLiteral", "slot is not a LITERAL")) return taString();
  return sl->val;
}

ActrChunk* ActrChunk::GetSlotValChunk(const taString& slot_name) {
  ActrSlot* sl = FindSlot(slot_name);
  if (!sl) return nullptr;
  if (TestError_impl(sl->val_type != ActrSlot::CHUNK, "GetSlotValChunk", "slot is not a CHUNK pointer"))
    return nullptr;
  return sl->val_chunk.ptr();
}

ActrSlot* ActrChunk::NewSlot() { return slots.New(1); }

// The edit step follows at once so that the slots conform to the new type. With a null type,
// UpdateFromType leaves the slots as they are.
void ActrChunk::SetChunkType(ActrChunkType* type) {
  chunk_type = type;
  UpdateAfterEdit();
}

// The name is looked up in the model that owns this chunk. A chunk outside a model, or a name not
// found there, leaves the type unchanged.
void ActrChunk::SetChunkTypeName(const taString& type_name) {
  ActrModel* mod = static_cast<ActrModel*>(GetOwner(ActrModel::StatTypeDef()));
  if (!mod) return;
  if (ActrChunkType* ct = mod->FindChunkType(type_name)) SetChunkType(ct);
}

// For n = 3, a chunk of type count becomes count_3 and one without a type nil_type_3.
void ActrChunk::SetChunkDefName(int n) {
  if (chunk_type.ptr()) name = chunk_type->name + "_" + taString(n);
  else name = "nil_type_" + taString(n);
}

bool ActrChunk::InheritsFromCT(ActrChunkType* other) const {
  return chunk_type.ptr() && chunk_type->InheritsFromCT(other);
}

bool ActrChunk::InheritsFromCTName(const taString& type_name) const {
  return chunk_type.ptr() && chunk_type->InheritsFromCTName(type_name);
}

ActrChunkType* ActrChunk::CommonChunkType(ActrChunkType* other) {
  return chunk_type.ptr() ? chunk_type->CommonChunkType(other) : nullptr;
}

// the type both chunks share, or null (said when why_not) when either has none or they share none
ActrChunkType* ActrChunk::CommonTypeWith(ActrChunk* other, bool why_not, const char* mismatch) {
  // The other chunk must not be null here; both matching methods test that before they call.
  if (!chunk_type.ptr()) {
    if (why_not) taMisc::Info("chunk:", GetDisplayName(), "our chunk type is NULL -- must set chunk_type");
    return nullptr;
  }
  if (!other->chunk_type.ptr()) {
    if (why_not)
      taMisc::Info("for chunk:", GetDisplayName(), "comparison chunk type is NULL -- must set chunk_type",
                   other->GetDisplayName());
    return nullptr;
  }
  ActrChunkType* ct = chunk_type->CommonChunkType(other->chunk_type.ptr());
  if (!ct && why_not) taMisc::Info("chunk:", GetDisplayName(), mismatch);
  return ct;
}

// Compares just the slots of the common type: with a common type of 2 slots, chunks with 3 and 4
// slots are compared at positions 0 and 1. Matching stops at the first mismatch, and variables
// bound by earlier slots keep their values.
bool ActrChunk::MatchesProd(ActrProduction& prod, ActrChunk* other, bool exact, bool why_not) {
  if (!other) {
    if (why_not) taMisc::Info("chunk:", GetDisplayName(), "comparison chunk is null");
    return false;
  }
  ActrChunkType* ct = CommonTypeWith(other, why_not, "type mismatch");
  if (!ct) return false;
  for (int i = 0; i < ct->slots.size; ++i) {
    ActrSlot* mine = slots.SafeEl(i);
    if (!mine || i >= slots.size) return false;
    if (!mine->MatchesProd(prod, i < other->slots.size ? other->slots.FastEl(i) : nullptr, exact, why_not))
      return false;
  }
  return true;
}

bool ActrChunk::MatchesMem(ActrChunk* other, bool exact, bool why_not) {
  if (!other) return false;
  ActrChunkType* ct = CommonTypeWith(other, why_not, "type mismatch -- no common parent type");
  if (!ct) return false;
  const std::pair<const ActrChunk*, const ActrChunk*> key(this, other);
  // A pair already being compared further up is taken as equal for now; the outer comparison still
  // decides on the remaining slots. If a points at b and b at a, the second visit ends here.
  if (std::find(mem_cmp_stack.begin(), mem_cmp_stack.end(), key) != mem_cmp_stack.end()) return true;
  mem_cmp_stack.push_back(key);
  bool ok = true;
  for (int i = 0; i < ct->slots.size && ok; ++i) {
    // Leaves the loop instead of returning, so that the pop below still takes the pair off the
    // stack.
    if (i >= slots.size) { ok = false; break; }
    ActrSlot* os = i < other->slots.size ? other->slots.FastEl(i) : nullptr;
    ActrSlot* ms = slots.FastEl(i);
    // an empty slot (not nil) takes any value when not exact: the other slot need not be read
    if (!exact && os && ms->IsEmpty()) continue;
    ok = ms->MatchesMem(os, exact, why_not);
  }
  mem_cmp_stack.pop_back();
  return ok;
}

// Collects the probe's literals so that Matches can skip the general procedure. The stored
// pointers refer to strings inside the probe's slots, so the probe must outlive this object and
// its slots must not change meanwhile.
ActrMemProbe::ActrMemProbe(ActrChunk* probe) : probe_(probe) {
  if (!probe || !probe->chunk_type.ptr()) return;
  for (int i = 0; i < probe->slots.size; ++i) {
    const ActrSlot* ms = probe->slots.FastEl(i);
    // In a loose match an empty slot accepts anything, so there is nothing to check for it later.
    if (ms->IsEmpty()) continue;
    // A nil or chunk value needs the full rules, so direct_ is not set and Matches falls back to
    // MatchesMem.
    if (ms->val_type != ActrSlot::LITERAL || ms->IsNil()) return;
    lits_.emplace_back(i, &ms->val.str());
  }
  direct_ = true;
}

// Gives the answer of a loose MatchesMem without messages. A change to the matching rules there
// has to be repeated here.
bool ActrMemProbe::Matches(ActrChunk* ck) {
  if (!direct_) return probe_->MatchesMem(ck, false, false);
  if (!ck) return false;
  ActrChunkType* t = ck->chunk_type.ptr();
  if (!t) return false;
  // Remembers the common type for the last chunk type seen, so a run of chunks of one type
  // searches the type hierarchy once. The hierarchy must stay the same while the probe is in use.
  if (t != last_type_) {
    last_type_ = t;
    last_common_ = probe_->chunk_type->CommonChunkType(t);
  }
  if (!last_common_) return false;
  // every slot of the common type must be present on both sides, then (MatchesMem's cases
  // for a literal that is not nil) an empty chunk slot takes any value, a nil one none, a
  // literal must be equal and a chunk value must carry the literal as its name
  const int n = last_common_->slots.size;
  if (n > probe_->slots.size || n > ck->slots.size) return false;
  for (const auto& [i, val] : lits_) {
    // The literals were collected in slot order, so the first one past the common type ends the
    // check: with n = 2 and literals at 0, 1 and 3, the one at 3 is not compared.
    if (i >= n) break;
    const ActrSlot* os = ck->slots.FastEl(i);
    if (os->val_type == ActrSlot::LITERAL) {
      const std::string& ov = os->val.str();
      if (!ov.empty() && ov != *val) return false;
    } else {
      const ActrChunk* oc = os->val_chunk.ptr();
      if (oc && oc->name.str() != *val) return false;
    }
  }
  return true;
}

// Requires the very same type on both sides, not just a common parent, because values are copied
// by position. A null chunk or missing type returns false without a report.
bool ActrChunk::MergeVals(ActrChunk* other) {
  if (!other || !chunk_type.ptr() || !other->chunk_type.ptr()) return false;
  if (TestError_impl(chunk_type.ptr() != other->chunk_type.ptr(), "MergeVals", "chunk type mismatch")) return false;
  for (int i = 0; i < slots.size; ++i) {
    ActrSlot* os = other->slots.SafeEl(i);
    // Empty slots of the other chunk leave our value standing, but an explicit nil is a value and
    // overwrites it.
    if (i < other->slots.size && os && !os->IsEmpty()) slots.FastEl(i)->CopyValFrom(*os);
  }
  return true;
}

void ActrChunk::CopyName(ActrChunk* other) {
  if (other) name = other->name + "_0";
}

// Copies name, type and slots but leaves activation, timing and state flags alone. A chunk named
// goal gives goal_0.
void ActrChunk::CopyChunkData(ActrChunk* other) {
  if (!other) return;
  name = other->name + "_0";
  chunk_type = other->chunk_type.ptr();
  slots = other->slots;
  // Must come before UpdateFromType: a slot copied from a condition or action would still carry
  // COND or ACT and be held to LITERAL there.
  for (ActrSlot* sl : slots) sl->flags = ActrSlot::SF_NONE;
  UpdateFromType();
}

// Matches slots to the type by name, so values survive a reordering. With type slots a, b, c and
// our slots c, x, a, the first pass drops x; the second moves a to the front, inserts an empty b
// at 1 and finds c in place. Returns whether something changed, and does nothing without a type.
bool ActrChunk::UpdateFromType() {
  ActrChunkType* ct = chunk_type.ptr();
  if (!ct) return false;
  bool any = false;
  // Goes backwards so that a removal does not shift the slots still to be visited.
  for (int i = slots.size - 1; i >= 0; --i) {
    ActrSlot* sl = slots.FastEl(i);
    if (ActrSlotType* st = ct->slots.FindName(sl->name)) {
      if (sl->UpdateFromType(*st)) any = true;
    } else {
      slots.RemoveIdx(i);
      any = true;
    }
  }
  for (int j = 0; j < ct->slots.size; ++j) {
    ActrSlotType* st = ct->slots.FastEl(j);
    const int i = slots.FindNameIdx(st->name);
    if (i < 0) {
      ActrSlot* sl = new ActrSlot;
      // Enters the list before it is given its type, because the slot finds its condition or
      // action flag through its owners.
      slots.Insert(sl, j);
      sl->UpdateFromType(*st);
      any = true;
    } else if (i != j) {
      slots.MoveIdx(i, j);
      any = true;
    }
  }
  return any;
}

// Clears the memory state but not COND or ACT, which lie outside ALL_STATE_FLAGS: flags of 23
// become 16. The creation counts as one activation, and the values in act are left as they were.
void ActrChunk::InitChunk(float tm) {
  flags = (ChunkFlags)(flags & ~ALL_STATE_FLAGS);
  time.t_new = tm;
  time.n_act = 1.0f;
  time.t_act = -1.0f;
}

// Goes further than InitChunk: activation, type and slots are dropped as well. The name remains.
void ActrChunk::ResetChunk() {
  flags = (ChunkFlags)(flags & ~ALL_STATE_FLAGS);
  time.n_act = 1.0f;
  time.t_new = 0.0f;
  time.t_act = -1.0f;
  act.InitAct();
  chunk_type = nullptr;
  slots.Reset();
}

// Stores the base level in act.base and returns it. A decay of 1 or more would divide by zero or
// take the logarithm of a negative number, so it is refused.
float ActrChunk::ComputeBaseAct(float tm, float decay) {
  // the test first: the message's arguments are made only for a refusal
  if (decay >= 1.0f && TestError_impl(true, "ComputeBaseAct", "decay of", taString(decay),
                     "refused -- base-level decay must be below 1; the base level stays as it was"))
    return act.base;
  // No activations would mean the logarithm of 0, so the base level is set to 0 directly.
  if (time.n_act == 0.0f) {
    act.base = 0.0f;
  } else {
    // at least kMinAge old: at the moment of entry the equation would give +inf
    const float age = std::max(tm - time.t_new, kMinAge);
    // With n_act 2, decay 0.5, t_new 6 and tm 10, BaseLevel receives log 4, 0.5 and log 4,
    // provided kMinAge is below 4.
    act.base = BaseLevel(std::log(time.n_act / (1.0f - decay)), decay, std::log(age));
  }
  return act.base;
}

// Gives one line such as c1 ISA count ( a 1; b 2; ). The indent applies to the start; the slots
// follow with none.
taString& ActrChunk::Print(taString& out, int indent) const {
  out += taMisc::Indent(indent);
  out += name;
  if (chunk_type.ptr()) out += " ISA " + chunk_type->name;
  out += " (";
  for (ActrSlot* sl : slots) {
    out += " ";
    sl->Print(out, 0);
    out += ";";
  }
  out += " )";
  return out;
}

// The order of the tests is the priority: a chunk that is retrieved, eligible and recent gives 3,
// one that is eligible and recent gives 4.
int ActrChunk::GetSpecialState() const {
  if (HasChunkFlag(RETRIEVED)) return 3;
  if (HasChunkFlag(ELIGIBLE)) return 4;
  if (HasChunkFlag(RECENT)) return 1;
  return 0;
}

// The numbers given for the enums repeat those in the class, and the option strings refer to
// members by name, as in CONDSHOW_ON_val_type:CHUNK. Renaming a member or value means changing
// these strings too, since the compiler does not check them.
TA_TYPE_REG(ActrSlot, taOBase, "One slot in an ActR memory chunk", "EDIT_INLINE CAT_ActR SCOPE_ActrModel") {
  reg.Enum<ActrSlot::SlotFlags>("SlotFlags", {
      {"SF_NONE", 0, "no flags", "NO_BIT"},
      {"COND", 1, "this slot belongs in a condition of a production"},
      {"ACT", 2, "this slot belongs in an action of a production"},
  }, "BITS", "ActR slot flags");
  reg.Enum<ActrSlot::SlotValType>("SlotValType", {
      {"LITERAL", 0, "value is a literal value (string)"},
      {"CHUNK", 1, "value is a pointer to another chunk"},
  });
  reg.Member(&ActrSlot::name, "name", "READ_ONLY SHOW", "name of the slot, from the chunk type");
  reg.Member(&ActrSlot::flags, "flags", "READ_ONLY", "flags for this slot");
  reg.Member(&ActrSlot::val_type, "val_type", "CONDSHOW_OFF_flags:COND", "type of value in this slot");
  reg.Member(&ActrSlot::val_chunk, "val_chunk", "CONDSHOW_ON_val_type:CHUNK",
             "the value as a pointer to another chunk");
  reg.Member(&ActrSlot::val, "val", "CONDSHOW_ON_val_type:LITERAL",
             "the value as a literal; empty or nil means not set; in conditions =var names a variable and a "
             "trailing - negates the test");
  reg.Member(&ActrSlot::rel, "rel", "CONDSHOW_ON_flags:COND,ACT",
             "relation used to compare this value with a candidate chunk's slot");
  reg.Method(&ActrSlot::IsEmpty, "IsEmpty", "CAT_ActR", "the slot holds no value");
  reg.Method(&ActrSlot::IsNil, "IsNil", "CAT_ActR", "the slot holds the explicit value nil");
  reg.Method(&ActrSlot::GetVarName, "GetVarName", "CAT_ActR", "the variable name of a =var value");
  reg.Method(&ActrSlot::CopyValFromChunk, "CopyValFromChunk", "CAT_ActR", "set the chunk pointer value",
             {"chunk"});
  // The wrapper that tests for null is registered under the plain name, so scripts do not see the
  // suffix.
  reg.Method(&ActrSlot::CopyValFrom_Script, "CopyValFrom", "CAT_ActR",
             "copy the value of the other slot (of the same value type)", {"other"});
  reg.Method(&ActrSlot::MatchesProd_Script, "MatchesProd", "CAT_ActR",
             "this slot of a production's condition matches the other slot, binding the production's variables "
             "(why_not: say why not)", {"prod", "other", "exact", "why_not"});
  reg.Method(&ActrSlot::IsCond, "IsCond", "CAT_ActR", "the slot belongs in a condition of a production");
  reg.Method(&ActrSlot::IsAct, "IsAct", "CAT_ActR", "the slot belongs in an action of a production");
  reg.Method(&ActrSlot::IsCondAct, "IsCondAct", "CAT_ActR", "the slot belongs in a condition or an action");
  reg.Method(&ActrSlot::CondIsVar, "CondIsVar", "CAT_ActR", "the value is a variable (starts with =)");
  reg.Method(&ActrSlot::CondIsNeg, "CondIsNeg", "CAT_ActR", "the value is a negated variable (ends with -)");
  reg.Method(&ActrSlot::SetVal, "SetVal", "CAT_ActR", "set the literal value and its relation", {"value", "rel"});
  reg.Method(&ActrSlot::MatchesMem, "MatchesMem", "CAT_ActR",
             "this slot matches the other in declarative memory (why_not: say why not)", {"other", "exact", "why_not"});
  reg.Method(&ActrSlot::SetSlotFlag, "SetSlotFlag", "CAT_Flags", "set flag state on", {"flg"});
  reg.Method(&ActrSlot::ClearSlotFlag, "ClearSlotFlag", "CAT_Flags", "clear flag state (set off)", {"flg"});
  reg.Method(&ActrSlot::HasSlotFlag, "HasSlotFlag", "CAT_Flags", "check if flag is set", {"flg"});
  reg.Method(&ActrSlot::SetSlotFlagState, "SetSlotFlagState", "CAT_Flags", "set flag state according to on bool",
             {"flg", "on"});
  reg.Method(&ActrSlot::ToggleSlotFlag, "ToggleSlotFlag", "CAT_Flags", "toggle flag", {"flg"});
  RegRefMethod(reg, &ActrSlot::Print, "Print", "CAT_ActR", "append the slot's name and value to out", {"out", "indent"},
               {"0"});
}

TA_TYPE_REG(ActrSlot_List, taList<ActrSlot>, "list of ActR slots",
            "MEMB_HIDDEN_EDIT HIDDEN_INLINE NO_UPDATE_AFTER CAT_ActR") {}

TA_TYPE_REG(ActrActVals, taOBase, "actr activation values associated with a given chunk", "INLINE CAT_ActR") {
  reg.Member(&ActrActVals::act, "act", "", "overall chunk activation = base + spread + match + noise");
  reg.Member(&ActrActVals::base, "base", "", "base-level activation");
  reg.Member(&ActrActVals::spread, "spread", "", "spreading activation from chunks in active buffers");
  reg.Member(&ActrActVals::match, "match", "", "activation derived from partial matching");
  reg.Member(&ActrActVals::noise, "noise", "", "permanent noise established when the chunk was created");
  reg.Method(&ActrActVals::InitAct, "InitAct", "CAT_ActR", "set all activation values to 0");
  reg.Method(&ActrActVals::ComputeAct, "ComputeAct", "CAT_ActR", "compute the overall activation", {"inst_noise"});
}

TA_TYPE_REG(ActrActTimeVals, taOBase, "actr activation timing values associated with a given chunk",
            "INLINE CAT_ActR") {
  reg.Member(&ActrActTimeVals::n_act, "n_act", "", "number of times the chunk has been activated");
  reg.Member(&ActrActTimeVals::t_new, "t_new", "", "time when the chunk was created");
  reg.Member(&ActrActTimeVals::t_act, "t_act", "", "time when the chunk was last activated");
}

TA_TYPE_REG(ActrChunk, taNBase, "a single chunk of memory in ActR",
            "EDIT_INLINE CAT_ActR SCOPE_ActrModel DEF_CHILD_slots DEF_CHILDNAME_SlotVals") {
  // ALL_STATE_FLAGS is 7, the sum of RETRIEVED, ELIGIBLE and RECENT. A new memory-state flag has
  // to join it, or InitChunk and ResetChunk would leave it set.
  reg.Enum<ActrChunk::ChunkFlags>("ChunkFlags", {
      {"CF_NONE", 0, "no flags", "NO_BIT"},
      {"RETRIEVED", 1, "chunk was just retrieved on the last retrieval"},
      {"ELIGIBLE", 2, "chunk was eligible to be retrieved on the last retrieval"},
      {"RECENT", 4, "recently activated or retrieved -- has a finger of instantiation"},
      {"COND", 16, "lives in a condition of a production"},
      {"ACT", 32, "lives in an action of a production"},
      {"ALL_STATE_FLAGS", 7, "all the memory-state flags", "NO_BIT"},
  }, "BITS", "ActR chunk flags");
  reg.Member(&ActrChunk::chunk_type, "chunk_type", "", "type of this chunk -- the slots follow it");
  reg.Member(&ActrChunk::flags, "flags", "READ_ONLY SHOW CONDSHOW_OFF_flags:COND,ACT", "flags for this chunk");
  reg.Member(&ActrChunk::act, "act", "READ_ONLY SHOW CONDSHOW_OFF_flags:COND,ACT", "activation values");
  reg.Member(&ActrChunk::time, "time", "READ_ONLY SHOW CONDSHOW_OFF_flags:COND,ACT", "activation timing values");
  reg.Member(&ActrChunk::slots, "slots", "NO_EXPAND_ALL TREE_SHOW", "the slot values, in the chunk type's order");
  reg.Method(&ActrChunk::SetSlotValLiteral, "SetSlotValLiteral", "CAT_ActR", "set a literal slot value",
             {"slot_name", "value"});
  reg.Method(&ActrChunk::SetSlotVal, "SetSlotVal", "CAT_ActR", "set a literal slot value", {"slot_name", "value"});
  reg.Method(&ActrChunk::SetSlotValChunk, "SetSlotValChunk", "CAT_ActR", "set a chunk-pointer slot value",
             {"slot_name", "value"});
  reg.Method(&ActrChunk::GetSlotVal, "GetSlotVal", "CAT_ActR", "the value of a slot", {"slot_name"});
  reg.Method(&ActrChunk::GetSlotValLiteral, "GetSlotValLiteral", "CAT_ActR", "the literal value of a slot",
             {"slot_name"});
  reg.Method(&ActrChunk::GetSlotValChunk, "GetSlotValChunk", "CAT_ActR", "the chunk value of a slot",
             {"slot_name"});
  reg.Method(&ActrChunk::NewSlot, "NewSlot", "BUTTON CAT_ActR", "add a new slot");
  reg.Method(&ActrChunk::SetChunkType, "SetChunkType", "MENU MENU_ON_Actions CAT_ActR", "set the chunk type",
             {"type"});
  reg.Method(&ActrChunk::SetChunkTypeName, "SetChunkTypeName", "MENU MENU_ON_Actions CAT_ActR",
             "set the chunk type by name", {"type_name"});
  reg.Method(&ActrChunk::SetChunkDefName, "SetChunkDefName", "CAT_ActR",
             "name the chunk after its type and a number", {"n"});
  reg.Method(&ActrChunk::MergeVals, "MergeVals", "CAT_ActR", "merge the non-empty values of other into this chunk",
             {"other"});
  reg.Method(&ActrChunk::ComputeBaseAct, "ComputeBaseAct", "CAT_ActR", "compute the base-level activation",
             {"tm", "decay"});
  reg.Method(&ActrChunk::MatchesProd_Script, "MatchesProd", "CAT_ActR",
             "this chunk of a production's condition matches the other chunk, binding the production's variables "
             "(why_not: say why not)", {"prod", "other", "exact", "why_not"});
  reg.Method(&ActrChunk::FindSlot, "FindSlot", "CAT_ActR", "the slot of that name (an error when there is none)",
             {"name"});
  reg.Method(&ActrChunk::MatchesMem, "MatchesMem", "CAT_ActR",
             "this chunk matches the other in declarative memory (why_not: say why not)", {"other", "exact", "why_not"});
  reg.Method(&ActrChunk::CopyName, "CopyName", "CAT_ActR", "take the other's name followed by _0", {"other"});
  reg.Method(&ActrChunk::UpdateFromType, "UpdateFromType", "CAT_ActR", "make the slots conform to the chunk type");
  reg.Method(&ActrChunk::CommonChunkType, "CommonChunkType", "CAT_ActR",
             "the highest common chunk type of this chunk's type and other, null if unrelated", {"other"});
  reg.Method(&ActrChunk::CopyChunkData, "CopyChunkData", "CAT_ActR",
             "copy the run-time data of the other chunk: its name followed by _0, its type and its slots", {"other"});
  reg.Method(&ActrChunk::InheritsFromCT, "InheritsFromCT", "CAT_ActR", "this chunk's type is other or inherits from it",
             {"other"});
  reg.Method(&ActrChunk::InheritsFromCTName, "InheritsFromCTName", "CAT_ActR",
             "this chunk's type or an ancestor has that name", {"type_name"});
  reg.Method(&ActrChunk::ChunkActivated, "ChunkActivated", "CAT_ActR", "count one more activation of the chunk");
  reg.Method(&ActrChunk::InitChunk, "InitChunk", "CAT_ActR", "initialize the chunk as new at the given time", {"tm"});
  reg.Method(&ActrChunk::ResetChunk, "ResetChunk", "CAT_ActR", "reset the state, timing and activation of the chunk");
  reg.Method(&ActrChunk::GetSpecialState, "GetSpecialState", "CAT_ActR",
             "highlight state: 3 retrieved, 4 eligible, 1 recent, 0 none");
  reg.Method(&ActrChunk::SetChunkFlag, "SetChunkFlag", "CAT_Flags", "set flag state on", {"flg"});
  reg.Method(&ActrChunk::ClearChunkFlag, "ClearChunkFlag", "CAT_Flags", "clear flag state (set off)", {"flg"});
  reg.Method(&ActrChunk::HasChunkFlag, "HasChunkFlag", "CAT_Flags", "check if flag is set", {"flg"});
  reg.Method(&ActrChunk::SetChunkFlagState, "SetChunkFlagState", "CAT_Flags", "set flag state according to on bool",
             {"flg", "on"});
  reg.Method(&ActrChunk::ToggleChunkFlag, "ToggleChunkFlag", "CAT_Flags", "toggle flag", {"flg"});
  RegRefMethod(reg, &ActrChunk::Print, "Print", "CAT_ActR", "append the chunk's name, type and slots to out",
               {"out", "indent"}, {"0"});
}

// Appends a batch inside a single pair of StructUpdate calls. The list takes a reference to the
// chunks but does not become their owner, which is what ResetLinks looks for. The array must hold
// no null pointers.
void ActrChunk_List::LinkAll(ActrChunk* const* cks, int n) {
  if (n <= 0) return;
  StructUpdate(true);
  el_.insert(el_.end(), cks, cks + n);
  size = (int)el_.size();
  for (int i = 0; i < n; ++i) taBase::Ref(cks[i]);
  StructUpdate(false);
}

// Drops linked chunks in one go. If the list owns even one element, the general Reset does the
// work instead.
void ActrChunk_List::ResetLinks() {
  if (size == 0) return;
  for (taBase* el : el_)
    if (el->GetOwner() == this) {
      Reset();
      return;
    }
  StructUpdate(true);
  std::vector<taBase*> gone;
  // The list is emptied before the references are released, since a release can destroy a chunk
  // and code run by that must not find it here.
  gone.swap(el_);
  size = 0;
  for (taBase* el : gone) taBase::unRefDone(el);
  gone.clear();
  gone.swap(el_);   // the storage stays for the next links
  StructUpdate(false);
}

TA_TYPE_REG(ActrChunk_List, taList<ActrChunk>, "list of ActR chunks",
            "MEMB_HIDDEN_EDIT HIDDEN_INLINE NO_UPDATE_AFTER CAT_ActR") {}
