/*
 * Builds a form from a control panel's entries: Build makes the rows, Reload copies the objects'
 * values into the widgets and Apply copies the widgets' values back. The editor is a signal client
 * of the panel, of its mbrs list and of the objects its rows edit, and answers their signals with
 * a Reload or with a rebuild from the event loop. dirty_ keeps outside changes from overwriting
 * the user's edits, and applying_ makes the editor ignore signals during its own writes.
 */
#include "iControlPanelEditor.h"
#include "ControlPanel.h"
#include "TypeDef.h"
#include "taiMember.h"
#include "taiMisc.h"
#include "taiQt.h"
#include "taiWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

iControlPanelEditor::iControlPanelEditor(QWidget* parent) : QWidget(parent) {
  setObjectName("iControlPanelEditor");
  auto* lay = new QVBoxLayout(this);
  title_ = taiMisc::MakeTitleLabel(this);
  lay->addWidget(title_);
  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  lay->addWidget(scroll_, 1);
  auto* bottom = new QHBoxLayout;
  status_ = new QLabel(this);
  status_->setStyleSheet("color: #a01010;");
  bottom->addWidget(status_, 1);
  apply_ = new QPushButton("Apply", this);
  revert_ = new QPushButton("Revert", this);
  connect(apply_, &QPushButton::clicked, this, [this] { Apply(); });
  connect(revert_, &QPushButton::clicked, this, &iControlPanelEditor::Revert);
  bottom->addWidget(apply_);
  bottom->addWidget(revert_);
  lay->addLayout(bottom);
  apply_->setEnabled(false);
  revert_->setEnabled(false);
}

iControlPanelEditor::~iControlPanelEditor() {
  Unwatch();
  rows_.clear();
}

taBase* iControlPanelEditor::Base() const { return panel_; }
TypeDef* iControlPanelEditor::GetRootTypeDef() const { return panel_ ? panel_->GetTypeDef() : nullptr; }

// An object is entered once however many rows it has, and only if AddSigClient returns true, so
// Unwatch undoes just the links made here.
void iControlPanelEditor::Watch(taBase* obj) {
  if (obj && std::find(watched_.begin(), watched_.end(), obj) == watched_.end() && obj->AddSigClient(this))
    watched_.push_back(obj);
}

void iControlPanelEditor::Unwatch() {
  for (taBase* o : watched_) o->RemoveSigClient(this);
  watched_.clear();
}

void iControlPanelEditor::SetPanel(ControlPanel* panel) {
  Clear();
  panel_ = panel;
  Build();
}

// Leaves panel_ alone: SetPanel and the rebuild set it afterwards, SigLinkDestroying before.
void iControlPanelEditor::Clear() {
  Unwatch();
  rows_.clear();
  if (body_) {
    // takeWidget hands the form back to the caller, so it must be deleted here. The rows pointing
    // into it are already gone.
    delete scroll_->takeWidget();
    body_ = nullptr;
  }
  dirty_ = false;
  status_->clear();
  title_->clear();
}

void iControlPanelEditor::Build() {
  // Calls off a rebuild still waiting in the timer, which finds the flag false and returns.
  rebuild_pending_ = false;
  if (!panel_) return;
  Watch(panel_);
  Watch(&panel_->mbrs);
  title_->setText(toQ("Control panel: " + panel_->GetDisplayName()));
  body_ = new QWidget;
  auto* grid = new QGridLayout(body_);
  grid->setColumnStretch(1, 1);
  // rows by sub-group, in the order the sub-groups first appear
  std::vector<taString> gps;
  for (int i = 0; i < panel_->mbrs.size; ++i) {
    const taString& g = panel_->mbrs.FastEl(i)->sub_gp;
    if (std::find(gps.begin(), gps.end(), g) == gps.end()) gps.push_back(g);
  }
  int r = 0;
  for (const taString& g : gps) {
    if (!g.empty()) {
      auto* h = new QLabel("<b>" + toQ(g) + "</b>", body_);
      h->setStyleSheet("color: #30506f; padding-top: 6px;");
      grid->addWidget(h, r++, 0, 1, 2);
    }
    // One pass over all entries for each sub-group, so its entries stand together even when others
    // lie between them: sub-groups a, b, a give the rows a, a, b.
    for (int i = 0; i < panel_->mbrs.size; ++i) {
      ControlPanelMember* it = panel_->mbrs.FastEl(i);
      if (it->sub_gp != g) continue;
      MemberDef* md = it->GetMemberDef();
      taBase* own = it->GetMemberOwner();
      auto* lbl = new QLabel(toQ(it->label), body_);
      grid->addWidget(lbl, r, 0, Qt::AlignRight | Qt::AlignVCenter);
      if (!md || !own) {
        // the object or its member is gone: the entry stays, says so, and edits nothing
        auto* gone = new QLabel("(not there)", body_);
        gone->setEnabled(false);
        grid->addWidget(gone, r++, 1);
        continue;
      }
      auto ed = taiMember::MakeFor(md, own->GetTypeDef());
      if (!ed) continue;
      const taString tip = it->GetDesc();
      if (!tip.empty()) lbl->setToolTip(taiMisc::ToolTipPreProcess(tip));
      taiWidget* w = ed->GetArbitrateDataRep(this, nullptr, body_, 0, md);
      w->setParent(this);
      w->GetRep()->setObjectName(toQ(it->label));
      grid->addWidget(w->GetRep(), r++, 1);
      // The row holds a plain pointer to own, so own must be watched: SigLinkDestroying drops the
      // row when the object goes.
      Watch(own);
      rows_.push_back({it, own, std::move(ed), w, lbl});
    }
  }
  grid->setRowStretch(r, 1);
  scroll_->setWidget(body_);
  Reload();
}

