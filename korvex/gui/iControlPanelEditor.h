#pragma once
// iControlPanelEditor: a control panel as one editor: a row per entry (its label, the help
// text as tool tip, the member's editor chosen by bidding, bound to the entry's object),
// grouped by the entries' sub-groups. Apply writes every row back and runs UpdateAfterEdit
// once on each object edited; a refused value is marked and not written; Revert shows the
// objects' values again. While nothing is being edited the rows follow their objects.

#include "IWidgetHost.h"
#include "taSigLink.h"
#include "taString.h"

#include <QWidget>

#include <memory>
#include <vector>

class ControlPanel;
class ControlPanelMember;
class QGridLayout;
class QLabel;
class QPushButton;
class taiMember;
class taiWidget;

class iControlPanelEditor : public QWidget, public IWidgetHost, public ISigLinkClient {
  Q_OBJECT
 public:
  explicit iControlPanelEditor(QWidget* parent = nullptr);
  ~iControlPanelEditor() override;
  void SetPanel(ControlPanel* panel);
  ControlPanel* panel() const { return panel_; }
  taBase* Base() const override;
  TypeDef* GetRootTypeDef() const override;
  void Changed(taiWidget* w) override;
  taiWidget* RowWidget(const taString& label) const;
  int n_rows() const { return (int)rows_.size(); }
  bool dirty() const { return dirty_; }
 public slots:
  bool Apply();
  void Revert();
 public:
  void SigLinkRecv(taSigLink* dl, int sls, void* op1, void* op2) override;
  void SigLinkDestroying(taSigLink* dl) override;
 private:
  struct Row {
    ControlPanelMember* item;
    taBase* owner;                       // the object that holds the member
    std::unique_ptr<taiMember> ed;
    taiWidget* w;
    QLabel* label;
  };
  void Build();
  void Clear();
  void Reload();
  void ScheduleRebuild();   // once idle (several signals make one rebuild)
  void Watch(taBase* obj);
  void Unwatch();
  ControlPanel* panel_ = nullptr;
  std::vector<Row> rows_;
  std::vector<taBase*> watched_;
  QWidget* body_ = nullptr;
  class QScrollArea* scroll_;
  QLabel* title_;
  QLabel* status_;
  QPushButton* apply_;
  QPushButton* revert_;
  bool dirty_ = false;
  bool applying_ = false;
  bool rebuild_pending_ = false;
};
