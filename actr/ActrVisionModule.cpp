/*
 * Simulates the vision of an ACT-R model: finding a location on a simulated screen, shifting
 * attention to it and delivering the object found there. Requests arrive in ProcessEvent and pass
 * through VisionRequest to a handler picked by buffer and chunk type. A search collects matches
 * from visicon in eligible and leaves one in found; an attention shift follows a location's object
 * pointer and ends when a delayed Encoding_complete event returns. Results reach the buffers
 * through scheduled SET_BUFFER_CHUNK events. The module flags, attended, found and finsts carry
 * state between requests, and InitModule must have made the buffers and chunk types first.
 */
#include "ActrVisionModule.h"

#include "ActrBuffer.h"
#include "ActrChunk.h"
#include "ActrEvent.h"
#include "ActrModel.h"
#include "MTRnd.h"
#include "String_Array.h"
#include "taMath_float.h"
#include "taMisc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

void ActrVisionModule::Initialize() {
  center.Set(0.0f, 0.0f);
}

void ActrVisionModule::InitLinks() {
  inherited::InitLinks();
  location_buffer.Init(this);
}

// The references to chunks and the two lists that link them are dropped before the base class cuts
// its own links.
void ActrVisionModule::CutLinks() {
  tracking = nullptr;
  attended = nullptr;
  found = nullptr;
  eligible.Reset();
  finsts.Reset();
  location_buffer.CutLinks();
  inherited::CutLinks();
}

// Copies the parameters, the buffer reference and the screen contents. The state of a run
// (attended, found, tracking, finsts, eligible, last_cmd) is left out, since it refers to the
// chunks of the module copied from.
void ActrVisionModule::Copy_(const ActrVisionModule& cp) {
  params = cp.params;
  attn = cp.attn;
  location_buffer = cp.location_buffer;
  visicon = cp.visicon;
  objects = cp.objects;
  center = cp.center;
}

// Model time in seconds, the clock for finst ages and onset ages. Without a model it is 0, so code
// that compares times still runs.
float ActrVisionModule::Now() const { return own_model_ ? own_model_->cur_time : 0.0f; }

void ActrVisionModule::Log(const char* action, const taString& target, const taString& prms) {
  if (own_model_) own_model_->LogEvent(-1.0f, "vision", action, target, prms, "", 0.0f);
}

// Does nothing once buffer is set, so calling it again does not repeat the definitions. The order
// below matters: buffers, then chunk types with parents before children, then the slots that point
// at other types, then the chunks made from those types.
void ActrVisionModule::InitModule() {
  if (buffer.ptr() || !own_model_) return;
  ActrModel* mod = own_model_;
  bool made = false;
  if (!FindMakeOwnBuffer("visual", made)) return;
  buffer->SetBufferFlag(ActrBuffer::STRICT_HARVEST);
  buffer->SetBufferFlag(ActrBuffer::DM_MERGE);
  // The activation is set to 0 just for a buffer made here; one that was already in the model
  // keeps the value it has, which may have come from SetParam.
  if (made) buffer->act_total = 0.0f;
  // FindMakeNameType reports through this flag, so it is reset to keep the result for the visual
  // buffer from being read as one for visual_location.
  made = false;
  ActrBuffer* lb = static_cast<ActrBuffer*>(mod->buffers.FindMakeNameType("visual_location", nullptr, made));
  if (lb) {
    location_buffer = lb;
    lb->module = this;
    lb->SetBufferFlag(ActrBuffer::STRICT_HARVEST);
    lb->SetBufferFlag(ActrBuffer::DM_MERGE);
    if (made) lb->act_total = 0.0f;
  }

  // The second argument names the parent type, with "" for none, and the slot names follow it. A
  // subtype such as text therefore comes after visual_object, and move_attention after
  // vision_command.
  mod->DefineChunkTypeSys("visual_object", "", "screen_pos", "value", "status", "color", "height", "width");
  mod->DefineChunkTypeSys("visual_location", "", "screen_x", "screen_y", "distance", "kind", "color", "value",
                          "height", "width", "size", "object");
  mod->DefineChunkTypeSys("abstract_object", "", "value", "line_pos", "bin_pos");
  mod->DefineChunkTypeSys("abstract_letter", "abstract_object");
  mod->DefineChunkTypeSys("abstract_number", "abstract_object");
  for (const char* t : {"text", "empty_space", "line", "oval", "cursor"}) mod->DefineChunkTypeSys(t, "visual_object");
  mod->DefineChunkTypeSys("phrase", "visual_object", "objects", "words", "colors");
  mod->DefineChunkTypeSys("set_visloc_default", "", "type", "screen_x", "screen_y", "distance", "kind", "color",
                          "value", "height", "width", "size");
  mod->DefineChunkTypeSys("char_primitive", "visual_location", "left", "right");
  mod->DefineChunkTypeSys("vision_command");
  mod->DefineChunkTypeSys("pm_constant");
  mod->DefineChunkTypeSys("color");
  mod->DefineChunkTypeSys("move_attention", "vision_command", "screen_pos", "scale");
  mod->DefineChunkTypeSys("start_tracking", "vision_command");
  mod->DefineChunkTypeSys("assign_finst", "vision_command", "object", "location");
  mod->DefineChunkTypeSys("clear_scene_change", "vision_command");
  mod->DefineChunkTypeSys("clear");

  // Turns a slot into one that points at a chunk of the given type. It runs after all the types
  // are defined because visual_location and visual_object refer to each other, so neither could
  // name the other while being defined first. A type that is not found is skipped silently.
  auto chunk_slot = [mod](const char* type, const char* slot, const char* holds) {
    ActrChunkType* ct = mod->sys_chunk_types.FindName(type);
    if (ct) ct->SetSlotChunkType(slot, holds);
  };
  chunk_slot("visual_location", "object", "visual_object");
  chunk_slot("visual_object", "screen_pos", "visual_location");
  chunk_slot("move_attention", "screen_pos", "visual_location");
  chunk_slot("assign_finst", "object", "visual_object");
  chunk_slot("assign_finst", "location", "visual_location");

  for (const char* c : {"lowest", "highest", "current", "current_x", "current_y", "clockwise", "counterclockwise",
                        "external", "internal"})
    mod->DefineChunkSys(c, "pm_constant");
  mod->DefineChunkSys("find_location", "vision_command");
  // VisualLocationRequest looks this chunk up by name and passes it along when auto_attend
  // schedules a Move_attention event, so its name must stay as it is.
  mod->DefineChunkSys("move_attention", "move_attention");
  mod->DefineChunkSys("assign_finst", "assign_finst");
  mod->DefineChunkSys("start_tracking", "start_tracking");
  for (const char* c : {"black", "red", "blue", "green", "white", "magenta", "yellow", "cyan", "dark_green",
                        "dark_red", "dark_cyan", "dark_blue", "dark_magenta", "dark_yellow", "light_gray",
                        "dark_gray"})
    mod->DefineChunkSys(c, "color");
  for (const char* c : {"text", "box", "line", "oval", "new", "clear"}) mod->DefineChunkSys(c, "chunk");
}

