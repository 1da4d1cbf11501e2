/*
 * Keeps a 3D scene in step with a virtual world and renders the world's cameras into images.
 * BuildAll makes the tree of child views; Render_pre then makes the world node with its lights and
 * textures, and Render_impl refreshes shadows, cameras and lights on it. A counter raised while
 * the tree is refreshed holds the panel's previews back until the refresh is done, and a stale
 * mark tells the panel that they need rendering. Camera images come from a separate offscreen
 * renderer that draws the same scene with one camera switched in and the draggers hidden.
 */
#include "VEWorldView.h"
#include "VEBodyView.h"
#include "VEJointView.h"
#include "VEObjectView.h"
#include "VESpaceView.h"
#include "VEStaticView.h"
#include "VEObjCarouselView.h"
#include "iViewPanelOfVEWorld.h"
#include "T3VEBody.h"
#include "T3VEObject.h"
#include "T3VESpace.h"
#include "T3VEWorld.h"

#include "NewViewHelper.h"
#include "SoOffscreenRendererQt.h"
#include "T3ExaminerViewer.h"
#include "T3Misc.h"
#include "T3Offscreen.h"
#include "T3Panel.h"
#include "iT3Panel.h"
#include "taMisc.h"
#include "VEWorld.h"
#include "VECamera.h"
#include "VELight.h"
#include "VETexture.h"

#include <Inventor/SbBox3f.h>
#include <Inventor/SbLinear.h>
#include <Inventor/SoPath.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/annex/FXViz/nodes/SoShadowGroup.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoTexture2.h>
#include <Inventor/nodes/SoTexture2Transform.h>
#include <Inventor/VRMLnodes/SoVRMLImageTexture.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {
// Views are found through the world's signal links, so no separate list of views is kept; a world
// without links has no view.
VEWorldView* FirstViewOf(VEWorld* wld) {
  if (!wld || !wld->sig_link()) return nullptr;
  taSigLinkItr itr;
  return itr.NextEl<VEWorldView>(wld->sig_link());
}

taString CamNo(int camera) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d", camera);
  return buf;
}

// the hooks through which the world reaches its views
struct InstallHooks {
  // The constructor of a static object fills the hooks, so they are set when this code is loaded
  // and nobody has to call an install function.
  InstallHooks() {
    // fr is the lambda's own copy: a frame that New picks or makes does not come back to the
    // caller through it.
    VEWorld::view_hooks.new_view = [](VEWorld* w, T3Panel* fr) { return VEWorldView::New(w, fr); };
    VEWorld::view_hooks.find_view = &FirstViewOf;
    VEWorld::view_hooks.update_view = [](VEWorldView* v) { v->UpdateDisplay(false); };
    VEWorld::view_hooks.camera_image = [](VEWorldView* v, int cam) { return v->GetCameraImage(cam); };
    // Before the first render there is no world node, and the caller gets null.
    VEWorld::view_hooks.light_group = [](VEWorldView* v) -> SoGroup* {
      return v->node_so() ? v->node_so()->getLightGroup() : nullptr;
    };
    VEWorld::view_hooks.texture_switch = [](VEWorldView* v, bool xf) -> SoSwitch* {
      T3VEWorld* n = v->node_so();
      return n ? (xf ? n->getTextureXformSwitch() : n->getTextureSwitch()) : nullptr;
    };
    // the world's view operations name the view's type, which the model library does not know
    VEWorld::StatTypeDef()->AddFillFun([](TypeDef* td) {
      TypeReg<VEWorld> reg(td);
      reg.Method(&VEWorld::NewView, "NewView", "BUTTON NULL_OK NULL_TEXT_0_NewFrame CAT_Display",
                 "make a new viewer of this world (NULL=use existing empty frame if any, else make new frame)",
                 {"frame"}, {"NULL"});
      reg.Method(&VEWorld::FindView, "FindView", "CAT_Display", "find first existing viewer of this world (if it exists)");
    });
  }
} install_hooks;
}  // namespace

