#pragma once
// taThreadPool: the one process-wide set of worker threads behind every taThreadMgr.
//
// Workers are started lazily and only ever added: the pool grows to the largest number any
// manager asked for and is then reused by every run, so a run never creates a thread.
// Idle workers spin briefly for new work (runs come in quick succession in a training loop)
// and then sleep on a condition variable. Jobs wait in one queue; any idle worker takes the
// next one. A caller that waits for its own jobs may take them back from the queue and run
// them itself (TakeJob), so a run completes even when every worker is busy elsewhere, e.g.
// when a task itself starts a run of another manager.
//
// The workers are joined when the process exits; jobs still queued then are dropped.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class taThreadPool {
 public:
  // a unit of work: fun(ctx, idx) on some worker
  struct Job {
    void (*fun)(void* ctx, int idx) = nullptr;
    void* ctx = nullptr;
    int idx = 0;
  };

  static constexpr int kMaxWorkers = 511;

  static taThreadPool& Instance();

  // starts workers until there are n (capped at kMaxWorkers); returns the number there are
  int EnsureWorkers(int n);
  int NWorkers() const { return n_workers_.load(std::memory_order_acquire); }
  // threads started over the life of the process (equal to NWorkers: workers never exit early)
  int NStarted() const { return n_started_.load(std::memory_order_acquire); }
  // the calling thread's worker number, -1 for a thread that is not one of the pool's
  static int CurWorkerNo();

  // queues n jobs and wakes workers for them
  void Submit(const Job* jobs, int n);
  // removes the oldest queued job of ctx into out; false when none of ctx's is queued
  bool TakeJob(void* ctx, Job& out);

  ~taThreadPool();

 private:
  taThreadPool() = default;
  taThreadPool(const taThreadPool&) = delete;
  taThreadPool& operator=(const taThreadPool&) = delete;
  void WorkerLoop(int worker_no);

  std::mutex mtx_;                     // guards queue_ and stop_
  std::condition_variable cv_;
  std::deque<Job> queue_;
  bool stop_ = false;
  std::atomic<int> n_queued_{0};       // mirrors queue_.size() for the lock-free spin
  std::mutex grow_mtx_;                // guards workers_
  std::vector<std::thread> workers_;
  std::atomic<int> n_workers_{0};
  std::atomic<int> n_started_{0};
};
