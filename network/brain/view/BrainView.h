#pragma once
// BrainView: a network shown fMRI-style: the values of one unit variable as coloured squares
// on slices of a brain volume, optionally tinted and overlaid with squares by the labels of
// the network's atlas. It owns the view state its panel (iViewPanelOfBrain) mirrors: the
// volume file and its dimensions, the anatomical plane, the slice range (optionally locked
// to a fixed distance) and spacing, the transparencies, atlas colouring and atlas squares,
// and the displayable unit variables with the colour scale. Its one child, BrainVolumeView,
// builds and updates the Coin3D geometry.
//
// State changes are collected as MINOR (transparencies, shown slice range: the geometry is
// updated in place) or MAJOR (plane, volume, dimensions, spacing, atlas colouring or squares:
// a full render) bits and sent to the panel's StateChanged when a setter ends.
//
// Decisions:
// - The volume the user chose (SetDataName) is kept for the view's life and saved with it
//   (brain_data_name, beside `display`); BuildAll falls back to the default volume only while
//   none was read. A volume that cannot be had is reported once per view.
// - No scene is built where none can be shown: without the GUI's side (a -nogui batch run)
//   BuildAll makes no volume view, reads no volume and reports nothing.
// - Volumes are read only from regular files (no directory, pipe or device), through the
//   reader's checked header; every refusal names the path.
// - The child view is made again after loading.
// - An atlas the user chose from its file (SetAtlasFile, the panel's Atlas...) becomes the
//   network's; the view keeps the file's path and saves it, as it saves the volume, so that the
//   network has that atlas again when the project is opened (installed atlases are found
//   again by name, an atlas of one's own only by its file).

#include "T3DataViewMain.h"
#include "BrainViewParams.h"
#include "ColorScale.h"
#include "MemberSpace.h"
#include "ScaleRange_List.h"
#include "String_Array.h"
#include "Unit.h"
#include "taColor.h"
#include "taTransform.h"
#include "taVector2i.h"
#include "taVector3i.h"

#include <Inventor/SbColor.h>

#include <memory>
#include <vector>

class BrainVolumeView;
class ColorScaleSpec;
class int_Matrix;
class String_Matrix;
class Network;
class T3NetNode;
class T3Panel;
class iViewPanelOfBrain;
class taBrainAtlas;
typedef SbColor T3Color;

class BrainView : public T3DataViewMain {
 public:
  enum MDFlags { MD_FLOAT = 0, MD_DOUBLE = 1, MD_INT = 2, MD_UNKNOWN = 15 };
  enum AnatomicalPlane { AXIAL = 0, SAGITTAL = 1, CORONAL = 2 };
  enum StateChange { NONE = 0, MINOR = 1, MAJOR = 2 };

  bool display;                     // update the unit colours when the network signals new values
  bool lay_mv;                      // the manipulation dragger
  bool net_text;                    // the network text block
  taTransform net_text_xform;       // placement of the network text block
  float net_text_rot;               // rotation of each text line about x, degrees
  MemberSpace membs;                // displayable unit variables (copies owned by the view)
  String_Array cur_unit_vals;       // the selected variables; the first is shown
  UnitRef unit_src;                 // source unit for connection variables
  taString unit_src_path;           // path of unit_src relative to the network
  bool unit_con_md;                 // the shown variable is a connection variable
  MemberDef* unit_disp_md;          // the shown variable (an element of membs), or null
  int unit_disp_idx;                // its index in membs; -1 when none
  int n_counters;                   // number of counter variables on the network
  ScaleRange* unit_sr;              // saved range of the shown variable (owned by scale_ranges)
  MDFlags unit_md_flags;            // value type of the shown variable
  BrainViewParams view_params;
  ColorScale scale;
  ScaleRange_List scale_ranges;     // one saved range per variable name
  bool state_valid;                 // a brain volume was read
  taString brain_data_name;         // path of the brain volume file
  taVector3i brain_dimensions;      // voxel dimensions of the volume
  AnatomicalPlane view_plane;
  int slice_start;                  // first shown slice, 1-based
  int slice_end;                    // last shown slice, 1-based
  int num_slices;                   // slice distance kept while locked
  bool lock_num_slices;             // start and end move together
  int slice_spacing;                // distance between slices along the viewing axis, voxels
  int slice_transparency;           // percent
  int unit_val_transparency;        // percent
  int last_state_change;            // pending StateChange bits
  bool color_brain;                 // tint the slices by atlas label
  taString color_brain_regexp;      // labels whose colour tints
  bool show_atlas;                  // draw the voxels of selected labels as squares
  taString brain_area_regexp;       // labels drawn as squares
  taString brain_atlas_file;        // the atlas file chosen with SetAtlasFile (absolute path)
  iViewPanelOfBrain* panel;         // the control panel, made when the view is bound to a window

