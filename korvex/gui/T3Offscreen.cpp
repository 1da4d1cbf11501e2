/*
 * Draws Coin scenes into images through one OpenGL context, kept for the whole process with its
 * surface, size limit, cache id and last frame buffer. EnsureContext makes it on first use, and
 * the other steps depend on it. Render checks the size, makes the context current, reuses or makes
 * the frame buffer, draws, looks for errors, reads the image back and lets the context go.
 * Renderers with their own frame buffers call MakeCurrent, DrawScene and DoneCurrent instead, and
 * can use the same two frame buffer checks.
 */
#include "T3Offscreen.h"
#include "taiMisc.h"
#include "T3Misc.h"
#include "taMisc.h"

#include <Inventor/SbViewportRegion.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/elements/SoGLCacheContextElement.h>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

namespace {
// Set only once the whole setup has succeeded, so a non-null value means that the surface and the
// size limit are there too.
QOpenGLContext* g_ctx = nullptr;
QOffscreenSurface* g_surf = nullptr;
uint32_t g_cache_id = 0;
int g_max_size = 0;
QOpenGLFramebufferObject* g_fbo = nullptr;   // kept while images keep their size (movies)
// Qt keeps referring to argc and argv as long as the application object lives, so they are globals
// and not locals of EnsureContext.
int g_argc = 1;
char g_arg0[] = "calvetra";
char* g_argv[] = {g_arg0, nullptr};
}  // namespace

// Each failure returns before g_ctx is set, so a later call tries again from the start.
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
  // A plain QCoreApplication made elsewhere cannot be turned into a GUI one, and a second
  // application object is not allowed.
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
  // The surface takes the format the context really got, as the two must be compatible for
  // makeCurrent.
  surf->setFormat(ctx->format());
  surf->create();
  if (!surf->isValid() || !ctx->makeCurrent(surf)) {
    delete surf;
    delete ctx;
    why = "cannot make an offscreen OpenGL surface current";
    return false;
  }
  // the frame buffer's render buffers, the texture its image is read back through and the
  // viewport (a short in Coin's viewport region) each bound a side
  GLint rb = 0, tex = 0, vp[2] = {0, 0};
  QOpenGLFunctions* f = ctx->functions();
  f->glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &rb);
  f->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &tex);
  f->glGetIntegerv(GL_MAX_VIEWPORT_DIMS, vp);
  // Starts from the largest short and takes the least limit: 16384, 16384 and 32768 give 16384. A
  // query that left 0 is skipped.
  int mx = 32767;
  for (GLint v : {rb, tex, vp[0], vp[1]})
    if (v > 0 && v < mx) mx = v;
  g_max_size = mx;
  ctx->doneCurrent();
  g_ctx = ctx;
  g_surf = surf;
  T3Misc::InitCoin();
  // Coin keeps its OpenGL caches by this id; a single id for the shared context lets later renders
  // reuse them.
  g_cache_id = SoGLCacheContextElement::getUniqueCacheContext();
  return true;
}

int T3Offscreen::MaxSize() { return g_max_size; }

bool T3Offscreen::CheckSize(long long w, long long h, taString& why) {
  // Must come first: g_max_size is 0 until the context exists, and every size would be refused.
  if (!EnsureContext(why)) return false;
  if (w < 1 || h < 1 || w > g_max_size || h > g_max_size) {
    why = "an image of " + taString(w) + " x " + taString(h) + " pixels cannot be made (1 to " +
          taString(g_max_size) + " pixels a side here)";
    return false;
  }
  // 4 samples of colour and of depth and stencil, the resolved buffer and the image read back
  const double bytes = (4.0 * 8.0 + 4.0 + 4.0) * (double)w * (double)h;
  // That is 40 bytes a pixel: 1920 x 1080 needs 82,944,000 bytes, reported as 79 MB.
  if (!taMisc::FitsInMemory(bytes)) {
    why = "an image of " + taString(w) + " x " + taString(h) + " pixels needs " +
          taString::format("%.0f", bytes / 1048576.0) + " MB of frame buffers, more than the memory limit allows";
    return false;
  }
  return true;
}

namespace {
// the colour buffer attached to the bound frame buffer: false when there is none
bool HasColour(QOpenGLFunctions* gl) {
  // Stays GL_NONE if the query fails, which then counts as no colour buffer.
  GLint type = GL_NONE;
  gl->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
  return type != GL_NONE;
}
taString FboSize(const QOpenGLFramebufferObject& fbo) {
  return taString(fbo.width()) + " x " + taString(fbo.height());
}
}  // namespace

// Needs the context current. The buffer is left unbound on either outcome, so the caller binds it
// again before drawing.
bool T3Offscreen::MadeWhole(QOpenGLFramebufferObject& fbo, bool depth, taString& why) {
  if (!fbo.isValid() || !fbo.bind()) {
    why = "cannot make an offscreen frame buffer of " + FboSize(fbo);
    return false;
  }
  QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
  const bool colour = HasColour(gl);
  // Qt reports here what it managed to attach, which can be less than the format asked for.
  const bool has_depth = fbo.attachment() == QOpenGLFramebufferObject::CombinedDepthStencil ||
                         fbo.attachment() == QOpenGLFramebufferObject::Depth;
  fbo.release();
  if (!colour || (depth && !has_depth)) {
    why = "OpenGL could not make the " + taString(colour ? "depth" : "colour") + " buffer of an offscreen frame buffer of " +
          FboSize(fbo) + " (too large for the OpenGL here: " + taString(MaxSize()) +
          " pixels a side is its limit, and less may fit its memory)";
    return false;
  }
  return true;
}

