// The world view: camera images of a known scene (colour, size, a turn, greyscale, shadows),
// the renderer's life and the errors, the element views following their data, a drag's
// finish written back into a body or static, and the world view's panel.
#include "gui_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QMouseEvent>
#include <QWheelEvent>

#include <Inventor/annex/FXViz/nodes/SoShadowGroup.h>
#include <Inventor/draggers/SoTransformBoxDragger.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoCylinder.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoSpotLight.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoTransform.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "SoCapsule.h"
#include "T3ExaminerViewer.h"
#include "T3Panel.h"
#include "T3RenderArea.h"
#include "T3TransformBoxDragger.h"
#include "T3VEBody.h"
#include "T3VEWorld.h"
#include "VEBodyView.h"
#include "VECamera.h"
#include "VEJointView.h"
#include "VELight.h"
#include "VEObjectView.h"
#include "VESpaceView.h"
#include "VEStaticView.h"
#include "VEWorld.h"
#include "VEWorldView.h"
#include "iT3Panel.h"
#include "iViewPanelOfVEWorld.h"
#include "taImage.h"
#include "taMsgSink.h"

namespace {

int CountMsgs(const taMsgCapture& cap, const char* piece) {
  int n = 0;
  for (const taMessage& m : cap.msgs) n += m.text.contains(piece) ? 1 : 0;
  return n;
}

bool Near(QRgb p, int r, int g, int b, int tol = 25) {
  return std::abs(qRed(p) - r) <= tol && std::abs(qGreen(p) - g) <= tol && std::abs(qBlue(p) - b) <= tol;
}

// mean x of the pixels that are clearly red (-1 when none)
double RedCentreX(const QImage& img) {
  double sx = 0;
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      QRgb p = img.pixel(x, y);
      if (qRed(p) > 120 && qGreen(p) < 80 && qBlue(p) < 80) {
        sx += x;
        ++n;
      }
    }
  return n ? sx / n : -1;
}

int Grey(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)); }

// a world with a red box before camera_0, a light grey background and a sun light; no
// gravity, so a step moves only what a test moves
struct VEViewTest : guitest::RootFixture {
  VEWorld* world = nullptr;
  VEObject* obj = nullptr;
  VESpace* spc = nullptr;
  VECamera* cam = nullptr;
  VEBody* box = nullptr;
  T3Panel* frame = nullptr;
  bool was_no_win = taMisc::gui_no_win;

  void SetUp() override {
    RootFixture::SetUp();
    taMisc::gui_active = true;
    taMisc::gui_no_win = true;   // views built, never shown
    world = new VEWorld;
    taBase::Ref(world);
    world->SetName("arm");
    world->gravity.SetXYZ(0, 0, 0);
    world->bg_color.Set(0.8f, 0.8f, 0.8f);
    world->sun_light.on = true;
    world->sun_light.intensity = 1.0f;
    obj = world->objects.New(1);
    obj->SetName("obj");
    spc = world->spaces.New(1);
    spc->SetName("statics");
    cam = static_cast<VECamera*>(obj->bodies.New(1, VECamera::StatTypeDef()));
    cam->SetName("eye");
    cam->init_pos.SetXYZ(0, 0.5f, 2.0f);
    cam->img_size.x = 64;
    cam->img_size.y = 48;
    cam->field_of_view = 45;
    cam->light.on = true;   // the headlight shows the faces the camera sees
    cam->light.intensity = 1;
    cam->SetBodyFlag(VEBody::FIXED);
    cam->UpdateAfterEdit();
    box = obj->bodies.New(1);
    box->SetName("box");
    box->shape = VEBody::BOX;
    box->box.SetXYZ(0.5f, 0.5f, 0.5f);
    box->init_pos.SetXYZ(0, 0.5f, 0);
    box->set_color = true;
    box->color.Set(1, 0, 0, 1);
    box->SetBodyFlag(VEBody::FIXED);
    box->UpdateAfterEdit();
    world->camera_0 = cam;
    world->Init();
  }
  void TearDown() override {
    if (frame) T3Panel::FramesOf(nullptr)->RemoveEl(frame);
    frame = nullptr;
    taBase::unRefDone(world);
    taMisc::gui_no_win = was_no_win;
    RootFixture::TearDown();
  }
  VEWorldView* View() {
    frame = T3Panel::NewFrame(nullptr, "world_frame");
    return VEWorldView::New(world, frame);
  }
  QImage Image(int camera = 0) { return world->GetCameraImage(camera); }
  void Save(const QImage& img, const char* nm) { img.save(QString::fromStdString(guitest::shot_dir + "/" + nm)); }
};

