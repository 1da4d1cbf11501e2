/*
 * Holds the chunk that a module shows to the productions, and keeps the FULL flag in step with the
 * list of active chunks. New content enters through SetChunk or UpdateChunk, which store copies
 * made by NewCopy, and leaves through ClearChunk_impl, which can first hand the chunk to
 * declarative memory. The rule throughout is at most one chunk per buffer: a new one goes in only
 * after the old one is gone. Queries about state are passed on to the owning module.
 */
#include "ActrBuffer.h"

#include "ActrBuffer_List.h"
#include "ActrChunk.h"
#include "ActrModel.h"
#include "ActrModule.h"
#include "String_Array.h"

// STD_FLAGS is 12, that is STRICT_HARVEST (4) plus DM_MERGE (8): a new buffer is empty, is cleared
// when harvested, and merges what it clears.
void ActrBuffer::Initialize() {
  flags = STD_FLAGS;
  act_total = 0.0f;
}

void ActrBuffer::InitLinks() {
  inherited::InitLinks();
  module.Init(this);
}

void ActrBuffer::CutLinks() {
  module.CutLinks();
  active.Reset();
  inherited::CutLinks();
}

void ActrBuffer::Copy_(const ActrBuffer& cp) {
  desc = cp.desc;
  flags = cp.flags;
  active = cp.active;
  module = cp.module;
  act_total = cp.act_total;
}

// Empties the buffer for a new run without merging the chunk into declarative memory, unlike
// ClearChunk. Only the state flags FULL and REQ are cleared; the settings STRICT_HARVEST and
// DM_MERGE survive.
void ActrBuffer::Init() {
  active.Reset();
  ClearBufferFlag(FULL);
  ClearBufferFlag(REQ);
}

// Recomputes FULL from the list, for use when active was changed without going through the methods
// here, which set the flag themselves.
void ActrBuffer::UpdateState() { SetBufferFlagState(FULL, active.size == 1); }

// Returns true only if a chunk was really cleared. Without STRICT_HARVEST the chunk stays, and
// false is then no error.
bool ActrBuffer::HarvestChunk() {
  if (HasBufferFlag(STRICT_HARVEST)) return ClearChunk();
  return false;
}

bool ActrBuffer::ClearChunk() { return ClearChunk_impl(HasBufferFlag(DM_MERGE)); }

// Returns false both when there was nothing to clear and when the merge was impossible, so callers
// that need an empty buffer test active.size afterwards. REQ is left untouched.
bool ActrBuffer::ClearChunk_impl(bool dm_merge) {
  if (active.size == 0 || !active.FastEl(0)) return false;
  if (dm_merge) {
    ActrModule* dm = DeclarativeModule();
    // Leaving before the reset keeps the chunk in the buffer; otherwise it would be lost without
    // having reached memory.
    if (TestError_impl(!dm, "ClearChunk", "no declarative module!")) return false;
    // The chunk must be handed over while it is still in the list, so this comes before the reset.
    dm->AddChunk(active.FastEl(0), true);
  }
  active.Reset();
  ClearBufferFlag(FULL);
  return true;
}

// The buffer keeps its own copy, so later changes to it don't reach the source chunk. The name is
// copied in a separate step. It adds to the list without emptying it, so the caller must have made
// room first.
ActrChunk* ActrBuffer::NewCopy(ActrChunk* chunk) {
  ActrChunk* ck = active.New(1);
  ck->CopyFrom(chunk);
  ck->CopyName(chunk);
  SetBufferFlag(FULL);
  return ck;
}

ActrChunk* ActrBuffer::SetChunk(ActrChunk* chunk) {
  if (TestError_impl(!chunk, "SetChunk", "called with null chunk!")) return nullptr;
  if (IsFull()) ClearChunk();
  // a clear that failed (no memory to merge into) keeps the old chunk: the new one is not
  // set, so the buffer never holds two chunks and nothing is lost unreported
  if (active.size > 0) return nullptr;
  return NewCopy(chunk);
}

// An empty buffer takes a copy of the chunk, a chunk of the same type is merged into the current
// one, and one of another type replaces it with a warning. Returns the chunk now in the buffer, or
// null if nothing was set.
ActrChunk* ActrBuffer::UpdateChunk(ActrChunk* chunk) {
  if (TestError_impl(!chunk, "UpdateChunk", "called with null chunk!")) return nullptr;
  if (IsFull()) {
    ActrChunk* cur = CurChunk();
    // Types are compared by identity, so two separate type objects count as different even if
    // their slots are alike.
    if (chunk->chunk_type.ptr() != cur->chunk_type.ptr()) {
      TestWarning_impl(true, "UpdateChunk", "new chunk type is not same as current, replacing old with new");
      ClearChunk();
      if (active.size > 0) return nullptr;   // as in SetChunk: the old chunk could not go
      return NewCopy(chunk);
    }
    // Changes the current chunk in place, so pointers to it stay valid and nothing goes to
    // declarative memory.
    cur->MergeVals(chunk);
    SetBufferFlag(FULL);
    return cur;
  }
  return NewCopy(chunk);
}

