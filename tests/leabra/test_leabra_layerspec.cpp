// The Leabra layer spec's parameters: construction values (the kWTA point included), the
// Defaults rules of its records, the conversion of older group-inhibition settings and the
// derived pooling multiplier.

#include <gtest/gtest.h>

#include "LeabraLayerSpec.h"
#include "leabra_fixture.h"

// Exercises a layer spec by setting fields, calling one step directly and reading back the result,
// without running a network cycle. The first three tests look at the spec's own values; the last
// two build a layer of four units, since the statistics and inhibition steps write into records
// held by the layer or its unit groups. Net-input statistics feed the inhibition step, whose value
// is then applied to the units. The tests overwrite those records by hand between steps, so each
// step is checked apart from the one before it.
TEST(LeabraLayerSpec, ConstructionValues) {
  LeabraLayerSpec ls;
  EXPECT_EQ(ls.inhib.type, LeabraInhibSpec::FF_FB_INHIB);
  EXPECT_EQ(ls.inhib.kwta_pt, 0.5f);   // defined from the start, though only kWTA types use it
  EXPECT_EQ(ls.kwta.k_from, KWTASpec::USE_PCT);
  EXPECT_EQ(ls.kwta.pct, 0.25f);
  EXPECT_EQ(ls.kwta.pat_q, 0.2f);
  EXPECT_TRUE(ls.clamp.hard);
  EXPECT_EQ(ls.decay.event, 1.0f);
  EXPECT_EQ(ls.decay.phase, 1.0f);
  EXPECT_EQ(ls.inhib.gi, 2.0f);
}

TEST(LeabraLayerSpec, DefaultsByRecord) {
  struct Case {
    LeabraInhibSpec::InhibType type;
    float pt_after;
  } cases[] = {{LeabraInhibSpec::KWTA_INHIB, 0.2f},
               {LeabraInhibSpec::KWTA_AVG_INHIB, 0.5f},
               {LeabraInhibSpec::FF_FB_INHIB, 0.33f},
               {LeabraInhibSpec::UNIT_INHIB, 0.33f}};
  // Each case needs a new spec because Defaults() also resets the type that selects the expected
  // kwta_pt. The point follows the type in force before the call: KWTA_INHIB gives 0.2,
  // KWTA_AVG_INHIB gives 0.5, and the other two types leave the 0.33 set below.
  for (const Case& c : cases) {
    LeabraFixture f;
    LeabraLayerSpec* ls = f.NewSpec<LeabraLayerSpec>();
    ls->inhib.type = c.type;
    ls->inhib.kwta_pt = 0.33f;
    ls->inhib.gi = 1.7f;
    ls->kwta.pat_q = 0.9f;
    ls->clamp.hard = false;
    ls->clamp.gain = 0.4f;
    ls->adapt_i.type = AdaptISpec::G_BAR_I;
    ls->adapt_i.tol = 0.5f;
    ls->Defaults();
    EXPECT_FLOAT_EQ(ls->inhib.kwta_pt, c.pt_after) << c.type;
    EXPECT_EQ(ls->inhib.type, LeabraInhibSpec::FF_FB_INHIB);
    // The gain keeps its edited value, so Defaults() is not a return to the construction state.
    EXPECT_EQ(ls->inhib.gi, 1.7f);
    // Differs from the 0.2 of a newly constructed spec.
    EXPECT_EQ(ls->kwta.pat_q, 0.5f);
    EXPECT_FALSE(ls->clamp.hard);   // not reset
    EXPECT_EQ(ls->clamp.gain, 0.2f);
    // Within this record the chosen type survives while the tolerance next to it is reset.
    EXPECT_EQ(ls->adapt_i.type, AdaptISpec::G_BAR_I);
    EXPECT_EQ(ls->adapt_i.tol, 0.02f);
  }
}

TEST(LeabraLayerSpec, OlderGroupInhibitionIsConverted) {
  LeabraFixture f;
  LeabraLayerSpec* ls = f.NewSpec<LeabraLayerSpec>();
  ls->kwta.gp_i = true;
  ls->kwta.gp_g = 0.8f;
  ls->unit_gp_inhib.pct_fm_frac = true;
  ls->unit_gp_inhib.act_denom = 4.0f;
  // The edit moves the old switch and strength from kwta to lay_gp_inhib and clears the source
  // fields, so the setting is held in one place afterwards.
  ls->UpdateAfterEdit();
  EXPECT_TRUE(ls->lay_gp_inhib.on);
  EXPECT_EQ(ls->lay_gp_inhib.gp_g, 0.8f);
  EXPECT_EQ(ls->kwta.gp_g, 0.0f);
  EXPECT_FALSE(ls->kwta.gp_i);
  EXPECT_TRUE(ls->GetUnique("lay_gp_inhib"));
  // Derived as 1 / act_denom = 1 / 4.
  EXPECT_EQ(ls->unit_gp_inhib.act_pct_mult, 0.25f);
}