TEST_F(VEViewTest, CameraImageShowsTheBoxAtItsSizeAndATurnMovesIt) {
  VEWorldView* v = View();
  ASSERT_TRUE(v);
  EXPECT_EQ(world->FindView(), v);
  EXPECT_EQ(v->GetName(), "arm_View");
  taMsgCapture cap;
  QImage img = Image();
  ASSERT_FALSE(img.isNull()) << cap.Last();
  Save(img, "ve_camera_box.png");
  EXPECT_EQ(img.width(), 64);
  EXPECT_EQ(img.height(), 48);
  EXPECT_TRUE(Near(img.pixel(32, 24), 255, 0, 0, 90)) << std::hex << img.pixel(32, 24);
  for (QPoint c : {QPoint(1, 1), QPoint(62, 1), QPoint(1, 46), QPoint(62, 46)})
    EXPECT_TRUE(Near(img.pixel(c), 204, 204, 204, 3)) << c.x() << "," << c.y();
  const double x0 = RedCentreX(img);
  EXPECT_NEAR(x0, 31.5, 2.0);
  EXPECT_EQ(CountMsgs(cap, "offscreen building"), 1);
  EXPECT_EQ(CountMsgs(cap, "cam_renderer building"), 1);

  // a turn to the left (about y) moves the box to the right of the image, by the angle
  cam->RotateAxis(0, 1, 0, 0.3f, false, true);
  world->UpdateView();
  QImage turned = Image();
  Save(turned, "ve_camera_turned.png");
  const double x1 = RedCentreX(turned);
  // the box's centre lies 0.3 rad off the axis: tan(0.3) / tan(22.5 deg) of half the height
  const double expect = 32 + 24 * std::tan(0.3) / std::tan(22.5 * M_PI / 180);
  EXPECT_NEAR(x1, expect, 3.0);
  EXPECT_EQ(CountMsgs(cap, "cam_renderer building"), 1);   // built once, then reused
  EXPECT_EQ(CountMsgs(cap, "new image size"), 0);
  EXPECT_EQ(CountMsgs(cap, "offscreen building"), 1);

  cam->img_size.x = 32;
  cam->img_size.y = 24;
  QImage small = Image();
  EXPECT_EQ(small.size(), QSize(32, 24));
  Image();
  EXPECT_EQ(CountMsgs(cap, "new image size"), 1);   // taken once
}

TEST_F(VEViewTest, EachViewKeepsItsOwnImageSize) {
  ASSERT_TRUE(View());
  T3Panel* keep = frame;
  frame = nullptr;
  // a second world with a smaller camera, in its own view
  VEWorld* w2 = static_cast<VEWorld*>(world->Clone());
  taBase::Ref(w2);
  w2->SetName("other");
  VECamera* cam2 = static_cast<VECamera*>(w2->camera_0.ptr());
  ASSERT_TRUE(cam2 && cam2 != cam);
  cam2->img_size.x = 32;
  cam2->img_size.y = 24;
  w2->Init();
  T3Panel* fr2 = T3Panel::NewFrame(nullptr, "other_frame");
  ASSERT_TRUE(VEWorldView::New(w2, fr2));
  EXPECT_EQ(Image().size(), QSize(64, 48));
  EXPECT_EQ(w2->GetCameraImage(0).size(), QSize(32, 24));
  cam->img_size.x = 32;
  cam->img_size.y = 24;
  EXPECT_EQ(Image().size(), QSize(32, 24));   // not the 64 x 48 its renderer was made with
  cam2->img_size.x = 64;
  cam2->img_size.y = 48;
  EXPECT_EQ(w2->GetCameraImage(0).size(), QSize(64, 48));
  T3Panel::FramesOf(nullptr)->RemoveEl(fr2);
  taBase::unRefDone(w2);
  frame = keep;
}

TEST_F(VEViewTest, AStepWithoutWindowsBringsTheOffscreenSceneAlong) {
  VEWorldView* v = View();
  ASSERT_TRUE(v);
  ASSERT_FALSE(Image().isNull());
  box->ClearBodyFlag(VEBody::FIXED);
  box->Init();
  box->init_lin_vel.SetXYZ(1, 0, 0);
  box->Init();
  world->Step();
  auto* bv = dynamic_cast<VEBodyView*>(static_cast<VEObjectView*>(v->children.FastEl(1))->children.FastEl(1));
  ASSERT_TRUE(bv && bv->node_so());
  EXPECT_FLOAT_EQ(bv->node_so()->transform()->translation.getValue()[0], box->cur_pos.x);
  EXPECT_GT(box->cur_pos.x, 0.0f);
}

TEST_F(VEViewTest, CameraErrorsGiveNoImage) {
  VECamera* c1 = static_cast<VECamera*>(obj->bodies.New(1, VECamera::StatTypeDef()));
  struct Case { const char* what; int camera; bool view; std::function<void()> prep; const char* msg; };
  const Case cases[] = {
      {"camera 2", 2, true, [] {}, "only 2 cameras (0 or 1) supported!"},
      {"camera -1", -1, true, [] {}, "only 2 cameras (0 or 1) supported!"},
      {"camera_1 unset", 1, true, [] {}, "camera_1 not set -- cannot be rendered!"},
      {"no view", 0, false, [] {}, "No View of this world found -- must create View in order to get camera images"},
      {"no GUI", 0, true, [] { taMisc::gui_active = false; taMisc::gui_no_win = false; },
       "no node_so for VEworld view -- need to run with no_win, not nogui!"},
      // sizes OpenGL cannot render are failures with their reason, never cut to a short
      // (-31072) nor rendered black
      {"100000 square", 0, true, [this] { cam->img_size.x = cam->img_size.y = 100000; },
       "the camera image could not be rendered: an image of 100000 x 100000 pixels cannot be made (1 to "},
      {"a side past a short", 0, true, [this] { cam->img_size.x = 40000; cam->img_size.y = 10; },
       "an image of 40000 x 10 pixels cannot be made"},
      {"no pixels", 0, true, [this] { cam->img_size.x = 0; }, "an image of 0 x 48 pixels cannot be made"},
      {"16384 square past the memory limit", 0, true,
       [this] {
         cam->img_size.x = cam->img_size.y = 16384;
         taMisc::max_alloc_mb = 256;
       },
       "the camera image could not be rendered: an image of 16384 x 16384 pixels"},
  };
  const int prev_mb = taMisc::max_alloc_mb;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    taMisc::gui_active = true;
    taMisc::gui_no_win = true;
    cam->img_size.x = 64;
    cam->img_size.y = 48;
    taMisc::max_alloc_mb = prev_mb;
    c.prep();
    if (c.view) View();
    taMsgCapture cap;
    taImage ta_img;
    EXPECT_FALSE(world->GetCameraTaImage(ta_img, c.camera));   // false on failure
    EXPECT_TRUE(ta_img.GetImage().isNull());
    EXPECT_TRUE(cap.Contains(c.msg)) << cap.Last();
    EXPECT_FALSE(cap.Contains("-31072")) << cap.Last();
    if (frame) T3Panel::FramesOf(nullptr)->RemoveEl(frame);
    frame = nullptr;
  }
  (void)c1;
  cam->img_size.x = 64;
  cam->img_size.y = 48;
  taMisc::max_alloc_mb = prev_mb;
  taMisc::gui_active = true;
  taMisc::gui_no_win = true;
  View();
  taImage ta_img;
  EXPECT_TRUE(world->GetCameraTaImage(ta_img, 0));   // true: an image was rendered into it
  EXPECT_EQ(ta_img.GetImage().size(), QSize(64, 48));
}

