// Modules and buffers: the standard events and queries, harvesting and merging into
// memory, the goal module's initial goal, its parameter and its requests.

#include "actr_fixture.h"

namespace {

// Drives the goal buffer and its module directly: chunks are set, updated, harvested and queried
// on the buffer, and module events are built by hand and given straight to ProcessEvent rather
// than to the model's event queue. The fixture starts with no declarative module, so a test that
// expects a cleared chunk to reach memory has to call AddMemory first. Results are read back from
// the buffer, the memory's kept list, the model's log and captured messages.
struct ModFixture : ActrFixture {
  ActrChunkType* ct;
  // Null until AddMemory runs, so a test must call that before it reads mem->kept.
  MemModule* mem = nullptr;
  // buffers here clear into a stand-in memory (AddMemory) or into none
  ModFixture() {
    model->modules.RemoveName("declarative");
    ct = model->DefineChunkType("count", "", "n", "limit");
  }
  void AddMemory() {
    bool made = false;
    mem = static_cast<MemModule*>(model->FindMakeModule("declarative", MemModule::StatTypeDef(), made));
  }
  ActrChunk* NewChunk(const char* nm, const char* n) {
    ActrChunk* ck = model->DefineChunk(nm, "count");
    ck->SetSlotVal("n", n);
    return ck;
  }
  void Event(const char* act, ActrChunk* ck = nullptr, const char* pars = "") {
    ActrEvent* ev = ActrEvent::NewEvent(0, 0, nullptr, goal(), goal_buf(), act, pars, nullptr, ck);
    // A reference of our own keeps the event alive through ProcessEvent even if the handler takes
    // one and drops it; unRefDone then gives ours back.
    taBase::Ref(ev);
    goal()->ProcessEvent(*ev);
    taBase::unRefDone(ev);
  }
};

}  // namespace

TEST(ActrBuffers, HarvestAndClearFollowTheBufferFlags) {
  ModFixture f;
  f.AddMemory();
  ActrBuffer* buf = f.goal_buf();
  buf->SetChunk(f.NewChunk("a", "1"));
  EXPECT_FALSE(buf->HarvestChunk());   // the goal buffer is not harvested
  EXPECT_TRUE(buf->IsFull());
  buf->SetBufferFlag(ActrBuffer::STRICT_HARVEST);
  EXPECT_TRUE(buf->HarvestChunk());
  EXPECT_TRUE(buf->IsEmpty());
  ASSERT_EQ(f.mem->kept.size, 1);       // merged into memory
  EXPECT_EQ(f.mem->kept.FastEl(0)->name, "a_0");
  // kept still holds the chunk from the first half, so a count that stays at 1 shows that b left
  // the buffer without reaching memory.
  buf->ClearBufferFlag(ActrBuffer::DM_MERGE);
  buf->SetChunk(f.NewChunk("b", "2"));
  EXPECT_TRUE(buf->HarvestChunk());
  EXPECT_EQ(f.mem->kept.size, 1);       // dropped, not merged
}

TEST(ActrBuffers, ClearWithoutMemoryKeepsTheChunk) {
  ModFixture f;
  ActrBuffer* buf = f.goal_buf();
  buf->SetChunk(f.NewChunk("a", "1"));
  taMsgCapture cap;
  // Merging is on by default, so with no memory to take the chunk the clear is refused as a whole:
  // it returns false and the buffer stays full.
  EXPECT_FALSE(buf->ClearChunk());
  EXPECT_TRUE(cap.Contains("no declarative module!"));
  EXPECT_TRUE(buf->IsFull());
  // nor is a second chunk set beside it
  EXPECT_EQ(buf->SetChunk(f.NewChunk("b", "2")), nullptr);
  EXPECT_EQ(buf->active.size, 1);
  EXPECT_EQ(buf->CurChunk()->name, "a_0");
}

TEST(ActrBuffers, UpdateMergesSameTypeAndReplacesAnother) {
  ModFixture f;
  f.AddMemory();
  ActrBuffer* buf = f.goal_buf();
  ActrChunk* cur = buf->SetChunk(f.NewChunk("a", "1"));
  cur->SetSlotVal("limit", "5");
  ActrChunk* upd = f.NewChunk("u", "2");
  // The same pointer comes back because a chunk of the same type is merged in place: n goes from 1
  // to 2, while limit keeps its 5 since the update gives it no value.
  EXPECT_EQ(buf->UpdateChunk(upd), cur);
  EXPECT_EQ(cur->GetSlotValLiteral("n"), "2");
  EXPECT_EQ(cur->GetSlotValLiteral("limit"), "5");
  f.model->DefineChunkType("other", "", "n");
  ActrChunk* oth = f.model->DefineChunk("o", "other");
  taMsgCapture cap;
  ActrChunk* now = buf->UpdateChunk(oth);
  EXPECT_EQ(cap.warnings(), 1);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->chunk_type->name, "other");
  EXPECT_EQ(f.mem->kept.size, 1);   // the old one went to memory
  EXPECT_EQ(buf->UpdateChunk(nullptr), nullptr);
  EXPECT_TRUE(cap.Contains("called with null chunk!"));
}

