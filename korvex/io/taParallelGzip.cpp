#include "taParallelGzip.h"
#include "taThreadMgr.h"
#include "taThreadPool.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
constexpr size_t kWindow = 32768;   // what deflate can refer back to
}

struct taParallelGzip::Slot {
  std::vector<char> in;     // the block's text
  std::vector<char> dict;   // the tail of the text before it
  std::vector<char> out;    // its deflate output: the first n_out bytes
  size_t n_out = 0;
  unsigned long crc = 0;
  int level = -1;
  bool last = false;
  const char* err = nullptr;             // set by the job when deflate failed
  std::atomic<int> state{0};             // 0 free, 1 handed over, 2 deflated
  taThreadPool::Ticket ticket;
  // the slot's compressor, reset for each block: making one per block allocated and freed
  // its window on every job, and the frees' page unmapping stalled the other threads
  z_stream zs;
  int zs_level = 0;
  bool zs_ready = false;
  ~Slot() {
    if (zs_ready) deflateEnd(&zs);
  }
};

void taParallelGzip::RunJob(void* ctx, int) {
  Slot& s = *static_cast<Slot*>(ctx);
  s.err = nullptr;
  s.n_out = 0;
  s.crc = crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(s.in.data()), s.in.size());
  z_stream& zs = s.zs;
  if (!s.zs_ready) {
    std::memset(&zs, 0, sizeof(zs));
    s.zs_ready = deflateInit2(&zs, s.level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    s.zs_level = s.level;
  } else if (deflateReset(&zs) != Z_OK ||
             (s.zs_level != s.level && deflateParams(&zs, s.level, Z_DEFAULT_STRATEGY) != Z_OK)) {
    deflateEnd(&zs);
    s.zs_ready = false;
  } else {
    s.zs_level = s.level;
  }
  if (!s.zs_ready) {
    s.err = "cannot start compression";
  } else {
    if (!s.dict.empty() &&
        deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(s.dict.data()), uInt(s.dict.size())) != Z_OK)
      s.err = "compression failed";
    // room for the worst case and the flush marker (the buffer keeps its size from block to
    // block); grown if deflate still wants more
    const size_t room = deflateBound(&zs, uLong(s.in.size())) + 64;
    if (s.out.size() < room) s.out.resize(room);
    zs.next_in = reinterpret_cast<Bytef*>(s.in.data());
    zs.avail_in = uInt(s.in.size());
    const int flush = s.last ? Z_FINISH : Z_SYNC_FLUSH;
    size_t done = 0;
    while (!s.err) {
      zs.next_out = reinterpret_cast<Bytef*>(s.out.data() + done);
      zs.avail_out = uInt(s.out.size() - done);
      const int rc = deflate(&zs, flush);
      done = s.out.size() - zs.avail_out;
      if (rc == Z_STREAM_END || (rc == Z_OK && zs.avail_in == 0 && zs.avail_out > 0 && flush != Z_FINISH)) break;
      if (rc != Z_OK && rc != Z_BUF_ERROR) {
        s.err = "compression failed";
        break;
      }
      s.out.resize(s.out.size() * 2);
    }
    s.n_out = done;
  }
  s.state.store(2, std::memory_order_release);
  s.state.notify_all();
}

taParallelGzip::taParallelGzip(Sink sink, int level, int n_threads, unsigned long long fast_after)
    : sink_(std::move(sink)), level_(level), fast_after_(fast_after), n_threads_(n_threads > 0 ? n_threads : taThreadMgr::DefaultNThreads()) {
  n_threads_ = std::clamp(n_threads_, 1, taThreadPool::kMaxWorkers + 1);
  // two blocks a thread keep every thread busy while the caller forms the next text; a
  // single thread needs one block to fill and one to deflate
  const int n_slots = std::min(2 * n_threads_, 64);
  for (int i = 0; i < std::max(n_slots, 2); ++i) slots_.push_back(std::make_unique<Slot>());
  if (n_threads_ > 1) taThreadPool::Instance().EnsureWorkers(n_threads_ - 1);
}

taParallelGzip::~taParallelGzip() {
  // the jobs point into the slots: none may outlive them
  for (int i = 0; i < n_flight_; ++i) {
    Slot& s = *slots_[(head_ + i) % slots_.size()];
    taThreadPool::Job job;
    if ((s.ticket.slot >= 0 && taThreadPool::Instance().TakeTicket(s.ticket, job)) ||
        (s.ticket.slot < 0 && taThreadPool::Instance().TakeJob(&s, job)))
      continue;
    int st = s.state.load(std::memory_order_acquire);
    while (st == 1) {
      s.state.wait(1, std::memory_order_acquire);
      st = s.state.load(std::memory_order_acquire);
    }
  }
}

