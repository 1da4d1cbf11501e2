// The unit-call manager: the pre-allocation count, how each threaded path splits the units
// between pre-assignment and nibbling, when a call stays on the calling thread, layer
// synchronisation, lesions, rebuilding the tasks, and that 1, 2, 4 and 8 threads compute
// the same bits.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "MTRnd.h"
#include "Network_Group.h"
#include "RecvCons.h"
#include "UnitCallTask.h"
#include "UnitCallThreadMgr.h"
#include "net_fixture.h"
#include "taMisc.h"
#include "taMsgSink.h"

namespace {

// What the recording unit method saw, per flat index.
struct CallLog {
  std::unique_ptr<std::atomic<int>[]> calls, thr, seq;
  std::atomic<int> next{0};
  int n = 0;
  void Reset(int n_flat) {
    n = n_flat;
    calls.reset(new std::atomic<int>[n]);
    thr.reset(new std::atomic<int>[n]);
    seq.reset(new std::atomic<int>[n]);
    for (int i = 0; i < n; ++i) calls[i] = 0, thr[i] = -99, seq[i] = -1;
    next = 0;
  }
};
CallLog g_log;

class RecUnit : public Unit {
 public:
  void Rec(Network*, int thread_no) {
    g_log.calls[flat_idx]++;
    g_log.thr[flat_idx] = thread_no;
    g_log.seq[flat_idx] = g_log.next++;
  }
  TA_BASEFUNS_NOCOPY(RecUnit, Unit);
 private:
  void Initialize() {}
  void Destroy() {}
};

const UnitCallMeth kRec(static_cast<void (Unit::*)(Network*, int)>(&RecUnit::Rec));

// a built network of recording units, one layer per size, n_threads tasks
struct RecNet {
  NetFixture f;
  UnitCallThreadMgr& mgr() const { return f.net->threads; }
  RecNet(std::vector<int> layer_sizes, int n_threads) {
    int k = 0;
    for (int n : layer_sizes) f.AddLayer(taString("l" + taString(k++)).chars(), n);
    f.net->SetUnitType(RecUnit::StatTypeDef());
    mgr().n_threads = n_threads;
    mgr().min_units = 1;
    f.net->Build();
    g_log.Reset(f.net->units_flat.size);
  }
  Layer* lay(int i) const { return f.net->layers.Leaf(i); }
  UnitCallTask* task(int i) const { return static_cast<UnitCallTask*>(mgr().tasks.FastEl(i)); }
  void Run(bool backwards, bool layer_sync, float comp = 1.0f) {
    g_log.Reset(f.net->units_flat.size);
    mgr().Run(&kRec, comp, backwards, layer_sync);
  }
};

}  // namespace

TA_TYPE_REG(RecUnit, Unit, "unit that records the calls it gets", "") {}

TEST(UcallMgr, PreAllocCount) {
  struct Case { int n, t; float pct; int n_alloc, per_task; };
  const Case cases[] = {
      {101, 4, 0.0f, 4, 1},   {101, 4, 0.5f, 48, 12}, {20, 4, 0.0f, 4, 1},  {101, 4, 0.99f, 96, 24},
      {8, 4, 1.0f, 8, 2},     {10, 3, 0.7f, 6, 2},    {3, 4, 0.0f, 0, 0},    {0, 2, 0.5f, 0, 0},
      {5, 1, 0.0f, 1, 1},
  };
  UnitCallThreadMgr mgr;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " units, " << c.t << " tasks, pct " << c.pct);
    mgr.alloc_pct = c.pct;
    int per = -1;
    EXPECT_EQ(mgr.PreAllocCount(c.n, c.t, per), c.n_alloc);
    EXPECT_EQ(per, c.per_task);
  }
}