// Returns the first match if labels repeat, and null for an entry without a row, such as one whose
// object is gone.
taiWidget* iControlPanelEditor::RowWidget(const taString& label) const {
  for (const Row& r : rows_) if (r.item->label == label) return r.w;
  return nullptr;
}

void iControlPanelEditor::Reload() {
  for (Row& r : rows_) {
    // A refused row keeps what the user typed, so that it can be corrected.
    if (r.w->refused()) continue;
    r.ed->GetArbitrateImage(r.w, r.owner);
    r.w->GetRep()->setEnabled(taiMisc::CondEdit(r.ed->mbr, r.owner));
  }
  dirty_ = false;
  apply_->setEnabled(false);
  revert_->setEnabled(false);
}

void iControlPanelEditor::Changed(taiWidget*) {
  dirty_ = true;
  apply_->setEnabled(true);
  revert_->setEnabled(true);
}

bool iControlPanelEditor::Apply() {
  // A Reload set off by a signal in the middle of the loop would overwrite widgets not yet read.
  applying_ = true;
  bool first = true;
  int refused = 0;
  taString first_err;
  std::vector<taBase*> edited;
  for (Row& r : rows_) {
    if (r.w->readOnly()) continue;
    taString err;
    // A refused value does not stop the rest: with the second of three rows refused, the first and
    // third are still written, the status shows the error and the result is false.
    if (!r.ed->GetArbitrateMbrValue(r.w, r.owner, first, err)) {
      ++refused;
      r.w->SetRefused(err);
      if (first_err.empty()) first_err = r.item->label + ": " + err;
      continue;
    }
    if (std::find(edited.begin(), edited.end(), r.owner) == edited.end()) edited.push_back(r.owner);
  }
  // Runs once for each object, after the loop, so an object edited in several rows has all its
  // accepted values by then.
  for (taBase* o : edited) o->UpdateAfterEdit();
  applying_ = false;
  Reload();
  if (refused) {
    // Reload has just cleared dirty_ and disabled the buttons, but refused text is still waiting
    // in the form, so both are set again.
    dirty_ = true;
    apply_->setEnabled(true);
    revert_->setEnabled(true);
    status_->setText(toQ("not applied: " + first_err));
  } else {
    status_->clear();
  }
  return refused == 0;
}

void iControlPanelEditor::Revert() {
  // Must come before Reload, which passes over rows still refused.
  for (Row& r : rows_) r.w->SetRefused("");
  status_->clear();
  Reload();
}

void iControlPanelEditor::ScheduleRebuild() {
  if (rebuild_pending_) return;
  rebuild_pending_ = true;
  // The zero timer fires back in the event loop, so a burst of signals gives one rebuild and no
  // widget is deleted inside a signal call. With this as its context, it does not fire once the
  // editor is gone.
  QTimer::singleShot(0, this, [this] {
    if (!rebuild_pending_) return;
    ControlPanel* p = panel_;
    Clear();
    panel_ = p;
    Build();
  });
}

void iControlPanelEditor::SigLinkRecv(taSigLink* dl, int sls, void*, void*) {
  if (applying_ || !panel_) return;
  taBase* from = dl ? dl->data() : nullptr;
  if (from == panel_ || from == &panel_->mbrs) {
    // entries added or removed: rebuild once idle (the panel is small)
    if (sls == SLS_ITEM_UPDATED || sls == SLS_LIST_ITEM_INSERT || sls == SLS_LIST_ITEM_REMOVE ||
        sls == SLS_LIST_ORDER || sls == SLS_STRUCT_UPDATE_END) {
      ScheduleRebuild();
    }
    return;
  }
  // With unsaved edits the outside change is not shown now; Apply and Revert both end up in
  // Reload, which picks it up.
  if (!dirty_ && (sls == SLS_ITEM_UPDATED || sls == SLS_ITEM_UPDATED_ND || sls == SLS_DATA_UPDATE_END ||
                  sls == SLS_STRUCT_UPDATE_END))
    Reload();
}

void iControlPanelEditor::SigLinkDestroying(taSigLink* dl) {
  taBase* gone = dl ? dl->data() : nullptr;
  // Taken out first, so that Unwatch, called through Clear, does not call RemoveSigClient on the
  // object being destroyed.
  watched_.erase(std::remove(watched_.begin(), watched_.end(), gone), watched_.end());
  if (gone == panel_ || (panel_ && gone == &panel_->mbrs)) {
    panel_ = nullptr;
    rebuild_pending_ = false;
    Clear();
    return;
  }
  // an object of some rows went: drop its rows at once, rebuild once idle
  rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [gone](const Row& r) { return r.owner == gone; }),
              rows_.end());
  // The dropped rows' widgets stay visible until the rebuild, but Reload and Apply go by rows_ and
  // no longer reach them or the lost object.
  ScheduleRebuild();
}
