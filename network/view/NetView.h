#pragma once
// NetView: a network in a 3D frame. Its tree of sub-views: the root LayerGroupView (layer
// groups, one LayerView per shown layer, each with the UnitGroupView that draws its units)
// and one PrjnView per shown projection. Units show the chosen variable through the colour
// scale (a saved range per variable); the picked unit's weights show as lines, the
// network's counters as text; the last hist_max updates are kept to step back through or
// to write out as movie frames. Structure changes rebuild the sub-views (BuildAll +
// Render); value updates from programs (Network::UpdateAllViews) only rewrite values.

#include "T3DataViewMain.h"
#include "CircMatrix.h"
#include "ColorScale.h"
#include "NameVar_Array.h"
#include "NetViewFontSizes.h"
#include "NetViewParams.h"
#include "ScaleRange_List.h"
#include "String_Array.h"
#include "String_Matrix.h"
#include "taSmartRef.h"
#include "taTransform.h"
#include "taVector2i.h"
#include "taVector3f.h"
#include "taVector3i.h"

#include <Inventor/SbColor.h>

#include <vector>

#include "Layer.h"
#include "Unit.h"

class Network;
class Layer;
class Unit;
class BaseSpec;
class LayerView;
class LayerGroupView;
class PrjnView;
class UnitGroupView;
class taColor;
class UnitView;
class T3NetNode;
class T3Node;
class T3Panel;
class iViewPanelOfNetwork;
class QKeyEvent;
class QPoint;
class T3ExaminerViewer;
typedef SbColor T3Color;

class NetView : public T3DataViewMain {
 public:
  enum LayerLayout { TWO_D, THREE_D };
  enum UnitDisplayMode { UDM_CIRCLE, UDM_RECT, UDM_BLOCK, UDM_CYLINDER };
  enum UnitTextDisplay { UTD_NONE, UTD_VALUES, UTD_NAMES, UTD_BOTH };
  enum ConType { ANY_CON, STD_CON, CTXT_CON };
  enum MDFlags { MD_FLOAT = 0, MD_DOUBLE = 1, MD_INT = 2, MD_UNKNOWN = 15 };

  bool display;                 // update the display when values change; programs turn it off
  LayerLayout lay_layout;
  bool lay_mv;                  // layer move controls
  bool net_text;                // the counters as text beside the network
  bool show_iconified;          // iconified layers are shown (as one cell)
  taTransform net_text_xform;   // placement of the net text
  float net_text_rot;           // rotation of each text item, degrees
  String_Array membs;           // the variables units can show (unit members; bias., r., s.)
  String_Array cur_unit_vals;   // the chosen variable (at most one)
  taString unit_src_path;       // the picked unit, relative to the network (survives reloading)
  taSmartRefT<Unit> unit_src;   // the picked unit; cleared by a rebuild of the network (found again by path)
  taSmartRefT<ScaleRange> unit_scrng;   // saved range of the chosen variable (in scale_ranges)
  int n_counters = 0;           // counter members shown in the net text
  taString last_sel_unit_val;   // value text of the last clicked unit
  bool unit_con_md;             // the chosen variable is a weight of the picked unit
  ConType con_type;             // which connections "r." and "s." variables read
  // the chosen variable's member: of the unit type, of the object member for "gc.i", of the
  // connection type for "r.", "s." and "bias." (null: none)
  MemberDef* unit_disp_md = nullptr;
  int unit_disp_idx;            // the chosen variable's index in membs (-1: none)
  // the counters' texts of each saved update: [n_counters][hist_max], one frame per step
  String_Matrix ctr_hist;
  CircMatrix ctr_hist_idx;      // the saved steps over the frames of ctr_hist (0 = oldest)
  int hist_idx;                 // steps back from the present being shown; 0 = the present
  bool hist_save;               // record history now
  int hist_max;                 // history length
  int hist_ff;                  // step of the fast moves
  bool hist_reset_req;          // a unit group asked for a history reset
  MDFlags unit_md_flags;        // value type of the chosen variable
  UnitDisplayMode unit_disp_mode;
  UnitTextDisplay unit_text_disp;
  taVector3f max_size;          // extent of the network in 3-D
  taVector3f max_size2d;        // extent in the 2-D layout (z is 1)
  taVector3f eff_max_size;      // the extent in use
  NetViewFontSizes font_sizes;
  NetViewParams view_params;
  bool wt_line_disp;            // the picked unit's weights as lines
  float wt_line_width;          // line width (negative: no lines)
  float wt_line_thr;            // lines below this |weight| are not drawn
  bool wt_line_swt;             // its sending instead of its receiving weights
  taSmartRefT<Layer> wt_prjn_lay;   // layer the picked unit's weights are projected onto
  float wt_prjn_k_un;           // top units passing the projection on
  float wt_prjn_k_gp;           // top unit groups passing it on
  bool snap_bord_disp;          // the snapshot value as a border round each unit
  float snap_bord_width;
  ColorScale scale;
  ScaleRange_List scale_ranges; // saved range per variable
  NameVar_Array lay_disp_modes; // display mode of each layer, by name
  std::vector<PrjnView*> prjn_views;
  iViewPanelOfNetwork* nvp = nullptr;   // the control panel (made when the window is bound)
  bool no_init_on_render = false;

