#pragma once
// ProgType_List: the types a program defines.

#include "taList.h"
#include "ProgType.h"

class ProgType_List : public taList<ProgType> {
 public:
  TA_BASEFUNS(ProgType_List, taList<ProgType>);
 public:
  void Copy_(const ProgType_List&) {}
 private:
  void Initialize() {}
  void Destroy() {}
};
