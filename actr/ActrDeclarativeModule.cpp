/*
 * Holds chunks in memory and answers retrieval requests, in simulated time. A request event
 * narrows memory through an index of types and slot values, tests the candidates, computes their
 * activations, picks one and schedules a completion or failure event to this same module; that
 * later event frees the module and, on success, fills the buffer. The index stores positions in
 * the active list, so it must be brought up to date before each use. The list of recently
 * retrieved chunks and the RECENT flag on those chunks describe the same fact and have to change
 * together.
 */
#include "ActrDeclarativeModule.h"

#include "ActrBuffer.h"
#include "ActrChunkType.h"
#include "ActrEvent.h"
#include "ActrModel.h"
#include "MTRnd.h"
#include "taMath_double.h"
#include "taMisc.h"
#include "TypeRegRef.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
void PutBytes(std::string& k, const void* p, size_t n) { k.append(static_cast<const char*>(p), n); }
// The length goes first so that neighbouring texts cannot run together: "ab" then "c" gives other
// bytes than "a" then "bc", though the joined letters are the same.
void PutText(std::string& k, const taString& s) {
  const uint32_t n = (uint32_t)s.length();
  PutBytes(k, &n, sizeof n);
  k.append(s.chars(), n);
}
// the text a slot holds for the index: a literal as it is, a chunk value by its name
bool SlotEmpty(const ActrSlot* sl) { return sl->IsEmpty(); }
// A slot of chunk type with no chunk set gives an empty text, so callers need no null test of
// their own.
taString SlotText(const ActrSlot* sl) {
  if (sl->val_type == ActrSlot::CHUNK) return sl->val_chunk.ptr() ? sl->val_chunk->name : taString();
  return sl->val;
}
// A null slot gives the key of an empty slot, which is how Candidates asks for the chunks that
// leave a slot empty. The slot's value type is not part of the key, so a literal "dog" and a chunk
// named "dog" share one posting list; the full match decides between them later.
std::string SlotKey(const ActrChunkType* ct, int slot, const ActrSlot* sl) {
  std::string k;
  PutBytes(k, &ct, sizeof ct);
  PutBytes(k, &slot, sizeof slot);
  if (!sl || SlotEmpty(sl)) {
    k.push_back('\0');   // empty: matches any value of a probe
  } else {
    k.push_back('\1');
    PutText(k, SlotText(sl));
  }
  return k;
}
// Has to build the same bytes as SlotKey does for a filled slot, marker byte included, or the
// lookups in Candidates find nothing.
std::string SlotValKey(const ActrChunkType* ct, int slot, const taString& val) {
  std::string k;
  PutBytes(k, &ct, sizeof ct);
  PutBytes(k, &slot, sizeof slot);
  k.push_back('\1');
  PutText(k, val);
  return k;
}
// type and every value: two chunks with the same key are equal, empty only where empty
std::string ContentKey(const ActrChunk* ck) {
  std::string k;
  const ActrChunkType* ct = ck->chunk_type.ptr();
  PutBytes(k, &ct, sizeof ct);
  for (const ActrSlot* sl : ck->slots) {
    // The tag keeps a literal apart from a chunk value of the same name, which SlotKey does not
    // do: here equal keys must mean equal content.
    k.push_back(sl->val_type == ActrSlot::CHUNK ? 'c' : 'l');
    PutText(k, SlotText(sl));
  }
  return k;
}
// Compares the slots as they are now, while a content key was taken when its chunk was indexed.
// Chunk values count as equal when they are the same object or have the same name, in line with
// the text used in the key.
bool SameContent(const ActrChunk* a, const ActrChunk* b) {
  if (a->chunk_type.ptr() != b->chunk_type.ptr() || a->slots.size != b->slots.size) return false;
  for (int i = 0; i < a->slots.size; ++i) {
    const ActrSlot* x = a->slots.FastEl(i);
    const ActrSlot* y = b->slots.FastEl(i);
    if (x->val_type != y->val_type) return false;
    if (x->val_type == ActrSlot::CHUNK) {
      if (x->val_chunk.ptr() != y->val_chunk.ptr() && SlotText(x) != SlotText(y)) return false;
    } else if (x->val != y->val) {
      return false;
    }
  }
  return true;
}
// One shared empty list, so that Postings can return a reference even when a key is absent.
const std::vector<int> kNoPositions;
// A copy of the links, which stays usable while the list itself is emptied and filled again, as
// UpdateFinsts does.
std::vector<ActrChunk*> AllOf(const ActrChunk_List& l) {
  std::vector<ActrChunk*> v;
  v.reserve(l.size);
  for (ActrChunk* ck : l) v.push_back(ck);
  return v;
}
// Looks up with find, since indexing the map would insert an empty list for every value a probe
// asks about.
const std::vector<int>& Postings(const std::unordered_map<std::string, std::vector<int>>& m, const std::string& k) {
  auto it = m.find(k);
  return it == m.end() ? kNoPositions : it->second;
}
}  // namespace

void ActrDeclarativeModule::Initialize() { trace_level = NO_TRACE; }