// Returns the module to the start of a run while leaving the screen contents, visicon and objects,
// in place.
void ActrVisionModule::Init() {
  inherited::Init();
  attended = nullptr;
  found = nullptr;
  // The finst list records which locations were marked RECENT, so the flags are cleared before the
  // list is emptied. In the other order the old marks would remain and a search for unattended
  // locations would pass those chunks over.
  for (ActrChunk* ck : finsts) ck->ClearChunkFlag(ActrChunk::RECENT);
  finsts.Reset();
  eligible.Reset();
  last_cmd = "";
  if (buffer.ptr()) buffer->UpdateState();
  if (location_buffer.ptr()) {
    location_buffer->Init();
    location_buffer->UpdateState();
  }
}

// ---------------------------------------------------------------- requests

void ActrVisionModule::ProcessEvent(ActrEvent& ev) {
  // Three actions are handled here. The rest go to ProcessEvent_std, including the
  // SET_BUFFER_CHUNK and CLEAR_STATE events that this module schedules for itself.
  if (ev.action == "MODULE_REQUEST") {
    VisionRequest(ev);
  } else if (ev.action == "Encoding_complete") {
    EncodingComplete(ev);
  } else if (ev.action == "Move_attention") {
    // auto-attend: attention goes to the location just found, as a request would send it
    ActrChunk* loc = visicon.FindName(ev.params);
    // The event carries the location's name, and 0.05 s have passed since the search. If no chunk
    // in visicon has that name now, the one still held in found is used.
    if (!loc) loc = found.ptr();
    if (RefusedWhileBusy()) return;
    StartAttentionShift();
    AttendLocation(loc, ev.act_arg.ptr());
  } else {
    ProcessEvent_std(ev);
  }
}

// Common entry for requests to both buffers. The busy test comes before anything is changed, so a
// refused request neither clears its buffer nor disturbs the one in progress.
void ActrVisionModule::VisionRequest(ActrEvent& ev) {
  ActrChunk* ck = ev.chunk_arg.ptr();
  if (TestError_impl(!ck || !ck->chunk_type.ptr(), "VisionRequest", "chunk is NULL")) return;
  if (RefusedWhileBusy()) return;
  ActrBuffer* dst = ev.dst_buffer.ptr();
  RequestBufferClear(dst);
  // Finsts expire when a request comes in, not on a timer, so this has to run before a search that
  // depends on what counts as attended.
  RemoveOldFinsts();
  if (!dst) return;
  if (dst == location_buffer.ptr()) {
    VisualLocationRequest(ev);
  } else if (dst == buffer.ptr()) {
    // InheritsFromCTName also accepts subtypes, so a model may derive its own request types. None
    // of the five types tested is defined as a parent of another, so the order of the tests does
    // not affect the result.
    if (ck->InheritsFromCTName("move_attention")) MoveAttentionRequest(ev);
    else if (ck->InheritsFromCTName("start_tracking")) StartTrackingRequest(ev);
    else if (ck->InheritsFromCTName("clear")) ClearRequest(ev);
    else if (ck->InheritsFromCTName("clear_scene_change")) ClearSceneChangeRequest(ev);
    else if (ck->InheritsFromCTName("assign_finst")) AssignFinstRequest(ev);
    else TestWarning_impl(true, "VisionRequest", "chunk type not recognized:", ck->chunk_type->name);
  }
}

