#pragma once
// taTask: one share of the work of a taThreadMgr run. The manager owns its tasks (through
// its `tasks` list) and numbers them 0 .. n-1; task 0 runs on the calling thread, the others
// on pool workers. A derived task puts its work in run() and finds its manager with mgr().
// run() may throw: the manager catches it on the worker and reports it after SyncThreads.

#include "taOBase.h"

class taThreadMgr;

class taTask : public taOBase {
 public:
  int task_id;   // this task's number: 0 = the calling thread; also the thread number for per-thread data

  virtual void run() = 0;
  taThreadMgr* mgr() const;   // the manager that owns this task's list (null when unowned)

  TA_BASEFUNS(taTask, taOBase);
 public:
  void Copy_(const taTask& cp) { task_id = cp.task_id; }
 private:
  void Initialize() { task_id = 0; }
  void Destroy() {}
};
