#pragma once
// taThreadPool: the one process-wide set of worker threads behind every taThreadMgr.
//
// Workers are started lazily and only ever added: the pool grows to the largest number any
// manager asked for and is then reused by every run, so a run never creates a thread.
//
// Each worker has its own slot. Submit claims idle workers' slots with one compare-and-swap
// each and hands every job straight to its worker, so a run's tasks start in parallel and
// no lock sits between them. An idle worker spins on its slot for a while (runs come in
// quick succession in a training loop) and then sleeps on it (a futex through
// std::atomic::wait); Submit wakes exactly the workers it gave work to. Jobs for which no
// worker is idle wait in an overflow queue that finishing workers drain; a caller that
// waits for its own jobs may take them back from that queue and run them itself (TakeJob),
// so a run completes even when every worker is busy elsewhere, e.g. when a task itself
// starts a run of another manager.
//
// The workers are joined when the process exits; jobs still queued then are dropped.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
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

  // hands n jobs to idle workers (the rest to the overflow queue) and wakes those workers
  void Submit(const Job* jobs, int n);
  // removes the oldest queued job of ctx into out; false when none of ctx's is queued
  bool TakeJob(void* ctx, Job& out);

  ~taThreadPool();

 private:
  // CLAIMED: a submitter is writing the job; DRAINING: the worker took itself off to work the queue
  enum SlotState : uint32_t { IDLE = 0, CLAIMED = 1, READY = 2, STOP = 3, DRAINING = 4 };
  // one worker's mailbox, on its own cache line so that workers do not disturb each other
  // a slot starts DRAINING (not claimable) until its worker runs and marks itself IDLE; only
  // the worker moves its slot from READY or DRAINING to IDLE, only Submit from IDLE to CLAIMED
  struct alignas(64) Slot {
    std::atomic<uint32_t> state{DRAINING};
    Job job;
  };

  taThreadPool() = default;
  taThreadPool(const taThreadPool&) = delete;
  taThreadPool& operator=(const taThreadPool&) = delete;
  void WorkerLoop(int worker_no);
  bool PopQueued(Job& out);

  std::unique_ptr<Slot[]> slots_{new Slot[kMaxWorkers]};
  std::atomic<int> next_slot_{0};      // where Submit starts looking, spread over the workers
  std::mutex mtx_;                     // guards queue_
  std::deque<Job> queue_;
  std::atomic<int> n_queued_{0};       // mirrors queue_.size() for the lock-free checks
  std::atomic<bool> stop_{false};
  std::mutex grow_mtx_;                // guards workers_
  std::vector<std::thread> workers_;
  std::atomic<int> n_workers_{0};
  std::atomic<int> n_started_{0};
};
