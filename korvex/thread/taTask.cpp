/*
 * Registers the abstract task type and looks up a task's manager through its ownership.
 */
#include "taTask.h"
#include "taThreadMgr.h"

TA_TYPE_REG(taTask, taOBase, "one share of the work of a thread manager run", "CAT_Thread") {
  reg.Member(&taTask::task_id, "task_id", "READ_ONLY NO_SAVE",
             "number of this task: 0 runs on the calling thread; indexes per-thread data");
  reg.Method(&taTask::run, "run", "", "do this task's share of the work");
}

// Defined here because the header only forward-declares taThreadMgr.
taThreadMgr* taTask::mgr() const { return GetMyOwner<taThreadMgr>(); }