// The finst list, the eligible list and the last retrieved chunk are run state and are not copied.
// The index is dropped because it describes the chunks this module held before the copy; SyncIndex
// builds it again on the next use.
void ActrDeclarativeModule::Copy_(const ActrDeclarativeModule& cp) {
  trace_level = cp.trace_level;
  act = cp.act;
  ret = cp.ret;
  partial = cp.partial;
  assoc = cp.assoc;
  init_chunks = cp.init_chunks;
  active = cp.active;
  idx_.Clear();
}

// Without a model the time is 0, so chunks can still be added outside a running model.
float ActrDeclarativeModule::Now() const { return own_model_ ? own_model_->cur_time : 0.0f; }
bool ActrDeclarativeModule::SubSymbolic() const { return own_model_ && own_model_->params.enable_sub_symbolic; }

// The flags are set on each call, but act_total only when the buffer has just been made, so a
// value given later through SetParam survives another call.
void ActrDeclarativeModule::InitModule() {
  bool made = false;
  if (!FindMakeOwnBuffer("retrieval", made)) return;
  buffer->SetBufferFlag(ActrBuffer::STRICT_HARVEST);
  buffer->SetBufferFlag(ActrBuffer::DM_MERGE);
  if (made) buffer->act_total = 0.0f;
}

// Ends with memory holding only fresh copies of the initial chunks. The lists that link to chunks
// are emptied before the active list those chunks live in.
void ActrDeclarativeModule::Init() {
  inherited::Init();
  finsts.Reset();
  eligible.Reset();
  tmp_match.Reset();
  retrieved = nullptr;
  active.Reset();
  idx_.Clear();
  AddInitChunks();
}

// Repeats the resets of Init because it can also be called alone, from a script.
void ActrDeclarativeModule::AddInitChunks() {
  finsts.Reset();
  eligible.Reset();
  active.Reset();
  idx_.Clear();
  // Added without merging, so two equal initial chunks stay two separate chunks in memory.
  for (ActrChunk* ck : init_chunks) AddChunk(ck, false);
}

// ---------------------------------------------------------------- the index

void ActrDeclarativeModule::IndexChunk(ActrChunk* ck, int pos) {
  // Must be called with rising positions: each posting list then stays sorted, which the merging
  // in Candidates depends on. A chunk goes into one list by type, one per slot and one by content.
  ActrChunkType* ct = ck->chunk_type.ptr();
  idx_.by_type[ct].push_back(pos);
  for (int i = 0; i < ck->slots.size; ++i) idx_.by_slot[SlotKey(ct, i, ck->slots.FastEl(i))].push_back(pos);
  idx_.by_content[ContentKey(ck)].push_back(pos);
  // The count and the last chunk are the marks SyncIndex compares with the active list to see
  // whether the index still fits.
  idx_.n = pos + 1;
  idx_.last = ck;
}

void ActrDeclarativeModule::SyncIndex() {
  // additions here keep the index whole; a list changed from outside (an edit, a script)
  // is indexed again, from the start unless only appended to
  if (idx_.n == active.size && (idx_.n == 0 || active.FastEl(idx_.n - 1) == idx_.last)) return;
  // Starts over when the list got shorter or the last indexed chunk is no longer in its place.
  // Otherwise only the tail is added: with 5 chunks indexed and 7 in the list, just positions 5
  // and 6.
  if (idx_.n > active.size || (idx_.n > 0 && active.FastEl(idx_.n - 1) != idx_.last)) idx_.Clear();
  for (int i = idx_.n; i < active.size; ++i) IndexChunk(active.FastEl(i), i);
}

