/*
 * Registers the thread record's fields as read-only and unsaved, since they describe live threads.
 */
#include "taThread.h"

TA_TYPE_REG(taThread, taOBase, "a thread manager's record of one pool thread", "CAT_Thread") {
  reg.Member(&taThread::thread_no, "thread_no", "READ_ONLY NO_SAVE", "number of the task this thread runs");
  reg.Member(&taThread::n_runs, "n_runs", "READ_ONLY NO_SAVE", "runs of the task since the threads were made");
  // Also starts at -1, so check n_runs: 0 there means not run yet.
  reg.Member(&taThread::last_worker, "last_worker", "READ_ONLY NO_SAVE",
             "pool worker that ran the task last (-1 = the calling thread took it back)");
}