// Runs a whole search within one call: read the constraints from the event's parameters, fill
// eligible, choose one location and schedule its delivery. The BUSY flag is set and cleared again
// before the call returns, and a failed search leaves ERROR set instead.
void ActrVisionModule::VisualLocationRequest(ActrEvent& ev) {
  ActrModel* mod = own_model_;
  if (!mod) return;
  last_cmd = "visual_location";
  Log("Find_location");
  ClearModuleFlag(ERROR);
  SetModuleFlag(BUSY);
  ActrBuffer* lb = location_buffer.ptr();
  if (lb) lb->SetReq();

  // The constraints come as pieces separated by semicolons. For example, "attended nil;nearest
  // current" gives attd = NOT_ATTENDED and nearest = NEAR_XY, with nx and ny read from the
  // attended location. A piece that starts with none of the known words is ignored.
  Attended attd = NO_ATTENDED;
  Nearest nearest = NO_NEAREST;
  float nx = 0.0f, ny = 0.0f;
  float ctrx = center.x, ctry = center.y;
  ActrChunk* att = attended.ptr();
  // Slot values are strings, so the coordinates are converted each time they are read.
  auto xy_of = [](ActrChunk* c, float& x, float& y) {
    x = (float)c->GetSlotVal("screen_x").toDouble();
    y = (float)c->GetSlotVal("screen_y").toDouble();
  };
  String_Array pcs;
  pcs.FmDelimString(ev.params, ";");
  for (int i = 0; i < pcs.size; ++i) {
    const taString pc = pcs[i];
    if (pc.startsWith("nearest ")) {
      const taString what = pc.after("nearest ");
      float x = 0.0f, y = 0.0f;
      // The three "current" forms need an attended location. Without one the word falls through to
      // the lookup by chunk name below; if that finds nothing either, a warning is given and the
      // search goes on with no nearness constraint.
      if (att && what == "current") {
        nearest = NEAR_XY;
        xy_of(att, nx, ny);
      } else if (att && what == "current_x") {
        nearest = NEAR_X;
        // The coordinate that does not take part goes into a throwaway local, so nx or ny keeps
        // its 0 and the distance test uses the other axis alone.
        xy_of(att, nx, y);
      } else if (att && what == "current_y") {
        nearest = NEAR_Y;
        xy_of(att, x, ny);
      } else if (what == "clockwise") {
        nearest = NEAR_CLOCKWISE;
      } else if (what == "counterclockwise") {
        nearest = NEAR_COUNTERCLOCKWISE;
      } else if (ActrChunk* nc = visicon.FindName(what)) {
        nearest = NEAR_XY;
        xy_of(nc, nx, ny);
      } else {
        TestWarning_impl(true, "find_location", "nearest chunk name not found in visicon:", what);
      }
    } else if (pc.startsWith("attended ")) {
      const taString what = pc.after("attended ");
      // Values other than "nil", "false" and "new" ask for attended locations, so "attended t"
      // gives ATTENDED.
      if (what == "nil" || what == "false") attd = NOT_ATTENDED;
      else if (what == "new") attd = NEW_NOT_ATTENDED;
      else attd = ATTENDED;
    } else if (pc.startsWith("center ")) {
      const taString what = pc.after("center ");
      if (ActrChunk* cc = visicon.FindName(what)) xy_of(cc, ctrx, ctry);
      else TestWarning_impl(true, "find_location", "center chunk name not found in visicon:", what);
    }
  }

  // When nothing matches, the request is closed here: ERROR stays set for later queries, no chunk
  // is scheduled, and found keeps the result of the previous search.
  if (!FindMatchingLocation(ev.chunk_arg.ptr(), attd, nearest, nx, ny, ctrx, ctry)) {
    ClearModuleFlag(BUSY);
    SetModuleFlag(ERROR);
    if (lb) lb->ClearReq();
    Log("FIND_LOC_FAILURE");
    return;
  }
  // A single match needs no choice. With several, the most recently added one wins.
  if (eligible.size == 1) found = eligible.FastEl(0);
  else ChooseFromEligibleLocations();
  ActrChunk* f = found.ptr();
  // The chunk is delivered by an event with no delay, so the buffer is not yet filled when this
  // method returns.
  mod->ScheduleEvent(0.0f, ActrEvent::max_pri, this, this, lb, "SET_BUFFER_CHUNK", f->name, ev.act_arg.ptr(), f);
  ClearModuleFlag(BUSY);
  if (lb) lb->ClearReq();
  // With auto_attend, attention follows to the found location without a request from a production.
  // A search at 1.0 s leads to a Move_attention event at 1.05 s, which ProcessEvent drops if the
  // module is busy by then.
  if (attn.auto_attend)
    mod->ScheduleEvent(0.05f, ActrEvent::max_pri, this, this, buffer.ptr(), "Move_attention", f->name,
                       ev.act_arg.ptr(), mod->sys_chunks.FindName("move_attention"));
}

// Second half of an attention shift; StartAttentionShift must have set the flags and the buffer's
// request state before it. On success the module stays busy until EncodingComplete, and on failure
// the shift is closed at once. Returns whether the encoding was scheduled.
bool ActrVisionModule::AttendLocation(ActrChunk* loc, ActrAction* act) {
  // Each failure has to undo what StartAttentionShift set. If BUSY stayed on, RefusedWhileBusy
  // would turn away the requests that follow.
  auto fail = [this](const char* why) {
    ClearModuleFlag((ModuleFlags)(BUSY | PROC | EXEC));
    SetModuleFlag(ERROR);
    if (buffer.ptr()) buffer->ClearReq();
    Log("MOVE_ATTN_FAILURE", why);
    return false;
  };
  if (!loc) return fail("move_attention chunk not found");
  Log("Move_attention", "", loc->name);
  ActrChunk* obj = loc->GetSlotValChunk("object");
  if (!obj) return fail("object pointer not set in move_attention visual_location chunk");
  // Attention and the finst move when the shift starts, not when encoding ends, so the location
  // already counts as attended during the latency.
  attended = loc;
  UpdateFinsts(loc);
  if (own_model_)
    own_model_->ScheduleEvent(attn.latency, ActrEvent::max_pri, this, this, buffer.ptr(), "Encoding_complete",
                              obj->name, act, obj);
  return true;
}

// Returns true when the caller must give up. The flags of the running request are left alone; the
// refused one leaves just a warning and a log entry and is not queued for later.
bool ActrVisionModule::RefusedWhileBusy() {
  if (!IsBusy()) return false;
  TestWarning_impl(true, "VisionRequest",
                   "a vision request was made while still busy activating previous request -- new request ignored");
  Log("ABORT_VISION_REQ");
  return true;
}

