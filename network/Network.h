#pragma once
// Network: the root of one neural network. It owns the spec group, the layers, the flat
// unit table `units_flat` (pointers, not ownership; entry 0 is the null unit, which is never
// computed on) and the per-thread sender net-input buffer, and it carries the counters and
// error statistics that control programs read and write. Connection groups address units
// by their index in the flat table.
//
// Build sequence: Build = CheckSpecs, BuildLayers, BuildUnits, BuildPrjns, Connect. Connect
// removes every connection, brings each layer's sending projections into line and connects
// the layers from the last to the first; every structure change ends in UpdtAfterNetMod
// (recount, rebuild the flat table). Algorithm networks change the sequence through the
// virtual steps, whose call order they rely on.

#include "taFBase.h"
#include "taSmartRef.h"
#include "taBrainAtlas.h"

class taBrainAtlas_List;
#include "BaseSpec_Group.h"
#include "UnitPtrList.h"
#include "Layer_Group.h"
#include "float_Matrix.h"
#include "PosVector2i.h"
#include "PosVector3i.h"
#include "PRerrVals.h"
#include "TimeUsed.h"
#include "UnitCallThreadMgr.h"
#include "Weights_List.h"
#include "PrjnNetin.h"
#include "Relation.h"

#include <cstdint>
#include <vector>

class Unit;
class Layer;
class ConSpec;
class ConRemover;
class UnitSpec;
class LayerSpec;
class ProjectionSpec;
class Projection;
class ProjectBase;
class ControlPanel;
class DataTable;
class NetMonitor;
class NetView;
class BrainView;
class T3Panel;
class SimpleMathSpec;
class Random;

class Network : public taFBase {
 public:
  enum NetFlags {
    NF_NONE = 0,
    SAVE_UNITS = 0x0001,         // save units with the project or other saves
    SAVE_UNITS_FORCE = 0x0002,   // internal: forces saving units while the network itself is saved
    MANUAL_POS = 0x0004,         // disables the automatic cleanup and positioning of layers
    NETIN_PER_PRJN = 0x0008,     // compute net input per projection instead of one aggregate
  };
  enum AutoBuildMode { AUTO_BUILD = 0, PROMPT_BUILD = 1, NO_BUILD = 2 };
  enum TrainMode { TEST = 0, TRAIN = 1 };
  enum WtUpdate { ON_LINE = 0, SMALL_BATCH = 1, BATCH = 2 };
  enum WtSaveFormat { TEXT = 0, BINARY = 1, NET_FMT = 2 };
  enum Usr1SaveFmt { FULL_NET = 0, JUST_WEIGHTS = 1 };
  enum DMem_SyncLevel { DMEM_SYNC_NETWORK = 0, DMEM_SYNC_LAYER = 1 };
  enum NetTextLoc { NT_BOTTOM = 0, NT_TOP_BACK = 1, NT_LEFT_BACK = 2, NT_RIGHT_BACK = 3, NT_LEFT_MID = 4,
                    NT_RIGHT_MID = 5 };

