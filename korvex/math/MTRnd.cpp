/*
 * Generates random numbers with the Mersenne Twister: Twist_ renews the whole state block at once,
 * and draws temper its words in turn until mti_ reaches N. A process-wide pool holds a default
 * generator and a table of numbered ones, created on demand. GetRnd picks by explicit number, then
 * by the calling thread's number, then falls back to the default. InitSeeds restarts them all from
 * one seed.
 */
#include "MTRnd.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <unistd.h>

void MTRnd::seed(uint32_t s) {
  mt_[0] = s;
  // The loop leaves mti_ at N, so the next draw twists before using any word.
  for (mti_ = 1; mti_ < N; ++mti_)
    mt_[mti_] = 1812433253u * (mt_[mti_ - 1] ^ (mt_[mti_ - 1] >> 30)) + (uint32_t)mti_;
}

void MTRnd::seed_array(const uint32_t* init_key, int key_length) {
  seed(19650218u);
  int i = 1, j = 0;
  // Runs for the longer of state and key, so every key word is mixed in and every state word is
  // touched.
  for (int k = (N > key_length ? N : key_length); k; --k) {
    mt_[i] = (mt_[i] ^ ((mt_[i - 1] ^ (mt_[i - 1] >> 30)) * 1664525u)) + init_key[j] + (uint32_t)j;
    ++i; ++j;
    if (i >= N) { mt_[0] = mt_[N - 1]; i = 1; }
    if (j >= key_length) j = 0;
  }
  for (int k = N - 1; k; --k) {
    mt_[i] = (mt_[i] ^ ((mt_[i - 1] ^ (mt_[i - 1] >> 30)) * 1566083941u)) - (uint32_t)i;
    ++i;
    if (i >= N) { mt_[0] = mt_[N - 1]; i = 1; }
  }
  // Guarantees a nonzero state; from all zeros the recurrence would yield only zeros.
  mt_[0] = 0x80000000u;
}

// the matrix step without a table (mag01[y & 1] as a mask), so the compiler vectorises both
// loops: each reads only words it has not yet written, or wrote more than a vector ago
static inline uint32_t TwistWord(uint32_t cur, uint32_t next, uint32_t far) {
  const uint32_t y = (cur & 0x80000000u) | (next & 0x7fffffffu);
  return far ^ (y >> 1) ^ ((0u - (y & 0x1u)) & 0x9908b0dfu);
}

void MTRnd::Twist_() {
  // An index of N + 1 marks a state that was never seeded.
  if (mti_ == N + 1) seed(5489u);
  int kk;
  for (kk = 0; kk < N - M; ++kk) mt_[kk] = TwistWord(mt_[kk], mt_[kk + 1], mt_[kk + M]);
  // M - N is negative: these words build on ones already renewed in this pass, so the loops must
  // run in this order.
  for (; kk < N - 1; ++kk) mt_[kk] = TwistWord(mt_[kk], mt_[kk + 1], mt_[kk + (M - N)]);
  mt_[N - 1] = TwistWord(mt_[N - 1], mt_[0], mt_[M - 1]);
  mti_ = 0;
}

void MTRnd::fill_int32(uint32_t* out, int n) {
  while (n > 0) {
    if (mti_ >= N) Twist_();
    // Takes at most what is left of the block: with 4 words left, a request for 10 copies 4,
    // twists, then copies 6.
    const int k = std::min(n, N - mti_);
    const uint32_t* src = mt_ + mti_;
    for (int i = 0; i < k; ++i) out[i] = Temper_(src[i]);
    mti_ += k;
    out += k;
    n -= k;
  }
}

void MTRnd::fill_res53(double* out, int n) {
  constexpr int kChunk = 256;
  uint32_t buf[2 * kChunk];
  while (n > 0) {
    const int k = std::min(n, kChunk);
    fill_int32(buf, 2 * k);
    // Two words make one double: 27 high bits of the first and 26 of the second, 53 in all.
    for (int i = 0; i < k; ++i) out[i] = Res53_(buf[2 * i] >> 5, buf[2 * i + 1] >> 6);
    out += k;
    n -= k;
  }
}

double MTRnd::genrand_real2() { return genrand_int32() * (1.0 / 4294967296.0); }