// Gives a superset of the matches, in memory order; the caller still has to test each one. A
// missing probe or a probe without a type gives no candidates.
void ActrDeclarativeModule::Candidates(ActrChunk* probe, std::vector<ActrChunk*>& out) {
  out.clear();
  if (!probe || !probe->chunk_type.ptr()) return;
  SyncIndex();
  // each posting list is in memory order and no position is in two of them: merging the
  // lists gives memory order without a sort
  thread_local std::vector<int> pos, merged;
  pos.clear();
  // Adds one sorted run to pos. The two vectors need no capture because they are thread_local, and
  // they keep their storage between calls.
  auto take = [](const std::vector<int>& run) {
    if (run.empty()) return;
    if (pos.empty()) {
      pos.assign(run.begin(), run.end());
      return;
    }
    // std::merge may not write over its own input, so the result goes into a second vector that is
    // then swapped in.
    merged.resize(pos.size() + run.size());
    std::merge(pos.begin(), pos.end(), run.begin(), run.end(), merged.begin());
    pos.swap(merged);
  };
  for (auto& tp : idx_.by_type) {
    // Chunks are grouped by their exact type, so each group is checked against the probe's type
    // once, and a group with no type in common is skipped whole.
    ActrChunkType* ct = probe->chunk_type->CommonChunkType(tp.first);
    if (!ct) continue;
    // the most selective of the probe's literal values; a chunk with that slot empty
    // matches the value too
    const std::vector<int>* best = &tp.second;
    const std::vector<int>* best_empty = nullptr;
    size_t best_n = tp.second.size();
    // Only slots of the common type are compared by index, and the smaller size keeps the index
    // inside the probe's own slots.
    const int n_slots = std::min(ct->slots.size, probe->slots.size);
    for (int i = 0; i < n_slots; ++i) {
      const ActrSlot* ps = probe->slots.FastEl(i);
      // Only a plain literal narrows the search. Chunk values, empty slots and nil are left to the
      // full match, which costs time but loses no candidate.
      if (ps->val_type != ActrSlot::LITERAL || ps->IsEmpty() || ps->IsNil()) continue;
      const std::vector<int>& v = Postings(idx_.by_slot, SlotValKey(tp.first, i, ps->val));
      const std::vector<int>& e = Postings(idx_.by_slot, SlotKey(tp.first, i, nullptr));
      // Chunks with the slot empty count as well, since they have to be tested too. With 100
      // chunks of the type, a slot with 30 equal and 5 empty costs 35 and another with 2 and 0
      // costs 2, so the second slot is used.
      if (v.size() + e.size() < best_n) {
        best = &v;
        best_empty = &e;
        best_n = v.size() + e.size();
      }
    }
    // A chunk has one key per slot, so it is in the value list or in the empty list, not in both,
    // and no candidate comes out twice.
    take(*best);
    if (best_empty) take(*best_empty);
  }
  out.reserve(pos.size());
  for (int p : pos) out.push_back(active.FastEl(p));
}

// ---------------------------------------------------------------- memory

bool ActrDeclarativeModule::AddChunk(ActrChunk* chunk, bool merge) {
  if (!chunk) return false;
  // The index has to cover the whole list before the lookup below, and also before IndexChunk adds
  // the next position at the end.
  SyncIndex();
  if (merge) {
    // a merge needs a chunk of the same type with equal values (empty only where empty):
    // a looser match would fold a partly empty chunk into a fuller one and lose its values
    tmp_match.Reset();
    for (int p : Postings(idx_.by_content, ContentKey(chunk))) {
      ActrChunk* m = active.FastEl(p);
      if (SameContent(chunk, m)) tmp_match.Link(m);
    }
    // Merges only into a single equal chunk. When memory already holds two or more equal ones,
    // none is strengthened and a further copy is added.
    if (tmp_match.size == 1) {
      tmp_match.FastEl(0)->time.n_act += 1.0f;
      tmp_match.Reset();
      return true;
    }
    tmp_match.Reset();
  }
  // Memory keeps its own copy, so the flags and times set below do not touch the caller's chunk.
  ActrChunk* ck = static_cast<ActrChunk*>(chunk->Clone());
  ck->CopyName(chunk);
  ck->ClearChunkFlag(ActrChunk::ALL_STATE_FLAGS);
  // The age used for base-level learning counts from this moment, and entry itself counts as the
  // first use. The -1 stands until UpdateFinsts records a retrieval time.
  ck->time.t_new = Now();
  ck->time.n_act = 1.0f;
  ck->time.t_act = -1.0f;
  active.Add(ck);
  // Drawn once per chunk, even when perm_noise is 0, so each added chunk advances the random
  // sequence.
  ck->act.noise = act.perm_noise * (float)taMath_double::gauss_dev();
  // With learning off this is the only place here where the base level is set, so a later change
  // of init reaches only chunks added after it. With learning on, BaseActFor works it out when
  // needed.
  if (!act.learn) ck->act.base = act.init;
  IndexChunk(ck, active.size - 1);
  // The result depends on merge. With merge, true means an equal chunk was strengthened and false
  // means a new one was added; without merge, an added chunk gives true.
  return !merge;
}

bool ActrDeclarativeModule::FindMatchingBasic_Script(ActrChunk* probe, ActrChunk_List* list, ActrChunk_List* matches) {
  if (TestError_impl(!list || !matches, "FindMatchingBasic", "needs the list to search and the list of matches")) return false;
  // The search empties matches before it walks list, so with one list for both there would be
  // nothing left to search.
  if (TestError_impl(list == matches, "FindMatchingBasic", "the matches go into a list of their own, not the one searched"))
    return false;
  return FindMatchingBasic(probe, *list, *matches);
}

// Tests each chunk in turn without the index, so it works on any list. The matches are links to
// the same chunks, and a null probe still leaves matches empty.
bool ActrDeclarativeModule::FindMatchingBasic(ActrChunk* probe, ActrChunk_List& list, ActrChunk_List& matches) {
  matches.Reset();
  if (!probe) return false;
  for (ActrChunk* ck : list) {
    if (probe->MatchesMem(ck, false, false)) matches.Link(ck);
  }
  return matches.size > 0;
}

// ---------------------------------------------------------------- activation

