#pragma once
// ProgType: a type a program defines for its own scripts (DynEnumType is the one in use).

#include "taNBase.h"

class ProgType : public taNBase {
 public:
  taString desc;

  taString GetDesc() const override { return desc; }
  taString GetTypeDecoKey() const override { return "ProgType"; }

  TA_SIMPLE_BASEFUNS(ProgType, taNBase);
 private:
  void Initialize() {}
  void Destroy() {}
};
