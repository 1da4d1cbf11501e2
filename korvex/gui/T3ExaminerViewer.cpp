/*
 * Builds the widget around a 3D frame's render area and carries out its camera moves, picks, seeks
 * and snapshots. Scene and camera belong to the T3Panel and are fetched anew for each operation,
 * which does nothing when they are absent. Turning, panning, zooming and seeking all end in
 * cameraMoved, which has the frame store the camera and then asks for a redraw. Redraws go through
 * updateScene, which draws at once or starts a timer, so that a burst of requests shares one draw.
 */
#include "T3ExaminerViewer.h"

#include <algorithm>
#include "T3RenderArea.h"
#include "T3Panel.h"
#include "T3Node.h"
#include "T3Misc.h"
#include "T3Offscreen.h"
#include "taImage.h"
#include "taMisc.h"
#include "taiMisc.h"
#include "taiQt.h"
#include "TypeDef.h"
#include "taEventPoll.h"

#include <Inventor/SbViewportRegion.h>
#include <QTimer>
#include <Inventor/SoPickedPoint.h>
#include <Inventor/SoPath.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/elements/SoGLCacheContextElement.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

// ---------------------------------------------------------------- T3ExaminerViewer

T3ExaminerViewer::T3ExaminerViewer(T3Panel* frame, QWidget* parent) : QWidget(parent), frame_(frame) {
  T3Misc::InitCoin();
  // Registering the pointer type lets viewPicked carry it through queued connections.
  qRegisterMetaType<T3DataView*>("T3DataView*");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(2);
  auto* row = new QHBoxLayout;
  row->setSpacing(2);
  auto* side = new QVBoxLayout;
  side->setSpacing(2);
  auto mk = [&](const QString& txt, const QString& tip) {
    auto* b = new QToolButton(this);
    b->setText(txt);
    b->setToolTip(tip);
    b->setMinimumWidth(56);
    side->addWidget(b);
    return b;
  };
  interact_but_ = mk("Interact", "interact mode: a click selects the view under the mouse");
  view_but_ = mk("View", "view mode: drag to turn (left), pan (middle or shift), zoom (wheel or right)");
  interact_but_->setCheckable(true);
  view_but_->setCheckable(true);
  view_but_->setChecked(true);
  QToolButton* all = mk("View All", "frames the whole scene");
  QToolButton* seek = mk("Seek", "the next click centres the view on the point clicked");
  QToolButton* snap = mk("Snapshot", "saves an image of the frame");
  side->addStretch(1);
  // The mode buttons use clicked rather than toggled, because setInteractionModeOn calls
  // setChecked itself and must not set itself off again.
  connect(interact_but_, &QToolButton::clicked, this, [this] { setInteractionModeOn(true); });
  connect(view_but_, &QToolButton::clicked, this, [this] { setInteractionModeOn(false); });
  connect(all, &QToolButton::clicked, this, [this] { viewAll(); });
  connect(seek, &QToolButton::clicked, this, [this] { setSeekMode(true); });
  connect(snap, &QToolButton::clicked, this, [this] { snapshot(); });
  area_ = new T3RenderArea(this);
  redraw_ = new QTimer(this);
  // Each start gives one timeout, and that calls updateScene, which decides afresh whether a draw
  // is due.
  redraw_->setSingleShot(true);
  connect(redraw_, &QTimer::timeout, this, &T3ExaminerViewer::updateScene);
  row->addLayout(side);
  row->addWidget(area_, 1);
  outer->addLayout(row, 1);
  // the view's own buttons (a network view's variables) keep their whole names in one row
  // that scrolls when it is wider than the viewer: as a plain row its width set the viewer's
  // least width, and a network's twenty variables squeezed the main window's docks
  auto* dyn_scroll = new QScrollArea(this);
  dyn_scroll->setObjectName("DynButtons");
  dyn_scroll->setFrameShape(QFrame::NoFrame);
  dyn_scroll->setWidgetResizable(true);
  dyn_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  dyn_scroll->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  auto* dyn_bar = new QWidget(dyn_scroll);
  dyn_lay_ = new QHBoxLayout(dyn_bar);
  dyn_lay_->setContentsMargins(0, 0, 0, 0);
  dyn_lay_->setSpacing(2);
  // The stretch stays the last item and keeps the buttons to the left; addDynButton relies on it
  // when it inserts.
  dyn_lay_->addStretch(1);
  dyn_scroll->setWidget(dyn_bar);
  dyn_scroll_ = dyn_scroll;
  dyn_scroll->hide();   // shown with the first button
  outer->addWidget(dyn_scroll);
}

