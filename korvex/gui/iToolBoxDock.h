#pragma once
// iToolBoxDock: the program editor's toolbox as a dock: one page per section the registered
// fill functions make (korvex's own, the network module's "Network" section, and "Other" for
// the element types no section offers), one button per
// element type. A button is dragged onto the program editor to add that element there;
// clicking it adds the element to the program editor's current place.

#include "taString.h"

#include <QDockWidget>
#include <QToolButton>

class QToolBox;
class TypeDef;
class iProgramEditor;

// a toolbox entry: drags its element type's name
class iToolBoxButton : public QToolButton {
  Q_OBJECT
 public:
  iToolBoxButton(TypeDef* type, QWidget* parent);
  TypeDef* type() const { return type_; }
  // the element's toolbar name ("\n" breaks it), the type name for other types
  static QString LabelOf(TypeDef* type);
  static const char* kMimeType;   // drag data: the element type's name
 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
 private:
  TypeDef* type_;
  QPoint press_pos_;
};

class iToolBoxDock : public QDockWidget {
  Q_OBJECT
 public:
  explicit iToolBoxDock(QWidget* parent = nullptr);
  QToolBox* toolbox() const { return box_; }
  int FindSection(const taString& name) const;   // page index, -1 when none
  iToolBoxButton* FindButton(const taString& section, const taString& type_name) const;
  void SetProgramEditor(iProgramEditor* ed) { editor_ = ed; }
 private:
  QToolBox* box_;
  iProgramEditor* editor_ = nullptr;
};
