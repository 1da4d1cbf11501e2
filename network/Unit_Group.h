#pragma once
// Unit_Group: the group that owns a layer's units. Every layer has one in `units`; a layer
// with real unit groups holds one sub-group per unit group inside it. It handles structure
// (lookup by coordinates, positions, lesioning, moving unit values in and out), not
// computation. Every operation visits the leaves in leaf order.

#include "taGroup.h"
#include "taSmartRef.h"
#include "Unit.h"
#include "taVector2i.h"
#include "taVector3i.h"
#include "PosVector3i.h"
#include "float_Array.h"
#include "float_Matrix.h"

class Layer;
class Projection;
class MemberDef;
class DataTable;
class NetMonitor;

class Unit_Group : public taGroup<Unit> {
 public:
  Layer* own_lay;        // the layer that owns the group, directly or through an enclosing group
  PosVector3i pos;       // position relative to the enclosing group or layer (structural coordinates)
  taString gp_label;     // copied with the group; nothing in the network core reads it
  int idx;               // index of the group within its owner

  int GetIndex() const override { return idx; }
  void SetIndex(int i) override { idx = i; }

  // direct element at unit coordinates within the group; null outside un_geom
  Unit* UnitAtCoord(int x, int y);
  Unit* UnitAtCoord(const taVector2i& coord) { return UnitAtCoord(coord.x, coord.y); }
  // logical position among the layer's unit groups
  taVector2i GpLogPos();
  void GetAbsPos(taVector3i& abs_pos) { abs_pos = pos; AddRelPos(abs_pos); }
  void GetAbsPos2d(taVector2i& abs_pos) { abs_pos.x = pos.x; abs_pos.y = pos.y; AddRelPos2d(abs_pos); }
  // adds the offsets of the enclosing groups and the layer
  void AddRelPos(taVector3i& rel);
  void AddRelPos2d(taVector2i& rel);

  // leaf index within the layer's units of this group's first leaf, from the real sizes of
  // the groups before it (groups need not hold equal numbers of units)
  int LeafIndexBase() const;

  // --- weights and connections, passed on to every leaf unit with no projection filter
  // (a unit still skips groups whose sending layer is lesioned)
  // leaves paired in leaf order until either group runs out; each copies its partner's
  virtual void Copy_Weights(const Unit_Group* src);
  virtual void TransformWeights(const SimpleMathSpec& trans);
  virtual void AddNoiseToWeights(const Random& noise_spec);
  // the number of connections removed, over all leaves
  virtual int PruneCons(const SimpleMathSpec& pre_proc, Relation::Relations rel, float cmp_val);
  virtual int LesionCons(float p_lesion, bool permute = true);

  virtual int LesionUnits(float p_lesion, bool permute = true);
  virtual void UnLesionUnits();
  virtual void UpdtAfterNetModIfNecc();
  virtual bool UnitValuesToArray(float_Array& ary, const taString& variable);
  virtual bool UnitValuesToMatrix(float_Matrix& mat, const taString& variable);
  virtual bool UnitValuesFromArray(float_Array& ary, const taString& variable);
  virtual bool UnitValuesFromMatrix(float_Matrix& mat, const taString& variable);
  virtual bool VarToVarCopy(const taString& dest_var, const taString& src_var);
  virtual bool VarToVal(const taString& dest_var, float val);
  virtual Unit* MostActiveUnit(int& idx);
  // --- tables and monitors (Network_tables.cpp)
  // adds this object with variable to net_mon (nothing without one)
  virtual void MonitorVar(NetMonitor* net_mon, const taString& variable);
  // one row of variable's values, recorded through a temporary monitor; a null dt is a new
  // table "<name>_Var_<variable>" of the owning project. Null outside a network.
  virtual DataTable* VarToTable(DataTable* dt, const taString& variable);
  // every leaf unit's ConVarsToTable into one table
  virtual DataTable* ConVarsToTable(DataTable* dt, const taString& var1, const taString& var2 = "",
                                    const taString& var3 = "", const taString& var4 = "",
                                    const taString& var5 = "", const taString& var6 = "",
                                    const taString& var7 = "", const taString& var8 = "",
                                    const taString& var9 = "", const taString& var10 = "",
                                    const taString& var11 = "", const taString& var12 = "",
                                    const taString& var13 = "", const taString& var14 = "",
                                    Projection* prjn = nullptr);

  // --- weights files (WeightsFile): one unit block per leaf, by layer leaf index
  virtual bool SaveWeights_strm(std::ostream& strm, RecvCons::WtSaveFormat fmt = RecvCons::TEXT);
  virtual int LoadWeights_strm(std::istream& strm, RecvCons::WtSaveFormat fmt = RecvCons::TEXT, bool quiet = false);
  static int SkipWeights_strm(std::istream& strm, RecvCons::WtSaveFormat fmt = RecvCons::TEXT, bool quiet = false);
  virtual bool SaveWeights(const taString& fname, RecvCons::WtSaveFormat fmt = RecvCons::TEXT);
  virtual int LoadWeights(const taString& fname, RecvCons::WtSaveFormat fmt = RecvCons::TEXT, bool quiet = false);


  bool Dump_QuerySaveChildren() override;
  taString GetTypeDecoKey() const override { return "Unit"; }
  void InitLinks() override;
  void CutLinks() override;

  TA_BASEFUNS(Unit_Group, taGroup<Unit>);
 public:
  void Copy_(const Unit_Group& cp);
 protected:
  // the float member of the element type named variable, or null after a warning
  MemberDef* FindUnitFloatVar(const taString& variable, const char* fun) const;
 private:
  void Initialize();
  void Destroy() {}
};
