/*
 * Mirrors an object tree as tree items, each a signal client of the object it shows. Children
 * decides what an object shows; Populate makes nodes from that once, and later Sync compares it
 * with the nodes there are and changes only the difference. List and group signals lead to Sync,
 * edits to UpdateText. When the object is destroyed the node clears data_ and leaves its removal
 * to the tree.
 */
#include "iBrowserNode.h"
#include "TypeDef.h"
#include "iObjectBrowser.h"
#include "taBase.h"
#include "taGroup_impl.h"
#include "taList_impl.h"
#include "taiMisc.h"
#include "taiQt.h"

#include <QApplication>
#include <QStyle>

#include <unordered_map>

// The order of out is the order in the tree. A group puts its sub-groups first and, being also a
// list, its elements after them. Other objects show their non-static members that are lists or
// data tables, unless an option hides them.
void iBrowserNode::Children(taBase* obj, std::vector<Child>& out) {
  if (!obj) return;
  if (auto* grp = dynamic_cast<taGroup_impl*>(obj)) {
    for (int i = 0; i < grp->gp.size; ++i) out.push_back({grp->gp.FastEl(i), ObjLabel(grp->gp.FastEl(i))});
  }
  if (auto* lst = dynamic_cast<taList_impl*>(obj)) {
    for (int i = 0; i < lst->size; ++i)
      if (taBase* e = lst->FastEl_(i)) out.push_back({e, ObjLabel(e)});
    return;   // a list shows its elements, not its own bookkeeping members
  }
  for (MemberDef* md : obj->GetTypeDef()->members()) {
    if (md->is_static || !md->type || md->type->kind != TypeDef::TK_CLASS) continue;
    if (!md->type->IsList() && !md->type->InheritsFromName("DataTable")) continue;
    if (md->HasOption("HIDDEN") || md->HasOption("NO_SHOW") || md->HasOption("HIDDEN_TREE") ||
        md->HasOption("NO_BROWSE"))
      continue;
    out.push_back({static_cast<taBase*>(md->GetOff(obj)), md->name});
  }
}

// Takes the first that is not empty of display name, name and type name, so an unnamed object
// still has a text.
taString iBrowserNode::ObjLabel(const taBase* obj) {
  if (!obj) return "NULL";
  taString nm = obj->GetDisplayName();
  if (nm.empty()) nm = obj->GetName();
  if (nm.empty()) nm = obj->GetTypeDef()->name;
  return nm;
}

iBrowserNode::iBrowserNode(iObjectBrowser* tree, QTreeWidgetItem* parent, taBase* obj, const taString& label)
    : QTreeWidgetItem(), tree_(tree), data_(obj) {
  if (parent) {
    parent->addChild(this);
    // member lists keep their member name; elements are shown by their own name
    auto* pn = static_cast<iBrowserNode*>(parent);
    if (pn->data() && obj && obj->GetOwner() == pn->data() && !dynamic_cast<taList_impl*>(pn->data()))
      fixed_label_ = label;
  } else {
    tree->addTopLevelItem(this);
  }
  if (data_) data_->AddSigClient(this);
  // The arrow is shown before the children are known; Populate and Sync take it away when there
  // turn out to be none.
  setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  const bool list = dynamic_cast<taList_impl*>(obj) != nullptr;
  setIcon(0, QApplication::style()->standardIcon(list ? QStyle::SP_DirIcon : QStyle::SP_FileIcon));
  UpdateText();
}

iBrowserNode::~iBrowserNode() {
  // data_ is null here when the object went first, so a destroyed object is not called.
  if (data_) data_->RemoveSigClient(this);
}

void iBrowserNode::UpdateText() {
  if (!data_) return;
  setText(0, toQ(fixed_label_.empty() ? ObjLabel(data_) : fixed_label_));
  setText(1, toQ(data_->GetTypeDef()->name));
  if (!data_->GetDesc().empty()) setToolTip(0, taiMisc::ToolTipPreProcess(data_->GetDesc()));
}

