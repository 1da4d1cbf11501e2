#pragma once
// iObjectBrowser: the tree of the root, its projects and everything they own (networks,
// layers, specs, tables, programs ...). Nodes follow their objects' signals (iBrowserNode);
// selecting a node tells the window which object to edit.
//
// The context menu of a node: the object's methods that carry menu or button directives,
// New (of the types a list or group takes; many by category in sub-menus), Duplicate, Delete (asking first when other
// objects point at it; their references are cleared) and Rename. A node dragged onto a list
// moves there (copied with Ctrl) when the list takes its type; a list that refuses it says
// why and nothing changes.

#include "taString.h"

#include <QTreeWidget>

#include <vector>

class QMenu;
class TypeDef;
class iBrowserNode;
class taBase;
class taList_impl;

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

  // --- editing the tree (each refusal is reported and changes nothing)
  // the types New offers in list: its element type and the concrete types derived from it
  static std::vector<TypeDef*> NewTypes(const taList_impl* list);
  // how the New menu of list lays its types out: a few types flat; many (a program's objects
  // take any named object) as the most used first, then every type under its category, in
  // sub-menus short enough for the screen (a big category split by base type, then by name)
  struct NewMenuGroup {
    taString name;
    std::vector<TypeDef*> types;      // entries of this menu, in order
    std::vector<NewMenuGroup> subs;   // its sub-menus, after the entries
  };
  static NewMenuGroup NewMenuLayout(const taList_impl* list);
  // the category of a type in the New menu: its own or its nearest base's CAT_ word (the
  // data, program and display kinds of korvex that have none are named here; a list or
  // group takes the category of what it holds); "Other" when there is none
  static taString NewCategoryOf(const TypeDef* td);
  static constexpr int kNewMenuMax = 30;   // entries in one menu before it is split
  // why list (shown under its owner's member) takes no new, moved or deleted elements; empty
  // when it does
  static taString ListRefuses(const taList_impl* list);
  taBase* NewIn(taBase* list_obj, TypeDef* td);
  taBase* Duplicate(taBase* obj);
  bool Delete(taBase* obj);
  bool Rename(taBase* obj, const taString& nm);
  // moves (copy: copies) obj into the list target, or after target in its list
  taBase* DropOn(taBase* obj, taBase* target, bool copy);
  // the objects outside obj that point at it (their names, for the question)
  static std::vector<taBase*> PointersTo(taBase* obj);
  // the context menu of obj (the caller owns it)
  QMenu* MakeContextMenu(taBase* obj, QWidget* parent);
  static const char* kMimeType;   // drag data: the object's path from the root
 signals:
  void objectSelected(taBase* obj);
 protected:
  void contextMenuEvent(QContextMenuEvent* e) override;
  void startDrag(Qt::DropActions actions) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
 private:
  taBase* DraggedObject(const class QMimeData* md) const;
  void RemoveDead();
  void ExpandRec(iBrowserNode* n, int depth);
  iBrowserNode* root_node_ = nullptr;
  bool purge_pending_ = false;
  bool texts_pending_ = false;
};