// A frame buffer OpenGL cannot make whole (its colour buffer dropped for its size, with the
// buffer still "complete") gives no image and the reason, never a black one; where an OpenGL
// makes it, the image shows the scene.
TEST_F(VEViewTest, ACameraImageLargerThanTheFrameBufferHoldsIsNoBlackImage) {
  cam->img_size.x = cam->img_size.y = 16384;
  View();
  taMsgCapture cap;
  taImage ta_img;
  if (world->GetCameraTaImage(ta_img, 0)) {
    EXPECT_GT(Grey(ta_img.GetImage(), 0, 0), 150);   // the light grey background
  } else {
    EXPECT_TRUE(cap.Contains("the camera image could not be rendered: OpenGL could not make the colour buffer of an "
                             "offscreen frame buffer of 16384 x 16384")) << cap.Last();
    EXPECT_TRUE(ta_img.GetImage().isNull());
  }
}

TEST_F(VEViewTest, AGreyscaleCameraGivesGreyPixels) {
  cam->color_cam = false;
  ASSERT_TRUE(View());
  QImage img = Image();
  ASSERT_FALSE(img.isNull());
  Save(img, "ve_camera_grey.png");
  EXPECT_TRUE(img.isGrayscale());
  const QRgb p = img.pixel(32, 24);
  EXPECT_EQ(qRed(p), qGreen(p));
  EXPECT_EQ(qGreen(p), qBlue(p));
  EXPECT_LT(Grey(img, 32, 24), Grey(img, 1, 1));   // the box, darker than the background
}

TEST_F(VEViewTest, WithShadowsTheFloorBesideALitBoxIsDarker) {
  VEStatic* floor = spc->static_els.New(1);
  floor->shape = VEStatic::PLANE;
  floor->plane_vis_size.x = 6;
  floor->plane_vis_size.y = 6;
  floor->set_color = true;
  floor->color.Set(0.9f, 0.9f, 0.9f, 1);
  floor->UpdateAfterEdit();
  VELight* lamp = static_cast<VELight*>(obj->bodies.New(1, VELight::StatTypeDef()));
  lamp->shape = VEBody::NO_SHAPE;
  lamp->light_type = VELight::SPOT_LIGHT;
  lamp->light.on = true;
  lamp->light.intensity = 1;
  lamp->cut_off_angle = 60;
  lamp->drop_off_rate = 0;
  lamp->length = 0;
  lamp->init_pos.SetXYZ(1.5f, 4, 0);   // up and to the right: the shadow falls to the left
  lamp->SetBodyFlag(VEBody::FIXED);
  lamp->UpdateAfterEdit();
  world->light_0 = lamp;
  world->sun_light.on = false;
  cam->light.on = false;
  box->box.SetXYZ(1, 1, 1);
  box->init_pos.SetXYZ(0, 0.5f, 0);   // on the floor
  box->UpdateAfterEdit();
  cam->init_pos.SetXYZ(0, 3, 5);
  cam->img_size.x = 160;
  cam->img_size.y = 120;
  cam->UpdateAfterEdit();
  world->Init();
  lamp->RotateAxis(-0.936f, 0.351f, 0, 1.5708f, false, true);   // at the box
  cam->RotateAxis(1, 0, 0, -0.540f, false, true);               // at the box
  VEWorldView* v = View();
  ASSERT_TRUE(v);
  QImage plain = Image();
  world->shadows.on = true;
  world->UpdateView();
  EXPECT_TRUE(v->node_so()->getShadows());
  EXPECT_TRUE(v->node_so()->getShadowGroup()->isActive.getValue());
  QImage shadowed = Image();
  ASSERT_FALSE(plain.isNull());
  ASSERT_FALSE(shadowed.isNull());
  Save(plain, "ve_no_shadows.png");
  Save(shadowed, "ve_shadows.png");
  // the floor just left of the box's foot (in its shadow) against the floor just right of it
  QRect red;
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x)
      if (qRed(plain.pixel(x, y)) > 150 && qGreen(plain.pixel(x, y)) < 80) red |= QRect(x, y, 1, 1);
  ASSERT_FALSE(red.isEmpty());
  int foot = -1;   // the lowest row of the box's dark front face
  for (int y = red.bottom(); y < plain.height(); ++y)
    if (Grey(plain, red.center().x(), y) < 60) foot = y;
  ASSERT_GT(foot, red.bottom());
  const int row = foot - 3, left = red.left() - 8, right = red.right() + 8;
  EXPECT_LT(Grey(shadowed, left, row) + 40, Grey(shadowed, right, row));
  EXPECT_LT(std::abs(Grey(plain, left, row) - Grey(plain, right, row)), 25);   // no shadow without them
  world->shadows.on = false;
  world->UpdateView();
  EXPECT_FALSE(v->node_so()->getShadows());
  EXPECT_FALSE(v->node_so()->getShadowGroup()->isActive.getValue());
}