bool taParallelGzip::Fail(const taString& why) {
  if (error_.empty()) error_ = why;
  return false;
}

bool taParallelGzip::Write(std::vector<char>& block) {
  if (!error_.empty() || finished_) return Fail(finished_ ? "written after the end" : error_);
  if (block.empty()) return true;
  return Submit(block, false);
}

bool taParallelGzip::Submit(std::vector<char>& block, bool last) {
  if (n_flight_ == int(slots_.size()) && !Retire(true)) return false;
  const int idx = (head_ + n_flight_) % int(slots_.size());
  Slot& s = *slots_[idx];
  s.in.swap(block);
  block.clear();
  s.dict.clear();
  if (prev_ >= 0) {
    // the slot before is never reused before this one: its text is still there
    const std::vector<char>& p = slots_[prev_]->in;
    const size_t n = std::min(kWindow, p.size());
    s.dict.assign(p.end() - std::ptrdiff_t(n), p.end());
  }
  s.last = last;
  s.level = handed_ >= fast_after_ ? Z_BEST_SPEED : level_;
  handed_ += s.in.size();
  s.state.store(1, std::memory_order_relaxed);
  ++n_flight_;
  prev_ = idx;
  if (n_threads_ <= 1) {
    s.ticket = taThreadPool::Ticket{};
    RunJob(&s, 0);
  } else {
    taThreadPool::Job job{&taParallelGzip::RunJob, &s, 0};
    taThreadPool::Instance().Submit(&job, 1, &s.ticket);
  }
  return Retire(false);
}

bool taParallelGzip::Retire(bool wait) {
  while (n_flight_ > 0) {
    Slot& h = *slots_[head_];
    if (h.state.load(std::memory_order_acquire) != 2) {
      if (!wait) break;
      // a block no worker has started yet is deflated here rather than waited for
      taThreadPool::Job job;
      if ((h.ticket.slot >= 0 && taThreadPool::Instance().TakeTicket(h.ticket, job)) ||
          (h.ticket.slot < 0 && taThreadPool::Instance().TakeJob(&h, job)))
        RunJob(&h, 0);
      while (h.state.load(std::memory_order_acquire) == 1) h.state.wait(1, std::memory_order_acquire);
    }
    wait = false;
    h.state.store(0, std::memory_order_relaxed);
    head_ = (head_ + 1) % int(slots_.size());
    --n_flight_;
    if (!error_.empty()) continue;   // drained, not written
    if (h.err) {
      Fail(h.err);
      continue;
    }
    if (!header_done_) {
      // magic, deflate, no flags, no time, no extra flags, Unix
      static const char kHeader[10] = {'\x1f', '\x8b', 8, 0, 0, 0, 0, 0, 0, 3};
      if (!sink_(kHeader, sizeof(kHeader))) {
        Fail(errno ? std::strerror(errno) : "the file could not be written");
        continue;
      }
      header_done_ = true;
    }
    if (h.n_out && !sink_(h.out.data(), h.n_out)) {
      Fail(errno ? std::strerror(errno) : "the file could not be written");
      continue;
    }
    crc_ = total_ == 0 ? h.crc : crc32_combine(crc_, h.crc, z_off_t(h.in.size()));
    total_ += h.in.size();
  }
  return error_.empty();
}

bool taParallelGzip::Finish() {
  if (finished_) return Fail("finished twice");
  finished_ = true;
  if (!error_.empty()) return false;
  std::vector<char> none;
  if (!Submit(none, true)) return false;
  while (n_flight_ > 0)
    if (!Retire(true)) return false;
  if (total_ == 0) crc_ = crc32_z(0, nullptr, 0);
  unsigned char trailer[8];
  for (int i = 0; i < 4; ++i) trailer[i] = (unsigned char)((crc_ >> (8 * i)) & 0xff);
  for (int i = 0; i < 4; ++i) trailer[4 + i] = (unsigned char)((total_ >> (8 * i)) & 0xff);
  if (!sink_(reinterpret_cast<const char*>(trailer), sizeof(trailer)))
    return Fail(errno ? std::strerror(errno) : "the file could not be written");
  return true;
}
