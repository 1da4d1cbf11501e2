#pragma once
// ProgArg_List: the arguments a ProgramCall passes, in the target's order.

#include "taList.h"
#include "ProgArg.h"

class ProgArg_List : public taList<ProgArg> {
 public:
  TA_BASEFUNS(ProgArg_List, taList<ProgArg>);
 public:
  void Copy_(const ProgArg_List&) {}
 private:
  void Initialize() {}
  void Destroy() {}
};
