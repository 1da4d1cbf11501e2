#pragma once
// iPropertyEditor: the property panel of one object, made from its type's reflection. Each
// member the directives show gets a row (label with the help text as tool tip, the editor
// chosen by bidding), grouped by CAT_ category; EXPERT members show on request; CONDSHOW_ and
// CONDEDIT_ follow the applied values; members that differ from their DEF_ default are marked.
// Methods appear as buttons (BUTTON) and in menus (MENU, grouped by MENU_ON_).
//
// Edits stay in the panel until Apply: Apply writes every editable row back, runs the object's
// UpdateAfterEdit and shows the result; a value that its type or bounds refuse is marked, keeps
// what the user typed and is not written. Revert shows the object's values again. While there
// are no unapplied edits the panel follows changes made elsewhere.

#include "IWidgetHost.h"
#include "taSigLink.h"
#include "taString.h"

#include <QWidget>

#include <memory>
#include <vector>

class MemberDef;
class MethodDef;
class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class taiMember;
class taiWidget;

class iPropertyEditor : public QWidget, public IWidgetHost, public ISigLinkClient {
  Q_OBJECT
 public:
  explicit iPropertyEditor(QWidget* parent = nullptr);
  ~iPropertyEditor() override;

  void SetObject(taBase* obj);   // null: an empty panel
  taBase* Base() const override { return obj_; }
  TypeDef* GetRootTypeDef() const override;
  void Changed(taiWidget* w) override;

  // --- what the panel shows (for the window and for tests)
  taiWidget* MemberWidget(const taString& name) const;    // null when there is no row
  QLabel* MemberLabel(const taString& name) const;
  bool RowVisible(const taString& name) const;            // made and currently shown
  QPushButton* MethodButton(const taString& name) const;  // BUTTON methods
  bool dirty() const { return dirty_; }
  int n_refused() const { return n_refused_; }
  taString status() const;
  taString notice() const;   // what the panel says of the object's state ("" when nothing)
  // the state of an object worth saying above its members (a layer not built for its
  // geometry); set by the libraries that know such states
  static taString (*notice_fn)(taBase* obj);
  // the name of an edit's undo step: the object and the members it changed ("Hidden: un_geom")
  static taString UndoStepText(const taString& obj_name, const std::vector<taString>& members);
  QPushButton* applyButton() const { return apply_; }
  QPushButton* revertButton() const { return revert_; }
  void SetShowExpert(bool on);

 public slots:
  bool Apply();     // false when some value was refused
  void Revert();
  void CallMethod(const MethodDef* mth);
  void AfterCall(const MethodDef* mth);

 public:
  void SigLinkRecv(taSigLink* dl, int sls, void* op1, void* op2) override;
  void SigLinkDestroying(taSigLink* dl) override;

 private:
  struct Row {
    MemberDef* md;
    std::unique_ptr<taiMember> ed;
    taiWidget* w;
    QLabel* label;
    bool expert;
  };
  void Build();
  void Clear();
  void Reload(bool keep_refused = false);
  void UpdateButtons();
  // shows, hides, enables and greys rows by their conditions on the values shown so far
  void UpdateConditions();
  taBase* obj_ = nullptr;
  std::vector<Row> rows_;
  class iMethodButtonMgr* meth_mgr_;
  QWidget* body_ = nullptr;
  QLabel* title_;
  QWidget* meth_bar_;
  class iFlowLayout* meth_lay_;
  QCheckBox* show_expert_;
  QLabel* status_;
  QLabel* notice_;
  void UpdateNotice();
  QPushButton* apply_;
  QPushButton* revert_;
  class QScrollArea* scroll_;
  bool dirty_ = false;
  bool applying_ = false;
  int n_refused_ = 0;
};
