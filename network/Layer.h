#pragma once
// Layer: a layer of units inside a network. It owns its units (optionally organised into
// unit groups), its receiving projections and a link group of its sending projections, and
// points to the unit spec all its units share. This class holds the geometry, the unit
// build, every lookup of units by coordinates, its projections and connecting, and the
// management of its specs; input data and statistics are added on top of it.
//
// Connecting: the network connects layers from the last to the first; each layer hands
// every receiving projection to its projection spec, then builds its units' bias
// connections. `send_prjns` is derived: SyncSendPrjns rebuilds it from the receiving
// projections of the other layers.
//
// Coordinates: logical (flat_geom: groups side by side without spacing; what projection
// specs and input data use), group (gp_geom for groups, un_geom for units within a group),
// and display (gp_spc between groups; drawing and picking only). pos and pos2d are relative
// to the enclosing layer group.

#include "taNBase.h"
#include "taVector2i.h"
#include "taVector3i.h"
#include "PosVector2i.h"
#include "PosVector3i.h"
#include "XYNGeom.h"
#include "String_Matrix.h"
#include "taSmartRef.h"
#include "Unit.h"
#include "Unit_Group.h"
#include "Projection_Group.h"
#include "UnitSpec.h"
#include "LayerDistances.h"
#include "PRerrVals.h"
#include "Relation.h"

class Network;
class ProjectBase;
class LayerSpec;
class ConSpec;
class ProjectionSpec;
class DataTable;
class NetMonitor;
class DataCol;
class taMatrix;
class Random;
class SimpleMathSpec;

class Layer : public taNBase {
 public:
  enum LayerFlags {   // bit flags
    LF_NONE = 0,
    LESIONED = 0x0001,          // temporarily lesioned: takes part in no processing
    ICONIFIED = 0x0002,         // displayed as a single unit showing icon_value
    NO_ADD_SSE = 0x0004,
    NO_ADD_COMP_SSE = 0x0008,
    PROJECT_WTS_NEXT = 0x0010,
    PROJECT_WTS_DONE = 0x0020,
    SAVE_UNITS = 0x0040,        // save units in the project file even if the network does not
    NO_SAVE_UNITS = 0x0080,     // never save units in the project file
  };
  enum LayerType { HIDDEN = 0, INPUT = 1, TARGET = 2, OUTPUT = 3 };
  enum AccessMode { ACC_LAY = 0, ACC_GP = 1 };
  enum DMemDist { DMEM_DIST_DEFAULT = 0, DMEM_DIST_UNITGP = 1 };

  taString desc;
  Network* own_net;              // set in InitLinks: nearest Network owner
  LayerFlags flags;
  LayerType layer_type;
  PosVector3i pos;               // relative to the enclosing layer group
  PosVector2i pos2d;             // 2-D view position, relative to the enclosing layer group
  float disp_scale;
  XYNGeom un_geom;               // units of the layer, or of each unit group
  bool unit_groups;
  bool virt_groups;              // one flat list of units, grouped by index
  XYNGeom gp_geom;               // layout and number of unit groups
  PosVector2i gp_spc;            // display spacing between groups
  XYNGeom flat_geom;             // logical geometry of all units (computed)
  XYNGeom disp_geom;             // display extent, spacing included (computed)
  XYNGeom scaled_disp_geom;      // disp_geom * disp_scale (computed)
  Projection_Group projections;  // receiving projections (owned)
  Projection_Group send_prjns;   // sending projections (links)
  Unit_Group units;              // the units, or the unit groups
  UnitSpec_SPtr unit_spec;
  Unit::ExtType ext_flag;
  DMemDist dmem_dist;            // stored and saved; read by nothing
  LayerDistances dist;           // distances from the closest input and output layers
  taString output_name;
  String_Matrix gp_output_names; // gp_geom.x * gp_geom.y whenever the layer has unit groups
  float sse;
  PRerrVals prerr;               // precision and recall of the last Compute_PRerr
  float icon_value;
  int units_flat_idx;            // first unit's index in the network's units_flat
  bool units_lesioned;           // the build check skips the unit counts
  bool gp_unit_names_4d;
  String_Matrix unit_names;
  taString brain_area;
  float voxel_fill_pct;
  int n_units;                   // obsolete count from old project files
  bool lesion_;                  // obsolete lesion flag from old project files

  UnitSpec* prev_unit_spec;      // the unit spec last pushed to the units
  int prev_flags;                // flags at the end of the last update