bool ActrDeclarativeModule::BaseActFor(const std::vector<ActrChunk*>& list) {
  // Returns false only when the decay is out of range; the base levels then stay as they were.
  if (!act.learn) return true;   // the base level stays the constant given on entry
  if (TestError_impl(act.decay >= 1.0f, "ComputeBaseAct", "base-level decay (bll) is", taString(act.decay),
                     "-- a decay of 1 or more leaves base levels undefined; set it below 1"))
    return false;
  // ActrChunk::ComputeBaseAct for each, with each logarithm taken once for a run of chunks
  // that share its argument (chunks entered together, or used as often)
  const float now = Now();
  const float decay = act.decay;
  // NaN equals nothing, itself included, so the first chunk always computes both logarithms. With
  // a decay of 0.5 and n_act 1, log_n is ln(1 / 0.5), about 0.69, and is reused until n_act
  // changes.
  float last_n = std::nanf(""), log_n = 0.0f, last_age = std::nanf(""), log_age = 0.0f;
  for (ActrChunk* ck : list) {
    const float n_act = ck->time.n_act;
    // A count of 0 has no finite logarithm, so the base level is set to 0 directly.
    if (n_act == 0.0f) {
      ck->act.base = 0.0f;
      continue;
    }
    // A chunk entered at the current time has an age of 0, which is raised to kMinAge before its
    // logarithm is taken.
    const float age = std::max(now - ck->time.t_new, ActrChunk::kMinAge);
    if (!(n_act == last_n)) {
      last_n = n_act;
      log_n = std::log(n_act / (1.0f - decay));
    }
    if (!(age == last_age)) {
      last_age = age;
      log_age = std::log(age);
    }
    ck->act.base = ActrChunk::BaseLevel(log_n, decay, log_age);
  }
  return true;
}

void ActrDeclarativeModule::TotalActFor(const std::vector<ActrChunk*>& list) {
  for (ActrChunk* ck : list) {
    // No random number is drawn when the noise is 0, so the random sequence does not advance for
    // these chunks.
    const float g = act.inst_noise != 0.0f ? act.inst_noise * (float)taMath_double::gauss_dev() : 0.0f;
    ck->act.ComputeAct(g);
  }
}

void ActrDeclarativeModule::ComputeActFor(const std::vector<ActrChunk*>& list) {
  // The base levels have to be current before the totals are formed from them in the last step.
  BaseActFor(list);
  ComputeSpreadAct();
  ComputePartialAct();
  TotalActFor(list);
}

void ActrDeclarativeModule::ComputeAct() {
  ComputeBaseAct();
  ComputeSpreadAct();
  ComputePartialAct();
  ComputeTotalAct();
}

void ActrDeclarativeModule::ComputeBaseAct() { BaseActFor(AllOf(active)); }

void ActrDeclarativeModule::ComputeSpreadAct() {
  TestError_impl(assoc.on, "ComputeSpreadAct",
                 "spreading activation computation not yet implemented -- please turn assoc.on to off for now");
}

void ActrDeclarativeModule::ComputePartialAct() {
  TestError_impl(partial.on, "ComputePartialAct",
                 "partial matching activation computation not yet implemented -- please turn partial.on to off for "
                 "now");
}

void ActrDeclarativeModule::ComputeTotalAct() { TotalActFor(AllOf(active)); }

// ---------------------------------------------------------------- retrieval

void ActrDeclarativeModule::ClearLastFlags() {
  const bool gui = own_model_ && own_model_->UpdateGui();
  auto clear = [gui](ActrChunk* ck) {
    if (!ck || !ck->HasChunkFlag((ActrChunk::ChunkFlags)(ActrChunk::RETRIEVED | ActrChunk::ELIGIBLE))) return;
    ck->ClearChunkFlag((ActrChunk::ChunkFlags)(ActrChunk::RETRIEVED | ActrChunk::ELIGIBLE));
    if (gui) ck->SigEmitUpdated();
  };
  for (ActrChunk* ck : eligible) clear(ck);
  // The retrieved chunk is cleared separately because RetrievedChunk takes it from the event, and
  // it need not be in the eligible list. If it was, its flags are already gone and no second
  // update signal is sent.
  clear(retrieved.ptr());
}

bool ActrDeclarativeModule::FindMatchingRetrieval(ActrChunk* probe, Recency recency) {
  // Has to come before the eligible list is emptied, as that list says which chunks carry flags
  // from the last retrieval.
  ClearLastFlags();
  eligible.ResetLinks();
  if (!probe) return false;
  // the lists of a retrieval keep their storage from one retrieval to the next
  thread_local std::vector<ActrChunk*> cands, matched;
  // A request for recent chunks walks the finst list alone and so takes its order. The opposite
  // request goes through the index and skips chunks by their RECENT flag.
  if (recency == RECENT) {
    cands.clear();
    for (ActrChunk* ck : finsts) cands.push_back(ck);
  } else {
    Candidates(probe, cands);
  }
  matched.clear();
  ActrMemProbe match(probe);
  for (ActrChunk* ck : cands) {
    if (recency == NOT_RECENT && ck->HasChunkFlag(ActrChunk::RECENT)) continue;
    if (match.Matches(ck)) matched.push_back(ck);
  }
  // activations of the matching chunks only (one noise draw each, in memory order)
  ComputeActFor(matched);
  const bool sub = SubSymbolic();
  size_t n = 0;
  for (ActrChunk* ck : matched) {
    // The threshold counts only with sub-symbolic computation on. With a threshold of 0.5, an
    // activation of 0.49 is dropped and 0.5 is kept.
    if (sub && ret.thresh > ck->act.act) continue;   // a chunk exactly at the threshold stays
    ck->SetChunkFlag(ActrChunk::ELIGIBLE);
    // Packs the kept chunks at the front of the same vector; the write position never passes the
    // one being read.
    matched[n++] = ck;
  }
  eligible.LinkAll(matched.data(), (int)n);
  return eligible.size > 0;
}

