// The thread manager on the shared pool: every task runs exactly once per run, task 0 on the
// caller, failures in tasks are reported and survived, the pool is reused, and the helpers
// (barrier, timers, random thread numbers) behave inside real runs.
#include <gtest/gtest.h>

#include "MTRnd.h"
#include "taMisc.h"
#include "taMsgSink.h"
#include "taTaskMethCall2.h"
#include "taThreadMgr.h"
#include "taThreadPool.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

// a task whose body the test supplies
class ThrTestTask : public taTask {
 public:
  static std::function<void(ThrTestTask*)> body;
  void run() override { if (body) body(this); }
  TA_BASEFUNS_NOCOPY(ThrTestTask, taTask);
 private:
  void Initialize() {}
  void Destroy() {}
};
std::function<void(ThrTestTask*)> ThrTestTask::body;
TA_TYPE_REG(ThrTestTask, taTask, "task of the thread tests", "") {}

namespace {

struct BodyGuard {
  explicit BodyGuard(std::function<void(ThrTestTask*)> f) { ThrTestTask::body = std::move(f); }
  ~BodyGuard() { ThrTestTask::body = nullptr; }
};

void MakeMgr(taThreadMgr& mgr, int n) {
  mgr.task_type = ThrTestTask::StatTypeDef();
  mgr.n_threads = n;
  mgr.InitAll();
}

}  // namespace

TEST(ThreadMgr, EveryTaskRunsOncePerRunForOneToSixteenThreads) {
  constexpr int kMaxN = 16;
  constexpr int kRuns = 150;
  constexpr int kItems = 997;   // shared by nibbling on an atomic counter, prime to mix chunks
  std::atomic<int> task_runs[kMaxN];
  std::atomic<int> item_hits[kItems];
  std::atomic<int> next_item{0};
  int plain_sum[kMaxN];             // written without atomics: must be visible after the sync
  std::atomic<int> wrong_thread{0};  // task 0 off the caller, or a wrong random thread number
  const std::thread::id caller = std::this_thread::get_id();

  BodyGuard g([&](ThrTestTask* t) {
    const int id = t->task_id;
    task_runs[id].fetch_add(1);
    // pool tasks may be taken back by a waiting caller, but task 0 is always the caller's
    if (id == 0 && std::this_thread::get_id() != caller) wrong_thread.fetch_add(1);
    if (MTRnd::CurThreadNo() != id) wrong_thread.fetch_add(1);
    for (;;) {
      int s = next_item.fetch_add(7);
      if (s >= kItems) break;
      for (int i = s; i < std::min(s + 7, kItems); ++i) {
        item_hits[i].fetch_add(1);
        plain_sum[id] += 1;
      }
    }
  });

  for (int n = 1; n <= kMaxN; ++n) {
    SCOPED_TRACE("n_threads " + std::to_string(n));
    taMsgCapture cap;
    taThreadMgr mgr;
    MakeMgr(mgr, n);
    ASSERT_EQ(mgr.tasks.size, n);
    ASSERT_EQ(mgr.threads.size, n - 1);
    EXPECT_GE(MTRnd::NThreads(), n);
    for (int i = 0; i < n; ++i) EXPECT_EQ(mgr.tasks.FastEl(i)->task_id, i);
    for (auto& c : task_runs) c = 0;
    for (int run = 0; run < kRuns; ++run) {
      for (auto& h : item_hits) h = 0;
      for (int i = 0; i < n; ++i) plain_sum[i] = 0;
      next_item.store(0);
      // alternate the helper with the three explicit steps that the unit passes use
      if (run % 2) {
        mgr.Run();
      } else {
        mgr.RunThreads();
        mgr.RunTask0();
        mgr.SyncThreads();
      }
      EXPECT_FALSE(mgr.IsRunning());
      int bad = 0;
      for (auto& h : item_hits) bad += (h.load() != 1);
      ASSERT_EQ(bad, 0) << "run " << run << ": items not handled exactly once";
      int sum = 0;
      for (int i = 0; i < n; ++i) sum += plain_sum[i];
      ASSERT_EQ(sum, kItems) << "run " << run;
    }
    for (int i = 0; i < n; ++i) EXPECT_EQ(task_runs[i].load(), kRuns) << "task " << i;
    for (int i = n; i < kMaxN; ++i) EXPECT_EQ(task_runs[i].load(), 0);
    for (int i = 0; i < mgr.threads.size; ++i) EXPECT_EQ(mgr.threads.FastEl(i)->n_runs, kRuns);
    EXPECT_EQ(wrong_thread.load(), 0);
    EXPECT_EQ(cap.errors(), 0);
  }
}

