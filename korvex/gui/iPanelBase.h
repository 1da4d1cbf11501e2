#pragma once
// iPanelBase: a panel about one object (a view's settings beside its frame): a title, a
// central widget the subclass makes (setCentralWidget) and the object's signal link, so the
// panel refreshes (UpdatePanel) when the object changes and empties when it goes.

#include "taString.h"
#include "taSigLink.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;
class taBase;

class iPanelBase : public QWidget, public ISigLinkClient {
  Q_OBJECT
 public:
  explicit iPanelBase(taBase* obj, QWidget* parent = nullptr);
  ~iPanelBase() override;
  taBase* base() const { return obj_; }
  virtual taString panel_type() const { return "Panel"; }
  void setCentralWidget(QWidget* w);
  QWidget* centralWidget() const { return central_; }
  // the width that shows every row of the panel whole (its scroll area needs no scrolling)
  int contentWidth() const;
  // refreshes the widgets from the object (not while the user has unapplied edits)
  void UpdatePanel();

  void SigLinkRecv(taSigLink* dl, int sls, void* op1, void* op2) override;
  void SigLinkDestroying(taSigLink* dl) override;

 protected:
  virtual void UpdatePanel_impl() {}
  virtual void ObjectDestroying() {}
  taBase* obj_;
  QVBoxLayout* lay_;
  QLabel* title_;
  QWidget* central_ = nullptr;
  class QScrollArea* scroll_ = nullptr;   // holds central_
};
