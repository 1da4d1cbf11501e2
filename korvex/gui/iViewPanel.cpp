/*
 * Carries a settings panel's edits to its view and back: an edit reaches Changed and marks the
 * panel dirty, Apply hands the widgets to the subclass's GetValue_impl and then refills them, and
 * Revert only refills. InitPanel lays the widgets out before their first fill. The view pointer
 * can turn null while the panel lives, so writing and copying check it first.
 */
#include "iViewPanel.h"
#include "iFlowLayout.h"
#include "iMethodButtonMgr.h"
#include "taDataView.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

iViewPanel::iViewPanel(taDataView* dv, QWidget* parent) : iPanelBase(dv, parent), dv_(dv) {}

void iViewPanel::InitPanel() {
  ++updating;
  InitPanel_impl();
  UpdatePanel_impl();
  --updating;
}

void iViewPanel::MakeButtons(QHBoxLayout* lay) {
  // the method buttons wrap onto more lines in a narrow panel (each keeps its whole name),
  // Apply and Revert below them at the right
  auto* bar = new QWidget(this);
  auto* vl = new QVBoxLayout(bar);
  vl->setContentsMargins(0, 0, 0, 0);
  auto* mbar = new QWidget(bar);
  auto* ml = new iFlowLayout(mbar);
  vl->addWidget(mbar);
  auto* bl = new QHBoxLayout;
  vl->addLayout(bl);
  bl->addStretch(1);
  meth_ = new iMethodButtonMgr(mbar, ml, this);
  // a method may change the view, so the widgets are read from it afresh afterwards
  meth_->after_call = [this](const MethodDef*) { UpdatePanel(); };
  meth_->Constr(dv_);
  apply_ = new QPushButton("Apply", bar);
  apply_->setObjectName("Apply");
  revert_ = new QPushButton("Revert", bar);
  revert_->setObjectName("Revert");
  apply_->setEnabled(false);
  revert_->setEnabled(false);
  connect(apply_, &QPushButton::clicked, this, &iViewPanel::Apply);
  connect(revert_, &QPushButton::clicked, this, &iViewPanel::Revert);
  bl->addWidget(apply_);
  bl->addWidget(revert_);
  if (lay) lay->addWidget(bar);
  else lay_->addWidget(bar);
}

void iViewPanel::Changed() {
  if (updating > 0) return;
  dirty_ = true;
  if (apply_) apply_->setEnabled(true);
  if (revert_) revert_->setEnabled(true);
}

void iViewPanel::Apply() {
  // cleared before the null check and the write, so that a request made while applying can queue
  // another run
  apply_queued_ = false;
  if (!dv_) return;
  ++updating;
  GetValue_impl();
  --updating;
  dirty_ = false;
  if (apply_) apply_->setEnabled(false);
  if (revert_) revert_->setEnabled(false);
  UpdatePanel();
}

void iViewPanel::Apply_Async() {
  if (apply_queued_) return;
  apply_queued_ = true;
  // requests made before the event loop runs share one apply; with this as context, the timer is
  // dropped if the panel is deleted
  QTimer::singleShot(0, this, &iViewPanel::Apply);
}

void iViewPanel::Revert() {
  dirty_ = false;
  if (apply_) apply_->setEnabled(false);
  if (revert_) revert_->setEnabled(false);
  UpdatePanel();
}

void iViewPanel::CopyFrom() {
  if (dv_) CopyFrom_impl();
}
