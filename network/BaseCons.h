#pragma once
// BaseCons: one unit's connections for one projection -- the common base of RecvCons and
// SendCons. A connection is not an object but one slot in plain arrays: an owning group
// keeps one float array per variable of its connection type (structure of arrays, so spec
// kernels walk contiguous floats); a pointing group keeps, per connection, the index of
// that connection in the owning group on the other unit. Every group keeps the flat index
// of the unit at the other end of each connection.
//
// Room is allocated once, exactly, zero-filled (AllocCons, or a counting pass with
// ConnectAllocInc followed by AllocConsFmSize); adding appends into it and nothing grows.
// The owning groups of one projection can share one block (AllocConsBlock, PackBlock): each
// variable's rows of all groups one after another, so a pass over the projection streams one
// array per variable. A pointing group whose connections go to one contiguous run of units,
// all at the same index of their owners (every pointing group of a full projection), keeps no
// per-connection arrays at all: its unit indices are read from a shared ascending array and
// its owner index is one number. The first change that breaks the run gives it arrays.
// Invariant: for a connection at index i of the owning group of unit A and index k of the
// pointing group of unit B, ptr.cons_idx[k] == i, ptr.unit_flat_idx[k] == A.flat_idx and
// own.unit_flat_idx[i] == B.flat_idx.

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <vector>

#include "taOBase.h"
#include "Relation.h"

class Unit;
class Network;
class Projection;
class ConSpec;
class RecvCons;
class SendCons;
class Layer;
class SimpleMathSpec;
class Random;
class DataTable;
class NetMonitor;
class float_Array;
class float_Matrix;

class BaseCons : public taOBase {
 public:
  // following use base_flags so have high values to avoid conflicts
  enum BaseConsFlags {
    OWN_CONS = 0x1000000,    // this guy owns the connections -- else gets links to others
    RECV_CONS = 0x2000000,   // we are a recv con group -- else a send con group
  };
  // Connection variables -- must align with Connection obj
  enum ConVars {
    WT = 0,    // the synaptic weight of connection
    DWT = 1,   // change in synaptic weight as computed by learning mechanism
  };
  // must be coordinated with the Network enum
  enum WtSaveFormat { TEXT = 0, BINARY = 1 };

  int size;              // number of connections currently active
  int alloc_size;        // allocated room: a hard limit set by AllocCons
  TypeDef* con_type;     // type of connection object currently allocated
  Projection* prjn;      // the projection which created these connections
  int other_idx;         // index of the matching group in the other unit's list

  // Target of the safe accessors when an access fails. It is per thread and set to 0 on
  // every failed access, so a write through a failed accessor cannot leak into a later read
  // nor race with another thread.
  static thread_local float null_rval;

  // --- flags
  bool OwnCons() const { return HasBaseFlag(OWN_CONS); }
  bool PtrCons() const { return !HasBaseFlag(OWN_CONS); }
  bool IsRecv() const { return HasBaseFlag(RECV_CONS); }
  bool IsSend() const { return !HasBaseFlag(RECV_CONS); }
  int NConVars() const { return n_con_vars_; }   // value arrays allocated (owning group)

  // --- fast accessors: no range checks, callers guarantee 0 <= idx < size
  bool InRange(int idx) const { return idx >= 0 && idx < size; }
  float* OwnCnVar(int var_no) const { return cons_vals_[var_no]; }
  float& OwnCn(int idx, int var_no) const { return cons_vals_[var_no][idx]; }
  // the other units' flat indices: read here, written only through SetUn and the connect
  // and remove calls, which keep ContigUnStart current
  int UnIdx(int idx) const { return unit_flat_idx_[idx]; }
  const int* UnIdxArray() const { return unit_flat_idx_; }
  // flat index of the first other unit when they are one contiguous run in connection order
  // (unit i at UnIdx(0) + i, as in full projections), so kernels can read the flat arrays
  // densely; -1 otherwise. Cached: a group only changes through its own calls.
  int ContigUnStart() const {
    if (contig_n_ != size) {
      contig_st_ = ContigStart_();
      contig_n_ = size;
    }
    return contig_st_;
  }
  int PtrCnIdx(int idx) const { return run_ ? run_cidx_ : cons_idx_[idx]; }
  // a pointing group in the run form: no arrays, unit i is UnIdx(0) + i, owner index PtrCnIdx(0)
  bool IsRun() const { return run_; }
  Unit* Un(int idx, Network* net) const;
  Unit* UnFmLst(int idx, Unit** flat_units) const { return flat_units[unit_flat_idx_[idx]]; }
  BaseCons* UnCons(int idx, Network* net) const;
  BaseCons* SafeUnCons(int idx, Network* net) const;
  float& PtrCn(int idx, int var_no, Network* net) const {
    return UnCons(idx, net)->OwnCn(PtrCnIdx(idx), var_no);
  }
  float& Cn(int idx, int var_no, Network* net) const {
    return OwnCons() ? OwnCn(idx, var_no) : PtrCn(idx, var_no, net);
  }
  // checked: follows pointing groups to the owner; null_rval (reset to 0) when unreachable
  float& SafeFastCn(int idx, int var_no, Network* net) const;
  // the owning group that holds connection idx's values, idx set to the index there; null
  // when unreachable (SafeFastCn's walk)
  const BaseCons* ValueOwner(int& idx, Network* net) const;
  // the script forms of OwnCn, UnIdx and PtrCnIdx: a script's index is outside input, so these
  // check it (reported, 0 or -1 when out of range or not owned) where the fast forms do not
  float OwnCnChecked(int idx, int var_no) const;
  int UnIdxChecked(int idx) const;
  int PtrCnIdxChecked(int idx) const;
  bool SetUn(int idx, Unit* un);
  // the other units were renumbered by d places in the flat table (their layer moved)
  void ShiftUnIdx(int d);

