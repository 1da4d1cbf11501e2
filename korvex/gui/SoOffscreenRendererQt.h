#pragma once
// SoOffscreenRendererQt: renders a Coin3D scene into an image through its own Qt frame buffer
// object on the shared offscreen context (T3Offscreen), so each renderer keeps its own size:
// the viewport region it was given, until it is given another. The frame buffer is made
// again only when the size changes. Used for the images of cameras placed in a scene (the
// scene holds its camera; the renderer adds none).

#include "taString.h"

#include <Inventor/SbColor.h>
#include <Inventor/SbViewportRegion.h>

#include <QImage>

class SoGLRenderAction;
class SoNode;
class QOpenGLFramebufferObject;

class SoOffscreenRendererQt {
 public:
  explicit SoOffscreenRendererQt(const SbViewportRegion& region);
  ~SoOffscreenRendererQt();
  SoOffscreenRendererQt(const SoOffscreenRendererQt&) = delete;
  SoOffscreenRendererQt& operator=(const SoOffscreenRendererQt&) = delete;

  void setViewportRegion(const SbViewportRegion& region);
  const SbViewportRegion& getViewportRegion() const { return region_; }
  void setBackgroundColor(const SbColor& c) { bg_ = c; }
  const SbColor& getBackgroundColor() const { return bg_; }
  SoGLRenderAction* getGLRenderAction() const { return action_; }

  // renders scene at the region's size; false with the reason (lastError) when no image
  // could be made
  bool render(SoNode* scene);
  QImage getImage() const { return image_; }   // the last rendered image (RGB32)
  const taString& lastError() const { return why_; }

 private:
  SbViewportRegion region_;
  SbColor bg_;
  SoGLRenderAction* action_;
  QOpenGLFramebufferObject* fbo_ = nullptr;
  QImage image_;
  taString why_;
};
