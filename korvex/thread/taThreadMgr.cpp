#include "taThreadMgr.h"
#include "taMisc.h"
#include "MTRnd.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

TA_TYPE_REG(taThreadMgr, taOBase,
            "thread manager: runs one job as n tasks, task 0 on the calling thread and "
            "the others on the shared worker pool",
            "CAT_Thread") {
  reg.Member(&taThreadMgr::n_threads, "n_threads", "MIN_1",
             "number of tasks (and threads) a run is split into; 1 computes everything on the "
             "calling thread; the default comes from the thread preferences");
  reg.Member(&taThreadMgr::get_timing, "get_timing", "",
             "time every run: wall-clock time in run_time, processor time in cpu_time");
  reg.Member(&taThreadMgr::run_time, "run_time", "READ_ONLY NO_SAVE CONDSHOW_ON_get_timing",
             "wall-clock time of the runs");
  reg.Member(&taThreadMgr::cpu_time, "cpu_time", "READ_ONLY NO_SAVE CONDSHOW_ON_get_timing",
             "processor time of the whole process during the runs (all threads)");
  reg.Member(&taThreadMgr::task_type, "task_type", "HIDDEN NO_SAVE", "type of the tasks InitAll makes");
  reg.Member(&taThreadMgr::tasks, "tasks", "READ_ONLY NO_SAVE", "the tasks, task 0 first");
  reg.Member(&taThreadMgr::threads, "threads", "READ_ONLY NO_SAVE",
             "records of the pool threads that run tasks 1 .. n-1");
  reg.Method(&taThreadMgr::InitAll, "InitAll", "", "make the tasks and threads for n_threads");
  reg.Method(&taThreadMgr::RemoveAll, "RemoveAll", "", "remove all tasks and threads");
  reg.Method(&taThreadMgr::RunThreads, "RunThreads", "", "start tasks 1 .. n-1 on the pool");
  reg.Method(&taThreadMgr::SyncThreads, "SyncThreads", "", "wait until all started tasks have finished");
  reg.Method(&taThreadMgr::SyncThreadsStart, "SyncThreadsStart", "", "wait until all started tasks are running");
  reg.Method(&taThreadMgr::InitSyncCtrs, "InitSyncCtrs", "", "reset the barrier counters");
  reg.Method(&taThreadMgr::StartTimers, "StartTimers", "", "start the run timers", {"reset_used"}, {"false"});
  reg.Method(&taThreadMgr::EndTimers, "EndTimers", "", "stop the run timers");
  reg.Method(&taThreadMgr::ResetTimers, "ResetTimers", "", "clear the run timers");
  reg.Method(&taThreadMgr::Run, "Run", "", "run every task once and wait for all of them");
  reg.StaticMethod(&taThreadMgr::DefaultNThreads, "DefaultNThreads", "",
                   "the thread count from the preferences (the machine's cores when unset)");
}

namespace {
// the managers whose tasks the calling thread is inside, innermost first
struct TaskFrame {
  const taThreadMgr* mgr;
  const TaskFrame* up;
};
thread_local const TaskFrame* cur_task_frame = nullptr;

constexpr int kWaitSpinIters = 2000;
// polls before the caller takes back tasks whose workers have not started them: none. The
// caller has run its own task by then, so a worker that has not even started its own is
// descheduled, and waiting for it costs a time slice of the scheduler
constexpr int kTakeBackAfter = 0;

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}
}  // namespace

int taThreadMgr::DefaultNThreads() {
  int n = taMisc::thread_defaults_n_threads;
  if (n <= 0) n = (int)std::thread::hardware_concurrency();
  return std::clamp(n, 1, kMaxThreads);
}

void taThreadMgr::Initialize() {
  n_threads = DefaultNThreads();
  get_timing = false;
  run_time.clock_type = taRunTimer::WALL;
  cpu_time.clock_type = taRunTimer::CPU;
  task_type = taTask::StatTypeDef();
}

void taThreadMgr::Destroy() {
  // tasks may still be running on the pool when an owner is torn down without CutLinks
  WaitDone_();
  ReportFailures_();
}

void taThreadMgr::CutLinks() {
  if (in_run_) SyncThreads();
  WaitDone_();
  tasks.RemoveAll();
  threads.RemoveAll();
  inherited::CutLinks();
}

void taThreadMgr::Copy_(const taThreadMgr& cp) {
  // the settings only: tasks belong to one manager and are remade by InitAll
  n_threads = cp.n_threads;
  get_timing = cp.get_timing;
  task_type = cp.task_type;
}

bool taThreadMgr::CheckNThreads_() {
  int n = std::clamp(n_threads, 1, kMaxThreads);
  if (n == n_threads) return true;
  TestWarning(true, "n_threads", taString(n_threads), "is out of range 1 ..",
              taString(kMaxThreads), "and was set to", taString(n));
  n_threads = n;
  return false;
}

void taThreadMgr::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  CheckNThreads_();
}

bool taThreadMgr::InOwnTask_() const {
  for (const TaskFrame* f = cur_task_frame; f; f = f->up)
    if (f->mgr == this) return true;
  return false;
}

