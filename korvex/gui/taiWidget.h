#pragma once
// taiWidget: one value editor inside a property panel or dialog: a Qt widget (the rep) bound
// to a value of one type. GetImage shows a value, GetValue writes the shown value back and
// refuses (false, with the reason) what the value's type or bounds do not allow. Edits by
// the user are passed to the host; loading a value is not an edit.

#include "taString.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class IWidgetHost;
class TypeDef;

class taiWidget : public QObject {
  Q_OBJECT
 public:
  enum Flags {
    flgReadOnly = 0x01,   // shown, not editable
    flgInline = 0x02,     // part of a row of values (no frame of its own)
  };

  taiWidget(TypeDef* typ, IWidgetHost* host, taiWidget* parent, QWidget* gui_parent, int flags);
  ~taiWidget() override;

  TypeDef* typ;
  IWidgetHost* host;
  taiWidget* parent_widget;
  int flags;
  taString orig_val;   // the value text at the last load: what CmpOrigVal compares with

  QWidget* GetRep() const { return rep_; }
  bool readOnly() const { return flags & flgReadOnly; }
  // shows the value at addr (a value of typ)
  virtual void GetImage(const void* addr) = 0;
  // writes the shown value to addr; false, with err set, when the value is refused
  virtual bool GetValue(void* addr, taString& err) = 0;
  // marks the widget as holding a refused value (err empty: clears the mark)
  void SetRefused(const taString& err);
  bool refused() const { return refused_; }

 protected:
  void SetRep(QWidget* w);
  void StartLoad() { ++loading_; }
  void EndLoad() { --loading_; }
 protected slots:
  void repChanged();   // connected to the rep's edit signal
 private:
  QPointer<QWidget> rep_;
  int loading_ = 0;
  bool refused_ = false;
  taString tip_;
};
