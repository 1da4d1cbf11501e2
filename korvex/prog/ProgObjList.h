#pragma once
// ProgObjList: the objects a program owns (data tables it keeps for itself, say).

#include "taList.h"

class ProgObjList : public taList<taNBase> {
 public:
  TA_BASEFUNS(ProgObjList, taList<taNBase>);
 public:
  void Copy_(const ProgObjList&) {}
 private:
  void Initialize() {}
  void Destroy() {}
};
