#include "iMethodButtonMgr.h"
#include "iFlowLayout.h"
#include "iDialogObjChooser.h"
#include "taiWidgetObjPtr.h"
#include "taiWidgetComboBox.h"
#include "taiWidgetToggle.h"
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
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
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

namespace {
// the object type of an argument that points at an object or takes one by reference:
// chosen, not typed as text (null for any other argument)
TypeDef* ObjArgType(TypeDef* at) {
  if (!at) return nullptr;
  TypeDef* ot = at->IsClass() ? at : (at->IsPointer() || at->IsSmartRef()) ? at->pointee : nullptr;
  return ot && ot->InheritsFrom(taBase::StatTypeDef()) ? ot : nullptr;
}
bool IsNullText(const taString& d) { return d == "NULL" || d == "nullptr" || d == "0"; }
}  // namespace

bool iMethodButtonMgr::ArgNullOk(const MethodDef* mth, int i) {
  return mth->HasOption("NULL_OK") || mth->HasOption("NULL_OK_" + taString(i)) ||
         mth->options.HasPrefix("NULL_TEXT_" + taString(i) + "_") ||
         (i < (int)mth->arg_defs.size() && IsNullText(mth->arg_defs[i]));
}

taString iMethodButtonMgr::ArgNullText(const MethodDef* mth, int i) {
  taString t = mth->options.After("NULL_TEXT_" + taString(i) + "_");
  if (t.nonempty()) return t;
  t = mth->options.After("NULL_TEXT_");   // one for every argument: NULL_TEXT_NewGraphData
  if (t.nonempty() && !(t[0] >= '0' && t[0] <= '9')) return t;
  return "NULL";
}

bool iMethodButtonMgr::FileArg(const MethodDef* mth) {
  return (mth->HasOption("FILE_DIALOG_LOAD") || mth->HasOption("FILE_DIALOG_SAVE")) && mth->ArgCount() > 0 &&
         mth->arg_types[0]->IsString();
}

