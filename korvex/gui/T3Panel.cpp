#include "T3Panel.h"
#include "T3DataView.h"
#include "T3Node.h"
#include "T3NodeParent.h"
#include "T3Misc.h"
#include "T3Offscreen.h"
#include "T3ExaminerViewer.h"
#include "iT3Panel.h"
#include "iMainWindow.h"
#include "taiMisc.h"
#include "taImage.h"
#include "taMisc.h"
#include "taProject.h"

#include <Inventor/SbViewportRegion.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/draggers/SoDragger.h>
#include <Inventor/SoPath.h>

#include <QPainter>
#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

void T3Panel::Initialize() {
  bg_color.Set(1.0f, 1.0f, 1.0f);
  text_color.Set(0.0f, 0.0f, 0.0f);
  ortho_camera = false;
  image_width = 800;
  image_height = 600;
  camera_set = false;
  camera_pos.Set(0.0f, 0.0f, 5.0f);
  camera_orient.SetXYZR(0.0f, 0.0f, 1.0f, 0.0f);
  camera_focal = 5.0f;
  camera_height = 2.0f;
}

void T3Panel::Destroy() {
  pending_.clear();
  if (widget_) {
    iT3Panel* w = widget_;
    widget_ = nullptr;
    w->FrameDestroying();
  }
  root_view.Reset();
  if (scene_) {
    scene_->unref();
    scene_ = nullptr;
    camera_ = nullptr;
  }
}

DataView_List* T3Panel::FramesOf(taProject* prj) {
  if (prj) return &prj->viewers;
  // frames of objects outside any project: they live as long as the process
  static DataView_List* loose = [] {
    auto* l = new DataView_List;
    taBase::Ref(l);
    return l;
  }();
  return loose;
}

T3Panel* T3Panel::NewFrame(taProject* prj, const taString& nm) {
  DataView_List* l = FramesOf(prj);
  return static_cast<T3Panel*>(l->New(1, T3Panel::StatTypeDef(), nm.empty() ? taString("Frame") : nm));
}

void T3Panel::AddView(T3DataView* v) {
  if (!v) return;
  root_view.AddChildView(v);
  if (widget_) v->OnWindowBind(widget_);
}

void T3Panel::RemoveView(T3DataView* v) { root_view.RemoveChildView(v); }

void T3Panel::MakeScene() {
  T3Misc::InitCoin();
  scene_ = new SoSeparator;
  scene_->ref();
  if (ortho_camera) camera_ = new SoOrthographicCamera;
  else camera_ = new SoPerspectiveCamera;
  scene_->addChild(camera_);
  auto* light = new SoDirectionalLight;   // a head light: it follows the camera (below)
  scene_->addChild(light);
  light_ = light;
  looked_ = false;
  if (camera_set) RestoreCamera();
}

SoSeparator* T3Panel::sceneRoot() {
  if (!scene_) MakeScene();
  return scene_;
}

SoCamera* T3Panel::camera() {
  sceneRoot();
  // a change of ortho_camera after the scene was made takes effect here
  bool is_ortho = camera_->isOfType(SoOrthographicCamera::getClassTypeId());
  if (is_ortho != ortho_camera) {
    SoCamera* c = ortho_camera ? (SoCamera*)new SoOrthographicCamera : new SoPerspectiveCamera;
    c->position = camera_->position;
    c->orientation = camera_->orientation;
    c->focalDistance = camera_->focalDistance;
    scene_->replaceChild(camera_, c);
    camera_ = c;
  }
  return camera_;
}

void T3Panel::SaveCamera() {
  SoCamera* c = camera();
  SbVec3f p = c->position.getValue();
  camera_pos.Set(p[0], p[1], p[2]);
  SbVec3f ax;
  float ang;
  c->orientation.getValue().getValue(ax, ang);
  camera_orient.SetXYZR(ax[0], ax[1], ax[2], ang);
  camera_focal = c->focalDistance.getValue();
  if (auto* oc = dynamic_cast<SoOrthographicCamera*>(c)) camera_height = oc->height.getValue();
  camera_set = true;
  looked_ = true;
}

