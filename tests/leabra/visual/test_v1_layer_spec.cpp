// The V1 layer spec: its orientation stencils, feature inhibition along the orthogonal
// direction (sharpening an edge across it, none along it), the inhibition types, wrapping,
// stencils missing after a load, and the configuration check.

#include <gtest/gtest.h>

#include <vector>

#include "LeabraUnGpData.h"
#include "LeabraV1LayerSpec.h"
#include "leabra_fixture.h"

namespace {

struct V1Net {
  LeabraFixture f;
  LeabraLayer* lay = nullptr;
  LeabraV1LayerSpec* ls = nullptr;
  LeabraUnitSpec* us = nullptr;

  // gx by gy groups of 4 angles by 1 feature
  V1Net(int gx, int gy, bool wrap) {
    Layer* l = f.net->layers.New(1, LeabraLayer::StatTypeDef());
    l->SetName("v1");
    l->un_geom.x = 4;
    l->un_geom.y = 1;
    l->unit_groups = true;
    l->gp_geom.x = gx;
    l->gp_geom.y = gy;
    l->UpdateAfterEdit();
    lay = static_cast<LeabraLayer*>(l);
    f.BuildAll();
    ls = f.NewSpec<LeabraV1LayerSpec>();
    ls->feat_inhib.wrap = wrap;
    ls->UpdateAfterEdit();
    lay->SetLayerSpec(ls);
    us = dynamic_cast<LeabraUnitSpec*>(lay->GetUnitSpec());
    f.net->cycle = 1;
    for (int i = 0; i < lay->units.leaves; ++i) LeabraFixture::U(lay, i)->net = 0.0f;
  }
  LeabraUnit* At(int gx, int gy, int ang) {
    return static_cast<LeabraUnit*>(lay->UnitAtGpCoord(gx, gy, ang, 0));
  }
  void GroupGi(float g) {
    for (int i = 0; i < lay->gp_geom.n; ++i) lay->UnGpData(i)->i_val.g_i = g;
  }
  void Apply() { ls->Compute_ApplyInhib(lay, f.net); }
};

using Rows = std::vector<std::vector<int>>;   // per angle: x0, y0, x1, y1, ...

Rows StencilRows(const LeabraV1LayerSpec& s) {
  Rows r(s.feat_inhib.n_angles);
  for (int a = 0; a < s.feat_inhib.n_angles; ++a)
    for (int l = 0; l < s.feat_inhib.tot_ni_len; ++l) {
      r[a].push_back(s.v1s_ni_stencils.FastEl3d(LeabraV1LayerSpec::X, l, a));
      r[a].push_back(s.v1s_ni_stencils.FastEl3d(LeabraV1LayerSpec::Y, l, a));
    }
  return r;
}

}  // namespace

TEST(V1LayerSpec, StencilsRunOrthogonalToEachAngle) {
  LeabraV1LayerSpec s;
  s.UpdateAfterEdit();
  EXPECT_EQ(StencilRows(s), (Rows{{0, -1, 0, 0, 0, 1}, {1, -1, 0, 0, -1, 1}, {1, 0, 0, 0, -1, 0}, {1, 1, 0, 0, -1, -1}}));
  s.feat_inhib.n_angles = 8;
  s.feat_inhib.inhib_d = 2;
  s.UpdateAfterEdit();
  EXPECT_EQ(s.feat_inhib.tot_ni_len, 5);
  const Rows r = StencilRows(s);
  EXPECT_EQ(r[1], (std::vector<int>{1, -2, 0, -1, 0, 0, 0, 1, -1, 2}));
  EXPECT_EQ(r[3], (std::vector<int>{2, -1, 1, 0, 0, 0, -1, 0, -2, 1}));
  // the larger slope component is one
  EXPECT_FLOAT_EQ(s.v1s_ang_slopes.FastEl3d(LeabraV1LayerSpec::X, LeabraV1LayerSpec::LINE, 1), 1.0f);
  EXPECT_FLOAT_EQ(s.v1s_ang_slopes.FastEl3d(LeabraV1LayerSpec::Y, LeabraV1LayerSpec::ORTHO, 0), 1.0f);
}

