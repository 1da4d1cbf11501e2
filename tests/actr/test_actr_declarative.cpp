// Declarative memory: adding and merging chunks, base levels, retrieval by activation and
// its latency, thresholds, ties, finsts, a request made while one is pending, and the
// index that finds the candidates of a request.

#include "actr_fixture.h"
#include "ActrDeclarativeModule.h"
#include "MTRnd.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <set>

namespace {

struct DmFixture : ActrFixture {
  ActrDeclarativeModule* dm;
  ActrChunkType* pair;
  DmFixture() {
    dm = model->DeclarativeModule();
    pair = model->DefineChunkType("pair", "", "cue", "answer");
  }
  ActrChunk* Init(const char* nm, const char* cue, const char* answer) {
    ActrChunk* ck = dm->init_chunks.New(1);
    ck->name = nm;
    ck->SetChunkType(pair);
    if (cue) ck->SetSlotVal("cue", cue);
    if (answer) ck->SetSlotVal("answer", answer);
    return ck;
  }
  ActrChunk* Mem(const char* nm) { return dm->active.FindName(taString(nm) + "_0"); }
  // a request with a probe of type pair; its completion is left in the queue
  void Request(const char* cue, const char* params = "") {
    ActrChunk* probe = new ActrChunk;
    probe->SetChunkType(pair);
    if (cue) probe->SetSlotVal("cue", cue);
    ActrEvent* ev = ActrEvent::NewEvent(model->cur_time, 0, proc(), dm, dm->buffer.ptr(), "MODULE_REQUEST", params,
                                        nullptr, probe);
    taBase::Ref(ev);
    dm->ProcessEvent(*ev);
    taBase::unRefDone(ev);
  }
  // runs the pending events of the module; the time of the last
  float Complete() {
    float t = -1.0f;
    while (model->cur_event_idx < model->events.size) {
      t = model->events.FastEl(model->cur_event_idx)->time;
      model->RunNextEvent();
    }
    return t;
  }
  ActrChunk* InBuffer() const { return dm->buffer->CurChunk(); }
};

}  // namespace