  // --- spec pointer (not reference counted)
  ConSpec* GetConSpec() const { return con_spec_ptr_; }
  void SetConSpec(ConSpec* cs) { con_spec_ptr_ = cs; }

  // --- structure
  virtual int ConnectUnits(Unit* our_un, Unit* oth_un, BaseCons* oth_cons, bool ignore_alloc_errs = false,
                           bool set_init_wt = false, float init_wt = 0.0f);
  virtual int ConnectUnOwnCn(Unit* un, bool ignore_alloc_errs = false, bool allow_null_unit = false);
  virtual bool ConnectUnPtrCn(Unit* un, int con_idx, bool ignore_alloc_errs = false);
  // ConnectUnits(our unit, oth[i], oth_cons[i]) for i = 0 .. n-1 while both sides have room,
  // straight into the arrays, the units named by flat index (0: none) so that no unit object
  // is read; returns how many were made (the caller connects the rest one by one, which
  // reports a full group)
  int ConnectFlatBulk(int my_fi, const int* oth_fi, BaseCons* const* oth_cons, int n);
  // every pair of a full projection at once: owning group g gets the units ptr_fi[0 ..
  // n_ptr-1] in order, pointing group k the units own_fi[0 .. n_own-1] in order, each at
  // index k of its owner -- what connecting owner by owner in order makes. Only for empty
  // groups of the right kinds with room and units in the network; false (nothing made) else.
  static bool ConnectAllPairs(BaseCons* const* own, const int* own_fi, int n_own, BaseCons* const* ptr,
                              const int* ptr_fi, int n_ptr);
  virtual void ConnectAllocInc(int inc_n = 1) { size += inc_n; }
  virtual void AllocConsFmSize() { AllocCons(size); }
  virtual bool SetConType(TypeDef* cn_tp);
  virtual void AllocCons(int n);
  virtual void FreeCons();
  // AllocCons(sizes[g]) for each of n groups (of one projection, one side); owning groups of
  // one connection type get their arrays from one shared zero-filled block. A group already
  // allocated at its size keeps its connections, as with AllocCons.
  static void AllocConsBlock(BaseCons* const* gs, const int* sizes, int n);
  // moves the arrays of n owning groups (of one projection, one side) into one shared block,
  // connections and values kept; nothing when they already share one
  static void PackBlock(BaseCons* const* gs, int n);
  // whether the value arrays come from a block shared with other groups
  bool InBlock() const { return !vals_own_; }
  // tells net (else the owning network) that bound value addresses are stale
  void BumpStructGen(Network* net);
  virtual bool CopyCons(const BaseCons& cp);
  // CopyCons for programs: refused with an error when cp lies in another network or belongs to
  // a projection between other layers, or on the other side -- the copied unit indices would
  // name the wrong units (a copy of a whole network copies through CopyCons itself)
  bool CopyConsChecked(const BaseCons& cp);
  virtual bool RemoveConIdx(int i, Unit* myun, Network* net);
  virtual bool RemoveConUn(Unit* un, Unit* myun, Network* net);
  virtual void RemoveAll() { FreeCons(); }
  virtual void Reset() { FreeCons(); }
  virtual int FindConFromIdx(Unit* un) const;
  virtual int FindConFromNameIdx(const taString& unit_nm, Network* net) const;
  virtual SendCons* GetPrjnSendCons(Unit* su) const;
  virtual RecvCons* GetPrjnRecvCons(Unit* ru) const;
  virtual bool ChangeMyType(TypeDef* new_type);
  virtual void Init_Weights_post(Unit* ru, Network* net);

