#pragma once
// PrefixShuffle: the shuffle the lists' own Permute makes (place i swaps with a place drawn
// uniformly in [i, n), by rejection so that no place is favoured), for a pattern that keeps
// only the first k places. It makes exactly the same draws in the same order, so the
// generator ends where the full shuffle leaves it and the first k places are the same; past
// k a draw is only tested for rejection and the list is left alone. Draws come a block at a
// time, never more than the shuffle will use.

#include <cstdint>
#include <utility>
#include <vector>

#include "MTRnd.h"

class PrefixShuffle {
 public:
  explicit PrefixShuffle(MTRnd* g) : g_(g) {}

  // shuffles a[0 .. n) as far as place k; each swap made is appended to *undo (places i, j)
  // when undo is given, so the caller can put the list back in reverse order
  template <class T> void Run(T* a, int n, int k, std::vector<std::pair<int, int>>* undo = nullptr) {
    if (k > n) k = n;
    for (int i = 0; i + 1 < n; ++i) {   // the last place draws nothing: [n-1, n) has one place
      const uint32_t m = (uint32_t)(n - i);
      const uint32_t v = Accepted(m, n - 1 - i);
      if (i < k) {
        const int j = i + (int)(v % m);
        if (j != i) {
          std::swap(a[i], a[j]);
          if (undo) undo->emplace_back(i, j);
        }
      }
    }
  }
  // uniform in [0, m), the draws of MTRnd::IntZeroN(m) exactly (0 without a draw for m < 2)
  uint32_t Below(uint32_t m) { return m < 2 ? 0 : Accepted(m, 1) % m; }

 private:
  MTRnd* g_;
  uint32_t buf_[MTRnd::N];
  int pos_ = 0, len_ = 0;
  // the first draw below the rejection limit for m, as a raw value
  uint32_t Accepted(uint32_t m, int left) {
    uint32_t v = Next(left);
    if (v >= 0u - m) {   // only here can v fall at or past the limit
      const uint64_t limit = 0x100000000ull - (0x100000000ull % m);
      while (v >= limit) v = Next(left);
    }
    return v;
  }
  // the next draw; at least `left` draws (this one included) are still to come
  uint32_t Next(int left) {
    if (pos_ == len_) {
      len_ = left < MTRnd::N ? (left > 0 ? left : 1) : MTRnd::N;
      g_->fill_int32(buf_, len_);
      pos_ = 0;
    }
    return buf_[pos_++];
  }
};
