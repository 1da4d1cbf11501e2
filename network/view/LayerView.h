#pragma once
// LayerView: one layer of a network view: a frame around the layer's extent, its name, and
// its units as blocks coloured by the network view's variable. The blocks are one face set
// whose colours alone change on a value update; a rebuild (new units, a new layer size)
// makes them again.

#include "T3DataView.h"
#include <vector>

class Layer;
class NetView;
class MemberDef;
class SoBaseColor;
class SoCoordinate3;
class SoSeparator;

class LayerView : public T3DataView {
 public:
  Layer* layer() const;
  NetView* getNetView() const;
  // reads the shown variable of every unit into vals (NaN: no value); false without a variable
  bool ReadValues(std::vector<float>& vals);
  void UpdateUnitValues();      // colours from the live values or the history step shown
  // widens the scale's range by the values shown (found: a value was seen before)
  void UpdateAutoScale(bool& found);
  const std::vector<float>& shownValues() const { return shown_; }

  TA_BASEFUNS_NOCOPY(LayerView, T3DataView);
 protected:
  void Render_pre() override;
  void Render_impl() override;
  void Reset_impl() override;
  void SigRecvUpdateView_impl() override {}    // the network view drives updates
  void SigRecvUpdateAfterEdit_impl() override;
 private:
  void Initialize() {}
  void Destroy() {}
  void BuildUnits();
  std::vector<class Unit*> units_;      // in display order (face i)
  std::vector<float> shown_;            // the values drawn last
  SoSeparator* units_sep_ = nullptr;
  SoBaseColor* colors_ = nullptr;
  SoCoordinate3* coords_ = nullptr;
};
