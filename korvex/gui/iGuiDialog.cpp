/*
 * Turns the element list of a taGuiDialog into a Qt dialog and moves values between its controls
 * and the variables the elements point to. Build creates the controls and records the ones that
 * carry values in ints_, objs_ and tables_; Revert loads those from the variables and Apply stores
 * them back. A static map from taGuiDialog to window lets the installed hooks reach an open
 * dialog. Elements are built in list order, so a layout or parent has to come before the elements
 * that name it.
 */
#include "iGuiDialog.h"
#include "iBrowserNode.h"
#include "iDataTableEditor.h"
#include "DataTable.h"
#include "taGuiDialog.h"
#include "taMisc.h"
#include "taiMisc.h"
#include "taiQt.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>
#include <functional>

namespace {
// Keyed by the description object, because the apply and revert hooks receive only that and must
// find its window.
std::map<const taGuiDialog*, iGuiDialog*>& live() {
  static std::map<const taGuiDialog*, iGuiDialog*> m;
  return m;
}
// Collects the descendants of obj that are of type td, or all of them when td is null; obj itself
// is not added. An object comes before its own children, so the list follows the tree. The depth
// limit ends the recursion on deep or circular structures: starting at 0, it reaches 13 levels
// below obj.
void objs_of_type(taBase* obj, TypeDef* td, std::vector<taBase*>& out, int depth) {
  if (!obj || depth > 12) return;
  std::vector<iBrowserNode::Child> kids;
  iBrowserNode::Children(obj, kids);
  for (auto& k : kids) {
    if (!td || k.obj->InheritsFrom(td)) out.push_back(k.obj);
    objs_of_type(k.obj, td, out, depth + 1);
  }
}
void apply_size(QWidget* w, const taGuiDialog::Element& e) {
  bool ok = false;
  int mw = toQ(e.Attr("max_width")).trimmed().toInt(&ok);
  // A missing, non-numeric or non-positive limit leaves the widget's maximum as it is.
  if (ok && mw > 0) w->setMaximumWidth(mw);
  int mh = toQ(e.Attr("max_height")).trimmed().toInt(&ok);
  if (ok && mh > 0) w->setMaximumHeight(mh);
  const taString tip = e.Attr("tooltip");
  if (!tip.empty()) w->setToolTip(taiMisc::ToolTipPreProcess(tip.trim()));
}
}  // namespace

iGuiDialog::iGuiDialog(taGuiDialog* dlg, QWidget* parent) : QDialog(parent), dlg_(dlg) {
  setObjectName(toQ(dlg->win_title.empty() ? taString("iGuiDialog") : dlg->win_title));
  setWindowTitle(toQ(dlg->win_title.empty() ? taMisc::app_name : dlg->win_title));
  live()[dlg] = this;
  // Build has to come before Revert, which fills the controls through the lists that Build
  // records.
  Build();
  Revert();
}

iGuiDialog::~iGuiDialog() { live().erase(dlg_); }

iGuiDialog* iGuiDialog::Find(const taGuiDialog* dlg) {
  auto it = live().find(dlg);
  return it == live().end() ? nullptr : it->second;
}

// Looks for a place in three steps: the named layout, then the layout the parent widget already
// has, then the body's column. An element naming a layout that has not been built yet therefore
// falls through to the later steps.
QBoxLayout* iGuiDialog::LayoutFor(const taString& layout, const taString& parent) {
  auto it = layouts_.find(layout);
  if (it != layouts_.end()) return it->second;
  auto wt = widgets_.find(parent);
  if (wt != widgets_.end() && wt->second->layout()) return qobject_cast<QBoxLayout*>(wt->second->layout());
  return body_lay_;
}

