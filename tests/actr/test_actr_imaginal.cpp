// The imaginal module: requests and modifications that complete after the imaginal delay,
// refused while one is pending; its buffers, chunk types and parameters.

#include "actr_fixture.h"
#include "ActrImaginalModule.h"
#include "MTRnd.h"

#include <fstream>

namespace {

// Drives the imaginal module by hand: the tests pass it single events through Send and then
// advance the model with RunTo, so request and completion can be checked apart without writing
// productions.
struct ImFixture : ActrFixture {
  ActrImaginalModule* im;
  ActrChunkType* ctx_t;
  ActrChunkType* other_t;
  ImFixture() {
    im = model->ImaginalModule();
    ctx_t = model->DefineChunkType("context", "", "step", "item");
    other_t = model->DefineChunkType("other", "", "x");
    model->Init();
  }
  ActrBuffer* buf() const { return im->buffer.ptr(); }
  // Fills one slot only: "step" for the context type, "x" for any other type passed in. A null
  // step leaves the slots unset.
  ActrChunk* Chunk(ActrChunkType* ct, const char* nm, const char* step) {
    ActrChunk* ck = new ActrChunk;
    ck->name = nm;
    ck->SetChunkType(ct);
    if (step) ck->SetSlotVal(ct == ctx_t ? "step" : "x", step);
    return ck;
  }
  // Sets the clock and hands the event straight to the module instead of queuing it in the model.
  // The module's immediate reaction can therefore be checked on return, while the delayed part
  // shows only after RunTo.
  void Send(const char* action, ActrChunk* ck, float at) {
    model->cur_time = at;
    ActrEvent* ev = ActrEvent::NewEvent(at, 0, proc(), im, buf(), action, "", nullptr, ck);
    // The reference keeps the event alive through ProcessEvent, and unRefDone then gives it up.
    taBase::Ref(ev);
    im->ProcessEvent(*ev);
    taBase::unRefDone(ev);
  }
  // Gives the time of the first matching row, or -1 when the action was never logged, a value that
  // no expected time here comes near.
  float RowTime(const char* act) const {
    for (int r = 0; r < log->rows; ++r)
      if (Cell("action", r) == act) return log->GetVal("time", r).toFloat();
    return -1.0f;
  }
};

}  // namespace

TEST(ActrImaginal, ConfigurationBuffersAndParameters) {
  ImFixture f;
  ASSERT_NE(f.im, nullptr);
  EXPECT_EQ(f.model->modules.FastEl(3), f.im);
  ASSERT_NE(f.buf(), nullptr);
  EXPECT_EQ(f.buf()->name, "imaginal");
  ASSERT_NE(f.im->action_buffer.ptr(), nullptr);
  EXPECT_EQ(f.im->action_buffer->name, "imaginal_action");
  EXPECT_TRUE(f.buf()->HasBufferFlag(ActrBuffer::DM_MERGE));
  EXPECT_FALSE(f.buf()->HasBufferFlag(ActrBuffer::STRICT_HARVEST));
  ActrChunkType* ga = f.model->sys_chunk_types.FindName("generic_action");
  ASSERT_NE(ga, nullptr);
  EXPECT_EQ(ga->slots.size, 2);
  EXPECT_NE(f.model->sys_chunk_types.FindName("simple_action"), nullptr);
  EXPECT_TRUE(f.im->SetParam("imaginal_activation", Variant(1), Variant()));
  EXPECT_FLOAT_EQ(f.buf()->act_total, 1.0f);
  EXPECT_TRUE(f.im->SetParam("imaginal_action_activation", Variant(0.5), Variant()));
  EXPECT_FLOAT_EQ(f.im->action_buffer->act_total, 0.5f);
  // The module's SetParam returns false for the delay, which is why the random delay test sets the
  // fields of imaginal_delay directly.
  EXPECT_FALSE(f.im->SetParam("imaginal_delay", Variant(0.1), Variant()));
  // the model hands the names on
  f.model->SetParam("imaginal_activation", Variant(2));
  EXPECT_FLOAT_EQ(f.buf()->act_total, 2.0f);
}

TEST(ActrImaginal, RequestsTakeTheDelayAndRefuseWhileBusy) {
  ImFixture f;
  f.Send("MODULE_REQUEST", f.Chunk(f.ctx_t, "ctx", "one"), 1.0f);
  EXPECT_TRUE(f.im->IsBusy());
  EXPECT_TRUE(f.buf()->IsReq());
  {
    taMsgCapture cap;
    // The refused request must not disturb the pending one: at 1.2 the buffer holds "one" from the
    // first request, not "two".
    f.Send("MODULE_REQUEST", f.Chunk(f.ctx_t, "late", "two"), 1.1f);
    EXPECT_TRUE(cap.Contains("a imaginal request was made while still busy activating previous request -- new request ignored"));
    EXPECT_EQ(f.CountRows("ABORT_IMAGINAL_REQ"), 1);
  }
  // The request made at 1.0 with a delay of 0.2 is due at 1.2, so just before that the buffer must
  // still be empty.
  f.RunTo(1.19f);
  EXPECT_TRUE(f.buf()->IsEmpty());
  f.RunTo(1.2f);
  EXPECT_NEAR(f.RowTime("CREATE_NEW_BUFFER_CHUNK"), 1.2f, 1e-5);
  ASSERT_TRUE(f.buf()->IsFull());
  EXPECT_EQ(f.buf()->CurChunk()->name, "ctx_0_0");
  EXPECT_EQ(f.buf()->CurChunk()->GetSlotValLiteral("step"), "one");
  EXPECT_FALSE(f.im->IsBusy());
  EXPECT_FALSE(f.buf()->IsReq());
  // after the delay a request is taken again
  f.Send("MODULE_REQUEST", f.Chunk(f.ctx_t, "next", "three"), 1.3f);
  f.RunTo(1.5f);
  EXPECT_EQ(f.buf()->CurChunk()->name, "next_0_0");
  EXPECT_EQ(f.CountRows("ABORT_IMAGINAL_REQ"), 1);
  // a request without a chunk
  taMsgCapture cap;
  // A request that fails must not leave the module busy, or later requests would be refused.
  f.Send("MODULE_REQUEST", nullptr, 2.0f);
  EXPECT_TRUE(cap.Contains("chunk is NULL"));
  EXPECT_FALSE(f.im->IsBusy());
}

