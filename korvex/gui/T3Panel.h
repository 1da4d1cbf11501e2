#pragma once
// T3Panel: a 3D frame: the views shown together in one scene (root_view's children), its
// colours, camera and image size. In the GUI it shows as a tab of the main window (iT3Panel,
// with the viewer widget); without one it still builds its scene and takes images
// offscreen (GetImage, SaveImageAs), so a batch run can leave pictures of its views.
// Frames live in their project's `viewers` (T3Panel::NewFrame).

#include "taDataView.h"
#include "T3DataViewRoot.h"
#include "DataView_List.h"
#include "taColor.h"
#include "taVector3f.h"
#include "taAxisAngle.h"
#include "iColor.h"
#include "taSmartRef.h"

#include <QImage>
#include <QSize>
#include <vector>

class SoCamera;
class SoSeparator;
class SoNode;
class iT3Panel;
class taProject;

class T3Panel : public taDataView {
 public:
  T3DataViewRoot root_view;   // the frame's views are its children
  taColor bg_color;           // background of the scene
  taColor text_color;         // text drawn by the views (captions, labels)
  bool ortho_camera;          // a flat (orthographic) camera: graphs and grids
  int image_width;            // size of images taken without a window (pixels)
  int image_height;
  // the camera (set when it was placed; else the scene is framed on each image)
  bool camera_set;
  taVector3f camera_pos;
  taAxisAngle camera_orient;
  float camera_focal;         // distance to the point the camera turns about
  float camera_height;        // orthographic: height of the view (scene units)

  // a new frame among prj's viewers (or among the frames of no project when prj is null)
  static T3Panel* NewFrame(taProject* prj, const taString& nm);
  // every frame of prj (or of no project)
  static DataView_List* FramesOf(taProject* prj);

  void AddView(T3DataView* v);
  void RemoveView(T3DataView* v);
  int ViewCount() const { return root_view.children.size; }
  T3DataView* View(int i) const { return root_view.children.SafeEl(i); }

  // builds the scene from the views (again) and redraws the window
  void RenderFrame();
  bool isFrame() const override { return true; }
  // every view redrawn (rebuilt when asked), then the frame
  void ScheduleRender(bool rebuild = false) override;
  // shows the frame in the main window (a tab) when there is a GUI; renders either way
  void ShowFrame();
  void ViewAll();   // frames the whole scene with the camera
  // each saved view bound to the object its data_path names (a view whose data is gone is
  // dropped, with a warning), built and rendered; shown as a tab in the GUI
  void RebuildAfterLoad() override;
  QSize framedSize() const { return framed_size_; }   // the window size of the last ViewAll
  // queues a redraw of v (the whole rebuild when asked), done once the GUI is idle or before
  // an image is taken
  void ScheduleUpdate(T3DataView* v, bool rebuild);
  // queues v's RenderValues (its values changed, its nodes did not); a redraw or a rebuild
  // queued for v takes it with it
  void ScheduleValues(T3DataView* v);
  void ProcessPending();
  bool hasPending() const { return !pending_.empty(); }

  // the scene as an image (w, h: 0 = the window's size, else image_width x image_height);
  // a null image after a report when no OpenGL context can be had
  QImage GetImage(int w = 0, int h = 0);
  // saves GetImage as a file (PNG for a name without a known extension)
  bool SaveImageAs(const taString& fname, int w = 0, int h = 0);
  // the window's Snapshot: the image size within w x h (the view's) whose proportions are the
  // framed scene's, so that the picture holds the scene and not the view's empty sides (w x h
  // when the camera was placed: the picture is what the window shows)
  QSize SnapshotSize(int w, int h);
  // a w x h image of the framed scene inside a margin of the background colour (as GetImage
  // when the camera was placed); null after a report, as GetImage
  QImage GetSnapshot(int w, int h);
  // bg_color, unless a view asks for its own (T3DataView::bgColor)
  iColor GetBgColor() const;
  iColor GetTextColor() const { return iColor(text_color); }

  iT3Panel* widget() const { return widget_; }
  void setWidget(iT3Panel* w);   // the window, or null when it goes
  SoSeparator* sceneRoot();      // camera, light, root_view's node (made on first use)
  SoCamera* camera();
  // the camera into the saved fields and back
  void SaveCamera();
  void RestoreCamera();

  TA_BASEFUNS_NOCOPY(T3Panel, taDataView);
 protected:
  void DataDestroying() override {}
  // colours, camera kind or the saved camera edited: every view is drawn again
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize();
  void Destroy();
  void MakeScene();
  // the camera on the whole scene for a w x h image (a flat camera: the scene's box fills it)
  void FrameScene(int w, int h);
  SoSeparator* scene_ = nullptr;
  SoCamera* camera_ = nullptr;
  SoNode* light_ = nullptr;   // the head light
  iT3Panel* widget_ = nullptr;
  struct Pending { taSmartRef v; bool rebuild; bool values_only; };   // clears when the view goes
  std::vector<Pending> pending_;
  bool framed_ = false;
  QSize framed_size_;
  bool looked_ = false;   // the camera took a view's way of looking, was placed or restored
};