QSize T3ExaminerViewer::renderSize() const { return area_->renderSize(); }
SoSeparator* T3ExaminerViewer::getSceneGraph() const { return frame_ ? frame_->sceneRoot() : nullptr; }
SoCamera* T3ExaminerViewer::getCamera() const { return frame_ ? frame_->camera() : nullptr; }

SbViewportRegion T3ExaminerViewer::getViewportRegion() const {
  QSize s = renderSize();
  // A widget not yet laid out may have no size; at least one pixel each way keeps later divisions
  // by the height valid.
  return SbViewportRegion((short)std::max(1, s.width()), (short)std::max(1, s.height()));
}

QString T3ExaminerViewer::snapshotProposal() const {
  QString base = frame_ ? toQ(frame_->GetDisplayName()) : QString("frame");
  // Each run of other characters becomes one underscore, so "My Net: 1" gives "My_Net_1". No
  // percent sign survives either, so the chained arg calls below can't take part of the name for a
  // place marker.
  base.replace(QRegularExpression("[^A-Za-z0-9_.-]+"), "_");
  const QDir dir(taiMisc::FileFolder());
  QString f = dir.filePath(base + ".png");
  // Numbering starts at 2: with Net.png and Net_2.png in the folder, the proposal is Net_3.png.
  for (int i = 2; QFileInfo::exists(f); ++i) f = dir.filePath(QString("%1_%2.png").arg(base).arg(i));
  return f;
}