void ActrDeclarativeModule::ChooseFromEligible() {
  // With sub-symbolic computation off every chunk scores 0, so all of them tie and the choice is
  // left to the tie rule.
  const bool sub = SubSymbolic();
  float best = -1.0e6f;
  std::vector<int> ties;
  for (int i = 0; i < eligible.size; ++i) {
    const float v = sub ? eligible.FastEl(i)->act.act : 0.0f;
    // Activations of 1.2, 3.0 and 3.0 first give the ties {0}, then {1}, then {1, 2}. The model
    // picks among these; without a model the first one is taken.
    if (v > best) {
      ties.assign(1, i);
      best = v;
    } else if (v == best) {
      ties.push_back(i);
    }
  }
  retrieved = eligible.SafeEl(own_model_ ? own_model_->PickTie(ties) : (ties.empty() ? 0 : ties[0]));
}

void ActrDeclarativeModule::RemoveOldFinsts() {
  const float now = Now();
  std::vector<ActrChunk*> keep;
  bool changed = false;
  for (ActrChunk* ck : finsts) {
    // A finst of exactly finst_span still holds: with a span of 3 and a retrieval at 10, it stays
    // at time 13 and goes at any later time.
    if (now - ck->time.t_act > act.finst_span) {
      ck->ClearChunkFlag(ActrChunk::RECENT);
      changed = true;
    } else {
      keep.push_back(ck);
    }
  }
  if (changed) SetFinsts(keep);
}

// Takes a separate vector because the list is emptied first. The RECENT flags are left alone, so
// the caller must clear them on chunks it drops.
void ActrDeclarativeModule::SetFinsts(const std::vector<ActrChunk*>& list) {
  finsts.Reset();
  for (ActrChunk* ck : list) finsts.Link(ck);
}

void ActrDeclarativeModule::UpdateFinsts() {
  ActrChunk* ck = retrieved.ptr();
  // With no finsts allowed, the chunk gets neither the RECENT flag nor a new retrieval time.
  if (!ck || act.n_finst <= 0) return;
  const float now = Now();
  // a chunk that already holds a finst has it refreshed: it is never listed twice
  if (finsts.FindEl(ck) < 0) {
    if (finsts.size < act.n_finst) {
      finsts.Link(ck);
    } else {
      // the oldest finst goes (among equal ages the one nearest the end; when none is
      // older than now, the first)
      const int old = finsts.OldestActIdx(now);
      std::vector<ActrChunk*> list = AllOf(finsts);
      list[old]->ClearChunkFlag(ActrChunk::RECENT);
      list[old] = ck;
      SetFinsts(list);
    }
  }
  // Done for new and refreshed finsts alike, so the span starts again with each retrieval.
  ck->SetChunkFlag(ActrChunk::RECENT);
  ck->time.t_act = now;
}