  BaseSpec_Group specs;        // the network's specs
  Layer_Group layers;          // layers or groups of layers
  Weights_List weights;        // saved weight sets (not copied with the network)
  NetFlags flags;              // network flags
  AutoBuildMode auto_build;    // whether the network is built after its project is loaded
  taString brain_atlas_name;   // saved name of the brain atlas
  taBrainAtlasRef brain_atlas; // the atlas for brain views (not saved: found again by name)
  // the process-wide atlas list (Network_Group::BrainAtlases())
  static taBrainAtlas_List* brain_atlases;
  TrainMode train_mode;        // TEST turns learning off
  WtUpdate wt_update;          // when weights are updated
  int small_batch_n;           // trials per weight update in SMALL_BATCH mode
  int small_batch_n_eff;       // small_batch_n, at least 1
  int batch;                   // counters kept by control programs
  int epoch;
  int group;
  int trial;
  int tick;
  int cycle;
  float time;                  // current time, in the algorithm's units
  taString group_name;
  taString trial_name;
  taString output_name;
  bool sse_unit_avg;           // trial sse averaged over units
  bool sse_sqrt;               // square root of the trial sse
  float sse;                   // trial sum squared error
  float sum_sse;               // epoch sum of trial sse
  float avg_sse;               // epoch average of trial sse
  float cnt_err_tol;           // a trial counts as an error when its sse exceeds this
  float cnt_err;               // epoch error count
  float pct_err;               // epoch fraction of error trials
  float pct_cor;               // epoch fraction of correct trials
  float cur_sum_sse;           // running sums during an epoch
  int avg_sse_n;
  float cur_cnt_err;
  bool compute_prerr;          // also compute precision and recall
  PRerrVals prerr;             // trial precision/recall values
  PRerrVals epc_prerr;         // epoch precision/recall values
  PRerrVals sum_prerr;         // running precision/recall counts during an epoch
  TimeUsed train_time;         // timers that control programs start and stop
  TimeUsed epoch_time;
  TimeUsed group_time;
  TimeUsed trial_time;
  TimeUsed settle_time;
  TimeUsed cycle_time;
  TimeUsed wt_sync_time;
  TimeUsed misc_time;
  UnitCallThreadMgr threads;   // runs the per-unit work, on the calling thread or on tasks
  UnitPtrList units_flat;      // flat unit table; entry 0 is null_unit
  Unit* null_unit;             // the unit at index 0 of units_flat (owned)
  float_Matrix send_netin_tmp; // per-thread sender net input: [unit][task] or [unit][prjn][task]
  DMem_SyncLevel dmem_sync_level;   // distributed-memory settings: stored and saved only
  int dmem_nprocs;
  int dmem_nprocs_actual;
  Usr1SaveFmt usr1_save_fmt;
  WtSaveFormat wt_save_fmt;    // format of weights files written with NET_FMT
  int n_units;                 // number of units of all layers
  int n_cons;                  // number of receiving connections of all layers
  // not reflected: bumped whenever the flat unit table is rebuilt or connection storage is
  // allocated or freed, so that pointers bound into units or connections can be seen stale
  int struct_gen = 0;
  // not reflected: bumped by every change that plans kept from one trial to the next read
  // besides the structure: a spec edited, a unit's, layer's or projection's spec pointer
  // set, a unit or layer lesioned or unlesioned, a layer, projection or network edited
  int state_gen = 0;
  // not reflected: the sending activation of every unit by flat index (entry 0 = 0), read by
  // the connection kernels instead of each sender's unit object. Valid only inside a pass
  // (ActFlatPass, ActFlat() non-null): filled from the units when the pass starts, and kept
  // in step by the steps of the pass that change act (Unit::Compute_NetinAct).
  std::vector<float> act_flat;
  int act_flat_depth = 0;      // open ActFlatPass scopes
  // not reflected: the receiving groups' sums of the current net-input pass, a projection at
  // a time (Compute_Netin, Compute_NetinAct and Compute_PrjnNetin fill it; empty outside)
  PrjnNetin prjn_netin;
  ConRemover* con_remover = nullptr;   // the open outermost connection remover, if any
  int max_prjns;               // largest number of receiving projections of any layer (>= 1)
  PosVector3i max_disp_size;   // largest display extent in 3-D
  PosVector2i max_disp_size2d; // largest display extent in 2-D

