// A trained So network saved and loaded in the same process trains on with the same bits.

#include "so_fixture.h"
#include "reopen_check.h"

TEST(SoReopen, ReopenedNetworkTrainsOnWithTheSameBits) {
  ExpectReopenedRunsTheSame<SoFixture>(
      [](SoFixture& f) {
        SoLayer* in = f.AddLayer("in", 8, 4);
        SoLayer* out = f.AddLayer("out", 20);
        f.AddPrjn(out, in);
      },
      [](SoFixture& f) {
        std::vector<float> iv(32);
        for (int i = 0; i < 32; ++i) iv[i] = (i % 3) ? 1.0f : 0.0f;
        f.SetInput(f.net->layers.Leaf(0), iv);
      },
      [](SoFixture& f) {
        f.net->Trial_Run();
        f.net->Compute_Weights();
      });
}
