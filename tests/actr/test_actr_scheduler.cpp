// The event queue and the clock: insertion order, stops, the run states, culling, and the
// event log with its upper-casing.

#include "actr_fixture.h"

namespace {

// Schedules named actions on a model's event queue, processes them and compares what arrived,
// when, and what was logged. SchedFixture adds a recording module whose seen and times lists hold
// the order and clock of each action; Sched queues events to it and Drain empties the queue
// through RunNextEvent. Tests that call Run, Cont or Step on a hand-built queue first call Init
// and then Stop, so that the model goes on with that queue. Events made directly with NewEvent
// belong to no queue, so those tests take a reference and release it themselves.
struct SchedFixture : ActrFixture {
  RecModule* rec;
  SchedFixture() {
    bool made = false;
    // The static_cast relies on RecModule's type being passed in the same call. The made flag is
    // there because the call hands it back by reference; nothing reads it afterwards.
    rec = static_cast<RecModule*>(model->FindMakeModule("rec", RecModule::StatTypeDef(), made));
    model->ClearModelFlag(ActrModel::UPDATE_GUI);
  }
  void Sched(float dt, int pri, const char* act) { model->ScheduleEvent(dt, pri, nullptr, rec, nullptr, act, ""); }
  // processes every pending event, without letting the procedural module in
  void Drain() {
    while (model->cur_event_idx < model->events.size) model->RunNextEvent();
  }
};

}  // namespace

