#pragma once
// zscMisc: the script engine's globals. TopShell is the top-level shell, made on first use
// and living to the end of the process: the start-up file and command-line scripts run in it.

#include "zscShell.h"

class zscMisc {
 public:
  static zscShell* TopShell;
  // the top shell, made when first needed
  static zscShell* GetTopShell();
};
