#pragma once
// KwtaSortBuff_List: the standard kWTA sort buffers of one access mode of a layer, addressed
// by the StdSortBuffs positions. All buffers of a list share one shape.

#include "taList.h"
#include "KwtaSortBuff.h"

class KwtaSortBuff_List : public taList<KwtaSortBuff> {
 public:
  enum StdSortBuffs {
    ACTIVE = 0,     // standard kwta active list
    INACT = 1,      // standard kwta inactive list
    ACTIVE_2K = 2,  // kv2k active list
    INACT_2K = 3,   // kv2k inactive list
    N_BUFFS = 4,    // total number of standard buffers
  };

  // exactly N_BUFFS buffers, so that the enum positions address them
  void CreateStdBuffs() { SetSize(N_BUFFS); }
  void AllocAllBuffs(int n, int n_gps) {
    for (int i = 0; i < size; ++i) FastEl(i)->Alloc(n, n_gps);
  }
  void ResetAllBuffs() {
    for (int i = 0; i < size; ++i) FastEl(i)->ResetAll();
  }

  taString GetTypeDecoKey() const override { return "Layer"; }

  TA_BASEFUNS(KwtaSortBuff_List, taList<KwtaSortBuff>);
 public:
  void Copy_(const KwtaSortBuff_List& cp) {}
 private:
  void Initialize() { SetBaseType(KwtaSortBuff::StatTypeDef()); }
  void Destroy() {}
};