void T3Panel::RestoreCamera() {
  if (!camera_) return;
  looked_ = true;   // a View All keeps the way the placed camera looks
  camera_->position.setValue(camera_pos.x, camera_pos.y, camera_pos.z);
  camera_->orientation.setValue(SbVec3f(camera_orient.x, camera_orient.y, camera_orient.z),
                                camera_orient.rot);
  camera_->focalDistance = camera_focal;
  if (auto* oc = dynamic_cast<SoOrthographicCamera*>(camera_)) oc->height = camera_height;
  // the clipping planes the last framing left are for where the camera was then: planes that
  // hold the whole model from where it is now (else a camera set back from it shows nothing)
  SoNode* model = root_view.node_so() ? (SoNode*)root_view.node_so() : nullptr;
  if (!model) return;
  SoGetBoundingBoxAction ba(SbViewportRegion(100, 100));
  ba.apply(model);
  const SbBox3f box = ba.getBoundingBox();
  if (box.isEmpty()) return;
  SbVec3f dir;
  camera_->orientation.getValue().multVec(SbVec3f(0, 0, -1), dir);
  const SbVec3f pos = camera_->position.getValue(), lo = box.getMin(), hi = box.getMax();
  float dmin = 0.0f, dmax = 0.0f;
  for (int k = 0; k < 8; ++k) {
    const SbVec3f p((k & 1) ? hi[0] : lo[0], (k & 2) ? hi[1] : lo[1], (k & 4) ? hi[2] : lo[2]);
    const float d = (p - pos).dot(dir);
    dmin = k ? std::min(dmin, d) : d;
    dmax = k ? std::max(dmax, d) : d;
  }
  const float margin = 0.05f * (dmax - dmin) + 0.01f;
  const bool ortho = camera_->isOfType(SoOrthographicCamera::getClassTypeId());
  camera_->nearDistance = ortho ? dmin - margin : std::max(0.001f * std::max(dmax, 1.0f), dmin - margin);
  camera_->farDistance = std::max(dmax + margin, camera_->nearDistance.getValue() + margin);
}

void T3Panel::RenderFrame() {
  SoSeparator* sc = sceneRoot();
  root_view.Render();
  if (root_view.node_so() && sc->findChild(root_view.node_so()) < 0) sc->addChild(root_view.node_so());
  if (!camera_set) framed_ = false;
  if (widget_) {
    if (!camera_set) ViewAll();
    widget_->viewer()->updateScene();
  }
}

void T3Panel::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  if (image_width < 1) image_width = 1;
  if (image_height < 1) image_height = 1;
  if (scene_) {
    camera();   // a changed camera kind is made here
    if (camera_set) RestoreCamera();
  }
  if (widget_) {
    QTabWidget* tabs = taiMisc::main_window ? taiMisc::main_window->centerTabs() : nullptr;
    if (tabs && tabs->indexOf(widget_) >= 0)
      tabs->setTabText(tabs->indexOf(widget_), iMainWindow::DistinctTabText(tabs, widget_, QString::fromStdString(name.str())));
  }
  ScheduleRender(true);
}

void T3Panel::ScheduleRender(bool rebuild) {
  for (int i = 0; i < ViewCount(); ++i) ScheduleUpdate(View(i), rebuild);
  if (!widget_) ProcessPending();
  else widget_->viewer()->updateScene();
}

void T3Panel::ShowFrame() {
  // (no-window mode builds the scene and never shows it)
  if (taMisc::gui_active && !taMisc::gui_no_win && taiMisc::main_window && !widget_) {
    auto* w = new iT3Panel(this);
    QTabWidget* tabs = taiMisc::main_window->centerTabs();
    tabs->addTab(w, iMainWindow::DistinctTabText(tabs, w, QString::fromStdString(name.str())));
    tabs->setCurrentWidget(w);
  }
  RenderFrame();
  if (widget_) {
    QTabWidget* tabs = taiMisc::main_window ? taiMisc::main_window->centerTabs() : nullptr;
    if (tabs && tabs->indexOf(widget_) >= 0) tabs->setCurrentWidget(widget_);
  }
}