TEST(ThreadMgr, TaskFailuresAreReportedOnceAndTheManagerStaysUsable) {
  struct Case {
    const char* name;
    int throw_mask;      // bit i: task i throws
    bool std_exception;
    const char* expect;  // text the report must contain
  };
  const Case cases[] = {
      {"pool task", 1 << 2, true, "task 2 failed: boom in 2"},
      {"task 0 on the caller", 1 << 0, true, "task 0 failed: boom in 0"},
      {"not a std::exception", 1 << 3, false, "task 3 failed: an exception of unknown type"},
      {"every task", 0x3f, true, "(5 more tasks failed in the same run)"},
  };
  std::atomic<int> throw_mask{0};
  std::atomic<bool> std_exc{true};
  std::atomic<int> runs{0};
  BodyGuard g([&](ThrTestTask* t) {
    runs.fetch_add(1);
    if (throw_mask.load() & (1 << t->task_id)) {
      if (std_exc) throw std::runtime_error("boom in " + std::to_string(t->task_id));
      throw 42;
    }
  });
  taThreadMgr mgr;
  MakeMgr(mgr, 6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    taMsgCapture cap;
    throw_mask = c.throw_mask;
    std_exc = c.std_exception;
    runs = 0;
    mgr.Run();
    EXPECT_EQ(runs.load(), 6) << "a failure must not stop the other tasks";
    ASSERT_EQ(cap.errors(), 1);
    EXPECT_TRUE(cap.Last(taMisc::MSG_ERROR).contains(c.expect)) << cap.Last(taMisc::MSG_ERROR).str();
    EXPECT_EQ(mgr.FailedTasks(), __builtin_popcount(c.throw_mask));
    // the next, clean run works and reports nothing further
    cap.Clear();
    throw_mask = 0;
    runs = 0;
    mgr.Run();
    EXPECT_EQ(runs.load(), 6);
    EXPECT_EQ(cap.errors(), 0);
    EXPECT_EQ(mgr.FailedTasks(), 0);
  }
}

TEST(ThreadMgr, SyncWithoutRunningWorkReturns) {
  taMsgCapture cap;
  BodyGuard g([](ThrTestTask*) {});
  taThreadMgr mgr;
  mgr.SyncThreads();          // no tasks at all
  mgr.SyncThreadsStart();
  MakeMgr(mgr, 4);
  mgr.SyncThreads();          // tasks, never run
  mgr.Run();
  mgr.SyncThreads();          // after a finished run
  mgr.SyncThreads();
  EXPECT_FALSE(mgr.IsRunning());
  EXPECT_EQ(cap.errors(), 0);
}

TEST(ThreadMgr, PoolIsReusedAcrossRunsAndManagers) {
  std::mutex mtx;
  std::set<long> tids;   // kernel thread ids that ran a pool task
  BodyGuard g([&](ThrTestTask* t) {
    if (t->task_id == 0) return;
    std::lock_guard<std::mutex> lk(mtx);
    tids.insert((long)syscall(SYS_gettid));
  });
  taThreadMgr a, b;
  MakeMgr(a, 8);
  MakeMgr(b, 5);
  taThreadPool& pool = taThreadPool::Instance();
  const int started = pool.NStarted();
  EXPECT_GE(pool.NWorkers(), 7);
  for (int run = 0; run < 200; ++run) {
    a.Run();
    b.Run();
  }
  a.n_threads = 3;
  a.InitAll();
  a.n_threads = 8;
  a.InitAll();
  a.Run();
  EXPECT_EQ(pool.NStarted(), started) << "a run or a re-made manager started threads";
  EXPECT_EQ(pool.NWorkers(), started);
  // threads made per run would show as ever new kernel ids; the caller may take tasks back
  EXPECT_LE((int)tids.size(), pool.NWorkers() + 1);
}

TEST(ThreadMgr, BadSettingsAndMisuseAreReported) {
  BodyGuard g([](ThrTestTask*) {});
  {
    SCOPED_TRACE("abstract task type");
    taMsgCapture cap;
    taThreadMgr mgr;   // task_type defaults to the abstract taTask
    mgr.n_threads = 3;
    mgr.InitAll();
    EXPECT_EQ(cap.errors(), 1);
    EXPECT_TRUE(cap.Last().contains("cannot be made"));
    EXPECT_EQ(mgr.tasks.size, 0);
    cap.Clear();
    mgr.Run();   // no tasks
    EXPECT_EQ(cap.errors(), 1);
    EXPECT_TRUE(cap.Last().contains("call InitAll first"));
    EXPECT_FALSE(mgr.IsRunning());
  }
  {
    SCOPED_TRACE("task type that is not a task");
    taMsgCapture cap;
    taThreadMgr mgr;
    mgr.task_type = taThread::StatTypeDef();
    mgr.InitAll();
    EXPECT_EQ(cap.errors(), 1);
    EXPECT_TRUE(cap.Last().contains("is not a kind of taTask"));
  }
  struct NCase { int set, want; };
  for (NCase c : {NCase{0, 1}, NCase{-5, 1}, NCase{100000, taThreadMgr::kMaxThreads}}) {
    SCOPED_TRACE("n_threads " + std::to_string(c.set));
    taMsgCapture cap;
    taThreadMgr mgr;
    mgr.task_type = ThrTestTask::StatTypeDef();
    mgr.n_threads = c.set;
    mgr.UpdateAfterEdit();
    EXPECT_EQ(mgr.n_threads, c.want);
    EXPECT_EQ(cap.warnings(), 1);
    if (c.want == 1) {   // and InitAll clamps a value set behind the editor's back
      mgr.n_threads = c.set;
      mgr.InitAll();
      EXPECT_EQ(mgr.tasks.size, 1);
      EXPECT_EQ(mgr.threads.size, 0);
    }
  }
}

