// ACT-R scheduling and conflict resolution. Events per second through the model's event
// loop (RunNextEvent), with the event log off and on, beside a bare loop that inserts and
// pops the same events in a std::multimap keyed by (time, priority, sequence); and
// productions matched per second by conflict resolution for 10, 100 and 1000 productions
// of three conditions each. Declarative memory: a retrieval whose probe matches a fixed
// handful of chunks, and a merge, in memories of 1,000 to 100,000 chunks of ten types,
// beside a bare loop that finds the same handful through a hash of the probe's value; and
// model files of 1,000 to 100,000 memory chunks read per second, beside a bare loop that
// only splits the same text into tokens. Perception and action: a typing model whose
// productions press 1,000 keys, in events per second with the log off and on (beside the
// bare event loop above, in the same run), and find-location over visicons of 10 to 10,000
// locations, in locations searched per second.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "AllocCount.h"
#include "ActrAction.h"
#include "ActrBuffer.h"
#include "ActrChunkType.h"
#include "ActrCondition.h"
#include "ActrDeclarativeModule.h"
#include "ActrEvent.h"
#include "ActrGoalModule.h"
#include "ActrModel.h"
#include "ActrMotorModule.h"
#include "ActrVisionModule.h"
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

// ---------------------------------------------------------------- declarative memory

constexpr int kHits = 5;   // chunks the probe matches, whatever the memory's size

// n chunks of ten types t0..t9 with slots s0 (unique), s1 and s2; n_hits chunks of t3 hold
// "hit" in s1, none other does
struct MemoryModel {
  ActrModel* model;
  ActrDeclarativeModule* dm;
  std::vector<ActrChunkType*> types;
  explicit MemoryModel(int n, int n_hits = kHits) {
    model = new ActrModel;
    taBase::Ref(model);
    model->UpdateAfterEdit();
    model->ClearModelFlag(ActrModel::UPDATE_GUI);
    model->ClearModelFlag(ActrModel::LOG_EVENTS);
    model->SetParam("esc", Variant("t"));
    model->SetParam("bll", Variant(0.5));
    model->SetParam("rt", Variant(-10.0));
    dm = model->DeclarativeModule();
    for (int t = 0; t < 10; ++t) types.push_back(model->DefineChunkType("t" + taString(t), "", "s0", "s1", "s2"));
    int hits = 0;
    for (int i = 0; i < n; ++i) {
      ActrChunk* ck = dm->init_chunks.New(1);
      ck->SetChunkType(types[i % 10]);
      ck->SetSlotVal("s0", "v" + taString(i));
      const bool hit = i % 10 == 3 && hits < n_hits && i >= n / 2;
      hits += hit;
      ck->SetSlotVal("s1", hit ? taString("hit") : "g" + taString(i % 7));
      ck->SetSlotVal("s2", "k" + taString(i % 3));
    }
    model->Init();
  }
  ~MemoryModel() { taBase::unRefDone(model); }
};

// retrievals of the probe (t3, s1 "hit") for every iteration; false when one did not list
// exactly n_hits eligible chunks
bool RunRetrievals(benchmark::State& state, MemoryModel& m, int n_hits) {
  ActrChunk* probe = new ActrChunk;
  probe->SetChunkType(m.types[3]);
  probe->SetSlotVal("s1", "hit");
  ActrEvent* req = ActrEvent::NewEvent(0, 0, nullptr, m.dm, m.dm->buffer.ptr(), "MODULE_REQUEST", "", nullptr, probe);
  taBase::Ref(req);
  long found = 0;
  for (auto _ : state) {
    m.model->cur_time += 1.0f;
    m.dm->ProcessEvent(*req);
    while (m.model->cur_event_idx < m.model->events.size) m.model->RunNextEvent();
    found += m.dm->eligible.size;
  }
  taBase::unRefDone(req);
  return found == (long)state.iterations() * n_hits;
}

void BM_ActrRetrieval(benchmark::State& state) {
  MemoryModel m((int)state.range(0));
  if (!RunRetrievals(state, m, kHits)) state.SkipWithError("the probe did not find its handful");
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(std::to_string(state.range(0)) + " chunks");
}
BENCHMARK(BM_ActrRetrieval)->Arg(1000)->Arg(10000)->Arg(100000);