void MTRnd::GetState(std::vector<uint32_t>& st) const {
  st.assign(mt_, mt_ + N);
  st.push_back((uint32_t)mti_);
}

bool MTRnd::SetState(const std::vector<uint32_t>& st) {
  // Checked before anything is written, so a rejected state leaves the generator as it was.
  if (st.size() != (size_t)N + 1 || st[N] > (uint32_t)N + 1) return false;
  for (int i = 0; i < N; ++i) mt_[i] = st[i];
  mti_ = (int)st[N];
  return true;
}

namespace {
struct RndPool {
  std::mutex mtx;
  MTRnd dflt;
  // fixed table: readers never see a slot move while another thread adds generators
  std::atomic<MTRnd*> thr[MTRnd::kMaxThreads] = {};
  // Slots below this count are filled; it only grows.
  std::atomic<int> n_thr{0};
  uint32_t last_seed = 5489u;
  ~RndPool() {
    for (auto& p : thr) delete p.load();
  }
};
RndPool& pool() {
  static RndPool p;
  return p;
}
thread_local int cur_thread_no = -1;

void SeedThreadGen(MTRnd* g, uint32_t s, int idx) {
  // each thread generator gets a seed of its own, derived from the last seed and its number
  uint32_t key[2] = {s, (uint32_t)idx + 1};
  g->seed_array(key, 2);
}
}  // namespace

MTRnd* MTRnd::GetRnd(int thr_no) {
  RndPool& p = pool();
  if (thr_no < 0) {
    thr_no = cur_thread_no;
    if (thr_no < 0) return &p.dflt;
  }
  if (thr_no >= kMaxThreads) thr_no = 0;
  MTRnd* g = p.thr[thr_no].load(std::memory_order_acquire);
  // An empty slot is filled under the pool's lock; the acquire load pairs with the release store,
  // so a visible generator is already seeded.
  if (!g) {
    EnsureThreads(thr_no + 1);
    g = p.thr[thr_no].load(std::memory_order_acquire);
  }
  return g;
}

void MTRnd::SetCurThreadNo(int thr_no) { cur_thread_no = thr_no; }
int MTRnd::CurThreadNo() { return cur_thread_no; }

void MTRnd::EnsureThreads(int n) {
  RndPool& p = pool();
  if (n > kMaxThreads) n = kMaxThreads;
  std::lock_guard<std::mutex> lk(p.mtx);
  for (int i = p.n_thr.load(); i < n; ++i) {
    auto* g = new MTRnd();
    SeedThreadGen(g, p.last_seed, i);
    p.thr[i].store(g, std::memory_order_release);
    p.n_thr.store(i + 1);
  }
}

int MTRnd::NThreads() { return pool().n_thr.load(); }

long MTRnd::IntZeroN(long n, int thr_no) {
  if (n <= 1) return 0;
  // rejection sampling: no modulo bias
  uint64_t un = (uint64_t)n;
  if (un <= 0xffffffffull) {
    // The largest multiple of un within 2^32. For un = 10 it is 4294967290, so the top 6 values
    // are redrawn and each remainder is equally likely.
    const uint64_t limit = 0x100000000ull - (0x100000000ull % un);
    MTRnd* r = GetRnd(thr_no);
    uint64_t v;
    do { v = r->genrand_int32(); } while (v >= limit);
    return (long)(v % un);
  }
  return (long)(GetRnd(thr_no)->genrand_res53() * (double)n);
}

void MTRnd::InitSeeds(uint32_t s) {
  RndPool& p = pool();
  std::lock_guard<std::mutex> lk(p.mtx);
  p.last_seed = s;
  p.dflt.seed(s);
  // Generators created later start from last_seed too, so their sequences don't depend on whether
  // they existed at this call.
  for (int i = 0; i < p.n_thr.load(); ++i) SeedThreadGen(p.thr[i].load(), s, i);
}

uint32_t MTRnd::GetTimePidSeed() {
  auto t = (uint64_t)std::chrono::high_resolution_clock::now().time_since_epoch().count();
  return (uint32_t)(t ^ (t >> 32)) ^ ((uint32_t)getpid() << 16);
}

uint32_t MTRnd::last_seed() { return pool().last_seed; }