  ProjectBase* proj;           // the owning project, or null (not saved)
  bool old_cons_pending;       // connection blocks put off until the network has loaded
  // not reflected: set by a load that brought connections; the next Build keeps them and
  // connects only the projections the file did not bring (Connect clears it)
  bool cons_loaded = false;
  // weights as the last initialisation left them: cleared by learning and by weights that
  // came from elsewhere (the project file's units, a weights file, a weight set, another
  // network), so that a program asks before it initialises them (epoch is not saved)
  bool weights_fresh;
  // connections made (Connect, Build) since the weights were last initialised or loaded:
  // they have no weights of their own yet, and a network trained on them learns nothing
  // there. The window's run control initialises them before a training run; a script's own
  // sequence (Build, then LoadWeights) is left as it is. Not reflected.
  bool cons_need_init = false;

  // --- structure
  void Build();                // the whole build sequence
  void Connect();              // removes every connection and connects the layers last to first
  // the user's own code (projection scripts and programs) that connecting the network runs,
  // one line each
  void ConnectCode(std::vector<taString>& what);
  // after a load: connects only the projections whose connections the file did not bring
  void ConnectNotLoaded();
  virtual void CheckSpecs();
  virtual void BuildLayers();
  virtual void BuildUnits();
  virtual void BuildNullUnit();
  virtual void BuildUnits_Threads();
  virtual void BuildPrjns();
  virtual bool CheckBuild(bool quiet = false);
  virtual bool CheckConnect(bool quiet = false);
  // recount connections and rebuild the flat table after a structure change
  virtual void UpdtAfterNetMod();
  virtual void SetUnitType(TypeDef* td);
  virtual void SyncSendPrjns();
  virtual int CountRecvCons();
  // true: receiving groups own the connection values; a network whose senders own them
  // answers false
  virtual bool RecvOwnsCons() { return true; }
  // connects one pair by hand (u_from null: u_to to itself) into the receiving layer's
  // custom projection from the sending layer, making that projection when there is none
  virtual void ConnectUnits(Unit* u_to, Unit* u_from = nullptr, bool record = true, ConSpec* conspec = nullptr);
  virtual void RemoveCons();
  virtual void RemoveUnits();
  virtual void RemoveUnitGroups();
  virtual void FixPrjnIndexes();

  // --- initialisation
  virtual void Init_InputData();
  virtual void Init_Acts();
  virtual void Init_dWt();
  virtual void Init_Weights();
  virtual void Init_Weights_post();
  virtual void Init_Metrics();
  virtual void Init_Counters();
  virtual void Init_Stats();
  virtual void Init_Timers();
  virtual void Init_Sequence() {}
  // names the units of every layer that has a column of that name in the table (its last
  // row), then, with propagate_names, gives localist layers their names
  virtual bool SetUnitNamesFromDataTable(DataTable* unit_names_table, int max_unit_chars = -1,
                                         bool propagate_names = false);

  // --- network-wide weight, lesion and snapshot operations (Network_ops.cpp): each
  // non-lesioned layer in leaf order runs the layer operation of the same name; counts are
  // the layers' counts added up. Structure changes end in UpdtAfterNetMod.
  virtual void TransformWeights(const SimpleMathSpec& trans);
  virtual void AddNoiseToWeights(const Random& noise_spec);
  virtual int PruneCons(const SimpleMathSpec& pre_proc, Relation::Relations rel, float cmp_val);
  virtual int ProbAddCons(float p_add_con, float init_wt = 0.0f);
  virtual int LesionCons(float p_lesion, bool permute = true);
  virtual int LesionUnits(float p_lesion, bool permute = true);
  virtual void UnLesionUnits();
  // layers paired in leaf order up to the shorter list; pairs with a lesioned layer skipped
  virtual void Copy_Weights(const Network* src);
  virtual bool VarToVal(const taString& dest_var, float val);   // always true
  virtual bool VarToVarCopy(const taString& dest_var, const taString& src_var);   // always true
  // every unit's snap from variable (empty: the one the network view shows)
  virtual bool Snapshot(const taString& variable, SimpleMathSpec& math_op, bool arg_is_snap = true);
  virtual bool SnapVar();
  virtual bool SnapAnd();
  virtual bool SnapOr();
  virtual bool SnapThresh(float thresh_val);
  // leaves in wt_prjn of every reached unit how strongly it connects to un through chains
  // of strong weights: backwards through receiving groups, forwards (swt) through sending
  virtual void ProjectUnitWeights(Unit* un, int top_k_un = 5, int top_k_gp = 1, bool swt = false,
                                  bool zero_sub_hiddens = false);