void ActrDeclarativeModule::RetrievalRequest(ActrEvent& ev) {
  ActrModel* mod = own_model_;
  ActrChunk* probe = ev.chunk_arg.ptr();
  if (TestError_impl(!probe, "RetrievalRequest", "probe chunk is NULL")) return;
  if (!mod) return;
  if (IsBusy()) {
    // a new request interrupts the pending one: its completion is taken off the queue
    TestWarning_impl(true, "RetrievalRequest",
                     "a retrieval request was made while still busy retrieving previous request -- the new "
                     "request preempts the previous one, which is aborted");
    mod->LogEvent(-1.0f, "declarative", "ABORT_RETRIEVAL", "", "", "", 0.0f);
    // Goes from the end backwards, so removing an event does not shift those still to be looked
    // at. The request now being handled is kept, and so are events for other modules or with other
    // actions.
    for (int i = mod->events.size - 1; i >= mod->cur_event_idx; --i) {
      ActrEvent* pe = mod->events.FastEl(i);
      if (pe != &ev && pe->dst_module.ptr() == this &&
          (pe->action == "RETRIEVED_CHUNK" || pe->action == "RETRIEVAL_FAILURE"))
        mod->events.RemoveIdx(i);
    }
  }
  mod->LogEvent(-1.0f, "declarative", "START_RETRIEVAL", "", "", "", 0.0f);
  // An error left by an earlier failed retrieval ends when a new request starts.
  ClearModuleFlag(ERROR);
  SetModuleFlag(BUSY);
  ActrBuffer* buf = buffer.ptr();
  if (buf) {
    buf->SetReq();
    buf->ClearChunk();
  }
  // Expired finsts go first, or the recency test below would still count their chunks as recent.
  RemoveOldFinsts();
  Recency recency = NO_RECENCY;
  const taString key = "recently_retrieved ";
  if (ev.params.contains(key)) {
    const taString rest = ev.params.after(key);
    // "reset" forgets all recent retrievals and then searches without a recency test. Otherwise
    // "nil" or "false" asks for chunks not recently retrieved, and another value, such as "t", for
    // recent ones.
    if (rest.contains("reset")) {
      for (ActrChunk* ck : finsts) ck->ClearChunkFlag(ActrChunk::RECENT);
      finsts.Reset();
    } else if (!rest.contains("nil") && !rest.contains("false")) {
      recency = RECENT;
    } else {
      recency = NOT_RECENT;
    }
  }
  const bool sub = SubSymbolic();
  if (FindMatchingRetrieval(probe, recency)) {
    if (eligible.size == 1) retrieved = eligible.FastEl(0);
    else ChooseFromEligible();
    ActrChunk* ck = retrieved.ptr();
    // Without sub-symbolic computation the latency is 0, so the completion is scheduled with no
    // delay. The choice is already made here; only its effects wait for the event.
    const float lat = sub ? ret.GetRt(ck->act.act) : 0.0f;
    mod->ScheduleEvent(lat, ActrEvent::max_pri, this, this, buf, "RETRIEVED_CHUNK", ck->name, ev.act_arg.ptr(), ck);
  } else {
    retrieved = nullptr;
    // A failure takes as long as retrieving a chunk whose activation is exactly at the threshold.
    const float lat = sub ? ret.GetRt(ret.thresh) : 0.0f;
    mod->ScheduleEvent(lat, ActrEvent::max_pri, this, this, buf, "RETRIEVAL_FAILURE", "", ev.act_arg.ptr());
  }
}

void ActrDeclarativeModule::RetrievedChunk(ActrEvent& ev) {
  ActrChunk* ck = ev.chunk_arg.ptr();
  if (!ck) return;
  // Must be set before UpdateFinsts, which gives the finst to this member and not to the event's
  // chunk.
  retrieved = ck;
  ck->SetChunkFlag(ActrChunk::RETRIEVED);
  // Counts as one more use, which enters the base level at the next activation computation when
  // learning is on.
  ck->time.n_act += 1.0f;
  if (own_model_ && own_model_->UpdateGui()) ck->SigEmitUpdated();
  UpdateFinsts();
  // The buffer named in the event comes first; the module's own buffer serves events that name
  // none.
  ActrBuffer* buf = ev.dst_buffer.ptr() ? ev.dst_buffer.ptr() : buffer.ptr();
  if (buf) {
    buf->UpdateChunk(ck);
    buf->ClearReq();
  }
  ClearModuleFlag(BUSY);
}

// BUSY gives way to ERROR, so a production can tell a failed retrieval from one still running. The
// error stays until the next request clears it.
void ActrDeclarativeModule::RetrievalFailure(ActrEvent& ev) {
  ClearModuleFlag(BUSY);
  SetModuleFlag(ERROR);
  ActrBuffer* buf = ev.dst_buffer.ptr() ? ev.dst_buffer.ptr() : buffer.ptr();
  if (buf) buf->ClearReq();
}

void ActrDeclarativeModule::ProcessEvent(ActrEvent& ev) {
  // These action names must stay the same as those RetrievalRequest schedules and those it looks
  // for when it aborts a pending retrieval.
  if (ev.action == "MODULE_REQUEST") RetrievalRequest(ev);
  else if (ev.action == "RETRIEVED_CHUNK") RetrievedChunk(ev);
  else if (ev.action == "RETRIEVAL_FAILURE") RetrievalFailure(ev);
  else ProcessEvent_std(ev);
}