// the physics example's world: two balls of 10 cm radius 1 m above a 100 m floor plane
struct VEFirstViewTest : guitest::RootFixture {
  VEWorld* world = nullptr;
  T3Panel* frame = nullptr;
  bool was_no_win = taMisc::gui_no_win;
  void SetUp() override {
    RootFixture::SetUp();
    taMisc::gui_active = true;
    taMisc::gui_no_win = true;
    world = new VEWorld;
    taBase::Ref(world);
    world->SetName("World");
    VESpace* spc = world->spaces.New(1);
    VEStatic* floor = spc->static_els.New(1);
    floor->shape = VEStatic::PLANE;
    floor->set_color = true;
    floor->color.Set(0, 0.8f, 0, 1);
    floor->UpdateAfterEdit();
    VEObject* obj = world->objects.New(1);
    for (int k = 0; k < 2; ++k) {
      VEBody* b = obj->bodies.New(1);
      b->shape = VEBody::SPHERE;
      b->radius = 0.1f;
      b->init_pos.SetXYZ(k * 0.5f, 1.0f, 0);
      b->set_color = true;
      b->color.Set(1, 0, 0, 1);
      b->UpdateAfterEdit();
    }
    world->Init();
    frame = T3Panel::NewFrame(nullptr, "world_frame");
    VEWorldView::New(world, frame);
  }
  void TearDown() override {
    if (frame) T3Panel::FramesOf(nullptr)->RemoveEl(frame);
    taBase::unRefDone(world);
    taMisc::gui_no_win = was_no_win;
    RootFixture::TearDown();
  }
  // pixels of the balls (red) and of the floor (green), and the rows the floor spans
  struct Cover { int ball = 0, floor = 0, floor_rows = 0; };
  static Cover CoverOf(const QImage& img) {
    Cover c;
    for (int y = 0; y < img.height(); ++y) {
      bool floor_row = false;
      for (int x = 0; x < img.width(); ++x) {
        const QRgb p = img.pixel(x, y);
        if (qRed(p) > 100 && qGreen(p) < 80 && qBlue(p) < 80) ++c.ball;
        if (qGreen(p) > 80 && qRed(p) < 60 && qBlue(p) < 60) { ++c.floor; floor_row = true; }
      }
      c.floor_rows += floor_row;
    }
    return c;
  }
};

TEST_F(VEFirstViewTest, AWorldOpensAndViewsAllOnItsBodiesOverTheFloorAndAPlacedCameraKeepsItsPlace) {
  const int w = 160, h = 120;
  QImage first = frame->GetImage(w, h);
  ASSERT_FALSE(first.isNull());
  first.save(QString::fromStdString(guitest::shot_dir + "/ve_first_view.png"));
  Cover c = CoverOf(first);
  EXPECT_GT(c.ball, w * h / 50) << "the balls are too small to see";
  EXPECT_GT(c.floor, w * h / 5) << "the floor is not seen as an area";
  EXPECT_GT(c.floor_rows, h / 3);
  SbVec3f dir;
  frame->camera()->orientation.getValue().multVec(SbVec3f(0, 0, -1), dir);
  EXPECT_LT(dir[1], -0.2f);   // from above
  EXPECT_FALSE(frame->camera_set);
  // the balls on the floor after a fall: still framed
  for (int i = 0; i < 150; ++i) world->Step();
  world->UpdateView();
  Cover fallen = CoverOf(frame->GetImage(w, h));
  EXPECT_GT(fallen.ball, w * h / 50);
  // View All after the user turned the camera (level, from far off) looks down at the balls
  // over the floor again
  frame->camera_set = true;
  frame->camera_pos.SetXYZ(0, 0.2f, 30.0f);
  frame->camera_orient.SetXYZR(0, 0, 1, 0);
  frame->RestoreCamera();
  frame->ViewAll();
  frame->camera_set = false;   // as the viewer's View All leaves it
  Cover all = CoverOf(frame->GetImage(w, h));
  frame->camera()->orientation.getValue().multVec(SbVec3f(0, 0, -1), dir);
  EXPECT_LT(dir[1], -0.2f);
  EXPECT_GT(all.ball, w * h / 50);
  EXPECT_GT(all.floor, w * h / 5);
  EXPECT_LT(frame->camera()->position.getValue()[2], 10.0f);
  // a camera placed in the frame (as a saved project has it) wins: 0.6 m before the first ball
  frame->camera_set = true;
  frame->camera_pos.SetXYZ(0, 0.1f, 0.6f);
  frame->camera_orient.SetXYZR(0, 0, 1, 0);
  frame->camera_focal = 0.6f;
  QImage placed = frame->GetImage(w, h);
  placed.save(QString::fromStdString(guitest::shot_dir + "/ve_first_view_placed.png"));
  EXPECT_TRUE(Near(placed.pixel(w / 2, h / 2), 200, 0, 0, 60)) << std::hex << placed.pixel(w / 2, h / 2);
  EXPECT_FLOAT_EQ(frame->camera_pos.z, 0.6f);
  SbVec3f p = frame->camera()->position.getValue();
  EXPECT_NEAR(p[2], 0.6f, 1e-6f);
}

