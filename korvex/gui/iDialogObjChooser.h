#pragma once
// iDialogObjChooser: picks one object of a type from the tree below a start object. The tree
// shows every object that is of the type or holds one; a filter narrows it by name, "NULL"
// (or the text SetNull gives it) chooses nothing, unless SetNull takes it away. Accepted with
// an object of the type (or NULL) selected; cancelled (the Cancel button, Escape or the
// window's close button) chooses nothing.

#include "taString.h"

#include <QDialog>

#include <vector>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TypeDef;
class taBase;

class iDialogObjChooser : public QDialog {
  Q_OBJECT
 public:
  // type null: any object
  iDialogObjChooser(taBase* start, TypeDef* type, const taString& caption, QWidget* parent = nullptr);
  taBase* chosen() const { return chosen_; }
  void SetCurrent(taBase* obj);                 // selects obj when it is in the tree
  QTreeWidget* tree() const { return tree_; }
  QLineEdit* filter() const { return filter_; }
  // selects the item of the object with that name (first found); false when none
  bool SelectByName(const taString& name);
  // whether "nothing" is offered, and the text it is shown by
  void SetNull(bool offered, const taString& text = "NULL");
  // the objects of the type (any when null) the tree below start shows, start included; only
  // those of that name when name is not empty
  static std::vector<taBase*> ObjectsOf(taBase* start, TypeDef* type, const taString& name = taString());
 public slots:
  void accept() override;
 private:
  bool AddItems(QTreeWidgetItem* parent_item, taBase* obj, int depth);
  bool Acceptable(taBase* obj) const;
  void ApplyFilter(const QString& text);
  TypeDef* type_;
  taBase* chosen_ = nullptr;
  QTreeWidget* tree_;
  QLineEdit* filter_;
  QTreeWidgetItem* null_item_ = nullptr;
};