TEST(ActrDeclarative, MemoryStartsFromTheInitialChunks) {
  DmFixture f;
  f.Init("a", "one", "uno");
  f.Init("b", "two", "dos");
  f.model->Init();
  ASSERT_EQ(f.dm->active.size, 2);
  ActrChunk* a = f.Mem("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->time.n_act, 1.0f);
  EXPECT_EQ(a->time.t_new, 0.0f);
  EXPECT_EQ(a->time.t_act, -1.0f);
  EXPECT_EQ(f.dm->buffer->name, "retrieval");
  EXPECT_TRUE(f.dm->buffer->HasBufferFlag(ActrBuffer::STRICT_HARVEST));
  EXPECT_TRUE(f.dm->buffer->HasBufferFlag(ActrBuffer::DM_MERGE));
  // learned chunks last until the next Init
  f.dm->AddChunk(f.dm->init_chunks.FastEl(0), false);
  EXPECT_EQ(f.dm->active.size, 3);
  f.model->Init();
  EXPECT_EQ(f.dm->active.size, 2);
}

TEST(ActrDeclarative, MergeOnlyIntoAnEqualChunk) {
  DmFixture f;
  f.model->Init();
  ActrChunk* full = f.model->DefineChunk("full", "pair");
  full->SetSlotVal("cue", "one");
  full->SetSlotVal("answer", "uno");
  EXPECT_FALSE(f.dm->AddChunk(full, true));   // new
  EXPECT_TRUE(f.dm->AddChunk(full, true));    // merged
  ASSERT_EQ(f.dm->active.size, 1);
  EXPECT_EQ(f.dm->active.FastEl(0)->time.n_act, 2.0f);
  // a chunk with an empty slot is not folded into the fuller one: its values would be lost
  ActrChunk* part = f.model->DefineChunk("part", "pair");
  part->SetSlotVal("cue", "one");
  EXPECT_FALSE(f.dm->AddChunk(part, true));
  ASSERT_EQ(f.dm->active.size, 2);
  EXPECT_EQ(f.dm->active.FastEl(1)->GetSlotValLiteral("answer"), "");
  EXPECT_EQ(f.dm->active.FastEl(0)->time.n_act, 2.0f);
  // a chunk equal to two chunks of memory is added as a third
  f.dm->AddChunk(full, false);
  EXPECT_FALSE(f.dm->AddChunk(full, true));
  EXPECT_EQ(f.dm->active.size, 4);
}

TEST(ActrDeclarative, BaseLevels) {
  DmFixture f;
  f.Init("a", "one", "uno");
  f.dm->act.init = 0.7f;
  f.model->Init();
  ActrChunk* a = f.Mem("a");
  f.model->cur_time = 1.0f;
  f.dm->ComputeAct();
  EXPECT_FLOAT_EQ(a->act.base, 0.7f);   // without learning: the constant
  f.model->SetParam("bll", Variant(0.5));
  f.dm->ComputeAct();
  EXPECT_NEAR(a->act.base, std::log(2.0), 1e-6);
  // at the moment of entry the age is the least one, not zero
  f.model->cur_time = 0.0f;
  f.dm->ComputeAct();
  EXPECT_NEAR(a->act.base, std::log(2.0) - 0.5 * std::log(ActrChunk::kMinAge), 1e-5);
  EXPECT_TRUE(std::isfinite(a->act.act));
  // a decay of 1 or more is refused
  taMsgCapture cap;
  f.model->SetParam("bll", Variant(1.0));
  EXPECT_TRUE(cap.Contains("refused -- the decay must be below 1"));
  EXPECT_FLOAT_EQ(f.dm->act.decay, 0.5f);
  f.dm->act.decay = 1.5f;   // set as a member
  const float before = a->act.base;
  f.dm->ComputeAct();
  EXPECT_TRUE(cap.Contains("a decay of 1 or more leaves base levels undefined"));
  EXPECT_EQ(a->act.base, before);
  cap.Clear();
  EXPECT_EQ(a->ComputeBaseAct(1.0f, 1.0f), before);
  EXPECT_EQ(cap.errors(), 1);
}

TEST(ActrDeclarative, EachChunkGetsItsOwnBaseLevel) {
  // memory computes runs of chunks that share an entry time or a use count together: each
  // base level must still be the one the chunk's own equation gives, bit for bit
  DmFixture f;
  const float entry[][2] = {{1, 0}, {1, 0}, {3, 0}, {3, 0.5f}, {1, 0.5f}, {0, 0.5f}, {1, 0}, {2, 2.99f}, {1, 2.98f}};
  for (size_t i = 0; i < std::size(entry); ++i) {
    char nm[16];
    std::snprintf(nm, sizeof nm, "c%zu", i);
    f.Init(nm, "q", nullptr);
  }
  f.model->SetParam("bll", Variant(0.4));
  f.model->Init();
  ASSERT_EQ(f.dm->active.size, (int)std::size(entry));
  for (size_t i = 0; i < std::size(entry); ++i) {
    f.dm->active.FastEl((int)i)->time.n_act = entry[i][0];
    f.dm->active.FastEl((int)i)->time.t_new = entry[i][1];
  }
  f.model->cur_time = 3.0f;
  f.dm->ComputeAct();
  for (size_t i = 0; i < std::size(entry); ++i) {
    SCOPED_TRACE(i);
    ActrChunk* ck = f.dm->active.FastEl((int)i);
    const float got = ck->act.base;
    EXPECT_EQ(got, ck->ComputeBaseAct(3.0f, 0.4f));
  }
  EXPECT_EQ(f.dm->active.FastEl(5)->act.base, 0.0f);   // never used
  EXPECT_NE(f.dm->active.FastEl(0)->act.base, f.dm->active.FastEl(3)->act.base);
}

TEST(ActrDeclarative, LatencyAndThreshold) {
  // F e^(-f A): a failure at threshold 0 takes 1 s, activation 0 takes 1 s, 1 takes e^-1
  ActrRetrievalParams ret;
  EXPECT_FLOAT_EQ(ret.GetRt(0.0f), 1.0f);
  EXPECT_NEAR(ret.GetRt(1.0f), 0.3679f, 1e-4);
  DmFixture f;
  f.Init("a", "one", "uno");
  f.model->SetParam("esc", Variant("t"));
  f.model->Init();
  f.Request("one");
  EXPECT_NEAR(f.Complete(), 1.0f, 1e-6);     // base 0 (init), latency F e^0
  EXPECT_EQ(f.InBuffer()->name, "a_0_0");
  f.model->cur_time = 2.0f;
  f.Request("none");
  EXPECT_NEAR(f.Complete(), 3.0f, 1e-5);
  EXPECT_TRUE(f.dm->IsError());
  // a chunk exactly at the threshold is eligible, one just below is not
  f.dm->ret.thresh = 0.0f;
  f.dm->act.init = 0.0f;
  f.model->Init();
  f.Request("one");
  f.Complete();
  EXPECT_NE(f.InBuffer(), nullptr);
  f.dm->act.init = -1e-4f;
  f.model->Init();
  f.Request("one");
  f.Complete();
  EXPECT_EQ(f.InBuffer(), nullptr);
  EXPECT_TRUE(f.dm->IsError());
}

TEST(ActrDeclarative, ChoiceAmongTies) {
  DmFixture f;
  f.Init("a", "one", "uno");
  f.Init("b", "one", "eins");
  f.Init("c", "one", "un");
  f.model->Init();
  // without sub-symbolic computation all tie, at no latency: the first in memory order
  f.Request("one");
  EXPECT_EQ(f.Complete(), 0.0f);
  EXPECT_EQ(f.InBuffer()->GetSlotValLiteral("answer"), "uno");
  // with random tie-breaking, one of them by the generator
  f.model->SetParam("er", Variant("t"));
  MTRnd::GetRnd(-1)->seed(3);
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    f.Request("one");
    f.Complete();
    seen.insert(f.InBuffer()->GetSlotValLiteral("answer").str());
  }
  EXPECT_EQ(seen.size(), 3u);
  // a value that is not a number never wins; with none above -1e6, the first eligible
  f.model->SetParam("er", Variant("nil"));
  f.dm->eligible.Reset();
  for (ActrChunk* ck : f.dm->active) f.dm->eligible.Link(ck);
  f.model->SetParam("esc", Variant("t"));
  f.dm->active.FastEl(0)->act.act = std::nanf("");
  f.dm->active.FastEl(1)->act.act = -2.0f;
  f.dm->active.FastEl(2)->act.act = -3.0f;
  f.dm->ChooseFromEligible();
  EXPECT_EQ(f.dm->retrieved.ptr(), f.dm->active.FastEl(1));
  for (ActrChunk* ck : f.dm->active) ck->act.act = -2.0e6f;
  f.dm->ChooseFromEligible();
  EXPECT_EQ(f.dm->retrieved.ptr(), f.dm->active.FastEl(0));
}