  // --- network view (bodies in Network_ops.cpp): answered by the view module once it
  // registers the hooks; without a view there is no viewed variable and no source unit
  virtual taString GetViewVar();
  virtual Unit* GetViewSrcU();
  static taString (*view_var_hook)(Network* net);
  static Unit* (*view_src_u_hook)(Network* net);

  // --- tables and monitors (Network_tables.cpp)
  // adds this object with variable to net_mon (nothing without one)
  virtual void MonitorVar(NetMonitor* net_mon, const taString& variable);
  // one row of variable's values over the network, through a temporary monitor; a null dt
  // is a new table "<name>_Var_<variable>" of the owning project
  virtual DataTable* VarToTable(DataTable* dt, const taString& variable);
  // for every live monitor of this network, only inside a project: drop the monitors'
  // bound pointers, respectively rescan them and update their tables' columns
  virtual void RemoveMonitors();
  virtual void UpdateMonitors();
  // one row per connection of every layer that is not lesioned; a null dt is a new
  // "ConVars" table of the owning project
  virtual DataTable* ConVarsToTable(DataTable* dt, const taString& var1, const taString& var2 = "",
                                    const taString& var3 = "", const taString& var4 = "",
                                    const taString& var5 = "", const taString& var6 = "",
                                    const taString& var7 = "", const taString& var8 = "",
                                    const taString& var9 = "", const taString& var10 = "",
                                    const taString& var11 = "", const taString& var12 = "",
                                    const taString& var13 = "", const taString& var14 = "");
  // --- structure tables and view settings (Network_struct.cpp)
  // one row per layer: group, name, type, sizes, unit groups, projection names (and specs)
  virtual DataTable* NetStructToTable(DataTable* dt = nullptr, bool list_specs = false);
  // rebuilds layers, layer groups, sizes and receiving projections from such a table: layers
  // and projections the table does not name are removed
  virtual void NetStructFmTable(DataTable* dt);
  virtual DataTable* NetPrjnsToTable(DataTable* dt = nullptr);   // one row per projection
  virtual void SetUnitNames(bool force_use_unit_names = false);
  virtual void GetUnitNames(bool force_use_unit_names = true);
  virtual void GetLocalistName();
  virtual DataTable* WeightsToTable(DataTable* dt, Layer* recv_lay, Layer* send_lay);
  // one user-data flag per VIEW member (true when missing): which members the view shows
  virtual void NetTextUserData();
  // adds the VIEW members (counters, statistics) to ctrl_panel, last to first, skipping
  // those whose user-data flag is off; a new panel in the project when ctrl_panel is null
  // (null after "cannot find project" outside one); extra_label is not used
  virtual ControlPanel* NetControlPanel(ControlPanel* ctrl_panel = nullptr, const taString& extra_label = "",
                                        const taString& sub_gp_nm = "");
  // view openers: the GUI library's network view answers them (view_hooks); without it
  // there is no view, so these find and make nothing
  virtual NetView* NewView(T3Panel* fr = nullptr);
  virtual NetView* FindMakeView(T3Panel* fr = nullptr);
  virtual NetView* FindView();
  virtual bool SetViewVar(const taString& view_var);
  virtual bool SetViewSrcU(Unit* src_u);
  virtual void PlaceNetText(NetTextLoc net_text_loc, float scale = 1.0f);
  virtual void HistMovie(int x_size = 640, int y_size = 480, const taString& fname_stub = "movie_img_");
  // assigns the atlas voxels to the layers' units, then opens a brain view (null without
  // the GUI library, or when none was made)
  virtual BrainView* NewBrainView(T3Panel* fr = nullptr);
  virtual void AssignVoxels();
  // the network's views show the current values (and record them in their history)
  void UpdateAllViews() override;
  struct ViewHooks {
    NetView* (*new_view)(Network* net, T3Panel* fr) = nullptr;
    NetView* (*find_view)(Network* net) = nullptr;
    void (*refresh)(NetView* nv) = nullptr;   // InitDisplay + UpdateDisplay, tab brought forward
    void (*select_var)(NetView* nv, const taString& var) = nullptr;
    void (*set_src)(NetView* nv, Unit* u) = nullptr;
    void (*hist_movie)(NetView* nv, int x, int y, const taString& stub) = nullptr;
    void (*place_net_text)(NetView* nv, int loc, float scale) = nullptr;
    BrainView* (*new_brain_view)(Network* net, T3Panel* fr) = nullptr;
  };
  static ViewHooks view_hooks;