// Coin must know a node class before the first node of it is made, so Render_pre calls this ahead
// of making the world node. The static flag lets the class registrations run once per process,
// however many views there are.
void VEWorldView::InitNodeClasses() {
  T3Misc::InitCoin();
  static bool done = false;
  if (done) return;
  done = true;
  SoShadowGroup::init();
  T3VEWorld::initClass();
  T3VEObject::initClass();
  T3VESpace::initClass();
  T3VEBody::initClass();
  T3VEJoint::initClass();
  T3VEStatic::initClass();
}

void VEWorldView::Initialize() {
  data_base = VEWorld::StatTypeDef();
  display_on = true;
  drag_objs = true;
  drag_size = 0.1f;
  show_joints = true;
}

void VEWorldView::Destroy() {
  // CutLinks deletes the renderer too; both set the pointer to null, so whichever comes second
  // deletes nothing.
  delete cam_renderer;
  cam_renderer = nullptr;
}

void VEWorldView::Copy_(const VEWorldView& cp) {
  display_on = cp.display_on;
  drag_objs = cp.drag_objs;
  drag_size = cp.drag_size;
}

VEWorld* VEWorldView::World() const { return static_cast<VEWorld*>(m_data); }
T3VEWorld* VEWorldView::node_so() const { return static_cast<T3VEWorld*>(node_so_); }

// frame is a reference because the helper may put another frame into it, and that one receives the
// view. The world is set before UpdateName and BuildAll, since both read it. Returns null when the
// helper has no valid frame to offer.
VEWorldView* VEWorldView::New(VEWorld* world, T3Panel*& frame) {
  NewViewHelper nvh(frame, world, "world");
  if (!nvh.isValid()) return nullptr;
  auto* v = new VEWorldView;
  frame->AddView(v);
  v->SetWorld(world);
  v->UpdateName();
  v->BuildAll();
  nvh.showFrame();
  return v;
}

taString VEWorldView::caption() const {
  VEWorld* w = World();
  return w ? w->GetDisplayName() : taString("(no world)");
}

// Setting the same world again does nothing, and null unbinds the view. The child views are not
// built here: New calls BuildAll afterwards.
void VEWorldView::SetWorld(VEWorld* world) {
  if (world == World()) return;
  if (!world) {
    Unbind();
    return;
  }
  SetData(world);
  if (panel) UpdatePanel();
}

void VEWorldView::UpdateName() {
  VEWorld* w = World();
  if (w) {
    // A name that already holds the world's name is kept: for a world "arena", "my_arena" stays
    // while "view1" becomes "arena_View".
    if (!name.contains(w->name)) SetName(w->name + "_View");
  } else if (name.empty()) {
    SetName("no_world");
  }
}

bool VEWorldView::isVisible() const { return taMisc::gui_active; }
bool VEWorldView::ignoreSigEmit() const { return !taMisc::gui_active; }

// Starts from an empty list of children, so calling it again does not double them; without a world
// the view stays empty. Each child gets its data and its place under this view before it builds
// its own children.
void VEWorldView::BuildAll() {
  Reset();
  children.Reset();
  VEWorld* w = World();
  if (!w) return;
  for (int i = 0; i < w->spaces.leaves; ++i) {
    VESpace* sp = w->spaces.Leaf(i);
    auto* sv = new VESpaceView;
    sv->SetSpace(sp);
    AddChildView(sv);
    sv->BuildAll();
  }
  for (int i = 0; i < w->objects.leaves; ++i) {
    VEObject* ob = w->objects.Leaf(i);
    auto* ov = new VEObjectView;
    ov->SetObject(ob);
    AddChildView(ov);
    ov->BuildAll();
  }
  BuildAnnotations();
}