TEST(ActrDeclarative, FinstsAndRecency) {
  DmFixture f;
  f.Init("a", "one", "uno");
  f.Init("b", "one", "eins");
  f.model->Init();
  f.Request("one");
  f.Complete();
  ActrChunk* a = f.Mem("a");
  EXPECT_TRUE(a->HasChunkFlag(ActrChunk::RECENT));
  ASSERT_EQ(f.dm->finsts.size, 1);
  // not among the recently retrieved: the other one
  f.Request("one", "recently_retrieved nil");
  f.Complete();
  EXPECT_EQ(f.InBuffer()->GetSlotValLiteral("answer"), "eins");
  EXPECT_EQ(f.dm->finsts.size, 2);
  // only among them: both hold one, the first comes back and refreshes its finst
  f.model->cur_time = 1.0f;
  f.Request("one", "recently_retrieved t");
  f.Complete();
  EXPECT_EQ(f.InBuffer()->GetSlotValLiteral("answer"), "uno");
  EXPECT_EQ(f.dm->finsts.size, 2);   // never listed twice
  EXPECT_EQ(a->time.t_act, 1.0f);
  // reset empties them; nothing recent is left
  f.Request("one", "recently_retrieved reset");
  f.Complete();
  EXPECT_EQ(f.dm->finsts.size, 1);
  // with one finst, each retrieval takes it over
  f.model->SetParam("declarative_num_finsts", Variant(1));
  f.Request("one", "recently_retrieved nil");
  f.Complete();
  ASSERT_EQ(f.dm->finsts.size, 1);
  EXPECT_EQ(f.dm->finsts.FastEl(0), f.Mem("b"));
  EXPECT_FALSE(a->HasChunkFlag(ActrChunk::RECENT));
  // and finsts older than their span go
  f.model->cur_time = 10.0f;
  f.Request("none");
  f.Complete();
  EXPECT_EQ(f.dm->finsts.size, 0);
  EXPECT_FALSE(f.Mem("b")->HasChunkFlag(ActrChunk::RECENT));
}

TEST(ActrDeclarative, ANewRequestPreemptsThePendingOne) {
  DmFixture f;
  f.Init("a", "one", "uno");
  f.Init("b", "two", "dos");
  f.model->SetParam("esc", Variant("t"));
  f.model->Init();
  f.Request("one");   // due at 1 s
  f.model->cur_time = 0.5f;
  taMsgCapture cap;
  f.Request("two");
  EXPECT_TRUE(cap.Contains("the new request preempts the previous one, which is aborted"));
  EXPECT_EQ(f.CountRows("ABORT_RETRIEVAL"), 1);
  EXPECT_NEAR(f.Complete(), 1.5f, 1e-6);
  EXPECT_EQ(f.CountRows("RETRIEVED_CHUNK"), 1);
  EXPECT_EQ(f.InBuffer()->GetSlotValLiteral("answer"), "dos");
  EXPECT_FALSE(f.dm->IsBusy());
}

