#pragma once
// taThreadPool: the one process-wide set of worker threads behind every taThreadMgr.
//
// Workers are started lazily and only ever added: the pool grows to the largest number any
// manager asked for and is then reused by every run, so a run never creates a thread.
//
// Each worker has its own slot. Submit claims idle workers' slots with one compare-and-swap
// each and hands every job straight to its worker, so a run's tasks start in parallel and
// no lock sits between them. An idle worker spins on its slot for a while (runs come in
// quick succession in a training loop) and then sleeps on it (a futex on the slot's word);
// Submit wakes exactly the workers it gave work to, with a system call only for a worker
// that sleeps. Jobs for which no worker is idle wait in an overflow ring (storage kept, so
// a submit allocates nothing) that finishing workers drain; a caller that waits for its own
// jobs may take them back from that ring and run them itself (TakeJob), so a run completes
// even when every worker is busy elsewhere, e.g. when a task itself starts a run of another
// manager.
//
// The workers are joined when the process exits; jobs still queued then are dropped.

#include <atomic>
#include <cstdint>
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

  // where a submitted job went: a worker's slot (with the slot's sequence number at hand-over)
  // or the overflow queue (slot -1); lets the submitter take back a job no worker has started
  struct Ticket {
    int slot = -1;
    uint32_t seq = 0;
  };
  // hands n jobs to idle workers (the rest to the overflow queue) and wakes those workers;
  // tickets (may be null) receives where each job went
  void Submit(const Job* jobs, int n, Ticket* tickets = nullptr);
  // takes back the job of a ticket when its worker has not started it yet, into out
  bool TakeTicket(const Ticket& t, Job& out);
  // removes the oldest queued job of ctx into out; false when none of ctx's is queued
  bool TakeJob(void* ctx, Job& out);

  ~taThreadPool();

 private:
  // A slot's word is (sequence << 3) | state. CLAIMED: a submitter is writing the job;
  // READY: the job waits for the worker; RUNNING: the worker took it; TAKEN: the submitter
  // took it back; DRAINING: the worker took itself off to work the queue. Submit moves IDLE
  // to CLAIMED (a new sequence number) and then READY; the worker moves READY to RUNNING,
  // the submitter READY to TAKEN (same sequence, so a later job in the slot is never taken);
  // only the worker returns the slot to IDLE. A slot starts DRAINING until its worker runs.
  enum SlotState : uint32_t { IDLE = 0, CLAIMED = 1, READY = 2, STOP = 3, DRAINING = 4, RUNNING = 5, TAKEN = 6 };
  static uint32_t St(uint32_t w) { return w & 7u; }
  static uint32_t Seq(uint32_t w) { return w >> 3; }
  static uint32_t Word(uint32_t seq, uint32_t st) { return (seq << 3) | st; }
  // one worker's mailbox, on its own cache line so that workers do not disturb each other
  struct alignas(64) Slot {
    std::atomic<uint32_t> state{DRAINING};
    std::atomic<uint32_t> sleeping{0};   // the worker is (about to be) in its futex wait
    Job job;
  };
  // wakes the slot's worker if it sleeps (after the slot's word was changed)
  static void Wake(Slot& s);

  taThreadPool() = default;
  taThreadPool(const taThreadPool&) = delete;
  taThreadPool& operator=(const taThreadPool&) = delete;
  void WorkerLoop(int worker_no);
  bool PopQueued(Job& out);
  // the overflow ring, under mtx_: ring_[(head_ + i) % ring_.size()] for i < n_ring_; it
  // grows (doubling) only when full, so its storage is reused run after run
  void RingPush(const Job& j);
  Job& RingAt(int i) { return ring_[(head_ + i) % ring_.size()]; }

  std::unique_ptr<Slot[]> slots_{new Slot[kMaxWorkers]};
  std::atomic<int> next_slot_{0};      // where Submit starts looking, spread over the workers
  std::mutex mtx_;                     // guards the ring
  std::vector<Job> ring_ = std::vector<Job>(256);
  size_t head_ = 0;
  int n_ring_ = 0;
  std::atomic<int> n_queued_{0};       // mirrors n_ring_ for the lock-free checks
  std::atomic<bool> stop_{false};
  std::mutex grow_mtx_;                // guards workers_
  std::vector<std::thread> workers_;
  std::atomic<int> n_workers_{0};
  std::atomic<int> n_started_{0};
};
