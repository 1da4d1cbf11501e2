#include "T3RenderArea.h"
#include "T3ExaminerViewer.h"
#include "T3Offscreen.h"
#include "T3Panel.h"
#include "taEventPoll.h"
#include "taMisc.h"

#include <Inventor/SbViewportRegion.h>
#include <Inventor/actions/SoHandleEventAction.h>
#include <Inventor/events/SoLocation2Event.h>
#include <Inventor/events/SoMouseButtonEvent.h>
#include <Inventor/nodes/SoSeparator.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdint>

T3RenderArea::T3RenderArea(T3ExaminerViewer* vw) : QWidget(vw), vw_(vw) {
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(100, 100);
  setCursor(Qt::OpenHandCursor);
  setAttribute(Qt::WA_OpaquePaintEvent);   // every pixel is the frame's
  setAttribute(Qt::WA_NoSystemBackground);
}

T3RenderArea::~T3RenderArea() {
  if (!fbo_ && !resolved_) return;
  // the frame buffers belong to the shared context: freed with it current, or left to its
  // share group when the application (and so its display) is already gone
  taString why;
  const bool cur = QCoreApplication::instance() && T3Offscreen::MakeCurrent(why);
  fbo_.reset();
  resolved_.reset();
  if (cur) T3Offscreen::DoneCurrent();
}

bool T3RenderArea::render() {
  taEventPoll::Drew();
  T3Panel* fr = vw_->frame();
  const QSize s = renderSize();
  taString why;
  if (s.isEmpty() || !T3Offscreen::CheckSize(s.width(), s.height(), why) || !T3Offscreen::MakeCurrent(why)) {
    if (!warned_ && !why.empty()) {
      taMisc::Warning("the 3D view cannot be drawn:", why);
      warned_ = true;
    }
    return false;
  }
  if (!fbo_ || fbo_->size() != s) {
    resolved_.reset();
    QOpenGLFramebufferObjectFormat fmt;
    fmt.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    fmt.setSamples(4);
    fbo_ = std::make_unique<QOpenGLFramebufferObject>(s, fmt);
    resolved_ = std::make_unique<QOpenGLFramebufferObject>(s);
  }
  bool ok = fbo_->isValid() && resolved_->isValid() && fbo_->bind();
  QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
  if (ok) {
    SoSeparator* sc = fr ? fr->sceneRoot() : nullptr;
    if (sc) {
      if (!fr->camera_set && fr->framedSize() != s) fr->ViewAll();   // framed for this size
      T3ExaminerViewer::UpdateHeadlight(sc);
    }
    T3Offscreen::DrawScene(sc, s.width(), s.height(), fr ? fr->GetBgColor() : iColor(0, 0, 0));
    if (sc) ok = !T3Offscreen::RenderFailed(*fbo_, why);   // (binds it again: shadow passes may not)
  }
  if (ok) {
    QOpenGLFramebufferObject::blitFramebuffer(resolved_.get(), fbo_.get());
    ok = resolved_->bind();
  }
  if (ok) {
    if (img_.size() != s || img_.format() != QImage::Format_RGB32) img_ = QImage(s, QImage::Format_RGB32);
    // BGRA bytes are RGB32's own layout on this (little-endian) machine: no conversion
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl->glReadPixels(0, 0, s.width(), s.height(), GL_BGRA, GL_UNSIGNED_BYTE, img_.bits());
    ok = !T3Offscreen::RenderFailed(*resolved_, why);
    // OpenGL counts rows from the bottom; blending leaves the alpha of see-through faces
    // below 1, and the picture is opaque (its colours as they are): one pass does both, where
    // an alpha-only clear of the multisampled buffer cost as much as a quarter of the scene
    const int w = s.width(), h = s.height();
    for (int y = 0; y < (h + 1) / 2; ++y) {
      auto* a = reinterpret_cast<uint32_t*>(img_.scanLine(y));
      auto* b = reinterpret_cast<uint32_t*>(img_.scanLine(h - 1 - y));
      for (int x = 0; x < w; ++x) {
        const uint32_t t = a[x] | 0xff000000u;
        a[x] = b[x] | 0xff000000u;
        b[x] = t;
      }
    }
  }
  QOpenGLFramebufferObject::bindDefault();
  T3Offscreen::DoneCurrent();
  if (!ok) {
    fbo_.reset();   // made again at the next frame
    resolved_.reset();
    if (!warned_) taMisc::Warning("the 3D view cannot be drawn:", why);
    warned_ = true;
    return false;
  }
  img_.setDevicePixelRatio(devicePixelRatioF());
  return true;
}

void T3RenderArea::paintEvent(QPaintEvent*) {
  const bool ok = render();
  {
    QPainter p(this);
    if (ok) {
      p.drawImage(QPoint(0, 0), img_);
    } else {
      p.fillRect(rect(), Qt::black);
    }
  }
  emit frameSwapped();
}

QImage T3RenderArea::grabFramebuffer() {
  if (!render()) return QImage();
  return img_;   // (shared: the next frame writes into a buffer of its own)
}

void T3RenderArea::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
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
