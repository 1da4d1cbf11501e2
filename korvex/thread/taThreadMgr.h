#pragma once
// taThreadMgr: runs one job split over n_threads tasks. The manager owns its tasks
// (`tasks`, of `task_type`, numbered 0 .. n-1) and a record per pool thread (`threads`, one
// for each task 1 .. n-1). A run is
//
//   RunThreads();   // tasks 1 .. n-1 go to the shared worker pool; returns at once
//   RunTask0();     // the calling thread works as task 0 instead of waiting
//   SyncThreads();  // waits until every task has finished
//
// or simply Run(). How the work is shared between the tasks (fixed ranges, an atomic
// counter) is up to the tasks; the manager guarantees that each task runs exactly once per
// run and that everything the tasks wrote is visible to the caller after SyncThreads.
//
// Failures: an exception thrown by a task is caught on the thread that ran it; SyncThreads
// then reports the first one (with its task number) and how many other tasks failed, and
// the manager stays usable. The threads themselves belong to taThreadPool, shared by all
// managers and grown to the largest thread count asked for; a run creates no threads.
//
// Each task runs with its task number as the thread number of the random generators
// (MTRnd::GetRnd(-1) inside a task is that task's generator), whichever OS thread runs it,
// so what a task draws does not depend on scheduling.

#include "taOBase.h"
#include "taAtomicInt.h"
#include "taRunTimer.h"
#include "taTask_List.h"
#include "taThread_List.h"
#include "taThreadPool.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

class taThreadMgr : public taOBase {
 public:
  static constexpr int kMaxThreads = 512;   // the random generators and the pool go this far
  static constexpr int kNSyncCtrs = 3;      // counters available to SyncSpin

  int n_threads;           // tasks per run (1 = all on the calling thread); default from the preferences
  bool get_timing;         // time every run in run_time and cpu_time
  taRunTimer run_time;     // wall-clock time of the runs (RunThreads to SyncThreads)
  taRunTimer cpu_time;     // processor time of the whole process over the same intervals
  TypeDef* task_type;      // the type InitAll makes the tasks of (a concrete taTask)
  taTask_List tasks;       // the tasks, task i at index i
  taThread_List threads;   // pool thread records, for tasks 1 .. n-1 at index 0 .. n-2

  // barrier counters for SyncSpin; reset by InitSyncCtrs (RunThreads does it too)
  taAtomicInt sync_ctr[kNSyncCtrs];

  // the thread count the preferences ask for: taMisc::thread_defaults_n_threads, or the
  // machine's cores when that is 0
  static int DefaultNThreads();

  // remakes n_threads tasks of task_type and n_threads-1 thread records
  virtual void InitAll();
  // waits for a running run, then removes every task and thread record
  virtual void RemoveAll();
  // hands tasks 1 .. n-1 to the pool and returns at once
  virtual void RunThreads();
  // RunThreads for the first n_run tasks only (task 0 and tasks 1 .. n_run-1; clamped to
  // 1 .. tasks): a light job may pay for waking a few workers and not for all
  void RunThreadsOf(int n_run);
  // waits until every task of the run has finished, then reports any task that failed
  virtual void SyncThreads();
  // waits until every task handed to the pool has started
  virtual void SyncThreadsStart();
  // from inside a task: a barrier over all tasks of the run on counter ctr_no. Every task
  // must call it the same number of times; all tasks must be able to run at once (do not
  // use it with more tasks than cores, or from a run nested inside another's task).
  // usec_wait > 0 sleeps that long between polls instead of spinning.
  virtual void SyncSpin(int ctr_no = 0, int usec_wait = 0);
  virtual void InitSyncCtrs();
  // starts both timers (reset_used: clear what they accumulated first)
  virtual void StartTimers(bool reset_used = false);
  virtual void EndTimers();
  void ResetTimers();

  // runs task 0 on the calling thread, catching its failure like the pool's
  void RunTask0();
  // RunThreads, RunTask0, SyncThreads
  void Run();

  bool IsRunning() const { return in_run_; }
  // tasks that failed in the last synchronised run
  int FailedTasks() const { return last_n_failed_; }

  void UpdateAfterEdit_impl() override;
  void CutLinks() override;

  TA_BASEFUNS(taThreadMgr, taOBase);
 public:
  void Copy_(const taThreadMgr& cp);
 protected:
  // runs task idx on this thread with the failure caught and the thread number set
  void RunTaskSafe_(int idx);
  // true when the calling thread is inside one of this manager's tasks
  bool InOwnTask_() const;
  // clamps n_threads to 1 .. kMaxThreads; returns false (after a warning) when it had to
  bool CheckNThreads_();
 private:
  static void PoolJob_(void* ctx, int idx);
  void RecordFailure_(int task_id, const taString& what);
  void WaitDone_();
  void ReportFailures_();

  bool in_run_ = false;                    // RunThreads was called and SyncThreads not yet
  taAtomicInt n_pending_;                  // pool tasks not yet finished
  taAtomicInt n_started_;                  // pool tasks that have started
  // pool tasks that will touch this manager no more: a waiter returns only when all have,
  // so the manager may be destroyed right after SyncThreads
  std::atomic<int> n_released_{0};
  std::atomic<bool> waiter_sleeps_{false}; // the waiter sleeps on sync_cv_: the last task notifies
  int n_submitted_ = 0;
  std::vector<taThreadPool::Job> jobs_;    // kept between runs to avoid an allocation per run
  std::vector<taThreadPool::Ticket> tickets_;   // where each job went, to take back unstarted ones
  std::mutex sync_mtx_;                    // pairs with sync_cv_; also guards the failure record
  std::condition_variable sync_cv_;
  int n_failed_ = 0;                       // failures since the last report
  int fail_task_ = -1;                     // task number of the first one
  taString fail_msg_;
  int last_n_failed_ = 0;

  void Initialize();
  void Destroy();
};
