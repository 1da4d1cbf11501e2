#pragma once
// InitProcRegistrar: a module's start-up procedure. A module makes one static registrar at
// library load; taRootBase::Startup_Main calls every registered procedure, in registration
// order, once the root object exists.

#include <vector>

class InitProcRegistrar {
 public:
  using InitProc = void (*)();
  explicit InitProcRegistrar(InitProc proc);
  static const std::vector<InitProc>& Procs();
  static void CallAll();

 private:
  static std::vector<InitProc>& procs_();
};