void T3Panel::RebuildAfterLoad() {
  for (int i = ViewCount() - 1; i >= 0; --i) {
    T3DataView* v = View(i);
    taBase* top = v->DataPathTop();
    MemberDef* md = nullptr;
    taBase* d = v->data_path.empty() || !top ? nullptr : top->FindFromPath(v->data_path, md);
    if (!d || (v->GetDataTypeDef() && !d->InheritsFrom(v->GetDataTypeDef()))) {
      taMisc::Warning("frame", name + ":", "the", v->GetTypeDef()->name, "of", v->data_path.quoted_start(),
                      "was dropped: its data is not in the project");
      RemoveView(v);
      continue;
    }
    v->SetData(d);
    // a batch run draws nothing until it asks for an image (GetImage builds what is pending):
    // building a large network's views on every open took a good part of its time
    if (!taMisc::gui_active) {
      ScheduleUpdate(v, true);
      continue;
    }
    v->Reset();
    v->BuildAll();
  }
  if (!taMisc::gui_active) return;
  root_view.Render();
  if (taiMisc::main_window) ShowFrame();
  else RenderFrame();
}

void T3Panel::setWidget(iT3Panel* w) {
  widget_ = w;
  root_view.OnWindowBind(w);
}

void T3Panel::ViewAll() {
  int w = image_width, h = image_height;
  if (widget_) {
    QSize s = widget_->viewer()->renderSize();
    if (s.width() > 0 && s.height() > 0) {
      w = s.width();
      h = s.height();
    }
  }
  FrameScene(w, h);
  framed_ = true;
  framed_size_ = QSize(w, h);
}