void taThreadMgr::InitAll() {
  if (TestError(InOwnTask_(), "InitAll", "called from inside one of this manager's own tasks"))
    return;
  if (in_run_) SyncThreads();
  CheckNThreads_();
  if (TestError(!task_type || !task_type->InheritsFrom(taTask::StatTypeDef()), "InitAll",
                "task type", task_type ? task_type->name : taString("(none)"),
                "is not a kind of taTask"))
    return;
  if (TestError(task_type->IsAbstract(), "InitAll", "task type", task_type->name,
                "cannot be made: set task_type to a concrete task class"))
    return;
  RemoveAll();
  MTRnd::EnsureThreads(n_threads);
  taThreadPool::Instance().EnsureWorkers(n_threads - 1);
  tasks.StructUpdate(true);
  tasks.New(n_threads, task_type);
  for (int i = 0; i < tasks.size; ++i) tasks.FastEl(i)->task_id = i;
  tasks.StructUpdate(false);
  threads.StructUpdate(true);
  if (n_threads > 1) threads.New(n_threads - 1);
  for (int i = 0; i < threads.size; ++i) threads.FastEl(i)->thread_no = i + 1;
  threads.StructUpdate(false);
}

void taThreadMgr::RemoveAll() {
  if (TestError(InOwnTask_(), "RemoveAll", "called from inside one of this manager's own tasks"))
    return;
  if (in_run_) SyncThreads();
  tasks.RemoveAll();
  threads.RemoveAll();
}

void taThreadMgr::InitSyncCtrs() {
  for (auto& c : sync_ctr) c.storeRelease(0);
}

void taThreadMgr::StartTimers(bool reset_used) {
  run_time.StartTimer(reset_used);
  cpu_time.StartTimer(reset_used);
}

void taThreadMgr::EndTimers() {
  run_time.EndTimer();
  cpu_time.EndTimer();
}

void taThreadMgr::ResetTimers() {
  run_time.ResetUsed();
  cpu_time.ResetUsed();
}

void taThreadMgr::RunThreads() { RunThreadsOf(tasks.size); }

void taThreadMgr::RunThreadsOf(int n_run) {
  if (TestError(InOwnTask_(), "RunThreads",
                "called from inside one of this manager's own tasks: it would wait for itself"))
    return;
  // a run that was never synchronised is finished (and its failures told) first
  if (in_run_) SyncThreads();
  else ReportFailures_();
  if (TestError(tasks.size == 0, "RunThreads", "there are no tasks: call InitAll first"))
    return;
  InitSyncCtrs();
  if (get_timing) StartTimers(false);
  in_run_ = true;
  const int n_pool = std::clamp(n_run, 1, tasks.size) - 1;
  n_submitted_ = 0;
  if (n_pool <= 0) return;
  taThreadPool& pool = taThreadPool::Instance();
  // tasks added to the list by hand since InitAll still need workers
  if (pool.NWorkers() < n_pool) pool.EnsureWorkers(n_pool);
  jobs_.resize(n_pool);
  tickets_.resize(n_pool);
  for (int i = 0; i < n_pool; ++i) jobs_[i] = {&taThreadMgr::PoolJob_, this, i + 1};
  n_submitted_ = n_pool;
  n_started_.storeRelease(0);
  n_released_.store(0, std::memory_order_relaxed);
  n_pending_.storeRelease(n_pool);
  pool.Submit(jobs_.data(), n_pool, tickets_.data());
}

void taThreadMgr::RunTask0() {
  if (TestError(tasks.size == 0, "RunTask0", "there are no tasks: call InitAll first")) return;
  RunTaskSafe_(0);
}

void taThreadMgr::Run() {
  if (TestError(InOwnTask_(), "Run", "called from inside one of this manager's own tasks"))
    return;
  RunThreads();
  if (!in_run_) return;   // RunThreads refused and said why
  RunTask0();
  SyncThreads();
}

void taThreadMgr::RunTaskSafe_(int idx) {
  taTask* task = tasks.FastEl(idx);
  TaskFrame frame{this, cur_task_frame};
  cur_task_frame = &frame;
  const int prev_thr = MTRnd::CurThreadNo();
  MTRnd::SetCurThreadNo(task->task_id);
  try {
    task->run();
  } catch (const std::exception& e) {
    RecordFailure_(task->task_id, e.what());
  } catch (...) {
    RecordFailure_(task->task_id, "an exception of unknown type");
  }
  MTRnd::SetCurThreadNo(prev_thr);
  cur_task_frame = frame.up;
}