// First half of an attention shift, shared by explicit requests and auto-attend. It clears an
// earlier ERROR and empties the visual buffer, so the previous object is gone even if the new
// shift then fails.
void ActrVisionModule::StartAttentionShift() {
  last_cmd = "move_attention";
  ClearModuleFlag(ERROR);
  SetModuleFlag((ModuleFlags)(BUSY | PROC | EXEC));
  if (buffer.ptr()) {
    buffer->SetReq();
    buffer->ClearChunk();
  }
}

void ActrVisionModule::MoveAttentionRequest(ActrEvent& ev) {
  StartAttentionShift();
  ActrChunk* req = ev.chunk_arg.ptr();
  // A move_attention chunk names its target in screen_pos, and if that slot holds no chunk the
  // shift fails in AttendLocation. A request chunk of another type, or none at all, means the
  // location found by the last search.
  ActrChunk* loc = (req && req->InheritsFromCTName("move_attention")) ? req->GetSlotValChunk("screen_pos")
                                                                      : found.ptr();
  AttendLocation(loc, ev.act_arg.ptr());
}

// Ends the shift that AttendLocation began. The object goes to the visual buffer in an event with
// no delay, and the flags and the buffer's request state are released in this call, so the module
// is free again by the time the chunk arrives.
void ActrVisionModule::EncodingComplete(ActrEvent& ev) {
  ActrChunk* obj = ev.chunk_arg.ptr();
  if (own_model_)
    own_model_->ScheduleEvent(0.0f, ActrEvent::max_pri, this, this, buffer.ptr(), "SET_BUFFER_CHUNK",
                              obj ? obj->name : taString(), ev.act_arg.ptr(), obj);
  ClearModuleFlag((ModuleFlags)(BUSY | PROC | EXEC));
  if (buffer.ptr()) buffer->ClearReq();
}

// Tracking takes the object of the location attended now, so attention must have been moved first.
// Model time does not advance: the busy flags go on and off within the call. Without an attended
// location ERROR is set and an earlier tracked object is kept.
void ActrVisionModule::StartTrackingRequest(ActrEvent& ev) {
  last_cmd = "start_tracking";
  Log("Start_tracking");
  if (ActrChunk* att = attended.ptr()) {
    ClearModuleFlag(ERROR);
    SetModuleFlag((ModuleFlags)(BUSY | EXEC));
    tracking = att->GetSlotValChunk("object");
    ClearModuleFlag((ModuleFlags)(BUSY | EXEC));
    if (buffer.ptr()) buffer->ClearReq();
  } else {
    ClearModuleFlag((ModuleFlags)(BUSY | EXEC));
    SetModuleFlag(ERROR);
    if (buffer.ptr()) buffer->ClearReq();
    Log("Start_tracking_FAILURE", "no currently-attended item");
  }
}

// Forgets the attended location and the tracked object but keeps the finsts, so recently attended
// locations still count as attended afterwards.
void ActrVisionModule::ClearRequest(ActrEvent& ev) {
  last_cmd = "clear";
  tracking = nullptr;
  attended = nullptr;
  ClearModuleFlag((ModuleFlags)(ERROR | EXEC));
  // PREP goes on now, and the CLEAR_STATE event follows 0.05 s later, at 2.05 s for a request made
  // at 2.0 s. BUSY is taken off right away, apart from that event.
  SetModuleFlag(PREP);
  if (own_model_)
    own_model_->ScheduleEvent(0.05f, ActrEvent::max_pri, this, this, location_buffer.ptr(), "CLEAR_STATE",
                              "LAST NONE PREP FREE", ev.act_arg.ptr(), ev.chunk_arg.ptr());
  ClearModuleFlag(BUSY);
  if (buffer.ptr()) buffer->ClearReq();
}

void ActrVisionModule::ClearSceneChangeRequest(ActrEvent& ev) {
  last_cmd = "clear_scene_change";
  Log("CLEAR_SCENE_CHANGE");
}

// Marks a location as attended without moving attention: attended stays as it was, no encoding is
// scheduled and no model time passes.
void ActrVisionModule::AssignFinstRequest(ActrEvent& ev) {
  last_cmd = "assign_finst";
  ActrChunk* req = ev.chunk_arg.ptr();
  ActrChunk* loc = req ? req->GetSlotValChunk("location") : nullptr;
  if (loc) {
    UpdateFinsts(loc);
    Log("ASSIGN_FINST");
  } else {
    TestWarning_impl(true, "AssignFinstRequest", "object-based requests not current supported");
  }
}

// ---------------------------------------------------------------- searching the visicon