TEST(V1LayerSpec, FeatureInhibitionSharpensAnEdgeAcrossItsOrientation) {
  // a horizontal edge (angle 0) lying along row 1, weaker in row 2, absent in row 0
  V1Net v(3, 3, false);
  v.ls->inhib.type = LeabraInhibSpec::KWTA_INHIB;
  v.us->g_bar.e = 2.0f;   // g_bar.e enters once, as for a unit's own threshold
  v.us->UpdateAfterEdit();
  for (int x = 0; x < 3; ++x) {
    v.At(x, 1, 0)->net = 1.0f;
    v.At(x, 2, 0)->net = 0.6f;
    v.At(x, 1, 2)->net = 1.0f;   // a vertical feature in the same groups
  }
  v.GroupGi(0.1f);
  v.Apply();
  const float g = v.ls->feat_inhib.inhib_g;
  const float strong = v.us->Compute_IThreshNetinOnly(1.0f * g);
  const float weak = v.us->Compute_IThreshNetinOnly(0.6f * g);
  for (int x = 0; x < 3; ++x) {
    EXPECT_FLOAT_EQ(v.At(x, 2, 0)->gc.i, strong) << x;   // the weaker row is held down by the stronger
    EXPECT_FLOAT_EQ(v.At(x, 1, 0)->gc.i, std::max(0.1f, weak)) << x;
    EXPECT_FLOAT_EQ(v.At(x, 0, 0)->gc.i, strong) << x;   // no wrap: row 0 sees only row 1
  }
  EXPECT_GT(v.At(1, 2, 0)->gc.i, v.At(1, 1, 0)->gc.i);
  // the vertical feature's neighbours lie along x: inside the row they inhibit one another,
  // the edge groups having one neighbour each
  EXPECT_FLOAT_EQ(v.At(1, 1, 2)->gc.i, strong);
  EXPECT_FLOAT_EQ(v.At(1, 0, 2)->gc.i, 0.1f < v.us->Compute_IThreshNetinOnly(0.0f) ? v.us->Compute_IThreshNetinOnly(0.0f) : 0.1f);
  const float hand = (2.0f * (g * 1.0f) * (v.us->e_rev.e - v.us->act.thr) + v.us->g_bar.l * (v.us->e_rev.l - v.us->act.thr)) /
                     (v.us->act.thr - v.us->e_rev.i);
  EXPECT_NEAR(strong, hand, 1e-5f);
}

TEST(V1LayerSpec, WrapReachesAcrossTheGrid) {
  V1Net v(3, 3, true);
  v.ls->inhib.type = LeabraInhibSpec::FF_FB_INHIB;
  v.At(1, 2, 0)->net = 1.0f;   // row 2 wraps onto row 0
  v.GroupGi(0.05f);
  v.Apply();
  const LeabraInhibSpec& in = v.ls->inhib;
  const float fi = in.gi * in.ff * (v.ls->feat_inhib.inhib_g - in.ff0);
  EXPECT_FLOAT_EQ(v.At(1, 0, 0)->gc.i, std::max(0.05f, fi));
  EXPECT_FLOAT_EQ(v.At(1, 1, 0)->gc.i, std::max(0.05f, fi));
  EXPECT_FLOAT_EQ(v.At(0, 0, 0)->gc.i, 0.05f);   // not along the line
}