  // a new view of net in fr (a new frame when fr is null); null when none was made
  static BrainView* New(Network* net, T3Panel*& fr);
  // the default volume under the application folder (empty without one)
  static taString DefaultDataName();
  // why a path cannot be read as a volume ("" when it can): missing or not a regular file
  static taString VolumeFileProblem(const taString& path);
  static void InitNodeClasses();
  // a scene can be shown, in a window or as an image: the application has its GUI side
  static bool CanShow();
  // a volume or label volume of one's own: voxels [x][y][z] (innermost first, each within 16
  // bits) written as a NIfTI-1 file of 1 mm voxels whose world coordinates are their indexes
  static bool SaveVolume(const taString& file_name, int_Matrix* voxels);
  // an atlas file for a label volume of one's own, which lies beside it and has "1mm" in
  // its name: label i of labels marks the voxels of value i + 1, in colour i of colors
  static bool SaveAtlas(const taString& file_name, const taString& atlas_name, const taString& label_volume,
                        String_Matrix* labels, String_Matrix* colors);

  Network* net() const;
  BrainVolumeView* volumeView() const;
  T3NetNode* node_so() const;

  void BuildAll() override;
  void AsyncRenderUpdate();
  void setUnitSrc(Unit* unit);
  void setUnitDisp(int value);
  void setUnitDispMd(MemberDef* md);
  void UpdateViewerModeForMd(MemberDef* md);
  virtual void InitDisplay(bool init_panel = true);
  virtual void InitPanel();
  virtual void UpdateDisplay(bool update_panel = true);
  virtual void UpdateUnitValues();
  virtual void UpdatePanel();
  virtual void GetMembs();
  // the colour and scaled value of a grid position: not used by this view
  virtual void GetUnitDisplayVals(BrainVolumeView* bvv, taVector2i& co, float& val, T3Color& col, float& sc_val) {}
  // the value of unit's shown variable (val keeps the caller's value when none is shown),
  // its colour and scaled value; grey for no unit
  virtual void GetUnitDisplayVals(BrainVolumeView* bvv, Unit* unit, float& val, T3Color& col, float& sc_val);
  // the script form: the colour as a taColor (opaque)
  void GetUnitDisplayVals_Script(BrainVolumeView* bvv, Unit* unit, float& val, taColor& col, float& sc_val);
  virtual void SelectVar(const taString& var_name, bool add = false, bool update = true);
  virtual void UpdateName();
  virtual void CopyFromView(BrainView* cp);

  bool IsValid() const { return state_valid; }
  taString DataName() const { return brain_data_name; }
  taVector3i Dimensions() const { return brain_dimensions; }
  int ViewPlane() const { return view_plane; }
  int SliceStart() const { return slice_start; }
  int SliceEnd() const { return slice_end; }
  bool NumSlicesAreLocked() const { return lock_num_slices; }
  int SliceSpacing() const { return slice_spacing; }
  int SliceTransparency() const { return slice_transparency; }
  int UnitValuesTransparency() const { return unit_val_transparency; }
  int NumSlices() const { return num_slices; }
  bool ColorBrain() const { return color_brain; }
  taString ColorBrainRegexp() const { return color_brain_regexp; }
  bool ViewAtlas() const { return show_atlas; }
  taString ViewAtlasRegexp() const { return brain_area_regexp; }
  int MaxSlices() const;
  int NumSlicesValid() const { return MaxSlices() - slice_start + 1; }
  bool ValidSliceStart() const { return MaxSlices() >= slice_start; }
  bool ValidSliceEnd() const { return MaxSlices() >= slice_end; }
  taString NetworkBrainAreas() const;
  float SliceTransparencyXformed() const;
  // what each slice is drawn with: the transformed transparency suits stacks of many slices
  // (the standard volume has 182); a stack of N < kClearDepth slices takes it to the power
  // kClearDepth / N and shows as a stack of that depth does (six slices at 90% were nearly black)
  float SliceTransparencyDrawn() const;
  static constexpr int kClearDepth = 60;