// the cost per matching chunk: range(0) chunks of 20000 match the probe (each retrieval
// computes their activations and lists them as eligible); ns_per_match is the time per
// retrieval over the matches, which the 1-match row shows is not the fixed part
void BM_ActrRetrievalPerMatch(benchmark::State& state) {
  const int hits = (int)state.range(0);
  MemoryModel m(20000, hits);
  const long allocs = g_allocs.load();
  if (!RunRetrievals(state, m, hits)) state.SkipWithError("the probe did not find its chunks");
  state.counters["ns_per_match"] =
      benchmark::Counter((double)state.iterations() * hits, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // allocations per retrieval: the same for 1 and 1000 matches when none is made per candidate
  state.counters["allocs"] = double(g_allocs.load() - allocs) / double(state.iterations());
  state.SetLabel(std::to_string(hits) + " of 20000 chunks match");
}
BENCHMARK(BM_ActrRetrievalPerMatch)->Arg(1)->Arg(100)->Arg(1000);

void BM_ActrMerge(benchmark::State& state) {
  MemoryModel m((int)state.range(0));
  ActrChunk* dup = static_cast<ActrChunk*>(m.dm->init_chunks.FastEl((int)state.range(0) / 2)->Clone());
  taBase::Ref(dup);
  for (auto _ : state) benchmark::DoNotOptimize(m.dm->AddChunk(dup, true));
  if (m.dm->active.size != (int)state.range(0)) state.SkipWithError("a merge added a chunk");
  taBase::unRefDone(dup);
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(std::to_string(state.range(0)) + " chunks");
}
BENCHMARK(BM_ActrMerge)->Arg(1000)->Arg(10000)->Arg(100000);

// the floor: the handful found through a hash of (type, slot, value) and read in order
void BM_ActrRetrievalFloorHash(benchmark::State& state) {
  const int n = (int)state.range(0);
  std::unordered_map<std::string, std::vector<int>> idx;
  std::vector<std::string> s1(n);
  int hits = 0;
  for (int i = 0; i < n; ++i) {
    const bool hit = i % 10 == 3 && hits < kHits && i >= n / 2;
    hits += hit;
    // appended piece by piece: g++ 12 warns (-Wrestrict) on a literal + a temporary string
    s1[i] = hit ? "hit" : std::string("g").append(std::to_string(i % 7));
    std::string k("t");
    k.append(std::to_string(i % 10)).append("|1|").append(s1[i]);
    idx[k].push_back(i);
  }
  long found = 0;
  const std::string key = "t3|1|hit";
  for (auto _ : state) {
    auto it = idx.find(key);
    for (int p : it->second) found += s1[p].size() == 3;
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(std::to_string(n) + " chunks");
}
BENCHMARK(BM_ActrRetrievalFloorHash)->Arg(1000)->Arg(100000);

std::string ModelFileText(int n) {
  std::string s = "(define-model bench\n";
  for (int t = 0; t < 10; ++t) s += "(chunk-type t" + std::to_string(t) + " s0 s1 s2)\n";
  s += "(add-dm\n";
  for (int i = 0; i < n; ++i) {
    s += " (c" + std::to_string(i) + " isa t" + std::to_string(i % 10) + " s0 v" + std::to_string(i) + " s1 g" +
         std::to_string(i % 7) + " s2 " + std::to_string(i % 3) + ")\n";
  }
  s += ")\n(chunk-type goal-type state)\n(add-dm (g isa goal-type state start))\n(goal-focus g)\n)\n";
  return s;
}

void BM_ActrLoadFile(benchmark::State& state) {
  const int n = (int)state.range(0);
  const std::string path = "/tmp/calvetra_bench_model_" + std::to_string(getpid()) + ".actr";
  std::ofstream(path) << ModelFileText(n);
  ActrModel* model = new ActrModel;
  taBase::Ref(model);
  model->UpdateAfterEdit();
  for (auto _ : state) {
    if (!model->LoadActrFile(path.c_str())) state.SkipWithError("the file did not load");
  }
  if (model->DeclarativeModule()->init_chunks.size != n + 1) state.SkipWithError("chunks missing");
  taBase::unRefDone(model);
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * n);
  state.SetLabel(std::to_string(n) + " chunks");
}
BENCHMARK(BM_ActrLoadFile)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// the floor: the same text split into words, numbers and parentheses by a bare loop
void BM_ActrLoadFloorTokens(benchmark::State& state) {
  const int n = (int)state.range(0);
  const std::string text = ModelFileText(n);
  long tokens = 0;
  for (auto _ : state) {
    bool in_word = false;
    for (char c : text) {
      const bool w = c != ' ' && c != '\n' && c != '(' && c != ')';
      tokens += (w && !in_word) + (c == '(' || c == ')');
      in_word = w;
    }
  }
  benchmark::DoNotOptimize(tokens);
  state.SetItemsProcessed(state.iterations() * n);
  state.SetLabel(std::to_string(n) + " chunks");
}
BENCHMARK(BM_ActrLoadFloorTokens)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

// a model that alternates two keys as fast as its hands allow, through two productions
void BM_ActrTyping(benchmark::State& state) {
  const bool logged = state.range(0) != 0;
  const std::string path = "/tmp/calvetra_bench_typing_" + std::to_string(getpid()) + ".actr";
  std::ofstream(path) << "(chunk-type task state)\n(add-dm (g isa task state a))\n(goal-focus g)\n"
                         "(p left =goal> isa task state a ?manual> state free ==> =goal> state b\n"
                         "   +manual> isa press-key key f)\n"
                         "(p right =goal> isa task state b ?manual> state free ==> =goal> state a\n"
                         "   +manual> isa press-key key j)\n";
  ActrModel* model = new ActrModel;
  taBase::Ref(model);
  model->UpdateAfterEdit();
  DataTable* log = new DataTable;
  taBase::Ref(log);
  if (!model->LoadActrFile(path.c_str())) state.SkipWithError("the model did not load");
  std::remove(path.c_str());
  model->ClearModelFlag(ActrModel::UPDATE_GUI);
  if (logged) model->log_table = log;
  ActrMotorModule* mm = model->MotorModule();
  long events = 0;
  for (auto _ : state) {
    model->Init();
    int presses = 0;
    float last = mm->last_key_time;
    model->run_state = ActrModel::RUN;   // the queue refills with conflict resolutions until a stop
    while (presses < 1000 && model->run_state != ActrModel::STOP) {
      model->RunNextEvent();
      ++events;
      if (mm->last_key_time != last) {
        last = mm->last_key_time;
        ++presses;
      }
    }
    if (presses < 1000) state.SkipWithError("the model stopped typing");
    log->ResetData();
  }
  taBase::unRefDone(model);
  taBase::unRefDone(log);
  state.SetItemsProcessed(events);
  state.SetLabel(logged ? "logged, 1000 keys" : "unlogged, 1000 keys");
}
BENCHMARK(BM_ActrTyping)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// a search whose pattern every location matches, for the lowest screen_x: every location
// is tested and compared
void BM_ActrFindLocation(benchmark::State& state) {
  const int n = (int)state.range(0);
  ActrModel* model = new ActrModel;
  taBase::Ref(model);
  model->UpdateAfterEdit();
  model->Init();
  ActrVisionModule* vm = model->VisionModule();
  for (int i = 0; i < n; ++i)
    vm->AddObjToVisIcon("o" + taString(i), (float)((i * 37) % 1000), (float)(i % 7), 1000, "text", "v");
  ActrChunk* probe = new ActrChunk;
  taBase::Ref(probe);
  probe->SetChunkType(model->sys_chunk_types.FindName("visual_location"));
  probe->SetSlotValLiteral("kind", "text");
  probe->SetSlotValLiteral("screen_x", "lowest");
  for (auto _ : state) {
    if (!vm->FindMatchingLocation(probe)) state.SkipWithError("nothing found");
  }
  taBase::unRefDone(probe);
  taBase::unRefDone(model);
  state.SetItemsProcessed(state.iterations() * n);
  state.SetLabel(std::to_string(n) + " locations");
}
BENCHMARK(BM_ActrFindLocation)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
