#pragma once
// Layer_Group: the group that holds a network's layers, with sub-groups for parts of larger
// networks (e.g., brain areas). Its pos and pos2d are relative to the enclosing group; a
// layer's absolute position adds those of all groups around it. The build hooks let
// algorithm-specific groups make their own layers and projections; here they only pass on
// to the sub-groups.

#include "taGroup.h"
#include "taSmartRef.h"
#include "PosVector2i.h"
#include "PosVector3i.h"
#include "taVector2i.h"
#include "taVector3i.h"
#include "Layer.h"   // taGroup<Layer> needs the complete element type

class Layer_Group : public taGroup<Layer> {
 public:
  PosVector3i pos;               // relative to the enclosing group (0,0,0 is lower left)
  PosVector2i pos2d;             // 2-D view position relative to the enclosing group
  PosVector3i max_disp_size;     // computed from the layers
  PosVector2i max_disp_size2d;   // computed from the layers

  static bool nw_itm_def_arg;    // stands in for the find-or-make nw_itm when a caller has none

  void GetAbsPos(taVector3i& abs_pos) { abs_pos = pos; AddRelPos(abs_pos); }
  // adds the positions of all enclosing layer groups
  void AddRelPos(taVector3i& rel_pos);
  void GetAbsPos2d(taVector2i& abs_pos) { abs_pos = pos2d; AddRelPos2d(abs_pos); }
  void AddRelPos2d(taVector2i& rel_pos);

  virtual void BuildLayers() { BuildLayers_impl(); }
  virtual void BuildPrjns() { BuildPrjns_impl(); }
  virtual void UpdateMaxDispSize();
  virtual void LesionLayers();
  virtual void UnLesionLayers();
  virtual void IconifyLayers();
  virtual void DeIconifyLayers();
  virtual void DispScaleLayers(float disp_scale = 1.0f);
  // removes algorithmically made layers and projections: sub-groups last to first, then this
  virtual void Clean();
  virtual void LayerPos_Cleanup() { LayerPos_Cleanup_2d(); LayerPos_Cleanup_3d(); }
  virtual void LayerPos_Cleanup_2d();
  virtual void LayerPos_Cleanup_3d();
  // grid layouts: sub-groups side by side when there are any, else the layers themselves;
  // a grid_x of 0 or less lets the item count choose a near-square grid
  virtual void LayerPos_GridLayout_2d(int x_space = 2, int y_space = 3, int gp_grid_x = -1, int lay_grid_x = -1);
  virtual void LayerPos_GridLayout_Sub_2d(int x_space, int y_space, int lay_grid_x);
  virtual void LayerPos_GridLayout_Gps_2d(int x_space, int y_space, int gp_grid_x, int lay_grid_x);
  virtual void LayerPos_GridLayout_3d(int x_space = 2, int y_space = 3, int z_size = 3, int gp_grid_x = -1,
                                      int lay_grid_x = -1);
  virtual void LayerPos_GridLayout_Sub_3d(int x_space, int y_space, int lay_grid_x);
  virtual void LayerPos_GridLayout_NoSub_3d(int x_space, int y_space, int z_size, int lay_grid_x);
  virtual void LayerPos_GridLayout_Gps_3d(int x_space, int y_space, int z_size, int gp_grid_x, int lay_grid_x);
  virtual Layer* FindMakeLayer(const taString& nm, TypeDef* td = nullptr, bool& nw_itm = nw_itm_def_arg,
                               const taString& alt_nm = taString());
  virtual Layer_Group* FindMakeLayerGroup(const taString& nm, TypeDef* td = nullptr,
                                          bool& nw_itm = nw_itm_def_arg, const taString& alt_nm = taString());
  // for context layers: every layer's manual update, last to first
  void TriggerContextUpdate();
  // re-opens the edit panels of the layers that were pinned when saved
  void RestorePanels();
  static void (*open_edit_panel)(taBase* obj);

  taString GetTypeDecoKey() const override { return "Layer"; }
  void InitLinks() override;
  void CutLinks() override;
  // the end of a structure update rebuilds the owning network's views
  void SigEmit(int sls, void* op1 = nullptr, void* op2 = nullptr) override;

  TA_BASEFUNS(Layer_Group, taGroup<Layer>);
 public:
  void Copy_(const Layer_Group& cp);
 protected:
  virtual void BuildLayers_impl();
  virtual void BuildPrjns_impl();
  virtual void Clean_impl() {}
 private:
  void Initialize();
  void Destroy() {}
};

using Layer_GroupRef = taSmartRefT<Layer_Group>;
