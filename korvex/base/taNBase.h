#pragma once
// taNBase: an owned object with a name.

#include "taOBase.h"

class taNBase : public taOBase {
 public:
  taString name;   // the object's name, as shown and as used in paths

  taString GetName() const override { return name; }
  bool SetName(const taString& nm) override { name = nm; return true; }

  TA_BASEFUNS(taNBase, taOBase);
 public:
  void Copy_(const taNBase& cp) { name = cp.name; }
 private:
  void Initialize() {}
  void Destroy() {}
};