  // --- flags and state
  void SetLayerFlag(LayerFlags flg) { flags = (LayerFlags)(flags | flg); }
  void ClearLayerFlag(LayerFlags flg) { flags = (LayerFlags)(flags & ~flg); }
  bool HasLayerFlag(LayerFlags flg) const { return (flags & flg) != 0; }
  void SetLayerFlagState(LayerFlags flg, bool on) { if (on) SetLayerFlag(flg); else ClearLayerFlag(flg); }
  bool lesioned() const { return HasLayerFlag(LESIONED); }
  UnitSpec* GetUnitSpec() const { return unit_spec.SPtr(); }
  ProjectBase* project() const;

  // --- unit and group lookup (logical coordinates unless noted)
  Unit* UnitAtCoord(int x, int y) const;
  Unit* UnitAtCoord(const taVector2i& coord) const { return UnitAtCoord(coord.x, coord.y); }
  Unit* UnitAtUnGpIdx(int unidx, int gpidx) const;
  void UnGpIdxFmUnitIdx(int uflat_idx, int& unidx, int& gpidx) const;
  Unit* UnitAccess(AccessMode mode, int unidx, int gpidx) const;
  int UnitAccess_NUnits(AccessMode mode) const;
  int UnitAccess_NGps(AccessMode mode) const;
  Unit* UnitAtGpCoord(int gp_x, int gp_y, int un_x, int un_y) const;
  Unit* UnitAtGpCoord(const taVector2i& gp_coord, const taVector2i& coord) const {
    return UnitAtGpCoord(gp_coord.x, gp_coord.y, coord.x, coord.y);
  }
  Unit_Group* UnitGpAtCoord(int gp_x, int gp_y) const;
  Unit_Group* UnitGpAtCoord(const taVector2i& coord) const { return UnitGpAtCoord(coord.x, coord.y); }
  void UnitLogPos(Unit* un, int& x, int& y) const;
  void UnitLogPos(Unit* un, taVector2i& upos) const { UnitLogPos(un, upos.x, upos.y); }
  int UnitIdxFmPos(taVector2i& ps) const { return un_geom.x * ps.y + ps.x; }
  bool UnitIdxIsValid(int unidx) const { return unidx >= 0 && unidx < un_geom.n; }
  int UnitGpIdxFmPos(taVector2i& ps) const { return gp_geom.x * ps.y + ps.x; }
  bool UnitGpIdxIsValid(int gpidx) const { return gpidx >= 0 && gpidx < gp_geom.n; }
  taVector2i UnitGpPosFmIdx(int gpidx) const;
  int UnitGpIdx(Unit* u) const;
  Unit* UnitAtDispCoord(int x, int y) const;
  Unit* UnitAtDispCoord(const taVector2i& coord) const { return UnitAtDispCoord(coord.x, coord.y); }
  void UnitDispPos(Unit* un, int& x, int& y) const;
  void UnitDispPos(Unit* un, taVector2i& upos) const { UnitDispPos(un, upos.x, upos.y); }
  Unit* FindUnitFmCoord(int x, int y) const { return UnitAtCoord(x, y); }
  Unit* FindUnitFmGpCoord(int gp_x, int gp_y, int un_x, int un_y) const { return UnitAtGpCoord(gp_x, gp_y, un_x, un_y); }
  Unit_Group* FindUnitGpFmCoord(int gp_x, int gp_y) const { return UnitGpAtCoord(gp_x, gp_y); }

  // --- positions
  bool InLayerSubGroup() const;
  void GetAbsPos(taVector3i& abs_pos) { abs_pos = pos; AddRelPos(abs_pos); }
  void GetAbsPos2d(taVector2i& abs_pos) { abs_pos = pos2d; AddRelPos2d(abs_pos); }
  void AddRelPos(taVector3i& rel_pos);
  void AddRelPos2d(taVector2i& rel_pos);
  void SetDefaultPos();
  void SetDefaultPos2d();
  void SetDispScale(float disp_sc);

  // --- sizes and building
  virtual void SetNUnits(int n_units);
  virtual void SetNUnitGroups(int n_groups);
  virtual void BuildUnits();
  virtual void BuildUnits_Threads(Network* net);
  virtual void RecomputeGeometry();
  virtual void LayoutUnits();
  virtual bool CheckBuild(bool quiet = false);
  virtual void RemoveUnits();
  virtual void RemoveUnitGroups();
  virtual void UpdtAfterNetModIfNecc();
  virtual void SetLayerUnitGeom(int x, int y, bool n_not_xy = false, int n = 0);
  virtual void SetLayerUnitGpGeom(int x, int y, bool n_not_xy = false, int n = 0);
  virtual bool ChangeMyType(TypeDef* new_type);