// False means there is nothing to frame by: no scene, no world, or no element with an extent other
// than planes. box is then left untouched.
bool VEWorldView::frameBox(SbBox3f& box) {
  T3VEWorld* wn = node_so();
  if (!wn || !World()) return false;
  // each element's box in the frame's coordinates: along its path from the world node, so
  // the world's and the objects' transforms count
  SoGetBoundingBoxAction ba(SbViewportRegion(100, 100));
  auto box_of = [&](SoNode* n) {
    SoSearchAction sa;
    sa.setNode(n);
    sa.setInterest(SoSearchAction::FIRST);
    sa.apply(wn);
    SoPath* p = sa.getPath();
    // An element the search does not reach gives a default box, which is empty and is skipped by
    // the loop below.
    if (!p) return SbBox3f();
    ba.apply(p);   // the path starts at the world node
    return ba.getBoundingBox();
  };
  SbBox3f things;
  std::vector<SbBox3f> planes;
  for (T3DataView* par : children) {
    auto* pv = dynamic_cast<T3DataViewPar*>(par);
    if (!pv) continue;
    for (T3DataView* el : pv->children) {
      if (!el->node_so()) continue;
      const SbBox3f b = box_of(el->node_so());
      if (b.isEmpty()) continue;
      auto* sv = dynamic_cast<VEStaticView*>(el);
      if (sv && sv->Static() && sv->Static()->shape == VEStatic::PLANE) planes.push_back(b);
      else things.extendBy(b);
    }
  }
  if (things.isEmpty()) return false;   // planes alone: their extent is all there is
  // a plane reaches the box across its thin side only: the floor under the things
  SbVec3f lo = things.getMin(), hi = things.getMax();
  for (const SbBox3f& pb : planes) {
    float sz[3];
    pb.getSize(sz[0], sz[1], sz[2]);
    // k is the axis on which the slab is thinnest. A floor of 100 x 0.01 x 100 gives k = 1, so
    // with things from y = 0.3 to 2 and the slab from -0.005 to 0.005 the box becomes -0.005 to 2
    // in y, and its x and z stay as they were.
    const int k = sz[0] <= sz[1] ? (sz[0] <= sz[2] ? 0 : 2) : (sz[1] <= sz[2] ? 1 : 2);
    lo[k] = std::min(lo[k], pb.getMin()[k]);
    hi[k] = std::max(hi[k], pb.getMax()[k]);
  }
  box.setBounds(lo, hi);
  return true;
}

bool VEWorldView::frameLook(SbRotation& orient) const {
  VEWorld* w = World();
  if (!w) return false;
  // up is against gravity (+y without gravity); looking level along -z, or along +y when up
  // is the z axis, tilted down a little
  SbVec3f up(-w->gravity.x, -w->gravity.y, -w->gravity.z);
  // Without this, zero gravity would leave a vector of no length to normalize.
  if (up.length() < 1e-6f) up.setValue(0, 1, 0);
  up.normalize();
  // Takes the part of -z that is level, that is, across up. With gravity (0, 0, -9.81) up is +z
  // and nothing of -z is left, so the next line takes +y. The limit of 0.1 also catches an up that
  // is nearly along z, where the remainder would be too short to give a steady direction.
  SbVec3f fwd = SbVec3f(0, 0, -1) - up * up.dot(SbVec3f(0, 0, -1));
  if (fwd.length() < 0.1f) fwd = SbVec3f(0, 1, 0) - up * up.dot(SbVec3f(0, 1, 0));
  fwd.normalize();
  // tilted less than half the camera's 45 degree field: the floor recedes to a horizon in the
  // upper part of the picture (tilted more, a floor plane filled all behind the bodies as a
  // wall)
  const float tilt = 15.0f * (float)M_PI / 180.0f;
  // With up = +y, fwd is -z and dir becomes about (0, -0.26, -0.97).
  SbVec3f dir = fwd * std::cos(tilt) - up * std::sin(tilt);
  dir.normalize();
  SbVec3f right = dir.cross(up);
  // dir is tilted against up, so their cross product is only cos 15 degrees (0.97) long and has to
  // be normalized. right and dir are then unit vectors at right angles, and cam_up needs no
  // scaling.
  right.normalize();
  const SbVec3f cam_up = right.cross(dir);
  // the camera's x, y and z axes (it looks along its -z) as the rows
  const SbMatrix m(right[0], right[1], right[2], 0, cam_up[0], cam_up[1], cam_up[2], 0, -dir[0], -dir[1], -dir[2], 0, 0, 0, 0, 1);
  orient = SbRotation(m);
  return true;
}

