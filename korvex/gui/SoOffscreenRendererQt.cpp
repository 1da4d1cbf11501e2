/*
 * Draws a scene into a multisampled frame buffer and keeps the result as an image. Each render
 * makes the shared context current, reuses or remakes the buffer, applies the action, checks for
 * failure and reads the pixels back. Every way out after the context was made current must release
 * it again.
 */
#include "SoOffscreenRendererQt.h"
#include "T3Offscreen.h"

#include <Inventor/actions/SoGLRenderAction.h>

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

SoOffscreenRendererQt::SoOffscreenRendererQt(const SbViewportRegion& region)
    : region_(region), bg_(0.0f, 0.0f, 0.0f), action_(new SoGLRenderAction(region)) {}

SoOffscreenRendererQt::~SoOffscreenRendererQt() {
  if (fbo_) {
    // the buffer belongs to the shared context: free it there
    taString why;
    if (T3Offscreen::MakeCurrent(why)) {
      delete fbo_;
      T3Offscreen::DoneCurrent();
    }
  }
  delete action_;
}

void SoOffscreenRendererQt::setViewportRegion(const SbViewportRegion& region) {
  region_ = region;
  action_->setViewportRegion(region);
}

bool SoOffscreenRendererQt::render(SoNode* scene) {
  // Emptied first, so that after a failure getImage does not return the previous picture.
  image_ = QImage();
  if (!scene) {
    why_ = "there is no scene";
    return false;
  }
  const SbVec2s sz = region_.getViewportSizePixels();
  const int w = sz[0], h = sz[1];
  if (!T3Offscreen::CheckSize(w, h, why_)) return false;
  if (!T3Offscreen::MakeCurrent(why_)) return false;
  if (!fbo_ || fbo_->size() != QSize(w, h)) {
    delete fbo_;
    QOpenGLFramebufferObjectFormat fmt;
    fmt.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    fmt.setSamples(4);
    fbo_ = new QOpenGLFramebufferObject(w, h, fmt);
  }
  taString made_why;
  if (!T3Offscreen::MadeWhole(*fbo_, true, made_why) || !fbo_->bind()) {
    // A buffer that failed is dropped, so the next render starts with a new one instead of finding
    // the size unchanged and reusing it.
    delete fbo_;
    fbo_ = nullptr;
    T3Offscreen::DoneCurrent();
    why_ = made_why.nonempty() ? made_why : "cannot make an offscreen frame buffer of " + taString(w) + " x " + taString(h);
    return false;
  }
  QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
  gl->glViewport(0, 0, w, h);
  gl->glClearColor(bg_[0], bg_[1], bg_[2], 1.0f);
  gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl->glEnable(GL_DEPTH_TEST);
  // Coin keeps its GL caches per context id, so the id has to match the context that is current.
  action_->setCacheContext(T3Offscreen::CacheContext());
  action_->apply(scene);
  gl->glFinish();
  // an incomplete or failed frame buffer reads back black: a failure, not an image
  const bool failed = T3Offscreen::RenderFailed(*fbo_, why_);
  fbo_->release();
  if (failed) {
    delete fbo_;
    fbo_ = nullptr;
    T3Offscreen::DoneCurrent();
    return false;
  }
  image_ = fbo_->toImage().convertToFormat(QImage::Format_RGB32);
  // reading a multisampled buffer back resolves it into another as large
  if (!image_.isNull() && T3Offscreen::RenderFailed(*fbo_, why_)) image_ = QImage();
  else if (image_.isNull()) why_ = "the rendered image of " + taString(w) + " x " + taString(h) + " could not be read back";
  fbo_->release();
  T3Offscreen::DoneCurrent();
  return !image_.isNull();
}