  // --- projections and connecting
  virtual void ConnectFrom(Layer* lay);
  virtual void ConnectBidir(Layer* lay);
  virtual void ConnectSelf();
  virtual void Connect();
  // connects one projection as Connect does (a projection without a spec stays unconnected)
  void ConnectPrjn(Projection* p);
  // true when every unit on both sides holds its group of p, as a load that brought p leaves them
  bool PrjnConsPresent(Projection* p);
  virtual bool CheckConnect(bool quiet = false);
  virtual void RemoveCons();
  virtual void RemoveCons_Net();
  virtual void PreConnect();
  virtual void SyncSendPrjns();
  virtual void UpdateSendPrjnNames();
  virtual void RecvConsPreAlloc(int alloc_no, Projection* prjn);
  virtual void SendConsPreAlloc(int alloc_no, Projection* prjn);
  virtual void SendConsPostAlloc(Projection* prjn);
  virtual void RecvConsPostAlloc(Projection* prjn);
  virtual void DisConnect();
  virtual int CountRecvCons();
  virtual int ProbAddCons(float p_add_con, float init_wt = 0.0f);
  virtual void FixPrjnIndexes();

  // --- specs
  virtual void CheckSpecs();
  virtual bool UpdateUnitSpecs(bool force = false);
  virtual bool UpdateConSpecs(bool force = false);
  // the base layer has no layer spec: algorithm layers that hold one override both
  virtual bool SetLayerSpec(LayerSpec* layspec) { return false; }
  virtual LayerSpec* GetLayerSpec() { return nullptr; }
  virtual bool SetUnitSpec(UnitSpec* unitspec);
  virtual void SetUnitType(TypeDef* td);
  // td can be the units' type: a kind of Unit that can be made; else an error of obj's fun
  static bool UnitTypeFits(const taBase* obj, TypeDef* td, const char* fun);
  virtual int ReplaceUnitSpec(UnitSpec* old_sp, UnitSpec* new_sp);
  virtual int ReplaceConSpec(ConSpec* old_sp, ConSpec* new_sp);
  virtual int ReplacePrjnSpec(ProjectionSpec* old_sp, ProjectionSpec* new_sp);
  virtual int ReplaceLayerSpec(LayerSpec* old_sp, LayerSpec* new_sp);

  // --- distances and directions
  virtual void PropagateInputDistance();
  virtual void PropagateOutputDistance();
  virtual void Compute_PrjnDirections();
  // one row per projection (receiving, or sending with `sending`): the other layer and the
  // names of the two specs; a table is made only inside a project
  virtual DataTable* PrjnsToTable(DataTable* dt = nullptr, bool sending = false);

  // --- external input (ext_flag: union of the flags of all input since Init_InputData)
  virtual void SetExtFlag(int flg) { ext_flag = (Unit::ExtType)(ext_flag | flg); }
  virtual void UnSetExtFlag(int flg) { ext_flag = (Unit::ExtType)(ext_flag & ~flg); }
  virtual bool HasExtFlag(int flg) { return (ext_flag & flg) != 0; }
  virtual void SetLayUnitExtFlags(int flg);
  virtual void ApplyInputData(taMatrix* data, Unit::ExtType ext_flags = Unit::NO_EXTERNAL,
                              Random* ran = nullptr, const PosVector2i* offset = nullptr,
                              bool na_by_range = false);
  virtual void TriggerContextUpdate() {}

  // --- initialisation (each unit's spec does the work)
  virtual void Init_InputData(Network* net);
  virtual void Init_Acts(Network* net);
  virtual void Init_dWt(Network* net);
  virtual void Init_Weights(Network* net);
  virtual void Init_Weights_post(Network* net);

  // --- statistics
  virtual float Compute_SSE(Network* net, int& n_vals, bool unit_avg = false, bool sqrt = false);
  virtual int Compute_PRerr(Network* net);

  // --- lesioning and display state
  virtual void Lesion();
  virtual void UnLesion();
  virtual void LesionIconify();
  virtual void UnLesionDeIconify();
  virtual void Iconify();
  virtual void DeIconify();
  bool Iconified() const { return HasLayerFlag(ICONIFIED); }
  virtual int LesionCons(float p_lesion, bool permute = true);
  virtual int LesionUnits(float p_lesion, bool permute = true);
  virtual void UnLesionUnits();

  // --- unit names (unit_names: 2-d un_geom, 4-d un_geom x gp_geom, or 0-d = not kept)
  virtual bool SetUnitNames(bool force_use_unit_names = false);
  virtual bool SetUnitNamesFromDataCol(const DataCol* unit_names_col, int max_unit_chars = -1);
  virtual bool GetUnitNames(bool force_use_unit_names = true);
  virtual void GetLocalistName();
  virtual int FindUnitNamedIdx(const taString& nm, bool err = true);
  virtual Unit* FindUnitNamed(const taString& nm, bool err = true);