void VEWorldView::Render_pre() {
  // without a GUI there is no scene (a batch run that wants camera images runs in
  // no-window mode)
  if (!taMisc::gui_active) return;
  InitNodeClasses();
  ++in_render_;   // the previews wait for the whole new scene
  InitPanel();
  --in_render_;
  // Textures are read at once: with delayed loading a single offscreen image could be taken before
  // they are there.
  SoVRMLImageTexture::setDelayFetchURL(false);
  // The world node has to exist before the next two calls, which fill its groups, and before the
  // elements render: a static's view makes no node while this one is missing.
  setNode(new T3VEWorld(this));
  CreateLights();
  CreateTextures();
  inherited::Render_pre();
}

// light_1 is looked at only when light_0 is set. SetupLights later finds the lights by their place
// in this group: child 0 for light_0, child 1 for light_1.
void VEWorldView::CreateLights() {
  VEWorld* w = World();
  T3VEWorld* n = node_so();
  if (!w || !n) return;
  SoGroup* grp = n->getLightGroup();
  grp->removeAllChildren();
  if (VELight* l0 = w->light_0.ptr()) {
    if (SoLight* l = l0->CreateLight()) grp->addChild(l);
    if (VELight* l1 = w->light_1.ptr())
      if (SoLight* l = l1->CreateLight()) grp->addChild(l);
  }
}

void VEWorldView::CreateTextures() {
  VEWorld* w = World();
  T3VEWorld* n = node_so();
  if (!w || !n) return;
  SoSwitch* ts = n->getTextureSwitch();
  SoSwitch* xs = n->getTextureXformSwitch();
  ts->removeAllChildren();
  xs->removeAllChildren();
  // A texture and its transform get the same index in both switches, namely the texture's place in
  // the world's list. A node added to one switch alone would pair the later textures with the
  // wrong transforms.
  for (int i = 0; i < w->textures.size; ++i) {
    VETexture* t = w->textures.FastEl(i);
    auto* tex = new SoTexture2;
    t->SetTexture(tex);
    ts->addChild(tex);
    auto* xf = new SoTexture2Transform;
    t->SetTransform(xf);
    xs->addChild(xf);
  }
}

void VEWorldView::Render_impl() {
  inherited::Render_impl();
  VEWorld* w = World();
  T3VEWorld* n = node_so();
  if (n && w) {
    const VEShadowParams& s = w->shadows;
    n->setShadows(s.on, s.precision, s.quality, s.smoothing, s.near_radius, s.far_radius, s.threshold, s.epsilon);
  }
  SetupCameras();
  SetupLights();
  // Steps and edits come through here, so the previews count as old even if no element reports a
  // change.
  previews_stale_ = true;
}

// While the counter is above zero, elements only mark the previews stale and the panel renders
// none, so a world of 50 bodies does not lead to 50 rounds of previews. It is a count and not a
// flag, so that a refresh inside another one does not end the outer one early. The panel update
// must come after the decrement, or it would again stop short of the previews.
void VEWorldView::DoActionChildren_impl(int acts) {
  ++in_render_;
  inherited::DoActionChildren_impl(acts);
  --in_render_;
  // the panel's previews once the whole tree shows the world
  if ((acts & RENDER_IMPL) && panel_after_render_) UpdatePanel();
}

// A camera refreshed on its own updates the panel right away. Any other element just leaves the
// mark, and the previews follow with the next panel update.
void VEWorldView::ElementChanged(bool is_camera) {
  previews_stale_ = true;
  if (in_render_ == 0 && is_camera) UpdatePanel();
}

void VEWorldView::ShowDraggers(bool on) {
  // Elements sit two levels down, under the views of spaces and objects. One without a node fails
  // both casts and is passed over.
  for (T3DataView* par : children) {
    auto* pv = dynamic_cast<T3DataViewPar*>(par);
    if (!pv) continue;
    for (T3DataView* el : pv->children) {
      if (auto* b = dynamic_cast<T3VEBody*>(el->node_so())) b->setDraggerShown(on);
      else if (auto* s = dynamic_cast<T3VEStatic*>(el->node_so())) s->setDraggerShown(on);
    }
  }
}

