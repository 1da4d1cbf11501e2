// The Leabra layer spec's parameters: construction values (the kWTA point included), the
// Defaults rules of its records, the conversion of older group-inhibition settings and the
// derived pooling multiplier.

#include <gtest/gtest.h>

#include "LeabraLayerSpec.h"
#include "leabra_fixture.h"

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
    EXPECT_EQ(ls->inhib.gi, 1.7f);
    EXPECT_EQ(ls->kwta.pat_q, 0.5f);
    EXPECT_FALSE(ls->clamp.hard);   // not reset
    EXPECT_EQ(ls->clamp.gain, 0.2f);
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
  ls->UpdateAfterEdit();
  EXPECT_TRUE(ls->lay_gp_inhib.on);
  EXPECT_EQ(ls->lay_gp_inhib.gp_g, 0.8f);
  EXPECT_EQ(ls->kwta.gp_g, 0.0f);
  EXPECT_FALSE(ls->kwta.gp_i);
  EXPECT_TRUE(ls->GetUnique("lay_gp_inhib"));
  EXPECT_EQ(ls->unit_gp_inhib.act_pct_mult, 0.25f);
}