TEST(LeabraLayerSpec, FfFbInhibitionFromLayerStatistics) {
  LeabraFixture f;
  Layer* l = f.AddLayer("l", 4);
  f.BuildAll();
  LeabraLayer* lay = static_cast<LeabraLayer*>(l);
  LeabraLayerSpec* ls = lay->GetLeabraLayerSpec();
  ASSERT_NE(ls, nullptr);
  const float nets[] = {0.1f, 0.3f, 0.5f, 0.3f};
  for (int i = 0; i < 4; ++i) f.U(l, i)->net = nets[i];
  f.U(l, 3)->SetUnitFlag(Unit::LESIONED);
  ls->Compute_NetinStats_ugp(lay, Layer::ACC_LAY, 0, lay, f.net);
  EXPECT_FLOAT_EQ(lay->netin.avg, 0.9f / 4.0f);   // a lesioned unit is skipped but counted in n
  EXPECT_EQ(lay->netin.max_i, 2);
  f.U(l, 3)->ClearUnitFlag(Unit::LESIONED);
  // The feed-forward part is the net-input average less an offset of 0.1, floored at 0: 0.3 gives
  // 0.2 and 0.05 gives 0. Feedback aims at half the activation average and moves 0.7 of the way
  // there per call: an average of 0.2 aims at 0.1 and reaches 0.07 from 0.
  struct Case {
    float netin_avg, acts_avg;
    bool up_immed;
    float ffi, fbi;
  } cases[] = {{0.05f, 0.2f, false, 0.0f, 0.7f * 0.1f},    // below ff0: no feed-forward part
               {0.3f, 0.2f, false, 0.2f, 0.7f * 0.1f},
               {0.3f, 0.4f, true, 0.2f, 0.2f}};            // a rise is taken at once
  for (const Case& c : cases) {
    // Feedback carries over from call to call, so it is cleared to start each case from the same
    // point.
    lay->kwta.fbi = 0.0f;
    lay->netin.avg = c.netin_avg;
    lay->acts.avg = c.acts_avg;
    ls->inhib.up_immed = c.up_immed;
    ls->Compute_Inhib_FfFb(lay, Layer::ACC_LAY, 0, lay, f.net, ls->inhib);
    EXPECT_FLOAT_EQ(lay->kwta.ffi, c.ffi);
    EXPECT_FLOAT_EQ(lay->kwta.fbi, c.fbi);
    EXPECT_FLOAT_EQ(lay->i_val.kwta, 2.0f * (c.ffi + c.fbi));
  }
  // falling feedback decays at dt even with up_immed
  lay->acts.avg = 0.0f;
  // Starts from the 0.2 left by the last case and aims at 0, so one step leaves 0.2 - 0.7 * 0.2 =
  // 0.06.
  ls->Compute_Inhib_FfFb(lay, Layer::ACC_LAY, 0, lay, f.net, ls->inhib);
  EXPECT_FLOAT_EQ(lay->kwta.fbi, 0.3f * 0.2f);
  lay->i_val.g_i = 0.6f;
  LeabraUnit* u = f.U(l, 0);
  u->g_i_syn = 0.05f;
  ls->Compute_ApplyInhib_ugp(lay, Layer::ACC_LAY, 0, lay, f.net);
  // The unit's own synaptic inhibition is added to the layer's value: 0.6 + 0.05.
  EXPECT_FLOAT_EQ(u->gc.i, 0.65f);
}

TEST(LeabraLayerSpec, UnitGroupsKeepTheirOwnStatisticsAndInhibition) {
  LeabraFixture f;
  Layer* l = f.net->layers.New(1, LeabraLayer::StatTypeDef());
  l->SetName("g");
  l->un_geom.x = 2;
  l->un_geom.y = 1;
  l->unit_groups = true;
  l->gp_geom.x = 2;
  l->gp_geom.y = 1;
  l->UpdateAfterEdit();
  f.BuildAll();
  LeabraLayer* lay = static_cast<LeabraLayer*>(l);
  LeabraLayerSpec* ls = lay->GetLeabraLayerSpec();
  ls->inhib_group = LeabraLayerSpec::UNIT_GROUPS;
  const float nets[] = {0.1f, 0.3f, 0.6f, 0.2f};
  for (int i = 0; i < 4; ++i) f.U(l, i)->net = nets[i];
  ls->Compute_NetinStats(lay, f.net);
  // Two units per group: (0.1 + 0.3) / 2 here and (0.6 + 0.2) / 2 for the next group, while the
  // layer average covers the four units.
  EXPECT_FLOAT_EQ(lay->UnGpData(0)->netin.avg, 0.2f);
  EXPECT_FLOAT_EQ(lay->UnGpData(1)->netin.avg, 0.4f);
  EXPECT_EQ(lay->UnGpData(1)->netin.max_i, 0);   // index within the group
  EXPECT_FLOAT_EQ(lay->netin.avg, 0.3f);
  EXPECT_EQ(lay->netin.max, 0.6f);
  EXPECT_EQ(lay->netin.max_i, 1);                // the group holding the maximum
  // Different values in the two groups show which record a unit reads: unit 1 is the last of group
  // 0 and unit 2 the first of group 1.
  lay->UnGpData(0)->i_val.g_i = 0.5f;
  lay->UnGpData(1)->i_val.g_i = 0.9f;
  ls->Compute_ApplyInhib(lay, f.net);
  EXPECT_FLOAT_EQ(f.U(l, 1)->gc.i, 0.5f);
  EXPECT_FLOAT_EQ(f.U(l, 2)->gc.i, 0.9f);
}