namespace {
// The move and turn handles of the views are for the window: while one of these lives they
// are out of the scene, so that an image shows the model only and framing fits the model.
class DraggersOut {
 public:
  explicit DraggersOut(SoNode* root) {
    if (!root) return;
    Take(root, true);
    Take(root, false);
  }
  ~DraggersOut() {
    for (auto it = taken_.rbegin(); it != taken_.rend(); ++it) {
      auto [g, d, idx] = *it;
      g->insertChild(d, std::min(idx, g->getNumChildren()));
      d->unref();
    }
  }
  DraggersOut(const DraggersOut&) = delete;
  DraggersOut& operator=(const DraggersOut&) = delete;
 private:
  // by_type: the draggers; else the nodes named as drag helpers
  void Take(SoNode* root, bool by_type) {
    SoSearchAction sa;
    if (by_type) sa.setType(SoDragger::getClassTypeId());
    else sa.setName(T3Misc::kHandleName);
    sa.setInterest(SoSearchAction::ALL);
    sa.setSearchingAll(true);
    sa.apply(root);
    const SoPathList& paths = sa.getPaths();
    for (int i = 0; i < paths.getLength(); ++i) {
      // the path as a path (a full path is not what the search made): it ends at the
      // outermost dragger, as the parts of a dragger are hidden, and the helpers lie in
      // plain groups, so both are taken from the group that holds them
      const SoPath* p = paths[i];
      if (p->getLength() < 2) continue;
      SoNode* d = p->getTail();
      SoNode* par = p->getNodeFromTail(1);
      if (!par->isOfType(SoGroup::getClassTypeId())) continue;
      auto* g = static_cast<SoGroup*>(par);
      const int idx = g->findChild(d);
      if (idx < 0) continue;
      d->ref();
      g->removeChild(idx);
      taken_.emplace_back(g, d, idx);
    }
  }
  std::vector<std::tuple<SoGroup*, SoNode*, int>> taken_;
};

std::vector<SbVec3f> BoxCorners(const SbBox3f& b) {
  const SbVec3f lo = b.getMin(), hi = b.getMax();
  std::vector<SbVec3f> c;
  for (int k = 0; k < 8; ++k) c.emplace_back((k & 1) ? hi[0] : lo[0], (k & 2) ? hi[1] : lo[1], (k & 4) ? hi[2] : lo[2]);
  return c;
}

// a perspective camera, kept looking the way it looks, moved so that the points fill the view
// with their picture in its middle
void FitPerspective(SoPerspectiveCamera* pc, const std::vector<SbVec3f>& pts, float aspect) {
  SbVec3f dir, up, right;
  const SbRotation q = pc->orientation.getValue();
  q.multVec(SbVec3f(0, 0, -1), dir);
  q.multVec(SbVec3f(0, 1, 0), up);
  q.multVec(SbVec3f(1, 0, 0), right);
  // Coin's heightAngle spans the smaller side of the viewport
  const float t = std::tan(pc->heightAngle.getValue() / 2.0f);
  const float tan_v = aspect >= 1.0f ? t : t / aspect;
  const float tan_h = aspect >= 1.0f ? t * aspect : t;
  SbBox3f box;
  for (const SbVec3f& p : pts) box.extendBy(p);
  SbVec3f ctr = box.getCenter();
  // the distance from ctr at which every point is in view
  auto fit = [&](const SbVec3f& c) {
    float d = 0.0f;
    for (const SbVec3f& p : pts) {
      const SbVec3f rel = p - c;
      d = std::max({d, std::fabs(rel.dot(right)) / tan_h - rel.dot(dir), std::fabs(rel.dot(up)) / tan_v - rel.dot(dir)});
    }
    return d;
  };
  // near parts look larger than far ones: the middle of the box is not the middle of its
  // picture, so the aim moves sideways until the picture's edges are even
  float dist = fit(ctr);
  for (int it = 0; it < 4 && dist > 0.0f; ++it) {
    const SbVec3f eye = ctr - dir * dist;
    float u0 = 1e30f, u1 = -1e30f, v0 = 1e30f, v1 = -1e30f;
    for (const SbVec3f& p : pts) {
      const SbVec3f rel = p - eye;
      const float depth = std::max(rel.dot(dir), 1e-6f);
      u0 = std::min(u0, rel.dot(right) / depth);
      u1 = std::max(u1, rel.dot(right) / depth);
      v0 = std::min(v0, rel.dot(up) / depth);
      v1 = std::max(v1, rel.dot(up) / depth);
    }
    ctr += right * ((u0 + u1) / 2.0f * dist) + up * ((v0 + v1) / 2.0f * dist);
    dist = fit(ctr);
  }
  float radius = 0.0f;
  for (const SbVec3f& p : pts) radius = std::max(radius, (p - ctr).length());
  dist = dist * 1.04f + 1e-4f;   // a small margin round the model
  pc->position.setValue(ctr - dir * dist);
  pc->focalDistance = dist;
  pc->nearDistance = std::max(0.001f * dist, dist - radius * 1.1f);
  pc->farDistance = dist + radius * 1.1f;
}
}  // namespace

