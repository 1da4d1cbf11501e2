/*
 * Sets up the goal buffer, reloads it at the start of a run and puts requested goals into it.
 * Events go to the standard handling first, and a module request left over from that is answered
 * at once, with no delay and no busy state.
 */
#include "ActrGoalModule.h"

#include "ActrBuffer.h"
#include "ActrEvent.h"
#include "ActrModel.h"

void ActrGoalModule::Copy_(const ActrGoalModule& cp) { init_chunk = cp.init_chunk; }

void ActrGoalModule::InitModule() {
  bool made = false;
  if (!FindMakeOwnBuffer("goal", made)) return;
  buffer->SetBufferFlag(ActrBuffer::DM_MERGE);
  buffer->ClearBufferFlag(ActrBuffer::STRICT_HARVEST);
  // Set for a new buffer only, so an activation set through "ga" survives another call.
  if (made) buffer->act_total = 1.0f;
}

void ActrGoalModule::Init() {
  inherited::Init();
  ActrBuffer* buf = buffer.ptr();
  if (!buf) return;
  buf->active.CopyFrom(&init_chunk);
  // Logged only for exactly one initial chunk; the row is written directly, with no event behind
  // it.
  if (init_chunk.size == 1 && own_model_)
    own_model_->LogEvent(0.0f, "goal", "SET_BUFFER_CHUNK", "", init_chunk.FastEl(0)->name, "", 0.0f);
  buf->UpdateState();
}

void ActrGoalModule::ProcessEvent(ActrEvent& event) {
  if (ProcessEvent_std(event)) return;
  if (event.action == "MODULE_REQUEST") {
    // a new goal: a chunk made from the request goes into the buffer at once, the old
    // goal cleared (and merged into memory) first
    ActrBuffer* buf = event.dst_buffer.ptr() ? event.dst_buffer.ptr() : buffer.ptr();
    if (buf && event.chunk_arg.ptr()) buf->SetChunk(event.chunk_arg.ptr());
  }
}

bool ActrGoalModule::SetParam(const taString& param_nm, Variant par1, Variant par2) {
  if (!buffer.ptr()) return false;
  if (param_nm == "ga") {
    buffer->act_total = (float)par1.toDouble();
    return true;
  }
  return false;
}

TA_TYPE_REG(ActrGoalModule, ActrModule, "goal module -- responsible for maintainence of the goal buffer",
            "CAT_ActR SCOPE_ActrModel") {
  reg.Member(&ActrGoalModule::init_chunk, "init_chunk", "",
             "initial chunk to start pre-loaded into the goal buffer");
}