TEST_F(VEViewTest, ANewWorldNodeDrawsOnlyItsChildren) {
  VEWorldView::InitNodeClasses();
  T3VEWorld* n = new T3VEWorld;
  n->ref();
  EXPECT_FALSE(n->getSunLight()->on.getValue());
  EXPECT_FALSE(n->getCamLight()->on.getValue());
  for (SoSwitch* s : {n->getCameraSwitch(), n->getTextureSwitch(), n->getTextureXformSwitch()})
    EXPECT_EQ(s->whichChild.getValue(), SO_SWITCH_NONE);
  EXPECT_EQ(n->childNodes(), n->childNodes());
  EXPECT_FALSE(n->getShadows());
  n->setShadows(true, 0.5f, 0.5f, 0, -1, -1, 0.1f, 1e-5f);
  EXPECT_TRUE(n->getShadows());   // recorded
  n->setShadows(false, 0.5f, 0.5f, 0, -1, -1, 0.1f, 1e-5f);
  EXPECT_FALSE(n->getShadows());
  EXPECT_GE(n->findChild(n->getShadowGroup()), 0);   // kept in the tree, inactive
  n->unref();
}

TEST_F(VEViewTest, ElementViewsFollowTheirData) {
  VETexture* t0 = world->textures.New(1);
  VETexture* t1 = world->textures.New(1);
  t1->rot = 90;   // needs its transform
  QImage checker(8, 8, QImage::Format_RGB32);
  checker.fill(Qt::blue);
  t1->fname = guitest::shot_dir + "/ve_texture.png";
  checker.save(QString::fromStdString(t1->fname.str()));
  box->texture = t1;
  VEBody* ghost = obj->bodies.New(1);   // OFF: no view
  ghost->SetBodyFlag(VEBody::OFF);
  VEBody* cap = obj->bodies.New(1);
  cap->shape = VEBody::CAPSULE;
  cap->radius = 0.1f;
  cap->length = 0.6f;
  cap->init_pos.SetXYZ(1, 0.5f, 0);
  cap->UpdateAfterEdit();
  VEJoint* j = obj->joints.New(1);
  j->joint_type = VEJoint::HINGE2;
  j->body1 = box;
  j->body2 = cap;
  j->axis.SetXYZ(1, 0, 0);
  j->axis2.SetXYZ(0, 0, 1);
  j->vis_size = 0.4f;
  world->Init();
  VEWorldView* v = View();
  ASSERT_TRUE(v);
  ASSERT_EQ(v->children.size, 2);   // the space, the object
  auto* ov = static_cast<VEObjectView*>(v->children.FastEl(1));
  ASSERT_EQ(ov->children.size, 4);  // camera, box, capsule (not the ghost), joint
  auto* bv = static_cast<VEBodyView*>(ov->children.FastEl(1));
  auto* cv = static_cast<VEBodyView*>(ov->children.FastEl(2));
  auto* jv = static_cast<VEJointView*>(ov->children.FastEl(3));
  // the texture by its index, with its transform
  T3VEWorld* wn = v->node_so();
  EXPECT_EQ((SoNode*)bv->parts.tex, wn->getTextureSwitch()->getChild(1));
  EXPECT_EQ((SoNode*)bv->parts.tex_xf, wn->getTextureXformSwitch()->getChild(1));
  (void)t0;
  // UpdateTexture and UpdateLight reach the view's nodes now
  EXPECT_TRUE(t1->UpdateTexture());
  auto* capsule = dynamic_cast<SoCapsule*>(cv->parts.shape);
  ASSERT_TRUE(capsule);
  EXPECT_FLOAT_EQ(capsule->height.getValue(), 0.6f);
  cap->SetBodyFlag(VEBody::OFF);
  world->UpdateView();
  EXPECT_FLOAT_EQ(capsule->radius.getValue(), 1e-12f);   // shrunk on the next refresh
  EXPECT_FLOAT_EQ(capsule->height.getValue(), 1e-12f);
  // a HINGE2 joint: one rod per axis, turned onto axis and axis2
  SoSeparator* js = jv->node_so()->shapeSeparator();
  int rods = 0;
  for (int i = 0; i < js->getNumChildren(); ++i) {
    auto* s = dynamic_cast<SoSeparator*>(js->getChild(i));
    if (!s || s->getNumChildren() != 2) continue;
    auto* xf = dynamic_cast<SoTransform*>(s->getChild(0));
    ASSERT_TRUE(xf);
    ASSERT_TRUE(dynamic_cast<SoCylinder*>(s->getChild(1)));
    SbVec3f y_to;
    xf->rotation.getValue().multVec(SbVec3f(0, 1, 0), y_to);
    const SbVec3f want = rods == 0 ? SbVec3f(1, 0, 0) : SbVec3f(0, 0, 1);
    EXPECT_NEAR((y_to - want).length(), 0, 1e-5f) << "rod " << rods;
    ++rods;
  }
  EXPECT_EQ(rods, 2);
  // without show_joints the joint has no node
  v->show_joints = false;
  v->Reset();
  v->BuildAll();
  v->Render();
  ASSERT_EQ(v->children.size, 2);
  ov = static_cast<VEObjectView*>(v->children.FastEl(1));
  ASSERT_EQ(ov->children.size, 3);   // the capsule is OFF now: no view
  jv = static_cast<VEJointView*>(ov->children.FastEl(2));
  EXPECT_EQ(jv->Joint(), j);
  EXPECT_FALSE(jv->node_so());
}

