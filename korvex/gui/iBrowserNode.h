#pragma once
// iBrowserNode: one object in the object browser. It follows its object's signals: a rename
// or edit updates its text, inserts and removals in a list or group add or drop only the
// child nodes concerned, and a structure update is applied when it ends. Children are made
// when the node is first expanded. A node whose object is destroyed is dropped by the tree.

#include "taSigLink.h"
#include "taString.h"

#include <QTreeWidgetItem>

#include <vector>

class iObjectBrowser;
class taBase;

class iBrowserNode : public QTreeWidgetItem, public ISigLinkClient {
 public:
  // a child an object shows in the tree: list and group elements, sub-groups, and the lists
  // and groups held as members (labelled by the member's name)
  struct Child {
    taBase* obj;
    taString label;
  };
  static void Children(taBase* obj, std::vector<Child>& out);
  // the text an object is shown by
  static taString ObjLabel(const taBase* obj);

  iBrowserNode(iObjectBrowser* tree, QTreeWidgetItem* parent, taBase* obj, const taString& label);
  ~iBrowserNode() override;

  using QTreeWidgetItem::data;   // the item's own data(column, role) stays reachable
  taBase* data() const { return data_; }
  bool populated() const { return populated_; }
  void Populate();     // makes the children (once)
  void Sync();         // brings the children in line with the object's (made ones kept)
  void UpdateText();
  iBrowserNode* FindChild(const taBase* obj);   // among the made children

  void SigLinkRecv(taSigLink* dl, int sls, void* op1, void* op2) override;
  void SigLinkDestroying(taSigLink* dl) override;

 private:
  iObjectBrowser* tree_;
  taBase* data_;
  taString fixed_label_;   // members keep their member name
  bool populated_ = false;
};