// The children of the switch go by index: child 0 is camera_0 and child 1 is camera_1, as
// GetCameraImage expects. Without camera_0 the switch is emptied even if camera_1 is set, and
// asking for camera 1 then ends in the "cam_switch not avail" warning. A camera node is configured
// here only when it is made; GetCameraImage configures it again before each image.
void VEWorldView::SetupCameras() {
  VEWorld* w = World();
  T3VEWorld* n = node_so();
  if (!w || !n) return;
  SoSwitch* sw = n->getCameraSwitch();
  VECamera* c0 = w->camera_0.ptr();
  VECamera* c1 = w->camera_1.ptr();
  if (!c0) {
    sw->removeAllChildren();
    n->setCamLightOn(false);
    return;
  }
  if (sw->getNumChildren() == 0) {
    auto* cam = new SoPerspectiveCamera;
    c0->ConfigCamera(cam);
    sw->addChild(cam);
  }
  if (c1 && sw->getNumChildren() == 1) {
    auto* cam = new SoPerspectiveCamera;
    c1->ConfigCamera(cam);
    sw->addChild(cam);
  }
  // The scene has one camera light, and camera_0 comes first: camera_1's light is used only while
  // camera_0's is off.
  VECamera* lit = c0->light.on ? c0 : (c1 && c1->light.on ? c1 : nullptr);
  if (!lit) {
    n->setCamLightOn(false);
    return;
  }
  n->setCamLightOn(true);
  n->setCamLightDir(lit->dir_norm.x, lit->dir_norm.y, lit->dir_norm.z);
  SoDirectionalLight* cl = n->getCamLight();
  cl->intensity = lit->light.intensity;
  cl->color.setValue(lit->light.color.r, lit->light.color.g, lit->light.color.b);
}

void VEWorldView::SetupLights() {
  VEWorld* w = World();
  T3VEWorld* n = node_so();
  if (!w || !n) return;
  SoGroup* grp = n->getLightGroup();
  if (grp->getNumChildren() > 0 && w->light_0.ptr()) {
    // The group is filled in CreateLights, not here, so the node's type is checked before the
    // cast.
    if (grp->getChild(0)->isOfType(SoLight::getClassTypeId()))
      w->light_0->ConfigLight(static_cast<SoLight*>(grp->getChild(0)));
    if (w->light_1.ptr() && grp->getNumChildren() > 1 && grp->getChild(1)->isOfType(SoLight::getClassTypeId()))
      w->light_1->ConfigLight(static_cast<SoLight*>(grp->getChild(1)));
  }
  if (!w->sun_light.on) {
    n->setSunLightOn(false);
    return;
  }
  n->setSunLightOn(true);
  // The sun shines along -y whatever the direction of the world's gravity.
  n->setSunLightDir(0.0f, -1.0f, 0.0f);
  SoDirectionalLight* sl = n->getSunLight();
  sl->intensity = w->sun_light.intensity;
  sl->color.setValue(w->sun_light.color.r, w->sun_light.color.g, w->sun_light.color.b);
}

void VEWorldView::InitDisplay(bool init_panel) {
  if (!init_panel) return;
  InitPanel();
  UpdatePanel();
}

void VEWorldView::UpdateDisplay(bool update_panel) {
  // DoActions has no argument for this wish, so it travels in a member that DoActionChildren_impl
  // reads at the end of the refresh. It is set back to true afterwards, so renders started
  // elsewhere do update the panel.
  panel_after_render_ = update_panel;
  DoActions(RENDER_IMPL);   // the world, then every element
  panel_after_render_ = true;
  if (T3ExaminerViewer* vw = GetViewer()) vw->updateScene();
}

void VEWorldView::InitPanel() {
  if (panel) panel->InitPanel();
}

void VEWorldView::UpdatePanel() {
  if (panel) panel->UpdatePanel();
}

void VEWorldView::SigRecvUpdateView_impl() {
  // display_on holds back only this signal path: a direct call of UpdateDisplay, such as the
  // world's update_view hook makes, refreshes the view all the same.
  if (display_on) UpdateDisplay(true);
}

