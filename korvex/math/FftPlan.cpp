#include "FftPlan.h"
#if defined(__GNUC__)
// the vector helpers are inlined into the per-target clones; their ABI is never seen outside
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

using cf = FftPlan::cf;
constexpr double kPi = 3.14159265358979323846;

inline cf cpolar(double ang) { return cf{(float)std::cos(ang), (float)std::sin(ang)}; }
inline cf add(cf a, cf b) { return cf{a.re + b.re, a.im + b.im}; }
inline cf sub(cf a, cf b) { return cf{a.re - b.re, a.im - b.im}; }
inline cf mul(cf a, cf b) { return cf{a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
inline cf scale(cf a, float s) { return cf{a.re * s, a.im * s}; }
inline cf conj(cf a) { return cf{a.re, -a.im}; }
inline cf mul_mi(cf a) { return cf{a.im, -a.re}; }   // -i a

// the remaining factor after taking out 2, 3 and 5
int Rest235(int n) {
  for (int p : {2, 3, 5})
    while (n % p == 0) n /= p;
  return n;
}

int Next235(int n) {
  while (Rest235(n) != 1) ++n;
  return n;
}

// a small cache of plans per length: a lock on a miss of the thread's last plan only; plans
// stay alive while anyone holds them, so clearing the cache when it is full is safe
template <class P> class PlanCache {
 public:
  std::shared_ptr<const P> Get(int n) {
    Last& l = last_;
    if (n == l.n && l.p) return l.p;
    std::shared_ptr<const P> p;
    {
      std::lock_guard<std::mutex> lk(mu_);
      auto it = map_.find(n);
      if (it != map_.end()) p = it->second;
    }
    if (!p) {
      // made outside the lock: a plan may need the plans of other lengths
      auto made = std::make_shared<const P>(n);
      std::lock_guard<std::mutex> lk(mu_);
      auto it = map_.find(n);
      if (it != map_.end()) {
        p = it->second;
      } else {
        if (map_.size() >= 96) map_.clear();
        map_.emplace(n, made);
        p = made;
      }
    }
    l.n = n;
    l.p = p;
    return p;
  }
  // the same without touching the reference count: the thread's last plan holds it
  const P* GetRaw(int n) {
    Last& l = last_;
    if (n == l.n && l.p) return l.p.get();
    Get(n);
    return l.p.get();
  }

 private:
  struct Last {
    int n = -1;
    std::shared_ptr<const P> p;
  };
  static thread_local Last last_;
  std::mutex mu_;
  std::unordered_map<int, std::shared_ptr<const P>> map_;
};
template <class P> thread_local typename PlanCache<P>::Last PlanCache<P>::last_;

PlanCache<FftPlan>& ComplexCache() {
  static PlanCache<FftPlan> c;
  return c;
}

// per-thread work space, grown only
cf* Work(size_t n) {
  thread_local std::vector<cf> w;
  if (w.size() < n) w.resize(n);
  return w.data();
}

// the split of a half-length complex transform into a real one (even n)
struct RealPlan {
  int n;
  std::shared_ptr<const FftPlan> half;   // length n/2 (even n) or n (odd n)
  std::vector<cf> w;                     // e^(-2 pi i k / n), k < n/2 (even n)
  explicit RealPlan(int nn) : n(nn) {
    if (n % 2 == 0) {
      const int h = n / 2;
      half = FftPlan::Complex(h);
      w.resize(h);
      for (int k = 0; k < h; ++k) w[k] = cpolar(-2.0 * kPi * k / n);
    } else {
      half = FftPlan::Complex(n);
    }
  }
};

PlanCache<RealPlan>& RealCache() {
  static PlanCache<RealPlan> c;
  return c;
}

struct DctPlan {
  int n;
  std::vector<cf> f;   // s_k e^(-i pi k / 2n)
  explicit DctPlan(int nn) : n(nn), f(nn) {
    const double s0 = std::sqrt(1.0 / n), sk = std::sqrt(2.0 / n);
    for (int k = 0; k < n; ++k) {
      const double s = k == 0 ? s0 : sk, a = -kPi * k / (2.0 * n);
      f[k] = cf{(float)(s * std::cos(a)), (float)(s * std::sin(a))};
    }
  }
};

PlanCache<DctPlan>& DctCache() {
  static PlanCache<DctPlan> c;
  return c;
}

}  // namespace

std::shared_ptr<const FftPlan> FftPlan::Complex(int n) { return ComplexCache().Get(n); }

FftPlan::FftPlan(int n) : n_(n) {
  if (n <= 1) return;
  if (Rest235(n) != 1) {
    blue_ = std::make_unique<Blue>();
    Blue& b = *blue_;
    b.m = Next235(2 * n - 1);
    b.sub = Complex(b.m);
    b.chirp.resize(n);
    for (int j = 0; j < n; ++j) {
      // j^2 mod 2n keeps the angle exact for long inputs
      const unsigned long long j2 = ((unsigned long long)j * (unsigned long long)j) % (2ull * (unsigned long long)n);
      b.chirp[j] = cpolar(-kPi * (double)j2 / (double)n);
    }
    std::vector<cf> h(b.m, cf{0, 0}), hf(b.m), wk(b.sub->WorkSize());
    h[0] = conj(b.chirp[0]);
    for (int j = 1; j < n; ++j) h[j] = h[b.m - j] = conj(b.chirp[j]);
    b.sub->Exec(h.data(), hf.data(), wk.data());
    const float inv = 1.0f / (float)b.m;
    b.hfft.resize(b.m);
    for (int i = 0; i < b.m; ++i) b.hfft[i] = scale(hf[i], inv);
    work_ = 2 * (size_t)b.m + b.sub->WorkSize();
    return;
  }
  // radix 4 first (fewest operations), then 2, 3, 5
  std::vector<int> rad;
  int r = n;
  while (r % 4 == 0) { rad.push_back(4); r /= 4; }
  while (r % 2 == 0) { rad.push_back(2); r /= 2; }
  while (r % 3 == 0) { rad.push_back(3); r /= 3; }
  while (r % 5 == 0) { rad.push_back(5); r /= 5; }
  int len = n, s = 1;
  for (int p : rad) {
    Stage st;
    st.radix = p;
    st.m = len / p;
    st.s = s;
    st.tw = tw_.size();
    for (int j = 0; j < st.m; ++j)
      for (int k = 1; k < p; ++k) tw_.push_back(cpolar(-2.0 * kPi * (double)j * k / (double)len));
    stages_.push_back(st);
    if (s == 1)   // the first stage's twiddles again, by k: w_k(j) at (k - 1) m + j
      for (int k = 1; k < p; ++k)
        for (int j = 0; j < st.m; ++j) twk_.push_back(tw_[st.tw + (size_t)j * (p - 1) + (k - 1)]);
    len = st.m;
    s *= p;
  }
  work_ = n;
}

void FftPlan::Exec(const cf* in, cf* out, cf* work) const {
  if (n_ <= 1) {
    if (n_ == 1) out[0] = in[0];
    return;
  }
  if (!blue_) {
    Stages_(in, out, work);
    return;
  }
  const Blue& b = *blue_;
  cf* a = work;
  cf* bb = work + b.m;
  cf* sw = work + 2 * b.m;
  for (int j = 0; j < n_; ++j) a[j] = mul(in[j], b.chirp[j]);
  std::memset(static_cast<void*>(a + n_), 0, sizeof(cf) * (size_t)(b.m - n_));
  b.sub->Exec(a, bb, sw);
  // the inverse transform as the conjugate of the forward one of the conjugate
  for (int i = 0; i < b.m; ++i) a[i] = conj(mul(bb[i], b.hfft[i]));
  b.sub->Exec(a, bb, sw);
  for (int k = 0; k < n_; ++k) out[k] = mul(b.chirp[k], conj(bb[k]));
}

namespace {

// Butterfly arithmetic on one complex value (S1) or on four neighbouring ones at a time (S4,
// GCC vector registers). Both do the same IEEE operations in the same order on every value
// (a twiddle product is re = ar wr + (-(ai wi)), im = ai wr + ar wi, which is the scalar
// ar wr - ai wi and ar wi + ai wr exactly), so a transform has the same bits on every path.
struct S1 {
  using V = cf;
  static constexpr int W = 1;
  struct Tw {
    cf w;
  };
  static V ld(const cf* p) { return *p; }
  static void st(cf* p, V v) { *p = v; }
  static Tw tw(cf w) { return Tw{w}; }
  static V add(V a, V b) { return ::add(a, b); }
  static V sub(V a, V b) { return ::sub(a, b); }
  static V mmi(V a) { return mul_mi(a); }
  static V scl(V a, float c) { return scale(a, c); }
  static V mulw(V a, const Tw& t) { return mul(a, t.w); }
};

typedef float v8f __attribute__((vector_size(32)));
typedef int v8i __attribute__((vector_size(32)));

struct S4 {
  using V = v8f;
  static constexpr int W = 4;
  struct Tw {
    v8f re, ims;
  };
  [[gnu::always_inline]] static V ld(const cf* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  [[gnu::always_inline]] static void st(cf* p, V v) { std::memcpy(p, &v, sizeof v); }
  [[gnu::always_inline]] static Tw tw(cf w) {
    return Tw{v8f{w.re, w.re, w.re, w.re, w.re, w.re, w.re, w.re},
              v8f{-w.im, w.im, -w.im, w.im, -w.im, w.im, -w.im, w.im}};
  }
  [[gnu::always_inline]] static V swap(V a) { return __builtin_shufflevector(a, a, 1, 0, 3, 2, 5, 4, 7, 6); }
  [[gnu::always_inline]] static V add(V a, V b) { return a + b; }
  [[gnu::always_inline]] static V sub(V a, V b) { return a - b; }
  [[gnu::always_inline]] static V mmi(V a) { return swap(a) * v8f{1, -1, 1, -1, 1, -1, 1, -1}; }
  [[gnu::always_inline]] static V scl(V a, float c) { return a * c; }
  [[gnu::always_inline]] static V mulw(V a, const Tw& t) { return a * t.re + swap(a) * t.ims; }
};

struct StageArgs {
  const cf* src;
  cf* dst;
  int m, s;
  const cf* tw;
};

// q runs over [q0, q1) in steps of P::W for every butterfly j of the stage
template <class P> [[gnu::always_inline]] inline void Radix4(const StageArgs& a, int q0, int q1, int j0) {
  const int m = a.m, s = a.s;
  for (int j = j0; j < m; ++j) {
    const typename P::Tw w1 = P::tw(a.tw[3 * j]), w2 = P::tw(a.tw[3 * j + 1]), w3 = P::tw(a.tw[3 * j + 2]);
    const cf* x0 = a.src + s * j;
    const cf* x1 = a.src + s * (j + m);
    const cf* x2 = a.src + s * (j + 2 * m);
    const cf* x3 = a.src + s * (j + 3 * m);
    cf* y = a.dst + s * 4 * j;
    for (int q = q0; q < q1; q += P::W) {
      const auto v0 = P::ld(x0 + q), v1 = P::ld(x1 + q), v2 = P::ld(x2 + q), v3 = P::ld(x3 + q);
      const auto t0 = P::add(v0, v2), t1 = P::sub(v0, v2);
      const auto t2 = P::add(v1, v3), t3 = P::mmi(P::sub(v1, v3));
      P::st(y + q, P::add(t0, t2));
      P::st(y + q + s, P::mulw(P::add(t1, t3), w1));
      P::st(y + q + 2 * s, P::mulw(P::sub(t0, t2), w2));
      P::st(y + q + 3 * s, P::mulw(P::sub(t1, t3), w3));
    }
  }
}

template <class P> [[gnu::always_inline]] inline void Radix2(const StageArgs& a, int q0, int q1, int j0) {
  const int m = a.m, s = a.s;
  for (int j = j0; j < m; ++j) {
    const typename P::Tw w1 = P::tw(a.tw[j]);
    const cf* x0 = a.src + s * j;
    const cf* x1 = a.src + s * (j + m);
    cf* y = a.dst + s * 2 * j;
    for (int q = q0; q < q1; q += P::W) {
      const auto v0 = P::ld(x0 + q), v1 = P::ld(x1 + q);
      P::st(y + q, P::add(v0, v1));
      P::st(y + q + s, P::mulw(P::sub(v0, v1), w1));
    }
  }
}

template <class P> [[gnu::always_inline]] inline void Radix3(const StageArgs& a, int q0, int q1, int j0) {
  const int m = a.m, s = a.s;
  const float c = -0.5f, sn = (float)(std::sqrt(3.0) / 2.0);
  for (int j = j0; j < m; ++j) {
    const typename P::Tw w1 = P::tw(a.tw[2 * j]), w2 = P::tw(a.tw[2 * j + 1]);
    const cf* x0 = a.src + s * j;
    const cf* x1 = a.src + s * (j + m);
    const cf* x2 = a.src + s * (j + 2 * m);
    cf* y = a.dst + s * 3 * j;
    for (int q = q0; q < q1; q += P::W) {
      const auto v0 = P::ld(x0 + q), v1 = P::ld(x1 + q), v2 = P::ld(x2 + q);
      const auto t = P::add(v1, v2);
      const auto d = P::scl(P::mmi(P::sub(v1, v2)), sn);
      const auto mm = P::add(v0, P::scl(t, c));
      P::st(y + q, P::add(v0, t));
      P::st(y + q + s, P::mulw(P::add(mm, d), w1));
      P::st(y + q + 2 * s, P::mulw(P::sub(mm, d), w2));
    }
  }
}

template <class P> [[gnu::always_inline]] inline void Radix5(const StageArgs& a, int q0, int q1, int j0) {
  const int m = a.m, s = a.s;
  const float c1 = (float)std::cos(2 * kPi / 5), c2 = (float)std::cos(4 * kPi / 5);
  const float s1 = (float)std::sin(2 * kPi / 5), s2 = (float)std::sin(4 * kPi / 5);
  for (int j = j0; j < m; ++j) {
    const cf* w = a.tw + 4 * j;
    const typename P::Tw w1 = P::tw(w[0]), w2 = P::tw(w[1]), w3 = P::tw(w[2]), w4 = P::tw(w[3]);
    const cf* x0 = a.src + s * j;
    const cf* x1 = a.src + s * (j + m);
    const cf* x2 = a.src + s * (j + 2 * m);
    const cf* x3 = a.src + s * (j + 3 * m);
    const cf* x4 = a.src + s * (j + 4 * m);
    cf* y = a.dst + s * 5 * j;
    for (int q = q0; q < q1; q += P::W) {
      const auto a0 = P::ld(x0 + q), a1 = P::ld(x1 + q), a2 = P::ld(x2 + q), a3 = P::ld(x3 + q), a4 = P::ld(x4 + q);
      const auto t1 = P::add(a1, a4), t2 = P::add(a2, a3);
      const auto d1 = P::sub(a1, a4), d2 = P::sub(a2, a3);
      const auto m1 = P::add(a0, P::add(P::scl(t1, c1), P::scl(t2, c2)));
      const auto m2 = P::add(a0, P::add(P::scl(t1, c2), P::scl(t2, c1)));
      const auto n1 = P::mmi(P::add(P::scl(d1, s1), P::scl(d2, s2)));
      const auto n2 = P::mmi(P::sub(P::scl(d1, s2), P::scl(d2, s1)));
      P::st(y + q, P::add(a0, P::add(t1, t2)));
      P::st(y + q + s, P::mulw(P::add(m1, n1), w1));
      P::st(y + q + 2 * s, P::mulw(P::add(m2, n2), w2));
      P::st(y + q + 3 * s, P::mulw(P::sub(m2, n2), w3));
      P::st(y + q + 4 * s, P::mulw(P::sub(m1, n1), w4));
    }
  }
}

template <class P> [[gnu::always_inline]] inline void Stage(int radix, const StageArgs& a, int q0, int q1, int j0 = 0) {
  switch (radix) {
    case 4: Radix4<P>(a, q0, q1, j0); break;
    case 2: Radix2<P>(a, q0, q1, j0); break;
    case 3: Radix3<P>(a, q0, q1, j0); break;
    case 5: Radix5<P>(a, q0, q1, j0); break;
  }
}

typedef long long v4q __attribute__((vector_size(32)));

// elementwise complex product of four values: a.re b.re + (-(a.im b.im)), a.im b.re + a.re b.im
[[gnu::always_inline]] inline v8f MulV(v8f a, v8f b) {
  const v8f bre = __builtin_shufflevector(b, b, 0, 0, 2, 2, 4, 4, 6, 6);
  const v8f bim = __builtin_shufflevector(b, b, 1, 1, 3, 3, 5, 5, 7, 7) * v8f{-1, 1, -1, 1, -1, 1, -1, 1};
  return a * bre + S4::swap(a) * bim;
}

// four complex values in reverse order
[[gnu::always_inline]] inline v8f Rev(v8f v) { return __builtin_shufflevector(v, v, 6, 7, 4, 5, 2, 3, 0, 1); }

// The first stage (stride 1) of radix 4 or 2, four butterflies j at a time: their inputs are
// neighbours, their twiddles come from a table laid out by k, and their outputs are
// transposed into place (a complex value is moved as one 64-bit lane). Returns the first j
// left for the scalar loop.
[[gnu::always_inline]] inline int FirstStageVec(int radix, const StageArgs& a, const cf* twk) {
  const int m = a.m;
  int j = 0;
  if (radix == 4) {
    for (; j + 4 <= m; j += 4) {
      const v8f v0 = S4::ld(a.src + j), v1 = S4::ld(a.src + j + m), v2 = S4::ld(a.src + j + 2 * m),
                v3 = S4::ld(a.src + j + 3 * m);
      const v8f t0 = v0 + v2, t1 = v0 - v2, t2 = v1 + v3, t3 = S4::mmi(v1 - v3);
      const v8f b0 = t0 + t2;
      const v8f b1 = MulV(t1 + t3, S4::ld(twk + j));
      const v8f b2 = MulV(t0 - t2, S4::ld(twk + m + j));
      const v8f b3 = MulV(t1 - t3, S4::ld(twk + 2 * m + j));
      const v4q r0 = (v4q)b0, r1 = (v4q)b1, r2 = (v4q)b2, r3 = (v4q)b3;
      const v4q u0 = __builtin_shufflevector(r0, r1, 0, 4, 2, 6), u1 = __builtin_shufflevector(r0, r1, 1, 5, 3, 7);
      const v4q u2 = __builtin_shufflevector(r2, r3, 0, 4, 2, 6), u3 = __builtin_shufflevector(r2, r3, 1, 5, 3, 7);
      S4::st(a.dst + 4 * j, (v8f)__builtin_shufflevector(u0, u2, 0, 1, 4, 5));
      S4::st(a.dst + 4 * j + 4, (v8f)__builtin_shufflevector(u1, u3, 0, 1, 4, 5));
      S4::st(a.dst + 4 * j + 8, (v8f)__builtin_shufflevector(u0, u2, 2, 3, 6, 7));
      S4::st(a.dst + 4 * j + 12, (v8f)__builtin_shufflevector(u1, u3, 2, 3, 6, 7));
    }
  } else if (radix == 2) {
    for (; j + 4 <= m; j += 4) {
      const v8f v0 = S4::ld(a.src + j), v1 = S4::ld(a.src + j + m);
      const v4q r0 = (v4q)(v0 + v1), r1 = (v4q)MulV(v0 - v1, S4::ld(twk + j));
      S4::st(a.dst + 2 * j, (v8f)__builtin_shufflevector(r0, r1, 0, 4, 1, 5));
      S4::st(a.dst + 2 * j + 4, (v8f)__builtin_shufflevector(r0, r1, 2, 6, 3, 7));
    }
  }
  return j;
}

// clang does not clone per target here (fuzz and sanitizer builds): it builds the baseline
#if defined(__clang__)
#define FFT_CLONES
#else
#define FFT_CLONES __attribute__((target_clones("avx2", "default")))
#endif
// the split of the half-length transform into the real one, pairs (k, h - k) in place, four
// pairs at a time while the blocks from both ends do not meet; then the mirrored upper half
FFT_CLONES void SplitReal(cf* out, const cf* w, int h, int n, bool full) {
  const v8f half = 0.5f + v8f{}, cj = v8f{1, -1, 1, -1, 1, -1, 1, -1};
  int k = 1;
  for (; k + 3 < h - k - 3; k += 4) {
    const int k2 = h - k - 3;
    const v8f za = S4::ld(out + k), zb = Rev(S4::ld(out + k2));
    const v8f wa = S4::ld(w + k), wb = Rev(S4::ld(w + k2));
    const v8f b1 = zb * cj, b2 = za * cj;
    const v8f e1 = (za + b1) * half, o1 = (za - b1) * half;
    const v8f e2 = (zb + b2) * half, o2 = (zb - b2) * half;
    const v8f x1 = e1 + S4::mmi(MulV(o1, wa));
    const v8f x2 = e2 + S4::mmi(MulV(o2, wb));
    S4::st(out + k, x1);
    S4::st(out + k2, Rev(x2));
  }
  for (; 2 * k <= h; ++k) {
    const int k2 = h - k;
    const cf zk = out[k], zk2 = out[k2];
    {
      const cf a = zk, b = conj(zk2);
      const cf e = scale(add(a, b), 0.5f), o = scale(sub(a, b), 0.5f);
      out[k] = add(e, mul_mi(mul(o, w[k])));
    }
    if (k2 != k) {
      const cf a = zk2, b = conj(zk);
      const cf e = scale(add(a, b), 0.5f), o = scale(sub(a, b), 0.5f);
      out[k2] = add(e, mul_mi(mul(o, w[k2])));
    }
  }
  if (full) {
    int i = 1;
    for (; i + 4 <= h; i += 4) S4::st(out + n - i - 3, Rev(S4::ld(out + i) * cj));
    for (; i < h; ++i) out[n - i] = conj(out[i]);
  }
}

FFT_CLONES void RunStage(int radix, const StageArgs& a, const cf* twk) {
  if (twk) {
    const int j0 = FirstStageVec(radix, a, twk);
    if (j0 < a.m) Stage<S1>(radix, a, 0, 1, j0);
    return;
  }
  // four neighbouring values at a time where the stride allows, the rest one by one
  const int qv = a.s >= 4 ? a.s - a.s % 4 : 0;
  if (qv > 0) Stage<S4>(radix, a, 0, qv);
  if (qv < a.s) Stage<S1>(radix, a, qv, a.s);
}

}  // namespace

void FftPlan::Stages_(const cf* in, cf* out, cf* work) const {
  const int ns = (int)stages_.size();
  const cf* src = in;
  for (int si = 0; si < ns; ++si) {
    const Stage& st = stages_[si];
    cf* dst = ((ns - 1 - si) % 2 == 0) ? out : work;
    const bool first_vec = st.s == 1 && (st.radix == 4 || st.radix == 2) && st.m >= 4;
    RunStage(st.radix, StageArgs{src, dst, st.m, st.s, tw_.data() + st.tw}, first_vec ? twk_.data() : nullptr);
    src = dst;
  }
}

void FftPlan::RealForward(const float* in, int n, float* outf, bool full) {
  if (n <= 0) return;
  cf* out = reinterpret_cast<cf*>(outf);
  if (n == 1) {
    out[0] = cf{in[0], 0};
    return;
  }
  const RealPlan* rp = RealCache().GetRaw(n);
  const FftPlan& cp = *rp->half;
  if (n % 2 == 1) {
    cf* z = Work((size_t)2 * n + cp.WorkSize());
    cf* zo = z + n;
    for (int j = 0; j < n; ++j) z[j] = cf{in[j], 0};
    cp.Exec(z, zo, zo + n);
    std::memcpy(static_cast<void*>(out), zo, sizeof(cf) * (size_t)(n / 2 + 1));
    // the upper half as the exact mirror, as for even lengths
    if (full)
      for (int k = 1; k <= n / 2; ++k) out[n - k] = conj(out[k]);
    return;
  }
  const int h = n / 2;
  cf* z = Work((size_t)h + cp.WorkSize());
  std::memcpy(static_cast<void*>(z), in, sizeof(float) * (size_t)n);   // the pairs (x_2j, x_2j+1)
  // the half transform goes straight into the output, then splits in place pair by pair
  cp.Exec(z, out, z + h);
  const cf z0 = out[0];
  SplitReal(out, rp->w.data(), h, n, full);
  out[0] = cf{z0.re + z0.im, 0};
  out[h] = cf{z0.re - z0.im, 0};
}

void FftPlan::Dct2(float* v, int n) {
  if (n <= 1) return;   // the orthonormal DCT of one value is that value
  const DctPlan* dp = DctCache().GetRaw(n);
  thread_local std::vector<float> buf;
  if (buf.size() < (size_t)(n + 2 * (n / 2 + 1))) buf.resize(n + 2 * (n / 2 + 1));
  float* r = buf.data();
  float* spec = buf.data() + n;
  // v_j = x_2j, v_(n-1-j) = x_2j+1: the DCT-II becomes a real DFT of the same length
  const int ne = (n + 1) / 2;
  for (int j = 0; j < ne; ++j) r[j] = v[2 * j];
  for (int j = 0; 2 * j + 1 < n; ++j) r[n - 1 - j] = v[2 * j + 1];
  RealForward(r, n, spec, false);
  const cf* V = reinterpret_cast<const cf*>(spec);
  const cf* f = dp->f.data();
  for (int k = 0; k < n; ++k) {
    const cf vk = 2 * k <= n ? V[k] : conj(V[n - k]);
    v[k] = f[k].re * vk.re - f[k].im * vk.im;
  }
}