bool ActrVisionModule::FindMatchingLocation(ActrChunk* ck, Attended attd, Nearest nearest, float nx, float ny,
                                            float ctrx, float ctry) {
  // Fills eligible in three stages: a scan that applies the attended constraint and the slot
  // tests, then a filter for "lowest" and "highest", then a filter for nearness. Each later stage
  // sees just what passed the one before. Returns whether a location is left; a null probe leaves
  // eligible empty.
  eligible.Reset();
  if (!ck) return false;
  // The "current" values are replaced in the probe below, so the search works on a clone and the
  // chunk of the request keeps its original text.
  taSmartPtrT<ActrChunk> copy;   // holds the working copy until the search ends
  copy = static_cast<ActrChunk*>(ck->Clone());
  ActrChunk* probe = copy.ptr();
  const int n_slots = probe->slots.size;
  std::vector<signed char> extreme(n_slots, 0);   // -1 lowest, +1 highest
  bool any_extreme = false;
  for (int i = 0; i < n_slots; ++i) {
    ActrSlot* s = probe->slots.FastEl(i);
    if (s->val_type != ActrSlot::LITERAL) continue;
    if (s->val == "lowest") extreme[i] = -1;
    else if (s->val == "highest") extreme[i] = 1;
    else if (s->val == "current" && attended.ptr())
      if (ActrSlot* as = attended->FindSlot(s->name)) s->CopyValFrom(*as);
    if (extreme[i]) any_extreme = true;
  }
  // the slots each location is tested on: not an extreme, and not empty (empty matches)
  std::vector<int> tested, extreme_slots;
  // Example: with 10 slots of which the last two ask for an extreme, n_plain is 8. With the
  // extreme in slot 0 alone, it is 10.
  int n_plain = 0;   // one past the last slot that is not an extreme
  for (int i = 0; i < n_slots; ++i) {
    if (extreme[i]) {
      extreme_slots.push_back(i);
      continue;
    }
    n_plain = i + 1;
    if (!probe->slots.FastEl(i)->IsEmpty()) tested.push_back(i);
  }
  std::vector<float> lo(n_slots, 0.0f), hi(n_slots, 0.0f);
  // Holds one run of values per eligible location, in the order they are linked. With 2 extreme
  // slots, the second value of the third location is at 2 * 2 + 1 = 5.
  std::vector<float> ext_vals;   // the extreme slots' values of each eligible location, in order
  const float now = Now();
  const bool gui = own_model_ && own_model_->UpdateGui();
  // Attended locations are the ones holding a finst, so that search walks the short finst list.
  // The other searches walk the visicon and test the RECENT flag.
  ActrChunk_List& list = attd == ATTENDED ? finsts : visicon;
  for (ActrChunk* r : list) {
    const bool was = r->HasChunkFlag((ActrChunk::ChunkFlags)(ActrChunk::RETRIEVED | ActrChunk::ELIGIBLE));
    r->ClearChunkFlag((ActrChunk::ChunkFlags)(ActrChunk::RETRIEVED | ActrChunk::ELIGIBLE));
    const bool recent = r->HasChunkFlag(ActrChunk::RECENT);
    if (attd == NOT_ATTENDED && recent) continue;
    // With an onset_span of 0.5 s at time 2.0, a location added at 1.4 is too old and one added at
    // 1.5 still counts as new.
    if (attd == NEW_NOT_ATTENDED && (recent || now - r->time.t_new > params.onset_span)) continue;
    if (gui && was) r->SigEmitUpdated();
    // Slots are compared by position, which is meaningful just for the slots of a type both chunks
    // share. A location with no common type is skipped, and probe slots past the common ones are
    // not tested.
    ActrChunkType* ct = probe->CommonChunkType(r->chunk_type.ptr());
    if (!ct) continue;
    const int n = ct->slots.size;
    // an empty probe slot matches any slot that exists, so only the slot count is checked
    bool ok = r->slots.size >= std::min(n, n_plain);
    for (int k = 0; k < (int)tested.size() && ok; ++k) {
      const int i = tested[k];
      // The positions in tested rise, so the first one past the shared slots ends the loop.
      if (i >= n) break;
      ok = probe->slots.FastEl(i)->MatchesMem(r->slots.SafeEl(i), false, false);
    }
    if (!ok) continue;
    // The first eligible location sets the bounds, so the zeros that lo and hi start with are not
    // taken for real values.
    const bool first = eligible.size == 0;
    eligible.Link(r);
    r->SetChunkFlag(ActrChunk::ELIGIBLE);
    for (int i : extreme_slots) {
      ActrSlot* rs = r->slots.SafeEl(i);
      // A missing slot, or text that is not a number, counts as 0 in the comparison of extremes.
      const float v = rs ? (float)std::atof(rs->val.chars()) : 0.0f;
      ext_vals.push_back(v);
      if (first || v < lo[i]) lo[i] = v;
      if (first || v > hi[i]) hi[i] = v;
    }
  }
  // the filters keep what passes in one pass (removing one by one costs a shift each)
  std::vector<ActrChunk*> keep;
  // Rebuilds eligible from keep in the same order. When nothing was dropped the list is left as it
  // is.
  auto keep_only = [this, &keep]() {
    if (keep.size() == (size_t)eligible.size) return;
    eligible.Reset();
    for (ActrChunk* r : keep) eligible.Link(r);
  };
  // The bounds cover all the locations that passed the scan, so one location must meet each
  // extreme at once. For lowest screen_x and highest screen_y, (10, 5) and (20, 9) both drop out:
  // the first has 5 < 9, the second 20 > 10.
  if (any_extreme) {
    keep.clear();
    const size_t n_ext = extreme_slots.size();
    for (int e = 0; e < eligible.size; ++e) {
      bool drop = false;
      for (size_t k = 0; k < n_ext && !drop; ++k) {
        const int i = extreme_slots[k];
        const float v = ext_vals[e * n_ext + k];
        drop = (extreme[i] < 0 && v > lo[i]) || (extreme[i] > 0 && v < hi[i]);
      }
      if (!drop) keep.push_back(eligible.FastEl(e));
    }
    keep_only();
  }
  // From here on the nearness test works on the locations left by the extremes, so "lowest"
  // combined with "nearest" picks the nearest among the lowest, not the reverse.
  if (nearest == NO_NEAREST) return eligible.size > 0;
  if (nearest == NEAR_CLOCKWISE || nearest == NEAR_COUNTERCLOCKWISE) {
    TestWarning_impl(true, "FindLocation", "clockwise and counterclockwise nearest tests not yet supported");
    return eligible.size > 0;
  }
  // The distances are kept from the first pass so that the second can compare them exactly with
  // the smallest. Ties survive: for x 100, locations at 90, 110 and 130 have distances 10, 10 and
  // 30, and the first two stay.
  std::vector<float> dist(eligible.size);
  float best = 0.0f;
  for (int e = 0; e < eligible.size; ++e) {
    ActrChunk* r = eligible.FastEl(e);
    const float x = (float)r->GetSlotVal("screen_x").toDouble();
    const float y = (float)r->GetSlotVal("screen_y").toDouble();
    const float d = nearest == NEAR_XY ? taMath_float::euc_dist(x, y, nx, ny)
                    : nearest == NEAR_X ? std::fabs(x - nx)
                                        : std::fabs(y - ny);
    dist[e] = d;
    if (e == 0 || d < best) best = d;
  }
  keep.clear();
  for (int e = 0; e < eligible.size; ++e)
    if (dist[e] <= best) keep.push_back(eligible.FastEl(e));
  keep_only();
  return eligible.size > 0;
}