void taThreadMgr::PoolJob_(void* ctx, int idx) {
  auto* mgr = static_cast<taThreadMgr*>(ctx);
  mgr->n_started_.fetchAndAddOrdered(1);
  mgr->RunTaskSafe_(idx);
  if (taThread* th = mgr->threads.SafeEl(idx - 1)) {
    ++th->n_runs;
    th->last_worker = taThreadPool::CurWorkerNo();
  }
  // Only the last task to finish wakes a sleeping waiter (seq_cst on both flags: either it
  // sees the waiter asleep, or the waiter sees the count at 0 before it sleeps). Releasing
  // is the very last touch of the manager.
  const bool last = mgr->n_pending_.fetchAndAddOrdered(-1) == 1;
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (last && mgr->waiter_sleeps_.load(std::memory_order_relaxed)) {
    std::lock_guard<std::mutex> lk(mgr->sync_mtx_);
    mgr->sync_cv_.notify_all();
  }
  mgr->n_released_.fetch_add(1, std::memory_order_release);
}

void taThreadMgr::RecordFailure_(int task_id, const taString& what) {
  std::lock_guard<std::mutex> lk(sync_mtx_);
  if (n_failed_++ == 0) {
    fail_task_ = task_id;
    fail_msg_ = what;
  }
}

void taThreadMgr::WaitDone_() {
  taThreadPool& pool = taThreadPool::Instance();
  int spins = 0;
  while (n_pending_.loadAcquire() > 0) {
    // take back our own tasks that no worker has picked up yet: the run then finishes even
    // when every worker is busy elsewhere
    taThreadPool::Job job;
    if (pool.TakeJob(this, job)) {
      job.fun(job.ctx, job.idx);
      continue;
    }
    // a worker that has not started its task yet (descheduled, on a busy machine): the
    // caller runs the task itself instead of waiting for the scheduler
    if (spins == kTakeBackAfter || spins >= kWaitSpinIters) {
      bool took = false;
      for (const taThreadPool::Ticket& t : tickets_)
        if (pool.TakeTicket(t, job)) {
          job.fun(job.ctx, job.idx);
          took = true;
        }
      if (took || n_pending_.loadAcquire() <= 0) continue;
    }
    if (++spins < kWaitSpinIters) {
      CpuRelax();
      continue;
    }
    std::unique_lock<std::mutex> lk(sync_mtx_);
    waiter_sleeps_.store(true, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // wake up now and then to take back tasks that went to the queue meanwhile
    sync_cv_.wait_for(lk, std::chrono::milliseconds(2), [this] { return n_pending_.loadAcquire() <= 0; });
    waiter_sleeps_.store(false, std::memory_order_relaxed);
  }
  // tasks past their last decrement may still be on their way out of the manager
  while (n_released_.load(std::memory_order_acquire) < n_submitted_) CpuRelax();
}

void taThreadMgr::SyncThreads() {
  if (TestError(InOwnTask_(), "SyncThreads",
                "called from inside one of this manager's own tasks: it would wait for itself"))
    return;
  WaitDone_();
  const bool was_running = in_run_;
  in_run_ = false;
  if (was_running && get_timing) EndTimers();
  ReportFailures_();
}

void taThreadMgr::ReportFailures_() {
  int n_failed, task_no;
  taString msg;
  {
    std::lock_guard<std::mutex> lk(sync_mtx_);
    n_failed = n_failed_;
    task_no = fail_task_;
    msg = fail_msg_;
    n_failed_ = 0;
    fail_task_ = -1;
    fail_msg_ = taString();
  }
  last_n_failed_ = n_failed;
  if (n_failed == 0) return;
  taString more;
  if (n_failed > 1) more = "(" + taString(n_failed - 1) + " more tasks failed in the same run)";
  TestError(true, "SyncThreads", "task", taString(task_no), "failed:", msg, more);
}

void taThreadMgr::SyncThreadsStart() {
  if (!in_run_ || n_submitted_ == 0) return;
  taThreadPool& pool = taThreadPool::Instance();
  // a task cannot take back its siblings (it would run them nested): it only waits
  const bool may_take = !InOwnTask_();
  int spins = 0;
  while (n_started_.loadAcquire() < n_submitted_) {
    if (++spins < kWaitSpinIters) {
      CpuRelax();
      continue;
    }
    // no worker free to start it: start (and finish) it here
    taThreadPool::Job job;
    if (may_take && pool.TakeJob(this, job)) job.fun(job.ctx, job.idx);
    else std::this_thread::yield();
  }
}

void taThreadMgr::SyncSpin(int ctr_no, int usec_wait) {
  if (TestError(ctr_no < 0 || ctr_no >= kNSyncCtrs, "SyncSpin", "counter", taString(ctr_no),
                "is out of range 0 ..", taString(kNSyncCtrs - 1)))
    return;
  const int n = tasks.size;
  if (n <= 1) return;
  taAtomicInt& ctr = sync_ctr[ctr_no];
  // arrival a belongs to round (a-1)/n; the round is complete when the count reaches its end,
  // so the same counter serves any number of barriers in one run
  const int arrival = ctr.fetchAndAddOrdered(1) + 1;
  const int target = ((arrival - 1) / n + 1) * n;
  int spins = 0;
  while (ctr.loadAcquire() < target) {
    if (usec_wait > 0) std::this_thread::sleep_for(std::chrono::microseconds(usec_wait));
    else if (++spins < kWaitSpinIters) CpuRelax();
    else std::this_thread::yield();   // more tasks than free cores: let the late ones run
  }
}
