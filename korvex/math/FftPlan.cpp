#include "FftPlan.h"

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
    thread_local int last_n = -1;
    thread_local std::shared_ptr<const P> last;
    if (n == last_n && last) return last;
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
    last_n = n;
    last = p;
    return p;
  }

 private:
  std::mutex mu_;
  std::unordered_map<int, std::shared_ptr<const P>> map_;
};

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

void FftPlan::Stages_(const cf* in, cf* out, cf* work) const {
  const int ns = (int)stages_.size();
  const cf* src = in;
  for (int si = 0; si < ns; ++si) {
    const Stage& st = stages_[si];
    cf* __restrict dst = ((ns - 1 - si) % 2 == 0) ? out : work;
    const int m = st.m, s = st.s;
    const cf* tw = tw_.data() + st.tw;
    switch (st.radix) {
      case 4:
        for (int j = 0; j < m; ++j) {
          const cf w1 = tw[3 * j], w2 = tw[3 * j + 1], w3 = tw[3 * j + 2];
          const cf* x0 = src + s * j;
          const cf* x1 = src + s * (j + m);
          const cf* x2 = src + s * (j + 2 * m);
          const cf* x3 = src + s * (j + 3 * m);
          cf* y = dst + s * 4 * j;
          for (int q = 0; q < s; ++q) {
            const cf t0 = add(x0[q], x2[q]), t1 = sub(x0[q], x2[q]);
            const cf t2 = add(x1[q], x3[q]), t3 = mul_mi(sub(x1[q], x3[q]));
            y[q] = add(t0, t2);
            y[q + s] = mul(add(t1, t3), w1);
            y[q + 2 * s] = mul(sub(t0, t2), w2);
            y[q + 3 * s] = mul(sub(t1, t3), w3);
          }
        }
        break;
      case 2:
        for (int j = 0; j < m; ++j) {
          const cf w1 = tw[j];
          const cf* x0 = src + s * j;
          const cf* x1 = src + s * (j + m);
          cf* y = dst + s * 2 * j;
          for (int q = 0; q < s; ++q) {
            y[q] = add(x0[q], x1[q]);
            y[q + s] = mul(sub(x0[q], x1[q]), w1);
          }
        }
        break;
      case 3: {
        const float c = -0.5f, sn = (float)(std::sqrt(3.0) / 2.0);
        for (int j = 0; j < m; ++j) {
          const cf w1 = tw[2 * j], w2 = tw[2 * j + 1];
          const cf* x0 = src + s * j;
          const cf* x1 = src + s * (j + m);
          const cf* x2 = src + s * (j + 2 * m);
          cf* y = dst + s * 3 * j;
          for (int q = 0; q < s; ++q) {
            const cf t = add(x1[q], x2[q]);
            const cf d = scale(mul_mi(sub(x1[q], x2[q])), sn);
            const cf mm = add(x0[q], scale(t, c));
            y[q] = add(x0[q], t);
            y[q + s] = mul(add(mm, d), w1);
            y[q + 2 * s] = mul(sub(mm, d), w2);
          }
        }
        break;
      }
      case 5: {
        const float c1 = (float)std::cos(2 * kPi / 5), c2 = (float)std::cos(4 * kPi / 5);
        const float s1 = (float)std::sin(2 * kPi / 5), s2 = (float)std::sin(4 * kPi / 5);
        for (int j = 0; j < m; ++j) {
          const cf* w = tw + 4 * j;
          const cf* x0 = src + s * j;
          const cf* x1 = src + s * (j + m);
          const cf* x2 = src + s * (j + 2 * m);
          const cf* x3 = src + s * (j + 3 * m);
          const cf* x4 = src + s * (j + 4 * m);
          cf* y = dst + s * 5 * j;
          for (int q = 0; q < s; ++q) {
            const cf a0 = x0[q];
            const cf t1 = add(x1[q], x4[q]), t2 = add(x2[q], x3[q]);
            const cf d1 = sub(x1[q], x4[q]), d2 = sub(x2[q], x3[q]);
            const cf m1 = add(a0, add(scale(t1, c1), scale(t2, c2)));
            const cf m2 = add(a0, add(scale(t1, c2), scale(t2, c1)));
            const cf n1 = mul_mi(add(scale(d1, s1), scale(d2, s2)));
            const cf n2 = mul_mi(sub(scale(d1, s2), scale(d2, s1)));
            y[q] = add(a0, add(t1, t2));
            y[q + s] = mul(add(m1, n1), w[0]);
            y[q + 2 * s] = mul(add(m2, n2), w[1]);
            y[q + 3 * s] = mul(sub(m2, n2), w[2]);
            y[q + 4 * s] = mul(sub(m1, n1), w[3]);
          }
        }
        break;
      }
    }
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
  const std::shared_ptr<const RealPlan> rp = RealCache().Get(n);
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
  const cf* w = rp->w.data();
  const cf z0 = out[0];
  for (int k = 1; 2 * k <= h; ++k) {
    const int k2 = h - k;
    const cf zk = out[k], zk2 = out[k2];
    {
      const cf a = zk, b = conj(zk2);
      const cf e = scale(add(a, b), 0.5f), o = scale(sub(a, b), 0.5f);
      out[k] = add(e, mul_mi(mul(w[k], o)));
    }
    if (k2 != k) {
      const cf a = zk2, b = conj(zk);
      const cf e = scale(add(a, b), 0.5f), o = scale(sub(a, b), 0.5f);
      out[k2] = add(e, mul_mi(mul(w[k2], o)));
    }
  }
  out[0] = cf{z0.re + z0.im, 0};
  out[h] = cf{z0.re - z0.im, 0};
  if (full)
    for (int k = 1; k < h; ++k) out[n - k] = conj(out[k]);
}

void FftPlan::Dct2(float* v, int n) {
  if (n <= 1) return;   // the orthonormal DCT of one value is that value
  const std::shared_ptr<const DctPlan> dp = DctCache().Get(n);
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
