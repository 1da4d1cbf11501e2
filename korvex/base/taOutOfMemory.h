#pragma once
// taOutOfMemory: how a run ends that runs out of memory where nothing could refuse the size
// first (an allocation that fails outside the scripts' and the readers' own handling: in a
// worker thread, in a function that cannot throw, or in the report of an earlier failure):
// "not enough memory ..." on stderr and exit 2, as any failed run, where the runtime would
// abort. The handler allocates nothing, since by then there may be nothing left to take.

class taOutOfMemory {
 public:
  static constexpr int kExitCode = 2;
  // std::terminate's handler from now on: an uncaught std::bad_alloc ends the process so; any
  // other cause goes on to the handler there was
  static void InstallHandler();
};
