#pragma once
// LeabraUnGpData: the inhibition and activity statistics of one unit group of a layer, kept
// apart from the units so that unit groups may be virtual.

#include "taOBase.h"
#include "LeabraInhib.h"

class LeabraUnGpData : public taOBase, public LeabraInhib {
 public:
  // hook for subclasses' own state, run at weight initialisation; nothing here
  virtual void Init_State() {}

  taString GetTypeDecoKey() const override { return "Unit"; }

  TA_BASEFUNS(LeabraUnGpData, taOBase);
 public:
  void Copy_(const LeabraUnGpData& cp) { Inhib_Copy_(cp); }
 private:
  void Initialize() {}
  void Destroy() {}
};
