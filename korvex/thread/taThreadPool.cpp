#include "taThreadPool.h"

#include <algorithm>
#include <chrono>

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {
thread_local int cur_worker_no = -1;

// an idle worker polls its slot for about this long before it sleeps: long enough to
// bridge the calling thread's own work between the threaded steps of a trial
constexpr auto kSpinTime = std::chrono::microseconds(300);
constexpr int kSpinCheckEvery = 64;   // polls between clock reads

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// sleeps while *w holds v (returns at once when it does not, and now and then by itself)
inline void FutexWait(std::atomic<uint32_t>& w, uint32_t v) {
#if defined(__linux__)
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&w), FUTEX_WAIT_PRIVATE, v, nullptr, nullptr, 0);
#else
  w.wait(v, std::memory_order_acquire);
#endif
}

inline void FutexWake(std::atomic<uint32_t>& w) {
#if defined(__linux__)
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&w), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
#else
  w.notify_one();
#endif
}
}  // namespace

// The worker sets `sleeping` and then reads its word; a submitter writes the word and then
// reads `sleeping` (both sequentially consistent): either the worker sees the new word and
// does not sleep, or the submitter sees it asleep and wakes it. A wake that comes before the
// worker is in the kernel finds the word changed, and the wait returns at once.
void taThreadPool::Wake(Slot& s) {
  if (s.sleeping.load(std::memory_order_seq_cst)) FutexWake(s.state);
}

void taThreadPool::RingPush(const Job& j) {
  if (n_ring_ == (int)ring_.size()) {
    std::vector<Job> grown(ring_.size() * 2);
    for (int i = 0; i < n_ring_; ++i) grown[i] = RingAt(i);
    ring_.swap(grown);
    head_ = 0;
  }
  ring_[(head_ + n_ring_) % ring_.size()] = j;
  ++n_ring_;
}

taThreadPool& taThreadPool::Instance() {
  static taThreadPool pool;
  return pool;
}

int taThreadPool::CurWorkerNo() { return cur_worker_no; }

int taThreadPool::EnsureWorkers(int n) {
  n = std::min(n, kMaxWorkers);
  std::lock_guard<std::mutex> lk(grow_mtx_);
  while ((int)workers_.size() < n) {
    int no = (int)workers_.size();
    workers_.emplace_back([this, no] { WorkerLoop(no); });
    n_started_.fetch_add(1, std::memory_order_acq_rel);
    n_workers_.store((int)workers_.size(), std::memory_order_release);
  }
  return (int)workers_.size();
}

void taThreadPool::Submit(const Job* jobs, int n, Ticket* tickets) {
  if (n <= 0) return;
  const int nw = NWorkers();
  int j = 0;
  if (nw > 0) {
    int at = next_slot_.fetch_add(n, std::memory_order_relaxed) % nw;
    for (int tries = 0; j < n && tries < nw; ++tries, at = (at + 1 == nw) ? 0 : at + 1) {
      Slot& s = slots_[at];
      uint32_t w = s.state.load(std::memory_order_relaxed);
      if (St(w) != IDLE) continue;
      const uint32_t seq = Seq(w) + 1;
      if (!s.state.compare_exchange_strong(w, Word(seq, CLAIMED), std::memory_order_acquire)) continue;
      s.job = jobs[j];
      if (tickets) tickets[j] = {at, seq};
      ++j;
      s.state.store(Word(seq, READY), std::memory_order_seq_cst);
      Wake(s);   // no system call unless the worker sleeps
    }
  }
  if (j < n) {
    std::lock_guard<std::mutex> lk(mtx_);
    for (; j < n; ++j) {
      RingPush(jobs[j]);
      if (tickets) tickets[j] = {-1, 0};
    }
    n_queued_.store(n_ring_, std::memory_order_release);
  }
}

bool taThreadPool::TakeTicket(const Ticket& t, Job& out) {
  if (t.slot < 0 || t.slot >= kMaxWorkers) return false;
  Slot& s = slots_[t.slot];
  uint32_t w = Word(t.seq, READY);
  if (!s.state.compare_exchange_strong(w, Word(t.seq, TAKEN), std::memory_order_acquire)) return false;
  out = s.job;
  return true;
}