  // --- whole-group weight operations (pointing groups reach the owners' values)
  virtual void TransformWeights(const SimpleMathSpec& trans);
  virtual void AddNoiseToWeights(const Random& noise_spec);
  // un holds this group; both sides of each removed connection go, through the unit
  virtual int PruneCons(Unit* un, const SimpleMathSpec& pre_proc, Relation::Relations rel, float cmp_val);
  virtual int LesionCons(Unit* un, float p_lesion, bool permute = true);
  virtual void Copy_Weights(const BaseCons* src, Network* net);

  // --- checked access for programs and menus (BaseCons_values.cpp). Range and name errors
  // are reported; a pointing group reaches the owner through the holding unit's network and
  // fails silently without one. Failures give null_rval, false or null.
  float& SafeCn(int idx, int var_no) const;
  float& SafeCnName(int idx, const taString& var_nm) const;
  Unit* SafeUn(int idx) const;
  bool SetCnVal(float val, int idx, int var_no);
  bool SetCnValName(float val, int idx, const taString& var_nm);
  // one float variable of every connection, in connection order; the From forms then let
  // the spec recompute what follows from the values (Init_Weights_post)
  virtual bool ConValuesToArray(float_Array& ary, const taString& variable);
  virtual bool ConValuesToMatrix(float_Matrix& mat, const taString& variable);
  virtual bool ConValuesFromArray(float_Array& ary, const taString& variable);
  virtual bool ConValuesFromMatrix(float_Matrix& mat, const taString& variable);
  // script forms: scripts pass objects by pointer (null refuses)
  bool ConValuesToArray_Script(float_Array* ary, const taString& variable);
  bool ConValuesToMatrix_Script(float_Matrix* mat, const taString& variable);
  bool ConValuesFromArray_Script(float_Array* ary, const taString& variable);
  bool ConValuesFromMatrix_Script(float_Matrix* mat, const taString& variable);
  void TransformWeights_Script(SimpleMathSpec* trans);
  void AddNoiseToWeights_Script(Random* noise_spec);
  int PruneCons_Script(Unit* un, SimpleMathSpec* pre_proc, Relation::Relations rel, float cmp_val);

  // --- tables and monitors (Network_tables.cpp)
  // adds this object with variable to net_mon (nothing without one)
  virtual void MonitorVar(NetMonitor* net_mon, const taString& variable);
  // one row per connection, one float column per non-empty name: a connection variable,
  // "r."/"s." and a member of the receiving/sending unit, "r.bias."/"s.bias." and a
  // variable of that unit's bias connection. ru holds this group; null when ru is null or
  // the group is empty. A null dt is a new "ConVars" table of the owning project.
  virtual DataTable* ConVarsToTable(DataTable* dt, Unit* ru, Network* net, const taString& var1,
                                    const taString& var2 = "", const taString& var3 = "",
                                    const taString& var4 = "", const taString& var5 = "",
                                    const taString& var6 = "", const taString& var7 = "",
                                    const taString& var8 = "", const taString& var9 = "",
                                    const taString& var10 = "", const taString& var11 = "",
                                    const taString& var12 = "", const taString& var13 = "",
                                    const taString& var14 = "");

  // --- weights files (format, readers and writers: WeightsFile); ru holds this group.
  // Loaders return a taMisc::ReadTagStatus (TAG_END when the block was read through); the
  // file forms return 0 when the file cannot be opened.
  virtual bool SaveWeights_strm(std::ostream& strm, Unit* ru, Network* net, WtSaveFormat fmt = TEXT);
  virtual int LoadWeights_strm(std::istream& strm, Unit* ru, Network* net, WtSaveFormat fmt = TEXT,
                               bool quiet = false);
  static int SkipWeights_strm(std::istream& strm, WtSaveFormat fmt = TEXT, bool quiet = false);
  virtual bool SaveWeights(const taString& fname, Unit* ru, Network* net, WtSaveFormat fmt = TEXT);
  virtual int LoadWeights(const taString& fname, Unit* ru, Network* net, WtSaveFormat fmt = TEXT, bool quiet = false);
  static int LoadWeights_StartTag(std::istream& strm, const taString& tag, taString& val, bool quiet);
  static int LoadWeights_EndTag(std::istream& strm, const taString& trg_tag, taString& cur_tag, int& stat,
                                bool quiet);