TEST(ThreadMgr, DefaultThreadCountComesFromThePreference) {
  const int saved = taMisc::thread_defaults_n_threads;
  taMisc::thread_defaults_n_threads = 3;
  EXPECT_EQ(taThreadMgr().n_threads, 3);
  taMisc::thread_defaults_n_threads = 0;
  int cores = (int)std::thread::hardware_concurrency();
  EXPECT_EQ(taThreadMgr().n_threads, cores > 0 ? cores : 1);
  taMisc::thread_defaults_n_threads = saved;
}

TEST(ThreadMgr, ReentrantAndNestedRunsDoNotDeadlock) {
  taMsgCapture cap;
  taThreadMgr outer, inner;
  MakeMgr(outer, 4);
  MakeMgr(inner, 4);
  std::atomic<int> inner_runs{0};
  std::atomic<int> outer_runs{0};
  // runs of one manager must not overlap, so one outer task at a time drives inner; the
  // others wait on the lock and keep their workers busy, which leaves inner's tasks queued
  // with no free worker: its caller has to take them back
  std::mutex inner_mtx;
  BodyGuard g([&](ThrTestTask* t) {
    if (t->mgr() == &inner) {
      inner_runs.fetch_add(1);
      return;
    }
    outer_runs.fetch_add(1);
    if (t->task_id == 1) outer.RunThreads();   // its own manager: refused, not a deadlock
    std::lock_guard<std::mutex> lk(inner_mtx);
    inner.Run();
  });
  for (int run = 0; run < 20; ++run) outer.Run();
  EXPECT_EQ(outer_runs.load(), 20 * 4);
  EXPECT_EQ(inner_runs.load(), 20 * 4 * 4);
  EXPECT_EQ(cap.errors(), 20);
  EXPECT_TRUE(cap.Last().contains("would wait for itself"));
}

TEST(ThreadMgr, SyncSpinIsABarrierAcrossAllTasks) {
  constexpr int kN = 4;
  constexpr int kPhases = 5;
  std::atomic<int> reached[kPhases];
  std::atomic<int> early{0};   // a task that passed a barrier before all had reached it
  taThreadMgr mgr;
  MakeMgr(mgr, kN);
  BodyGuard g([&](ThrTestTask* t) {
    for (int p = 0; p < kPhases; ++p) {
      reached[p].fetch_add(1);
      t->mgr()->SyncSpin(p % 2, p == 3 ? 5 : 0);
      if (reached[p].load() != kN) early.fetch_add(1);
    }
  });
  for (int run = 0; run < 30; ++run) {
    for (auto& r : reached) r = 0;
    mgr.Run();
  }
  EXPECT_EQ(early.load(), 0);
  taMsgCapture cap;
  mgr.SyncSpin(kN + 7);
  EXPECT_EQ(cap.errors(), 1);
}

TEST(ThreadMgr, TimingCountsEveryRun) {
  BodyGuard g([](ThrTestTask*) {});
  taThreadMgr mgr;
  MakeMgr(mgr, 3);
  mgr.get_timing = true;
  for (int i = 0; i < 5; ++i) mgr.Run();
  EXPECT_EQ(mgr.run_time.n_used, 5);
  EXPECT_EQ(mgr.cpu_time.n_used, 5);
  EXPECT_GE(mgr.run_time.s_used, 0.0);
  EXPECT_FALSE(mgr.run_time.IsRunning());
  mgr.get_timing = false;
  mgr.Run();
  EXPECT_EQ(mgr.run_time.n_used, 5);
  mgr.ResetTimers();
  EXPECT_EQ(mgr.run_time.n_used, 0);
  EXPECT_EQ(mgr.run_time.s_used, 0.0);
}