// Returns true for a failure, with why filled in. Once bound, the frame buffer stays bound, and
// releasing it is up to the caller.
bool T3Offscreen::RenderFailed(QOpenGLFramebufferObject& fbo, taString& why) {
  QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
  // the scene's own passes (shadows) may leave another frame buffer bound
  if (!fbo.bind()) {
    why = "the offscreen frame buffer of " + taString(fbo.width()) + " x " + taString(fbo.height()) + " cannot be bound";
    return true;
  }
  const GLenum st = gl->glCheckFramebufferStatus(GL_FRAMEBUFFER);
  // every error pending is read, so that the next render starts clean; those of the scene's
  // own calls leave an image, a frame buffer without memory none
  GLenum err = GL_NO_ERROR;
  // The bound ends the loop even if OpenGL goes on reporting errors.
  for (int i = 0; i < 64; ++i) {
    const GLenum e = gl->glGetError();
    if (e == GL_NO_ERROR) break;
    if (e == GL_OUT_OF_MEMORY || e == GL_INVALID_FRAMEBUFFER_OPERATION) err = e;
  }
  if (st != GL_FRAMEBUFFER_COMPLETE) {
    why = "the offscreen frame buffer of " + taString(fbo.width()) + " x " + taString(fbo.height()) +
          " is incomplete (OpenGL status 0x" + taString::format("%x", (unsigned)st) + ")";
    return true;
  }
  if (!HasColour(gl)) {
    why = "the offscreen frame buffer of " + FboSize(fbo) + " has no colour buffer (OpenGL could not make one that large)";
    return true;
  }
  if (err != GL_NO_ERROR) {
    why = "OpenGL failed rendering " + taString(fbo.width()) + " x " + taString(fbo.height()) + " pixels (" +
          (err == GL_OUT_OF_MEMORY ? taString("out of memory") : "error 0x" + taString::format("%x", (unsigned)err)) + ")";
    return true;
  }
  return false;
}

// A caller that gets true pairs it with DoneCurrent when its drawing is finished.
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

void T3Offscreen::DrawScene(SoNode* scene, int w, int h, const iColor& bg) {
  QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
  gl->glViewport(0, 0, w, h);
  gl->glClearColor(bg.redf(), bg.greenf(), bg.bluef(), 1.0f);
  gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Without a scene the picture is the plain background.
  if (!scene) return;
  gl->glEnable(GL_DEPTH_TEST);
  // The casts to short hold for sides up to MaxSize(), which is never above 32767.
  SoGLRenderAction ra(SbViewportRegion((short)w, (short)h));
  ra.setCacheContext(g_cache_id);
  // Transparent objects are blended after the opaque ones, sorted by distance as whole objects.
  ra.setTransparencyType(SoGLRenderAction::SORTED_OBJECT_BLEND);
  ra.apply(scene);
}

QImage T3Offscreen::Render(SoNode* scene, int w, int h, const iColor& bg, taString& why) {
  if (!scene) {
    why = "there is no scene";
    return QImage();
  }
  // Also makes the context when needed, so g_ctx can be used from here on.
  if (!CheckSize(w, h, why)) return QImage();
  if (!g_ctx->makeCurrent(g_surf)) {
    why = "cannot make the offscreen OpenGL context current";
    return QImage();
  }
  // A new size replaces the kept buffer. This comes after makeCurrent because deleting and making
  // OpenGL buffers needs the context.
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
    if (!MadeWhole(fbo, true, why) || !fbo.bind()) {
      // Only a failed second bind can get here without a reason, since MadeWhole gives its own.
      if (why.empty()) why = "cannot make an offscreen frame buffer of " + taString(w) + " x " + taString(h);
      // A buffer that failed is not kept, so the next call starts with a new one.
      delete g_fbo;
      g_fbo = nullptr;
      g_ctx->doneCurrent();
      return QImage();
    }
    DrawScene(scene, w, h, bg);
    // Waits until the drawing is carried out, so that its errors are pending when RenderFailed
    // reads them.
    g_ctx->functions()->glFinish();
    const bool failed = RenderFailed(fbo, why);
    fbo.release();
    if (failed) {
      delete g_fbo;
      g_fbo = nullptr;
      g_ctx->doneCurrent();
      return QImage();
    }
    // RGB32 has no alpha, so the image is opaque whatever blending left in that channel.
    img = fbo.toImage().convertToFormat(QImage::Format_RGB32);
    // reading a multisampled buffer back resolves it into another as large
    if (!img.isNull() && RenderFailed(fbo, why)) img = QImage();
    // The check after the read-back leaves the buffer bound again.
    fbo.release();
    // A reason from RenderFailed is kept; this one is for a read-back that gave no image and no
    // error.
    if (img.isNull() && why.empty())
      why = "the rendered image of " + taString(w) + " x " + taString(h) + " could not be read back";
  }
  // g_fbo survives for the next image of this size; only the context is let go.
  g_ctx->doneCurrent();
  return img;
}
