#pragma once
// MTRnd: the Mersenne Twister MT19937 (Matsumoto and Nishimura), the source of every random
// number. One default generator (thread number -1) plus one per worker thread number, each
// seeded on its own so that results drawn from the default generator do not depend on the
// number of threads.
//
// Thread safety: a generator is never shared between threads. The thread-number table has a
// fixed capacity (kMaxThreads) so that making a generator never moves the others; a worker
// thread announces its number with SetCurThreadNo, and from then on GetRnd(-1) called on that
// thread gives the worker's own generator. GetRnd(-1) elsewhere is the default generator.

#include <cstdint>
#include <vector>

class MTRnd {
 public:
  static constexpr int N = 624;
  static constexpr int M = 397;

  MTRnd() { seed(5489u); }
  explicit MTRnd(uint32_t s) { seed(s); }

  void seed(uint32_t s);
  void seed_array(const uint32_t* init_key, int key_length);
  uint32_t genrand_int32() {
    if (mti_ >= N) Twist_();
    return Temper_(mt_[mti_++]);
  }
  // uniform in [0, 1) with 53-bit resolution, from two draws
  double genrand_res53() {
    const uint32_t a = genrand_int32() >> 5;
    const uint32_t b = genrand_int32() >> 6;
    return Res53_(a, b);
  }
  // the next n draws of genrand_int32 / genrand_res53, in order: the same numbers as that many
  // calls, a block of the state at a time
  void fill_int32(uint32_t* out, int n);
  void fill_res53(double* out, int n);
  double genrand_real2();     // uniform in [0, 1) with 32-bit resolution
  // the state, to save and restore a sequence exactly
  void GetState(std::vector<uint32_t>& st) const;
  bool SetState(const std::vector<uint32_t>& st);

  static constexpr int kMaxThreads = 512;   // thread numbers past this share generator 0

  // --- the generators by thread number (-1 = default; a missing one counts as 0)
  static MTRnd* GetRnd(int thr_no = -1);
  // the thread number of the calling thread (-1 = not a worker), for GetRnd(-1)
  static void SetCurThreadNo(int thr_no);
  static int CurThreadNo();
  static void EnsureThreads(int n_threads);   // makes generators 0 .. n-1
  static int NThreads();
  static uint32_t GenRandInt32(int thr_no = -1) { return GetRnd(thr_no)->genrand_int32(); }
  static double GenRandRes53(int thr_no = -1) { return GetRnd(thr_no)->genrand_res53(); }
  // uniform integer in [0, n); 0 when n <= 0
  static long IntZeroN(long n, int thr_no = -1);
  // seeds the default generator with s and each thread generator from it
  static void InitSeeds(uint32_t s);
  static uint32_t GetTimePidSeed();   // a seed from the clock and process id
  static uint32_t last_seed();

 private:
  static uint32_t Temper_(uint32_t y) {
    y ^= (y >> 11);
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= (y >> 18);
    return y;
  }
  static double Res53_(uint32_t a, uint32_t b) { return (a * 67108864.0 + b) * (1.0 / 9007199254740992.0); }
  void Twist_();   // the next N words of state (seeding first when never seeded)
  uint32_t mt_[N];
  int mti_ = N + 1;
};
