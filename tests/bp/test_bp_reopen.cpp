// A trained Bp network saved and loaded in the same process trains on with the same bits.

#include "bp_fixture.h"
#include "LinearBpUnitSpec.h"
#include "reopen_check.h"

// Builds a four-layer network whose output receives from both hidden layers, with linear units in
// the second and momentum 0.5 on the first projection. ExpectReopenedRunsTheSame is given three
// steps: build, set the patterns, train one trial.
TEST(BpReopen, ReopenedNetworkTrainsOnWithTheSameBits) {
  ExpectReopenedRunsTheSame<BpFixture>(
      [](BpFixture& f) {
        BpLayer* in = f.AddLayer("in", 8, 4);
        BpLayer* hid = f.AddLayer("hid", 40);
        BpLayer* hid2 = f.AddLayer("hid2", 24);
        BpLayer* out = f.AddLayer("out", 16);
        f.AddPrjn(hid, in);
        f.AddPrjn(hid2, hid);
        f.AddPrjn(out, hid2);
        f.AddPrjn(out, hid);
        ASSERT_TRUE(hid2->SetUnitSpec(f.NewSpec<LinearBpUnitSpec>()));
        BpFixture::CSpec(hid->projections.FastEl(0))->momentum = 0.5f;
      },
      [](BpFixture& f) {
        std::vector<float> iv(32), tv(16);
        for (int i = 0; i < 32; ++i) iv[i] = (i % 3) ? 0.9f : 0.1f;
        for (int i = 0; i < 16; ++i) tv[i] = (i % 2) ? 1.0f : 0.0f;
        // The layers are looked up by position, 0 for the input and 3 for the output, so no
        // pointer from the build step is needed.
        f.SetInput(f.net->layers.Leaf(0), iv);
        f.SetTarget(f.net->layers.Leaf(3), tv);
      },
      [](BpFixture& f) {
        f.net->Trial_Run();
        f.net->Compute_Weights();
      });
}
