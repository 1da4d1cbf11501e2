#pragma once
// taFBase: a named object that can be saved to a file of its own; it remembers the file.

#include "taNBase.h"

class taFBase : public taNBase {
 public:
  taString file_name;   // the file this object was last saved to or loaded from

  TA_BASEFUNS(taFBase, taNBase);
 public:
  void Copy_(const taFBase& cp) {}
 private:
  void Initialize() {}
  void Destroy() {}
};