  static NetView* New(Network* net, T3Panel*& fr);
  static void InitNodeClasses();   // the scene-node types (once; before any node is made)
  Network* net() const;
  Unit* unitSrc() const { return unit_src.ptr(); }
  LayerGroupView* rootLayerGroupView() const;
  // a layer or layer group was added, removed or moved in the list: the sub-views are
  // made again from what the network holds now
  void LayersChanged();

  virtual void InitDisplay(bool init_panel = true);
  virtual void UpdateDisplay(bool update_panel = true);
  virtual void UpdateUnitValues();
  // the unit values, net text and weight lines into the nodes (no history step): at once,
  // or at the frame's pace during a run
  void RenderValues() override;
  virtual void GetMembs();
  virtual void GetMaxSize();
  virtual void InitPanel();
  virtual void UpdatePanel();
  virtual void SelectVar(const taString& var_name, bool add = false, bool update = true);
  virtual void setUnitDisp(int value);
  virtual void setUnitDispMd(int midx);   // -1: none
  virtual void UpdateViewerModeForMd(int midx);
  virtual void setUnitSrc(UnitView* uv, Unit* unit);
  UnitView* FindUnitView(Unit* unit);
  // value, colour (0..1) and scaled value (-1..1) of the unit at flat cell co of ugrv
  void GetUnitDisplayVals(UnitGroupView* ugrv, const taVector2i& co, float& val, T3Color& col, float& sc_val);
  // the same, also saying where the value lives (null: no value, drawn grey)
  void GetUnitDisplayVals(UnitGroupView* ugrv, const taVector2i& co, float& val, T3Color& col, float& sc_val, void*& base);
  void GetUnitColor(float val, T3Color& col, float& sc_val);
  // script form of GetUnitDisplayVals: the colour as a taColor (alpha 1); no group is an error
  void GetUnitDisplayVals_Script(UnitGroupView* ugrv, taVector2i& co, float& val, taColor& col, float& sc_val);
  float scaleRefValue() const;   // what a cell without a value shows
  taString unitDispVar() const { return unit_disp_idx >= 0 && unit_disp_idx < membs.size ? membs[unit_disp_idx] : taString(); }
  int membType(int midx) const { return midx >= 0 && midx < (int)membs_type_.size() ? membs_type_[midx] : MD_UNKNOWN; }
  MemberDef* membMd(int midx) const { return midx >= 0 && midx < (int)membs_md_.size() ? membs_md_[midx] : nullptr; }
  taString membDesc(int midx) const { return membMd(midx) ? membMd(midx)->desc : taString(); }
  bool membHot(int midx) const { return membMd(midx) && membMd(midx)->HasOption("VIEW_HOT"); }
  // the network changed structure and the sub-views are not yet made again
  bool structDirty() const { return struct_dirty_; }
  void InitScaleRange(ScaleRange& sr);
  virtual void SetScaleData(bool auto_scale, float scale_min, float scale_max, bool update_panel = true);
  virtual void SetScaleDefault();
  virtual void SetColorSpec(ColorScaleSpec* color_spec);

  // history: counters here, unit values in each unit group
  virtual void InitCtrHist(bool force = false);
  virtual void SaveCtrHist();
  // saved steps (as far as ctr_hist holds them: scripts can change both)
  int histLength() const;
  int histColumn() const;   // frame of ctr_hist shown now; -1 at the present
  virtual taString HistMemUsed();
  virtual bool HistBackAll();
  virtual bool HistBackF();
  virtual bool HistBack1();
  virtual bool HistFwd1();
  virtual bool HistFwdF();
  virtual bool HistFwdAll();
  virtual void HistMovie(int x_size = 640, int y_size = 480, const taString& fname_stub = "movie_img_");
  taString CounterText() const;   // the counters shown (of the step shown), one per line
  // counter r's text stored in frame col of ctr_hist; false when the matrix holds no such cell
  bool StoredCounter(int r, int col, taString& txt) const;

