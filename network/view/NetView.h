#pragma once
// NetView: a network in a 3D frame. One LayerView per layer (its frame, name and units),
// the units coloured by the chosen variable through the colour scale (a saved range per
// variable), the picked unit's weights as lines, the network's counters as text, and a
// history of the last hist_max updates to step back through or write out as movie frames.
// Structure changes rebuild the sub-views (BuildAll + Render); value updates from programs
// (Network::UpdateAllViews) only recolour, and are recorded in the history.

#include "T3DataViewMain.h"
#include "ColorScale.h"
#include "ScaleRange_List.h"
#include "String_Array.h"
#include "taVector3f.h"
#include "taVector3i.h"

#include <vector>

class Network;
class Layer;
class Unit;
class LayerView;
class SoSeparator;
class T3Panel;

class NetView : public T3DataViewMain {
 public:
  enum LayerLayout { TWO_D, THREE_D };
  enum UnitDisplayMode { UDM_CIRCLE, UDM_RECT, UDM_BLOCK, UDM_CYLINDER };
  enum MDFlags { MD_FLOAT = 0, MD_DOUBLE = 1, MD_INT = 2, MD_UNKNOWN = 15 };

  bool display;                 // update the display when values change; programs turn it off
  LayerLayout lay_layout;
  bool net_text;                // the counters as text beside the network
  String_Array membs;           // the variables units can show (unit members; r./s. weights)
  String_Array cur_unit_vals;   // the chosen variable (at most one)
  taString unit_src_path;       // the picked unit, relative to the network (survives reloading)
  int hist_idx;                 // steps back from the present being shown; 0 = the present
  bool hist_save;               // record history now
  int hist_max;                 // history length
  int hist_ff;                  // step of the fast moves
  UnitDisplayMode unit_disp_mode;
  MDFlags unit_md_flags;        // value type of the chosen variable
  bool unit_con_md;             // the chosen variable is a weight of the picked unit
  float unit_spacing;           // gap between units, a fraction of the unit cell
  bool wt_line_disp;            // the picked unit's weights as lines
  float wt_line_width;
  float wt_line_thr;            // lines below this |weight| are not drawn
  bool wt_line_swt;             // its sending instead of its receiving weights
  taVector3f max_size;          // extent of the network in 3-D
  taVector3f eff_max_size;      // the extent in use (2-D: z is 1)
  ColorScale scale;
  ScaleRange_List scale_ranges; // saved range per variable

  static NetView* New(Network* net, T3Panel*& fr);
  Network* net() const;
  Unit* unitSrc() const { return unit_src_; }

  virtual void InitDisplay(bool init_panel = true);
  virtual void UpdateDisplay(bool update_panel = true);
  virtual void UpdateUnitValues();
  virtual void GetMembs();
  virtual void GetMaxSize();
  virtual void SelectVar(const char* var_name, bool add = false, bool update = true);
  virtual void setUnitSrc(Unit* unit);
  // the chosen variable of n units into vals (NaN: none); false without a variable
  bool ReadUnitValues(Unit* const* units, int n, float* vals) const;
  // the network changed structure and the sub-views are not yet made again
  bool structDirty() const { return struct_dirty_; }
  taString unitDispVar() const { return cur_unit_vals.size > 0 ? cur_unit_vals[0] : taString(); }
  // colour and scaled value (-1..1) of a value through the scale
  iColor GetUnitColor(float val, float& sc_val) const;
  virtual void SetScaleData(bool auto_scale, float scale_min, float scale_max);
  virtual void SetScaleDefault();
  virtual void SetColorSpec(ColorScaleSpec* color_spec);

  // history: counters and unit values per step
  virtual void InitCtrHist(bool force = false);
  virtual void SaveCtrHist();
  int histLength() const { return hist_len_; }
  // the stored column of logical step i (0 = oldest)
  int CircIdx(int i) const { return (hist_head_ + i) % hist_max_used_; }
  int histColumn() const;   // column shown now; -1 at the present
  int histMaxUsed() const { return hist_max_used_; }
  float HistValue(int column, int flat_idx) const;   // a unit's saved value (NaN: none)
  virtual taString HistMemUsed();
  virtual bool HistBackAll();
  virtual bool HistBackF();
  virtual bool HistBack1();
  virtual bool HistFwd1();
  virtual bool HistFwdF();
  virtual bool HistFwdAll();
  virtual void HistMovie(int x_size = 640, int y_size = 480, const taString& fname_stub = "movie_img_");
  taString CounterText() const;   // the counters shown (of the step shown)

  // scene coordinates of a layer position, and of the centre of a unit's top
  taVector3f LayerPosToCoin3D(const taVector3i& pos) const;
  bool UnitTopPos(Unit* u, taVector3f& pos) const;
  taVector3f LayerScenePos(Layer* lay) const;   // the layer's front left corner

  LayerView* FindLayerView(Layer* lay) const;
  int wtLineCount() const;   // weight lines drawn now
  void BuildAll() override;
  bool hasViewProperties() const override { return true; }
  iColor bgColor(bool& ok) const override;

  TA_BASEFUNS_NOCOPY(NetView, T3DataViewMain);
 protected:
  void Render_pre() override;
  void Render_impl() override;
  void Reset_impl() override;
  void SigRecvUpdateAfterEdit_impl() override;
  void SigRecvUpdateView_impl() override;
  void SigRecvStructUpdateEnd_impl() override;
  void UpdateAfterEdit_impl() override;
  void setUnitDispVar(const taString& var);
  void UpdateAutoScale();
  void Render_wt_lines();
  void Render_net_text();
 private:
  void Initialize();
  void Destroy() {}
  Unit* unit_src_ = nullptr;   // cleared by a rebuild of the network (BuildAll finds it again)
  ScaleRange* unit_scrng_ = nullptr;
  int prev_lay_layout_ = THREE_D;
  // counters: names (last VIEW member first), texts per step
  std::vector<taString> ctr_names_;
  std::vector<std::vector<taString>> ctr_hist_;   // [column][counter]
  int hist_head_ = 0, hist_len_ = 0, hist_max_used_ = 1;
  std::vector<float> hist_vals_;   // [column][flat unit index]
  int hist_n_flat_ = 0;
  std::vector<Unit*> hist_units_;  // scratch: the network's flat units
  bool struct_dirty_ = false;
  SoSeparator* wt_lines_ = nullptr;
  SoSeparator* net_text_ = nullptr;
};
