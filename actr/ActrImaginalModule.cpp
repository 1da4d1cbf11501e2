/*
 * Runs imaginal requests and modifications as two-step operations on the event queue. The first
 * step marks the module busy and schedules a second event to itself after imaginal_delay; the
 * second step does the work and clears the flag. A request goes from ImaginalRequest to
 * CreateNewChunk, which schedules SET_BUFFER_CHUNK; a modification goes from ImaginalBufferMod to
 * ModImaginalChunk. The BUSY flag is shared by both paths, so one pending operation blocks either
 * kind.
 */
#include "ActrImaginalModule.h"

#include "ActrBuffer.h"
#include "ActrChunk.h"
#include "ActrEvent.h"
#include "ActrModel.h"

void ActrImaginalModule::Initialize() {
  imaginal_delay.type = Random::NONE;
  imaginal_delay.mean = 0.2;
  imaginal_delay.var = 0.0;
}

void ActrImaginalModule::InitLinks() {
  inherited::InitLinks();
  action_buffer.Init(this);
}

void ActrImaginalModule::CutLinks() {
  action_buffer.CutLinks();
  inherited::CutLinks();
}

void ActrImaginalModule::Copy_(const ActrImaginalModule& cp) {
  imaginal_delay = cp.imaginal_delay;
  action_buffer = cp.action_buffer;
}

void ActrImaginalModule::InitModule() {
  // A module that already has its buffer is left as it is, and without a model there is nowhere to
  // make buffers.
  if (buffer.ptr() || !own_model_) return;
  bool made = false;
  if (!FindMakeOwnBuffer("imaginal", made)) return;
  buffer->SetBufferFlag(ActrBuffer::DM_MERGE);
  buffer->ClearBufferFlag(ActrBuffer::STRICT_HARVEST);
  if (made) buffer->act_total = 0.0f;
  // Reset so that the flag speaks for the second buffer alone.
  made = false;
  ActrBuffer* ab = static_cast<ActrBuffer*>(own_model_->buffers.FindMakeNameType("imaginal_action", nullptr, made));
  if (ab) {
    action_buffer = ab;
    ab->module = this;
    ab->SetBufferFlag(ActrBuffer::DM_MERGE);
    ab->ClearBufferFlag(ActrBuffer::STRICT_HARVEST);
    if (made) ab->act_total = 0.0f;
  }
  // These go into the system types, apart from the user's own; the empty string means no parent.
  own_model_->DefineChunkTypeSys("generic_action", "", "action", "result");
  own_model_->DefineChunkTypeSys("simple_action", "", "action");
}

void ActrImaginalModule::Init() {
  inherited::Init();
  if (action_buffer.ptr()) {
    action_buffer->Init();
    action_buffer->UpdateState();
  }
  if (buffer.ptr()) buffer->UpdateState();
}

// Sends an event from this module to itself at the highest priority. The production action of the
// causing event is passed on, so the log can still name it at the later steps.
void ActrImaginalModule::Schedule(ActrEvent& from, const char* action, float delay, ActrChunk* chunk) {
  if (own_model_)
    own_model_->ScheduleEvent(delay, ActrEvent::max_pri, this, this, buffer.ptr(), action, "", from.act_arg.ptr(),
                              chunk);
}

void ActrImaginalModule::Log(const char* action) {
  // A negative time tells the model's LogEvent to use the current model time.
  if (own_model_) own_model_->LogEvent(-1.0f, "imaginal", action, "", "", "", 0.0f);
}

// The four actions with timing of their own are picked out first; the rest, including the
// SET_BUFFER_CHUNK that CreateNewChunk schedules, goes to the standard handling.
void ActrImaginalModule::ProcessEvent(ActrEvent& ev) {
  if (ev.action == "MODULE_REQUEST") ImaginalRequest(ev);
  else if (ev.action == "MOD_BUFFER_CHUNK") ImaginalBufferMod(ev);
  else if (ev.action == "CREATE_NEW_BUFFER_CHUNK") CreateNewChunk(ev);
  else if (ev.action == "MOD_IMAGINAL_CHUNK") ModImaginalChunk(ev);
  else ProcessEvent_std(ev);
}

