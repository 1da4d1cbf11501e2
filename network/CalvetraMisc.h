#pragma once
// CalvetraMisc: the library's entry point, called by the launcher with the command line.

class CalvetraMisc {
 public:
  // runs the whole application; returns the process exit code
  static int Main(int& argc, const char** argv);
};
