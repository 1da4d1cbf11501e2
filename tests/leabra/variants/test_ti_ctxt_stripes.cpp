// A temporal-integration copy of a PFC layer whose stripes do not line up with its own: a
// stripe index past the PFC's stripes is never read.
#include <gtest/gtest.h>

#include "LayerActUnitSpec.h"
#include "LeabraTICtxtLayerSpec.h"
#include "pbwm/pbwm_fixture.h"

TEST(LeabraTICtxtLayer, GatedCopyReadsOnlyStripesThePfcLayerHas) {
  PbwmFixture f;
  // three stripes of two units, copying a PFC of two stripes of four one to one: the copy's
  // third stripe reads PFC units of the PFC's second stripe
  LeabraLayer* deep = f.AddLayer("PFCd", 2);
  PbwmFixture::Stripes(deep, 3, 2);
  auto* ts = f.NewSpec<LeabraTICtxtLayerSpec>();
  ts->pfc_gate_dynamic_updt = true;
  deep->SetLayerSpec(ts);
  deep->SetUnitSpec(f.NewSpec<LayerActUnitSpec>());
  f.Link(deep, f.pfc, f.marker, OneToOnePrjnSpec::StatTypeDef());
  f.BuildAll();
  ASSERT_EQ(deep->gp_geom.n, 3);
  ASSERT_EQ(f.pfc->gp_geom.n, 2);
  for (int i = 0; i < 8; ++i) {
    f.U(f.pfc, i)->act = 0.9f;
    f.U(f.pfc, i)->p_act_p = 0.2f;
  }
  static_cast<PBWMUnGpData*>(f.pfc->UnGpData(1))->go_fired_trial = true;
  ts->Compute_ActFmSource(deep, f.net);
  EXPECT_EQ(f.U(deep, 0)->act, 0.2f) << "stripe 0 has not gated";
  EXPECT_EQ(f.U(deep, 2)->act, 0.9f) << "stripe 1 gated: the current activity";
  EXPECT_EQ(f.U(deep, 4)->act, 0.2f) << "stripe 2 has no PFC stripe: the plain copy";
  EXPECT_EQ(f.U(deep, 5)->act, 0.2f);
}