void ActrImaginalModule::ImaginalRequest(ActrEvent& ev) {
  if (TestError_impl(!ev.chunk_arg.ptr(), "ImaginalRequest", "chunk is NULL")) return;
  // A refused request returns before anything is touched, so the pending operation and the buffer
  // go on undisturbed.
  if (IsBusy()) {
    TestWarning_impl(true, "ImaginalRequest",
                     "a imaginal request was made while still busy activating previous request -- new request ignored");
    Log("ABORT_IMAGINAL_REQ");
    return;
  }
  RequestBufferClear(ev.dst_buffer.ptr());
  ClearModuleFlag(ERROR);
  SetModuleFlag(BUSY);
  if (buffer.ptr()) buffer->SetReq();
  // With the default delay of 0.2, a request handled at 1.0 s makes its chunk at 1.2 s.
  Schedule(ev, "CREATE_NEW_BUFFER_CHUNK", (float)imaginal_delay.Gen(-1), ev.chunk_arg.ptr());
}

void ActrImaginalModule::CreateNewChunk(ActrEvent& ev) {
  ActrChunk* req = ev.chunk_arg.ptr();
  if (TestError_impl(!req, "CreateNewChunk", "chunk is NULL")) return;
  // The buffer gets a copy, so later changes to it do not reach the request's chunk.
  ActrChunk* ck = static_cast<ActrChunk*>(req->Clone());
  ck->CopyName(req);
  // Due at the current time with the highest priority, this goes in front of the other events due
  // now with priority up to max_pri. So clearing BUSY below, before the chunk is in the buffer,
  // leaves no gap for them to run in.
  Schedule(ev, "SET_BUFFER_CHUNK", 0.0f, ck);   // the event keeps the copy alive
  ClearModuleFlag(BUSY);
  if (buffer.ptr()) buffer->ClearReq();
}

// Unlike a request, this does not clear the buffer: its chunk stays there during the delay and is
// changed at the end.
void ActrImaginalModule::ImaginalBufferMod(ActrEvent& ev) {
  if (TestError_impl(!ev.chunk_arg.ptr(), "ImaginalBufferMod", "chunk is NULL")) return;
  if (IsBusy()) {
    TestWarning_impl(true, "ImaginalBufferMod",
                     "a imaginal modification was made while still busy activating previous -- new modification "
                     "ignored");
    Log("ABORT_IMAGINAL_MOD");
    return;
  }
  Log("START_IMAGINAL_MOD");
  ClearModuleFlag(ERROR);
  SetModuleFlag(BUSY);
  Schedule(ev, "MOD_IMAGINAL_CHUNK", (float)imaginal_delay.Gen(-1), ev.chunk_arg.ptr());
}

void ActrImaginalModule::ModImaginalChunk(ActrEvent& ev) {
  if (TestError_impl(!ev.chunk_arg.ptr(), "ModImaginalChunk", "chunk is NULL")) return;
  // The change is applied to what the buffer holds now, not to what it held when the modification
  // was asked for.
  if (buffer.ptr()) buffer->UpdateChunk(ev.chunk_arg.ptr());
  ClearModuleFlag(BUSY);
}

// Returns false for an unknown name or a missing buffer, so the model goes on to offer the
// parameter to the next module.
bool ActrImaginalModule::SetParam(const taString& nm, Variant par1, Variant par2) {
  if (nm == "imaginal_activation" && buffer.ptr()) {
    buffer->act_total = (float)par1.toDouble();
    return true;
  }
  if (nm == "imaginal_action_activation" && action_buffer.ptr()) {
    action_buffer->act_total = (float)par1.toDouble();
    return true;
  }
  return false;
}

TA_TYPE_REG(ActrImaginalModule, ActrModule,
            "imaginal module -- responsible for maintaining task relevant context information -- chunk creation and "
            "modification both take time",
            "CAT_ActR SCOPE_ActrModel") {
  reg.Member(&ActrImaginalModule::imaginal_delay, "imaginal_delay", "",
             "time in seconds it takes for a request or modification to the imaginal buffer to complete -- default is "
             "non-random, .2 secons");
  reg.Member(&ActrImaginalModule::action_buffer, "action_buffer", "", "the imaginal-action buffer for this module");
  // Scripts reach these steps through wrappers that check the event pointer before it is
  // dereferenced.
  reg.Method(&ActrImaginalModule::ImaginalRequest_Script, "ImaginalRequest", "CAT_ActR", "process a request to the imaginal buffer", {"event"});
  reg.Method(&ActrImaginalModule::CreateNewChunk_Script, "CreateNewChunk", "CAT_ActR", "create the requested chunk in the imaginal buffer", {"event"});
  reg.Method(&ActrImaginalModule::ImaginalBufferMod_Script, "ImaginalBufferMod", "CAT_ActR", "process a modification request of the imaginal buffer", {"event"});
  reg.Method(&ActrImaginalModule::ModImaginalChunk_Script, "ModImaginalChunk", "CAT_ActR", "modify the chunk in the imaginal buffer", {"event"});
}