// Returns true when the name is known, even if the value was refused, and false for an unknown
// name. "retrieval_activation" counts as known only when there is a buffer to hold it.
bool ActrDeclarativeModule::SetParam(const taString& nm, Variant par1, Variant par2) {
  if (nm == "retrieval_activation" && buffer.ptr()) {
    buffer->act_total = (float)par1.toDouble();
    return true;
  }
  if (nm == "bll") {
    // Switching learning off leaves the decay as it was.
    if (!par1.toBool()) {
      act.learn = false;
      return true;
    }
    const float d = (float)par1.toDouble();
    // 1 divides by zero in the base-level equation, more gives logarithms of negatives
    if (TestError_impl(d >= 1.0f, "SetParam", "bll (base-level decay) of", par1.toString(),
                       "refused -- the decay must be below 1; base-level learning left as it was"))
      return true;
    act.learn = true;
    act.decay = d;
    return true;
  }
  if (nm == "ans") act.inst_noise = (float)par1.toDouble();
  else if (nm == "pas") act.perm_noise = (float)par1.toDouble();
  else if (nm == "blc") act.init = (float)par1.toDouble();
  else if (nm == "declarative_num_finsts") act.n_finst = par1.toInt();
  else if (nm == "declarative_finst_span") act.finst_span = (float)par1.toDouble();
  else if (nm == "rt") ret.thresh = (float)par1.toDouble();
  else if (nm == "le") ret.time_pow = (float)par1.toDouble();
  else if (nm == "lf") ret.time_gain = (float)par1.toDouble();
  else if (nm == "mp") {
    // One value serves as switch and amount: a false value turns partial matching off and keeps
    // the last penalty, another turns it on and sets the penalty. "mas" below works the same way.
    partial.on = par1.toBool();
    if (partial.on) partial.mismatch_p = (float)par1.toDouble();
  } else if (nm == "md") partial.max_diff = (float)par1.toDouble();
  else if (nm == "ms") partial.max_sim = (float)par1.toDouble();
  else if (nm == "mas") {
    assoc.on = par1.toBool();
    if (assoc.on) assoc.max_str = (float)par1.toDouble();
  } else if (nm == "nsji") assoc.neg_ok = par1.toBool();
  else if (nm == "act" || nm == "sact") trace_level = par1.toString() == "low" ? TRACE_MATCH : TRACE_ALL;
  else return false;
  return true;
}

TA_TYPE_REG(ActrActParams, taOBase, "declarative base-level activation parameters", "INLINE NO_UPDATE_AFTER CAT_ActR") {
  reg.Member(&ActrActParams::learn, "learn", "",
             ":bll not nil -- base-level learning; off means the base level is the constant init");
  // The maximum of 0.999 goes with the limit that SetParam and BaseActFor apply, where a decay of
  // 1 or more is an error.
  reg.Member(&ActrActParams::decay, "decay", "CONDSHOW_ON_learn MAX_0.999",
             ":bll -- decay of base-level learning (below 1)");
  reg.Member(&ActrActParams::inst_noise, "inst_noise", "", ":ans -- instantaneous noise scale");
  reg.Member(&ActrActParams::perm_noise, "perm_noise", "",
             ":pas -- permanent noise scale, applied once when a chunk enters memory");
  reg.Member(&ActrActParams::init, "init", "", ":blc -- initial base level when not learning");
  reg.Member(&ActrActParams::n_finst, "n_finst", "", ":declarative-num-finsts -- number of fingers of instantiation");
  reg.Member(&ActrActParams::finst_span, "finst_span", "",
             ":declarative-finst-span -- how long a finger of instantiation lasts, in seconds");
}

TA_TYPE_REG(ActrRetrievalParams, taOBase, "declarative retrieval parameters", "INLINE NO_UPDATE_AFTER CAT_ActR") {
  reg.Member(&ActrRetrievalParams::thresh, "thresh", "", ":rt -- retrieval threshold: least activation retrieved");
  reg.Member(&ActrRetrievalParams::time_pow, "time_pow", "", ":le -- latency exponent");
  reg.Member(&ActrRetrievalParams::time_gain, "time_gain", "", ":lf -- latency factor");
  reg.Method(&ActrRetrievalParams::GetRt, "GetRt", "CAT_ActR", "retrieval latency for an activation", {"act"});
}

TA_TYPE_REG(ActrPartialParams, taOBase, "declarative partial matching parameters", "INLINE NO_UPDATE_AFTER CAT_ActR") {
  reg.Member(&ActrPartialParams::on, "on", "", "partial matching enabled");
  reg.Member(&ActrPartialParams::mismatch_p, "mismatch_p", "CONDSHOW_ON_on", ":mp -- mismatch penalty");
  reg.Member(&ActrPartialParams::max_diff, "max_diff", "CONDSHOW_ON_on",
             ":md -- maximum difference between two chunks");
  reg.Member(&ActrPartialParams::max_sim, "max_sim", "CONDSHOW_ON_on",
             ":ms -- maximum similarity, that of a chunk with itself");
}

TA_TYPE_REG(ActrAssocParams, taOBase, "declarative associative strength parameters", "INLINE NO_UPDATE_AFTER CAT_ActR") {
  reg.Member(&ActrAssocParams::on, "on", "", "spreading activation through associative strengths enabled");
  reg.Member(&ActrAssocParams::max_str, "max_str", "CONDSHOW_ON_on", ":mas -- maximum associative strength");
  reg.Member(&ActrAssocParams::neg_ok, "neg_ok", "CONDSHOW_ON_on", ":nsji -- negative associative strengths allowed");
}

