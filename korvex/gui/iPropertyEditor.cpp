/*
 * Shows an object's members as editable rows and carries values both ways between them. SetObject
 * swaps the object by way of Clear and Build; Build makes the rows and ends in Reload, the path on
 * which values go from the object to the widgets. Edits only mark the panel dirty through Changed,
 * and Apply writes them back. While dirty_ is set, signals from the object and finished method
 * calls do not reload, so typed values survive. obj_ can turn null during a call into the object,
 * because SigLinkDestroying clears it, so it is tested again after such calls.
 */
#include "iPropertyEditor.h"
#include "taProject.h"
#include "iFlowLayout.h"
#include "iMethodButtonMgr.h"
#include "TypeDef.h"
#include "taBase.h"
#include "taMisc.h"
#include "taiMember.h"
#include "taiMisc.h"
#include "taiQt.h"
#include "taiWidget.h"

#include <cstring>

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>


// While this is null, UpdateNotice shows no notice.
taString (*iPropertyEditor::notice_fn)(taBase*) = nullptr;

// Members a, b, c, d of object X give "X: a, b, c, ..."; exactly three are listed without the
// dots.
taString iPropertyEditor::UndoStepText(const taString& obj_name, const std::vector<taString>& members) {
  constexpr size_t kNamed = 3;   // a longer list ends in "..."
  taString t = obj_name + ":";
  for (size_t i = 0; i < members.size() && i < kNamed; ++i) t += (i ? ", " : " ") + members[i];
  if (members.size() > kNamed) t += ", ...";
  return t;
}

iPropertyEditor::iPropertyEditor(QWidget* parent) : QWidget(parent) {
  setObjectName("iPropertyEditor");
  auto* lay = new QVBoxLayout(this);
  title_ = taiMisc::MakeTitleLabel(this);
  lay->addWidget(title_);
  notice_ = new QLabel(this);
  notice_->setObjectName("Notice");
  notice_->setWordWrap(true);
  notice_->setStyleSheet("background: #fff1b8; color: #6a4a00; padding: 4px;");
  notice_->hide();
  lay->addWidget(notice_);
  meth_bar_ = new QWidget(this);
  meth_lay_ = new iFlowLayout(meth_bar_);   // many buttons (a wizard's steps) wrap, not widen the window
  meth_lay_->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(meth_bar_);
  meth_mgr_ = new iMethodButtonMgr(meth_bar_, meth_lay_, this);
  // Calls made through the buttons end in the same AfterCall that CallMethod uses, so both refresh
  // the panel alike.
  meth_mgr_->after_call = [this](const MethodDef* m) { AfterCall(m); };
  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::StyledPanel);
  lay->addWidget(scroll_, 1);
  auto* bottom = new QHBoxLayout;
  show_expert_ = new QCheckBox("Show expert settings", this);
  connect(show_expert_, &QCheckBox::toggled, this, [this](bool) { Reload(true); });
  bottom->addWidget(show_expert_);
  status_ = new QLabel(this);
  status_->setStyleSheet("color: #a01010;");
  bottom->addWidget(status_, 1);
  apply_ = new QPushButton("Apply", this);
  revert_ = new QPushButton("Revert", this);
  apply_->setObjectName("Apply");
  revert_->setObjectName("Revert");
  connect(apply_, &QPushButton::clicked, this, [this] { Apply(); });
  connect(revert_, &QPushButton::clicked, this, &iPropertyEditor::Revert);
  bottom->addWidget(apply_);
  bottom->addWidget(revert_);
  lay->addLayout(bottom);
  // obj_ is still null here, so Apply and Revert start disabled.
  UpdateButtons();
}

iPropertyEditor::~iPropertyEditor() {
  // Unregisters so that the object does not keep a pointer to a destroyed client.
  if (obj_) obj_->RemoveSigClient(this);
  // The row editors go while the widgets still exist; those are deleted later, by the QWidget base
  // destructor.
  rows_.clear();
}

TypeDef* iPropertyEditor::GetRootTypeDef() const { return obj_ ? obj_->GetTypeDef() : nullptr; }

