#pragma once
// LayerView: one layer of a network view: its frame (coloured by the layer's type), its
// name (with a note when the layer is not built for its geometry), and the one unit-group
// view that draws its units. The display mode (units, the
// layer's output name, or the frame only) is kept by the network view under the layer's
// name, so it survives rebuilds.

#include "nvhDataView.h"

class Layer;
class UnitGroupView;
class T3DataViewMain;

class LayerView : public nvhDataView {
 public:
  enum DispMode { DISP_UNITS = 0, DISP_OUTPUT_NAME = 1, DISP_FRAME = 2 };
  DispMode disp_mode;

  Layer* layer() const;
  UnitGroupView* unitGroupView() const;
  // what a layer whose units do not fit its geometry (changed since the last Build) says in
  // its view and its panel; "" when it is built
  static taString UnbuiltNotice(Layer* lay);
  // what an unbuilt layer says below its name, and its size (times the names' size)
  static const char* const kUnbuiltLines[2];
  static constexpr float kUnbuiltSize = 1.25f;
  void BuildAll() override;
  virtual void InitDisplay();
  virtual void UpdateUnitValues();
  virtual void UpdateNetLayDispMode();
  virtual void DispUnits();
  virtual void DispOutputName();
  virtual void UseViewer(T3DataViewMain* viewer);
  virtual void UpdateAutoScale(bool& updated);
  virtual void SetHighlightSpec(class BaseSpec* spec);
  bool hasViewProperties() const override { return true; }
  void DoActions(int acts) override;
  // a handle released after moving by t (normalised units): the layer moves by whole cells
  void MoveBy(float tx, float ty, bool z_handle);
  TA_BASEFUNS_NOCOPY(LayerView, nvhDataView);
 protected:
  void Render_pre() override;
  void Render_impl() override;
  void SigRecvUpdateView_impl() override {}    // the network view drives value updates
  void SigRecvUpdateAfterEdit_impl() override;
  void UpdateAfterEdit_impl() override;
  void DoHighlightColor(bool highlight) override;
  void DataDestroying() override;
 private:
  void Initialize() { disp_mode = DISP_UNITS; }
  void Destroy() {}
};