void VEWorldView::SigRecvUpdateAfterEdit_impl() {
  UpdateName();
  inherited::SigRecvUpdateAfterEdit_impl();
}

void VEWorldView::OnWindowBind_impl(iT3Panel* vw) {
  // A view that still has its panel keeps it when it is bound again, so neither the panel nor the
  // connection below is made twice.
  if (!vw || panel) return;
  panel = new iViewPanelOfVEWorld(this);
  panel->InitPanel();
  vw->RegisterPanel(panel);
  if (T3ExaminerViewer* ev = vw->viewer()) {
    // draggers are there only in interact mode: made again when it changes
    QObject::connect(ev, &T3ExaminerViewer::interactionModeChanged, panel.data(), [this](bool) {
      if (drag_objs) ScheduleRender(true);
    });
  }
}

void VEWorldView::CutLinks() {
  inherited::CutLinks();
  delete cam_renderer;
  cam_renderer = nullptr;
}

void VEWorldView::Dump_Load_post() {
  inherited::Dump_Load_post();
  // an undo puts the saved values back into a view that keeps its scene
  if (taMisc::is_undo_loading) return;
  UpdateName();
  if (World()) BuildAll();
}

// Each failure returns a null image, which callers test with isNull. The checks run from the world
// through the scene, the camera and its switch to the size, and the scene is changed only after
// all of them have passed.
QImage VEWorldView::GetCameraImage(int camera) {
  QImage img;
  VEWorld* w = World();
  if (!w) return img;
  // In no-window mode the first image builds the scene, even if a node is there already;
  // offscreen_built spares later images that work.
  if (taMisc::gui_no_win && (!node_so_ || !offscreen_built)) {
    taMisc::Info("GetCameraImage", CamNo(camera), "offscreen building");
    Render();
    offscreen_built = true;
  }
  if (!node_so_) {
    // This is reported only when no GUI is active. With one, a view that has not been rendered yet
    // just gives a null image.
    TestError(!taMisc::gui_active, "GetCameraImage", "no node_so for VEworld view -- need to run with no_win, not nogui!");
    return img;
  }
  VECamera* cam = nullptr;
  if (camera == 0) {
    cam = w->camera_0.ptr();
    if (TestError(!cam, "GetCameraImage", "camera_0 not set -- cannot be rendered!")) return img;
  } else if (camera == 1) {
    cam = w->camera_1.ptr();
    if (TestError(!cam, "GetCameraImage", "camera_1 not set -- cannot be rendered!")) return img;
  } else {
    TestError(true, "GetCameraImage", "only 2 cameras (0 or 1) supported!");
    return img;
  }
  SoSwitch* sw = node_so()->getCameraSwitch();
  if (TestWarning(sw->getNumChildren() <= camera, "GetCameraImage", "cam_switch not avail")) return img;
  // a size OpenGL cannot render (or a viewport's short cannot hold) is a failure with its
  // reason, before it is cut to a short
  taString why;
  if (!T3Offscreen::CheckSize(cam->img_size.x, cam->img_size.y, why)) {
    // camera is known to be 0 or 1 here, so it can index render_failed_. The reason is given on
    // the first failure and not repeated until an image succeeds.
    TestError(!render_failed_[camera], "GetCameraImage", "the camera image could not be rendered:", why);
    render_failed_[camera] = true;
    return img;
  }
  const SbViewportRegion region((short)cam->img_size.x, (short)cam->img_size.y);
  if (!cam_renderer) {
    taMisc::Info("GetCameraImage", CamNo(camera), "cam_renderer building");
    cam_renderer = new SoOffscreenRendererQt(region);
    cam_renderer->getGLRenderAction()->setSmoothing(true);
    cam_renderer->getGLRenderAction()->setTransparencyType(SoGLRenderAction::BLEND);
  } else if (cam_renderer->getViewportRegion().getViewportSizePixels() != region.getViewportSizePixels()) {
    // each renderer keeps its own size: a second view has its own
    taMisc::Info("GetCameraImage", CamNo(camera), "new image size");
    cam_renderer->setViewportRegion(region);
  }
  cam_renderer->setBackgroundColor(SbColor(w->bg_color.r, w->bg_color.g, w->bg_color.b));
  // Outside this render no camera of the switch is active, so that the world's cameras do not take
  // over from the viewer's own. The choice and the draggers are put back before the result is
  // looked at, so a failed render leaves the scene as it was.
  sw->whichChild = camera;
  // The camera may have moved or changed since its node was made, so its settings are written
  // again for each image.
  cam->ConfigCamera(static_cast<SoPerspectiveCamera*>(sw->getChild(camera)));
  ShowDraggers(false);   // the user's handles are no part of what the camera sees
  const bool ok = cam_renderer->render(node_so_);
  ShowDraggers(true);
  sw->whichChild = SO_SWITCH_NONE;
  if (!ok) {
    // said once until a render works again: a program or the panel asks on every step
    TestError(!render_failed_[camera], "GetCameraImage", "the camera image could not be rendered:", cam_renderer->lastError());
    render_failed_[camera] = true;
    return img;
  }
  // A success clears the mark, so the next failure is reported again.
  render_failed_[camera] = false;
  img = cam_renderer->getImage();
  // The scene is rendered in colour either way; for a camera without color_cam the finished image
  // is cut down to 8 bit gray.
  if (!cam->color_cam) img = img.convertToFormat(QImage::Format_Grayscale8);
  return img;
}

