#pragma once
// SArg_Array: string arguments handed to a script, each with an optional label; `labels`
// is kept at the size of the values.

#include "String_Array.h"

class SArg_Array : public String_Array {
 public:
  String_Array labels;   // one label per argument ("" = none)

  void SetSize(int sz) override {
    String_Array::SetSize(sz);
    labels.SetSize(size);
  }

  TA_BASEFUNS(SArg_Array, String_Array);
 public:
  void Copy_(const SArg_Array& cp) { labels = cp.labels; }
 protected:
  void UpdateAfterEdit_impl() override {
    String_Array::UpdateAfterEdit_impl();
    labels.SetSize(size);
  }
 private:
  void Initialize() {}
  void Destroy() {}
};