bool iMethodButtonMgr::AskArgs(QWidget* par, taBase* obj, const MethodDef* mth, std::vector<Variant>& args) {
  int first = 0;
  args.clear();
  const bool load = mth->HasOption("FILE_DIALOG_LOAD");
  if (FileArg(mth)) {
    QString f = load ? taiMisc::GetOpenFileName(par, toQ(mth->name)) : taiMisc::GetSaveFileName(par, toQ(mth->name));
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
  taProject* prj = taProject::ProjectOf(obj);
  // per argument: the property panel's widget for its type (a drop-down of an enum's values,
  // a check box for a bool), the pointer chooser of an object argument (its field takes a
  // typed name too), else a text field; values reads each after the OK
  std::vector<std::function<Variant()>> values;
  std::vector<taiWidgetObjPtr*> choosers;
  for (int i = first; i < mth->ArgCount(); ++i) {
    TypeDef* at = mth->arg_types[i];
    const taString def = i < (int)mth->arg_defs.size() ? mth->arg_defs[i] : taString();
    TypeDef* ot = ObjArgType(at);
    const QString label = toQ(mth->arg_names[i] + " (" + (ot ? ot->name : at->name) + ")");
    choosers.push_back(nullptr);
    if (at->IsEnum() && !at->IsBitFlags()) {
      auto* cw = new taiWidgetComboBox(at, nullptr, nullptr, &dlg, 0);
      cw->setParent(&dlg);
      cw->rep()->setObjectName(toQ(mth->arg_names[i]));
      bool ok = false;
      const int v = at->GetEnumVal(fromQ(toQ(def).remove('"')), &ok);
      if (ok) cw->GetImage(&v);
      form->addRow(label, cw->rep());
      values.push_back([cw] { return Variant(cw->rep()->currentData().toInt()); });
      continue;
    }
    if (at->kind == TypeDef::TK_BOOL) {
      auto* tw = new taiWidgetToggle(at, nullptr, nullptr, &dlg, 0);
      tw->setParent(&dlg);
      tw->rep()->setObjectName(toQ(mth->arg_names[i]));
      const taString d = def.trim();
      tw->SetValue(d == "true" || (d != "false" && d.toInt() != 0));
      form->addRow(label, tw->rep());
      values.push_back([tw] { return Variant(tw->GetValue()); });
      continue;
    }
    if (!ot) {
      auto* e = new QLineEdit(&dlg);
      e->setObjectName(toQ(mth->arg_names[i]));
      e->setText(toQ(def).remove('"'));
      form->addRow(label, e);
      values.push_back([e] { return Variant(fromQ(e->text())); });
      continue;
    }
    // the objects of the project; of the root for a type the project holds none of (the
    // colour palettes)
    taBase* scope = prj ? static_cast<taBase*>(prj) : tabMisc::root;
    std::vector<taBase*> cands = iDialogObjChooser::ObjectsOf(scope, ot);
    if (cands.empty() && scope != tabMisc::root && tabMisc::root) {
      scope = tabMisc::root;
      cands = iDialogObjChooser::ObjectsOf(scope, ot);
    }
    auto* ow = new taiWidgetObjPtr(at, nullptr, nullptr, &dlg, 0);
    ow->setParent(&dlg);
    ow->SetScope(scope);
    ow->SetPointee(ot);
    ow->SetNullOk(!at->IsClass() && ArgNullOk(mth, i), ArgNullText(mth, i));   // a reference is never none
    ow->SetTypable(true);
    ow->field()->setObjectName(toQ(mth->arg_names[i]));
    ow->GetRep()->setObjectName(toQ(mth->arg_names[i] + "_chooser"));
    // the first value: the object's own (INIT_ARGVAL_ON_ a member of it, for its first
    // argument), a named default, else the only candidate where none is no value
    taBase* init = nullptr;
    const taString init_path = mth->options.After("INIT_ARGVAL_ON_");
    if (i == first && init_path.nonempty() && obj) {
      MemberDef* md = nullptr;
      init = obj->GetValFromPath(init_path, md, false).toBase();
      if (init && !init->InheritsFrom(ot)) init = nullptr;
    }
    if (!init && def.nonempty() && !IsNullText(def)) {
      ow->SetObj(nullptr);
      ow->field()->setText(toQ(def).remove('"'));   // looked up with the OK
    } else {
      if (!init && !ow->nullOk() && cands.size() == 1) init = cands[0];
      ow->SetObj(init);
    }
    form->addRow(label, ow->GetRep());
    values.push_back([ow] { return Variant(ow->GetObj()); });
    choosers.back() = ow;
  }
  auto* refusal = new QLabel(&dlg);
  refusal->setObjectName("refusal");
  refusal->setWordWrap(true);
  refusal->setStyleSheet("color: #b00000;");
  refusal->hide();
  form->addRow(refusal);
  auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  form->addRow(bb);
  // OK looks up what the object fields name: a name or path that names no object of the
  // argument's type is refused, and the dialog stays for another choice
  QObject::connect(bb, &QDialogButtonBox::accepted, &dlg, [&] {
    QStringList why;
    for (int k = 0; k < (int)choosers.size(); ++k) {
      taString err;
      if (choosers[k] && !choosers[k]->Resolve(err)) {
        const taString msg = mth->name + ": " + mth->arg_names[first + k] + ": " + err;
        taMisc::Warning(msg);
        why << toQ(msg);
      }
    }
    refusal->setText(why.join("\n"));
    refusal->setVisible(!why.isEmpty());
    if (why.isEmpty()) dlg.accept();
    else dlg.adjustSize();
  });
  QObject::connect(bb, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  if (dlg.exec() != QDialog::Accepted) return false;
  for (auto& value : values) args.push_back(value());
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
  if (mth->ArgCount() > 0 && !mth->HasOption("ARGC_0") && !AskArgs(par, obj, mth, args)) return false;
  // the call may remove the object from its owner: hold it through the call (an object that
  // nothing counts, such as one on the caller's stack, is not ours to release)
  const bool held = obj->GetRefn() > 0;
  if (held) taBase::Ref(obj);
  if (RecordsUndo(mth, obj)) {
    taProject::ProjectOf(obj)->undo_mgr.SaveUndo(obj, mth->name, nullptr, false, nullptr, UndoIsDeep(mth));
  }
  // what the window did is in the messages too, with the file it read or wrote: a Build or
  // an import that reports nothing of its own left no trace
  const taString what = mth->name + " " + obj->GetDisplayName() +
                        (FileArg(mth) && !args.empty() ? " (" + args[0].toString() + ")" : taString()) + ":";
  QElapsedTimer clock;
  clock.start();
  const int errors0 = taMisc::ErrorCount();
  Variant rv = mth->Call(obj, args);
  const double secs = clock.elapsed() / 1000.0;
  // a call that reported an error is not said to be done (a void Run that stopped on one)
  const bool failed = (mth->type && mth->type->kind == TypeDef::TK_BOOL && !rv.toBool()) ||
                      taMisc::ErrorCount() != errors0;
  if (mth->HasOption("USE_RVAL") && mth->type && mth->type->kind != TypeDef::TK_VOID)
    taMisc::Info(mth->name, "returned:", rv.toString());
  else if (failed)
    taMisc::Info(what, "not done (see the messages above)");
  else
    taMisc::Info(what, "done in", taString::format("%.2f", secs), "s");
  if (held) taBase::unRefDone(obj);
  return true;
}
