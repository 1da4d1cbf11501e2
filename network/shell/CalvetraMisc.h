#pragma once
// CalvetraMisc: the library's entry point, called by the launcher with the command line.
// Main starts korvex with CalvetraRoot as the root type, runs the user's start-up script
// and hands over to korvex's run loop.
//
// The start-up script is ".calvetrarc" in the user's home folder ($HOME) only: a file of
// that name in the working folder never runs, so starting the program inside a folder
// someone else wrote cannot run their code.

#include "taBase.h"

class CalvetraMisc : public taBase {
 public:
  // the whole life of the application: 0 when the run ended well; 1 when the start-up
  // failed (a bad command line, a missing project or script file, nothing to run); 2 when
  // the run failed or reported any error
  static int Main(int& argc, const char** argv);
  // the start-up script's path ("" when there is no home folder)
  static taString StartupScriptPath();

  TA_BASEFUNS_NOCOPY(CalvetraMisc, taBase);
 private:
  void Initialize() {}
  void Destroy() {}
};

// the network module's init procedure, called by korvex during start-up
void NetworkModuleInit();
// the view colours of the network object kinds (called by NetworkModuleInit)
void NetworkViewColorsInit();
