#pragma once
// KwtaSortBuff: the preallocated store for one kWTA partition of a layer's units. kbuff is
// [slot][group] (slot fastest), sizes holds each group's fill count. Only the first
// sizes[g] cells of a group mean anything; later cells keep stale pointers that are
// overwritten by the next fill. The per-cycle calls are unchecked single indexed accesses:
// shaping happens at build time only, and the layer sizes the buffer so that no group is
// ever given more units than it has slots (asserted in debug builds).

#include "taOBase.h"
#include "voidptr_Matrix.h"
#include "int_Matrix.h"

#include <cassert>

class LeabraUnit;

class KwtaSortBuff : public taOBase {
 public:
  voidptr_Matrix kbuff;   // [unit index][group index] of LeabraUnit pointers (not owned)
  int_Matrix sizes;       // [group index]: the number of items in each group's part of kbuff

  // n slots in each of max(n_gps, 1) groups, every count 0
  void Alloc(int n, int n_gps) {
    int gps = n_gps < 2 ? 1 : n_gps;
    kbuff.SetGeom(2, n, gps);
    sizes.SetGeom(1, gps);
    sizes.InitVals(0);
  }
  void ResetAll() { sizes.InitVals(0); }
  void ResetGp(int gpidx) { sizes.FastEl_Flat(gpidx) = 0; }
  // 0 for a buffer that was never shaped
  int Size(int gpidx) const { return sizes.size == 0 ? 0 : sizes.FastEl_Flat(gpidx); }
  void Add(LeabraUnit* un, int gpidx) {
    int& c = sizes.FastEl_Flat(gpidx);
    assert(c < kbuff.dim(0) && "kWTA group overfilled");
    kbuff.FastEl_Flat(c + gpidx * kbuff.dim(0)) = un;
    ++c;
  }
  // the count is left as it is
  void Set(LeabraUnit* un, int idx, int gpidx) {
    assert(idx >= 0 && idx < kbuff.dim(0) && "kWTA slot out of range");
    kbuff.FastEl_Flat(idx + gpidx * kbuff.dim(0)) = un;
  }
  LeabraUnit* Un(int idx, int gpidx) const {
    assert(idx >= 0 && idx < kbuff.dim(0) && "kWTA slot out of range");
    return static_cast<LeabraUnit*>(kbuff.FastEl_Flat(idx + gpidx * kbuff.dim(0)));
  }

  taString GetTypeDecoKey() const override { return "Layer"; }

  TA_BASEFUNS(KwtaSortBuff, taOBase);
 public:
  void Copy_(const KwtaSortBuff& cp) {
    kbuff = cp.kbuff;
    sizes = cp.sizes;
  }
 private:
  void Initialize() {}
  void Destroy() {}
};