// Picks the location with the latest t_new and stores it in found. At time 2.0, locations added at
// 0.5, 1.5 and 1.5 have ages 1.5, 0.5 and 0.5, so the candidates are indices 1 and 2 and the
// model's PickTie decides. Without a model the first candidate is taken.
void ActrVisionModule::ChooseFromEligibleLocations() {
  const float now = Now();
  float best = 1.0e6f;
  std::vector<int> cands;
  for (int i = 0; i < eligible.size; ++i) {
    const float age = now - eligible.FastEl(i)->time.t_new;
    if (age >= 1.0e6f) continue;
    if (age < best) {
      best = age;
      cands.assign(1, i);
    } else if (age == best) {
      cands.push_back(i);
    }
  }
  found = eligible.SafeEl(own_model_ ? own_model_->PickTie(cands) : (cands.empty() ? 0 : cands[0]));
}

// ---------------------------------------------------------------- finsts

void ActrVisionModule::RemoveOldFinsts() {
  const float now = Now();
  // Walks backwards because RemoveIdx shifts the later elements down. With a span of 3 s, a
  // location attended at 1.0 still holds its finst at 4.0 and has lost it at 4.5.
  for (int i = finsts.size - 1; i >= 0; --i) {
    ActrChunk* ck = finsts.FastEl(i);
    if (now - ck->time.t_act > params.finst_span) {
      ck->ClearChunkFlag(ActrChunk::RECENT);
      finsts.RemoveIdx(i);
    }
  }
}

// Keeps the list within n_finst by replacing the finst with the oldest activity. The RECENT flag
// and membership of the list must change together, since searches use one or the other depending
// on the constraint.
void ActrVisionModule::UpdateFinsts(ActrChunk* attend) {
  if (!attend) return;
  const float now = Now();
  // a location attended again while it holds a finst has that finst refreshed, never a second
  if (finsts.FindEl(attend) < 0 && params.n_finst > 0) {
    if (finsts.size < params.n_finst) {
      finsts.Link(attend);
    } else {
      const int old = finsts.OldestActIdx(now);
      // The flag has to be cleared while the old chunk can still be reached through the list.
      finsts.FastEl(old)->ClearChunkFlag(ActrChunk::RECENT);
      finsts.RemoveIdx(old);
      finsts.Link(attend);
      // The new entry is linked at the end and then moved to the freed index, so the other finsts
      // keep their positions.
      finsts.MoveIdx(finsts.size - 1, old);
    }
  }
  // Also reached by a location that already held a finst, which restarts its span from now.
  attend->SetChunkFlag(ActrChunk::RECENT);
  attend->time.t_act = now;
}

// ---------------------------------------------------------------- queries and parameters

bool ActrVisionModule::ProcessQuery(ActrBuffer* buf, const taString& query, bool why_not) {
  // A trailing "-" negates the query: with a recently attended location in the buffer, "attended"
  // is true and "attended-" is false. The suffix is stripped for the comparisons here, while
  // ProcessQuery_std gets the original text and deals with it itself.
  taString q = query;
  const bool neg = q.endsWith("-");
  if (neg) q = q.before((int)q.length() - 1);
  ActrBuffer* lb = location_buffer.ptr();
  // The attended queries are about the chunk in the visual-location buffer. With that buffer
  // empty, "attended" is false and "unattended" is true.
  ActrChunk* ck = lb && lb->IsFull() ? lb->CurChunk() : nullptr;
  bool rval;
  if (q == "attended" || q == "attended t") {
    rval = ck && ck->HasChunkFlag(ActrChunk::RECENT);
  } else if (q == "unattended" || q == "attended nil") {
    rval = !(ck && ck->HasChunkFlag(ActrChunk::RECENT));
  } else if (q == "newly_attended" || q == "attended new") {
    rval = ck && Now() - ck->time.t_new <= params.onset_span;
  } else if (q == "scene_change" || q == "scene_change t" || q == "no_scene_change" || q == "scene_change not" ||
             q.startsWith("scene_change_value")) {
    rval = false;
  } else {
    return ProcessQuery_std(buf, query, why_not);
  }
  if (neg) rval = !rval;
  if (!rval && why_not)
    taMisc::Info("module:", GetDisplayName(), "buffer:", buf ? buf->GetDisplayName() : taString(), "query:", query,
                 "returned false");
  return rval;
}

