#pragma once
// NetCounterIncr: adds one to a network counter, in the program's copy and in the
// network's member (see NetCounterBase).

#include "NetCounterBase.h"

class NetCounterIncr : public NetCounterBase {
 public:
  void GenZscBody_impl(Program* prog) override;
  taString GetDisplayName() const override;
  taString GetToolbarName() const override { return "net ctr inc"; }
  bool CanCvtFmCode(const taString& code, ProgEl* scope_el) const override { return CanCvtCounter(code); }
  bool CvtFmCode(const taString& code) override { return CvtCounter(code); }

  TA_BASEFUNS(NetCounterIncr, NetCounterBase);
 public:
  void Copy_(const NetCounterIncr&) {}
 private:
  void Initialize() {}
  void Destroy() {}
};
