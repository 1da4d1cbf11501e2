#pragma once
// iProgramEditor: the element tree of one program (its init_code and prog_code, the child
// lists of loops and conditions, and the arguments of calls, each picked to edit its
// expression). Toolbox entries are dropped onto it: dropped on a list the new element goes at
// the list's end, dropped on an element it goes after that element. The tree follows the
// program's lists.

#include "taSigLink.h"
#include "taString.h"

#include <QTreeWidget>

#include <vector>

class Program;
class ProgEl;
class ProgEl_List;
class TypeDef;
class taBase;

class iProgramEditor : public QTreeWidget, public ISigLinkClient {
  Q_OBJECT
 public:
  explicit iProgramEditor(QWidget* parent = nullptr);
  ~iProgramEditor() override;
  void SetProgram(Program* prog);
  Program* program() const { return prog_; }
  void Refresh();
  // adds a new element of type to list at idx (-1 = end); null after a report when type is
  // not a program element
  ProgEl* AddElement(TypeDef* type, ProgEl_List* list, int idx = -1);
  // adds at the current item (the list, or after the element); prog_code without one
  ProgEl* AddAtCurrent(TypeDef* type);
  // what a drop at item means: the list and the index the new element gets
  bool DropTarget(QTreeWidgetItem* item, ProgEl_List*& list, int& idx) const;
  // the element or list an item shows (null for none), and whether it is a list
  taBase* ItemObject(QTreeWidgetItem* item) const;
  bool ItemIsList(QTreeWidgetItem* item) const;
  QTreeWidgetItem* FindItem(taBase* obj) const;   // null when the tree does not show it

  void SigLinkRecv(taSigLink* dl, int sls, void* op1, void* op2) override;
  void SigLinkDestroying(taSigLink* dl) override;

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
 private:
  void AddList(QTreeWidgetItem* parent, ProgEl_List* list, const taString& label);
  void Watch(taBase* obj);
  void Unwatch();
  Program* prog_ = nullptr;
  std::vector<taBase*> watched_;
  bool refresh_pending_ = false;
};
