// The layer statistic records: average and maximum with the first of equal maxima, group
// statistics combined into the layer's, time averages that start from the first value, and
// the kWTA activity fraction.

#include <gtest/gtest.h>

#include "AdaptIVals.h"
#include "AvgMaxVals.h"
#include "InhibVals.h"
#include "KWTAVals.h"
#include "LeabraLayer.h"
#include "leabra_fixture.h"
#include "TypeDef.h"

TEST(LeabraStatRecords, AvgMaxPassAndGroups) {
  AvgMaxVals a;
  a.InitVals();
  EXPECT_LT(a.max, -1e38f);
  const float vals[] = {0.2f, 0.7f, 0.7f, 0.1f};
  for (int i = 0; i < 4; ++i) a.UpdtVals(vals[i], i);
  a.CalcAvg(4);
  EXPECT_FLOAT_EQ(a.avg, 0.425f);
  EXPECT_EQ(a.max, 0.7f);
  EXPECT_EQ(a.max_i, 1);   // the first of the equal maxima
  AvgMaxVals sum;
  sum.InitVals();
  sum.CalcAvg(0);   // nothing counted: the sum stays
  EXPECT_EQ(sum.avg, 0.0f);
  AvgMaxVals g2;
  g2.InitVals();
  g2.UpdtVals(0.9f, 0);
  g2.CalcAvg(1);
  sum.UpdtFmAvgMax(a, 4, 0);
  sum.UpdtFmAvgMax(g2, 1, 1);
  sum.CalcAvg(5);
  EXPECT_FLOAT_EQ(sum.avg, (0.425f * 4 + 0.9f) / 5.0f);
  EXPECT_EQ(sum.max_i, 1);
}

TEST(LeabraStatRecords, TimeAverageStartsFromFirstValue) {
  AvgMaxVals t, src;
  t.InitForTimeAvg();
  EXPECT_EQ(t.avg, 0.25f);
  EXPECT_EQ(t.max, 0.9f);
  src.avg = 0.5f;
  src.max = 0.8f;
  t.UpdtTimeAvg(src, 0.1f);
  EXPECT_EQ(t.avg, 0.5f);
  EXPECT_EQ(t.max_i, 1);
  src.avg = 1.0f;
  t.UpdtTimeAvg(src, 0.1f);
  EXPECT_FLOAT_EQ(t.avg, 0.55f);
  EXPECT_EQ(t.max_i, 2);
}

TEST(LeabraStatRecords, KwtaFractionAndResets) {
  KWTAVals k;
  k.k = 5;
  k.Compute_Pct(20);
  EXPECT_EQ(k.pct, 0.25f);
  EXPECT_EQ(k.pct_c, 0.75f);
  k.Compute_Pct(0);
  EXPECT_EQ(k.pct, 0.0f);
  EXPECT_EQ(k.pct_c, 1.0f);
  k.k_ithr = 0.3f;
  k.eff_loser_gain = 2.0f;
  k.InitVals();
  EXPECT_EQ(k.k_ithr, 0.0f);
  EXPECT_EQ(k.eff_loser_gain, 1.0f);
  EXPECT_EQ(k.k, 5);
  InhibVals iv;
  iv.g_i = 0.4f;
  iv.Init();
  EXPECT_EQ(iv.g_i, 0.0f);
  AdaptIVals ai;
  EXPECT_EQ(ai.g_bar_i, 1.0f);
  EXPECT_EQ(ai.g_bar_l, 0.1f);
}

// the layer's inhibition block: its start values, what a new settle resets, and that
// reflection reaches its members inside the layer
TEST(LeabraStatRecords, LayerInhibitionBlock) {
  LeabraLayer lay;
  EXPECT_EQ(lay.kwta.k, 1);
  EXPECT_EQ(lay.phase_dif_ratio, 1.0f);
  EXPECT_FALSE(lay.un_g_i.cmpt);
  lay.kwta.k = 7;
  lay.kwta.k_ithr = 0.4f;
  lay.i_val.g_i = 0.3f;
  lay.acts_p.avg = 0.2f;
  lay.maxda = 0.5f;
  lay.Inhib_Init_Acts(nullptr);
  EXPECT_EQ(lay.kwta.k, 7);
  EXPECT_EQ(lay.kwta.k_ithr, 0.0f);
  EXPECT_EQ(lay.i_val.g_i, 0.0f);
  EXPECT_EQ(lay.acts_p.avg, 0.2f);   // phase statistics stay
  EXPECT_EQ(lay.maxda, 0.0f);
  MemberDef* md = lay.GetTypeDef()->FindMemberName("kwta");
  ASSERT_NE(md, nullptr);
  EXPECT_EQ(md->GetOff(&lay), (void*)&lay.kwta);
}

TEST(LeabraStatRecords, BuildShapesSortBuffersAndGroupData) {
  LeabraFixture f;
  Layer* lay = f.net->layers.New(1, LeabraLayer::StatTypeDef());
  lay->SetName("g");
  lay->un_geom.x = 3;
  lay->un_geom.y = 1;
  lay->unit_groups = true;
  lay->gp_geom.x = 2;
  lay->gp_geom.y = 2;
  lay->UpdateAfterEdit();
  f.BuildAll();
  LeabraLayer* ll = static_cast<LeabraLayer*>(lay);
  ASSERT_EQ(ll->lay_kbuffs.size, KwtaSortBuff_List::N_BUFFS);
  EXPECT_EQ(ll->lay_kbuffs.FastEl(0)->kbuff.dim(0), 12);
  KwtaSortBuff* gb = ll->SortBuff(Layer::ACC_GP, KwtaSortBuff_List::INACT);
  EXPECT_EQ(gb->kbuff.dim(0), 3);
  EXPECT_EQ(gb->kbuff.dim(1), 4);
  ASSERT_EQ(ll->ungp_data.size, 4);
  EXPECT_NE(ll->UnGpData(3), nullptr);
  EXPECT_EQ(ll->UnGpData(4), nullptr);
  EXPECT_EQ(ll->UnGpData(0)->kwta.k, 1);
  gb->Add(static_cast<LeabraUnit*>(lay->units.Leaf(0)), 2);
  ll->ResetSortBuf();
  EXPECT_EQ(gb->Size(2), 0);
}