TEST_F(VEViewTest, ALoadedViewRebuildsItsElementsButAnUndoKeepsThem) {
  VEWorldView* v = View();
  ASSERT_TRUE(v);
  v->children.FastEl(1)->SetName("marked");   // (a new view would be named after its object)
  taMisc::is_undo_loading = true;
  v->Dump_Load_post();
  taMisc::is_undo_loading = false;
  EXPECT_EQ(v->children.FastEl(1)->GetName(), "marked");   // the undo restores values into the same views
  v->Dump_Load_post();
  ASSERT_EQ(v->children.size, 2);
  EXPECT_EQ(v->children.FastEl(1)->GetName(), "obj");      // a load makes them from the world
}

TEST_F(VEViewTest, LightsAreReconfiguredThroughTheView) {
  VELight* lamp = static_cast<VELight*>(obj->bodies.New(1, VELight::StatTypeDef()));
  lamp->shape = VEBody::NO_SHAPE;
  lamp->light_type = VELight::POINT_LIGHT;
  world->light_0 = lamp;
  world->Init();
  EXPECT_FALSE(lamp->UpdateLight());   // no view yet
  VEWorldView* v = View();
  ASSERT_TRUE(v);
  lamp->light.intensity = 0.3f;
  EXPECT_TRUE(lamp->UpdateLight());
  auto* l = static_cast<SoLight*>(v->node_so()->getLightGroup()->getChild(0));
  EXPECT_FLOAT_EQ(l->intensity.getValue(), 0.3f);
}