  void SetDataName(const taString& data_name);
  // the network's atlas from an atlas file (one of the known atlases, or added to them): its
  // layers are mapped onto the atlas's areas again and the view rebuilt; false, reported,
  // when the file is no atlas
  bool SetAtlasFile(const taString& file_name);
  void SetDimensions(const taVector3i& dimensions);
  void SetViewPlane(int plane);
  void SetSliceStart(int start);
  void SetSliceEnd(int end);
  void SetLockSlices(int state);
  void SetSliceSpacing(int spacing);
  void SetSliceTransparency(int transparency);
  void SetUnitValuesTransparency(int transparency);
  void SetColorBrain(int state);
  void SetColorBrainRegexp(const taString& regexp);
  void SetViewAtlas(int state);
  void SetViewAtlasRegexp(const taString& regexp);
  void ValidateState();
  void EmitAndClearState();
  void EmitAll();

  void InitScaleRange(ScaleRange& sr);
  virtual void SetScaleData(bool auto_scale, float scale_min, float scale_max, bool update_panel = true);
  virtual void SetScaleDefault();
  virtual void SetColorSpec(ColorScaleSpec* color_spec);
  // the scale's main colour of val, and its scaled value
  void GetUnitColor(float val, iColor& col, float& sc_val);
  float scaleRefValue() const { return scale.zero; }
  taString unitDispVar() const;
  void viewWin_NotifySignal(void* src, int op) {}
  bool inRender() const { return in_render_; }   // between its Render_pre and Render_post

  // the box a frame's camera fits (View All): the slices, not the caption or the reference
  // widget beside them; without a volume the unit square the slices would fill
  bool frameBox(SbBox3f& box) override;
  bool hasViewProperties() const override { return true; }
  int shType() const { return 3; }
  iColor bgColor(bool& ok) const override;
  bool Dump_QuerySaveMember(MemberDef* md) override;
  void Dump_Load_post() override;
  void CutLinks() override;
  void InitLinks() override;

  TA_BASEFUNS(BrainView, T3DataViewMain);
 public:
  void Copy_(const BrainView& cp) { display = cp.display; }
 protected:
  void SigRecvUpdateAfterEdit_impl() override;
  void SigRecvUpdateAfterEdit_Child_impl() { UpdatePanel(); }
  void SigRecvUpdateView_impl() override;
  void SigRecvStructUpdateEnd_impl() override;
  void Render_pre() override;
  void Render_impl() override;
  void Render_post() override;
  void Reset_impl() override;
  void OnWindowBind_impl(iT3Panel* vw) override;
  void UpdateAutoScale();
  void Render_net_text();
 private:
  // SetDataName's work; quiet: no reports (the default volume is tried without them)
  void ReadVolume(const taString& data_name, bool quiet);
  // the atlas of an atlas file (one of the known atlases, or one made and added to them);
  // null, with why, when the file is no atlas
  static taBrainAtlas* AtlasOfFile(const taString& file_name, taString& why);
  // the network's atlas becomes atlas: its layers are mapped onto its areas again
  void UseAtlas(taBrainAtlas* atlas, bool render);
  // after loading: the network takes the atlas file the view was saved with again
  void RestoreAtlas();
  // the network's atlas is the one of the chosen file
  bool NetHasChosenAtlas() const;
  std::vector<std::unique_ptr<MemberDef>> membs_own_;   // what membs points to
  bool missing_reported_ = false;                       // the view said its volume cannot be had
  bool missing_pending_ = false;                        // ... and says it once its maker is done
  bool in_new_ = false;                                 // New is making the view
  bool restore_atlas_ = false;                          // loaded: the next build takes the atlas file again
  // says once that no volume could be read (nothing once one was)
  void ReportMissingVolume();
  // reports a volume still missing once the turn of the script or call that made the view ends
  static void ReportMissingWhenTurnEnds(std::shared_ptr<taSmartRefT<BrainView>> ref, int delay_ms);
  bool in_render_ = false;
  void Initialize();
  void Destroy() {}
};