  // layer display modes, by layer name (-1: none stored)
  void SetLayDispMode(const taString& lay_nm, int disp_md);
  int GetLayDispMode(const taString& lay_nm) const;
  virtual void Layer_DataUAE(LayerView* lv);
  virtual void NewLayer(int x = 3, int y = 3);
  virtual void SetHighlightSpec(BaseSpec* spec);
  static bool UsesSpec(taBase* obj, BaseSpec* spec);
  // the colour a spec's users are highlighted in
  static T3Color SpecHighlightColor(BaseSpec* spec);
  void UpdateName();
  void ClearCaption() { last_sel_unit_val = ""; }
  virtual void CopyFromView(NetView* cp);
  // an SVG image of the view as the viewer shows it (needs the window); only ".svg" names
  virtual bool SaveImageSVG(const taString& svg_fname);
  // annotations are placed in the network's units (layer positions): x, y on the layer
  // grid and z the height, each divided by the network's extent
  void DataUnitsXForm(taVector3f& pos, taVector3f& size) override;
  void PlaceNetText(int net_text_loc, float scale = 1.0f);
  bool ShowDraggers() const { return lay_mv; }
  // a drag of the network's box (or the net text's) let go: the move, turn and scale it
  // made become part of main_xform (net_text_xform), the box goes back to rest
  void NetDragFinished();
  void NetTextDragFinished();
  // captions in the frame's text colour
  void ColorCaption(T3Node* node) const;

  // picking: the unit under a point of the viewer's render area (tries around it), and
  // the keyboard moves of the pick; true when handled
  bool PickAt(T3ExaminerViewer* vw, const QPoint& p);
  void unTrappedKeyPressEvent(QKeyEvent* e);
  void viewWin_NotifySignal(T3DataView* picked, int op);

  // scene coordinates of a layer position, and of a unit's centre at the layer plane
  taVector3f LayerPosToCoin3D(const taVector3i& pos) const;
  taVector3f LayerScenePos(Layer* lay) const;   // the layer's front left corner
  // the layer's absolute grid position in the layout in use (2-D: pos2d, z 0)
  taVector3i LayerAbsPos(Layer* lay) const;
  bool UnitTopPos(Unit* u, taVector3f& pos) const;

  LayerView* FindLayerView(Layer* lay) const;
  UnitGroupView* FindUnitGroupView(Layer* lay) const;
  int wtLineCount() const { return wt_line_count_; }
  T3NetNode* node_so() const;
  static int NetTextFixedChildren(T3NetNode* node);   // net text children before the items
  // a counter's value as the net text shows it: fractions to four significant digits, so that
  // a statistic such as 4.54747350e-13 stays short and readable; whole numbers whole
  static taString CounterValStr(const MemberDef* md, const void* net);
  // the net text block's items ("name: value"), two to a row but for whole-row ones: built
  // under the node's net text group when their number changed, else only their texts set
  struct NetTextItem {
    taString text;
    bool whole_row;
  };
  static void RenderNetTextItems(T3NetNode* node, const std::vector<NetTextItem>& items, float rot, float font_size,
                                 const iColor& text_color);
  void BuildAll() override;
  bool hasViewProperties() const override { return false; }
  iColor bgColor(bool& ok) const override;
  void InitLinks() override;
  void CutLinks() override;


  TA_BASEFUNS_NOCOPY(NetView, T3DataViewMain);
 protected:
  void Render_pre() override;
  void Render_impl() override;
  void Reset_impl() override;
  void SigRecvUpdateAfterEdit_impl() override;
  void SigRecvUpdateView_impl() override;
  void SigRecvStructUpdateEnd_impl() override;
  void UpdateAfterEdit_impl() override;
  void OnWindowBind_impl(iT3Panel* vw) override;
  void ChildAdding(T3DataView* child) override;
  void ChildRemoving(T3DataView* child) override;
  void UpdateAutoScale();
  void SaveUpdateHist();   // an update's history step: counters, then each unit group
  void ShowUnitValues();   // the unit groups' values into their nodes (auto-scaled first)
  void Render_wt_lines();
  void Render_net_text();
 private:
  bool drawn_drag_ = false;   // the nodes were made with draggers
  void Initialize();
  void Destroy() {}
  int prev_lay_layout_ = THREE_D;
  std::vector<int> membs_type_;      // MDFlags of each entry of membs
  std::vector<MemberDef*> membs_md_; // the member each entry of membs reads
  // counters: names (last VIEW member first), the rows of ctr_hist
  std::vector<taString> ctr_names_;
  // the counters' members of the type ctr_td_ (the network's when InitCtrHist last ran), so
  // that a history step finds no member by name
  std::vector<MemberDef*> ctr_mds_;
  TypeDef* ctr_td_ = nullptr;
  bool struct_dirty_ = false;
  int wt_line_count_ = 0;
};
