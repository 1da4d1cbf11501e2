#include "taThreadPool.h"

#include <algorithm>

namespace {
thread_local int cur_worker_no = -1;

// about 20-50 microseconds of polling before a worker sleeps
constexpr int kSpinIters = 4000;

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}
}  // namespace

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

void taThreadPool::Submit(const Job* jobs, int n) {
  if (n <= 0) return;
  {
    std::lock_guard<std::mutex> lk(mtx_);
    for (int i = 0; i < n; ++i) queue_.push_back(jobs[i]);
    n_queued_.fetch_add(n, std::memory_order_release);
  }
  if (n == 1) cv_.notify_one();
  else cv_.notify_all();
}

bool taThreadPool::TakeJob(void* ctx, Job& out) {
  if (n_queued_.load(std::memory_order_acquire) == 0) return false;
  std::lock_guard<std::mutex> lk(mtx_);
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (it->ctx != ctx) continue;
    out = *it;
    queue_.erase(it);
    n_queued_.fetch_sub(1, std::memory_order_release);
    return true;
  }
  return false;
}

void taThreadPool::WorkerLoop(int worker_no) {
  cur_worker_no = worker_no;
  for (;;) {
    for (int i = 0; i < kSpinIters && n_queued_.load(std::memory_order_acquire) == 0; ++i)
      CpuRelax();
    Job job;
    {
      std::unique_lock<std::mutex> lk(mtx_);
      cv_.wait(lk, [this] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      job = queue_.front();
      queue_.pop_front();
      n_queued_.fetch_sub(1, std::memory_order_release);
    }
    job.fun(job.ctx, job.idx);
  }
}

taThreadPool::~taThreadPool() {
  {
    std::lock_guard<std::mutex> lk(mtx_);
    stop_ = true;
    queue_.clear();
  }
  cv_.notify_all();
  std::lock_guard<std::mutex> lk(grow_mtx_);
  for (auto& t : workers_) {
    // exit() called from inside a task must not wait for its own thread
    if (t.get_id() == std::this_thread::get_id()) t.detach();
    else if (t.joinable()) t.join();
  }
}