void iGuiDialog::Build() {
  auto* top = new QVBoxLayout(this);
  if (!dlg_->prompt.empty()) {
    auto* p = new QLabel(toQ(dlg_->prompt), this);
    QFont f = p->font();
    f.setBold(true);
    p->setFont(f);
    p->setWordWrap(true);
    top->addWidget(p);
  }
  body_ = new QWidget(this);
  body_lay_ = new QVBoxLayout(body_);
  body_lay_->setContentsMargins(0, 0, 0, 0);
  top->addWidget(body_, 1);
  const auto& els = dlg_->elements();
  for (int i = 0; i < (int)els.size(); ++i) {
    const taGuiDialog::Element& e = els[i];
    const taString label = e.Attr("label");
    switch (e.kind) {
      case taGuiDialog::EL_WIDGET: {
        auto par = widgets_.find(e.parent);
        QWidget* pw = par != widgets_.end() ? par->second : body_;
        auto* w = new QWidget(pw);
        w->setObjectName(toQ(e.name));
        widgets_[e.name] = w;
        // count is tested first because operator[] would insert a null layout under an unknown
        // name, which LayoutFor would then find and return. A widget directly under the body falls
        // back to the body's column; one nested in another widget joins a layout only if it names
        // a known one.
        QBoxLayout* l = layouts_.count(e.layout) ? layouts_[e.layout] : (pw == body_ ? body_lay_ : nullptr);
        if (l) l->addWidget(w);
        apply_size(w, e);
        break;
      }
      case taGuiDialog::EL_VBOX:
      case taGuiDialog::EL_HBOX: {
        QBoxLayout* l = e.kind == taGuiDialog::EL_VBOX ? (QBoxLayout*)new QVBoxLayout : (QBoxLayout*)new QHBoxLayout;
        l->setObjectName(toQ(e.name));
        auto pl = layouts_.find(e.layout);
        auto pw = widgets_.find(e.parent);
        // A named outer layout wins. Otherwise the box becomes the layout of its parent widget,
        // but only if that has none yet, since a QWidget takes a single layout; failing both, it
        // goes into the body.
        if (pl != layouts_.end()) pl->second->addLayout(l);
        else if (pw != widgets_.end() && !pw->second->layout()) pw->second->setLayout(l);
        else body_lay_->addLayout(l);
        layouts_[e.name] = l;
        break;
      }
      case taGuiDialog::EL_LABEL: {
        auto* w = new QLabel(toQ(label), body_);
        w->setObjectName(toQ(e.name));
        widgets_[e.name] = w;
        LayoutFor(e.layout, e.parent)->addWidget(w);
        apply_size(w, e);
        break;
      }
      case taGuiDialog::EL_SPACE: LayoutFor(e.layout, "")->addSpacing(e.size); break;
      case taGuiDialog::EL_STRETCH: LayoutFor(e.layout, "")->addStretch(); break;
      case taGuiDialog::EL_INTFIELD: {
        auto* sb = new QSpinBox(body_);
        sb->setObjectName(toQ(e.name));
        // A QSpinBox starts with the range 0 to 99 and would clamp other values, which Apply would
        // then write back changed.
        sb->setRange(INT_MIN, INT_MAX);
        widgets_[e.name] = sb;
        LayoutFor(e.layout, e.parent)->addWidget(sb);
        apply_size(sb, e);
        ints_.push_back({e.int_val, sb});
        break;
      }
      case taGuiDialog::EL_OBJPTR: {
        auto* cb = new QComboBox(body_);
        cb->setObjectName(toQ(e.name));
        cb->setMinimumWidth(220);
        widgets_[e.name] = cb;
        QBoxLayout* l = LayoutFor(e.layout, e.parent);
        l->addWidget(new QLabel(toQ(e.name + ":"), body_));
        l->addWidget(cb);
        apply_size(cb, e);
        // Stores the element's index; Revert and Apply look the element up again by it, so the
        // element order must not change while the window exists.
        objs_.emplace_back(i, cb);
        break;
      }
      case taGuiDialog::EL_PUSHBUTTON:
      case taGuiDialog::EL_TOOLBUTTON: {
        QAbstractButton* b;
        if (e.kind == taGuiDialog::EL_PUSHBUTTON) b = new QPushButton(body_);
        else b = new QToolButton(body_);
        b->setText(toQ(label.empty() ? e.name : label.trim()));
        b->setObjectName(toQ(e.name));
        // Push buttons in a QDialog are auto-default, so without this Enter could press one of
        // these instead of OK.
        if (auto* pb = qobject_cast<QPushButton*>(b)) pb->setAutoDefault(false);
        widgets_[e.name] = b;
        LayoutFor(e.layout, e.parent)->addWidget(b);
        apply_size(b, e);
        const taString url = e.url;
        connect(b, &QAbstractButton::clicked, this, [this, url] {
          // The controls are stored first so that the called method sees what the user has just
          // entered; the Revert after the call shows any values it changed.
          Apply();
          taGuiDialog::CallUrl(url);
          if (Find(dlg_) == this) Revert();
        });
        break;
      }
      case taGuiDialog::EL_DATATABLE: {
        auto* t = new iDataTableEditor(static_cast<DataTable*>(e.table.ptr()), body_);
        t->setObjectName(toQ(e.name));
        widgets_[e.name] = t;
        LayoutFor(e.layout, e.parent)->addWidget(t);
        apply_size(t, e);
        tables_.push_back(t);
        break;
      }
    }
  }
  auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  bb->button(QDialogButtonBox::Ok)->setObjectName("OK");
  bb->button(QDialogButtonBox::Cancel)->setObjectName("Cancel");
  top->addWidget(bb);
  connect(bb, &QDialogButtonBox::accepted, this, &iGuiDialog::accept);
  connect(bb, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The size is used only when both numbers are positive; otherwise the layout decides.
  if (dlg_->width > 0 && dlg_->height > 0) resize(dlg_->width, dlg_->height);
}

// Also does the first fill, from the constructor. Object lists are rebuilt from the root each
// time, so objects made or removed since the last call are taken into account.
void iGuiDialog::Revert() {
  const auto& els = dlg_->elements();
  for (auto& f : ints_) if (f.val) f.box->setValue(*f.val);
  for (auto& [idx, cb] : objs_) {
    const taGuiDialog::Element& e = els[idx];
    cb->clear();
    cb->addItem("NULL", QVariant::fromValue<void*>(nullptr));
    std::vector<taBase*> objs;
    objs_of_type(tabMisc::root, e.obj_type, objs, 0);
    for (taBase* o : objs) cb->addItem(toQ(iBrowserNode::ObjLabel(o)), QVariant::fromValue<void*>(o));
    taBase* cur = e.obj_ref ? e.obj_ref->ptr() : nullptr;
    int ci = cb->findData(QVariant::fromValue<void*>(cur));
    // findData gives -1 when the current object is not in the list, and the NULL entry at index 0
    // is shown instead.
    cb->setCurrentIndex(ci < 0 ? 0 : ci);
  }
  for (iDataTableEditor* t : tables_) t->Revert();
}

void iGuiDialog::Apply() {
  const auto& els = dlg_->elements();
  // An integer element without a variable is skipped here and in Revert, so its box keeps whatever
  // was typed.
  for (auto& f : ints_) if (f.val) *f.val = f.box->value();
  for (auto& [idx, cb] : objs_) {
    const taGuiDialog::Element& e = els[idx];
    if (e.obj_ref) e.obj_ref->set(static_cast<taBase*>(cb->currentData().value<void*>()));
  }
  for (iDataTableEditor* t : tables_) t->Apply();
}

void iGuiDialog::accept() {
  Apply();
  QDialog::accept();
}

// For a modal dialog the result is 1 on OK and 0 on cancel. A modeless one returns 1 as soon as it
// is shown, which says nothing about how it will be closed. Without a QApplication nothing is made
// and the result is 0.
int iGuiDialog::Post(taGuiDialog* dlg, bool modal) {
  if (!QApplication::instance()) return 0;
  auto* w = new iGuiDialog(dlg, QApplication::activeWindow());
  if (!modal) {
    // a modeless dialog lives until it is closed; its OK applies
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    return 1;
  }
  const int r = w->exec() == QDialog::Accepted ? 1 : 0;
  delete w;
  return r;
}

// The apply and revert hooks do nothing when the dialog has no window.
void iGuiDialog::InstallHooks() {
  taGuiDialog::gui_hooks.post = &iGuiDialog::Post;
  taGuiDialog::gui_hooks.apply = [](taGuiDialog* d) { if (iGuiDialog* w = Find(d)) w->Apply(); };
  taGuiDialog::gui_hooks.revert = [](taGuiDialog* d) { if (iGuiDialog* w = Find(d)) w->Revert(); };
}