  // --- weights files and saved weight sets (NET_FMT: the format in wt_save_fmt)
  virtual bool SaveWeights_strm(std::ostream& strm, WtSaveFormat fmt = NET_FMT);
  // false when the stream could not be read through; the format comes from the file
  virtual bool LoadWeights_strm(std::istream& strm, bool quiet = false);
  virtual bool SaveWeights(const taString& fname, WtSaveFormat fmt = NET_FMT);
  virtual bool LoadWeights(const taString& fname, bool quiet = false);
  virtual void SaveToWeights(Weights* wts);   // null: a new set in weights
  virtual bool LoadFmWeights(Weights* wts, bool quiet = false);
  virtual void SaveToFirstWeights();
  virtual bool LoadFmFirstWeights();

  // --- compute steps: each per-unit step runs one unit method through threads
  virtual void Compute_Netin();
  virtual void Send_Netin();
  virtual void Compute_Act();
  virtual void Compute_NetinAct();
  virtual void Compute_dWt();
  // whether weights are due for an update after trial_no completed trials
  virtual bool Compute_Weights_Test(int trial_no);
  void Compute_Weights() { weights_fresh = false; Compute_Weights_impl(); }
  virtual void Compute_Weights_impl();

  // --- statistics
  virtual void Compute_SSE(bool unit_avg = false, bool sqrt = false);
  virtual void Compute_PRerr();
  virtual void Compute_TrialStats();
  virtual void Compute_EpochSSE();
  virtual void Compute_EpochPRerr();
  virtual void Compute_EpochStats();

  // distributed memory is not supported: these do nothing
  virtual void DMem_ShareTrialData(DataTable* dt, int n_rows = 1) {}
  virtual void DMemTrialBarrier() {}
  virtual void DMem_SyncNRecvCons() {}
  virtual void DMem_DistributeUnits() {}

