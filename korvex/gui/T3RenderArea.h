#pragma once
// T3RenderArea: the OpenGL widget of the viewer: it draws the frame's scene with Coin's
// render action and turns mouse input into camera moves (or picks, in interact mode) for
// its T3ExaminerViewer. In interact mode a press goes to the scene first: when a dragger
// takes it, the drag that follows is the dragger's, not a click.

#include <QOpenGLWidget>
#include <QPoint>

#include <cstdint>
#include <memory>

class SoEvent;
class SoHandleEventAction;
class T3ExaminerViewer;

class T3RenderArea : public QOpenGLWidget {
  Q_OBJECT
 public:
  explicit T3RenderArea(T3ExaminerViewer* vw);
  ~T3RenderArea() override;
  QSize renderSize() const { return size() * devicePixelRatioF(); }

 protected:
  void initializeGL() override;
  void paintGL() override;
  void resizeGL(int w, int h) override;   // a scene framed by the frame stays framed
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  bool sendToScene(SoEvent* ev, const QPoint& at, Qt::KeyboardModifiers mods);   // true: taken
  std::unique_ptr<SoHandleEventAction> hea_;   // one action, so a dragger's grab lasts the drag
  bool scene_drag_ = false;                    // a dragger has the mouse
  T3ExaminerViewer* vw_;
  uint32_t cache_id_ = 0;
  QPoint last_;
  Qt::MouseButton drag_ = Qt::NoButton;
  bool moved_ = false;
};
