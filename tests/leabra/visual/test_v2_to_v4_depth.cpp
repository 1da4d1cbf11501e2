// The V2-to-V4 depth projection: only the row pair of one depth of each sending group
// connects, in both directions; a depth beyond the layer connects nothing.

#include <gtest/gtest.h>

#include <set>

#include "RecvCons.h"
#include "V2toV4DepthPrjnSpec.h"
#include "prjn_fingerprint.h"
#include "visual_fixture.h"

TEST(V2toV4Depth, ConnectsOnlyTheRowsOfOneDepth) {
  for (int depth : {0, 1, 2, 3}) {
    for (bool recip : {false, true}) {
      LeabraFixture f;
      LeabraLayer* v2 = VisGroupLayer(f, "v2", 4, 6, 2, 2);   // 3 depths of 2 rows
      LeabraLayer* v4 = VisGroupLayer(f, "v4", 2, 1, 1, 1);
      V2toV4DepthPrjnSpec* ps = recip ? f.UsePrjnSpec<V2toV4DepthPrjnSpec>(f.AddLPrjn(v2, v4))
                                      : f.UsePrjnSpec<V2toV4DepthPrjnSpec>(f.AddLPrjn(v4, v2));
      ps->send_gp_size.Set(2, 2);
      ps->send_gp_skip.Set(2, 2);
      ps->reciprocal = recip;
      ps->depth_idx = depth;
      f.BuildAll();
      int n_cons = 0;
      LeabraLayer* recv = recip ? v2 : v4;
      for (int i = 0; i < recv->units.leaves; ++i) {
        Unit* ru = recv->units.Leaf(i);
        if (ru->recv.size == 0) continue;
        RecvCons* cg = ru->recv.FastEl(0);
        n_cons += cg->size;
        std::set<Unit*> senders;
        for (int c = 0; c < cg->size; ++c) {
          Unit* su = cg->Un(c, f.net);
          senders.insert(su);
          const int k = (recip ? ru : su)->idx % 24;   // the V2 unit's index in its group
          EXPECT_EQ(k / 4 / 2, depth) << depth << " " << recip;
        }
        EXPECT_EQ((int)senders.size(), cg->size);
        if (!recip) { EXPECT_EQ(cg->size, depth < 3 ? 8 * 4 : 0); }   // 8 units of each of 4 groups
      }
      // every V2 unit of the depth pairs with each of the 2 V4 units
      EXPECT_EQ(n_cons, depth < 3 ? 4 * 8 * 2 : 0) << depth << " " << recip;
    }
  }
}

// The connections of each depth, their order, every group's room and the weights, pinned by
// fingerprint from the pair-by-pair build.
TEST(V2toV4Depth, BuildsTheConnectionsOfThePairByPairBuild) {
  const unsigned long long want[] = {0x602ac9bd8fc77dcaull, 0x9c2134b19f459a06ull, 0x62048e19f02a408aull,
                                     0x539024384160abb1ull, 0x1ad1640056089c18ull, 0xfec25f237bb4fbcaull};
  for (int recip : {0, 1}) {
    for (int depth : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << depth << " " << recip);
      LeabraFixture f;
      LeabraLayer* v2 = VisGroupLayer(f, "v2", 4, 6, 4, 4);
      LeabraLayer* v4 = VisGroupLayer(f, "v4", 2, 1, 3, 3);
      V2toV4DepthPrjnSpec* ps = f.UsePrjnSpec<V2toV4DepthPrjnSpec>(recip ? f.AddLPrjn(v2, v4) : f.AddLPrjn(v4, v2));
      ps->send_gp_size.Set(2, 2);
      ps->send_gp_skip.Set(1, 1);
      ps->reciprocal = recip;
      ps->depth_idx = depth;
      f.BuildAll();
      const uint64_t got = prjn_fingerprint::Of(f.net);
      EXPECT_EQ(got, want[recip * 3 + depth]) << std::hex << got;
    }
  }
}