// Returns false for a name this module does not know, and also for the two activation parameters
// while their buffer does not exist, so those can be set just after InitModule.
bool ActrVisionModule::SetParam(const taString& nm, Variant par1, Variant par2) {
  if (nm == "visual_activation" && buffer.ptr()) buffer->act_total = (float)par1.toDouble();
  else if (nm == "visual_location_activation" && location_buffer.ptr())
    location_buffer->act_total = (float)par1.toDouble();
  else if (nm == "visual_num_finsts") params.n_finst = par1.toInt();
  else if (nm == "visual_finst_span") params.finst_span = (float)par1.toDouble();
  else if (nm == "visual_onset_span") params.onset_span = (float)par1.toDouble();
  else if (nm == "visual_movement_tolerance") params.move_tol = (float)par1.toDouble();
  else if (nm == "auto_attend") attn.auto_attend = par1.toBool();
  else if (nm == "visual_attention_latency") attn.latency = (float)par1.toDouble();
  else if (nm == "scene_change_threshold") attn.scene_chg_thresh = (float)par1.toDouble();
  else return false;
  return true;
}

// ---------------------------------------------------------------- the visicon

ActrChunk* ActrVisionModule::AddObject(const taString& nm, const taString& value, const taString& status,
                                       const taString& color, const taString& height, const taString& width,
                                       const taString& typ_nm) {
  // the chunk keeps the name it is found by, so a second call with that name updates it
  bool made = false;
  // Without a name a new object is made each time and named after its index below.
  ActrChunk* obj = nm.empty() ? objects.New(1) : objects.FindMakeNameType(nm, nullptr, made);
  if (!obj) return nullptr;
  // The type is set before the values because they are stored by slot name, and a chunk gets its
  // slots from its type.
  obj->SetChunkTypeName(typ_nm);
  if (nm.empty()) obj->SetChunkDefName(objects.size - 1);
  obj->SetSlotValLiteral("value", value);
  obj->SetSlotValLiteral("status", status);
  obj->SetSlotValLiteral("color", color);
  obj->SetSlotValLiteral("height", height);
  obj->SetSlotValLiteral("width", width);
  return obj;
}

// Starts a location's life on the screen: t_new drives the onset test and the choice among
// eligible locations. It is called after the chunk is filled in, so a copied chunk does not keep
// the times and state flags of its source.
void ActrVisionModule::NewOnScreen(ActrChunk* loc) {
  loc->time.t_new = Now();
  loc->time.n_act = 1.0f;
  loc->time.t_act = -1.0f;
  loc->ClearChunkFlag(ActrChunk::ALL_STATE_FLAGS);
}

ActrChunk* ActrVisionModule::AddObjToVisIcon(const taString& nm, float screen_x, float screen_y, float distance,
                                             const taString& kind, const taString& value, const taString& status,
                                             const taString& color, const taString& height, const taString& width,
                                             const taString& typ_nm) {
  // The object is made as a visual_object here; typ_nm gives the type of the location alone.
  ActrChunk* obj = AddObject(nm, value, status, color, height, width, "visual_object");
  // Each call adds a location, even when nm names an object that exists. That object is updated
  // and its screen_pos then points at the newest location.
  ActrChunk* loc = visicon.New(1);
  if (!obj || !loc) return nullptr;
  loc->SetChunkTypeName(typ_nm);
  loc->SetChunkDefName(visicon.size - 1);
  // "%g" writes up to six significant digits without trailing zeros: 123.5 becomes "123.5" and 100
  // becomes "100". Searches compare these texts or convert them back to numbers.
  auto num = [](float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return taString(b);
  };
  loc->SetSlotValLiteral("screen_x", num(screen_x));
  loc->SetSlotValLiteral("screen_y", num(screen_y));
  loc->SetSlotValLiteral("distance", num(distance));
  loc->SetSlotValLiteral("kind", kind);
  loc->SetSlotValLiteral("value", value);
  loc->SetSlotValLiteral("color", color);
  loc->SetSlotValLiteral("height", height);
  loc->SetSlotValLiteral("width", width);
  // The two chunks point at each other. AttendLocation depends on the object pointer and fails
  // without it.
  loc->SetSlotValChunk("object", obj);
  obj->SetSlotValChunk("screen_pos", loc);
  NewOnScreen(loc);
  return loc;
}

// Puts a copy on the screen under the same name, so later changes to ck's own slots are not seen
// there. To be attended, the chunk must already carry an object pointer, as none is made here.
void ActrVisionModule::AddToVisIcon(ActrChunk* ck) {
  if (!ck) return;
  ActrChunk* loc = visicon.New(1);
  if (!loc) return;
  loc->CopyChunkData(ck);
  loc->CopyName(ck);
  NewOnScreen(loc);
}

// The DEF_ values repeat the ones set in ActrVisParams::Initialize (4, 3, 0.5 and 0.5), so a new
// default has to be entered in both places.
TA_TYPE_REG(ActrVisParams, taOBase, "vision module parameters", "INLINE NO_UPDATE_AFTER CAT_ActR") {
  reg.Member(&ActrVisParams::n_finst, "n_finst", "DEF_4", ":visual-num-finsts -- number of fingers of instantiation");
  reg.Member(&ActrVisParams::finst_span, "finst_span", "DEF_3",
             ":visual-finst-span -- how long a finger of instantiation lasts, in seconds");
  reg.Member(&ActrVisParams::onset_span, "onset_span", "DEF_0.5",
             ":visual-onset-span -- how long a newly added location counts as new, in seconds");
  reg.Member(&ActrVisParams::move_tol, "move_tol", "DEF_0.5",
             ":visual-movement-tolerance -- how far an object may move and stay the same, in degrees");
}

TA_TYPE_REG(ActrAttnParams, taOBase, "vision module attention parameters", "INLINE NO_UPDATE_AFTER CAT_ActR") {
  reg.Member(&ActrAttnParams::auto_attend, "auto_attend", "",
             ":auto-attend -- a found location is attended 0.05 s later without a request");
  reg.Member(&ActrAttnParams::latency, "latency", "DEF_0.085",
             ":visual-attention-latency -- how long a shift of attention takes, in seconds");
  reg.Member(&ActrAttnParams::scene_chg_thresh, "scene_chg_thresh", "DEF_0.25 MIN_0 MAX_1",
             ":scene-change-threshold -- least proportion of change in the visicon that is a scene change");
}

