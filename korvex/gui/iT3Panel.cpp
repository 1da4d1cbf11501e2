#include "iT3Panel.h"
#include "taEventPoll.h"
#include "T3ExaminerViewer.h"
#include "T3Panel.h"
#include "iPanelBase.h"
#include "iViewPanel.h"
#include "iPropertyEditor.h"
#include "T3DataView.h"
#include "taiQt.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {
// the live ones (never destroyed: a window may go after the statics at exit)
std::vector<iT3Panel*>& Panels() {
  static auto* panels = new std::vector<iT3Panel*>;
  return *panels;
}
}  // namespace

iT3Panel::iT3Panel(T3Panel* frame, QWidget* parent) : QWidget(parent), frame_(frame) {
  Panels().push_back(this);
  setObjectName("iT3Panel");
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  split_ = new QSplitter(Qt::Horizontal, this);
  viewer_ = new T3ExaminerViewer(frame, split_);
  panels_ = new QTabWidget(split_);
  panels_->hide();
  panels_->setMinimumWidth(120);
  split_->addWidget(viewer_);
  split_->addWidget(panels_);
  split_->setStretchFactor(0, 3);
  split_->setStretchFactor(1, 1);
  lay->addWidget(split_);
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  timer_->setInterval(0);
  connect(timer_, &QTimer::timeout, this, [this] {
    // during a run the views redraw as often as the run can afford (taEventPoll): the
    // viewer's own put-off redraw then takes the changes with it
    if (!taEventPoll::DrawDue()) viewer_->updateScene();
    else if (frame_) frame_->ProcessPending();
  });
  if (frame_) frame_->setWidget(this);
}

iT3Panel::~iT3Panel() {
  std::vector<iT3Panel*>& live = Panels();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  if (frame_) frame_->setWidget(nullptr);
}

void iT3Panel::DrawPutOff() {
  // a copy: a view's redraw may make or close a frame
  const std::vector<iT3Panel*>& live = Panels();
  const std::vector<iT3Panel*> panels = live;
  for (iT3Panel* p : panels) {
    if (std::find(live.begin(), live.end(), p) == live.end() || !p->frame_) continue;
    if (p->frame_->hasPending()) {
      p->timer_->stop();
      p->frame_->ProcessPending();
    }
    p->viewer_->drawPutOff();
  }
}

void iT3Panel::FrameDestroying() {
  frame_ = nullptr;
  viewer_->setFrame(nullptr);
  deleteLater();
}

void iT3Panel::RegisterPanel(iViewPanel* pan) {
  if (!pan) return;
  panels_->addTab(pan, toQ(pan->panel_type()));
  ShowPanels();
}

void iT3Panel::ShowPanels() {
  if (panels_->isVisible() || panels_->isVisibleTo(this)) return;
  panels_->show();
  // the scene keeps most of the room. A panel whose rows fit in half the frame is as wide as
  // they are (one narrower cut them off), and stays so as the window narrows; a wider one
  // (the network view's) takes its share and scrolls
  int need = 0;
  for (int i = 0; i < panels_->count(); ++i)
    if (auto* pb = qobject_cast<iPanelBase*>(panels_->widget(i))) need = std::max(need, pb->contentWidth());
  need += panels_->width() - panels_->contentsRect().width() + 8;   // the tab frame
  const int w = split_->width() > 200 ? split_->width() : 1000;
  int pw = w * 3 / 10;
  if (need > pw && need <= w / 2) {
    pw = need;
    panels_->setMinimumWidth(need);
  }
  split_->setSizes({w - pw, pw});
}

void iT3Panel::AddViewProperties(T3DataView* v, const QString& title) {
  if (!v) return;
  for (int i = 0; i < panels_->count(); ++i)
    if (auto* ed = qobject_cast<iPropertyEditor*>(panels_->widget(i)); ed && ed->Base() == v) return;
  auto* ed = new iPropertyEditor(panels_);
  ed->SetObject(v);
  panels_->addTab(ed, title);
  ShowPanels();
}

void iT3Panel::scheduleUpdate() {
  if (!timer_->isActive()) timer_->start(0);
}