TEST(ActrBuffers, StandardQueries) {
  ModFixture f;
  ActrBuffer* buf = f.goal_buf();
  ActrModule* gm = f.goal();
  buf->SetChunk(f.NewChunk("a", "1"));
  struct Case { const char* q; bool busy; bool ans; };
  // A trailing minus negates a term and a semicolon joins terms that must all hold: "buffer full;
  // state free" fails on a busy module although the buffer is full. An unknown query is false, so
  // its negation is true.
  const Case cases[] = {
      {"buffer full", false, true},          {"empty", false, false},
      {"state busy-", false, true},          {"state busy-", true, false},
      {"buffer full; state free", false, true}, {"buffer full; state free", true, false},
      {"buffer requested", false, false},    {"unrequested", false, true},
      {"no such query", false, false},       {"no such query-", false, true},
      {"preparation free", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.q);
    gm->SetModuleFlagState(ActrModule::BUSY, c.busy);
    EXPECT_EQ(buf->QueryMatches(c.q), c.ans);
  }
  gm->ClearModuleFlag(ActrModule::BUSY);
  taMsgCapture cap;
  EXPECT_FALSE(buf->QueryMatches("busy", true));
  EXPECT_TRUE(cap.Contains("query: busy returned false"));
}

TEST(ActrBuffers, ClearStateEvent) {
  ModFixture f;
  ActrModule* gm = f.goal();
  gm->SetModuleFlag(ActrModule::BUSY);
  gm->SetModuleFlag(ActrModule::ERROR);
  gm->last_cmd = "move";
  // Parameters are read as pairs of name and value: BUSY FREE drops the busy flag and LAST NONE
  // empties last_cmd. ERROR is not named, so it stays set.
  f.Event("CLEAR_STATE", nullptr, "BUSY FREE LAST NONE");
  EXPECT_FALSE(gm->IsBusy());
  EXPECT_EQ(gm->last_cmd, "");
  EXPECT_TRUE(gm->IsError());
  taMsgCapture cap;
  gm->SetModuleFlag(ActrModule::BUSY);
  f.Event("CLEAR_STATE", nullptr, "BUSY");
  EXPECT_TRUE(cap.Contains("CLEAR_STATE must have even number of parameters"));
  EXPECT_TRUE(gm->IsBusy());
}

TEST(ActrBuffers, RequestBufferClearLogsEvenWhenEmpty) {
  ModFixture f;
  f.model->Init();
  // Taken after Init, so that the difference counts only the row written by the request.
  const int rows = f.log->rows;
  EXPECT_TRUE(f.goal()->RequestBufferClear(f.goal_buf()));
  EXPECT_EQ(f.log->rows, rows + 1);
  EXPECT_EQ(f.Cell("module", -1), "PROCEDURAL");
  EXPECT_EQ(f.Cell("action", -1), "CLEAR_BUFFER");
  EXPECT_EQ(f.Cell("target", -1), "GOAL");
}

TEST(ActrGoal, InitialGoal) {
  struct Case { int n_chunks; bool full; int rows; };
  // Just one initial chunk makes a goal. With two, both sit in active but the buffer does not
  // count as full, and no row is logged.
  for (Case c : {Case{0, false, 0}, Case{1, true, 1}, Case{2, false, 0}}) {
    SCOPED_TRACE(c.n_chunks);
    ModFixture f;
    for (int i = 0; i < c.n_chunks; ++i) {
      ActrChunk* g = f.goal()->init_chunk.New(1);
      g->name = taString("g") + taString(i);
      g->SetChunkType(f.ct);
    }
    f.model->Init();
    EXPECT_EQ(f.goal_buf()->active.size, c.n_chunks);
    EXPECT_EQ(f.goal_buf()->IsFull(), c.full);
    EXPECT_EQ(f.log->rows, c.rows);
    if (c.rows) {
      EXPECT_EQ(f.Cell("params", 0), "G0");
    }
  }
}

TEST(ActrGoal, ReadLeavesTheGoalAndParameterSetsActivation) {
  ModFixture f;
  f.SetGoal(f.ct, {{"n", "1"}});
  f.model->Init();
  EXPECT_FLOAT_EQ(f.goal_buf()->act_total, 1.0f);
  f.Event("BUFFER_READ_ACTION");
  EXPECT_TRUE(f.goal_buf()->IsFull());
  f.model->SetParam("ga", 2);
  EXPECT_FLOAT_EQ(f.goal_buf()->act_total, 2.0f);
}

TEST(ActrGoal, RequestPutsANewGoalInPlace) {
  ModFixture f;
  f.AddMemory();
  f.SetGoal(f.ct, {{"n", "1"}});
  f.model->Init();
  ActrChunk* req = new ActrChunk;
  req->name = "req";
  req->SetChunkType(f.ct);
  req->SetSlotVal("n", "9");
  // The request first clears the old goal, n 1, into memory and then sets the new one, n 9.
  // Without AddMemory the clear would be refused and the old goal would block the new.
  f.Event("MODULE_REQUEST", req);
  ASSERT_TRUE(f.goal_buf()->IsFull());
  EXPECT_EQ(f.goal_buf()->CurChunk()->GetSlotValLiteral("n"), "9");
  ASSERT_EQ(f.mem->kept.size, 1);   // the old goal merged into memory
  EXPECT_EQ(f.mem->kept.FastEl(0)->GetSlotValLiteral("n"), "1");
}
