#include "iPropertyEditor.h"
#include "TypeDef.h"
#include "taBase.h"
#include "taMisc.h"
#include "taiMember.h"
#include "taiMisc.h"
#include "taiQt.h"
#include "taiWidget.h"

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

namespace {
// asks for the arguments of a method (text fields, defaults filled in); a file argument of a
// FILE_DIALOG_ method comes from the file dialog
bool ask_args(QWidget* par, const MethodDef* mth, std::vector<Variant>& args) {
  int first = 0;
  args.clear();
  const bool load = mth->HasOption("FILE_DIALOG_LOAD"), save = mth->HasOption("FILE_DIALOG_SAVE");
  if ((load || save) && mth->ArgCount() > 0 && mth->arg_types[0]->IsString()) {
    QString f = load ? QFileDialog::getOpenFileName(par, toQ(mth->name)) : QFileDialog::getSaveFileName(par, toQ(mth->name));
    if (f.isEmpty()) return false;
    args.push_back(Variant(fromQ(f)));
    first = 1;
  }
  if (first >= mth->ArgCount()) return true;
  QDialog dlg(par);
  dlg.setWindowTitle(toQ(mth->name));
  auto* form = new QFormLayout(&dlg);
  if (!mth->desc.empty()) {
    auto* d = new QLabel(toQ(mth->desc), &dlg);
    d->setWordWrap(true);
    form->addRow(d);
  }
  std::vector<QLineEdit*> edits;
  for (int i = first; i < mth->ArgCount(); ++i) {
    auto* e = new QLineEdit(&dlg);
    e->setObjectName(toQ(mth->arg_names[i]));
    if (i < (int)mth->arg_defs.size()) e->setText(toQ(mth->arg_defs[i]).remove('"'));
    form->addRow(toQ(mth->arg_names[i] + " (" + mth->arg_types[i]->name + ")"), e);
    edits.push_back(e);
  }
  auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  form->addRow(bb);
  QObject::connect(bb, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  QObject::connect(bb, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  if (dlg.exec() != QDialog::Accepted) return false;
  for (QLineEdit* e : edits) args.push_back(Variant(fromQ(e->text())));
  return true;
}
}  // namespace

iPropertyEditor::iPropertyEditor(QWidget* parent) : QWidget(parent) {
  setObjectName("iPropertyEditor");
  auto* lay = new QVBoxLayout(this);
  title_ = taiMisc::MakeTitleLabel(this);
  lay->addWidget(title_);
  meth_bar_ = new QWidget(this);
  meth_lay_ = new QHBoxLayout(meth_bar_);
  meth_lay_->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(meth_bar_);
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
  UpdateButtons();
}

iPropertyEditor::~iPropertyEditor() {
  if (obj_) obj_->RemoveSigClient(this);
  rows_.clear();
}

TypeDef* iPropertyEditor::GetRootTypeDef() const { return obj_ ? obj_->GetTypeDef() : nullptr; }

void iPropertyEditor::SetObject(taBase* obj) {
  if (obj == obj_) return;
  if (obj_) obj_->RemoveSigClient(this);
  Clear();
  obj_ = obj;
  if (obj_) obj_->AddSigClient(this);
  Build();
}

void iPropertyEditor::Clear() {
  rows_.clear();
  meth_buttons_.clear();
  while (QLayoutItem* it = meth_lay_->takeAt(0)) {
    delete it->widget();
    delete it;
  }
  if (body_) {
    delete scroll_->takeWidget();
    body_ = nullptr;
  }
  dirty_ = false;
  n_refused_ = 0;
  status_->clear();
  title_->clear();
  UpdateButtons();
}

void iPropertyEditor::Build() {
  if (!obj_) return;
  TypeDef* td = obj_->GetTypeDef();
  taString nm = obj_->GetName();
  title_->setText(toQ(td->name + (nm.empty() ? taString() : ": " + nm)));
  if (!td->desc.empty()) title_->setToolTip(taiMisc::ToolTipPreProcess(td->desc));

  // methods: buttons and one menu per MENU_ON_ group
  std::map<taString, QMenu*> menus;
  for (MethodDef* m : td->methods()) {
    if (m->is_static) continue;
    if (m->HasOption("BUTTON")) {
      auto* b = new QPushButton(toQ(m->name), meth_bar_);
      b->setObjectName(toQ(m->name));
      if (!m->desc.empty()) b->setToolTip(taiMisc::ToolTipPreProcess(m->desc));
      connect(b, &QPushButton::clicked, this, [this, m] { CallMethod(m); });
      meth_lay_->addWidget(b);
      meth_buttons_.emplace_back(m, b);
    }
    if (m->HasOption("MENU") || m->options.HasPrefix("MENU_ON_")) {
      taString grp = m->options.After("MENU_ON_");
      if (grp.empty()) grp = "Actions";
      QMenu*& menu = menus[grp];
      if (!menu) menu = new QMenu(toQ(grp), this);
      QAction* a = menu->addAction(toQ(m->name));
      a->setObjectName(toQ(m->name));
      if (!m->desc.empty()) a->setToolTip(toQ(m->desc));
      connect(a, &QAction::triggered, this, [this, m] { CallMethod(m); });
    }
  }
  for (auto& [grp, menu] : menus) {
    auto* tb = new QToolButton(meth_bar_);
    tb->setText(toQ(grp));
    tb->setObjectName("menu_" + toQ(grp));
    tb->setMenu(menu);
    tb->setPopupMode(QToolButton::InstantPopup);
    meth_lay_->insertWidget(0, tb);
  }
  meth_lay_->addStretch();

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
    for (MemberDef* md : td->members()) {
      if (md->GetCat() != cat || !taiMisc::ShowMember(md)) continue;
      auto ed = taiMember::MakeFor(md, td);
      if (!ed) continue;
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
      rows_.push_back({md, std::move(ed), w, lbl, taiMisc::IsExpert(md)});
    }
  }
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
  for (const Row& r : rows_) if (r.md->name == name) return !r.label->isHidden();
  return false;
}

QPushButton* iPropertyEditor::MethodButton(const taString& name) const {
  for (auto& [m, b] : meth_buttons_) if (m->name == name) return b;
  return nullptr;
}

taString iPropertyEditor::status() const { return fromQ(status_->text()); }

void iPropertyEditor::SetShowExpert(bool on) { show_expert_->setChecked(on); }

void iPropertyEditor::Reload(bool keep_refused) {
  if (!obj_) return;
  for (Row& r : rows_) {
    if (!(keep_refused && r.w->refused())) r.ed->GetArbitrateImage(r.w, obj_);
    const bool vis = taiMisc::CondShow(r.md, obj_) && (!r.expert || show_expert_->isChecked());
    r.label->setVisible(vis);
    r.w->GetRep()->setVisible(vis);
    r.w->GetRep()->setEnabled(taiMisc::CondEdit(r.md, obj_));
    // a value changed from its default is marked: bold label, the default in the tool tip
    const bool changed = taiMisc::DiffersFromDefault(r.md, obj_);
    QFont f = r.label->font();
    f.setBold(changed);
    r.label->setFont(f);
    r.label->setProperty("changed", changed);
    QString tip = r.md->desc.empty() ? QString() : toQ(r.md->desc);
    if (changed) tip += (tip.isEmpty() ? "" : "\n") + QString("(default: ") + toQ(r.md->GetDefault()) + ")";
    r.label->setToolTip(tip.isEmpty() ? tip : taiMisc::ToolTipPreProcess(fromQ(tip)));
  }
  for (auto& [m, b] : meth_buttons_) b->setEnabled(taiMisc::MethodEnabled(m, obj_));
  if (!keep_refused) {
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
  UpdateButtons();
}

bool iPropertyEditor::Apply() {
  if (!obj_) return true;
  applying_ = true;
  bool first_diff = true;
  int refused = 0;
  taString first_err;
  for (Row& r : rows_) {
    if (r.w->readOnly() || !r.w->GetRep()->isEnabled()) continue;
    taString err;
    if (!r.ed->GetArbitrateMbrValue(r.w, obj_, first_diff, err)) {
      ++refused;
      r.w->SetRefused(err.empty() ? taString("value refused") : err);
      if (first_err.empty()) first_err = r.md->name + ": " + err;
    }
  }
  obj_->UpdateAfterEdit();
  applying_ = false;
  if (!obj_) return refused == 0;   // the update removed the object
  Reload(refused > 0);
  n_refused_ = refused;
  dirty_ = refused > 0;
  if (refused)
    status_->setText(toQ("not applied: " + first_err + (refused > 1 ? " (and " + taString(refused - 1) + " more)" : taString())));
  UpdateButtons();
  return refused == 0;
}

void iPropertyEditor::Revert() {
  for (Row& r : rows_) r.w->SetRefused("");
  Reload();
}

void iPropertyEditor::CallMethod(const MethodDef* mth) {
  if (!obj_ || !mth) return;
  if (mth->HasOption("CONFIRM") &&
      !taMisc::Confirm("Do you want to run " + mth->name + " on " + obj_->GetDisplayName() + "?"))
    return;
  std::vector<Variant> args;
  if (mth->ArgCount() > 0 && !mth->HasOption("ARGC_0") && !ask_args(this, mth, args)) return;
  // the call may remove the object from its owner: hold it through the call (an object that
  // nothing counts, such as one on the caller's stack, is not ours to release)
  taBase* obj = obj_;
  const bool held = obj->GetRefn() > 0;
  if (held) taBase::Ref(obj);
  Variant rv = mth->Call(obj, args);
  if (mth->HasOption("USE_RVAL") && mth->type && mth->type->kind != TypeDef::TK_VOID)
    taMisc::Info(mth->name, "returned:", rv.toString());
  if (obj_ == obj && !mth->HasOption("NO_REVERT_AFTER") && !dirty_) Reload();
  if (held) taBase::unRefDone(obj);
}

void iPropertyEditor::SigLinkRecv(taSigLink*, int sls, void*, void*) {
  if (applying_ || dirty_) return;
  if (sls == SLS_ITEM_UPDATED || sls == SLS_ITEM_UPDATED_ND || sls == SLS_STRUCT_UPDATE_END ||
      sls == SLS_DATA_UPDATE_END)
    Reload();
}

void iPropertyEditor::SigLinkDestroying(taSigLink*) {
  obj_ = nullptr;
  Clear();
}
