#pragma once
// DynEnumItem: one named value of a DynEnumType.

#include "taNBase.h"

class DynEnumItem : public taNBase {
 public:
  int value;
  taString desc;

  taString GetDesc() const override { return desc; }

  TA_SIMPLE_BASEFUNS(DynEnumItem, taNBase);
 private:
  void Initialize() { value = 0; }
  void Destroy() {}
};