TEST(ActrImaginal, ModificationsShowAfterTheDelay) {
  ImFixture f;
  f.Send("MODULE_REQUEST", f.Chunk(f.ctx_t, "ctx", "one"), 1.0f);
  f.RunTo(1.2f);
  // The buffer has to hold a chunk before it can be modified, hence the completed request first.
  // The start is logged at 2.0, but the slot keeps "one" until 2.2.
  f.Send("MOD_BUFFER_CHUNK", f.Chunk(f.ctx_t, "mod", "two"), 2.0f);
  EXPECT_NEAR(f.RowTime("START_IMAGINAL_MOD"), 2.0f, 1e-5);
  EXPECT_EQ(f.buf()->CurChunk()->GetSlotValLiteral("step"), "one");
  {
    taMsgCapture cap;
    f.Send("MOD_BUFFER_CHUNK", f.Chunk(f.ctx_t, "mod2", "x"), 2.1f);
    EXPECT_TRUE(cap.Contains("new modification ignored"));
    EXPECT_EQ(f.CountRows("ABORT_IMAGINAL_MOD"), 1);
  }
  f.RunTo(2.2f);
  EXPECT_EQ(f.buf()->CurChunk()->GetSlotValLiteral("step"), "two");
  EXPECT_FALSE(f.im->IsBusy());
  // another type replaces the chunk, with the buffer's warning
  taMsgCapture cap;
  f.Send("MOD_BUFFER_CHUNK", f.Chunk(f.other_t, "o", "9"), 3.0f);
  f.RunTo(3.2f);
  EXPECT_TRUE(cap.Contains("new chunk type is not same as current, replacing old with new"));
  EXPECT_TRUE(f.buf()->CurChunk()->InheritsFromCTName("other"));
}

TEST(ActrImaginal, ARandomDelayIsDrawnForEachRequest) {
  ImFixture f;
  f.im->imaginal_delay.type = Random::UNIFORM;
  // For the uniform type var is the half-width, so the delays lie between 0.2 - 0.1 and 0.2 + 0.1.
  f.im->imaginal_delay.mean = 0.2;
  f.im->imaginal_delay.var = 0.1;
  // A fixed seed repeats the same draws on each run, which keeps the inequality checks at the end
  // stable.
  MTRnd::GetRnd(-1)->seed(7);
  std::vector<float> delays;
  float t = 1.0f;
  for (int i = 0; i < 3; ++i) {
    f.Send("MODULE_REQUEST", f.Chunk(f.ctx_t, "c", "1"), t);
    // Reads the completion time from the last event in the queue, so this must come right after
    // Send and before RunTo.
    const float due = f.model->events.FastEl(f.model->events.size - 1)->time;
    delays.push_back(due - t);
    f.RunTo(due);
    // Starting half a second after the last completion finds the module free; a refused request
    // would give no new delay to measure.
    t = due + 0.5f;
  }
  for (float d : delays) {
    EXPECT_GE(d, 0.1f - 1e-5f);
    EXPECT_LE(d, 0.3f + 1e-5f);
  }
  // A delay drawn once and reused would pass the range checks but fail here.
  EXPECT_NE(delays[0], delays[1]);
  EXPECT_NE(delays[1], delays[2]);
}

// The goal's state goes from begin to wait to done, so each production matches once, and change
// also has to wait until the requested chunk is in the buffer.
TEST(ActrImaginal, AModelBuildsItsContextThroughTheBuffer) {
  ActrFixture f;
  const taString path = taString(testing::TempDir().c_str()) + "imaginal.actr";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is loaded.
  std::ofstream(path.chars()) << "(chunk-type task state)\n(chunk-type ctx step)\n"
                                 "(add-dm (g isa task state begin))\n(goal-focus g)\n"
                                 "(p make =goal> isa task state begin ==> =goal> state wait +imaginal> isa ctx step 1)\n"
                                 "(p change =goal> isa task state wait =imaginal> isa ctx step 1\n"
                                 "  ==> =goal> state done =imaginal> step 2)\n";
  taMsgCapture cap;
  ASSERT_TRUE(f.model->LoadActrFile(path));
  f.model->Run();
  // make fires at 0.05, its chunk is there at 0.25; change fires at 0.30, the step shows at 0.50
  ActrBuffer* ib = f.model->buffers.FindName("imaginal");
  ASSERT_NE(ib->CurChunk(), nullptr);
  EXPECT_EQ(ib->CurChunk()->GetSlotValLiteral("step"), "2");
  // Two firings of 0.05 and two imaginal delays of 0.2 add up to 0.5.
  EXPECT_NEAR(f.model->cur_time, 0.5f, 1e-5);
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
}
