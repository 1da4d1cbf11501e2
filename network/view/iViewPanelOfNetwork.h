#pragma once
// iViewPanelOfNetwork: the control panel of one network view: rows of controls bound to
// the view's settings, the colour bar, the history tool bar, the list of unit variables,
// the network's specs (choosing one highlights what uses it) and the view's method buttons.
// The view makes it when its window is bound and owns it (NetView::nvp).

#include "iViewPanel.h"
#include "taSmartRef.h"

class NetView;
class BaseSpec;
class iHColorScaleBar;
class QAction;
class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class T3DataView;

class iViewPanelOfNetwork : public iViewPanel {
  Q_OBJECT
 public:
  explicit iViewPanelOfNetwork(NetView* nv);
  ~iViewPanelOfNetwork() override;
  NetView* getNetView() const;
  taString panel_type() const override { return "Net View"; }

  void ColorScaleFromData();
  void setHighlightSpec(BaseSpec* spec, bool force = false);
  BaseSpec* highlightedSpec() const;
  void GetVars();

  // the controls (tests and scripts reach them by these names too); made once, on the first
  // InitPanel, and kept for the panel's life
  QCheckBox *chkDisplay = nullptr, *chkLayMove, *chkNetText, *chkShowIconified, *chkXYSquare, *chkLayGp;
  QCheckBox *chkSnapBord, *chkWtLines, *chkWtLineSwt, *cbar_auto, *chkHistSave;
  QComboBox *cmbLayLayout, *cmbUnitText, *cmbDispMode, *cmbPrjnDisp, *cmbConType, *cmbWtPrjnLay;
  QLineEdit *fldPrjnWdth, *fldUnitTrans, *fldUnitFont, *fldLayFont, *fldMinLayFont, *fldSnapBordWdth;
  QLineEdit *fldUnitSpacing, *fldWtLineWdth, *fldWtLineThr, *fldWtPrjnKUn, *fldWtPrjnKGp;
  QLineEdit *fldHistMax, *fldHistFF;
  QPushButton *butScaleDefault, *butSetColor;
  iHColorScaleBar* cbar;
  QAction *actBack_All, *actBack_F, *actBack, *actFwd, *actFwd_F, *actFwd_All, *actMovie;
  QLabel* lblHistPos;
  QTabWidget* tw;
  QTreeWidget* lvDisplayValues;
  QTreeWidget* tvSpecs;

 public slots:
  void dynbuttonActivated(int but_no);
  void unTrappedKeyPressEvent(QKeyEvent* e);
  void viewWin_NotifySignal(T3DataView* picked, int op);
  void butScaleDefault_pressed();
  void butSetColor_pressed();
  void hist_back_all();
  void hist_back_f();
  void hist_back();
  void hist_fwd();
  void hist_fwd_f();
  void hist_fwd_all();
  void hist_movie();
  void lvDisplayValues_selectionChanged();
  void tvSpecs_ItemSelected(QTreeWidgetItem* item);

 protected:
  void InitPanel_impl() override;
  void UpdatePanel_impl() override;
  void GetValue_impl() override;
  void CopyFrom_impl() override;
  void FillSpecs();   // the spec tree made again, keeping the highlighted spec chosen
  void FillSpecs_impl();
  bool req_full_render = false;
  bool req_full_build = false;
  taSmartRefT<BaseSpec> m_cur_spec;   // null when the spec is deleted
  // the object of a spec tree row, when it is still in the network's specs (the rows are those
  // of the last fill)
  taBase* SpecItemObj(QTreeWidgetItem* item) const;
 private:
  void ApplyNow();   // a control changed: apply once the GUI is idle
};