// A query without ";" goes to the module as it is. Otherwise each piece is asked in turn and the
// first that fails decides the result: "state free; buffer empty" asks "state free" and then, only
// if that holds, "buffer empty". Without a module no query matches.
bool ActrBuffer::QueryMatches(const taString& query, bool why_not) {
  ActrModule* mod = module.ptr();
  if (!mod) return false;
  if (!query.contains(';')) return mod->ProcessQuery(this, query, why_not);
  String_Array qs;
  qs.FmDelimString(query, ";");
  for (int i = 0; i < qs.size; ++i) {
    const taString q = qs[i].trim();   // the queries are joined by "; "
    // Empty pieces, such as the one after a trailing ";", set no condition and are skipped.
    if (q.empty()) continue;
    if (!mod->ProcessQuery(this, q, why_not)) return false;
  }
  return true;
}

TA_TYPE_REG(ActrBuffer, ActrNBase, "a named buffer in ActR -- holds active chunk(s)", "CAT_ActR SCOPE_ActrModel") {
  // The values must match the enum in the class. STD_FLAGS is marked NO_BIT because it combines
  // two flags and is not a bit of its own.
  reg.Enum<ActrBuffer::BufferFlags>("BufferFlags", {
      {"BF_NONE", 0, "no flags", "NO_BIT"},
      {"FULL", 1, "buffer is full (else empty)"},
      {"REQ", 2, "buffer has been requested (else unrequested)"},
      {"STRICT_HARVEST", 4, "when a production matches against the chunk in this buffer, it is harvested"},
      {"DM_MERGE", 8, "a chunk cleared by harvesting or an explicit clear is merged into declarative memory"},
      {"STD_FLAGS", 12, "standard buffer flags", "NO_BIT"},
  }, "BITS", "ActR buffer flags");
  reg.Member(&ActrBuffer::desc, "desc", "EDIT_DIALOG HIDDEN_INLINE", "description of this buffer");
  reg.Member(&ActrBuffer::flags, "flags", "", "current state of the buffer");
  reg.Member(&ActrBuffer::active, "active", "", "the active chunk(s) in the buffer");
  reg.Member(&ActrBuffer::module, "module", "", "the module that this buffer belongs to");
  reg.Member(&ActrBuffer::act_total, "act_total", "",
             "total activation that this buffer can contribute (source strength of spreading activation)");
  reg.Method(&ActrBuffer::CurChunk, "CurChunk", "CAT_ActR", "the current chunk in the buffer, or null");
  reg.Method(&ActrBuffer::IsFull, "IsFull", "CAT_ActR", "the buffer is full");
  reg.Method(&ActrBuffer::IsEmpty, "IsEmpty", "CAT_ActR", "the buffer is empty");
  reg.Method(&ActrBuffer::IsReq, "IsReq", "CAT_ActR", "the buffer has a request pending (REQ is set)");
  reg.Method(&ActrBuffer::IsUnReq, "IsUnReq", "CAT_ActR", "the buffer has no request pending (REQ is clear)");
  reg.Method(&ActrBuffer::SetReq, "SetReq", "CAT_ActR", "set the REQ flag: a request is pending");
  reg.Method(&ActrBuffer::ClearReq, "ClearReq", "CAT_ActR", "clear the REQ flag: no request is pending");
  reg.Method(&ActrBuffer::ClearChunk, "ClearChunk", "CAT_ActR",
             "clear the chunk, merging it into declarative memory under DM_MERGE");
  reg.Method(&ActrBuffer::SetChunk, "SetChunk", "CAT_ActR", "set the buffer to a copy of the chunk", {"chunk"});
  reg.Method(&ActrBuffer::UpdateChunk, "UpdateChunk", "CAT_ActR", "update the buffer's chunk from a new chunk",
             {"chunk"});
  reg.Method(&ActrBuffer::QueryMatches, "QueryMatches", "CAT_ActR",
             "whether the buffer's state matches the query (pieces joined by ; must all hold)",
             {"query", "why_not"}, {"false"});
  reg.Method(&ActrBuffer::Init, "Init", "CAT_ActR", "initialize the buffer at the start of a run");
  reg.Method(&ActrBuffer::SetBufferFlag, "SetBufferFlag", "CAT_Flags", "set flag state on", {"flg"});
  reg.Method(&ActrBuffer::ClearBufferFlag, "ClearBufferFlag", "CAT_Flags", "clear flag state (set off)", {"flg"});
  reg.Method(&ActrBuffer::HasBufferFlag, "HasBufferFlag", "CAT_Flags", "check if flag is set", {"flg"});
  reg.Method(&ActrBuffer::SetBufferFlagState, "SetBufferFlagState", "CAT_Flags", "set flag state according to on bool",
             {"flg", "on"});
  reg.Method(&ActrBuffer::ToggleBufferFlag, "ToggleBufferFlag", "CAT_Flags", "toggle flag", {"flg"});
  reg.Method(&ActrBuffer::HarvestChunk, "HarvestChunk", "CAT_ActR",
             "harvest the chunk after a production matched it: cleared only under STRICT_HARVEST");
  // Called from a script without an argument, this form merges whatever the DM_MERGE flag says,
  // while ClearChunk follows the flag.
  reg.Method(&ActrBuffer::ClearChunk_impl, "ClearChunk_impl", "CAT_ActR",
             "clear the buffer's chunk, merging it into declarative memory when dm_merge is on", {"dm_merge"}, {"true"});
  reg.Method(&ActrBuffer::UpdateState, "UpdateState", "CAT_ActR", "set the FULL flag from the buffer's contents");
}

TA_TYPE_REG(ActrBuffer_List, taList<ActrBuffer>, "list of ActR buffers",
            "MEMB_HIDDEN_EDIT HIDDEN_INLINE NO_UPDATE_AFTER CAT_ActR") {}
