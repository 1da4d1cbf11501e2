/*
 * Lets the user switch what a world view shows, run the world's methods from buttons, and see
 * small pictures of its two cameras. Input goes through GetValue_impl into the view and asks for a
 * full rebuild, which the next UpdatePanel_impl carries out. UpdatePanel_impl otherwise copies the
 * view's values into the controls and renders the previews if the view has marked them stale.
 */
#include "iViewPanelOfVEWorld.h"
#include "VEWorldView.h"

#include "iFlowLayout.h"
#include "iMethodButtonMgr.h"
#include "taMisc.h"
#include "VEWorld.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <cstdlib>

iViewPanelOfVEWorld::iViewPanelOfVEWorld(VEWorldView* v) : iViewPanel(v) {
  auto* w = new QWidget;
  auto* lay = new QVBoxLayout(w);
  lay->setContentsMargins(2, 2, 2, 2);
  lay->setSpacing(4);
  // the switches and the size wrap onto a second line in a narrow panel
  auto* first = new QWidget(w);
  auto* row = new iFlowLayout(first, 8, 4);
  row->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(first);
  auto check = [&](const char* label, const char* nm) {
    auto* c = new QCheckBox(label, first);
    c->setObjectName(nm);
    // clicked comes from the user alone, not from setChecked, so UpdatePanel_impl can set the
    // boxes without starting another apply.
    connect(c, &QCheckBox::clicked, this, &iViewPanel::Apply_Async);
    row->addWidget(c);
    return c;
  };
  chkDisplay = check("Display", "chkDisplay");
  chkDragObjs = check("Drag Objs", "chkDragObjs");
  chkShowJoints = check("Show Joints", "chkShowJoints");
  auto* lab = new QLabel("Drag Size: ", w);
  lab->setToolTip("Size of the 'dragger' controls for manipulating the position, size, and rotation of objects.");
  fldDragSize = new QLineEdit(w);
  fldDragSize->setObjectName("fldDragSize");
  fldDragSize->setFixedWidth(70);
  // textEdited likewise stays silent on setText. Typing marks the panel as changed, and the number
  // is read when the change is applied.
  connect(fldDragSize, &QLineEdit::textEdited, this, &iViewPanel::Changed);
  auto* size_box = new QWidget(first);   // the label stays with its field
  auto* sl = new QHBoxLayout(size_box);
  sl->setContentsMargins(0, 0, 0, 0);
  lab->setParent(size_box);
  sl->addWidget(lab);
  sl->addWidget(fldDragSize);
  row->addWidget(size_box);

  auto* cams = new QHBoxLayout;
  lay->addLayout(cams);
  auto column = [&](const char* text, const char* nm) {
    auto* col = new QVBoxLayout;
    col->setContentsMargins(0, 0, 0, 0);
    auto* img = new QLabel(w);
    img->setObjectName(nm);
    img->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    col->addWidget(img);
    col->addWidget(new QLabel(text, w));
    cams->addLayout(col);
    return img;
  };
  labcam0 = column("Camera 0", "labcam0");
  labcam1 = column("Camera 1", "labcam1");
  cams->addStretch(1);

  auto* bar = new QWidget(w);
  auto* fl = new iFlowLayout(bar);
  lay->addWidget(bar);
  world_buttons = new iMethodButtonMgr(bar, fl, this);
  // A method run from a button may change what the panel shows, so the panel is read anew after
  // each call.
  world_buttons->after_call = [this](const MethodDef*) { UpdatePanel(); };
  world_buttons->Constr(v ? v->World() : nullptr);
  lay->addStretch(1);   // the rows keep their height; the space left goes below them
  setCentralWidget(w);
  MakeButtons();
}

VEWorldView* iViewPanelOfVEWorld::getWorldView() const { return static_cast<VEWorldView*>(dv_); }

void iViewPanelOfVEWorld::GetValue_impl() {
  VEWorldView* v = getWorldView();
  if (!v) return;
  v->display_on = chkDisplay->isChecked();
  v->drag_objs = chkDragObjs->isChecked();
  v->show_joints = chkShowJoints->isChecked();
  // a size that is not a number keeps the old one (strtod would make it 0)
  const std::string txt = fldDragSize->text().trimmed().toStdString();
  char* end = nullptr;
  const double sz = std::strtod(txt.c_str(), &end);
  // The whole text must be a finite number: "0.2x" stops at the x and "1e999" becomes infinite, so
  // both are refused, as is an empty field.
  if (txt.empty() || !end || *end != '\0' || !std::isfinite(sz))
    taMisc::Error("World view", v->GetName(), ": the drag size", "\"" + taString(txt) + "\"",
                  "is not a number -- it stays", taString(v->drag_size));
  else
    v->drag_size = (float)sz;
  // Draggers are made together with their nodes, at the drag size of that moment, so new values
  // need new nodes and not just a refresh.
  req_full_render = true;
}

void iViewPanelOfVEWorld::UpdatePanel_impl() {
  iViewPanel::UpdatePanel_impl();
  VEWorldView* v = getWorldView();
  if (!v || !v->World()) return;
  if (req_full_render) {
    // Cleared before Render, which leads back here: still set, it would start one rebuild after
    // another.
    req_full_render = false;
    v->Reset();
    v->BuildAll();
    v->Render();   // ends in this update again, with the flag cleared
    return;
  }
  ++updating;
  chkDisplay->setChecked(v->display_on);
  chkDragObjs->setChecked(v->drag_objs);
  chkShowJoints->setChecked(v->show_joints);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v->drag_size);
  fldDragSize->setText(buf);
  --updating;
  // During a refresh of the tree the stale mark stays set, so the update that follows the refresh
  // renders the previews.
  if (!v->display_on || !v->previewsStale() || v->rendering()) return;
  // Cleared ahead of the renders, so that a change marked while they run is kept for the next
  // update.
  v->setPreviewsStale(false);
  UpdatePreview(0, labcam0);
  UpdatePreview(1, labcam1);
}

// Relies on the caller having checked the view and its world. previews_rendered counts failed
// attempts too, but not a camera that is not set.
void iViewPanelOfVEWorld::UpdatePreview(int camera, QLabel* lab) {
  VEWorldView* v = getWorldView();
  VEWorld* w = v->World();
  if (!(camera == 0 ? w->camera_0.ptr() : w->camera_1.ptr())) {
    lab->setText("Not Set");
    return;
  }
  QImage img = v->GetCameraImage(camera);
  ++previews_rendered;
  if (img.isNull()) lab->setText("Render Failed!");
  else lab->setPixmap(QPixmap::fromImage(img));
}