void T3Panel::FrameScene(int w, int h) {
  SoCamera* c = camera();
  SbViewportRegion vp((short)std::max(1, w), (short)std::max(1, h));
  auto* oc = dynamic_cast<SoOrthographicCamera*>(c);
  SoNode* model = root_view.node_so() ? (SoNode*)root_view.node_so() : sceneRoot();
  DraggersOut no_handles(model);   // the handles do not count in the model's extent
  // the camera looks the way the first view that asks wants, at every framing: View All
  // after any drag, turn or zoom brings that view's scene back as it first showed; the
  // other views keep the way the camera looks
  if (!oc) {
    for (int i = 0; i < ViewCount(); ++i) {
      SbRotation look;
      if (View(i)->frameLook(look)) {
        c->orientation = look;
        looked_ = true;
        break;
      }
    }
  }
  SoGetBoundingBoxAction ba(vp);
  // views that say what to fit give their boxes; the others count with their extents
  SbBox3f box;
  std::vector<char> own(ViewCount(), 0);
  for (int i = 0; i < ViewCount(); ++i) {
    SbBox3f vb;
    own[i] = View(i)->frameBox(vb) && !vb.isEmpty();
    if (own[i]) box.extendBy(vb);
  }
  const bool any_own = !box.isEmpty();
  if (any_own) {
    for (int i = 0; i < ViewCount(); ++i) {
      if (own[i] || !View(i)->node_so()) continue;
      ba.apply(View(i)->node_so());
      box.extendBy(ba.getBoundingBox());
    }
    if (auto* pc = dynamic_cast<SoPerspectiveCamera*>(c)) {
      FitPerspective(pc, BoxCorners(box), (float)std::max(1, w) / (float)std::max(1, h));
      // what lies beyond the fitted part (a floor's far reaches) is still drawn
      ba.apply(model);
      const SbBox3f all = ba.getBoundingBox();
      if (!all.isEmpty()) {
        SbVec3f dir;
        pc->orientation.getValue().multVec(SbVec3f(0, 0, -1), dir);
        const SbVec3f pos = pc->position.getValue();
        float dmax = 0.0f;
        for (const SbVec3f& p : BoxCorners(all)) dmax = std::max(dmax, (p - pos).dot(dir));
        pc->farDistance = std::max(pc->farDistance.getValue(), dmax * 1.01f);
      }
      return;
    }
  } else {
    ba.apply(model);
    box = ba.getBoundingBox();
  }
  if (box.isEmpty()) {
    c->viewAll(sceneRoot(), vp);
    return;
  }
  if (!oc) {
    if (auto* pc = dynamic_cast<SoPerspectiveCamera*>(c)) {
      // the corners of the box in the model's own (turned) frame hug a turned model closer
      // than the box along the scene's axes
      const SbXfBox3f xb = ba.getXfBoundingBox();
      SbVec3f lo, hi;
      xb.getBounds(lo, hi);
      std::vector<SbVec3f> corners;
      for (int k = 0; k < 8; ++k) {
        SbVec3f p((k & 1) ? hi[0] : lo[0], (k & 2) ? hi[1] : lo[1], (k & 4) ? hi[2] : lo[2]), wp;
        xb.getTransform().multVecMatrix(p, wp);
        corners.push_back(wp);
      }
      FitPerspective(pc, corners, (float)std::max(1, w) / (float)std::max(1, h));
    }
    else c->viewAll(model, vp);
    return;
  }
  // a flat view straight on: the box fills the image, with a small margin
  float sx, sy, sz;
  box.getSize(sx, sy, sz);
  SbVec3f ctr = box.getCenter();
  const float aspect = (float)std::max(1, w) / (float)std::max(1, h);
  const float dist = sz + 2.0f;
  oc->orientation.setValue(SbVec3f(0, 0, 1), 0.0f);
  // Coin keeps `height` for the smaller side: the visible height when the image is wide,
  // the visible width when it is tall
  const float side = aspect >= 1.0f ? std::max(sy, sx / aspect) : std::max(sx, sy * aspect);
  oc->height = side * 1.06f + 1e-6f;
  oc->position.setValue(ctr[0], ctr[1], ctr[2] + dist);
  oc->focalDistance = dist;
  oc->nearDistance = dist - sz / 2 - 1.0f;
  oc->farDistance = dist + sz / 2 + 1.0f;
}

void T3Panel::ScheduleUpdate(T3DataView* v, bool rebuild) {
  for (Pending& p : pending_) {
    if (p.v.ptr() == v) {
      p.rebuild = p.rebuild || rebuild;
      p.values_only = false;
      if (widget_) widget_->scheduleUpdate();
      return;
    }
  }
  pending_.push_back({});
  pending_.back().v = v;
  pending_.back().rebuild = rebuild;
  pending_.back().values_only = false;
  if (widget_) widget_->scheduleUpdate();
}