bool T3ExaminerViewer::snapshot() {
  if (!frame_) return false;
  QSize view = renderSize();
  // A render area without a size falls back on the frame's own image size, both for the proposal
  // and for the "view's size" button.
  if (view.width() <= 0 || view.height() <= 0) view = QSize(frame_->image_width, frame_->image_height);
  const QSize prop = frame_->SnapshotSize(view.width(), view.height());
  QDialog dlg(this);
  dlg.setWindowTitle("Snapshot");
  auto* form = new QFormLayout(&dlg);
  auto* file_row = new QHBoxLayout;
  auto* file = new QLineEdit(snapshotProposal(), &dlg);
  file->setObjectName("file");
  file->setMinimumWidth(file->fontMetrics().averageCharWidth() * 50);
  auto* browse = new QToolButton(&dlg);
  browse->setObjectName("browse");
  browse->setText("...");
  browse->setToolTip("choose the file in a file box");
  file_row->addWidget(file, 1);
  file_row->addWidget(browse);
  form->addRow("File:", file_row);
  auto size_box = [&](const char* name, int v) {
    auto* sb = new QSpinBox(&dlg);
    sb->setObjectName(name);
    sb->setRange(1, T3Offscreen::MaxSize());
    sb->setValue(v);
    sb->setSuffix(" px");
    return sb;
  };
  QSpinBox* wbox = size_box("width", prop.width());
  QSpinBox* hbox = size_box("height", prop.height());
  auto* size_row = new QHBoxLayout;
  size_row->addWidget(wbox);
  size_row->addWidget(new QLabel(QString::fromUtf8("\u00d7"), &dlg));
  size_row->addWidget(hbox);
  auto* as_view = new QPushButton("The View's Size", &dlg);
  as_view->setObjectName("view_size");
  as_view->setToolTip(QString("%1 x %2, as the view shows it").arg(view.width()).arg(view.height()));
  size_row->addWidget(as_view);
  size_row->addStretch(1);
  form->addRow("Size:", size_row);
  auto* refusal = new QLabel(&dlg);
  refusal->setObjectName("refusal");
  refusal->setStyleSheet("color: #b00000;");
  refusal->hide();
  form->addRow(refusal);
  auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  bb->button(QDialogButtonBox::Ok)->setText("Save");
  form->addRow(bb);
  // The lambdas may capture locals by reference because exec() below keeps this function running
  // for as long as the dialog can call them.
  connect(browse, &QToolButton::clicked, &dlg, [&] {
    const QString f = taiMisc::GetSaveFileName(&dlg, "Snapshot", file->text(), "Images (*.png *.jpg *.bmp *.ppm)");
    if (!f.isEmpty()) file->setText(f);
  });
  connect(as_view, &QPushButton::clicked, &dlg, [&] {
    wbox->setValue(view.width());
    hbox->setValue(view.height());
  });
  connect(bb, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  // The dialog closes only when the name passes every check; a refusal is shown in the form and
  // leaves the entries in place to correct. A relative name is judged by the folder it resolves
  // to. The question about replacing a file comes last, once the name is known to be usable.
  connect(bb, &QDialogButtonBox::accepted, &dlg, [&] {
    const QString f = file->text().trimmed();
    QString why;
    if (f.isEmpty()) why = "a file name is needed";
    else if (QFileInfo(f).isDir()) why = f + " is a folder";
    else if (!QFileInfo(QFileInfo(f).absolutePath()).isDir()) why = "the folder " + QFileInfo(f).absolutePath() + " does not exist";
    if (!why.isEmpty()) {
      refusal->setText(why);
      refusal->show();
      return;
    }
    if (QFileInfo::exists(f) &&
        QMessageBox::question(&dlg, "Snapshot", f + " exists already. Replace it?") != QMessageBox::Yes)
      return;
    dlg.accept();
  });
  if (dlg.exec() != QDialog::Accepted) return false;
  // The dialog is a local and has only been hidden, so its fields can still be read here.
  const QString f = file->text().trimmed();
  const int w = wbox->value(), h = hbox->value();
  // There is no return between the two Busy calls, so a failed render or save also ends the busy
  // state.
  taMisc::Busy(true);
  const QImage img = frame_->GetSnapshot(w, h);
  bool ok = !img.isNull();
  if (ok) {
    taImage ti;
    ti.SetImage(img);
    ok = ti.SaveImage(fromQ(f));
  }
  taMisc::Busy(false);
  if (!ok) return false;   // reported
  taiMisc::FileChosen(f);
  taMisc::Info("Snapshot: the image of", frame_->GetDisplayName(), "(" + taString(w) + " x " + taString(h) + ")",
               "was written to", fromQ(QFileInfo(f).absoluteFilePath()));
  return true;
}

void T3ExaminerViewer::setInteractionModeOn(bool on) {
  interact_ = on;
  // A click on the mode button that is already checked would uncheck it; setting both buttons here
  // puts it back and keeps exactly one checked.
  interact_but_->setChecked(on);
  view_but_->setChecked(!on);
  area_->setCursor(on ? Qt::ArrowCursor : Qt::OpenHandCursor);
  emit interactionModeChanged(on);
}

void T3ExaminerViewer::viewAll() {
  if (!frame_) return;
  frame_->ViewAll();
  frame_->camera_set = false;   // framing follows the scene again
  updateScene();
}

void T3ExaminerViewer::updateScene() {
  // during a run the scene is redrawn as often as the run can afford (taEventPoll), with
  // the changes of its views put off till then; the last update of a burst is never lost
  if (taEventPoll::DrawDue()) {
    // This draw covers whatever the timer was waiting for, so the timer is stopped.
    redraw_->stop();
    // In a run, the views' collected changes are brought into the scene just before it is drawn.
    if (frame_ && taEventPoll::InRun()) frame_->ProcessPending();
    area_->update();
  } else if (!redraw_->isActive()) {
    // A running timer is left alone: restarting it on each request would let a steady stream of
    // updates put the draw off again and again.
    redraw_->start(taEventPoll::DrawDelayMs());
  }
}

void T3ExaminerViewer::drawPutOff() {
  // Without a running timer nothing was put off. Otherwise the request goes through updateScene
  // again, which draws, or starts the timer anew if a draw is still not due.
  if (!redraw_->isActive()) return;
  redraw_->stop();
  updateScene();
}

T3DataView* T3ExaminerViewer::pickAt(const QPoint& p, bool notify) {
  SoSeparator* sc = getSceneGraph();
  if (!sc) return nullptr;
  const qreal dpr = area_->devicePixelRatioF();
  SbViewportRegion vp = getViewportRegion();
  SoRayPickAction rp(vp);
  // Qt gives logical pixels from the top left, Coin wants device pixels from the bottom left. With
  // a ratio of 2 and a viewport 800 pixels high, the point (100, 50) becomes x = 200 and y = 800 -
  // 1 - 100 = 699.
  rp.setPoint(SbVec2s((short)(p.x() * dpr), (short)(vp.getViewportSizePixels()[1] - 1 - p.y() * dpr)));
  // A few pixels of tolerance let thin lines and points be hit.
  rp.setRadius(3);
  rp.apply(sc);
  T3DataView* hit = nullptr;
  if (SoPickedPoint* pp = rp.getPickedPoint()) {
    const SoPath* path = pp->getPath();
    // The path runs from the root to the shape hit, so walking it backwards finds the innermost
    // view. A T3Node whose view is already cleared yields null, and the walk goes on to the node
    // around it.
    for (int i = path->getLength() - 1; i >= 0 && !hit; --i) {
      SoNode* n = path->getNode(i);
      if (n->isOfType(T3Node::getClassTypeId())) hit = static_cast<T3Node*>(n)->dataView();
    }
  }
  // A miss clears the current item too, and viewPicked then carries null.
  cur_item_ = hit;
  if (notify) emit viewPicked(hit);
  return hit;
}

bool T3ExaminerViewer::seekTo(const QPoint& p) {
  SoSeparator* sc = getSceneGraph();
  SoCamera* cam = getCamera();
  if (!sc || !cam) return false;
  const qreal dpr = area_->devicePixelRatioF();
  SbViewportRegion vp = getViewportRegion();
  SoRayPickAction rp(vp);
  rp.setPoint(SbVec2s((short)(p.x() * dpr), (short)(vp.getViewportSizePixels()[1] - 1 - p.y() * dpr)));
  rp.apply(sc);
  SoPickedPoint* pp = rp.getPickedPoint();
  // A click on empty space leaves the camera where it was.
  if (!pp) return false;
  SbVec3f pt = pp->getPoint();
  SbVec3f dir;
  // A Coin camera looks along its own negative z axis; turning that axis by the orientation gives
  // the view direction in the scene.
  cam->orientation.getValue().multVec(SbVec3f(0, 0, -1), dir);
  float dist = cam->focalDistance.getValue() * 0.5f;   // halfway in
  cam->focalDistance = dist;
  // The orientation stays, and the camera is set back from the point along its line of sight. With
  // a focal distance of 10, looking along -z at a point at the origin, dist is 5 and the camera
  // lands at (0, 0, 5).
  cam->position = pt - dist * dir;
  cameraMoved();
  return true;
}

int T3ExaminerViewer::addDynButton(const QString& label, const QString& tooltip) {
  auto* b = new QToolButton(this);
  b->setText(label);
  b->setToolTip(tooltip);
  b->setCheckable(true);
  b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);   // whole names: the row scrolls
  // The index is the button's place in dyn_ and is captured by value below, so buttons must not
  // change places while their connections stand.
  int idx = (int)dyn_.size();
  dyn_.push_back(b);
  // Inserting before the trailing stretch keeps the buttons in the order they were added.
  dyn_lay_->insertWidget(dyn_lay_->count() - 1, b);
  b->show();   // counted in the row's width now, not once the layout shows it
  // room for the row and for the scroll bar it may need
  dyn_scroll_->setFixedHeight(b->sizeHint().height() + dyn_scroll_->horizontalScrollBar()->sizeHint().height() + 2);
  // The cached size hint must go first, or the width read below could miss the new button.
  dyn_lay_->invalidate();
  QWidget* bar = dyn_scroll_->widget();
  const int w = dyn_lay_->sizeHint().width();
  // The scroll area resizes its content to fit; the minimum width stops it from squeezing the row
  // and makes it scroll instead.
  bar->setMinimumWidth(w);
  bar->resize(std::max(w, dyn_scroll_->viewport()->width()), bar->height());   // the scroll bars follow
  dyn_scroll_->show();
  connect(b, &QToolButton::clicked, this, [this, idx] { emit dynbuttonActivated(idx); });
  return idx;
}