TEST_F(VEViewTest, AnObjectFileThatCannotBeReadFallsBackToTheShape) {
  const std::string bad = guitest::shot_dir + "/not_inventor.iv";
  std::ofstream(bad) << "this is not an inventor file\n";
  struct Case { const char* what; std::string fname; };
  const Case cases[] = {{"missing", guitest::shot_dir + "/no_such.iv"}, {"unreadable", bad},
                        {"a URL", "http://example.com/obj.iv"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    box->SetBodyFlag(VEBody::FM_FILE);
    box->obj_fname = c.fname;
    taMsgCapture cap;
    VEWorldView* v = View();
    ASSERT_TRUE(v);
    EXPECT_TRUE(cap.Contains("object file: " + taString(c.fname) + " not found, reverting to shape")) << cap.Last();
    auto* bv = static_cast<VEBodyView*>(static_cast<VEObjectView*>(v->children.FastEl(1))->children.FastEl(1));
    EXPECT_TRUE(dynamic_cast<SoCube*>(bv->parts.shape));
    T3Panel::FramesOf(nullptr)->RemoveEl(frame);
    frame = nullptr;
  }
  // a readable file is drawn instead of the shape
  const std::string good = guitest::shot_dir + "/ball.iv";
  std::ofstream(good) << "#Inventor V2.1 ascii\nSeparator { Sphere { radius 0.2 } }\n";
  box->obj_fname = good;
  VEWorldView* v = View();
  auto* bv = static_cast<VEBodyView*>(static_cast<VEObjectView*>(v->children.FastEl(1))->children.FastEl(1));
  EXPECT_TRUE(bv->parts.from_file);
  EXPECT_FALSE(bv->parts.shape);
}

// draggers need a viewer in interaction mode: a real window
struct VEDragTest : VEViewTest {
  iT3Panel* win = nullptr;
  VEWorldView* v = nullptr;
  void SetUp() override {
    VEViewTest::SetUp();
    taMisc::gui_no_win = false;
    v = View();
    ASSERT_TRUE(v);
    win = new iT3Panel(frame);
    win->resize(900, 600);
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    win->viewer()->setInteractionModeOn(true);
    v->Reset();
    v->BuildAll();
    frame->RenderFrame();
  }
  void TearDown() override {
    delete win;
    VEViewTest::TearDown();
  }
  template <class V> V* ElementView(int par, int i) {
    return static_cast<V*>(static_cast<T3DataViewPar*>(v->children.FastEl(par))->children.FastEl(i));
  }
};

TEST_F(VEDragTest, ADragFinishWritesThePoseAndSizeBack) {
  auto* bv = ElementView<VEBodyView>(1, 1);
  T3VEBody* n = bv->node_so();
  ASSERT_TRUE(n);
  T3TransformBoxDragger* d = n->getDragger();
  ASSERT_TRUE(d);
  // the dragger sits at the box's corner
  const SbVec3f corner = d->xform()->translation.getValue();
  EXPECT_NEAR((corner - SbVec3f(-0.25f, -0.25f, 0.25f)).length(), 0, 1e-6f);
  // a move of (0.1, 0, 0) in the body's frame, turned a quarter about y, and a stretch in z
  box->RotateAxis(0, 1, 0, 1.5708f, false, true);
  SoTransformBoxDragger* bd = d->dragger();
  bd->translation.setValue(0.1f, 0, 0);
  bd->scaleFactor.setValue(1, 1, 2);
  const taVector3f before = box->cur_pos;
  VEBodyView_DragFinishCB(n, nullptr);
  EXPECT_NEAR(box->cur_pos.x, before.x, 1e-4f);
  EXPECT_NEAR(box->cur_pos.z, before.z - 0.1f, 1e-4f);   // the body's x is the world's -z
  EXPECT_FLOAT_EQ(box->box.z, 1.0f);
  EXPECT_FLOAT_EQ(box->box.x, 0.5f);
  // the dragger and the shape back at rest
  EXPECT_EQ(bd->translation.getValue(), SbVec3f(0, 0, 0));
  EXPECT_EQ(bd->scaleFactor.getValue(), SbVec3f(1, 1, 1));
}

TEST_F(VEDragTest, ADragScalesCapsulesAlongTheirLongAxisAndKeepsSizesPositive) {
  struct Case { const char* what; VEBody::LongAxis axis; SbVec3f scale; float radius, length; };
  const Case cases[] = {
      {"stretch along z: the length only", VEBody::LONG_X, {1, 1, 2}, 0.1f, 1.2f},
      {"the same for a y-long capsule", VEBody::LONG_Y, {1, 1, 2}, 0.1f, 1.2f},
      {"x and y: the radius only", VEBody::LONG_Z, {2, 2, 1}, 0.2f, 0.6f},
      {"all below 0.1: by 0.1", VEBody::LONG_X, {0.05f, 0.05f, 0.05f}, 0.01f, 0.06f},
      {"one axis to nothing: a small positive size", VEBody::LONG_X, {1, 1, 0}, 0.1f, 1e-4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    box->shape = VEBody::CAPSULE;
    box->long_axis = c.axis;
    box->radius = 0.1f;
    box->length = 0.6f;
    box->UpdateAfterEdit();
    box->Init();
    v->Reset();
    v->BuildAll();
    frame->RenderFrame();
    T3VEBody* n = ElementView<VEBodyView>(1, 1)->node_so();
    ASSERT_TRUE(n && n->getDragger());
    n->getDragger()->dragger()->scaleFactor.setValue(c.scale);
    VEBodyView_DragFinishCB(n, nullptr);
    EXPECT_NEAR(box->radius, c.radius, 1e-6f);
    EXPECT_NEAR(box->length, c.length, 1e-6f);
  }
}

TEST_F(VEDragTest, AStaticDragMovesAndScalesTheStatic) {
  VEStatic* st = spc->static_els.New(1);
  st->shape = VEStatic::BOX;
  st->box.SetXYZ(1, 1, 1);
  st->pos.SetXYZ(2, 0, 0);
  st->UpdateAfterEdit();
  world->Init();
  v->Reset();
  v->BuildAll();
  frame->RenderFrame();
  auto* sv = ElementView<VEStaticView>(0, 0);
  T3VEStatic* n = sv->node_so();
  ASSERT_TRUE(n && n->getDragger());
  SoTransformBoxDragger* bd = n->getDragger()->dragger();
  bd->translation.setValue(0, 0.5f, 0);
  bd->scaleFactor.setValue(2, 1, 1);
  VEStaticView_DragFinishCB(n, nullptr);
  EXPECT_NEAR(st->pos.y, 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(st->box.x, 2.0f);
  EXPECT_FLOAT_EQ(st->box.y, 1.0f);
}

TEST_F(VEDragTest, WithoutInteractionModeThereAreNoDraggers) {
  win->viewer()->setInteractionModeOn(false);
  v->Reset();
  v->BuildAll();
  frame->RenderFrame();
  EXPECT_FALSE(ElementView<VEBodyView>(1, 1)->node_so()->getDragger());
}

TEST_F(VEDragTest, ThePanelMirrorsTheViewAndRendersPreviewsOnlyAfterAChange) {
  iViewPanelOfVEWorld* p = v->panel;
  ASSERT_TRUE(p);
  p->UpdatePanel();
  EXPECT_TRUE(p->chkDisplay->isChecked());
  EXPECT_TRUE(p->chkDragObjs->isChecked());
  EXPECT_TRUE(p->chkShowJoints->isChecked());
  EXPECT_EQ(p->fldDragSize->text(), "0.1");
  EXPECT_EQ(p->labcam1->text(), "Not Set");
  const QPixmap preview = p->labcam0->pixmap(Qt::ReturnByValue);
  ASSERT_FALSE(preview.isNull());
  EXPECT_EQ(preview.size(), QSize(64, 48));
  preview.toImage().save(QString::fromStdString(guitest::shot_dir + "/ve_panel_camera0.png"));
  // the box's dragger (its idle glyph colour) shows in the window, not in the camera's image
  ASSERT_TRUE(ElementView<VEBodyView>(1, 1)->node_so()->getDragger());
  const QImage pv = preview.toImage();
  int glyph = 0;
  for (int y = 0; y < pv.height(); ++y)
    for (int x = 0; x < pv.width(); ++x) glyph += Near(pv.pixel(x, y), 230, 64, 26, 30) ? 1 : 0;
  EXPECT_EQ(glyph, 0);
  QTest::qWait(50);
  win->grab().save(QString::fromStdString(guitest::shot_dir + "/ve_window_and_panel.png"));

  // a full rebuild of the view: one render per set camera, once the scene is whole
  int n0 = p->previews_rendered;
  v->setPreviewsStale(true);   // (as after an edit that asked for the rebuild)
  v->Reset();
  v->BuildAll();
  v->Render();
  EXPECT_EQ(p->previews_rendered, n0 + 1);
  // no change: no render; a step: one render per set camera
  n0 = p->previews_rendered;
  p->UpdatePanel();
  v->UpdatePanel();
  EXPECT_EQ(p->previews_rendered, n0);
  world->Step();
  EXPECT_EQ(p->previews_rendered, n0 + 1);
  VECamera* c1 = static_cast<VECamera*>(obj->bodies.New(1, VECamera::StatTypeDef()));
  c1->img_size.x = 0;   // an image of no size cannot be made
  world->camera_1 = c1;
  world->Init();
  taMsgCapture cap;
  world->Step();
  EXPECT_EQ(p->previews_rendered, n0 + 3);
  EXPECT_EQ(p->labcam1->text(), "Render Failed!");
  world->Step();
  EXPECT_EQ(CountMsgs(cap, "could not be rendered"), 1);   // said once, not on every step

  // the switches apply, the view is rebuilt without draggers
  p->chkDragObjs->click();
  p->fldDragSize->setText("0.25");
  p->Changed();
  p->Apply();
  EXPECT_FALSE(v->drag_objs);
  EXPECT_FLOAT_EQ(v->drag_size, 0.25f);
  EXPECT_EQ(p->fldDragSize->text(), "0.25");
  EXPECT_FALSE(ElementView<VEBodyView>(1, 1)->node_so()->getDragger());
  v->drag_size = 1e-5f;
  p->UpdatePanel();
  EXPECT_EQ(p->fldDragSize->text(), "1e-05");
  // a size that is not a number is refused and the old one kept
  p->fldDragSize->setText("big");
  p->Changed();
  p->Apply();
  EXPECT_FLOAT_EQ(v->drag_size, 1e-5f);
  EXPECT_TRUE(cap.Contains("is not a number"));
  // Display off: the previews stay as they were
  p->chkDisplay->click();
  p->Apply();
  EXPECT_FALSE(v->display_on);
  const int n1 = p->previews_rendered;
  world->Step();
  world->UpdateView();
  EXPECT_EQ(p->previews_rendered, n1);
}

}  // namespace

namespace {

// the same world in a window, framed by the window's own viewer
struct VEWindowViewTest : VEFirstViewTest {
  iT3Panel* win = nullptr;
  void SetUp() override {
    VEFirstViewTest::SetUp();
    taMisc::gui_no_win = false;
    win = new iT3Panel(frame);
    win->resize(1300, 560);   // a wide viewer, as the main window gives it
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    frame->RenderFrame();
    QTest::qWait(60);
  }
  void TearDown() override {
    delete win;
    VEFirstViewTest::TearDown();
  }
  static int FloorInRow(const QImage& img, int y) {
    int n = 0;
    for (int x = 0; x < img.width(); ++x) {
      const QRgb p = img.pixel(x, y);
      n += qGreen(p) > 80 && qRed(p) < 60 && qBlue(p) < 60;
    }
    return n;
  }
  QImage Shown(const char* shot) {
    QApplication::processEvents();
    QTest::qWait(40);
    QImage img = win->viewer()->renderArea()->grabFramebuffer();
    img.save(QString::fromStdString(guitest::shot_dir + "/" + shot));
    return img;
  }
};

TEST_F(VEWindowViewTest, ViewAllFramesTheBodiesOverTheFloorFromAnyCamera) {
  const QImage first = Shown("ve_window_first.png");
  const QSize sz = first.size();
  const int area = sz.width() * sz.height();
  Cover c = CoverOf(first);
  EXPECT_GT(c.ball, area / 400) << "the balls are too small to see";
  EXPECT_GT(c.floor, area / 5) << "the floor is not seen as an area";
  SbVec3f dir;
  frame->camera()->orientation.getValue().multVec(SbVec3f(0, 0, -1), dir);
  EXPECT_LT(dir[1], -0.2f) << "not looking down at the floor";
  // the floor recedes to a horizon inside the picture: it is no wall behind the balls
  EXPECT_EQ(FloorInRow(first, 2), 0) << "the floor reaches the top of the picture";
  // a drag that turns the camera away, then a zoom far out
  T3RenderArea* ra = win->viewer()->renderArea();
  win->viewer()->setInteractionModeOn(false);
  const QPoint mid(ra->width() / 2, ra->height() / 2);
  QTest::mousePress(ra, Qt::LeftButton, Qt::NoModifier, mid);
  for (int k = 1; k <= 10; ++k) {
    QMouseEvent mv(QEvent::MouseMove, mid + QPoint(18 * k, -14 * k), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ra, &mv);
  }
  QTest::mouseRelease(ra, Qt::LeftButton, Qt::NoModifier, mid + QPoint(180, -140));
  for (int k = 0; k < 12; ++k) {
    QWheelEvent wh(QPointF(mid), QPointF(ra->mapToGlobal(mid)), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(ra, &wh);
  }
  Shown("ve_window_moved.png");
  EXPECT_TRUE(frame->camera_set);
  // View All brings the bodies and the floor back, seen from above
  win->viewer()->viewAll();
  const QImage all = Shown("ve_window_view_all.png");
  Cover a = CoverOf(all);
  EXPECT_GT(a.ball, area / 400) << "View All does not frame the balls";
  EXPECT_GT(a.floor, area / 5) << "View All does not show the floor";
  frame->camera()->orientation.getValue().multVec(SbVec3f(0, 0, -1), dir);
  EXPECT_LT(dir[1], -0.2f) << "View All leaves the camera not looking down at the floor";
  EXPECT_EQ(FloorInRow(all, 2), 0) << "after View All the floor reaches the top of the picture";
  EXPECT_FALSE(frame->camera_set);
}

}  // namespace
