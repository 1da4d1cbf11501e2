#pragma once
// Unit: one processing unit. It holds its activation state, external input and target, its
// receiving groups (one per projection into its layer), its sending groups (one per
// projection out of it) and its bias connection group. It computes nothing itself: every
// step is forwarded to the unit spec the layer assigns to all its units (a plain pointer,
// neither owned nor counted); connections are made and removed here on both sides through
// the groups. A unit sits in a Unit_Group, reaches its layer through the group and its
// network through the layer; `flat_idx` is its place in the network's flat unit table.

#include "taNBase.h"
#include "taSmartRef.h"
#include "taVector3i.h"
#include "taVector2i.h"
#include "RecvCons_List.h"
#include "SendCons_List.h"

class Network;
class Layer;
class Unit_Group;
class UnitSpec;
class Random;
class SimpleMathSpec;
class DataTable;
class NetMonitor;
class Voxel_List;

class Unit : public taNBase {
 public:
  enum UnitFlags {
    UF_NONE = 0x00,
    LESIONED = 0x01,   // no network-level processing; set only through Lesion / UnLesion
    LEARN = 0x02,      // the unit may learn (algorithms with learning conditions)
    LAYER_SET = 0x04,  // its layer spec alone sets its state (a value unit): unit passes skip it
  };
  enum ExtType {
    NO_EXTERNAL = 0x00,
    TARG = 0x01,       // value goes into targ
    EXT = 0x02,        // value goes into ext
    COMP = 0x04,       // comparison value for statistics only, goes into targ
    TARG_EXT = 0x03,
    COMP_TARG = 0x05,
    COMP_EXT = 0x06,
    COMP_TARG_EXT = 0x07,
  };

  UnitFlags flags;      // unit state flags
  ExtType ext_flag;     // kind of external input received (or-ed by ApplyInputData)
  float targ;           // target value: drives learning to produce this activation
  float ext;            // external input that drives the activation from outside
  float act;            // activation value, what the unit sends to others
  float net;            // net input received from others
  float wt_prjn;        // weight projection value
  float snap;           // snapshot value
  float tmp_calc1;      // scratch value
  RecvCons_List recv;   // receiving groups, one per receiving projection
  SendCons_List send;   // sending groups, one per sending projection
  RecvCons bias;        // bias connection group: at most one connection, from the unit to itself
  int n_recv_cons;      // total number of receiving connections (bias excluded)
  taVector3i pos;       // position relative to the owning unit group or layer
  int idx;              // index in the containing unit group
  int flat_idx;         // index in the network's flat unit table; 0 = the null unit
  Voxel_List* voxels;   // owned brain-view voxels; null until MakeVoxelsList

  // --- flags
  void SetUnitFlag(UnitFlags flg) { flags = (UnitFlags)(flags | flg); }
  void ClearUnitFlag(UnitFlags flg) { flags = (UnitFlags)(flags & ~flg); }
  bool HasUnitFlag(UnitFlags flg) const { return (flags & flg) != 0; }
  void SetUnitFlagState(UnitFlags flg, bool on) { if (on) SetUnitFlag(flg); else ClearUnitFlag(flg); }
  bool lesioned() const { return HasUnitFlag(LESIONED); }
  // the network's per-unit passes leave out lesioned units and units their layer spec sets
  bool skips_unit_calls() const { return (flags & (LESIONED | LAYER_SET)) != 0; }
  void SetLearnFlag() { SetUnitFlag(LEARN); }
  bool HasLearnFlag() const { return HasUnitFlag(LEARN); }
  void ClearLearnFlag() { ClearUnitFlag(LEARN); }
  void SetExtFlag(ExtType flg) { ext_flag = (ExtType)(ext_flag | flg); }
  void UnSetExtFlag(ExtType flg) { ext_flag = (ExtType)(ext_flag & ~flg); }
  bool HasExtFlag(int flg) const { return (ext_flag & flg) != 0; }

  virtual void Lesion();
  virtual void UnLesion();
  // the network's UpdtAfterNetMod, unless a structure update is open on the group, the
  // layer or the network (then the outermost change updates the network once)
  virtual void UpdtAfterNetModIfNecc();

  // makes the owned voxel list when there is none
  virtual void MakeVoxelsList();

  // --- place in the network
  Layer* own_lay() const;
  Network* own_net() const;
  Unit_Group* own_subgp() const;
  int UnitGpIdx() const;
  bool lay_lesioned() const;
  UnitSpec* GetUnitSpec() const { return m_unit_spec; }
  void SetUnitSpec(UnitSpec* us);

  // --- input
  virtual void ApplyInputData(float val, ExtType act_ext_flags, Random* ran = nullptr, bool na_by_range = false);
  virtual void Init_InputData();

  // --- compute steps (forwarded to the unit spec; nothing without one)
  void Init_Acts(Network* netw);
  void Init_dWt(Network* netw);
  void Init_Weights(Network* netw);
  void Init_Weights_post(Network* netw);
  void Compute_Netin(Network* netw, int thread_no = -1);
  void Send_Netin(Network* netw, int thread_no = -1);
  void Compute_SentNetin(Network* netw, float sent_netin);
  void Compute_Act(Network* netw, int thread_no = -1);
  void Compute_NetinAct(Network* netw, int thread_no = -1);
  void Compute_dWt(Network* netw, int thread_no = -1);
  void Compute_Weights(Network* netw, int thread_no = -1);
  float Compute_SSE(Network* netw, bool& has_targ);
  bool Compute_PRerr(Network* netw, float& true_pos, float& false_pos, float& false_neg, float& true_neg);

