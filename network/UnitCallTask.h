#pragma once
// UnitCallTask: one task of a UnitCallThreadMgr run. It calls the run's unit method for its
// pre-assigned units (uidx_st, stepping uidx_inc, up to uidx_ed) and then nibbles chunks from
// its manager's shared counter. The manager writes all of these before it starts the tasks;
// the task only reads them.

#include "taTask.h"
#include "Network.h"
#include "UnitCallThreadMgr.h"

class UnitCallTask : public taTask {
 public:
  NetworkRef network;   // the network operated on; set by the manager's InitAll
  int uidx_st;          // flat index of the first pre-assigned unit
  int uidx_ed;          // end of the pre-assigned run: exclusive going forwards, inclusive backwards
  int uidx_inc;         // step between pre-assigned units (0 or negative: backwards)

  const UnitCallMeth* meth_call;   // the current run's method (not owned, not registered)

  void run() override;
  UnitCallThreadMgr* ucall_mgr() const { return GetMyOwner<UnitCallThreadMgr>(); }

  void InitLinks() override;
  void CutLinks() override;

  TA_BASEFUNS(UnitCallTask, taTask);
 public:
  // tasks belong to one manager run; a copy keeps only the task number
  void Copy_(const UnitCallTask&) {}
 private:
  void Initialize();
  void Destroy();
};