  // --- project dump (BaseCons_dump.cpp): after the members, every group writes its size
  // item "{ [size] };" (the room it needs on loading), a receiving group then its connection
  // block "{ con_alloc = n; units = {...}; <var> = {...}; ... };"
  int Dump_Save_Value(std::ostream& strm, int indent) override;
  // the size item: frees the connections and allocates room for the saved size
  int Dump_Load_Value(std::istream& strm) override;
  virtual int Dump_Save_Cons(std::ostream& strm, int indent);
  virtual int Dump_Save_PathR(std::ostream& strm, taBase* par, int indent);
  // reads a connection block; 1 when read, 0 after a reported error, -1 at the end of the
  // stream. old_2nd_load: the connections exist and values go to them by sending unit.
  virtual int Dump_Load_Cons(std::istream& strm, bool old_2nd_load);

  static RecvCons* FindRecipRecvCon(int& con_idx, Unit* su, Unit* ru, Layer* ru_lay);
  static SendCons* FindRecipSendCon(int& con_idx, Unit* ru, Unit* su, Layer* su_lay);

  taString GetTypeDecoKey() const override { return "Connection"; }
  void CutLinks() override;
  void CheckThisConfig_impl(bool quiet, bool& ok) override;

 protected:
  // the size item of Dump_Load_Value: -1 at the end of the stream, 0 after a reported error,
  // 2 when read, 1 when the stream holds another block (left unread at its '{')
  int Dump_Load_SizeItem(std::istream& strm);
  // Dump_Load_Cons on the block's text in memory; used: the characters it took
  int Dump_Load_ConsText(const char* text, size_t len, size_t& used, bool old_2nd_load);
  // the connections a receiving block lists, from the sending units sus (saved positions at)
  // into slot, the owner of each one made and its index there into dst (when given); false
  // when the block is refused (a sending group index that does not fit)
  bool ConnectLoaded(Unit* ru, const std::vector<Unit*>& sus, const std::vector<int>& at, std::vector<int>& slot,
                     std::pair<const BaseCons*, int>* dst);
  void RefuseLoaded(std::vector<int>& slot);

 public:
  TA_BASEFUNS(BaseCons, taOBase);
 public:
  void Copy_(const BaseCons& cp);

 private:
  ConSpec* con_spec_ptr_;   // the projection's connection spec; not owned
  float** cons_vals_;       // owning group: n_con_vars_ arrays of alloc_size floats
  float* vals_block_;       // the one block the value arrays are carved from
  int* cons_idx_;           // pointing group: index into the owning group per connection
  int* unit_flat_idx_;      // flat index of the unit at the other end per connection
  int n_con_vars_;          // number of value arrays allocated
  // run form of a pointing group: cons_idx_ is null, unit_flat_idx_ points into the shared
  // ascending array held by shared_, and every connection's owner index is run_cidx_
  bool run_ = false;
  int run_cidx_ = 0;
  bool vals_own_ = true;    // vals_block_ was allocated by this group (else: shared_ holds it)
  bool uidx_own_ = true;    // the same for unit_flat_idx_
  std::shared_ptr<const void> shared_;   // the shared block or ascending array this group reads
  void Unrun_();            // run form -> arrays of its own (before any change to the indices)
  // a pointing connection at the end (room checked by the caller)
  void AppendPtr_(int fi, int ci) {
    if (run_) {
      AppendPtrRun_(fi, ci);
      return;
    }
    cons_idx_[size] = ci;
    unit_flat_idx_[size] = fi;
    ++size;
  }
  void AppendPtrRun_(int fi, int ci);
  static std::shared_ptr<const int[]> Ascending_(int n);   // 0, 1, 2 ... at least n long
  mutable int contig_st_;   // ContigUnStart for the first contig_n_ connections
  mutable int contig_n_;    // -1: not known
  int ContigStart_() const;
  void IdxChanged_() { contig_n_ = -1; }
  // transient state of an open ConRemover: this owning group's entry, and whether this
  // pointing group is already listed for compaction
  int rm_slot_ = -1;
  bool rm_listed_ = false;
  friend class ConRemover;
  static bool own_cn_room_err_;   // ConnectUnOwnCn reported a full group (process-wide)
  static bool ptr_cn_room_err_;   // the same for ConnectUnPtrCn

  void Initialize();
  void Destroy() { FreeCons(); }
};