TEST(ActrDeclarative, TheIndexFindsWhatAFullScanFinds) {
  // chunks of related and unrelated types, empty and chunk-valued slots; random probes
  DmFixture f;
  ActrChunkType* sub = f.model->DefineChunkType("subpair", "pair", "extra");
  ActrChunkType* other = f.model->DefineChunkType("other", "", "cue", "answer");
  other->SetSlotChunkType("answer", "pair");
  ActrChunk* target = f.Init("t", "x", "y");
  MTRnd::GetRnd(-1)->seed(11);
  const char* vals[] = {"", "nil", "x", "y", "z"};
  ActrChunkType* types[] = {f.pair, sub, other};
  for (int i = 0; i < 300; ++i) {
    ActrChunk* ck = f.dm->init_chunks.New(1);
    ck->SetChunkType(types[MTRnd::IntZeroN(3)]);
    ck->SetSlotVal("cue", vals[MTRnd::IntZeroN(5)]);
    if (ck->chunk_type.ptr() == other) {
      if (MTRnd::IntZeroN(2)) ck->SetSlotValChunk("answer", target);
    } else {
      ck->SetSlotVal("answer", vals[MTRnd::IntZeroN(5)]);
    }
  }
  f.model->Init();
  const char* probe_vals[] = {nullptr, "nil", "x", "y", "t_0", "t"};
  for (ActrChunkType* pt : types) {
    for (const char* cue : probe_vals) {
      for (const char* ans : probe_vals) {
        SCOPED_TRACE(testing::Message() << pt->name << " " << (cue ? cue : "-") << " " << (ans ? ans : "-"));
        ActrChunk probe;
        probe.SetChunkType(pt);
        if (cue) probe.SetSlotVal("cue", cue);
        if (ans && pt != other) probe.SetSlotVal("answer", ans);
        ActrChunk_List scan;
        f.dm->FindMatchingBasic(&probe, f.dm->active, scan);
        f.dm->FindMatchingRetrieval(&probe, ActrDeclarativeModule::NO_RECENCY);
        ASSERT_EQ(f.dm->eligible.size, scan.size);
        for (int i = 0; i < scan.size; ++i) EXPECT_EQ(f.dm->eligible.FastEl(i), scan.FastEl(i));
      }
    }
  }
  // memory grown from outside is indexed too
  f.dm->active.Add(static_cast<ActrChunk*>(f.dm->active.FastEl(0)->Clone()));
  ActrChunk probe;
  probe.SetChunkType(f.pair);
  ActrChunk_List scan;
  f.dm->FindMatchingBasic(&probe, f.dm->active, scan);
  f.dm->FindMatchingRetrieval(&probe, ActrDeclarativeModule::NO_RECENCY);
  EXPECT_EQ(f.dm->eligible.size, scan.size);
}

TEST(ActrDeclarative, EligibleListsHoldTheirChunksOnlyUntilTheNextRetrieval) {
  DmFixture f;
  f.Init("a", "one", "1");
  f.Init("b", "one", "2");
  f.Init("c", "two", "3");
  f.model->Init();
  std::vector<int> refs;
  for (ActrChunk* ck : f.dm->active) refs.push_back(ck->GetRefn());
  ActrChunk probe;
  probe.SetChunkType(f.pair);
  ASSERT_TRUE(f.dm->FindMatchingRetrieval(&probe, ActrDeclarativeModule::NO_RECENCY));
  ASSERT_EQ(f.dm->eligible.size, 3);
  for (ActrChunk* ck : f.dm->eligible) EXPECT_TRUE(ck->HasChunkFlag(ActrChunk::ELIGIBLE));
  ActrChunk none;
  none.SetChunkType(f.pair);
  none.SetSlotVal("cue", "no-such-value");
  EXPECT_FALSE(f.dm->FindMatchingRetrieval(&none, ActrDeclarativeModule::NO_RECENCY));
  EXPECT_EQ(f.dm->eligible.size, 0);
  for (int i = 0; i < f.dm->active.size; ++i) {
    EXPECT_EQ(f.dm->active.FastEl(i)->GetRefn(), refs[i]) << i;
    EXPECT_FALSE(f.dm->active.FastEl(i)->HasChunkFlag(ActrChunk::ELIGIBLE)) << i;
  }
}