TEST(V1LayerSpec, InhibitionTypesOffSwitchAndNegativeDrive) {
  {  // FF/FB below ff0, and neighbours with negative drive: the group inhibition alone
    V1Net v(2, 3, false);
    v.ls->inhib.type = LeabraInhibSpec::FF_FB_INHIB;
    v.ls->inhib.self_fb = 0.5f;
    v.At(0, 0, 0)->net = -3.0f;
    v.At(0, 2, 0)->net = v.ls->inhib.ff0 / v.ls->feat_inhib.inhib_g;
    LeabraUnit* r = v.At(0, 1, 0);
    r->act_eq = 0.4f;
    r->g_i_syn = 0.01f;
    r->g_i_self = 0.2f;
    v.GroupGi(0.3f);
    v.Apply();
    const float self = (1.0f - v.ls->inhib.dt) * 0.2f + v.ls->inhib.dt * 0.4f * 0.5f;
    EXPECT_FLOAT_EQ(r->g_i_self, self);
    EXPECT_FLOAT_EQ(r->gc.i, 0.3f + 0.01f + self);
  }
  {  // UNIT_INHIB leaves every unit alone
    V1Net v(2, 2, true);
    v.ls->inhib.type = LeabraInhibSpec::UNIT_INHIB;
    for (int i = 0; i < v.lay->units.leaves; ++i) LeabraFixture::U(v.lay, i)->gc.i = 7.0f;
    v.Apply();
    for (int i = 0; i < v.lay->units.leaves; ++i) EXPECT_FLOAT_EQ(LeabraFixture::U(v.lay, i)->gc.i, 7.0f);
  }
  {  // off: the group inhibition as the plain layer spec applies it
    V1Net v(2, 2, true);
    v.ls->feat_inhib.on = false;
    v.ls->inhib.type = LeabraInhibSpec::KWTA_INHIB;
    v.At(0, 0, 0)->net = 5.0f;
    v.GroupGi(0.25f);
    v.Apply();
    EXPECT_FLOAT_EQ(v.At(0, 1, 0)->gc.i, 0.25f);
  }
}

TEST(V1LayerSpec, TurningItOnMakesGroupsInhibitApart) {
  LeabraV1LayerSpec s;
  s.feat_inhib.on = false;
  s.inhib_group = LeabraLayerSpec::ENTIRE_LAYER;
  s.UpdateAfterEdit();
  EXPECT_EQ(s.inhib_group, LeabraLayerSpec::ENTIRE_LAYER);
  s.feat_inhib.on = true;
  s.UpdateAfterEdit();
  EXPECT_EQ(s.inhib_group, LeabraLayerSpec::UNIT_GROUPS);
}

TEST(V1LayerSpec, StencilsMissingAfterALoadAreBuiltBeforeUse) {
  V1Net v(3, 3, false);
  v.ls->inhib.type = LeabraInhibSpec::KWTA_INHIB;
  v.At(1, 1, 0)->net = 1.0f;
  v.GroupGi(0.0f);
  v.Apply();
  const float want = v.At(1, 2, 0)->gc.i;
  // a loaded spec has its parameters but not its derived tables
  v.ls->v1s_ni_stencils.SetGeom(0);
  v.ls->v1s_ang_slopes.SetGeom(0);
  v.At(1, 2, 0)->gc.i = 0.0f;
  v.Apply();
  EXPECT_FLOAT_EQ(v.At(1, 2, 0)->gc.i, want);
  EXPECT_EQ(v.ls->v1s_ni_stencils.dim(2), 4);
}

TEST(V1LayerSpec, ConfigurationCheckNeedsGroupsOfNAnglesWide) {
  V1Net v(2, 2, true);
  EXPECT_TRUE(v.ls->CheckConfig_Layer(v.lay, true));
  v.ls->feat_inhib.n_angles = 8;
  v.ls->UpdateAfterEdit();
  EXPECT_FALSE(v.ls->CheckConfig_Layer(v.lay, true));
  v.ls->feat_inhib.on = false;
  EXPECT_TRUE(v.ls->CheckConfig_Layer(v.lay, true));
  LeabraFixture g;
  LeabraLayer* flat = g.AddLayer("flat", 4);
  g.BuildAll();
  LeabraV1LayerSpec* ls = g.NewSpec<LeabraV1LayerSpec>();
  flat->SetLayerSpec(ls);
  EXPECT_FALSE(ls->CheckConfig_Layer(flat, true));
}
