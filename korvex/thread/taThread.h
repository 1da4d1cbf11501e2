#pragma once
// taThread: a manager's record of one of its pool threads (task thread_no runs on it). The
// OS threads themselves belong to taThreadPool and are shared by all managers; this keeps
// what the manager knows about its side: how often the task ran and where.

#include "taOBase.h"

class taThread : public taOBase {
 public:
  int thread_no;     // the task this thread runs (1 .. n_threads-1)
  int n_runs;        // runs of that task since the threads were made
  int last_worker;   // pool worker that ran it last; -1 = taken back by the calling thread

  TA_SIMPLE_BASEFUNS(taThread, taOBase);
 private:
  void Initialize() { thread_no = 0; n_runs = 0; last_worker = -1; }
  void Destroy() {}
};