TA_TYPE_REG(ActrVisionModule, ActrModule, "the ACT-R vision module, supporting the visual and visual-location buffers",
            "CAT_ActR SCOPE_ActrModel") {
  // The numbers are written out by hand and have to stay in step with the values of the enum in
  // the class.
  reg.Enum<ActrVisionModule::Attended>("Attended", {
      {"NO_ATTENDED", 0, "no constraint on attended or not"},
      {"ATTENDED", 1, "attended: the location holds a finst"},
      {"NOT_ATTENDED", 2, "not attended: the location holds no finst"},
      {"NEW_NOT_ATTENDED", 3, "newly added and not attended"},
  });
  reg.Enum<ActrVisionModule::Nearest>("Nearest", {
      {"NO_NEAREST", 0, "no constraint on nearness"},
      {"NEAR_XY", 1, "nearest to the given x-y position"},
      {"NEAR_X", 2, "nearest in x alone"},
      {"NEAR_Y", 3, "nearest in y alone"},
      {"NEAR_CLOCKWISE", 4, "clockwise around the centre (not supported)"},
      {"NEAR_COUNTERCLOCKWISE", 5, "counterclockwise around the centre (not supported)"},
  });
  reg.Member(&ActrVisionModule::params, "params", "", "visual system parameters");
  reg.Member(&ActrVisionModule::attn, "attn", "", "attentional parameters");
  reg.Member(&ActrVisionModule::location_buffer, "location_buffer", "", "the visual-location buffer");
  reg.Member(&ActrVisionModule::visicon, "visicon", "",
             "the visual-location chunks now on the simulated screen");
  reg.Member(&ActrVisionModule::objects, "objects", "", "the visual-object chunks the locations point at");
  // The members marked NO_SAVE hold the state of a run and are not stored with the model, unlike
  // the parameters and the screen contents.
  reg.Member(&ActrVisionModule::finsts, "finsts", "HIDDEN NO_SAVE", "the locations attended most recently");
  reg.Member(&ActrVisionModule::eligible, "eligible", "HIDDEN NO_SAVE", "the locations that matched the last search");
  reg.Member(&ActrVisionModule::found, "found", "HIDDEN NO_SAVE", "the location chosen by the last search");
  reg.Member(&ActrVisionModule::attended, "attended", "HIDDEN NO_SAVE", "the location attended now");
  reg.Member(&ActrVisionModule::tracking, "tracking", "HIDDEN NO_SAVE", "the object tracked now");
  reg.Member(&ActrVisionModule::center, "center", "", "centre for clockwise and counterclockwise searches");
  // The defaults belong to the last arguments: seven names and six defaults leave ck as the one
  // that must be given.
  reg.Method(&ActrVisionModule::FindMatchingLocation, "FindMatchingLocation", "CAT_ActR",
             "fill eligible with the visicon locations that match ck and the constraints",
             {"ck", "attd", "nearest", "nx", "ny", "ctrx", "ctry"}, {"NO_ATTENDED", "NO_NEAREST", "0", "0", "0", "0"});
  reg.Method(&ActrVisionModule::ChooseFromEligibleLocations, "ChooseFromEligibleLocations", "CAT_ActR",
             "choose the most recently added eligible location");
  reg.Method(&ActrVisionModule::RemoveOldFinsts, "RemoveOldFinsts", "CAT_ActR",
             "remove the fingers of instantiation older than finst_span");
  reg.Method(&ActrVisionModule::UpdateFinsts, "UpdateFinsts", "CAT_ActR",
             "give a location a finger of instantiation", {"attend"});
  reg.Method(&ActrVisionModule::AddObject, "AddObject", "CAT_ActR", "find or make a visual object by name",
             {"nm", "value", "status", "color", "height", "width", "typ_nm"}, {"\"visual_object\""});
  reg.Method(&ActrVisionModule::AddObjToVisIcon, "AddObjToVisIcon", "CAT_ActR",
             "put an object at a screen location into the visicon",
             {"nm", "screen_x", "screen_y", "distance", "kind", "value", "status", "color", "height", "width",
              "typ_nm"},
             {"\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"visual_location\""});
  reg.Method(&ActrVisionModule::AddToVisIcon, "AddToVisIcon", "CAT_ActR", "put a copy of a location into the visicon",
             {"ck"});
  // The request handlers are registered through their _Script forms, under the plain names that
  // scripts use.
  reg.Method(&ActrVisionModule::VisionRequest_Script, "VisionRequest", "CAT_ActR", "process a request to the visual buffer", {"event"});
  reg.Method(&ActrVisionModule::VisualLocationRequest_Script, "VisualLocationRequest", "CAT_ActR", "process a request to the visual-location buffer: find a location", {"event"});
  reg.Method(&ActrVisionModule::MoveAttentionRequest_Script, "MoveAttentionRequest", "CAT_ActR", "move attention to a location", {"event"});
  reg.Method(&ActrVisionModule::StartTrackingRequest_Script, "StartTrackingRequest", "CAT_ActR", "start tracking the attended object", {"event"});
  reg.Method(&ActrVisionModule::ClearRequest_Script, "ClearRequest", "CAT_ActR", "clear the module state", {"event"});
  reg.Method(&ActrVisionModule::ClearSceneChangeRequest_Script, "ClearSceneChangeRequest", "CAT_ActR", "clear the scene-change flag", {"event"});
  reg.Method(&ActrVisionModule::AssignFinstRequest_Script, "AssignFinstRequest", "CAT_ActR", "assign a finger of instantiation to a location", {"event"});
}