TEST(ActrScheduler, QueueOrderIsTimeThenPriorityThenLastScheduledFirst) {
  struct Ev { float dt; int pri; const char* act; };
  struct Case { const char* what; std::vector<Ev> evs; std::vector<std::string> order; };
  const Case cases[] = {
      {"equal time and priority: last scheduled first", {{0, 0, "a"}, {0, 0, "b"}, {0, 0, "c"}}, {"c", "b", "a"}},
      {"equal time: higher priority first", {{0, 0, "lo"}, {0, 100, "hi"}, {0, 50, "mid"}}, {"hi", "mid", "lo"}},
      {"a priority-0 event due now runs before a priority-100 event due later",
       {{0.3f, 100, "late_hi"}, {0, 0, "now_lo"}}, {"now_lo", "late_hi"}},
      {"earlier first whatever the priority", {{0.2f, 0, "b"}, {0.1f, 0, "a"}, {0.3f, 100, "c"}}, {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fixture for each case starts the clock and the recorded lists afresh, so one case's times
    // cannot shift the next one's order.
    SchedFixture f;
    for (const Ev& e : c.evs) f.Sched(e.dt, e.pri, e.act);
    f.Drain();
    EXPECT_EQ(f.rec->seen, c.order);
    for (size_t i = 1; i < f.rec->times.size(); ++i) EXPECT_GE(f.rec->times[i], f.rec->times[i - 1]);
  }
}

TEST(ActrScheduler, TheClockNeverGoesBack) {
  SchedFixture f;
  f.Sched(0.3f, 100, "late");
  f.model->RunNextEvent();   // the clock is now 0.3
  EXPECT_FLOAT_EQ(f.model->cur_time, 0.3f);
  // an event due before now (a negative delay) is due now
  f.Sched(-0.2f, 0, "past");
  // Both events are now due at 0.3 with priority 0, so the last scheduled runs first: "now" before
  // "past". Had the negative delay been kept, "past" would be due at 0.3 - 0.2 = 0.1 and would run
  // before "now".
  f.Sched(0.0f, 0, "now");
  f.Drain();
  EXPECT_EQ(f.rec->seen, (std::vector<std::string>{"late", "now", "past"}));
  for (float t : f.rec->times) EXPECT_FLOAT_EQ(t, 0.3f);
}

TEST(ActrScheduler, StopEventStopsUnloggedAndContGoesOn) {
  // Init, then Stop: a stopped model runs on with its queue (a DONE one starts afresh)
  SchedFixture f;
  f.model->Init();
  f.model->Stop();
  f.Sched(0.1f, 0, "one");
  // The stop marker is recognised by its action name and needs no destination module. It is due at
  // 0.2, between "one" at 0.1 and "two" at 0.5, so only "one" reaches the recorder.
  f.model->ScheduleEvent(0.2f, 0, nullptr, nullptr, nullptr, "!stop!", "");
  f.Sched(0.5f, 0, "two");
  f.model->Run();
  EXPECT_EQ(f.rec->seen, (std::vector<std::string>{"one"}));
  EXPECT_FLOAT_EQ(f.model->cur_time, 0.1f);    // the stop did not move the clock
  EXPECT_EQ(f.model->run_state, ActrModel::DONE);
  EXPECT_EQ(f.log->rows, 1);                   // and wrote no row
  // The recorder saw "one" while the log holds "ONE": the upper-casing happens as the row is
  // written and leaves the event's action alone.
  EXPECT_EQ(f.Cell("action", 0), "ONE");

  // Cont on a stopped model goes on with the same queue
  SchedFixture g;
  g.model->Init();
  g.model->Stop();
  g.model->ScheduleEvent(0.1f, 0, nullptr, nullptr, nullptr, "!stop!", "");
  g.Sched(0.5f, 0, "two");
  g.model->Cont();
  // A stop marker met under Cont leaves the model in STOP, where the one met under Run above left
  // it DONE. The difference matters because a DONE model would start afresh, while here the Step
  // below still finds "two" in the queue.
  EXPECT_EQ(g.model->run_state, ActrModel::STOP);
  EXPECT_TRUE(g.rec->seen.empty());
  g.model->Step();
  EXPECT_EQ(g.rec->seen, (std::vector<std::string>{"two"}));
  EXPECT_FLOAT_EQ(g.model->cur_time, 0.5f);
}

TEST(ActrScheduler, EventWithoutDestinationIsReportedAndStops) {
  SchedFixture f;
  f.model->Init();
  f.model->Stop();
  f.model->ScheduleEvent(0.0f, 0, nullptr, nullptr, nullptr, "LOST", "");
  // The capture has to exist before Step, since it is Step that reports the error. The event has a
  // null destination just like a stop marker, but its action is an ordinary name.
  taMsgCapture cap;
  f.model->Step();
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_TRUE(cap.Contains("no destination module in event!  programmer error!"));
  EXPECT_EQ(f.model->run_state, ActrModel::STOP);
}

TEST(ActrScheduler, ProcessedEventsAreCulledUnlessAllAreSaved) {
  for (bool save : {false, true}) {
    SCOPED_TRACE(save ? "SAVE_ALL_EVENTS" : "culled");
    SchedFixture f;
    f.model->Init();
    f.model->SetModelFlagState(ActrModel::SAVE_ALL_EVENTS, save);
    f.Sched(0.1f, 0, "a");
    f.Sched(0.2f, 0, "b");
    f.Drain();
    // With saving on, the two events stay in the list and the index moves past them to 2. With
    // culling they are removed and the index stays at 0. Drain's test of index against size ends
    // the loop either way: 2 < 2 and 0 < 0 are both false.
    EXPECT_EQ(f.model->events.size, save ? 2 : 0);
    EXPECT_EQ(f.model->cur_event_idx, save ? 2 : 0);
  }
}

TEST(ActrScheduler, RunWithoutProductionsStopsDoneWithTheLastRow) {
  ActrFixture f;
  f.model->Run();
  EXPECT_EQ(f.model->run_state, ActrModel::DONE);
  ASSERT_GE(f.log->rows, 1);
  EXPECT_EQ(f.Cell("module", -1), "------");
  EXPECT_EQ(f.Cell("action", -1), "Stopped because no events left to process");
  // the conflict-resolution event was logged before it
  EXPECT_EQ(f.CountRows("CONFLICT_RESOLUTION"), 1);
}

TEST(ActrScheduler, LogRowsAndUpperCasing) {
  ActrFixture f;
  f.model->Init();
  // The clock is set by hand to a value other than zero so that the two calls below can be told
  // apart: a time of -1 is logged as 1.5, while an explicit 0 is logged as 0.
  f.model->cur_time = 1.5f;
  f.model->LogEvent(-1.0f, "goal", "PRODUCTION_FIRED", "Target", "p x", "", 100.0f, "=goal> n one", "g ISA c ( )");
  f.model->LogEvent(0.0f, "x", "y", "", "", "", 0.0f);
  ASSERT_EQ(f.log->rows, 2);
  EXPECT_FLOAT_EQ(f.log->GetVal("time", 0).toFloat(), 1.5f);   // -1 logs now
  EXPECT_EQ(f.Cell("module", 0), "GOAL");
  EXPECT_EQ(f.Cell("action", 0), "PRODUCTION_FIRED");
  EXPECT_EQ(f.Cell("target", 0), "Target");   // a leading capital keeps the rest as it is
  EXPECT_EQ(f.Cell("params", 0), "P X");
  EXPECT_EQ(f.Cell("prod_action", 0), "=goal> n one");   // never upper-cased
  EXPECT_EQ(f.Cell("chunk", 0), "g ISA c ( )");
  EXPECT_FLOAT_EQ(f.log->GetVal("priority", 0).toFloat(), 100.0f);
  EXPECT_FLOAT_EQ(f.log->GetVal("time", 1).toFloat(), 0.0f);
  f.model->ClearModelFlag(ActrModel::UPCASE_LOG);
  f.model->LogEvent(-1.0f, "goal", "a", "", "", "", 0.0f);
  EXPECT_EQ(f.Cell("module", -1), "goal");
}

TEST(ActrScheduler, EventLogsItsTargetFromBufferOrModule) {
  SchedFixture f;
  ActrEvent* ev = ActrEvent::NewEvent(0.2f, 100, f.proc(), f.rec, nullptr, "DO", "x");
  taBase::Ref(ev);
  ev->LogEvent(f.model, f.log);
  EXPECT_EQ(f.Cell("module", -1), "PROCEDURAL");
  EXPECT_EQ(f.Cell("target", -1), "REC");
  EXPECT_EQ(f.Cell("dst_module", -1), "REC");
  // Once a buffer is set it takes the module's place as the logged target, so REC becomes GOAL.
  // Print below follows the same choice, but writes the names in their own case.
  ev->dst_buffer = f.goal_buf();
  ev->LogEvent(f.model, f.log);
  EXPECT_EQ(f.Cell("target", -1), "GOAL");
  taString s;
  ev->Print(s);
  EXPECT_EQ(s, "t: 0.2 p: 100 procedural DO goal x");
  ActrEvent* bare = ActrEvent::NewEvent(0.0f, 0, nullptr, nullptr, nullptr, "X", "");
  taBase::Ref(bare);
  bare->LogEvent(f.model, f.log);
  EXPECT_EQ(f.Cell("target", -1), "");
  EXPECT_EQ(f.Cell("dst_module", -1), "");
  taBase::unRefDone(bare);
  taBase::unRefDone(ev);
}

TEST(ActrScheduler, EventKeepsItsChunkAlive) {
  ActrChunk* ck = new ActrChunk;
  ck->name = "carried";
  ActrEvent* ev = ActrEvent::NewEvent(0.0f, 0, nullptr, nullptr, nullptr, "X", "", nullptr, ck);
  taBase::Ref(ev);
  EXPECT_EQ(ck->GetRefn(), 1);
  EXPECT_EQ(ev->chunk_arg->name, "carried");
  // Counted while the event still holds the only reference to the chunk, so releasing the event
  // must lower the total by exactly one.
  const size_t before = ActrChunk::AllChunks().size();
  taBase::unRefDone(ev);   // the chunk goes with its event
  EXPECT_EQ(ActrChunk::AllChunks().size(), before - 1);
}

TEST(ActrScheduler, ConfigurationAndLookup) {
  ActrFixture f;
  // the modules that exist, in order, with their buffers
  ASSERT_EQ(f.model->modules.size, 6);
  EXPECT_EQ(f.model->modules.FastEl(0)->name, "procedural");
  EXPECT_EQ(f.model->modules.FastEl(1)->name, "declarative");
  EXPECT_EQ(f.model->modules.FastEl(2)->name, "goal");
  EXPECT_EQ(f.model->modules.FastEl(3)->name, "imaginal");
  EXPECT_EQ(f.model->modules.FastEl(4)->name, "vision");
  EXPECT_EQ(f.model->modules.FastEl(5)->name, "motor");
  EXPECT_NE(f.model->buffers.FindName("procedural"), nullptr);
  EXPECT_NE(f.model->buffers.FindName("retrieval"), nullptr);
  EXPECT_NE(f.model->buffers.FindName("goal"), nullptr);
  EXPECT_NE(f.model->sys_chunk_types.FindName("chunk"), nullptr);
  {
    taMsgCapture cap;
    EXPECT_EQ(f.model->FindChunkType("nope"), nullptr);
    EXPECT_TRUE(cap.Contains("chunk type named: nope not found"));
    // The vision module is removed from a second model, because the checks after ResetModel
    // further down expect all six modules in the first.
    ActrFixture g;
    g.model->modules.RemoveName("vision");
    EXPECT_EQ(g.model->VisionModule(), nullptr);
    EXPECT_TRUE(cap.Contains("vision module not found -- model not yet initialized"));
  }
  {
    // a system type name makes a user type of that name, with the warning
    taMsgCapture cap;
    ActrChunkType* ct = f.model->FindMakeChunkType("chunk");
    EXPECT_EQ(f.model->chunk_types.FindName("chunk"), ct);
    EXPECT_EQ(cap.warnings(), 1);
  }
  f.model->SetParam("er", "t");
  EXPECT_TRUE(f.model->params.enable_rnd);
  // Switched on first, so that the false seen after "nil" must come from SetParam and not from the
  // starting value.
  f.model->params.enable_sub_symbolic = true;
  f.model->SetParam("esc", "nil");
  EXPECT_FALSE(f.model->params.enable_sub_symbolic);
  f.model->SetParam("ul", "t");
  EXPECT_TRUE(f.proc()->util.learn);
  {
    taMsgCapture cap;
    f.model->SetParam("no_such_param", 1);
    EXPECT_EQ(cap.warnings(), 1);
    EXPECT_TRUE(cap.Contains("was not able to process parameter named: no_such_param"));
  }
  f.model->DefineChunkType("t", "", "a");
  f.model->ResetModel();
  EXPECT_EQ(f.model->modules.size, 6);
  EXPECT_EQ(f.model->chunk_types.size, 0);
  EXPECT_NE(f.model->sys_chunk_types.FindName("chunk"), nullptr);
  EXPECT_EQ(f.model->buffers.size, 8);
}

TEST(ActrScheduler, NewEventOfASubtype) {
  ActrFixture f;
  ActrEvent* ev = ActrEvent::NewEvent(0.5f, 100, f.proc(), f.goal(), f.goal_buf(), "ACT", "pars", nullptr, nullptr,
                                      TaggedEvent::StatTypeDef());
  taBase::Ref(ev);
  // This has to be an assertion that ends the test, since the static_cast on the next line is only
  // valid for an event that really is a TaggedEvent.
  ASSERT_TRUE(ev->InheritsFrom(TaggedEvent::StatTypeDef()));
  EXPECT_EQ(static_cast<TaggedEvent*>(ev)->tag, 7);
  EXPECT_FLOAT_EQ(ev->time, 0.5f);
  EXPECT_EQ(ev->priority, 100);
  EXPECT_EQ(ev->src_module.ptr(), f.proc());
  EXPECT_EQ(ev->dst_module.ptr(), f.goal());
  EXPECT_EQ(ev->dst_buffer.ptr(), f.goal_buf());
  EXPECT_EQ(ev->action, "ACT");
  EXPECT_EQ(ev->params, "pars");
  taBase::unRefDone(ev);
}