void iPropertyEditor::SetObject(taBase* obj) {
  if (obj == obj_) return;
  if (obj_) obj_->RemoveSigClient(this);
  Clear();
  obj_ = obj;
  // Registered before Build, so the end of the object is reported as soon as rows refer to it.
  if (obj_) obj_->AddSigClient(this);
  Build();
}

void iPropertyEditor::Clear() {
  // Rows hold plain pointers to labels and widgets inside body_, so they are dropped before body_
  // is deleted.
  rows_.clear();
  meth_mgr_->Clear();
  if (body_) {
    // takeWidget hands ownership to the caller, so the old body must be deleted here.
    delete scroll_->takeWidget();
    body_ = nullptr;
  }
  dirty_ = false;
  n_refused_ = 0;
  status_->clear();
  title_->clear();
  UpdateNotice();
  UpdateButtons();
}

void iPropertyEditor::UpdateNotice() {
  const taString t = obj_ && notice_fn ? notice_fn(obj_) : taString();
  notice_->setText(toQ(t));
  notice_->setVisible(!t.empty());
}

// isVisibleTo asks whether the label would show if the panel did, so this also works before the
// window is on screen.
taString iPropertyEditor::notice() const { return notice_->isVisibleTo(this) ? fromQ(notice_->text()) : taString(); }

void iPropertyEditor::Build() {
  if (!obj_) return;
  TypeDef* td = obj_->GetTypeDef();
  taString nm = obj_->GetName();
  title_->setText(toQ(td->name + (nm.empty() ? taString() : ": " + nm)));
  if (!td->desc.empty()) title_->setToolTip(taiMisc::ToolTipPreProcess(td->desc));

  meth_mgr_->Constr(obj_);

  body_ = new QWidget;
  auto* grid = new QGridLayout(body_);
  grid->setColumnStretch(1, 1);
  // rows by category, categories in order of first appearance, uncategorised first
  std::vector<taString> cats{""};
  for (MemberDef* md : td->members()) {
    taString c = md->GetCat();
    if (std::find(cats.begin(), cats.end(), c) == cats.end()) cats.push_back(c);
  }
  int r = 0;
  for (const taString& cat : cats) {
    bool header = false;
    // Scanning all members once per category keeps the members' own order within each category.
    for (MemberDef* md : td->members()) {
      if (md->GetCat() != cat || !taiMisc::ShowMember(md)) continue;
      auto ed = taiMember::MakeFor(md, td);
      if (!ed) continue;
      // The header waits for the first member that really gets a row, so a category with nothing
      // to show leaves no heading.
      if (!header && !cat.empty()) {
        auto* h = new QLabel("<b>" + toQ(cat) + "</b>", body_);
        h->setStyleSheet("color: #30506f; padding-top: 6px;");
        grid->addWidget(h, r++, 0, 1, 2);
      }
      header = true;
      auto* lbl = new QLabel(toQ(md->name), body_);
      lbl->setObjectName("label_" + toQ(md->name));
      if (!md->desc.empty()) lbl->setToolTip(taiMisc::ToolTipPreProcess(md->desc));
      taiWidget* w = ed->GetArbitrateDataRep(this, nullptr, body_, 0, md);
      w->setParent(this);
      w->GetRep()->setObjectName(toQ(md->name));
      if (!md->desc.empty() && w->GetRep()->toolTip().isEmpty())
        w->GetRep()->setToolTip(taiMisc::ToolTipPreProcess(md->desc));
      grid->addWidget(lbl, r, 0, Qt::AlignRight | Qt::AlignVCenter);
      grid->addWidget(w->GetRep(), r, 1);
      ++r;
      // The row takes over the editor, so ed must not be used after this. Expert rows are built
      // too and only flagged; UpdateConditions hides them, so the check box needs no rebuild.
      rows_.push_back({md, std::move(ed), w, lbl, taiMisc::IsExpert(md)});
    }
  }
  // The empty last row takes the spare height and keeps the rows together at the top.
  grid->setRowStretch(r, 1);
  scroll_->setWidget(body_);
  Reload();
}

taiWidget* iPropertyEditor::MemberWidget(const taString& name) const {
  for (const Row& r : rows_) if (r.md->name == name) return r.w;
  return nullptr;
}