  // --- construction and spec management (Network_construct.cpp). The find-or-make calls
  // tell through nw_itm whether they made something; callers without one get nw_itm_def_arg.
  static bool nw_itm_def_arg;
  virtual Layer* NewLayer();
  // layout: cleanup does nothing with MANUAL_POS; the grid layouts run regardless
  virtual void LayerZPos_Unitize();
  virtual void LayerPos_Cleanup();
  virtual void LayerPos_GridLayout_2d(int x_space = 2, int y_space = 3, int gp_grid_x = -1, int lay_grid_x = -1);
  virtual void LayerPos_GridLayout_3d(int x_space = 2, int y_space = 3, int z_size = 3, int gp_grid_x = -1,
                                      int lay_grid_x = -1);
  virtual void Compute_LayerDistances();
  virtual void Compute_PrjnDirections();
  // spec updates visit every layer, lesioned ones included; replacements only the others
  virtual bool UpdateUnitSpecs(bool force = false);
  virtual bool UpdateConSpecs(bool force = false);
  virtual bool UpdateAllSpecs(bool force = false);
  virtual void ReplaceSpecs(BaseSpec* old_sp, BaseSpec* new_sp);
  virtual void ReplaceSpecs_Gp(const BaseSpec_Group& old_spg, BaseSpec_Group& new_spg);
  virtual int ReplaceUnitSpec(UnitSpec* old_sp, UnitSpec* new_sp);
  virtual int ReplaceConSpec(ConSpec* old_sp, ConSpec* new_sp);
  virtual int ReplacePrjnSpec(ProjectionSpec* old_sp, ProjectionSpec* new_sp);
  virtual int ReplaceLayerSpec(LayerSpec* old_sp, LayerSpec* new_sp);
  virtual BaseSpec_Group* FindMakeSpecGp(const taString& nm, bool& nw_itm = nw_itm_def_arg);
  virtual BaseSpec* FindMakeSpec(const taString& nm, TypeDef* td, bool& nw_itm = nw_itm_def_arg);
  virtual BaseSpec* FindSpecName(const taString& nm);
  virtual BaseSpec* FindSpecType(TypeDef* td);
  virtual Layer* FindMakeLayer(const taString& nm, TypeDef* td = nullptr, bool& nw_itm = nw_itm_def_arg,
                               const taString& alt_nm = taString());
  virtual Layer_Group* FindMakeLayerGroup(const taString& nm, TypeDef* td = nullptr, bool& nw_itm = nw_itm_def_arg,
                                          const taString& alt_nm = taString());
  virtual Layer* FindLayer(const taString& nm);
  // a projection into recv from send: an existing one from send is given other specs
  virtual Projection* FindMakePrjn(Layer* recv, Layer* send, ProjectionSpec* ps = nullptr, ConSpec* cs = nullptr,
                                   bool& nw_itm = nw_itm_def_arg);
  // like FindMakePrjn, but existing projections are never changed: a new one is added
  virtual Projection* FindMakePrjnAdd(Layer* recv, Layer* send, ProjectionSpec* ps = nullptr,
                                      ConSpec* cs = nullptr, bool& nw_itm = nw_itm_def_arg);
  virtual Projection* FindMakeSelfPrjn(Layer* recv, ProjectionSpec* ps = nullptr, ConSpec* cs = nullptr,
                                       bool& nw_itm = nw_itm_def_arg);
  virtual Projection* FindMakeSelfPrjnAdd(Layer* recv, ProjectionSpec* ps = nullptr, ConSpec* cs = nullptr,
                                          bool& nw_itm = nw_itm_def_arg);
  // removes the last matching projection of recv from send
  virtual bool RemovePrjn(Layer* recv, Layer* send, ProjectionSpec* ps = nullptr, ConSpec* cs = nullptr);
  // top level of layers only
  virtual bool RemoveLayer(const taString& nm);
  virtual void UpdateMaxDispSize();
  virtual void SetProjectionDefaultTypes(Projection* prjn);
  // script form: the two groups by pointer (a null one does nothing)
  void ReplaceSpecs_Gp_Script(BaseSpec_Group* old_spg, BaseSpec_Group* new_spg) {
    if (old_spg && new_spg) ReplaceSpecs_Gp(*old_spg, *new_spg);
  }