iBrowserNode* iBrowserNode::FindChild(const taBase* obj) {
  for (int i = 0; i < childCount(); ++i) {
    auto* c = static_cast<iBrowserNode*>(child(i));
    if (c->data() == obj) return c;
  }
  return nullptr;
}

void iBrowserNode::Populate() {
  if (populated_ || !data_) return;
  // Set even when no children are found: from now on Sync compares children instead of just
  // restoring the arrow.
  populated_ = true;
  std::vector<Child> kids;
  Children(data_, kids);
  for (auto& k : kids) new iBrowserNode(tree_, this, k.obj, k.label);
  if (kids.empty()) setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void iBrowserNode::Sync() {
  if (!data_) return;
  if (!populated_) {
    setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return;
  }
  std::vector<Child> kids;
  Children(data_, kids);
  // keep the nodes already made (and their expansion), make the new ones, drop the gone ones
  std::unordered_map<const taBase*, iBrowserNode*> have;
  for (int i = 0; i < childCount(); ++i) {
    auto* c = static_cast<iBrowserNode*>(child(i));
    if (c->data()) have[c->data()] = c;
  }
  // order[i] is the node already there for kids[i], or null where one must be made. What is left
  // in have belongs to no child any more: with nodes A, B, C and children A, C, D, order becomes
  // A, C, null and B is deleted.
  std::vector<QTreeWidgetItem*> order;
  for (auto& k : kids) {
    auto it = have.find(k.obj);
    if (it != have.end()) {
      order.push_back(it->second);
      have.erase(it);
    } else {
      order.push_back(nullptr);
    }
  }
  for (auto& [obj, node] : have) delete node;
  // Nodes whose object was destroyed have null data and were left out of have. Counting down keeps
  // the indexes still to visit right as children go.
  for (int i = childCount() - 1; i >= 0; --i)
    if (!static_cast<iBrowserNode*>(child(i))->data()) delete child(i);
  for (size_t i = 0; i < kids.size(); ++i) {
    QTreeWidgetItem* n = order[i];
    if (!n) {
      n = new iBrowserNode(tree_, this, kids[i].obj, kids[i].label);
    }
    // Positions below i are already final, so a move shifts only later nodes. A new node was
    // appended by its constructor and is moved the same way. Taking an item out of the tree loses
    // its expansion, so that is read before and set again after.
    if (indexOfChild(n) != (int)i) {
      const bool exp = n->isExpanded();
      takeChild(indexOfChild(n));
      insertChild((int)i, n);
      n->setExpanded(exp);
    }
  }
  setChildIndicatorPolicy(kids.empty() ? QTreeWidgetItem::DontShowIndicatorWhenChildless
                                       : QTreeWidgetItem::ShowIndicator);
  tree_->ScheduleRefreshTexts();
}

void iBrowserNode::SigLinkRecv(taSigLink* dl, int sls, void*, void*) {
  if (!data_) return;
  switch (sls) {
    case SLS_ITEM_UPDATED:
    case SLS_ITEM_UPDATED_ND:
      UpdateText();
      break;
    case SLS_LIST_ITEM_INSERT:
    case SLS_LIST_ITEM_REMOVE:
    case SLS_LIST_ORDER:
    case SLS_LIST_INIT:
    case SLS_GROUP_INSERT:
    case SLS_GROUP_REMOVE:
    case SLS_GROUP_ITEM_INSERT:
    case SLS_GROUP_ITEM_REMOVE:
      // inside a structure update the end applies all of it at once
      if (!dl || dl->struct_updt == 0) Sync();
      break;
    // Catches up on the inserts and removals passed over while struct_updt was not 0. Sync
    // compares with the whole current list, so their number and order do not matter.
    case SLS_STRUCT_UPDATE_END:
    case SLS_STRUCT_UPDATE_ALL:
      UpdateText();
      Sync();
      break;
    default: break;
  }
}

void iBrowserNode::SigLinkDestroying(taSigLink*) {
  // Cleared first, so the destructor makes no call on the dying object and later signals or Sync
  // calls return at once.
  data_ = nullptr;
  tree_->ScheduleRemoveDead();
}
