#include "taiWidgetObjPtr.h"
#include "IWidgetHost.h"
#include "TypeDef.h"
#include "iDialogObjChooser.h"
#include "ProgVar.h"
#include "Program.h"
#include "taBase.h"
#include "taMisc.h"
#include "taProject.h"
#include "taiQt.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

taiWidgetObjPtr::taiWidgetObjPtr(TypeDef* typ_, IWidgetHost* host_, taiWidget* par, QWidget* gui_parent, int flags_)
    : taiWidget(typ_, host_, par, gui_parent, flags_) {
  auto* w = new QWidget(gui_parent);
  auto* lay = new QHBoxLayout(w);
  lay->setContentsMargins(0, 0, 0, 0);
  label_ = new QLineEdit(w);
  label_->setReadOnly(true);
  button_ = new QToolButton(w);
  button_->setText("...");
  button_->setToolTip("choose the object");
  button_->setEnabled(!readOnly());
  lay->addWidget(label_, 1);
  lay->addWidget(button_);
  connect(button_, &QToolButton::clicked, this, &taiWidgetObjPtr::Choose);
  SetRep(w);
}

TypeDef* taiWidgetObjPtr::pointee() const { return pointee_ ? pointee_ : typ->pointee; }

void taiWidgetObjPtr::SetNullOk(bool ok, const taString& null_text) {
  null_ok_ = ok;
  null_text_ = null_text.empty() ? taString("NULL") : null_text;
  Show();
}

void taiWidgetObjPtr::SetTypable(bool on) {
  label_->setReadOnly(!on || readOnly());
  if (on) label_->setPlaceholderText("a name, or choose with ...");
}

taBase* taiWidgetObjPtr::Scope() const {
  if (taBase* s = scope_.ptr()) return s;
  // a program's script sees its own variables only: an element (or variable) chooses among
  // those of its program
  if (TypeDef* pt = pointee(); pt && pt->InheritsFrom(ProgVar::StatTypeDef()) && host && host->Base()) {
    taBase* b = host->Base();
    if (auto* prog = dynamic_cast<Program*>(b)) return prog;
    if (Program* prog = b->GetMyOwner<Program>()) return prog;
  }
  if (host && host->Base())
    if (taBase* prj = taProject::ProjectOf(host->Base())) return prj;
  return tabMisc::root;
}

void taiWidgetObjPtr::Show() {
  taBase* o = obj_.ptr();
  if (!o) {
    shown_ = null_ok_ || readOnly() ? null_text_ : taString();   // empty: one is to be chosen
  } else {
    taString nm = o->GetName();
    if (nm.empty()) nm = o->GetTypeDef()->name;
    shown_ = nm + "  (" + o->GetPathNames() + ")";
  }
  shown_obj_ = o != nullptr;
  label_->setText(toQ(shown_));
  label_->setCursorPosition(0);
}

void taiWidgetObjPtr::GetImage(const void* addr) {
  StartLoad();
  obj_.set(typ->GetValVar(addr).toBase());
  orig_val = obj_.ptr() ? obj_.ptr()->GetPath() : taString("NULL");
  Show();
  EndLoad();
}

void taiWidgetObjPtr::SetObj(taBase* obj) {
  obj_.set(obj);
  Show();
  repChanged();
}

void taiWidgetObjPtr::Choose() {
  TypeDef* pt = pointee();
  // the panel that holds this row may be rebuilt while the chooser is up (a selection made
  // elsewhere): the dialog hangs off the window, and a choice for a row that is gone is dropped
  QPointer<taiWidgetObjPtr> self(this);
  QPointer<QWidget> rep(GetRep());
  iDialogObjChooser dlg(Scope(), pt, "Choose " + (pt ? pt->name : taString("object")), GetRep()->window());
  dlg.SetNull(null_ok_, null_text_);
  dlg.SetCurrent(obj_.ptr());
  const bool ok = dlg.exec() == QDialog::Accepted;
  if (!self || !rep) return;
  // the window the choice was made for takes the keys again (Ctrl+Return applies the choice):
  // without a window manager to hand it back, no window would be active once the box is gone
  if (QWidget* win = rep->window(); win->isVisible()) {
    win->activateWindow();
    button_->setFocus(Qt::OtherFocusReason);
  }
  if (ok) SetObj(dlg.chosen());
}

bool taiWidgetObjPtr::Resolve(taString& err) {
  TypeDef* pt = pointee();
  const taString tname = pt ? pt->name : taString("object");
  const taString txt = fromQ(label_->text().trimmed());
  taBase* o = obj_.ptr();
  // the field as Show left it names the current object (or none); else the text is read:
  // a typed name or path, or the name of an object destroyed since it was chosen
  if (txt != shown_ || (shown_obj_ && !o)) {
    taString nm = txt;
    if (nm.endsWith(")") && nm.contains("  (")) nm = nm.before("  (");   // as Show writes it
    o = nullptr;
    if (nm.empty() || nm == null_text_ || nm == "NULL") {
      // none
    } else if (nm.startsWith(".")) {
      MemberDef* md = nullptr;
      o = tabMisc::root ? tabMisc::root->FindFromPath(nm, md) : nullptr;
      if (!o) err = "no object is at the path " + nm.quoted();
    } else {
      std::vector<taBase*> found = iDialogObjChooser::ObjectsOf(Scope(), pt, nm);
      if (found.size() == 1) {
        o = found[0];
      } else if (found.size() > 1) {
        err = taString((int)found.size()) + " objects of type " + tname + " are named " + nm.quoted() +
              " -- choose one with the ... button";
      } else {
        // an object of another type may have the name: said, as it explains the refusal
        std::vector<taBase*> any = iDialogObjChooser::ObjectsOf(Scope(), nullptr, nm);
        taBase* sc = Scope();
        err = "no " + tname + " is named " + nm.quoted() + " in " +
              (sc && !sc->GetName().empty() ? sc->GetName() : taString("the project")) +
              (any.empty() ? taString() : " (a " + any[0]->GetTypeDef()->name + " is)");
      }
    }
    if (err.empty() && o && pt && !o->InheritsFrom(pt))
      err = nm.quoted() + " is a " + o->GetTypeDef()->name + ", not a " + tname;
  }
  if (err.empty() && !o && !null_ok_) err = "needs a " + tname + " -- none is not allowed here";
  if (!err.empty()) {
    SetRefused(err);
    return false;
  }
  SetRefused("");
  if (o != obj_.ptr() || txt != shown_) {
    obj_.set(o);
    Show();
  }
  return true;
}

bool taiWidgetObjPtr::GetValue(void* addr, taString& err) {
  if (readOnly()) return true;
  TypeDef* pt = pointee();
  taBase* o = obj_.ptr();
  if (o && pt && !o->InheritsFrom(pt)) {
    err = "the object is not a " + pt->name;
    return false;
  }
  if (!o && !null_ok_) {
    err = "it needs a " + (pt ? pt->name : taString("object"));
    return false;
  }
  return typ->SetValVar(Variant(o), addr);
}
