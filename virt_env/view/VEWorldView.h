#pragma once
// VEWorldView: a virtual world in a 3D frame. It owns the world's scene node (T3VEWorld:
// cameras, lights, shared textures, shadows), one child view per space and per object, and
// the control panel. It also renders the world's two cameras offscreen into images, at each
// camera's img_size, through its own renderer (made on the first image and kept; its size
// changes only when a camera asks for another). In no-window mode the first camera image
// builds the scene; without any GUI there is no scene and no image.
//
// The panel's camera previews are rendered again only when something drawn changed: the
// world after a step or an edit, an element, a camera (previewsStale).
//
// Its frame frames the world's bodies and its statics other than planes, down to the level
// of the planes (a floor under them, not 100 m to fit), seen from a little above against
// gravity; a camera placed in the frame (by the user, a script or a saved project) keeps its
// place.

#include "T3DataViewMain.h"
#include "taString.h"

#include <QImage>
#include <QPointer>

class T3Panel;
class T3VEWorld;
class VEWorld;
class iT3Panel;
class iViewPanelOfVEWorld;
class SoOffscreenRendererQt;

class VEWorldView : public T3DataViewMain {
 public:
  bool display_on;     // re-render on the world's updates only while true
  bool drag_objs;      // bodies and statics get draggers
  float drag_size;     // size of the draggers
  bool show_joints;    // joints are drawn
  QPointer<iViewPanelOfVEWorld> panel;   // weak: null once the panel is gone
  SoOffscreenRendererQt* cam_renderer = nullptr;
  bool offscreen_built = false;

  static VEWorldView* New(VEWorld* world, T3Panel*& frame);
  static void InitNodeClasses();   // the scene-node types (once; before any node is made)
  VEWorld* World() const;
  T3VEWorld* node_so() const;

  virtual taString caption() const;
  virtual void SetWorld(VEWorld* world);
  virtual void InitDisplay(bool init_panel = true);
  virtual void UpdateDisplay(bool update_panel = true);
  virtual void InitPanel();
  virtual void UpdatePanel();
  virtual void SetupCameras();
  virtual void CreateLights();
  virtual void CreateTextures();
  virtual void SetupLights();
  virtual QImage GetCameraImage(int camera);
  virtual void UpdateName();

  // the previews show an older scene than the view's (set by every refresh of the world or
  // an element, cleared when the panel renders them)
  bool previewsStale() const { return previews_stale_; }
  void setPreviewsStale(bool on = true) { previews_stale_ = on; }
  bool rendering() const { return in_render_ > 0; }   // inside a refresh of the whole tree
  // an element's refresh outside a refresh of the whole view: the panel follows at once
  void ElementChanged(bool is_camera);
  // the draggers of bodies and statics drawn, or left out (camera images)
  void ShowDraggers(bool on);

  void BuildAll() override;
  bool frameBox(SbBox3f& box) override;
  bool frameLook(SbRotation& orient) const override;
  bool isVisible() const override;
  bool ignoreSigEmit() const override;
  void CutLinks() override;
  void Dump_Load_post() override;

  TA_BASEFUNS(VEWorldView, T3DataViewMain);
 public:
  void Copy_(const VEWorldView& cp);
 protected:
  void Render_pre() override;
  void Render_impl() override;
  void DoActionChildren_impl(int acts) override;
  void OnWindowBind_impl(iT3Panel* vw) override;
  void SigRecvUpdateAfterEdit_impl() override;
  void SigRecvUpdateView_impl() override;
 private:
  void Initialize();
  void Destroy();
  bool previews_stale_ = true;
  int in_render_ = 0;           // inside a refresh of the whole tree
  bool panel_after_render_ = true;
  bool render_failed_[2] = {};  // the camera's last render failed (and was reported)
};
