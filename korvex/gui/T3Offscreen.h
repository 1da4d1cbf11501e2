#pragma once
// T3Offscreen: renders a Coin3D scene into an image without a window: an OpenGL context on
// a QOffscreenSurface drawing into a QOpenGLFramebufferObject (4 samples, so lines are
// smooth). In a batch run (no Qt application yet) it makes the Qt GUI application first;
// that needs an X display (a headless machine: run under xvfb-run), and without one it
// says so instead of failing inside Qt.

#include "taString.h"
#include "iColor.h"

#include <QImage>

#include <cstdint>

class SoNode;
class QOpenGLFramebufferObject;

class T3Offscreen {
 public:
  // a current-able context exists (made on first use); false with the reason
  static bool EnsureContext(taString& why);
  // the scene at w x h over the background colour; a null image with the reason on failure
  static QImage Render(SoNode* scene, int w, int h, const iColor& bg, taString& why);
  // the largest image side the context allows (0 before the context exists): the least of
  // its render buffer, texture and viewport limits
  static int MaxSize();
  // whether an image of w x h can be rendered: each side from 1 to MaxSize() (the context
  // is made to know it) and its buffers within the memory limit; false with the reason
  static bool CheckSize(long long w, long long h, taString& why);
  // after rendering into fbo (bound): false with the reason when the frame buffer is not
  // complete, has lost its colour buffer or OpenGL reported an error (out of memory), whose
  // image would be black
  static bool RenderFailed(QOpenGLFramebufferObject& fbo, taString& why);
  // a frame buffer just made (the context current) has what was asked of it: a colour buffer
  // and, with depth, a depth buffer. A buffer too large for the OpenGL here is dropped while
  // Qt makes the frame buffer, which is then "complete" and valid, and renders black; false
  // with the reason
  static bool MadeWhole(QOpenGLFramebufferObject& fbo, bool depth, taString& why);
  // the shared context made current on its surface (for renderers with their own frame
  // buffers, SoOffscreenRendererQt); false with the reason
  static bool MakeCurrent(taString& why);
  static void DoneCurrent();
  static uint32_t CacheContext();   // Coin's cache id of the shared context
  // with the shared context current and a w x h frame buffer bound: the background, then the
  // scene (when there is one), as every 3-D picture here is drawn
  static void DrawScene(SoNode* scene, int w, int h, const iColor& bg);
};
