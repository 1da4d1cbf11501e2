#pragma once
// iViewPanelOfBrain: the control panel of a brain view: the plane, the slice range (with a
// lock), the two transparencies, atlas tinting and atlas squares with their label
// expressions, the network text and dragger, the colour scale and the displayed unit
// variable. The view owns the state: the panel forwards edits to the view's setters and
// follows the view through the Emit* slots and their signals. Changes the view reports as
// StateChanged become an apply once the GUI is idle (a MAJOR change renders the view anew).
// Made by the view when its window is bound; the view destroys it (BrainView::panel).

#include "iViewPanel.h"
#include "taVector3i.h"

#include <initializer_list>
#include <memory>

class BrainView;
class BrainAtlasRegexpPopulator;
class iHColorScaleBar;
class taiWidgetFieldRegexp;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTreeWidget;

class iViewPanelOfBrain : public iViewPanel {
  Q_OBJECT
 public:
  explicit iViewPanelOfBrain(BrainView* bv);
  ~iViewPanelOfBrain() override;
  BrainView* getBrainView() const;
  taString panel_type() const override { return "Brain View"; }

  void ColorScaleFromData();
  virtual void GetVars();
  void UpdateWidgetLimits();
  bool fullRenderPending() const { return req_full_render; }

  QComboBox* cmbViewPlane;
  QSpinBox *sbSliceStart, *sbSliceEnd, *sbUnitTrans, *sbSliceTrans;
  QSlider *slSliceStart, *slSliceEnd, *slUnitTrans, *slSliceTrans;
  QCheckBox *chkLockSlices, *chkColorBrain, *chkViewAtlas, *chkNetText, *chkManip, *chkAutoScale;
  taiWidgetFieldRegexp *fldColorBrainRegexp, *fldViewAtlasRegexp;
  QLabel *lblColorBrainRegexp, *lblViewAtlasRegexp;
  QPushButton *butEditAtlas, *butScaleDefault, *butSetColor, *butVolume, *butAtlas;
  iHColorScaleBar* cbar;
  QTabWidget* tabDisplay;
  QTreeWidget* lvDisplayValues;
  std::unique_ptr<BrainAtlasRegexpPopulator> atlas_populator;

 signals:
  void DataNameChanged(const QString& name);
  void DimensionsChanged(const taVector3i& d);
  void ViewPlaneChanged(int plane);
  void NumSlicesChanged(int nSlices);
  void SliceStartChanged(int start);
  void SliceEndChanged(int end);
  void SliceSpacingChanged(int spacing);
  void SliceTransparencyChanged(int transparency);
  void UnitValuesTransparencyChanged(int transparency);
  void StateChanged(int state);
  void BrainColorRegexpChanged(const QString& regexp);
  void ViewAtlasRegexpChanged(const QString& regexp);

 public slots:
  void viewWin_NotifySignal(void* src, int op);
  void dynbuttonActivated(int but_no);
  void UpdateViewFromState(int state);
  void SetDataName(const QString& data_name);
  void SetDimensions(const taVector3i& dimensions);
  void SetViewPlane(int plane);
  void SetSliceStart(int start);
  void SetSliceEnd(int end);
  void SetLockSlices(int state);
  void SetSliceSpacing(int spacing);
  void SetSliceTransparency(int transparency);
  void SetUnitValuesTransparency(int transparency);
  void SetColorBrain(int state);
  void SetColorBrainRegexp(const QString& regexp);
  void SetViewAtlas(int state);
  void SetViewAtlasRegexp(const QString& regexp);
  void ColorBrainRegexpEdited();
  void ViewAtlasRegexpEdited();
  void EmitDataNameChanged(const taString& name);
  void EmitDimensionsChanged(const taVector3i& d);
  void EmitViewPlaneChanged(int plane);
  void EmitNumSlicesChanged(int n);
  void EmitSliceStartChanged(int start);
  void EmitSliceEndChanged(int end);
  void EmitSliceSpacingChanged(int spacing);
  void EmitSliceTransparencyChanged(int transparency);
  void EmitUnitValuesTransparencyChanged(int transparency);
  void EmitStateChanged(int state);
  void EmitColorBrainAreaRegexpChanged(const taString& regexp);
  void EmitViewAtlasRegexpChanged(const taString& regexp);
  void butScaleDefault_pressed();
  void butEditAtlas_pressed();
  void butSetColor_pressed();
  void butVolume_pressed();   // a file chooser for the volume
  void butAtlas_pressed();    // a file chooser for the network's atlas
  void lvDisplayValues_selectionChanged();

 protected:
  void InitPanel_impl() override;
  void UpdatePanel_impl() override;
  void GetValue_impl() override;
  void CopyFrom_impl() override;
  bool req_full_render = true;
 private:
  bool built_ = false;
  void Build();
  void Mirror(std::initializer_list<QWidget*> widgets, int value, bool slices);
  QString ChooseFile(const QString& caption, const QString& start, const QString& filter);
};