  Unit* UnFmIdx(int idx) const { return units_flat.FastEl(idx); }
  // act_flat while a pass has it filled, else null (kernels then read the units)
  const float* ActFlat() const {
    return act_flat_depth > 0 && (int)act_flat.size() == units_flat.size ? act_flat.data() : nullptr;
  }
  // copies every unit's act into act_flat
  void FillActFlat();
  // projection-level net input (PrjnNetin) of every layer (lay null) or of one: summed now
  // from act_flat (inside an ActFlatPass) and taken by the con specs' Compute_Netin until
  // Clear_PrjnNetin. A feed-forward pass computes each layer's just before running its units,
  // with act_changing set.
  void Compute_PrjnNetin(Layer* lay = nullptr, bool act_changing = false) { prjn_netin.Compute(this, lay, act_changing); }
  void Clear_PrjnNetin() { prjn_netin.Clear(); }
  Unit* UnFmIdx_Safe(int idx) const { return idx >= 0 ? units_flat.SafeEl(idx) : nullptr; }
  void SetNetFlag(NetFlags f) { flags = (NetFlags)(flags | f); }
  void ClearNetFlag(NetFlags f) { flags = (NetFlags)(flags & ~f); }
  bool HasNetFlag(NetFlags f) const { return (flags & f) != 0; }
  void SetNetFlagState(NetFlags f, bool on) { if (on) SetNetFlag(f); else ClearNetFlag(f); }
  bool NetinPerPrjn() const { return HasNetFlag(NETIN_PER_PRJN); }

  // number of thread tasks the per-thread buffer has rows for
  virtual int NThreadTasks() const { return threads.tasks.size; }

  virtual bool ChangeMyType(TypeDef* new_type);
  // records an undo step of this whole network, its units and connection values included,
  // in the history of its project (false without one): for operations that remove or
  // rebuild units, whose undo must bring back units that fit the layers
  bool SaveUndoNet(const taString& action);
  // saving the network on its own always writes its units
  bool Save_strm(std::ostream& strm) override;
  // a trained network whose units stay out of the file warns that its weights will be lost
  int Dump_Save_Value(std::ostream& strm, int indent) override;
  // trained (epoch > 0) while a save of its project leaves some layer's units out
  bool TrainedUnitsUnsaved();
  // in an undo record: written only when the change concerns this network (see .cpp)
  int Dump_Save_impl(std::ostream& strm, taBase* par, int indent) override;
  // an undo record of this network holds its units (and connection values): the change
  // touched them (a unit, a unit group, or the structure of the layers or of the network's list)
  bool UndoSavesUnits() const;
  // after loading (Network_dump.cpp): connection blocks put off while loading are read into
  // the network as connected anew; then the unit counts and the flat table are rebuilt and
  // the units get their specs, so a loaded network runs without a Build. An undo load that
  // changed none of what those were made for (see UndoKeptStructure) keeps them.
  void Dump_Load_post() override;
  // units loaded by any load so far (Unit's edit update): an undo load that brought units
  // rebuilds what they hang in
  static inline long unit_loads = 0;

  taString GetTypeDecoKey() const override { return "Network"; }
  void InitLinks() override;
  void CutLinks() override;
  void CheckThisConfig_impl(bool quiet, bool& rval) override;
  void CheckChildConfig_impl(bool quiet, bool& rval) override;

  TA_BASEFUNS(Network, taFBase);
 public:
  void Copy_(const Network& cp);
 protected:
  void UpdateAfterEdit_impl() override;
  // after a copy: spec pointers, sending layers and connection groups point into this
  // network instead of the source; then the usual post-copy steps
  virtual void UpdatePointersAfterCopy_impl(const Network& cp);
 private:
  // what an undo load may leave as it is, as it stood when the network was last saved for
  // undo (the redo record, just before the load): the layers' units, geometry and specs,
  // the projections' specs and types, the thread rows, and the counts the record overwrites
  struct UndoStructSnap {
    bool valid = false;
    int gen = 0;
    long unit_loads = 0;
    int n_units = 0, n_cons = 0, max_prjns = 1;
    std::vector<intptr_t> sig;
  };
  UndoStructSnap undo_snap_;
  void StructSig(std::vector<intptr_t>& sig);
  void TakeUndoSnap();
  bool UndoKeptStructure();
  // notes what an undo record that leaves the units out relies on (see Network_dump.cpp)
  void NoteUndoKept();
  void Initialize();
  void Destroy();
};

using NetworkRef = taSmartRefT<Network>;
