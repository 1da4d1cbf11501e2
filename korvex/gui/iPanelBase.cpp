/*
 * Ties a panel to one object for as long as both live. The constructor joins the object's signal
 * clients, and a signal that reports a finished change runs UpdatePanel, which hands over to the
 * subclass's UpdatePanel_impl. When the object goes first, obj_ turns null, so the destructor has
 * no link left to drop.
 */
#include "iPanelBase.h"

#include <QScrollArea>
#include <QScrollBar>
#include "iViewPanel.h"
#include "iMethodButtonMgr.h"
#include "taBase.h"
#include "taDataView.h"
#include "TypeDef.h"
#include "taiMisc.h"
#include "taiQt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

// ---------------------------------------------------------------- iPanelBase

iPanelBase::iPanelBase(taBase* obj, QWidget* parent) : QWidget(parent), obj_(obj) {
  lay_ = new QVBoxLayout(this);
  lay_->setContentsMargins(4, 4, 4, 4);
  title_ = taiMisc::MakeTitleLabel(this);
  title_->setWordWrap(true);   // a long name goes on a second line rather than off the edge
  lay_->addWidget(title_);
  if (obj_) {
    obj_->AddSigClient(this);
    taString nm = obj_->GetName();
    title_->setText(toQ(obj_->GetTypeDef()->name + (nm.empty() ? taString() : ": " + nm)));
  }
}

iPanelBase::~iPanelBase() {
  if (obj_) obj_->RemoveSigClient(this);
}

// The old central widget goes with its scroll area, so callers must not keep using it after a
// swap. A null w leaves the title alone.
void iPanelBase::setCentralWidget(QWidget* w) {
  if (scroll_) {
    lay_->removeWidget(scroll_);
    scroll_->deleteLater();   // with the old central widget in it
    scroll_ = nullptr;
  }
  central_ = w;
  if (!w) return;
  // a panel narrower than its rows scrolls: its labels stay whole ("Con Type", not "Co Typ")
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setWidget(w);
  lay_->addWidget(scroll_, 1);
}

// Counts the scroll bar even while it is hidden: a central hint of 300 with a bar of 15 and
// margins of 4 + 4 gives 323.
int iPanelBase::contentWidth() const {
  const QMargins m = lay_->contentsMargins();
  int w = sizeHint().width();
  if (central_ && scroll_)
    w = std::max(w, central_->sizeHint().width() + scroll_->verticalScrollBar()->sizeHint().width() + m.left() + m.right());
  return w;
}

void iPanelBase::UpdatePanel() {
  if (auto* vp = dynamic_cast<iViewPanel*>(this)) {
    if (vp->isDirty()) return;
    ++vp->updating;
    UpdatePanel_impl();
    --vp->updating;
    return;
  }
  UpdatePanel_impl();
}

void iPanelBase::SigLinkRecv(taSigLink*, int sls, void*, void*) {
  if (sls == SLS_ITEM_UPDATED || sls == SLS_ITEM_UPDATED_ND || sls == SLS_STRUCT_UPDATE_END)
    UpdatePanel();
}

void iPanelBase::SigLinkDestroying(taSigLink*) {
  // Cleared before the hook, so ObjectDestroying already sees base() as null.
  obj_ = nullptr;
  ObjectDestroying();
  setEnabled(false);
}
