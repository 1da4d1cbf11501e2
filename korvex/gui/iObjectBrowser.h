#pragma once
// iObjectBrowser: the tree of the root, its projects and everything they own (networks,
// layers, specs, tables, programs ...). Nodes follow their objects' signals (iBrowserNode);
// selecting a node tells the window which object to edit.

#include <QTreeWidget>

class iBrowserNode;
class taBase;

class iObjectBrowser : public QTreeWidget {
  Q_OBJECT
 public:
  explicit iObjectBrowser(QWidget* parent = nullptr);
  // wide enough that the names of a network's layers show beside their types at the depth
  // the tree puts them
  QSize sizeHint() const override { return QSize(360, 400); }
  void SetRoot(taBase* root);
  // the node of obj, made along its owners when needed (null when obj is not below the root)
  iBrowserNode* FindNode(taBase* obj);
  bool SelectObject(taBase* obj);       // selects (and shows) obj's node
  bool ExpandAll(taBase* obj);          // expands obj's node and everything below it
  taBase* SelectedObject() const;
  void ScheduleRemoveDead();            // drops nodes whose objects are gone, once idle
  // refreshes the texts of the made nodes once idle: model code often names an object just
  // after adding it, without a signal of its own
  void ScheduleRefreshTexts();
 signals:
  void objectSelected(taBase* obj);
 private:
  void RemoveDead();
  void ExpandRec(iBrowserNode* n, int depth);
  iBrowserNode* root_node_ = nullptr;
  bool purge_pending_ = false;
  bool texts_pending_ = false;
};
