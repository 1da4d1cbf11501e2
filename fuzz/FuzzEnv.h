#pragma once
// FuzzEnv: what every fuzz target shares. The first call starts the toolkit as the launcher
// does (a batch root of the application's type, its init procedures), keeps reports quiet
// (a report is the expected end of a bad input: only a crash, a leak or a hang is a finding),
// bounds every run of program or script text to a number of statements, and works in a
// scratch folder of its own, so that whatever a fuzzed script saves lands there.

#include "taString.h"

#include <cstddef>
#include <cstdint>
#include <string>

class Network;

class FuzzEnv {
 public:
  static constexpr long long kStatementBudget = 20000;
  static constexpr int kMaxAllocMb = 512;   // sizes past this are refused, as past RAM

  // mode: the launcher's "-nogui", or "-nowin" for targets that build views (their Qt
  // application made first)
  static void Init(const char* mode = "-nogui");
  // the input as a file in the scratch folder
  static taString WriteInput(const uint8_t* data, size_t size, const char* name);
  // a small built network: "in" (4) -> "hid" (2 groups of 2) -> "out" (3), with biases
  static Network* SmallNetwork();
  static void BeginRun();   // arms the statement budget
  // clears it and the projects a run made; drop_net: the small network's too (a script may
  // have changed or removed it)
  static void EndRun(bool drop_net = false);
};
