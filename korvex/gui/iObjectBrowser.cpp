#include "iObjectBrowser.h"
#include "iBrowserNode.h"
#include "taBase.h"

#include <QHeaderView>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <vector>

iObjectBrowser::iObjectBrowser(QWidget* parent) : QTreeWidget(parent) {
  setObjectName("iObjectBrowser");
  setColumnCount(2);
  setHeaderLabels({"Object", "Type"});
  // the names first, at a width that shows them at the depth of a network's layers, the
  // types after them (scrolled to in a narrow dock): a stretched name column beside a fixed
  // type column left no room for the names once the dock was narrow
  header()->setSectionResizeMode(0, QHeaderView::Interactive);
  header()->setStretchLastSection(true);
  setColumnWidth(0, 230);
  setIndentation(14);
  setUniformRowHeights(true);
  setAlternatingRowColors(true);
  connect(this, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* it) {
    static_cast<iBrowserNode*>(it)->Populate();
  });
  connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* cur, QTreeWidgetItem*) {
    auto* n = static_cast<iBrowserNode*>(cur);
    if (n && n->data()) emit objectSelected(n->data());
  });
}

void iObjectBrowser::SetRoot(taBase* root) {
  clear();
  root_node_ = root ? new iBrowserNode(this, nullptr, root, "root") : nullptr;
  if (root_node_) {
    root_node_->Populate();
    root_node_->setExpanded(true);
  }
}

iBrowserNode* iObjectBrowser::FindNode(taBase* obj) {
  if (!obj || !root_node_ || !root_node_->data()) return nullptr;
  std::vector<taBase*> chain;
  for (taBase* o = obj; o; o = o->GetOwner()) {
    chain.push_back(o);
    if (o == root_node_->data()) break;
  }
  if (chain.back() != root_node_->data()) return nullptr;
  iBrowserNode* n = root_node_;
  for (int i = (int)chain.size() - 2; i >= 0 && n; --i) {
    n->Populate();
    iBrowserNode* c = n->FindChild(chain[i]);
    if (!c) {
      // an owner that the tree does not show (e.g. a group's bookkeeping): go past it
      continue;
    }
    n = c;
  }
  return n && n->data() == obj ? n : nullptr;
}

bool iObjectBrowser::SelectObject(taBase* obj) {
  iBrowserNode* n = FindNode(obj);
  if (!n) return false;
  for (QTreeWidgetItem* p = n->parent(); p; p = p->parent()) p->setExpanded(true);
  setCurrentItem(n);
  scrollToItem(n);
  return true;
}

void iObjectBrowser::ExpandRec(iBrowserNode* n, int depth) {
  if (depth > 3) return;
  n->Populate();
  // long lists (a layer's units ...) stay folded: they would bury everything else
  if (depth > 0 && n->childCount() > 12) return;
  n->setExpanded(true);
  for (int i = 0; i < n->childCount(); ++i) ExpandRec(static_cast<iBrowserNode*>(n->child(i)), depth + 1);
}

bool iObjectBrowser::ExpandAll(taBase* obj) {
  iBrowserNode* n = FindNode(obj);
  if (!n) return false;
  for (QTreeWidgetItem* p = n->parent(); p; p = p->parent()) p->setExpanded(true);
  ExpandRec(n, 0);
  return true;
}

taBase* iObjectBrowser::SelectedObject() const {
  auto* n = static_cast<iBrowserNode*>(currentItem());
  return n ? n->data() : nullptr;
}

void iObjectBrowser::ScheduleRemoveDead() {
  if (purge_pending_) return;
  purge_pending_ = true;
  QTimer::singleShot(0, this, [this] { RemoveDead(); });
}

void iObjectBrowser::ScheduleRefreshTexts() {
  if (texts_pending_) return;
  texts_pending_ = true;
  QTimer::singleShot(0, this, [this] {
    texts_pending_ = false;
    QTreeWidgetItemIterator it(this);
    for (; *it; ++it) static_cast<iBrowserNode*>(*it)->UpdateText();
  });
}

void iObjectBrowser::RemoveDead() {
  purge_pending_ = false;
  std::vector<QTreeWidgetItem*> dead;
  std::vector<QTreeWidgetItem*> stack;
  for (int i = 0; i < topLevelItemCount(); ++i) stack.push_back(topLevelItem(i));
  while (!stack.empty()) {
    QTreeWidgetItem* it = stack.back();
    stack.pop_back();
    if (!static_cast<iBrowserNode*>(it)->data()) { dead.push_back(it); continue; }
    for (int i = 0; i < it->childCount(); ++i) stack.push_back(it->child(i));
  }
  for (QTreeWidgetItem* it : dead) {
    if (it == root_node_) root_node_ = nullptr;
    delete it;
  }
}
