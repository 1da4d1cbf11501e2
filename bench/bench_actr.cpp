// ACT-R scheduling and conflict resolution. Events per second through the model's event
// loop (RunNextEvent), with the event log off and on, beside a bare loop that inserts and
// pops the same events in a std::multimap keyed by (time, priority, sequence); and
// productions matched per second by conflict resolution for 10, 100 and 1000 productions
// of three conditions each.

#include <benchmark/benchmark.h>

#include <map>
#include <tuple>

#include "ActrAction.h"
#include "ActrBuffer.h"
#include "ActrChunkType.h"
#include "ActrCondition.h"
#include "ActrEvent.h"
#include "ActrGoalModule.h"
#include "ActrModel.h"
#include "ActrProceduralModule.h"
#include "DataTable.h"

// takes events and does nothing with them: the cost measured is the queue's and the log's
class BenchSinkModule : public ActrModule {
 public:
  long n = 0;
  void ProcessEvent(ActrEvent&) override { ++n; }
  TA_BASEFUNS_NOCOPY(BenchSinkModule, ActrModule);
 private:
  void Initialize() {}
  void Destroy() {}
};
TA_TYPE_REG(BenchSinkModule, ActrModule, "takes events and does nothing", "") {}

namespace {

constexpr int kBatch = 64;

// the batch's delays and priorities: a few distinct times, both priorities, ties
float Delay(int i) { return 0.05f * float((i * 7) % 5); }
int Pri(int i) { return (i % 3 == 0) ? 100 : 0; }

struct EventModel {
  ActrModel* model;
  DataTable* log;
  BenchSinkModule* sink;
  explicit EventModel(bool logged) {
    model = new ActrModel;
    taBase::Ref(model);
    model->UpdateAfterEdit();
    log = new DataTable;
    taBase::Ref(log);
    bool made = false;
    sink = static_cast<BenchSinkModule*>(model->FindMakeModule("sink", BenchSinkModule::StatTypeDef(), made));
    model->ClearModelFlag(ActrModel::UPDATE_GUI);
    if (logged) model->log_table = log;
    model->Init();
    model->Stop();
  }
  ~EventModel() {
    taBase::unRefDone(model);
    taBase::unRefDone(log);
  }
};

void BM_ActrEventLoop(benchmark::State& state) {
  EventModel m(state.range(0) != 0);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i)
      m.model->ScheduleEvent(Delay(i), Pri(i), nullptr, m.sink, nullptr, "BENCH_EVENT", "p");
    for (int i = 0; i < kBatch; ++i) m.model->RunNextEvent();
    if (m.log->rows > 100000) m.log->ResetData();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.SetLabel(state.range(0) ? "logged" : "unlogged");
}
BENCHMARK(BM_ActrEventLoop)->Arg(0)->Arg(1);

// the floor: the same events through a multimap ordered by time, then higher priority,
// then the newest first
void BM_ActrEventFloorMultimap(benchmark::State& state) {
  using Key = std::tuple<float, int, long>;
  std::multimap<Key, int> q;
  long seq = 0;
  float now = 0.0f;
  long handled = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) q.emplace(Key(now + Delay(i), -Pri(i), -(++seq)), i);
    for (int i = 0; i < kBatch; ++i) {
      auto it = q.begin();
      now = std::get<0>(it->first);
      handled += it->second;
      q.erase(it);
    }
  }
  benchmark::DoNotOptimize(handled);
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_ActrEventFloorMultimap);

// n productions of three goal conditions; the goal matches only the last production
void BM_ActrConflictResolution(benchmark::State& state) {
  const int n = (int)state.range(0);
  ActrModel* model = new ActrModel;
  taBase::Ref(model);
  model->UpdateAfterEdit();
  model->ClearModelFlag(ActrModel::UPDATE_GUI);
  ActrChunkType* ct = model->DefineChunkType("g", "", "a", "b", "c");
  auto* gm = static_cast<ActrGoalModule*>(model->modules.FindName("goal"));
  auto* pm = static_cast<ActrProceduralModule*>(model->modules.FindName("procedural"));
  ActrBuffer* gb = model->buffers.FindName("goal");
  ActrChunk* g = gm->init_chunk.New(1);
  g->name = "g";
  g->SetChunkType(ct);
  g->SetSlotVal("a", "1");
  g->SetSlotVal("b", "2");
  g->SetSlotVal("c", taString(n - 1));
  for (int i = 0; i < n; ++i) {
    ActrProduction* p = pm->productions.New(1);
    p->name = "p" + taString(i);
    const char* slot[3] = {"a", "b", "c"};
    const taString val[3] = {"=x", "2", taString(i)};
    for (int k = 0; k < 3; ++k) {
      ActrCondition* c = p->conds.New(1);
      c->src = gb;
      c->UpdateAfterEdit();
      c->cmp_chunk.SetChunkType(ct);
      c->cmp_chunk.FindSlot(slot[k])->val = val[k];
    }
    ActrAction* a = p->acts.New(1);
    a->action = ActrAction::UPDATE;
    a->dest = gb;
    a->UpdateAfterEdit();
    a->chunk.SetSlotVal("b", "3");
    p->UpdateAfterEdit();
  }
  model->Init();
  for (auto _ : state) {
    pm->ConflictResolution();
    model->events.Reset();
    model->cur_event_idx = 0;
  }
  state.SetItemsProcessed(state.iterations() * n);
  taBase::unRefDone(model);
}
BENCHMARK(BM_ActrConflictResolution)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