TA_TYPE_REG(ActrDeclarativeModule, ActrModule, "declarative memory module", "CAT_ActR SCOPE_ActrModel") {
  // The numbers are written out by hand, so they must be changed along with the enums they
  // describe.
  reg.Enum<ActrDeclarativeModule::TraceLevel>("TraceLevel", {
      {"NO_TRACE", 0, "no special trace -- only the chunk finally selected"},
      {"TRACE_ALL", 1, "trace the activation computation in full detail"},
      {"TRACE_MATCH", 2, "trace only the activation details of the matching chunks"},
  });
  reg.Enum<ActrDeclarativeModule::Recency>("Recency", {
      {"NO_RECENCY", 0, "no recency constraint"},
      {"RECENT", 1, "only among recently retrieved chunks (in the finst list)"},
      {"NOT_RECENT", 2, "only among chunks not in the finst list"},
  });
  reg.Member(&ActrDeclarativeModule::trace_level, "trace_level", "",
             "how much detail to give on the activation and retrieval process");
  reg.Member(&ActrDeclarativeModule::act, "act", "",
             "base-level activation parameters -- used only with sub-symbolic computation on (esc)");
  reg.Member(&ActrDeclarativeModule::ret, "ret", "",
             "retrieval parameters -- used only with sub-symbolic computation on (esc)");
  reg.Member(&ActrDeclarativeModule::partial, "partial", "", "partial matching parameters");
  reg.Member(&ActrDeclarativeModule::assoc, "assoc", "", "associative strength parameters");
  reg.Member(&ActrDeclarativeModule::init_chunks, "init_chunks", "",
             "initial chunks to start pre-loaded into declarative memory");
  reg.Member(&ActrDeclarativeModule::active, "active", "NO_EXPAND_ALL", "the chunks now in declarative memory");
  // This and the next three lists and links are marked NO_SAVE: they are state of a run, which
  // Init clears. The active list above has no such mark.
  reg.Member(&ActrDeclarativeModule::finsts, "finsts", "HIDDEN NO_SAVE",
             "the chunks that hold a declarative finger of instantiation");
  reg.Member(&ActrDeclarativeModule::eligible, "eligible", "HIDDEN NO_SAVE",
             "the chunks eligible for the current retrieval");
  reg.Member(&ActrDeclarativeModule::tmp_match, "tmp_match", "HIDDEN NO_SAVE",
             "chunks found by the duplicate test of AddChunk");
  reg.Member(&ActrDeclarativeModule::retrieved, "retrieved", "HIDDEN NO_SAVE", "the chunk chosen by the last retrieval");
  reg.Method(&ActrDeclarativeModule::AddInitChunks, "AddInitChunks", "CAT_ActR",
             "add the initial chunks to memory");
  reg.Method(&ActrDeclarativeModule::ComputeAct, "ComputeAct", "CAT_ActR", "compute the activation of every chunk");
  reg.Method(&ActrDeclarativeModule::ComputeBaseAct, "ComputeBaseAct", "CAT_ActR",
             "compute the base-level activation of every chunk");
  reg.Method(&ActrDeclarativeModule::ComputeSpreadAct, "ComputeSpreadAct", "CAT_ActR",
             "compute the spreading activation of every chunk");
  reg.Method(&ActrDeclarativeModule::ComputePartialAct, "ComputePartialAct", "CAT_ActR",
             "compute the partial-matching activation of every chunk");
  reg.Method(&ActrDeclarativeModule::ComputeTotalAct, "ComputeTotalAct", "CAT_ActR",
             "compute the total activation of every chunk: spread + base + match + noise");
  reg.Method(&ActrDeclarativeModule::ChooseFromEligible, "ChooseFromEligible", "CAT_ActR",
             "choose the retrieved chunk among the eligible ones");
  reg.Method(&ActrDeclarativeModule::RemoveOldFinsts, "RemoveOldFinsts", "CAT_ActR",
             "remove the fingers of instantiation older than finst_span");
  reg.Method(&ActrDeclarativeModule::UpdateFinsts, "UpdateFinsts", "CAT_ActR",
             "give the retrieved chunk a finger of instantiation");
  reg.Method(&ActrDeclarativeModule::RetrievalRequest_Script, "RetrievalRequest", "CAT_ActR",
             "process a retrieval request event", {"event"});
  // This and the next method take the event by reference, so they are registered through
  // RegRefMethod and not through reg.Method.
  RegRefMethod(reg, &ActrDeclarativeModule::RetrievedChunk, "RetrievedChunk", "CAT_ActR",
               "complete a retrieval with the event's chunk: it goes into the buffer, the module is free again", {"event"});
  RegRefMethod(reg, &ActrDeclarativeModule::RetrievalFailure, "RetrievalFailure", "CAT_ActR",
               "complete a retrieval that found nothing: the module is free again, in its error state", {"event"});
  reg.Method(&ActrDeclarativeModule::FindMatchingBasic_Script, "FindMatchingBasic", "CAT_ActR",
             "link the chunks of list that match the probe into matches (emptied first)", {"probe", "list", "matches"});
  reg.Method(&ActrDeclarativeModule::FindMatchingRetrieval, "FindMatchingRetrieval", "CAT_ActR",
             "find the chunks in memory that match the probe, with the recency test given; they go into eligible",
             {"probe", "recency"});
  // The last list gives merge a default of true, so a script that passes only a chunk strengthens
  // an equal one where it can.
  reg.Method(&ActrDeclarativeModule::AddChunk, "AddChunk", "CAT_ActR",
             "add a chunk to memory; with merge, an equal chunk already there is strengthened instead",
             {"chunk", "merge"}, {"true"});
}