  // --- weights and unit values (each unit in leaf order)
  virtual void Copy_Weights(const Layer* src);
  virtual void TransformWeights(const SimpleMathSpec& trans);
  virtual void AddNoiseToWeights(const Random& noise_spec);
  virtual int PruneCons(const SimpleMathSpec& pre_proc, Relation::Relations rel, float cmp_val);
  virtual bool Snapshot(const taString& variable, SimpleMathSpec& math_op, bool arg_is_snap = true);
  virtual Unit* MostActiveUnit(int& idx);
  virtual bool VarToVarCopy(const taString& dest_var, const taString& src_var);
  virtual bool VarToVal(const taString& dest_var, float val);
  // the weights from send_lay, through every projection from it; null without send_lay
  virtual DataTable* WeightsToTable(DataTable* dt, Layer* send_lay);
  // --- tables and monitors (Network_tables.cpp)
  // adds this object with variable to net_mon (nothing without one)
  virtual void MonitorVar(NetMonitor* net_mon, const taString& variable);
  // one row of variable's values, recorded through a temporary monitor; a null dt is a new
  // table "<name>_Var_<variable>" of the owning project. Null outside a network.
  virtual DataTable* VarToTable(DataTable* dt, const taString& variable);
  // the units group's ConVarsToTable (prjn: only that projection's groups)
  virtual DataTable* ConVarsToTable(DataTable* dt, const taString& var1, const taString& var2 = "",
                                    const taString& var3 = "", const taString& var4 = "",
                                    const taString& var5 = "", const taString& var6 = "",
                                    const taString& var7 = "", const taString& var8 = "",
                                    const taString& var9 = "", const taString& var10 = "",
                                    const taString& var11 = "", const taString& var12 = "",
                                    const taString& var13 = "", const taString& var14 = "",
                                    Projection* prjn = nullptr);

  // --- weights files (the layer's block is that of its units group)
  virtual bool SaveWeights_strm(std::ostream& strm, RecvCons::WtSaveFormat fmt = RecvCons::TEXT);
  virtual int LoadWeights_strm(std::istream& strm, RecvCons::WtSaveFormat fmt = RecvCons::TEXT, bool quiet = false);
  static int SkipWeights_strm(std::istream& strm, RecvCons::WtSaveFormat fmt = RecvCons::TEXT, bool quiet = false);
  virtual bool SaveWeights(const taString& fname, RecvCons::WtSaveFormat fmt = RecvCons::TEXT);
  virtual int LoadWeights(const taString& fname, RecvCons::WtSaveFormat fmt = RecvCons::TEXT, bool quiet = false);

  // --- korvex
  bool GetEnabled() const override { return !lesioned(); }
  void SetEnabled(bool value) override { SetLayerFlagState(LESIONED, !value); }
  int GetSpecialState() const;
  taString GetDesc() const override { return desc; }
  taString GetTypeDecoKey() const override { return "Layer"; }
  bool Dump_QuerySaveMember(MemberDef* md) override;
  void InitLinks() override;
  void CutLinks() override;
  void UpdateAfterMove_impl(taBase* old_owner) override;
  // a unit spec of another network (after a copy or a move into ours) is found by name in
  // our network's specs, or copied into them with a note
  void UnitSpecToOwnNet();
  void CheckThisConfig_impl(bool quiet, bool& ok) override;
  void CheckChildConfig_impl(bool quiet, bool& ok) override;

  TA_BASEFUNS(Layer, taNBase);
 public:
  void Copy_(const Layer& cp);
 protected:
  void UpdateAfterEdit_impl() override;
  // every projection into and out of the layer must be connected again
  void ClearProjected();
  // input application steps; algorithm layers add their own handling
  virtual void ApplyLayerFlags(Unit::ExtType ext_flags);
  virtual void ApplyInputData_1d(taMatrix* data, Unit::ExtType ext_flags, Random* ran, bool na_by_range);
  virtual void ApplyInputData_2d(taMatrix* data, Unit::ExtType ext_flags, Random* ran,
                                 const taVector2i& offs, bool na_by_range);
  virtual void ApplyInputData_Flat4d(taMatrix* data, Unit::ExtType ext_flags, Random* ran,
                                     const taVector2i& offs, bool na_by_range);
  virtual void ApplyInputData_Gp4d(taMatrix* data, Unit::ExtType ext_flags, Random* ran, bool na_by_range);
 private:
  void Initialize();
  void Destroy() {}
};
