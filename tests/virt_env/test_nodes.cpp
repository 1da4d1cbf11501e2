// The Coin3D node set-up of cameras, lights and textures, image textures through QImage, and
// the toolkit's transform copy.
#include "ve_fixtures.h"

#include "SoImageEx.h"
#include "taCoin.h"
#include "taLocalFile.h"
#include "taMsgSink.h"
#include "taTransform.h"

#include <QColor>
#include <QImage>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSpotLight.h>
#include <Inventor/nodes/SoPointLight.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoTexture2.h>
#include <Inventor/nodes/SoTexture2Transform.h>
#include <Inventor/nodes/SoTransform.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(VENodes, CameraFacesAlongItsBodyAndFillsItsNode) {
  // Coin's classes have to be initialised before a node is created.
  taCoin::Init();
  VECamera cam;
  EXPECT_FLOAT_EQ(cam.dir_norm.z, -1.0f);
  // A quarter turn about y takes the default direction (0,0,-1) to (-1,0,0), which is what the two
  // checks after UpdtDirNorm expect.
  cam.cur_quat.FromAxisAngle(0, 1, 0, 1.5708);
  cam.cur_pos.x = 1.0f;
  // cur_quat was written by hand here, so the direction is worked out from it explicitly before
  // dir_norm is read.
  cam.UpdtDirNorm();
  EXPECT_NEAR(cam.dir_norm.x, -1.0f, 1e-4);
  EXPECT_NEAR(cam.dir_norm.z, 0.0f, 1e-4);
  SoPerspectiveCamera* node = new SoPerspectiveCamera;
  // Coin nodes are reference counted and start at zero. The ref keeps this one alive through
  // ConfigCamera, and the closing unref deletes it.
  node->ref();
  cam.ConfigCamera(node);
  // The node holds its angle in radians: 1.5708 is the 90 degree view a default camera asks for.
  EXPECT_NEAR(node->heightAngle.getValue(), 1.5708f, 1e-4);
  EXPECT_FLOAT_EQ(node->position.getValue()[0], 1.0f);
  EXPECT_FLOAT_EQ(node->farDistance.getValue(), 10.0f);
  node->unref();
}

TEST(VENodes, LightsMakeNodesOfTheirTypeAndSpotLightsSitAtTheFront) {
  VELight lgt;
  lgt.light_type = VELight::SPOT_LIGHT;
  lgt.cur_pos.y = 2.0f;
  lgt.cur_quat.FromAxisAngle(1, 0, 0, -1.5708);   // (0,0,-1) turned to point down
  lgt.UpdtDirNorm();
  EXPECT_NEAR(lgt.dir_norm.y, -1.0f, 1e-4);
  SoLight* n = lgt.CreateLight();
  // This is an ASSERT because the static_cast below is valid only for a real spot light node.
  ASSERT_TRUE(n && n->isOfType(SoSpotLight::getClassTypeId()));
  n->ref();
  auto* sl = static_cast<SoSpotLight*>(n);
  // The light is placed 0.1 along its direction from the body's centre: 2.0 + 0.1 * (-1) = 1.9.
  EXPECT_NEAR(sl->location.getValue()[1], 1.9f, 1e-4);
  // Coin measures the cut-off in radians from the cone's axis to its edge, so 0.5236 is 30
  // degrees.
  EXPECT_NEAR(sl->cutOffAngle.getValue(), 0.5236f, 1e-4);
  n->unref();
  lgt.light_type = VELight::POINT_LIGHT;
  n = lgt.CreateLight();
  EXPECT_TRUE(n->isOfType(SoPointLight::getClassTypeId()));
  // A new node has a count of zero, so it is taken up to one first; the unref then brings it back
  // to zero and deletes it.
  n->ref(); n->unref();
  lgt.light_type = VELight::DIRECTIONAL_LIGHT;
  lgt.light.on = false;
  n = lgt.CreateLight();
  EXPECT_TRUE(n->isOfType(SoDirectionalLight::getClassTypeId()));
  EXPECT_FALSE(n->on.getValue());
  n->ref(); n->unref();
}

TEST(VENodes, UpdateLightAndUpdateTextureAnswerFalseWithoutAWorldView) {
  VEScene sc;
  VELight* l = static_cast<VELight*>(sc.obj->bodies.New(1, VELight::StatTypeDef()));
  EXPECT_FALSE(l->UpdateLight());   // not light_0 or light_1
  // Being light_0 gets past the first refusal, so the next false has a different cause.
  sc.world->light_0 = l;
  EXPECT_FALSE(l->UpdateLight());   // no view
  VETexture* t = sc.world->textures.New(1);
  EXPECT_EQ(t->idx, 0);
  EXPECT_FALSE(t->UpdateTexture());   // no file
  t->fname = "x.png";
  EXPECT_FALSE(t->UpdateTexture());   // no view
}

