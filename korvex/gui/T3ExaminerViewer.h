#pragma once
// T3ExaminerViewer: the 3D viewer of a frame: the render area, a column of buttons
// (interact / view mode, view all, seek, snapshot) and a row of dynamic buttons that views
// add for their own uses. In view mode the mouse moves the camera: left drag turns the
// scene about the focal point, middle drag (or shift + left) pans, the wheel (or right drag)
// zooms. In interact mode a left click picks: the view whose node was hit is reported
// (viewPicked). Seek: the next click moves the focal point to the point hit.

#include <QMetaType>
#include <QWidget>

#include <vector>

class QAbstractButton;
class QKeyEvent;
class QToolButton;
class SbViewportRegion;
class SoCamera;
class SoNode;
class SoSeparator;
#include "T3DataView.h"
#include "taSmartRef.h"
class T3Panel;
class T3RenderArea;

class T3ExaminerViewer : public QWidget {
  Q_OBJECT
 public:
  T3ExaminerViewer(T3Panel* frame, QWidget* parent = nullptr);
  T3Panel* frame() const { return frame_; }
  void setFrame(T3Panel* f) { frame_ = f; }   // null: the frame is gone
  T3RenderArea* renderArea() const { return area_; }
  QSize renderSize() const;
  SoSeparator* getSceneGraph() const;
  SoCamera* getCamera() const;
  SbViewportRegion getViewportRegion() const;

  bool interactionModeOn() const { return interact_; }
  void setInteractionModeOn(bool on);
  void viewAll();
  // the Snapshot button: one box for the file (a new name in the folder last used proposed)
  // and the size (the view's, fitted to the framed scene), then the image written and said
  // in the messages; false when cancelled or not written (reported)
  bool snapshot();
  // the file the box proposes for an image of the frame: its name in the folder last used,
  // numbered past the files there
  QString snapshotProposal() const;
  void setSeekMode(bool on) { seek_ = on; }
  bool seekMode() const { return seek_; }
  // the view whose node is under the widget point p (render area coordinates), or null;
  // reports it (viewPicked) when asked
  T3DataView* pickAt(const QPoint& p, bool notify = true);
  // moves the focal point to the scene point under p; false when nothing is there
  bool seekTo(const QPoint& p);
  // the view the last pick found (null after a pick of nothing, or when it went)
  T3DataView* curItem() const { return static_cast<T3DataView*>(cur_item_.ptr()); }

  // a checkable button in the bottom row; the index comes back in dynbuttonActivated
  int addDynButton(const QString& label, const QString& tooltip);
  QAbstractButton* getDynButton(int i) const;
  int dynButtonCount() const { return (int)dyn_.size(); }
  // mutex: the other dynamic buttons are unchecked when this one is checked
  void setDynButtonChecked(int i, bool on, bool mutex = true);

  // camera moves from the render area (pixels), then the frame keeps the camera
  void rotateBy(float dx, float dy);
  void panBy(float dx, float dy);
  void zoomBy(float factor);
  void cameraMoved();
  void updateScene();   // redraw
  void drawPutOff();    // a redraw put off during a run is done now
  // points the head light of a frame's scene along its camera
  static void UpdateHeadlight(SoSeparator* scene);

 signals:
  void viewPicked(T3DataView* view);
  void dynbuttonActivated(int i);
  void unTrappedKeyPressEvent(QKeyEvent* e);
  // a click in interact mode, before the pick: a view that handles it (handled = true)
  // takes the click, and no pick follows
  void interactClick(const QPoint& p, bool& handled);
  void interactionModeChanged(bool on);

 private:
  friend class T3RenderArea;
  T3Panel* frame_;
  T3RenderArea* area_;
  class QTimer* redraw_;   // a redraw put off during a run
  QToolButton* interact_but_;
  QToolButton* view_but_;
  class QHBoxLayout* dyn_lay_;
  class QScrollArea* dyn_scroll_;
  std::vector<QAbstractButton*> dyn_;
  taSmartRef cur_item_;
  bool interact_ = false;
  bool seek_ = false;
};

Q_DECLARE_METATYPE(T3DataView*)
