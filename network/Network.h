#pragma once
// Network: the root of one neural network. It owns the spec group, the layers, the flat
// unit table `units_flat` (pointers, not ownership; entry 0 is the null unit, which is never
// computed on) and the per-thread sender net-input buffer. Connection groups address units
// by their index in the flat table. This holds the structure that building, connecting and
// the connection groups use; training, statistics, files and views are added with the
// network's own steps.

#include "taFBase.h"
#include "BaseSpec_Group.h"
#include "UnitPtrList.h"
#include "Layer_Group.h"
#include "float_Matrix.h"

class Unit;
class Layer;

class Network : public taFBase {
 public:
  enum NetFlags {
    NF_NONE = 0,
    SAVE_UNITS = 0x0001,         // save units with the project or other saves
    SAVE_UNITS_FORCE = 0x0002,   // internal: forces saving units while the network itself is saved
    MANUAL_POS = 0x0004,         // disables the automatic cleanup and positioning of layers
    NETIN_PER_PRJN = 0x0008,     // compute net input per projection instead of one aggregate
  };

  BaseSpec_Group specs;        // the network's specs
  Layer_Group layers;          // layers or groups of layers
  NetFlags flags;              // network flags
  int small_batch_n;           // trials per weight update in SMALL_BATCH mode
  int small_batch_n_eff;       // small_batch_n, at least 1
  UnitPtrList units_flat;      // flat unit table; entry 0 is null_unit
  Unit* null_unit;             // the unit at index 0 of units_flat (owned)
  float_Matrix send_netin_tmp; // per-thread sender net input: [unit][task] or [unit][prjn][task]
  int n_units;                 // number of units of all layers
  int n_cons;                  // number of receiving connections of all layers
  int max_prjns;               // largest number of receiving projections of any layer (>= 1)

  // true: receiving groups own the connection values; a network whose senders own them
  // answers false
  virtual bool RecvOwnsCons() { return true; }
  virtual void BuildNullUnit();
  virtual void BuildUnits_Threads();
  virtual int CountRecvCons();
  // recount connections and rebuild the flat table after a structure change
  virtual void UpdtAfterNetMod();

  Unit* UnFmIdx(int idx) const { return units_flat.FastEl(idx); }
  Unit* UnFmIdx_Safe(int idx) const { return idx >= 0 ? units_flat.SafeEl(idx) : nullptr; }
  void SetNetFlag(NetFlags f) { flags = (NetFlags)(flags | f); }
  void ClearNetFlag(NetFlags f) { flags = (NetFlags)(flags & ~f); }
  bool HasNetFlag(NetFlags f) const { return (flags & f) != 0; }
  void SetNetFlagState(NetFlags f, bool on) { if (on) SetNetFlag(f); else ClearNetFlag(f); }
  bool NetinPerPrjn() const { return HasNetFlag(NETIN_PER_PRJN); }

  void CutLinks() override;

  TA_BASEFUNS(Network, taFBase);
 public:
  void Copy_(const Network& cp);
 private:
  void Initialize();
  void Destroy();
};