bool taThreadPool::PopQueued(Job& out) {
  if (n_queued_.load(std::memory_order_acquire) == 0) return false;
  std::lock_guard<std::mutex> lk(mtx_);
  if (n_ring_ == 0) return false;
  out = RingAt(0);
  head_ = (head_ + 1) % ring_.size();
  --n_ring_;
  n_queued_.store(n_ring_, std::memory_order_release);
  return true;
}

bool taThreadPool::TakeJob(void* ctx, Job& out) {
  if (n_queued_.load(std::memory_order_acquire) == 0) return false;
  std::lock_guard<std::mutex> lk(mtx_);
  for (int i = 0; i < n_ring_; ++i) {
    if (RingAt(i).ctx != ctx) continue;
    out = RingAt(i);
    // the later jobs move up one place: the ring keeps its order
    for (int k = i; k + 1 < n_ring_; ++k) RingAt(k) = RingAt(k + 1);
    --n_ring_;
    n_queued_.store(n_ring_, std::memory_order_release);
    return true;
  }
  return false;
}

void taThreadPool::WorkerLoop(int worker_no) {
  cur_worker_no = worker_no;
  Slot& slot = slots_[worker_no];
  for (;;) {
    // work that found no idle worker first: this worker is not yet marked idle
    Job job;
    while (PopQueued(job)) job.fun(job.ctx, job.idx);
    const uint32_t idle = Word(Seq(slot.state.load(std::memory_order_relaxed)), IDLE);
    slot.state.store(idle, std::memory_order_release);
    // a job queued between the drain and the store would wait for its submitter to take it
    // back: keep looking at the queue while idle
    auto t0 = std::chrono::steady_clock::now();
    uint32_t w;
    for (int i = 1;; ++i) {
      w = slot.state.load(std::memory_order_acquire);
      if (w != idle) break;
      if (n_queued_.load(std::memory_order_relaxed) > 0) {
        uint32_t exp = idle;
        // take this worker out of Submit's reach before working the queue
        if (slot.state.compare_exchange_strong(exp, Word(Seq(idle), DRAINING), std::memory_order_acquire)) {
          w = Word(Seq(idle), DRAINING);
          break;
        }
        continue;
      }
      if (stop_.load(std::memory_order_relaxed)) return;
      if (i % kSpinCheckEvery == 0 && std::chrono::steady_clock::now() - t0 > kSpinTime) {
        slot.sleeping.store(1, std::memory_order_seq_cst);
        if (slot.state.load(std::memory_order_seq_cst) == idle && n_queued_.load(std::memory_order_seq_cst) == 0 &&
            !stop_.load(std::memory_order_seq_cst))
          FutexWait(slot.state, idle);
        slot.sleeping.store(0, std::memory_order_relaxed);
        t0 = std::chrono::steady_clock::now();
        continue;
      }
      CpuRelax();
    }
    // a submitter is writing the job
    while (St(w) == CLAIMED) {
      CpuRelax();
      w = slot.state.load(std::memory_order_acquire);
    }
    if (St(w) == STOP) return;
    if (St(w) == READY) {
      // the submitter may take it back at the same moment: whoever moves READY on runs it
      if (slot.state.compare_exchange_strong(w, Word(Seq(w), RUNNING), std::memory_order_acquire)) {
        job = slot.job;
        job.fun(job.ctx, job.idx);
      }
    }
    // TAKEN or DRAINING: loop back to work the queue and go idle
  }
}

taThreadPool::~taThreadPool() {
  stop_.store(true, std::memory_order_release);
  {
    std::lock_guard<std::mutex> lk(mtx_);
    n_ring_ = 0;
    n_queued_.store(0, std::memory_order_release);
  }
  std::lock_guard<std::mutex> lk(grow_mtx_);
  for (int i = 0; i < (int)workers_.size(); ++i) {
    slots_[i].state.store(Word(0, STOP), std::memory_order_seq_cst);
    FutexWake(slots_[i].state);
  }
  for (auto& t : workers_) {
    // exit() called from inside a task must not wait for its own thread
    if (t.get_id() == std::this_thread::get_id()) t.detach();
    else if (t.joinable()) t.join();
  }
}