  // --- structure
  // builds the bias connection the unit spec asks for (or removes it when it asks for
  // none); true when the unit is then built, false without a unit spec
  virtual bool BuildUnits();
  virtual bool CheckBuild(bool quiet = false);
  virtual void RemoveCons();
  virtual void RecvConsPreAlloc(int no, Projection* prjn);
  virtual void SendConsPreAlloc(int no, Projection* prjn);
  virtual void SendConsAllocInc(int no, Projection* prjn);
  virtual void RecvConsAllocInc(int no, Projection* prjn);
  virtual void SendConsPostAlloc(Projection* prjn);
  virtual void RecvConsPostAlloc(Projection* prjn);
  // one connection from su; with alloc_send only counts one more on su's sending group
  virtual int ConnectFrom(Unit* su, Projection* prjn, bool alloc_send = false, bool ignore_alloc_errs = false,
                          bool set_init_wt = false, float init_wt = 0.0f);
  // ConnectFrom that refuses an existing connection from su (expensive: searches the group)
  virtual int ConnectFromCk(Unit* su, Projection* prjn, bool ignore_alloc_errs = false, bool set_init_wt = false,
                            float init_wt = 0.0f);
  // ConnectFrom(sus[i], prjn) for i = 0 .. n-1 in one pass over both sides' arrays (the
  // full projection's connect): the same connections in the same order, without the
  // per-connection lookups; returns the number made
  int ConnectFromAll(Unit* const* sus, int n, Projection* prjn);
  virtual bool DisConnectFrom(Unit* su, Projection* prjn = nullptr);
  virtual void DisConnectAll();
  virtual int CountRecvCons();
  virtual void GetLocalistName();
  // per-projection weight operations over the receiving groups: groups whose sending layer
  // is lesioned are skipped, and, with prjn given, the groups of other projections
  virtual void Copy_Weights(const Unit* src, Projection* prjn = nullptr);
  virtual void TransformWeights(const SimpleMathSpec& trans, Projection* prjn = nullptr);
  virtual void AddNoiseToWeights(const Random& noise_spec, Projection* prjn = nullptr);
  virtual int PruneCons(const SimpleMathSpec& pre_proc, Relation::Relations rel, float cmp_val,
                        Projection* prjn = nullptr);
  virtual int LesionCons(float p_lesion, bool permute = true, Projection* prjn = nullptr);
  virtual bool Snapshot(const taString& variable, SimpleMathSpec& math_op, bool arg_is_snap = true);
  // --- tables and monitors (Network_tables.cpp)
  // adds this object with variable to net_mon (nothing without one)
  virtual void MonitorVar(NetMonitor* net_mon, const taString& variable);
  // one row of variable's values, recorded through a temporary monitor; a null dt is a new
  // table "Unit_Var_<variable>" of the owning project. Null outside a network.
  virtual DataTable* VarToTable(DataTable* dt, const taString& variable);
  // every receiving group the per-projection filters visit writes its connections into one
  // table; a null dt is a new "ConVars" table of the owning project
  virtual DataTable* ConVarsToTable(DataTable* dt, const taString& var1, const taString& var2 = "",
                                    const taString& var3 = "", const taString& var4 = "",
                                    const taString& var5 = "", const taString& var6 = "",
                                    const taString& var7 = "", const taString& var8 = "",
                                    const taString& var9 = "", const taString& var10 = "",
                                    const taString& var11 = "", const taString& var12 = "",
                                    const taString& var13 = "", const taString& var14 = "",
                                    Projection* prjn = nullptr);
  virtual int GetMyLeafIndex();

  // --- weights files (WeightsFile): the bias weight and the receiving groups, all of them
  // or only prjn's when it is given (the loader is not restricted by prjn)
  virtual bool SaveWeights_strm(std::ostream& strm, Projection* prjn = nullptr,
                                RecvCons::WtSaveFormat fmt = RecvCons::TEXT);
  virtual int LoadWeights_strm(std::istream& strm, Projection* prjn = nullptr,
                               RecvCons::WtSaveFormat fmt = RecvCons::TEXT, bool quiet = false);
  static int SkipWeights_strm(std::istream& strm, RecvCons::WtSaveFormat fmt = RecvCons::TEXT, bool quiet = false);
  virtual bool SaveWeights(const taString& fname, Projection* prjn = nullptr,
                           RecvCons::WtSaveFormat fmt = RecvCons::TEXT);
  virtual int LoadWeights(const taString& fname, Projection* prjn = nullptr,
                          RecvCons::WtSaveFormat fmt = RecvCons::TEXT, bool quiet = false);
  virtual bool ChangeMyType(TypeDef* new_type);

  // the groups of prjn on this unit (receiving) and on su (sending), made when missing
  RecvCons* FindMakeRecvCons(Projection* prjn);
  SendCons* FindMakeSendCons(Projection* prjn);

  // --- positions
  void GetAbsPos(taVector3i& abs_pos);
  void GetAbsPos2d(taVector2i& abs_pos);
  void AddRelPos(taVector3i& rel);
  void AddRelPos2d(taVector2i& rel);
  void LayerLogPos(taVector2i& log_pos);
  void LayerDispPos(taVector2i& disp_pos);

  int GetIndex() const override { return idx; }
  void SetIndex(int i) override { idx = i; }
  // units keep an empty name unless one is given
  bool TakesDefaultName() const override { return false; }
  taString GetTypeDecoKey() const override { return "Unit"; }
  void InitLinks() override;
  void CutLinks() override;
  void CheckThisConfig_impl(bool quiet, bool& ok) override;
  void CheckChildConfig_impl(bool quiet, bool& ok) override;

  TA_BASEFUNS(Unit, taNBase);
 public:
  void Copy_(const Unit& cp);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  UnitSpec* m_unit_spec;   // set by the layer for all its units; not owned
  void Initialize();
  void Destroy();
};

using UnitRef = taSmartRefT<Unit>;
