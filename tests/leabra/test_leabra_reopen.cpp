// A trained Leabra network saved and loaded in the same process trains on with the same bits.

#include "leabra_fixture.h"
#include "reopen_check.h"

TEST(LeabraReopen, ReopenedNetworkTrainsOnWithTheSameBits) {
  ExpectReopenedRunsTheSame<LeabraFixture>(
      [](LeabraFixture& f) {
        LeabraLayer* in = f.AddLayer("in", 8, 4);
        LeabraLayer* hid = f.AddLayer("hid", 40);
        LeabraLayer* out = f.AddLayer("out", 16);
        f.AddLPrjn(hid, in);
        f.AddLPrjn(out, hid);
        // Together with the projection above, this connects hid and out in both directions.
        f.AddLPrjn(hid, out);
        f.net->cycle_max = 20;
      },
      [](LeabraFixture& f) {
        std::vector<float> iv(32), tv(16);
        // Inputs are off at multiples of 3, giving 21 of 32 on; targets are on at multiples of 4,
        // giving 4 of 16.
        for (int i = 0; i < 32; ++i) iv[i] = (i % 3) ? 1.0f : 0.0f;
        for (int i = 0; i < 16; ++i) tv[i] = (i % 4) ? 0.0f : 1.0f;
        f.SetInput(f.net->layers.Leaf(0), iv);
        f.SetTarget(f.net->layers.Leaf(2), tv);
      },
      [](LeabraFixture& f) {
        RunLeabraTrial(f.net);
        // Applies the trial's weight changes, so the next trial starts from updated weights.
        f.net->Compute_Weights();
      });
}
