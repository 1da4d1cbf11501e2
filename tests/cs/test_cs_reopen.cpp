// A trained Cs network saved and loaded in the same process trains on with the same bits.

#include "cs_fixture.h"
#include "reopen_check.h"

TEST(CsReopen, ReopenedNetworkTrainsOnWithTheSameBits) {
  ExpectReopenedRunsTheSame<CsFixture>(
      [](CsFixture& f) {
        CsLayer* in = f.AddLayer("in", 8, 4);
        CsLayer* hid = f.AddLayer("hid", 40);
        CsLayer* out = f.AddLayer("out", 16);
        f.AddPrjn(hid, in);
        f.AddPrjn(out, hid);
        f.AddPrjn(hid, out);
        f.net->cycle_max = 20;
      },
      [](CsFixture& f) {
        std::vector<float> iv(32), tv(16);
        for (int i = 0; i < 32; ++i) iv[i] = (i % 3) ? 1.0f : 0.0f;
        for (int i = 0; i < 16; ++i) tv[i] = (i % 2) ? 1.0f : 0.0f;
        f.SetInput(f.net->layers.Leaf(0), iv);
        f.SetTarget(f.net->layers.Leaf(2), tv);
      },
      [](CsFixture& f) {
        f.Trial();
        f.net->Compute_Weights();
      });
}