TEST(UcallMgr, DefaultsAndCopy) {
  const int prev = taMisc::thread_defaults_n_threads;
  taMisc::thread_defaults_n_threads = 3;
  UnitCallThreadMgr a;
  taMisc::thread_defaults_n_threads = prev;
  EXPECT_EQ(a.n_threads, 3);
  EXPECT_EQ(a.n_threads_prev, 3);
  EXPECT_FLOAT_EQ(a.alloc_pct, 0.0f);
  EXPECT_EQ(a.nibble_chunk, 8);
  EXPECT_FLOAT_EQ(a.compute_thr, 0.5f);
  EXPECT_EQ(a.min_units, 3000);
  EXPECT_TRUE(a.interleave);
  EXPECT_FALSE(a.ignore_lay_sync);
  EXPECT_EQ(a.nibble_i.loadAcquire(), -1);
  EXPECT_EQ(a.task_type, UnitCallTask::StatTypeDef());
  // copying takes the toolkit's settings only
  a.n_threads = 5;
  a.interleave = false;
  a.min_units = 7;
  UnitCallThreadMgr b(a);
  EXPECT_EQ(b.n_threads, 5);
  EXPECT_TRUE(b.interleave);
  EXPECT_EQ(b.min_units, 3000);
}

TEST(UcallMgr, FwdNetInterleavedPreAssignsOneUnitPerTaskAndNibblesTheRest) {
  RecNet rn({101}, 4);
  ASSERT_EQ(rn.mgr().tasks.size, 4);
  rn.Run(false, false);
  EXPECT_TRUE(rn.mgr().using_threads);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rn.task(i)->uidx_st, 1 + i);
    EXPECT_EQ(rn.task(i)->uidx_inc, 4);
    EXPECT_EQ(rn.task(i)->uidx_ed, 2 + i);
    EXPECT_EQ(rn.task(i)->network.ptr(), rn.f.net);
    EXPECT_EQ(g_log.thr[1 + i], i);
  }
  EXPECT_EQ(rn.mgr().nibble_stop, 102);
  EXPECT_GE(rn.mgr().nibble_i.loadAcquire(), 102);
  for (int fi = 1; fi <= 101; ++fi) {
    EXPECT_EQ(g_log.calls[fi], 1) << fi;
    EXPECT_GE(g_log.thr[fi], 0) << fi;
  }
  EXPECT_EQ(g_log.calls[0], 0);   // the null unit
  // a nibbled chunk of 8 goes to one task in order
  const int c0 = 5;
  for (int fi = c0 + 1; fi < c0 + 8; ++fi) {
    EXPECT_EQ(g_log.thr[fi], g_log.thr[c0]) << fi;
    EXPECT_GT(g_log.seq[fi], g_log.seq[fi - 1]) << fi;
  }
}

TEST(UcallMgr, FwdNetBlocksWhenNotInterleaved) {
  RecNet rn({101}, 4);
  rn.mgr().alloc_pct = 0.5f;
  rn.mgr().interleave = false;
  rn.Run(false, false);
  EXPECT_EQ(rn.task(2)->uidx_st, 25);
  EXPECT_EQ(rn.task(2)->uidx_ed, 37);
  EXPECT_EQ(rn.task(2)->uidx_inc, 1);
  for (int fi = 1; fi <= 48; ++fi) EXPECT_EQ(g_log.thr[fi], (fi - 1) / 12) << fi;
  for (int fi = 1; fi <= 101; ++fi) EXPECT_EQ(g_log.calls[fi], 1) << fi;
}

TEST(UcallMgr, BkwdNetPreAssignsFromTheEndAndNibblesDown) {
  RecNet rn({20}, 4);
  rn.Run(true, false);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rn.task(i)->uidx_st, 20 - i);
    EXPECT_EQ(rn.task(i)->uidx_ed, 20 - i);
    EXPECT_EQ(rn.task(i)->uidx_inc, -4);
    EXPECT_EQ(g_log.thr[20 - i], i);
  }
  EXPECT_EQ(rn.mgr().nibble_stop, 1);
  for (int fi = 1; fi <= 20; ++fi) EXPECT_EQ(g_log.calls[fi], 1) << fi;
  // chunks 16 .. 9 and 8 .. 1, each on one task, highest first
  for (int hi : {16, 8}) {
    for (int fi = hi - 1; fi > hi - 8; --fi) {
      EXPECT_EQ(g_log.thr[fi], g_log.thr[hi]) << fi;
      EXPECT_GT(g_log.seq[fi], g_log.seq[fi + 1]) << fi;
    }
  }
}