void T3Panel::ScheduleValues(T3DataView* v) {
  for (Pending& p : pending_)
    if (p.v.ptr() == v) return;   // already queued, for this or more
  pending_.push_back({});
  pending_.back().v = v;
  pending_.back().rebuild = false;
  pending_.back().values_only = true;
  if (widget_) widget_->scheduleUpdate();
}

void T3Panel::ProcessPending() {
  if (pending_.empty()) return;
  std::vector<Pending> todo;
  todo.swap(pending_);
  bool any = false, placed = true;
  for (Pending& p : todo) {
    auto* v = static_cast<T3DataView*>(p.v.ptr());
    if (!v || v->GetFrame() != this) continue;
    bool built = false;
    if (p.rebuild) {
      v->Reset();
      v->BuildAll();
      v->Render();
      built = true;
    } else if (!v->isMapped()) {
      v->Render();
      built = true;
    } else if (p.values_only) {
      v->RenderValues();
    } else {
      v->DoActions(RENDER_IMPL);
    }
    // a view built anew puts its nodes into its parent's (Render_post): the scene needs
    // rendering again only when they found no place there
    if (built && placed) {
      auto* par = dynamic_cast<T3DataView*>(v->parent());
      placed = v != &root_view && v->node_so() && par && par->node_so() &&
               par->node_so()->childNodes()->findChild(v->node_so()) >= 0;
    }
    any = true;
  }
  if (!any) return;
  // the other views' nodes stay as they are: a graph's new row, or the graph rebuilt when
  // its table changed shape, does not rebuild the network beside it
  if (!placed || !root_view.isMapped() || !widget_) {
    RenderFrame();
    return;
  }
  if (!camera_set) ViewAll();
  widget_->viewer()->updateScene();
}

QImage T3Panel::GetImage(int w, int h) {
  ProcessPending();
  if (w <= 0 || h <= 0) {
    QSize s = widget_ ? widget_->viewer()->renderSize() : QSize();
    if (s.width() > 0 && s.height() > 0) {
      w = s.width();
      h = s.height();
    } else {
      w = image_width;
      h = image_height;
    }
  }
  if (!root_view.isMapped()) RenderFrame();
  if (camera_set) RestoreCamera();   // the saved fields are the camera (a script may set them)
  else FrameScene(w, h);
  T3ExaminerViewer::UpdateHeadlight(sceneRoot());
  taString why;
  QImage img;
  {
    DraggersOut no_handles(sceneRoot());   // an image shows the model, not the window's handles
    img = T3Offscreen::Render(sceneRoot(), w, h, GetBgColor(), why);
  }
  if (img.isNull()) taMisc::Error("T3Panel::GetImage: cannot take an image of frame", name, "--", why);
  if (!camera_set && widget_ && framed_) ViewAll();   // the window keeps its own framing
  return img;
}

iColor T3Panel::GetBgColor() const {
  for (int i = 0; i < ViewCount(); ++i) {
    bool ok = false;
    iColor c = View(i)->bgColor(ok);
    if (ok) return c;
  }
  return iColor(bg_color);
}

bool T3Panel::SaveImageAs(const taString& fname, int w, int h) {
  if (fname.empty()) {
    taMisc::Error("T3Panel::SaveImageAs: no file name given for the image of frame", name);
    return false;
  }
  QImage img = GetImage(w, h);
  if (img.isNull()) return false;
  taImage ti;
  ti.SetImage(img);
  return ti.SaveImage(fname);
}

namespace {
// the border around a snapshot's framed scene: the framing fits the scene edge to edge
int SnapshotMargin(int w, int h) { return std::max(4, std::min(w, h) / 25); }
bool NearColor(QRgb p, const QColor& c) {
  return std::abs(qRed(p) - c.red()) + std::abs(qGreen(p) - c.green()) + std::abs(qBlue(p) - c.blue()) <= 24;
}
}  // namespace

