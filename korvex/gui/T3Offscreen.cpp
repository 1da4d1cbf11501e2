#include "T3Offscreen.h"
#include "taiMisc.h"
#include "T3Misc.h"

#include <Inventor/SbViewportRegion.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/elements/SoGLCacheContextElement.h>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

namespace {
QOpenGLContext* g_ctx = nullptr;
QOffscreenSurface* g_surf = nullptr;
uint32_t g_cache_id = 0;
int g_max_size = 0;
QOpenGLFramebufferObject* g_fbo = nullptr;   // kept while images keep their size (movies)
int g_argc = 1;
char g_arg0[] = "calvetra";
char* g_argv[] = {g_arg0, nullptr};
}  // namespace

bool T3Offscreen::EnsureContext(taString& why) {
  if (g_ctx) return true;
  if (!QCoreApplication::instance()) {
    // a batch run: the images need Qt's GUI side and an X display for OpenGL
    if (!taiMisc::CanOpenDisplay(why)) {
      why = "no display for OpenGL (" + why + ") -- run the batch job under xvfb-run, e.g. "
            "xvfb-run -a calvetra -nogui ...";
      return false;
    }
    new QGuiApplication(g_argc, g_argv);   // lives to the end of the process
  }
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    why = "the application was started without its GUI side";
    return false;
  }
  auto* ctx = new QOpenGLContext;
  if (!ctx->create()) {
    delete ctx;
    why = "cannot make an OpenGL context";
    return false;
  }
  auto* surf = new QOffscreenSurface;
  surf->setFormat(ctx->format());
  surf->create();
  if (!surf->isValid() || !ctx->makeCurrent(surf)) {
    delete surf;
    delete ctx;
    why = "cannot make an offscreen OpenGL surface current";
    return false;
  }
  GLint mx = 0;
  ctx->functions()->glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &mx);
  g_max_size = mx;
  ctx->doneCurrent();
  g_ctx = ctx;
  g_surf = surf;
  T3Misc::InitCoin();
  g_cache_id = SoGLCacheContextElement::getUniqueCacheContext();
  return true;
}

int T3Offscreen::MaxSize() { return g_max_size; }

bool T3Offscreen::MakeCurrent(taString& why) {
  if (!EnsureContext(why)) return false;
  if (!g_ctx->makeCurrent(g_surf)) {
    why = "cannot make the offscreen OpenGL context current";
    return false;
  }
  return true;
}

void T3Offscreen::DoneCurrent() {
  if (g_ctx) g_ctx->doneCurrent();
}

uint32_t T3Offscreen::CacheContext() { return g_cache_id; }

QImage T3Offscreen::Render(SoNode* scene, int w, int h, const iColor& bg, taString& why) {
  if (!scene) {
    why = "there is no scene";
    return QImage();
  }
  if (!EnsureContext(why)) return QImage();
  if (w < 1 || h < 1 || (g_max_size > 0 && (w > g_max_size || h > g_max_size))) {
    why = "an image of " + taString(w) + " x " + taString(h) + " pixels cannot be made (1 to " +
          taString(g_max_size) + " pixels a side)";
    return QImage();
  }
  if (!g_ctx->makeCurrent(g_surf)) {
    why = "cannot make the offscreen OpenGL context current";
    return QImage();
  }
  if (!g_fbo || g_fbo->size() != QSize(w, h)) {
    delete g_fbo;
    QOpenGLFramebufferObjectFormat fmt;
    fmt.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    fmt.setSamples(4);
    g_fbo = new QOpenGLFramebufferObject(w, h, fmt);
  }
  QImage img;
  {
    QOpenGLFramebufferObject& fbo = *g_fbo;
    if (!fbo.isValid() || !fbo.bind()) {
      delete g_fbo;
      g_fbo = nullptr;
      g_ctx->doneCurrent();
      why = "cannot make an offscreen frame buffer of " + taString(w) + " x " + taString(h);
      return QImage();
    }
    QOpenGLFunctions* gl = g_ctx->functions();
    gl->glViewport(0, 0, w, h);
    gl->glClearColor(bg.redf(), bg.greenf(), bg.bluef(), 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl->glEnable(GL_DEPTH_TEST);
    SoGLRenderAction ra(SbViewportRegion((short)w, (short)h));
    ra.setCacheContext(g_cache_id);
    ra.setTransparencyType(SoGLRenderAction::SORTED_OBJECT_BLEND);
    ra.apply(scene);
    gl->glFinish();
    fbo.release();
    img = fbo.toImage().convertToFormat(QImage::Format_RGB32);
  }
  g_ctx->doneCurrent();
  return img;
}