TEST(UcallMgr, FewerRealUnitsThanTasksAreAllNibbled) {
  // 3 real units, 4 tasks: the table (4 entries) is not below the task count, so it threads
  RecNet rn({3}, 4);
  rn.Run(false, false);
  EXPECT_TRUE(rn.mgr().using_threads);
  for (int i = 0; i < 4; ++i) EXPECT_GE(rn.task(i)->uidx_st, rn.task(i)->uidx_ed);
  for (int fi = 1; fi <= 3; ++fi) EXPECT_EQ(g_log.calls[fi], 1) << fi;
  rn.Run(true, false);
  for (int fi = 1; fi <= 3; ++fi) EXPECT_EQ(g_log.calls[fi], 1) << fi;
}

TEST(UcallMgr, CallsThatStayOnTheCallingThread) {
  struct Case { const char* what; int n_units, n_threads, min_units; float comp; bool threaded; };
  const Case cases[] = {
      {"light call", 50, 4, 1, 0.2f, false},
      {"heavy call", 50, 4, 1, 1.0f, true},
      {"table of 3000 reaches min_units", 2999, 4, 3000, 1.0f, true},
      {"table of 2999 is below min_units", 2998, 4, 3000, 1.0f, false},
      {"one thread", 50, 1, 1, 1.0f, false},
      {"table smaller than the tasks", 2, 4, 1, 1.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecNet rn({c.n_units}, c.n_threads);
    rn.mgr().min_units = c.min_units;
    for (bool bk : {false, true}) {
      rn.Run(bk, false, c.comp);
      EXPECT_EQ(rn.mgr().using_threads, c.threaded);
      bool all_once = true, all_main = true, in_order = true;
      for (int fi = 1; fi <= c.n_units; ++fi) {
        all_once &= g_log.calls[fi] == 1;
        all_main &= g_log.thr[fi] == -1;
        if (fi > 1) in_order &= bk ? g_log.seq[fi] < g_log.seq[fi - 1] : g_log.seq[fi] > g_log.seq[fi - 1];
      }
      EXPECT_TRUE(all_once);
      EXPECT_EQ(all_main, !c.threaded);
      if (!c.threaded) {
        EXPECT_TRUE(in_order);
      }
    }
  }
}

TEST(UcallMgr, LayerSyncSkipsLesionedLayersAndRunsSmallLayersOnTheCaller) {
  // layers: 40 units (threaded), 30 (lesioned after the build), 5 (below min_units)
  RecNet rn({40, 30, 5}, 4);
  rn.mgr().min_units = 10;
  rn.f.net->UnFmIdx(7)->Lesion();   // rebuilds the table: lesion the layer after it
  rn.lay(1)->SetLayerFlag(Layer::LESIONED);
  const int a0 = rn.lay(0)->units_flat_idx, b0 = rn.lay(1)->units_flat_idx, c0 = rn.lay(2)->units_flat_idx;
  ASSERT_EQ(rn.f.net->units_flat.size, 76);
  for (bool bk : {false, true}) {
    SCOPED_TRACE(bk ? "backwards" : "forwards");
    rn.Run(bk, true);
    EXPECT_TRUE(rn.mgr().using_threads);
    int max_a = -1, min_a = 1 << 30, max_c = -1, min_c = 1 << 30;
    for (int fi = a0; fi < a0 + 40; ++fi) {
      if (fi == 7) continue;
      EXPECT_EQ(g_log.calls[fi], 1) << fi;
      EXPECT_GE(g_log.thr[fi], 0) << fi;
      max_a = std::max(max_a, (int)g_log.seq[fi]);
      min_a = std::min(min_a, (int)g_log.seq[fi]);
    }
    EXPECT_EQ(g_log.calls[7], 0);
    for (int fi = b0; fi < b0 + 30; ++fi) EXPECT_EQ(g_log.calls[fi], 0) << fi;
    for (int fi = c0; fi < c0 + 5; ++fi) {
      EXPECT_EQ(g_log.calls[fi], 1) << fi;
      EXPECT_EQ(g_log.thr[fi], -1) << fi;
      max_c = std::max(max_c, (int)g_log.seq[fi]);
      min_c = std::min(min_c, (int)g_log.seq[fi]);
    }
    // one layer is finished before the next starts
    if (bk) {
      EXPECT_LT(max_c, min_a);
    } else {
      EXPECT_LT(max_a, min_c);
    }
  }
  // ignoring the synchronisation runs the whole table, the lesioned layer's units included
  rn.mgr().ignore_lay_sync = true;
  for (bool bk : {false, true}) {
    rn.Run(bk, true);
    for (int fi = 1; fi < 76; ++fi) EXPECT_EQ(g_log.calls[fi], fi == 7 ? 0 : 1) << fi;
    for (int fi = c0; fi < c0 + 5; ++fi) EXPECT_GE(g_log.thr[fi], 0) << fi;
  }
}

TEST(UcallMgr, LesionedUnitsAreNeverCalled) {
  RecNet rn({64, 64}, 4);
  rn.mgr().min_units = 16;
  for (int fi : {1, 2, 9, 64, 65, 100, 128}) rn.f.net->UnFmIdx(fi)->Lesion();
  struct Case { const char* what; bool bk, lay, main; };
  const Case cases[] = {{"fwd net", false, false, false}, {"bkwd net", true, false, false},
                        {"fwd lay", false, true, false},  {"bkwd lay", true, true, false},
                        {"main fwd", false, false, true}, {"main bkwd", true, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rn.Run(c.bk, c.lay, c.main ? 0.0f : 1.0f);
    int n_called = 0;
    for (int fi = 1; fi <= 128; ++fi) {
      EXPECT_LE(g_log.calls[fi], 1) << fi;
      n_called += g_log.calls[fi];
    }
    EXPECT_EQ(n_called, 128 - 7);
    for (int fi : {1, 2, 9, 64, 65, 100, 128}) EXPECT_EQ(g_log.calls[fi], 0) << fi;
  }
}

TEST(UcallMgr, StepsAreSplitOnlyWhenTheirMeasuredCostPaysForTheDispatch) {
  RecNet rn({4000}, 4);
  UnitCallThreadMgr& m = rn.mgr();
  m.min_units = 3000;
  const double d = m.DispatchCost();
  ASSERT_GT(d, 0.0);
  const double work = 4000.0;
  struct Case { const char* what; double one_task_s; int hold; int min_units; float comp; bool pays; };
  const Case cases[] = {
      {"cost unknown: measured on the calling thread first", -1.0, 0, 3000, 1.0f, false},
      {"cheap step", 0.5 * d, 0, 3000, 1.0f, false},
      {"costly step", 1000.0 * d, 0, 3000, 1.0f, true},
      {"costly step held after a split that did not pay", 1000.0 * d, 2, 3000, 1.0f, false},
      {"costly step below the compute threshold", 1000.0 * d, 0, 3000, 0.2f, false},
      {"min_units 1 splits whatever the cost", -1.0, 0, 1, 1.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m.min_units = c.min_units;
    UnitCallThreadMgr::PassCost pc;
    pc.s_per_work = c.one_task_s < 0.0 ? -1.0 : c.one_task_s / work;
    pc.hold = c.hold;
    EXPECT_EQ(m.Pays(pc, work, c.comp, 4001), c.pays);
    if (c.hold > 0) {
      EXPECT_EQ(pc.hold, c.hold - 1);
    }
  }
  m.min_units = 3000;
  // a split run slower than the calling thread keeps the step there for a while; runs on the
  // calling thread update its cost
  UnitCallThreadMgr::PassCost pc;
  m.Paid(pc, work, false, 1000.0 * d);
  EXPECT_DOUBLE_EQ(pc.s_per_work, 1000.0 * d / work);
  m.Paid(pc, work, true, 2000.0 * d);
  EXPECT_GT(pc.hold, 0);
  EXPECT_FALSE(m.Pays(pc, work, 1.0f, 4001));
  // RunStep: a first run on the calling thread in order, then every unit once either way
  for (int run = 0; run < 3; ++run) {
    g_log.Reset(rn.f.net->units_flat.size);
    m.RunStep(&kRec, 1.0f);
    bool all_once = true, in_order = true;
    for (int fi = 1; fi <= 4000; ++fi) {
      all_once &= g_log.calls[fi] == 1;
      if (fi > 1) in_order &= g_log.seq[fi] > g_log.seq[fi - 1];
    }
    EXPECT_TRUE(all_once) << run;
    if (run == 0) {
      EXPECT_FALSE(m.using_threads);
      EXPECT_TRUE(in_order);
    }
  }
  m.min_units = 1;
  g_log.Reset(rn.f.net->units_flat.size);
  m.RunStep(&kRec, 1.0f);
  EXPECT_TRUE(m.using_threads);
  int on_tasks = 0;
  for (int fi = 1; fi <= 4000; ++fi) {
    EXPECT_EQ(g_log.calls[fi], 1) << fi;
    on_tasks += g_log.thr[fi] >= 0 && g_log.thr[fi] < 4;
  }
  EXPECT_EQ(on_tasks, 4000);
}

TEST(UcallMgr, ASplitTakesTheTaskCountItsMeasuredEfficiencyMakesFastest) {
  // 4000 units on 8 tasks, the manager's own unit minimum, a step of one unit of work per unit
  RecNet rn({4000}, 8);
  UnitCallThreadMgr& m = rn.mgr();
  m.min_units = UnitCallThreadMgr().min_units;
  const double work = 4000.0, d = m.DispatchCost();
  ASSERT_GT(d, 0.0);
  // efficiencies per task count 2, 4, 8 (0: not yet measured)
  struct Case { const char* what; float e2, e4, e8; double one_task_s; int tasks; };
  const Case cases[] = {
      {"unmeasured: all tasks", 0.0f, 0.0f, 0.0f, 1000.0 * d, 8},
      {"all tasks scale", 1.0f, 1.0f, 1.0f, 1000.0 * d, 8},
      {"eight tasks barely faster than one: two", 1.0f, 0.3f, 0.02f, 1000.0 * d, 2},
      {"four tasks pay best", 0.6f, 0.6f, 0.1f, 1000.0 * d, 4},
      {"an unmeasured count takes its larger neighbour's efficiency", 0.0f, 0.0f, 0.02f, 1000.0 * d, 0},
      {"no split pays", 0.02f, 0.02f, 0.02f, 1000.0 * d, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UnitCallThreadMgr::PassCost pc;
    pc.s_per_work = c.one_task_s / work;
    pc.eff[0] = c.e2;
    pc.eff[1] = c.e4;
    pc.eff[2] = c.e8;
    EXPECT_EQ(m.Pays(pc, work, 1.0f, 4001), c.tasks > 0);
    EXPECT_EQ(pc.tasks, c.tasks);
  }
  // a split run records its count's efficiency; the range work runs on that many tasks only
  UnitCallThreadMgr::PassCost pc;
  pc.s_per_work = 1000.0 * d / work;
  pc.eff[2] = 0.02f;
  pc.eff[0] = 1.0f;
  ASSERT_TRUE(m.Pays(pc, work, 1.0f, 4001));
  ASSERT_EQ(pc.tasks, 2);
  std::vector<std::atomic<int>> seen(64);
  struct Ctx { std::vector<std::atomic<int>>* seen; std::atomic<int> bad_thr{0}; } ctx{&seen};
  auto fun = [](void* p, int st, int ed, int thr) {
    auto* cx = static_cast<Ctx*>(p);
    if (thr < 0 || thr >= 2) cx->bad_thr++;
    for (int i = st; i < ed; ++i) (*cx->seen)[i]++;
  };
  EXPECT_TRUE(m.RunRanges(fun, &ctx, 64, 4, true, pc.tasks));
  EXPECT_EQ(ctx.bad_thr.load(), 0);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(seen[i].load(), 1) << i;
  m.Paid(pc, work, true, 250.0 * d);
  EXPECT_GT(pc.eff[0], 0.0f);
  EXPECT_EQ(pc.hold, 0);
  EXPECT_GT(m.DispatchCost(2), 0.0);
}

TEST(UcallMgr, ASequenceKeepsTheFasterOfItsStepsOwnChoiceAndTheCallingThread) {
  RecNet rn({4000}, 4);
  UnitCallThreadMgr& m = rn.mgr();
  m.min_units = 3000;
  UnitCallThreadMgr::SeqCost sc;
  UnitCallThreadMgr::PassCost pc;
  pc.s_per_work = 1.0;   // a step that pays on any count
  pc.eff[0] = 1.0f;
  pc.eff[1] = 1.0f;
  // the first run has no work to go by; then the calling thread is measured, then the split
  EXPECT_FALSE(m.BeginSeq(sc));
  m.EndSeq(sc, 1000.0, 1.0);
  for (int r = 0; r < UnitCallThreadMgr::SeqCost::kWarmRuns; ++r) {
    EXPECT_TRUE(m.BeginSeq(sc));
    EXPECT_TRUE(m.all_on_caller);
    EXPECT_FALSE(m.Pays(pc, 4000.0, 1.0f, 4001));   // every step stays on the calling thread
    m.EndSeq(sc, 1000.0, 1.0);
    EXPECT_FALSE(m.all_on_caller);
  }
  for (int r = 0; r < UnitCallThreadMgr::SeqCost::kWarmRuns; ++r) {
    EXPECT_FALSE(m.BeginSeq(sc));
    EXPECT_TRUE(m.Pays(pc, 4000.0, 1.0f, 4001));
    m.EndSeq(sc, 1000.0, 2.0);   // the split runs were slower
  }
  // the calling thread from now on, the split tried once every so many runs
  int split_runs = 0;
  for (int r = 0; r < 64; ++r) {
    split_runs += !m.BeginSeq(sc);
    m.EndSeq(sc, 1000.0, sc.one ? 1.0 : 2.0);
  }
  EXPECT_GE(split_runs, 1);
  EXPECT_LE(split_runs, 3);
  // work of another size is judged apart: its band knows neither way yet
  sc.last_work = 1e6;
  EXPECT_TRUE(m.BeginSeq(sc));
  m.EndSeq(sc, 1e6, 1.0);
  // another thread count starts afresh
  m.n_threads = 2;
  m.UpdateAfterEdit();
  ASSERT_EQ(m.tasks.size, 2);
  sc.last_work = 1000.0;
  EXPECT_TRUE(m.BeginSeq(sc));
  m.EndSeq(sc, 1000.0, 1.0);
  // min_units 1 splits every step (to compare thread counts): no sequence choice
  m.min_units = 1;
  EXPECT_FALSE(m.BeginSeq(sc));
  EXPECT_FALSE(m.all_on_caller);
  m.EndSeq(sc, 1000.0, 1.0);
}

TEST(UcallMgr, BadCallsAreReported) {
  RecNet rn({20}, 4);
  taMsgCapture cap;
  rn.mgr().Run(nullptr, 1.0f);
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_TRUE(cap.Last().contains("no unit method")) << cap.Last();
  // a manager outside any network has no units to call
  UnitCallThreadMgr loose;
  loose.RunThreads_FwdNetSync(&kRec);
  EXPECT_EQ(cap.errors(), 2);
  // tasks not made yet: computed on the calling thread
  rn.mgr().RemoveAll();
  rn.Run(false, false);
  EXPECT_FALSE(rn.mgr().using_threads);
  for (int fi = 1; fi <= 20; ++fi) EXPECT_EQ(g_log.thr[fi], -1) << fi;
  EXPECT_EQ(cap.errors(), 2) << cap.Last();
  // a nibble chunk below 1 still ends
  rn.mgr().InitAll();
  rn.mgr().nibble_chunk = 0;
  rn.Run(false, false);
  for (int fi = 1; fi <= 20; ++fi) EXPECT_EQ(g_log.calls[fi], 1) << fi;
}

TEST(UcallMgr, EditingTheThreadCountRebuildsTasksAndBuffer) {
  RecNet rn({20}, 4);
  Network* net = rn.f.net;
  EXPECT_EQ(net->send_netin_tmp.dim(1), 4);
  rn.mgr().n_threads = 2;
  rn.mgr().UpdateAfterEdit();
  EXPECT_EQ(rn.mgr().tasks.size, 2);
  EXPECT_EQ(rn.mgr().threads.size, 1);
  EXPECT_EQ(rn.mgr().n_threads_prev, 2);
  EXPECT_EQ(net->send_netin_tmp.dim(1), 2);
  EXPECT_EQ(rn.task(1)->network.ptr(), net);
  // not while a file is loading
  taMisc::is_loading = true;
  rn.mgr().n_threads = 3;
  rn.mgr().UpdateAfterEdit();
  taMisc::is_loading = false;
  EXPECT_EQ(rn.mgr().tasks.size, 2);
  // the tasks forget the network when it goes
  UnitCallTask* t0 = rn.task(0);
  taBase::Ref(t0);
  rn.f.net->layers.Reset();
  rn.f.group->RemoveIdx(0);
  EXPECT_TRUE(t0->network.isNull());
  taBase::unRefDone(t0);
}

// --------------------------------------------------------------- same bits for any thread count

namespace {

// the final state that the compute steps write
struct NetState {
  std::vector<float> acts, nets, wts;
  bool operator==(const NetState& o) const {
    auto same = [](const std::vector<float>& a, const std::vector<float>& b) {
      return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
    };
    return same(acts, o.acts) && same(nets, o.nets) && same(wts, o.wts);
  }
};

// 1000 units: 200 inputs -> 400 hidden -> 400 outputs, fully connected
struct ThousandNet {
  NetFixture f;
  // dyadic: weights and activations on grids fine enough to vary, coarse enough that every
  // sum of products is exact in single precision whatever the order
  ThousandNet(int n_threads, bool dyadic) {
    MTRnd::InitSeeds(4321u);
    Layer* in = f.AddLayer("in", 20, 10);
    Layer* hid = f.AddLayer("hid", 20, 20);
    Layer* out = f.AddLayer("out", 20, 20);
    f.AddPrjn(hid, in);
    f.AddPrjn(out, hid);
    UnitCallThreadMgr& m = f.net->threads;
    m.n_threads = n_threads;
    m.min_units = 1;
    m.compute_thr = 0.0f;
    m.alloc_pct = 0.3f;
    m.nibble_chunk = 3;
    f.net->Build();
    for (int fi = 1; fi < f.net->units_flat.size; ++fi) {
      Unit* u = f.net->UnFmIdx(fi);
      for (int g = 0; g < u->recv.size; ++g) {
        RecvCons* cg = u->recv.FastEl(g);
        for (int i = 0; i < cg->size; ++i) {
          float& w = cg->Cn(i, BaseCons::WT, f.net);
          w = dyadic ? (float)((fi * 7 + i * 13) % 33 - 16) / 64.0f : w * 0.01f;
        }
      }
      if (u->bias.size > 0 && u->bias.OwnCons()) u->bias.OwnCn(0, BaseCons::WT) = dyadic ? 0.125f : 0.01f;
      u->act = (float)((fi * 5) % 17 - 8) / 16.0f;
    }
  }
  // inputs of one trial through the external input
  void SetInputs(int trial) {
    Layer* in = f.net->layers.Leaf(0);
    FOREACH_LEAF(Unit, u, in->units) {
      u->SetExtFlag(Unit::EXT);
      u->ext = (float)((u->flat_idx * 3 + trial * 11) % 23) / 23.0f;
    }
  }
  NetState State() const {
    NetState s;
    for (int fi = 1; fi < f.net->units_flat.size; ++fi) {
      Unit* u = f.net->UnFmIdx(fi);
      s.acts.push_back(u->act);
      s.nets.push_back(u->net);
      for (int g = 0; g < u->recv.size; ++g) {
        RecvCons* cg = u->recv.FastEl(g);
        for (int i = 0; i < cg->size; ++i) s.wts.push_back(cg->Cn(i, BaseCons::WT, f.net));
      }
    }
    return s;
  }
};

}  // namespace

TEST(UcallMgr, NetInputIsTheSameForOneToEightThreads) {
  NetState recv_ref, send_ref;
  for (int n : {1, 2, 4, 8}) {
    SCOPED_TRACE(testing::Message() << n << " threads");
    ThousandNet tn(n, false);
    ASSERT_EQ(tn.f.net->units_flat.size, 1001);
    ASSERT_EQ(tn.f.net->n_cons, 200 * 400 + 400 * 400);
    tn.f.net->Compute_Netin();
    EXPECT_EQ(tn.f.net->threads.using_threads, n > 1);
    const NetState r = tn.State();
    // net input from every sender's row, summed in task order; exact values on the grid
    ThousandNet dn(n, true);
    dn.f.net->Send_Netin();
    EXPECT_EQ(dn.f.net->threads.using_threads, n > 1);
    const NetState s = dn.State();
    float buf_sum = 0.0f;
    for (int k = 0; k < dn.f.net->send_netin_tmp.size; ++k) buf_sum += std::abs(dn.f.net->send_netin_tmp.FastEl_Flat(k));
    EXPECT_EQ(buf_sum, 0.0f);
    if (n == 1) {
      recv_ref = r;
      send_ref = s;
      // the sender-based sums agree with the receiver-based ones on the grid
      dn.f.net->Compute_Netin();
      EXPECT_TRUE(dn.State() == s);
      continue;
    }
    EXPECT_TRUE(r == recv_ref);
    EXPECT_TRUE(s == send_ref);
  }
}

TEST(UcallMgr, SequenceOfStepsIsTheSameForOneToEightThreads) {
  NetState ref;
  for (int n : {1, 2, 4, 8}) {
    SCOPED_TRACE(testing::Message() << n << " threads");
    ThousandNet tn(n, false);
    Network* net = tn.f.net;
    for (int trial = 0; trial < 4; ++trial) {
      tn.SetInputs(trial);
      net->Compute_Act();
      net->Compute_NetinAct();
      net->Compute_Netin();
      net->Compute_Act();
      net->Compute_dWt();
      net->Compute_Weights();
    }
    EXPECT_EQ(net->threads.using_threads, n > 1);
    const NetState s = tn.State();
    if (n == 1) {
      ref = s;
      // the steps did change the network (the comparison below is not of untouched values)
      ThousandNet fresh(1, false);
      EXPECT_FALSE(fresh.State() == s);
      continue;
    }
    EXPECT_TRUE(s == ref);
  }
}