QAbstractButton* T3ExaminerViewer::getDynButton(int i) const {
  return i >= 0 && i < (int)dyn_.size() ? dyn_[i] : nullptr;
}

void T3ExaminerViewer::setDynButtonChecked(int i, bool on, bool mutex) {
  QAbstractButton* b = getDynButton(i);
  if (!b) return;
  // Only switching a button on clears the others; switching one off leaves them alone. setChecked
  // does not emit clicked, so dynbuttonActivated is not sent from here.
  if (on && mutex)
    for (QAbstractButton* o : dyn_)
      if (o != b) o->setChecked(false);
  b->setChecked(on);
}

void T3ExaminerViewer::rotateBy(float dx, float dy) {
  SoCamera* cam = getCamera();
  if (!cam) return;
  SbRotation orient = cam->orientation.getValue();
  SbVec3f dir, up, right;
  orient.multVec(SbVec3f(0, 0, -1), dir);
  orient.multVec(SbVec3f(0, 1, 0), up);
  orient.multVec(SbVec3f(1, 0, 0), right);
  const float f = cam->focalDistance.getValue();
  // The focal point is worked out before the turn and kept, so the camera circles it instead of
  // turning on the spot.
  SbVec3f focal = cam->position.getValue() + f * dir;
  const float k = 0.01f;   // radians per pixel
  // The minus signs make the scene follow the pointer: a drag of 100 pixels to the right turns the
  // camera by -1 radian about its up axis, which carries it to the left around the focal point.
  SbRotation r = SbRotation(up, -dx * k) * SbRotation(right, -dy * k);
  // Coin applies the left factor first, so the turn comes after the present orientation. That fits
  // up and right, which are already in scene coordinates.
  SbRotation nor = orient * r;
  SbVec3f ndir;
  nor.multVec(SbVec3f(0, 0, -1), ndir);
  cam->orientation = nor;
  // Stepping back by the same distance f along the new direction keeps the focal point in the
  // middle of the view.
  cam->position = focal - f * ndir;
  cameraMoved();
}

