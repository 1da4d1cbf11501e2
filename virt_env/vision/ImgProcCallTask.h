#pragma once
// ImgProcCallTask: one task of an ImgProcCallThreadMgr run. It calls the run's processor
// method with its own task number; the processor method then works on that task's band of
// rows (ImgProcThreadBase::GetThread2DGeom).

#include "taTask.h"
#include "taTaskMethCall1.h"

class ImgProcThreadBase;
class ImgProcCallThreadMgr;

// a processor method taking the thread number
using ImgProcMethCall = taTaskMethCall1<ImgProcThreadBase, void, int>;

class ImgProcCallTask : public taTask {
 public:
  ImgProcMethCall meth_call;   // set by every Run before the tasks start; not registered, not saved

  void run() override;
  ImgProcCallThreadMgr* mgr() const;

  TA_BASEFUNS(ImgProcCallTask, taTask);
 public:
  // the method belongs to one run: a copy keeps only the task part
  void Copy_(const ImgProcCallTask&) {}
 private:
  void Initialize() {}
  void Destroy() {}
};
