#pragma once
// T3RenderArea: the 3D picture of the viewer: it draws the frame's scene with Coin's render
// action and turns mouse input into camera moves (or picks, in interact mode) for its
// T3ExaminerViewer. In interact mode a press goes to the scene first: when a dragger takes
// it, the drag that follows is the dragger's, not a click.
// The scene is rendered in the shared offscreen context (T3Offscreen) into this area's own
// frame buffer, read back and painted as an image: a plain widget, so that the window is
// painted and flushed as raster, a frame only where the area is. (An OpenGL widget makes
// Qt compose the whole top-level window through OpenGL on every update, which on a
// software renderer costs more than the scene itself.)

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <memory>

class QOpenGLFramebufferObject;
class SoEvent;
class SoHandleEventAction;
class T3ExaminerViewer;

class T3RenderArea : public QWidget {
  Q_OBJECT
 public:
  explicit T3RenderArea(T3ExaminerViewer* vw);
  ~T3RenderArea() override;
  QSize renderSize() const { return size() * devicePixelRatioF(); }
  // the scene rendered now, as the area shows it (Format_RGB32, at renderSize()); a null
  // image when it cannot be rendered
  QImage grabFramebuffer();

 signals:
  void frameSwapped();   // a frame was painted into the window

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;   // a scene framed by the frame stays framed
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  bool sendToScene(SoEvent* ev, const QPoint& at, Qt::KeyboardModifiers mods);   // true: taken
  bool render();   // the scene into img_ at renderSize(); false when it could not be made
  std::unique_ptr<SoHandleEventAction> hea_;   // one action, so a dragger's grab lasts the drag
  bool scene_drag_ = false;                    // a dragger has the mouse
  T3ExaminerViewer* vw_;
  std::unique_ptr<QOpenGLFramebufferObject> fbo_;        // 4 samples, depth and stencil
  std::unique_ptr<QOpenGLFramebufferObject> resolved_;   // its samples resolved, read back
  QImage img_;                                           // the last frame
  bool warned_ = false;                                  // a failed render is reported once
  QPoint last_;
  Qt::MouseButton drag_ = Qt::NoButton;
  bool moved_ = false;
};