QLabel* iPropertyEditor::MemberLabel(const taString& name) const {
  for (const Row& r : rows_) if (r.md->name == name) return r.label;
  return nullptr;
}

bool iPropertyEditor::RowVisible(const taString& name) const {
  // isHidden tells whether the row itself was hidden, whatever the state of the window around it.
  for (const Row& r : rows_) if (r.md->name == name) return !r.label->isHidden();
  return false;
}

QPushButton* iPropertyEditor::MethodButton(const taString& name) const {
  return meth_mgr_->MethodButton(name);
}

taString iPropertyEditor::status() const { return fromQ(status_->text()); }

void iPropertyEditor::SetShowExpert(bool on) { show_expert_->setChecked(on); }

// Fills the rows from the object. With keep_refused, rows marked refused keep what the user typed,
// and dirty_, n_refused_ and the status text are left for the caller to settle.
void iPropertyEditor::Reload(bool keep_refused) {
  if (!obj_) return;
  for (Row& r : rows_) {
    if (!(keep_refused && r.w->refused())) r.ed->GetArbitrateImage(r.w, obj_);
    // a value changed from its default is marked: bold label, the default in the tool tip
    const bool changed = taiMisc::DiffersFromDefault(r.md, obj_);
    QFont f = r.label->font();
    f.setBold(changed);
    r.label->setFont(f);
    r.label->setProperty("changed", changed);
    QString tip = r.md->desc.empty() ? QString() : toQ(r.md->desc);
    // A member described as "Rate" with default 0.1 gets "Rate", then "(default: 0.1)" on the next
    // line.
    if (changed) tip += (tip.isEmpty() ? "" : "\n") + QString("(default: ") + toQ(r.md->GetDefault()) + ")";
    r.label->setToolTip(tip.isEmpty() ? tip : taiMisc::ToolTipPreProcess(fromQ(tip)));
  }
  // The conditions read the values in the widgets, so this must follow the loop that fills them.
  UpdateConditions();
  meth_mgr_->UpdateButtons();
  UpdateNotice();
  if (!keep_refused) {
    // Reset only after the rows are filled, so a Changed call set off by the filling would not
    // leave the panel dirty.
    dirty_ = false;
    n_refused_ = 0;
    status_->clear();
  }
  UpdateButtons();
}

void iPropertyEditor::UpdateButtons() {
  apply_->setEnabled(obj_ && dirty_);
  revert_->setEnabled(obj_ && dirty_);
}

void iPropertyEditor::Changed(taiWidget*) {
  if (!obj_) return;
  dirty_ = true;
  // An edit not yet applied can already show, hide or grey other rows.
  UpdateConditions();
  UpdateButtons();
}

void iPropertyEditor::UpdateConditions() {
  // the shown values of the plain members (enums, flags, bools, numbers: what conditions test)
  taiMisc::PendingVals pending;
  for (Row& r : rows_) {
    const TypeDef* t = r.md->type;
    // Types over 8 bytes are skipped because buf below holds no more.
    if (r.w->readOnly() || t->IsPointer() || !(t->IsEnum() || t->kind == TypeDef::TK_BOOL || t->IsNumeric()) ||
        t->size > 8)
      continue;
    alignas(8) unsigned char buf[8];
    // The buffer starts from the object's current bytes, and GetValue then writes into it, so the
    // object itself is not touched. A value the widget cannot give is left out of pending.
    std::memcpy(buf, r.md->GetOff(obj_), t->size);
    taString err;
    if (r.w->GetValue(buf, err)) pending.emplace_back(r.md->name, t->GetValVar(buf));
  }
  for (Row& r : rows_) {
    const bool vis = taiMisc::CondShow(r.md, obj_, &pending) && (!r.expert || show_expert_->isChecked());
    r.label->setVisible(vis);
    r.w->GetRep()->setVisible(vis);
    // This also decides what gets written: Apply skips rows whose widget is disabled.
    r.w->GetRep()->setEnabled(taiMisc::CondEdit(r.md, obj_, &pending));
  }
}

