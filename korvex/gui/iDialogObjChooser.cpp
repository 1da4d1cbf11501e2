/*
 * Lets the user pick an object from the tree below a start object, limited to a type if one is
 * given. AddItems builds the tree once and prunes branches without a match, the filter only hides
 * items, and each item carries its object pointer in a data role. accept stores the choice.
 * ObjectsOf searches the same children without a dialog.
 */
#include "iDialogObjChooser.h"
#include "iBrowserNode.h"
#include "T3Panel.h"
#include "taBase.h"
#include "taiQt.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <set>

namespace {
constexpr int kObjRole = Qt::UserRole + 1;
// Null stands for both a missing item and the NULL entry, so accept checks the item itself first.
taBase* item_obj(QTreeWidgetItem* it) {
  return it ? static_cast<taBase*>(it->data(0, kObjRole).value<void*>()) : nullptr;
}
// what the tree shows below obj: the browser's children, and a frame's views (which the
// browser leaves to the frame's own tab)
void Kids(taBase* obj, std::vector<iBrowserNode::Child>& out) {
  iBrowserNode::Children(obj, out);
  if (auto* fr = dynamic_cast<T3Panel*>(obj))
    for (int i = 0; i < fr->ViewCount(); ++i)
      if (T3DataView* v = fr->View(i)) out.push_back({v, iBrowserNode::ObjLabel(v)});
}
}  // namespace

iDialogObjChooser::iDialogObjChooser(taBase* start, TypeDef* type, const taString& caption, QWidget* parent)
    : QDialog(parent), type_(type) {
  setWindowTitle(toQ(caption));
  setObjectName("iDialogObjChooser");
  resize(520, 560);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(new QLabel(toQ(caption + (type ? " (" + type->name + ")" : taString())), this));
  filter_ = new QLineEdit(this);
  filter_->setPlaceholderText("filter by name");
  lay->addWidget(filter_);
  tree_ = new QTreeWidget(this);
  tree_->setColumnCount(2);
  tree_->setHeaderLabels({"Name", "Type"});
  tree_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  lay->addWidget(tree_, 1);
  null_item_ = new QTreeWidgetItem(tree_, {"NULL", ""});
  null_item_->setData(0, kObjRole, QVariant::fromValue<void*>(nullptr));
  if (start) {
    auto* top = new QTreeWidgetItem(tree_, {toQ(iBrowserNode::ObjLabel(start)), toQ(start->GetTypeDef()->name)});
    top->setData(0, kObjRole, QVariant::fromValue<void*>(start));
    AddItems(top, start, 0);
    top->setExpanded(true);
    tree_->expandAll();
  }
  auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  lay->addWidget(bb);
  connect(bb, &QDialogButtonBox::accepted, this, &iDialogObjChooser::accept);
  connect(bb, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { accept(); });
  connect(filter_, &QLineEdit::textChanged, this, &iDialogObjChooser::ApplyFilter);
}

// Without a type, any object will do; a null object is not acceptable here, and the NULL entry is
// handled by the callers.
bool iDialogObjChooser::Acceptable(taBase* obj) const {
  return obj && (!type_ || obj->InheritsFrom(type_));
}

// Returns whether anything below obj was kept. An item is made before its children, which need it
// as parent, and deleted again if neither it nor its subtree matches. One of the wrong type with a
// match below stays as a path but cannot be selected.
bool iDialogObjChooser::AddItems(QTreeWidgetItem* par, taBase* obj, int depth) {
  // depth bound: the tree is finite, but a very deep one is of no use in a chooser
  if (depth > 12) return false;
  bool any = false;
  std::vector<iBrowserNode::Child> kids;
  Kids(obj, kids);
  for (auto& k : kids) {
    auto* it = new QTreeWidgetItem(par, {toQ(k.label), toQ(k.obj->GetTypeDef()->name)});
    it->setData(0, kObjRole, QVariant::fromValue<void*>(k.obj));
    const bool sub = AddItems(it, k.obj, depth + 1);
    const bool ok = Acceptable(k.obj);
    if (!ok) it->setFlags(it->flags() & ~Qt::ItemIsSelectable);
    if (!ok && !sub) delete it;
    else any = true;
  }
  return any;
}

void iDialogObjChooser::ApplyFilter(const QString& text) {
  std::function<bool(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* it) {
    bool vis = text.isEmpty() || it->text(0).contains(text, Qt::CaseInsensitive);
    // walk stands left of the || so that it runs for each child; the other way round, a visible
    // parent would leave its children unfiltered.
    for (int i = 0; i < it->childCount(); ++i) vis = walk(it->child(i)) || vis;
    it->setHidden(!vis && it != null_item_);
    return vis;
  };
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) walk(tree_->topLevelItem(i));
}

// Withdrawing the entry is final: once it is deleted, a later call that offers it again does
// nothing.
void iDialogObjChooser::SetNull(bool offered, const taString& text) {
  if (!offered) {
    delete null_item_;
    null_item_ = nullptr;
  } else if (null_item_) {
    null_item_->setText(0, toQ(text));
  }
}

std::vector<taBase*> iDialogObjChooser::ObjectsOf(taBase* start, TypeDef* type, const taString& name) {
  std::vector<taBase*> out;
  std::set<taBase*> seen;
  std::function<void(taBase*, int)> walk = [&](taBase* o, int depth) {
    // The start is at depth 0 and AddItems still adds children for depth 12, so 13 is the deepest
    // level in both. seen lists an object reachable by two paths once and ends cycles.
    if (!o || depth > 13 || !seen.insert(o).second) return;   // as deep as the tree goes
    if ((!type || o->InheritsFrom(type)) && (name.empty() || o->GetName() == name)) out.push_back(o);
    std::vector<iBrowserNode::Child> kids;
    Kids(o, kids);
    for (auto& k : kids) walk(k.obj, depth + 1);
  };
  walk(start, 0);
  return out;
}

// A null obj selects the NULL entry, if it is still there. Without a match, the current item
// stays.
void iDialogObjChooser::SetCurrent(taBase* obj) {
  QTreeWidgetItemIterator it(tree_);
  for (; *it; ++it)
    if (item_obj(*it) == obj && (*it)->flags() & Qt::ItemIsSelectable) { tree_->setCurrentItem(*it); return; }
}

bool iDialogObjChooser::SelectByName(const taString& name) {
  QTreeWidgetItemIterator it(tree_);
  for (; *it; ++it) {
    taBase* o = item_obj(*it);
    if (o && Acceptable(o) && o->GetName() == name) { tree_->setCurrentItem(*it); return true; }
  }
  return false;
}

void iDialogObjChooser::accept() {
  QTreeWidgetItem* it = tree_->currentItem();
  if (!it) return;   // nothing chosen yet: the dialog stays
  taBase* o = item_obj(it);
  // The start object's item stays selectable whatever its type, so the type is tested again and
  // the dialog stays open on a mismatch. The NULL entry passes and makes chosen_ null.
  if (o && !Acceptable(o)) return;
  chosen_ = o;
  QDialog::accept();
}
