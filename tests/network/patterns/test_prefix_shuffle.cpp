// The shuffle that keeps only its first places: the same places and the same draws as the
// lists' own Permute, so the generator ends where the full shuffle leaves it (the next pattern
// or weight drawn after it is unchanged); the recorded swaps put the list back; and each draw
// is the rejection-sampled one, also where rejections are frequent.

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "MTRnd.h"
#include "PrefixShuffle.h"
#include "int_Array.h"

TEST(PrefixShuffle, KeptPlacesAndGeneratorAreThoseOfTheFullPermute) {
  struct Case { int n, k; };
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{7, 3}, Case{100, 100}, Case{1000, 50},
                        Case{1000, 0}, Case{5000, 7}}) {
    SCOPED_TRACE(testing::Message() << c.n << " " << c.k);
    MTRnd::InitSeeds(31);
    int_Array full;
    full.SetSize(c.n);
    full.FillSeq();
    full.Permute();
    const uint32_t after_full = MTRnd::GenRandInt32();

    MTRnd g(31);
    PrefixShuffle sh(&g);
    std::vector<int> a(c.n);
    std::iota(a.begin(), a.end(), 0);
    std::vector<std::pair<int, int>> undo;
    sh.Run(a.data(), c.n, c.k, &undo);
    for (int i = 0; i < c.k; ++i) ASSERT_EQ(a[i], full.FastEl(i)) << "place " << i;
    EXPECT_EQ(g.genrand_int32(), after_full);
    for (size_t u = undo.size(); u-- > 0;) std::swap(a[undo[u].first], a[undo[u].second]);
    for (int i = 0; i < c.n; ++i) ASSERT_EQ(a[i], i);
  }
}

TEST(PrefixShuffle, DrawsAreTheRejectionSampledOnes) {
  // 2^30 + 1 rejects about a quarter of the raw draws, 3 * 2^29 + 1 a third
  for (uint32_t m : {0u, 1u, 2u, 6400u, (1u << 30) + 1u, 3u * (1u << 29) + 1u, 0x7fffffffu}) {
    SCOPED_TRACE(m);
    MTRnd::InitSeeds(5);
    MTRnd g(5);
    PrefixShuffle sh(&g);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(sh.Below(m), (uint32_t)MTRnd::IntZeroN(m)) << "draw " << i;
    EXPECT_EQ(g.genrand_int32(), MTRnd::GenRandInt32());
  }
}
