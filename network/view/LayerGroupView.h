#pragma once
// LayerGroupView: a layer group of a network view: its box (not for the network's own
// group), its name, and one view per shown layer and per sub-group.

#include "nvhDataView.h"

class Layer_Group;
class LayerView;
class Layer;

class LayerGroupView : public nvhDataView {
 public:
  bool root_laygp;   // the network's own layer group

  Layer_Group* layer_group() const;
  void BuildAll() override;
  virtual void InitDisplay();
  virtual void UpdateUnitValues();
  virtual void UpdateAutoScale(bool& updated);
  virtual void SetHighlightSpec(class BaseSpec* spec);
  LayerView* FindLayerView(Layer* lay) const;   // in this group or below
  void DoActions(int acts) override;
  // a handle released after moving by t: the group moves by whole cells, never below 0
  void MoveBy(float tx, float ty, bool z_handle);
  TA_BASEFUNS_NOCOPY(LayerGroupView, nvhDataView);
 protected:
  void Render_pre() override;
  void Render_impl() override;
  void DoHighlightColor(bool highlight) override;
 public:
  void SigLinkRecv(taSigLink* dl, int sls, void* op1, void* op2) override;
 private:
  void Initialize();
  void Destroy() {}
};
