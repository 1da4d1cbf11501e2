#include "iMethodButtonMgr.h"
#include "iFlowLayout.h"
#include "TypeDef.h"
#include "taBase.h"
#include "taSmartRef.h"
#include "Program.h"
#include "taProject.h"
#include "taWizard.h"
#include "taMisc.h"
#include "taiMisc.h"
#include "taiQt.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <map>
#include <memory>

iMethodButtonMgr::iMethodButtonMgr(QWidget* bar, QLayout* lay, QObject* parent)
    : QObject(parent), bar_(bar), lay_(lay) {}

void iMethodButtonMgr::Clear() {
  buttons_.clear();
  obj_ = nullptr;
  while (QLayoutItem* it = lay_->takeAt(0)) {
    delete it->widget();
    delete it;
  }
}

taString iMethodButtonMgr::MenuGroupOf(const MethodDef* m, bool with_buttons) {
  if (!m || m->is_static) return taString();
  const bool button = m->HasOption("BUTTON") || m->HasOption("MENU_BUTTON");
  if (!(m->HasOption("MENU") || m->options.HasPrefix("MENU_ON_") || (with_buttons && button))) return taString();
  taString grp = m->options.After("MENU_ON_");
  return grp.empty() ? taString("Actions") : grp;
}

QAction* iMethodButtonMgr::AddMenuEntry(QMenu* menu, taBase* obj, const MethodDef* m, QWidget* par) {
  QAction* a = menu->addAction(toQ(m->name));
  a->setObjectName(toQ(m->name));
  if (!m->desc.empty()) a->setToolTip(toQ(m->desc));
  auto ref = std::make_shared<taSmartRef>();
  ref->set(obj);
  QPointer<QWidget> p(par);
  QObject::connect(a, &QAction::triggered, menu, [p, ref, m] {
    if (taBase* o = ref->ptr()) CallMethod(p, o, m);
  });
  return a;
}

void iMethodButtonMgr::Constr(taBase* obj) {
  Clear();
  obj_ = obj;
  if (!obj) return;
  TypeDef* td = obj->GetTypeDef();
  std::map<taString, QMenu*> menus;
  auto call = [this](const MethodDef* m) {
    taBase* o = obj_;
    if (o && CallMethod(bar_, o, m) && after_call) after_call(m);
  };
  for (MethodDef* m : td->methods()) {
    if (m->is_static) continue;
    // a MENU_BUTTON is a button as well as a menu entry (the wizards' steps, NewView)
    if (m->HasOption("BUTTON") || m->HasOption("MENU_BUTTON")) {
      auto* b = new QPushButton(toQ(m->name), bar_);
      b->setObjectName(toQ(m->name));
      if (!m->desc.empty()) b->setToolTip(taiMisc::ToolTipPreProcess(m->desc));
      connect(b, &QPushButton::clicked, this, [call, m] { call(m); });
      lay_->addWidget(b);
      buttons_.emplace_back(m, b);
    }
    if (taString grp = MenuGroupOf(m); !grp.empty()) {
      QMenu*& menu = menus[grp];
      if (!menu) menu = new QMenu(toQ(grp), bar_);
      QAction* a = menu->addAction(toQ(m->name));
      a->setObjectName(toQ(m->name));
      if (!m->desc.empty()) a->setToolTip(toQ(m->desc));
      connect(a, &QAction::triggered, this, [call, m] { call(m); });
    }
  }
  for (auto& [grp, menu] : menus) {
    auto* tb = new QToolButton(bar_);
    tb->setText(toQ(grp));
    tb->setObjectName("menu_" + toQ(grp));
    tb->setMenu(menu);
    tb->setPopupMode(QToolButton::InstantPopup);
    if (auto* bl = qobject_cast<QBoxLayout*>(lay_)) bl->insertWidget(0, tb);
    else if (auto* fl = dynamic_cast<iFlowLayout*>(lay_)) fl->insertWidget(0, tb);
    else lay_->addWidget(tb);
  }
  if (auto* bl = qobject_cast<QBoxLayout*>(lay_)) bl->addStretch();
  UpdateButtons();
}

void iMethodButtonMgr::UpdateButtons() {
  for (auto& [m, b] : buttons_) b->setEnabled(taiMisc::MethodEnabled(m, obj_));
}

QPushButton* iMethodButtonMgr::MethodButton(const taString& name) const {
  for (auto& [m, b] : buttons_)
    if (m->name == name) return b;
  return nullptr;
}

bool iMethodButtonMgr::AskArgs(QWidget* par, const MethodDef* mth, std::vector<Variant>& args) {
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

bool iMethodButtonMgr::RecordsUndo(const MethodDef* mth, taBase* obj) {
  if (!mth || !obj) return false;
  if (mth->HasOption("FILE_DIALOG_SAVE") || (mth->HasOption("CAT_File") && mth->name.startsWith("Save"))) return false;
  if (mth->HasOption("USE_RVAL") && !mth->HasOption("CAT_Structure") && !mth->HasOption("CAT_Weights")) return false;
  if (mth->HasOption("VIEWMENU") || mth->HasOption("MENU_ON_NetView") || mth->HasOption("NULL_TEXT_0_NewFrame"))
    return false;
  if (obj->InheritsFrom(taWizard::StatTypeDef()) || obj->InheritsFrom(Program::StatTypeDef())) return false;
  taProject* prj = taProject::ProjectOf(obj);
  return prj && prj->undo_mgr.InUndoRecords(obj);
}

bool iMethodButtonMgr::UndoIsDeep(const MethodDef* mth) {
  return mth && (mth->HasOption("CAT_Structure") || mth->HasOption("CAT_Weights") || mth->HasOption("CAT_Learning") ||
                 mth->HasOption("FILE_DIALOG_LOAD") || (mth->HasOption("CAT_File") && mth->name.startsWith("Load")));
}

bool iMethodButtonMgr::CallMethod(QWidget* par, taBase* obj, const MethodDef* mth) {
  if (!obj || !mth) return false;
  if (mth->HasOption("CONFIRM") &&
      !taMisc::Confirm("Do you want to run " + mth->name + " on " + obj->GetDisplayName() + "?"))
    return false;
  std::vector<Variant> args;
  if (mth->ArgCount() > 0 && !mth->HasOption("ARGC_0") && !AskArgs(par, mth, args)) return false;
  // the call may remove the object from its owner: hold it through the call (an object that
  // nothing counts, such as one on the caller's stack, is not ours to release)
  const bool held = obj->GetRefn() > 0;
  if (held) taBase::Ref(obj);
  if (RecordsUndo(mth, obj)) {
    taProject::ProjectOf(obj)->undo_mgr.SaveUndo(obj, mth->name, nullptr, false, nullptr, UndoIsDeep(mth));
  }
  Variant rv = mth->Call(obj, args);
  if (mth->HasOption("USE_RVAL") && mth->type && mth->type->kind != TypeDef::TK_VOID)
    taMisc::Info(mth->name, "returned:", rv.toString());
  if (held) taBase::unRefDone(obj);
  return true;
}