TEST(VENodes, TextureTransformsAndModes) {
  taCoin::Init();
  VETexture t;
  EXPECT_FALSE(t.NeedsTransform());
  // A centre only matters as the pivot of a turn or a scaling, so setting it alone does not call
  // for a transform node.
  t.center.x = 0.5f;
  EXPECT_FALSE(t.NeedsTransform());
  t.rot = 90.0f;
  EXPECT_TRUE(t.NeedsTransform());
  SoTexture2Transform* xf = new SoTexture2Transform;
  xf->ref();
  t.SetTransform(xf);
  // rot is kept in degrees and the node wants radians: 90 * pi / 180 = 1.5708.
  EXPECT_NEAR(xf->rotation.getValue(), 1.5708f, 1e-4);
  EXPECT_FLOAT_EQ(xf->center.getValue()[0], 0.5f);
  xf->unref();

  SoTexture2* tex = new SoTexture2;
  tex->ref();
  t.wrap_horiz = VETexture::CLAMP;
  t.SetTexture(tex);   // no file name: the node is left alone
  // REPEAT is Coin's default, so finding it here shows that the CLAMP set on the texture was not
  // written.
  EXPECT_EQ(tex->wrapS.getValue(), SoTexture2::REPEAT);

  taMsgCapture cap;
  t.fname = "/no/such/image.png";
  t.mode = VETexture::BLEND;
  t.blend_color.Set(0.1f, 0.2f, 0.3f);
  t.SetTexture(tex);
  EXPECT_TRUE(cap.Contains("Could not set texture from fname: /no/such/image.png"));
  EXPECT_EQ(tex->wrapS.getValue(), SoTexture2::CLAMP);   // the other settings still apply
  EXPECT_EQ(tex->model.getValue(), SoTexture2::BLEND);
  EXPECT_FLOAT_EQ(tex->blendColor.getValue()[1], 0.2f);
  // A fresh node is needed: tex already carries the blend colour from the pass above, which would
  // hide whether DECAL writes one.
  SoTexture2* tex2 = new SoTexture2;
  tex2->ref();
  t.mode = VETexture::DECAL;
  t.SetTexture(tex2);
  EXPECT_EQ(tex2->model.getValue(), SoTexture2::DECAL);
  // t.blend_color still has 0.2 in its green part, so the 0 here is the node's own default: the
  // colour is passed on for BLEND and not for DECAL.
  EXPECT_FLOAT_EQ(tex2->blendColor.getValue()[1], 0.0f);
  tex->unref();
  tex2->unref();
}

