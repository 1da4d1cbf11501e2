#pragma once
// NetCounterInit: sets a network counter to zero, in the program's copy and in the
// network's member (see NetCounterBase).

#include "NetCounterBase.h"

class NetCounterInit : public NetCounterBase {
 public:
  void GenZscBody_impl(Program* prog) override;
  taString GetDisplayName() const override;
  taString GetToolbarName() const override { return "net ctr init"; }
  bool CanCvtFmCode(const taString& code, ProgEl* scope_el) const override { return CanCvtCounter(code); }
  bool CvtFmCode(const taString& code) override { return CvtCounter(code); }

  TA_BASEFUNS(NetCounterInit, NetCounterBase);
 public:
  void Copy_(const NetCounterInit&) {}
 private:
  void Initialize() {}
  void Destroy() {}
};