bool iPropertyEditor::Apply() {
  if (!obj_) return true;
  // Keeps SigLinkRecv from reloading while rows are being written, which would replace values
  // still waiting in later rows. dirty_ alone is not enough, as Apply can be called with it unset.
  applying_ = true;
  bool first_diff = true;
  int refused = 0;
  taString first_err;
  // one undo step per Apply, taken before anything is written; dropped again when nothing
  // changed, and called a rename when only the name did
  std::vector<taString> was;
  // Values before the edit as text, one per row in the order of rows_, so was[i] belongs to
  // rows_[i] in the comparison below.
  for (Row& r : rows_) was.push_back(r.md->GetValStr(obj_));
  taProject* prj = taProject::ProjectOf(obj_);
  // SaveUndo runs only for a dirty panel whose object belongs to a project; the step is renamed or
  // cancelled later only if it was really saved.
  const bool step = dirty_ && prj && prj->undo_mgr.SaveUndo(obj_, "Apply " + obj_->GetTypeDef()->name);
  // (an element of a program has no name of its own: its type then)
  const taString obj_name = obj_->GetName().empty() ? obj_->GetTypeDef()->name : obj_->GetName();
  for (Row& r : rows_) {
    if (r.w->readOnly() || !r.w->GetRep()->isEnabled()) continue;
    taString err;
    if (!r.ed->GetArbitrateMbrValue(r.w, obj_, first_diff, err)) {
      ++refused;
      r.w->SetRefused(err.empty() ? taString("value refused") : err);
      if (first_err.empty()) first_err = r.md->name + ": " + err;
    }
  }
  if (step) {
    // the step is called after what it takes back: "Hidden: un_geom" (a rename: "Rename")
    std::vector<taString> changed;
    for (size_t i = 0; i < rows_.size(); ++i)
      if (rows_[i].md->GetValStr(obj_) != was[i]) changed.push_back(rows_[i].md->name);
    // Editing 3 to 5 and back to 3 leaves the panel dirty but no text different, so the step is
    // dropped.
    if (changed.empty()) prj->undo_mgr.CancelLastStep();
    else if (changed.size() == 1 && changed[0] == "name") prj->undo_mgr.SetLastStepText("Rename");
    else prj->undo_mgr.SetLastStepText(UndoStepText(obj_name, changed));
  }
  // Runs after the comparison above because it may remove the object, and SigLinkDestroying then
  // empties rows_.
  obj_->UpdateAfterEdit();
  applying_ = false;
  if (!obj_) return refused == 0;   // the update removed the object
  Reload(refused > 0);
  // Set after Reload, which resets the count, dirty_ and the status when nothing was refused. With
  // refusals the panel stays dirty, so Apply and Revert remain available.
  n_refused_ = refused;
  dirty_ = refused > 0;
  // With three refusals the text names the first and ends in "(and 2 more)".
  if (refused)
    status_->setText(toQ("not applied: " + first_err + (refused > 1 ? " (and " + taString(refused - 1) + " more)" : taString())));
  UpdateButtons();
  return refused == 0;
}

void iPropertyEditor::Revert() {
  // Reload then overwrites the typed text in every row, including those that were refused.
  for (Row& r : rows_) r.w->SetRefused("");
  Reload();
}

void iPropertyEditor::CallMethod(const MethodDef* mth) {
  // The method may have removed the object; AfterCall tests obj_ again before reloading.
  if (obj_ && iMethodButtonMgr::CallMethod(this, obj_, mth)) AfterCall(mth);
}

void iPropertyEditor::AfterCall(const MethodDef* mth) {
  if (obj_ && !mth->HasOption("NO_REVERT_AFTER") && !dirty_) Reload();
}

void iPropertyEditor::SigLinkRecv(taSigLink*, int sls, void*, void*) {
  // Apply reloads by itself once it has finished, and a reload over unapplied edits would lose
  // them.
  if (applying_ || dirty_) return;
  if (sls == SLS_ITEM_UPDATED || sls == SLS_ITEM_UPDATED_ND || sls == SLS_STRUCT_UPDATE_END ||
      sls == SLS_DATA_UPDATE_END)
    Reload();
}

void iPropertyEditor::SigLinkDestroying(taSigLink*) {
  // Set to null before Clear, so that nothing there calls into an object that is going away.
  obj_ = nullptr;
  Clear();
}