TEST(VENodes, ImageFilesBecomeTexturesBottomRowFirstAndURLsAreRefused) {
  taCoin::Init();
  // The process id keeps test runs going on at the same time from sharing a file.
  fs::path png = fs::path(testing::TempDir()) / ("ve_tex_" + std::to_string(::getpid()) + ".png");
  // QImage counts rows from the top and Coin stores them from the bottom. Two rows of different
  // colours make a missing flip visible.
  QImage img(2, 2, QImage::Format_RGB32);
  img.setPixelColor(0, 0, QColor(255, 0, 0));   // top row red
  img.setPixelColor(1, 0, QColor(255, 0, 0));
  img.setPixelColor(0, 1, QColor(0, 0, 255));   // bottom row blue
  img.setPixelColor(1, 1, QColor(0, 0, 255));
  ASSERT_TRUE(img.save(QString::fromStdString(png.string())));
  SoTexture2* tex = new SoTexture2;
  tex->ref();
  ASSERT_TRUE(SoImageEx::SetTextureFile(tex, png.string().c_str()));
  SbVec2s size;
  int nc = 0;
  // getValue fills size and nc and returns a pointer to the pixels held by the node, not to a
  // copy.
  const unsigned char* px = tex->image.getValue(size, nc);
  EXPECT_EQ(size[0], 2); EXPECT_EQ(size[1], 2);
  // The indices below count three bytes a pixel, so another component count has to stop the test
  // here.
  ASSERT_EQ(nc, 3);
  EXPECT_EQ(px[2], 255);   // first pixel: bottom row, blue
  EXPECT_EQ(px[0], 0);
  // With two pixels to a row, the top row starts at pixel 2, byte 3 * 2 = 6, and its red byte
  // comes first.
  EXPECT_EQ(px[3 * 2 + 0], 255);   // third pixel: top row, red
  // The same file was accepted by its plain path just above, so it is the URL form that is
  // refused.
  EXPECT_FALSE(SoImageEx::SetTextureFile(tex, ("file://" + png.string()).c_str()));
  EXPECT_FALSE(SoImageEx::SetTextureFile(tex, fs::path(testing::TempDir()).string().c_str()));   // a folder
  {
    // a 35-byte GIF of one pixel on a logical screen of 16000 x 16000 (1 GB), which the
    // decoder makes whole: past a memory limit of 256 MB, refused before it is decoded, the
    // texture kept
    const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 0x80, 0x3e, 0x80, 0x3e, 0x80, 0, 0, 0, 0, 0, 0xff, 0xff,
                                 0xff, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 'D', 1, 0, ';'};
    const fs::path big = fs::path(testing::TempDir()) / ("ve_tex_" + std::to_string(::getpid()) + ".gif");
    std::ofstream(big, std::ios::binary).write(reinterpret_cast<const char*>(gif), sizeof(gif));
    // The limit is a global shared with other tests. It is put back straight after the call, ahead
    // of the checks, so a failing check cannot leave it lowered.
    const int prev_mb = taMisc::max_alloc_mb;
    taMisc::max_alloc_mb = 256;
    taMsgCapture cap;
    EXPECT_FALSE(SoImageEx::SetTextureFile(tex, big.string().c_str()));
    taMisc::max_alloc_mb = prev_mb;
    EXPECT_TRUE(cap.Contains("declares 16000 x 16000 pixels -- more than the memory limit allows")) << cap.Last();
    // This call also refreshes size, which the next check reads: the picture is still the 2 x 2
    // one.
    EXPECT_EQ(tex->image.getValue(size, nc)[0], px[0]);
    EXPECT_EQ(size[0], 2);
    fs::remove(big);
  }
  tex->unref();
  fs::remove(png);
  struct Case { const char* name; bool url; };
  // A colon alone does not make a URL. In /tmp/a:b.png it comes after a slash, and in c:x a single
  // letter stands before it, as in a drive name, so both count as local.
  for (Case c : {Case{"http://h/x.png", true}, Case{"data:image/png;base64,AA", true}, Case{"ftp://x", true},
                 Case{"/tmp/a:b.png", false}, Case{"rel/img.png", false}, Case{"c:x", false}})
    EXPECT_EQ(taLocalFile::IsUrl(c.name), c.url) << c.name;
}

TEST(VENodes, DeletingATextureClearsTheReferencesToIt) {
  VEScene sc;
  VETexture* t = sc.world->textures.New(1);
  VEBody* b = sc.AddBody(VEBody::BOX, 0.0f);
  VEStatic* s = sc.spc->static_els.New(1);
  b->texture = t;
  s->texture = t;
  // Removing the texture has to reset the references held by a body and by a static, or both would
  // point at a deleted object.
  sc.world->textures.RemoveEl(t);
  EXPECT_EQ(b->texture.ptr(), nullptr);
  EXPECT_EQ(s->texture.ptr(), nullptr);
}

TEST(VENodes, TransformCopiesIntoACoinTransform) {
  taCoin::Init();
  taTransform t;
  t.scale.x = 2.0f;
  t.rotate.SetXYZR(0, 1, 0, 1.0f);
  t.translate.z = 3.0f;
  SoTransform* xf = new SoTransform;
  xf->ref();
  t.CopyTo(xf);
  EXPECT_FLOAT_EQ(xf->scaleFactor.getValue()[0], 2.0f);
  EXPECT_FLOAT_EQ(xf->translation.getValue()[2], 3.0f);
  // Coin stores the rotation as a quaternion; this overload of getValue turns it back into an axis
  // and an angle in radians.
  SbVec3f ax; float ang;
  xf->rotation.getValue().getValue(ax, ang);
  EXPECT_NEAR(ang, 1.0f, 1e-5);
  EXPECT_NEAR(ax[1], 1.0f, 1e-5);
  // The node still holds the turn of 1.0 from the first copy, so an angle of 0 afterwards shows
  // that CopyTo wrote an identity rotation and did not just skip the field.
  t.rotate.SetXYZR(0, 0, 0, 1.0f);   // no axis: no turn, and no complaint from Coin
  t.CopyTo(xf);
  xf->rotation.getValue().getValue(ax, ang);
  EXPECT_NEAR(ang, 0.0f, 1e-6);
  xf->unref();
}