void T3ExaminerViewer::panBy(float dx, float dy) {
  SoCamera* cam = getCamera();
  if (!cam) return;
  SbVec2s vps = getViewportRegion().getViewportSizePixels();
  float units;   // scene units per pixel at the focal distance
  // An orthographic camera shows its height at any distance: 10 units over 500 pixels is 0.02 per
  // pixel. For a perspective camera the visible height grows with distance: at a focal distance of
  // 5 and an angle of 90 degrees it is 2 * 5 * tan(45°) = 10, again 0.02 per pixel.
  if (auto* oc = dynamic_cast<SoOrthographicCamera*>(cam)) units = oc->height.getValue() / vps[1];
  else if (auto* pc = dynamic_cast<SoPerspectiveCamera*>(cam))
    units = 2.0f * cam->focalDistance.getValue() * std::tan(pc->heightAngle.getValue() / 2.0f) / vps[1];
  else units = 0.01f;
  SbVec3f up, right;
  cam->orientation.getValue().multVec(SbVec3f(0, 1, 0), up);
  cam->orientation.getValue().multVec(SbVec3f(1, 0, 0), right);
  // The camera moves against the drag so that the scene moves with it. The sign for dy differs
  // because Qt's y grows downwards: dragging down raises the camera.
  cam->position = cam->position.getValue() - (dx * units) * right + (dy * units) * up;
  cameraMoved();
}

void T3ExaminerViewer::zoomBy(float factor) {
  SoCamera* cam = getCamera();
  // Written as a negated comparison, the test turns away NaN as well as zero and negative factors.
  if (!cam || !(factor > 0.0f)) return;
  if (auto* oc = dynamic_cast<SoOrthographicCamera*>(cam)) {
    // Moving an orthographic camera closer does not enlarge anything, so its visible height is
    // scaled instead.
    oc->height = oc->height.getValue() * factor;
  } else {
    SbVec3f dir;
    cam->orientation.getValue().multVec(SbVec3f(0, 0, -1), dir);
    const float f = cam->focalDistance.getValue();
    SbVec3f focal = cam->position.getValue() + f * dir;
    cam->focalDistance = f * factor;
    // The focal point stays fixed while the distance to it is scaled: factor 0.5 brings a camera
    // 10 units away to 5 units from the same point.
    cam->position = focal - (f * factor) * dir;
  }
  cameraMoved();
}

void T3ExaminerViewer::cameraMoved() {
  // The frame stores the new camera before the redraw, which in a run may also process the frame's
  // pending updates.
  if (frame_) frame_->SaveCamera();
  updateScene();
}

void T3ExaminerViewer::UpdateHeadlight(SoSeparator* scene) {
  // The scene must have the camera as child 0 and the light as child 1; with other contents it is
  // left unchanged.
  if (!scene || scene->getNumChildren() < 2) return;
  auto* cam = dynamic_cast<SoCamera*>(scene->getChild(0));
  auto* light = dynamic_cast<SoDirectionalLight*>(scene->getChild(1));
  if (!cam || !light) return;
  SbVec3f dir;
  cam->orientation.getValue().multVec(SbVec3f(0, 0, -1), dir);
  // The light shines the way the camera looks, so it has to be set again after each turn; an
  // unturned camera gives (0, 0, -1).
  light->direction = dir;
}