TA_TYPE_REG(VEWorldView, T3DataViewMain, "a virtual environment world viewer", "CAT_Display DUMP_LOAD_POST") {
  reg.Member(&VEWorldView::display_on, "display_on", "DEF_true", "'true' if display should be updated");
  reg.Member(&VEWorldView::drag_objs, "drag_objs", "", "allow user to drag/rotate/rescale objects");
  reg.Member(&VEWorldView::drag_size, "drag_size", "", "size of the dragger controls");
  reg.Member(&VEWorldView::show_joints, "show_joints", "", "show a visual representation of the joints");
  // New takes the frame by reference, which a registered call cannot pass, so the lambda hands
  // over its own copy; the plus sign turns the lambda into a plain function pointer.
  reg.StaticMethod(+[](VEWorld* world, T3Panel* frame) { return VEWorldView::New(world, frame); }, "New", "", "a new view of world in frame (a new frame when null)", {"world", "frame"});
  reg.Method(&VEWorldView::BuildAll, "BuildAll", "", "makes the child views of the spaces and objects");
  reg.Method(&VEWorldView::caption, "caption", "", "the world's display name");
  reg.Method(&VEWorldView::World, "World", "", "the world shown");
  reg.Method(&VEWorldView::SetWorld, "SetWorld", "", "shows this world (null: none)", {"world"});
  reg.Method(&VEWorldView::InitDisplay, "InitDisplay", "", "sets up the panel", {"init_panel"}, {"true"});
  reg.Method(&VEWorldView::UpdateDisplay, "UpdateDisplay", "", "refreshes the view from the world (and its panel)", {"update_panel"}, {"true"});
  reg.Method(&VEWorldView::InitPanel, "InitPanel", "", "lays out the panel");
  reg.Method(&VEWorldView::UpdatePanel, "UpdatePanel", "", "refreshes the panel from the view");
  reg.Method(&VEWorldView::SetupCameras, "SetupCameras", "", "the scene's cameras from the world's camera_0 and camera_1");
  reg.Method(&VEWorldView::CreateLights, "CreateLights", "", "the scene's lights for the world's light_0 and light_1");
  reg.Method(&VEWorldView::CreateTextures, "CreateTextures", "", "the scene's shared texture nodes, one per texture");
  reg.Method(&VEWorldView::SetupLights, "SetupLights", "", "the scene's lights and sun light from the world");
  reg.Method(&VEWorldView::isVisible, "isVisible", "", "a GUI runs");
  reg.Method(&VEWorldView::UpdateName, "UpdateName", "", "names the view after its world");
  reg.Method(&VEWorldView::ignoreSigEmit, "ignoreSigEmit", "", "without a GUI the view ignores change signals");
}
