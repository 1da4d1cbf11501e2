#pragma once
// UnitGroupView: draws all the units of one layer: as one optimised set of blocks, through
// one UnitView per unit (the other display modes), or as the layer's output name; also the
// snapshot borders and the unit labels. It keeps, for every cell of the layer and every
// variable of the network view, where the value lives (uvd_bases), and the values of every
// variable for the last hist_max updates (the history the network view steps through).

#include "nvDataView.h"
#include "taVector2i.h"
#include "taSmartRef.h"
#include "taString.h"

#include <vector>

class Layer;
class LayerView;
class Unit;
class T3UnitGroupNode;

class UnitGroupView : public nvDataView {
 public:
  Layer* layer() const;
  LayerView* lv() const;
  void SetLayerView(LayerView* l);

  void BuildAll() override;
  virtual void InitDisplay();
  void AllocUnitViewData();
  void UpdateUnitViewBases(Unit* src_u);
  // the value shown at flat cell co (history when the view is back in time); base: where
  // it lives, null for none
  float GetUnitDisplayVal(const taVector2i& co, void*& base);
  float GetUnitDisplayVal_Idx(const taVector2i& co, int midx, void*& base);
  // an update's value step: the history step (hist_save) then the values into the nodes;
  // during a run the network view takes the first at each update and the second at its
  // frames (the latest values)
  virtual void UpdateUnitValues();
  void SaveHistOfUpdate();
  void ShowUnitValues();
  virtual void UpdateUnitValues_blocks();
  void SetBlockFaces();   // the triangles of the block mode, from the heights in place
  virtual void UpdateUnitValues_outnm();
  virtual void UpdateUnitValues_snap_bord();
  virtual void UpdateAutoScale(bool& updated);
  virtual void SaveHist();
  static void ValToDispText(float val, taString& str);

  T3UnitGroupNode* node_so() const;
  int histFrames() const { return hist_len_; }
  int nVars() const { return n_vars_; }
  // the values drawn last, by flat cell (NaN: none)
  const std::vector<float>& shownValues() const { return shown_; }
  TA_BASEFUNS_NOCOPY(UnitGroupView, nvDataView);

 protected:
  void Render_pre() override;
  void Render_impl() override;
  void Reset_impl() override;
  void DoActionChildren_impl(int acts) override;
  void SigRecvUpdateView_impl() override {}
  void SigRecvStructUpdateEnd_impl() override {}
  virtual void Render_impl_children();
  virtual void Render_impl_blocks();
  virtual void Render_impl_outnm();
  virtual void Render_impl_snap_bord();
  void Render_svg_blocks();
  void UpdateUnitViewBase_Con_impl(int midx, bool is_send, const taString& v, Unit* src_u);
  int CircIdx(int i) const { return hist_max_ > 0 ? (hist_head_ + i) % hist_max_ : 0; }
  float ReadBase(const void* base, int midx) const;
  Unit* CellUnit(int x, int y) const;
  bool ShowsValues();   // a layer drawn with its units (not iconified, not a frame only)
  void CellPos(int x, int y, Unit* u, int& ux, int& uy) const;

 private:
  void Initialize() {}
  void Destroy() {}
  // a reference that clears itself: a script may point it at a view that is later destroyed
  taSmartRef lay_view_;
  int fx_ = 0, fy_ = 0, n_vars_ = 0;
  std::vector<void*> uvd_bases_;   // [(y * fx + x) * n + var]
  std::vector<float> uvd_hist_;    // [frame][(y * fx + x) * n + var]
  std::vector<signed char> hist_types_;   // SaveHist's copy of each variable's MDFlags
  int hist_max_ = 0, hist_head_ = 0, hist_len_ = 0;
  std::vector<float> shown_;
  std::vector<Unit*> cell_units_;  // [(y * fx + x)]: the layer's unit there, or null
};
