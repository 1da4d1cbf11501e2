// The region-spec base: image checks, input adaptation, renormalisation, table columns and
// the region list's lookups.
#include <gtest/gtest.h>

#include "DataTable.h"
#include "VisRegionSpecBase.h"
#include "VisRegionSpecBaseList.h"
#include "taMsgSink.h"

namespace {
// With colors at 0 the image is a plain 2D matrix; otherwise the colour planes become a third
// dimension.
float_Matrix Flat(int w, int h, float v, int colors = 0) {
  float_Matrix m;
  if (colors) m.SetGeom(3, w, h, colors); else m.SetGeom(2, w, h);
  m.InitVals(v);
  return m;
}
}  // namespace

TEST(VisRegionBase, FilterImageChecksTheImages) {
  VisRegionSpecBase sp;
  taMsgCapture cap;
  // One pixel too narrow in x only, so a match in a single dimension must not be enough.
  float_Matrix bad = Flat(143, 144, 0.5f), good = Flat(144, 144, 0.5f);
  EXPECT_FALSE(sp.FilterImage(nullptr));
  EXPECT_TRUE(cap.Contains("right_eye_image is NULL -- must pass image"));
  EXPECT_FALSE(sp.FilterImage(&bad));
  EXPECT_TRUE(cap.Contains("right_eye_image is not appropriate size -- must be same as retina_size!"));
  sp.region.ocularity = VisRegionParams::BINOCULAR;
  EXPECT_FALSE(sp.FilterImage(&good));
  EXPECT_TRUE(cap.Contains("left_eye_image is NULL -- must pass image"));
  sp.region.ocularity = VisRegionParams::MONOCULAR;
  // The capture still holds the three errors provoked above, which would spoil the zero count
  // below.
  cap.Clear();
  sp.FilterImage(&good, &bad);   // a monocular spec ignores the left image
  EXPECT_EQ(cap.errors(), 0);

  sp.input_size.border.SetXY(4, 4);
  // UpdateAfterEdit has to derive and correct these values: the border comes off both sides, 144 -
  // 2 * 4 = 136, and a frame count of 0 is raised to 1.
  sp.motion_frames = 0;
  sp.UpdateAfterEdit();
  EXPECT_EQ(sp.input_size.input_size, taVector2i(136, 136));
  EXPECT_EQ(sp.motion_frames, 1);
}

TEST(VisRegionBase, InputAdaptationFollowsItsRecurrence) {
  DataTable dt;
  VisRegionSpecBase sp;
  sp.name = "V1";
  sp.data_table = &dt;
  sp.input_size.retina_size.SetXY(6, 5);
  sp.input_adapt.on = true;
  sp.threads.n_threads = 2;
  sp.UpdateAfterEdit();
  sp.Init();
  // For a constant input of 1 the output is the input minus the adaptation so far, which then
  // becomes 0.9 * old + 0.3 * input. The second call gives 1 - 0.3 = 0.7 and 0.27 + 0.3 = 0.57,
  // the third 0.43 and 0.513 + 0.3 = 0.813.
  const float want_out[3] = {1.0f, 0.7f, 0.43f}, want_ad[3] = {0.3f, 0.57f, 0.813f};
  for (int k = 0; k < 3; ++k) {
    // Filled anew on each call, because FilterImage writes the adapted result back into the image.
    float_Matrix img = Flat(6, 5, 1.0f);
    ASSERT_TRUE(sp.FilterImage(&img));
    for (int i = 0; i < img.size; ++i) {
      ASSERT_NEAR(img.el[i], want_out[k], 1e-6) << "call " << k;
      ASSERT_NEAR(sp.cur_img_r_adapt.el[i], want_ad[k], 1e-6) << "call " << k;
    }
  }
  // a colour image on a monochrome spec: the adaptation is remade for three planes
  float_Matrix col = Flat(6, 5, 1.0f, 3);
  ASSERT_TRUE(sp.FilterImage(&col));
  EXPECT_EQ(sp.cur_img_r_adapt.geom, col.geom);
  // An output of 1 shows that the remade adaptation starts from zero; carrying over 0.813 would
  // have given 0.187.
  EXPECT_NEAR(col.FastEl3d(5, 4, 2), 1.0f, 1e-6);
  EXPECT_NEAR(sp.cur_img_r_adapt.FastEl3d(5, 4, 2), 0.3f, 1e-6);
}

