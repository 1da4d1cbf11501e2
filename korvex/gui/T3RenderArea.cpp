#include "T3RenderArea.h"
#include "T3ExaminerViewer.h"
#include "T3Panel.h"
#include "taEventPoll.h"

#include <Inventor/SbViewportRegion.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/actions/SoHandleEventAction.h>
#include <Inventor/events/SoLocation2Event.h>
#include <Inventor/events/SoMouseButtonEvent.h>
#include <Inventor/elements/SoGLCacheContextElement.h>
#include <Inventor/nodes/SoSeparator.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

T3RenderArea::T3RenderArea(T3ExaminerViewer* vw) : QOpenGLWidget(vw), vw_(vw) {
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(100, 100);
  setCursor(Qt::OpenHandCursor);
  QSurfaceFormat f = format();
  f.setSamples(4);
  f.setDepthBufferSize(24);
  setFormat(f);
}

T3RenderArea::~T3RenderArea() = default;

void T3RenderArea::initializeGL() { cache_id_ = SoGLCacheContextElement::getUniqueCacheContext(); }

void T3RenderArea::paintGL() {
  taEventPoll::Drew();
  T3Panel* fr = vw_->frame();
  QOpenGLFunctions* gl = context()->functions();
  iColor bg = fr ? fr->GetBgColor() : iColor(0, 0, 0);
  gl->glClearColor(bg.redf(), bg.greenf(), bg.bluef(), 1.0f);
  gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!fr) return;
  gl->glEnable(GL_DEPTH_TEST);
  SoSeparator* sc = fr->sceneRoot();
  QSize s = renderSize();
  if (!fr->camera_set && fr->framedSize() != s) fr->ViewAll();   // framed for this size
  T3ExaminerViewer::UpdateHeadlight(sc);
  SoGLRenderAction ra(SbViewportRegion((short)s.width(), (short)s.height()));
  ra.setCacheContext(cache_id_);
  ra.setTransparencyType(SoGLRenderAction::SORTED_OBJECT_BLEND);
  ra.apply(sc);
  // blending leaves the alpha of see-through faces below 1, and the widget's picture is
  // composed as premultiplied: their colours would come out shifted (the tops of network
  // units turned cyan and green), so the finished picture is made opaque
  gl->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
  gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  gl->glClear(GL_COLOR_BUFFER_BIT);
  gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void T3RenderArea::resizeGL(int, int) {
  T3Panel* fr = vw_->frame();
  if (fr && !fr->camera_set) fr->ViewAll();
}

bool T3RenderArea::sendToScene(SoEvent* ev, const QPoint& at, Qt::KeyboardModifiers mods) {
  T3Panel* fr = vw_->frame();
  if (!fr) return false;
  const QSize s = renderSize();
  const SbViewportRegion vp((short)std::max(1, s.width()), (short)std::max(1, s.height()));
  if (!hea_) hea_ = std::make_unique<SoHandleEventAction>(vp);
  hea_->setViewportRegion(vp);
  const qreal dpr = devicePixelRatioF();
  // Coin counts pixels from the bottom
  ev->setPosition(SbVec2s((short)(at.x() * dpr), (short)(s.height() - 1 - at.y() * dpr)));
  ev->setTime(SbTime::getTimeOfDay());
  ev->setShiftDown((mods & Qt::ShiftModifier) != 0);
  ev->setCtrlDown((mods & Qt::ControlModifier) != 0);
  ev->setAltDown((mods & Qt::AltModifier) != 0);
  hea_->setEvent(ev);
  hea_->apply(fr->sceneRoot());
  const bool taken = hea_->isHandled() || hea_->getGrabber();
  if (taken) update();
  return taken;
}

void T3RenderArea::mousePressEvent(QMouseEvent* e) {
  if (vw_->interactionModeOn() && !vw_->seekMode() && e->button() == Qt::LeftButton) {
    SoMouseButtonEvent ev;
    ev.setButton(SoMouseButtonEvent::BUTTON1);
    ev.setState(SoButtonEvent::DOWN);
    scene_drag_ = sendToScene(&ev, e->pos(), e->modifiers());
    if (scene_drag_) return;   // the dragger holds its pick path (and so its nodes) until it lets go
  }
  last_ = e->pos();
  moved_ = false;
  drag_ = e->button();
  if (!vw_->interactionModeOn() && !vw_->seekMode()) setCursor(Qt::ClosedHandCursor);
}

void T3RenderArea::mouseMoveEvent(QMouseEvent* e) {
  if (scene_drag_) {
    SoLocation2Event ev;
    sendToScene(&ev, e->pos(), e->modifiers());
    update();
    return;
  }
  if (drag_ == Qt::NoButton || vw_->interactionModeOn()) return;
  QPoint d = e->pos() - last_;
  last_ = e->pos();
  if (d.isNull()) return;
  moved_ = true;
  if (drag_ == Qt::MiddleButton || (drag_ == Qt::LeftButton && (e->modifiers() & Qt::ShiftModifier)))
    vw_->panBy(d.x(), d.y());
  else if (drag_ == Qt::LeftButton) vw_->rotateBy(d.x(), d.y());
  else if (drag_ == Qt::RightButton) vw_->zoomBy(std::pow(1.01f, (float)d.y()));
}

void T3RenderArea::mouseReleaseEvent(QMouseEvent* e) {
  if (scene_drag_) {   // the dragger's release (its finish callbacks run here)
    scene_drag_ = false;
    SoMouseButtonEvent ev;
    ev.setButton(SoMouseButtonEvent::BUTTON1);
    ev.setState(SoButtonEvent::UP);
    sendToScene(&ev, e->pos(), e->modifiers());
    update();
    return;
  }
  Qt::MouseButton b = drag_;
  drag_ = Qt::NoButton;
  if (!vw_->interactionModeOn()) setCursor(Qt::OpenHandCursor);
  if (moved_ || b != Qt::LeftButton) return;
  if (vw_->seekMode()) {
    vw_->setSeekMode(false);
    vw_->seekTo(e->pos());
  } else if (vw_->interactionModeOn()) {
    bool handled = false;
    emit vw_->interactClick(e->pos(), handled);
    if (!handled) vw_->pickAt(e->pos(), true);
  }
}

void T3RenderArea::wheelEvent(QWheelEvent* e) {
  float steps = e->angleDelta().y() / 120.0f;
  if (steps != 0.0f) vw_->zoomBy(std::pow(0.9f, steps));
}

void T3RenderArea::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Escape: vw_->setInteractionModeOn(!vw_->interactionModeOn()); return;
    case Qt::Key_Home: vw_->viewAll(); return;
    case Qt::Key_S: vw_->setSeekMode(true); return;
    default: emit vw_->unTrappedKeyPressEvent(e);
  }
}