QSize T3Panel::SnapshotSize(int w, int h) {
  const int m = SnapshotMargin(w, h);
  if (camera_set || w - 2 * m < 16 || h - 2 * m < 16) return QSize(w, h);
  const int iw = w - 2 * m, ih = h - 2 * m;
  const QImage probe = GetImage(iw, ih);
  if (probe.isNull()) return QSize(w, h);
  // the part of the framed image the scene covers: its proportions are the scene's
  const iColor bg = GetBgColor();
  const QColor bgc(bg.red(), bg.green(), bg.blue());
  int x0 = iw, x1 = -1, y0 = ih, y1 = -1;
  for (int y = 0; y < ih; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(probe.constScanLine(y));
    for (int x = 0; x < iw; ++x)
      if (!NearColor(row[x], bgc)) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  if (x1 < x0) return QSize(w, h);   // nothing drawn
  const double bw = x1 - x0 + 1, bh = y1 - y0 + 1, s = std::min(iw / bw, ih / bh);
  return QSize(std::min(w, (int)std::lround(bw * s) + 2 * m), std::min(h, (int)std::lround(bh * s) + 2 * m));
}

QImage T3Panel::GetSnapshot(int w, int h) {
  const int m = SnapshotMargin(w, h);
  if (camera_set || w - 2 * m < 16 || h - 2 * m < 16) return GetImage(w, h);
  const QImage inner = GetImage(w - 2 * m, h - 2 * m);
  if (inner.isNull()) return inner;
  QImage img(w, h, inner.format());
  const iColor bg = GetBgColor();
  img.fill(QColor(bg.red(), bg.green(), bg.blue()));
  QPainter p(&img);
  p.drawImage(m, m, inner);
  return img;
}

TA_TYPE_REG(T3Panel, taDataView, "a 3D frame: views shown together, with colours and a camera", "") {
  reg.Member(&T3Panel::root_view, "root_view", "HIDDEN", "the top view; the frame's views are its children");
  reg.Member(&T3Panel::bg_color, "bg_color", "", "background colour of the scene");
  reg.Member(&T3Panel::text_color, "text_color", "", "colour of texts the views draw");
  reg.Member(&T3Panel::ortho_camera, "ortho_camera", "", "a flat (orthographic) camera");
  reg.Member(&T3Panel::image_width, "image_width", "MIN_1", "width of images taken without a window (pixels)");
  reg.Member(&T3Panel::image_height, "image_height", "MIN_1", "height of images taken without a window (pixels)");
  reg.Member(&T3Panel::camera_set, "camera_set", "HIDDEN", "the camera was placed (else images frame the whole scene)");
  reg.Member(&T3Panel::camera_pos, "camera_pos", "HIDDEN", "camera position");
  reg.Member(&T3Panel::camera_orient, "camera_orient", "HIDDEN", "camera orientation");
  reg.Member(&T3Panel::camera_focal, "camera_focal", "HIDDEN", "distance to the point the camera turns about");
  reg.Member(&T3Panel::camera_height, "camera_height", "HIDDEN", "height of the flat camera's view");
  reg.Method(&T3Panel::RenderFrame, "RenderFrame", "", "builds the scene from the views and redraws");
  reg.Method(&T3Panel::ShowFrame, "ShowFrame", "", "shows the frame (a tab of the main window with a GUI)");
  reg.Method(&T3Panel::ViewAll, "ViewAll", "BUTTON", "frames the whole scene");
  reg.Method(&T3Panel::SaveImageAs, "SaveImageAs", "BUTTON FILE_DIALOG_SAVE EXT_png",
             "saves an image of the frame (w, h: 0 = the window's or the frame's image size)",
             {"fname", "w", "h"}, {"0", "0"});
  reg.Method(&T3Panel::ViewCount, "ViewCount", "", "number of views in the frame");
}
