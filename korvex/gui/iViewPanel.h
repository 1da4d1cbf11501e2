#pragma once
// iViewPanel: the settings panel of a 3D view, shown beside the view's frame (registered
// with iT3Panel::RegisterPanel). The subclass lays out its widgets (InitPanel), fills them
// from the view (UpdatePanel_impl) and writes them back (GetValue_impl) when applied.
// `updating` counts fills in progress: Changed() is ignored while it is up, so filling the
// widgets does not mark the panel dirty. Apply_Async applies once the GUI is idle (a
// widget's signal may come from inside its own change).

#include "iPanelBase.h"

class QHBoxLayout;
class QPushButton;
class taDataView;
class iMethodButtonMgr;

class iViewPanel : public iPanelBase {
  Q_OBJECT
 public:
  explicit iViewPanel(taDataView* dv, QWidget* parent = nullptr);
  taDataView* getDataView() const { return dv_; }
  taString panel_type() const override { return "View"; }
  bool isDirty() const { return dirty_; }
  int updating = 0;

  virtual void InitPanel();   // lays out, then fills (counted as an update)
  // Apply / Revert and the view's BUTTON methods (the method button manager)
  void MakeButtons(QHBoxLayout* lay = nullptr);
  QPushButton* applyButton() const { return apply_; }
  iMethodButtonMgr* methodButtons() const { return meth_; }

 public slots:
  void Changed();        // a widget changed: dirty, Apply enabled
  void Apply();
  void Apply_Async();
  void Revert();
  void CopyFrom();       // takes the settings of another view of the same kind

 protected:
  virtual void InitPanel_impl() {}
  virtual void GetValue_impl() {}
  virtual void CopyFrom_impl() {}
  void UpdatePanel_impl() override {}
  void ObjectDestroying() override { dv_ = nullptr; }
  taDataView* dv_;
  bool dirty_ = false;
  bool apply_queued_ = false;
  QPushButton* apply_ = nullptr;
  QPushButton* revert_ = nullptr;
  iMethodButtonMgr* meth_ = nullptr;
};