TEST(VisRegionBase, Renormalisation) {
  VisRegionSpecBase sp;
  float_Matrix m;
  m.SetGeom(1, 3);
  const float v[3] = {0, 1, 3};
  m.InitFromArray(v, 3);
  // Log scaling gives log(1 + v) / log(1 + max): with a maximum of 3, the value 1 becomes log 2 /
  // log 4 = 0.5.
  ASSERT_TRUE(sp.RenormOutput(VisRegionSpecBase::LOG_RENORM, &m));
  EXPECT_NEAR(m.el[1], 0.5f, 1e-6);
  EXPECT_NEAR(m.el[2], 1.0f, 1e-6);
  m.el[0] = 0.8f; m.el[1] = 0.2f; m.el[2] = 0.0f;
  // A maximum of 0.8 does not exceed 1, so the values stay as they are, yet the call succeeds.
  // Once the maximum is 2, everything is halved and 0.2 becomes 0.1.
  EXPECT_TRUE(sp.RenormOutput(VisRegionSpecBase::THR_LIN_RENORM, &m));
  EXPECT_FLOAT_EQ(m.el[0], 0.8f);
  m.el[0] = 2.0f;
  sp.RenormOutput(VisRegionSpecBase::THR_LIN_RENORM, &m);
  EXPECT_FLOAT_EQ(m.el[0], 1.0f);
  EXPECT_FLOAT_EQ(m.el[1], 0.1f);
  m.InitVals(0.0f);
  // With a maximum of 0 there is nothing to scale by, and the call reports that by returning
  // false.
  EXPECT_FALSE(sp.RenormOutput(VisRegionSpecBase::LIN_RENORM, &m));
}

TEST(VisRegionBase, ImageColumnsPerEye) {
  for (bool debug : {true, false}) {
    DataTable dt;
    VisRegionSpecBase sp;
    sp.name = "V1";
    sp.data_table = &dt;
    sp.region.color = VisRegionParams::COLOR;
    sp.image_save = VisRegionSpecBase::SAVE_DATA | VisRegionSpecBase::SEP_MATRIX;
    if (debug) sp.image_save = sp.image_save | VisRegionSpecBase::SAVE_DEBUG;
    sp.Init();
    // The separate colour images need SAVE_DEBUG as well as SEP_MATRIX; without it only the image
    // column itself is made.
    EXPECT_EQ(dt.data.size, debug ? 8 : 1);
    EXPECT_TRUE(dt.FindColName("V1_image_r") != nullptr);
    if (debug) { EXPECT_TRUE(dt.FindColName("V1_image_b_y_r") != nullptr); }
  }
}

TEST(VisRegionBase, ListLookupsPreferResolution) {
  VisRegionSpecBaseList lst;
  VisRegionSpecBase* a = lst.New(1);
  a->region.region = VisRegionParams::FOVEA;
  a->region.res = VisRegionParams::LOW_RES;
  VisRegionSpecBase* b = lst.New(1);
  b->region.region = VisRegionParams::PARAFOVEA;
  b->region.res = VisRegionParams::HI_RES;
  // Entry a wins on resolution although b has the requested region. In the next lookup no entry
  // has MED_RES, so the region decides and b is returned.
  EXPECT_EQ(lst.FindRetinalRegionRes(VisRegionParams::PARAFOVEA, VisRegionParams::LOW_RES), a);
  EXPECT_EQ(lst.FindRetinalRegionRes(VisRegionParams::PARAFOVEA, VisRegionParams::MED_RES), b);
  EXPECT_EQ(lst.FindRetinalRes(VisRegionParams::VLOW_RES), nullptr);
}
