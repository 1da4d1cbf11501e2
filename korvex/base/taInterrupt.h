#pragma once
// taInterrupt: a process-wide request that running programs and scripts stop between two
// statements. The batch run's SIGINT and SIGTERM handler raises it; a second signal ends
// the process at once (exit 128 + signal). Every script host polls it. A statement budget
// raises it too, so that runs of untrusted text (the fuzz targets) end after a bounded
// number of statements. Raising and polling are lock-free, safe from a signal handler.

class taInterrupt {
 public:
  // SIGINT and SIGTERM raise the request; also when the shell started us ignoring SIGINT
  static void InstallSignalHandlers();
  static bool Requested();              // polled between statements
  static int Signal();                  // the signal that raised it, 0 = none
  static void Raise(int sig = 0);
  static void Clear();                  // also ends a statement budget
  // the request rises after n more polls; n < 0: no budget
  static void SetStatementBudget(long long n);
  // the exit code of a run that was interrupted by a signal (128 + signal), 0 = none
  static int ExitCode();
};