TEST(ThreadMgr, CopyTakesTheSettingsNotTheTasks) {
  BodyGuard g([](ThrTestTask*) {});
  taThreadMgr a;
  MakeMgr(a, 5);
  a.get_timing = true;
  taThreadMgr b;
  b.Copy(a);
  EXPECT_EQ(b.n_threads, 5);
  EXPECT_TRUE(b.get_timing);
  EXPECT_EQ(b.task_type, ThrTestTask::StatTypeDef());
  EXPECT_EQ(b.tasks.size, 0);
  b.InitAll();
  EXPECT_EQ(b.tasks.size, 5);
  EXPECT_EQ(b.tasks.FastEl(4)->mgr(), &b);
}

TEST(ThreadMgr, DestroyingAManagerWaitsForItsTasks) {
  std::atomic<int> finished{0};
  BodyGuard g([&](ThrTestTask* t) {
    if (t->task_id != 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    finished.fetch_add(1);
  });
  {
    auto mgr = std::make_unique<taThreadMgr>();
    MakeMgr(*mgr, 4);
    mgr->RunThreads();   // never synchronised by the caller
  }
  EXPECT_EQ(finished.load(), 3);
}

TEST(ThreadMgr, MethodCallBindsAMemberFunction) {
  struct Acc {
    int total = 0;
    void Add(int a, int b) { total += a * b; }
  };
  taTaskMethCall2<Acc, void, int, int> call(&Acc::Add);
  Acc x, y;
  call.call(&x, 3, 4);
  call(&y, 2, 5);
  call(&x, 1, 1);
  EXPECT_EQ(x.total, 13);
  EXPECT_EQ(y.total, 10);
  EXPECT_TRUE(call.IsValid());
  EXPECT_FALSE((taTaskMethCall2<Acc, void, int, int>().IsValid()));
}

// Jobs that find no idle worker wait in the pool's overflow ring: more of them than its first
// storage holds, from two owners, come back oldest first and only the owner's own; workers
// asleep after their spin wake for new work.
TEST(ThreadPool, OverflowKeepsOrderAndSleepingWorkersWake) {
  taThreadPool& pool = taThreadPool::Instance();
  pool.EnsureWorkers(2);
  const int nw = pool.NWorkers();
  // hold every worker in a job until released, so all that follows is queued
  std::atomic<int> held{0};
  std::atomic<bool> release{false};
  struct Hold {
    std::atomic<int>* held;
    std::atomic<bool>* release;
  } hold{&held, &release};
  auto hold_fn = [](void* c, int) {
    auto* h = static_cast<Hold*>(c);
    h->held->fetch_add(1);
    while (!h->release->load()) std::this_thread::yield();
  };
  // a worker not idle yet gets its hold queued: take it back and hand it out again
  taThreadPool::Job back;
  int kept = nw;
  for (int tries = 0; kept > 0 && tries < 1000; ++tries) {
    std::vector<taThreadPool::Job> holds(kept, taThreadPool::Job{hold_fn, &hold, 0});
    pool.Submit(holds.data(), kept);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    kept = 0;
    while (pool.TakeJob(&hold, back)) ++kept;
  }
  for (int spins = 0; held.load() < nw && spins < 2000; ++spins) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(held.load(), nw);
  int a_ctx = 0, b_ctx = 0;
  auto nop = [](void*, int) {};
  std::vector<taThreadPool::Job> jobs;
  for (int i = 0; i < 700; ++i) jobs.push_back({nop, i % 3 == 0 ? (void*)&b_ctx : (void*)&a_ctx, i});
  {
    pool.Submit(jobs.data(), (int)jobs.size());
    std::vector<int> got;
    while (pool.TakeJob(&a_ctx, back)) got.push_back(back.idx);
    ASSERT_EQ(got.size(), 466u);
    for (size_t k = 1; k < got.size(); ++k) ASSERT_LT(got[k - 1], got[k]);
    for (int i : got) ASSERT_NE(i % 3, 0);
    int nb = 0;
    while (pool.TakeJob(&b_ctx, back)) {
      ASSERT_EQ(back.idx, 3 * nb);
      ++nb;
    }
    EXPECT_EQ(nb, 234);
  }
  release.store(true);
  // past the spin every worker sleeps; a job handed to one must still run on it
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::atomic<int> ran{0};
  auto count_fn = [](void* c, int) { static_cast<std::atomic<int>*>(c)->fetch_add(1); };
  std::vector<taThreadPool::Job> wake(nw, taThreadPool::Job{count_fn, &ran, 0});
  std::vector<taThreadPool::Ticket> tickets(nw);
  pool.Submit(wake.data(), nw, tickets.data());
  int on_workers = 0;
  for (const auto& t : tickets) on_workers += t.slot >= 0;
  EXPECT_GT(on_workers, 0);
  for (int spins = 0; ran.load() < on_workers && spins < 2000; ++spins)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_GE(ran.load(), on_workers);
  while (pool.TakeJob(&ran, back)) back.fun(back.ctx, back.idx);
  for (int spins = 0; ran.load() < nw && spins < 2000; ++spins) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(ran.load(), nw);
}
