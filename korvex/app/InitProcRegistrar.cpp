#include "InitProcRegistrar.h"

#include <cstddef>

std::vector<InitProcRegistrar::InitProc>& InitProcRegistrar::procs_() {
  // function-local: registrars in other libraries run during their static initialisation
  static std::vector<InitProc> p;
  return p;
}

InitProcRegistrar::InitProcRegistrar(InitProc proc) {
  if (proc) procs_().push_back(proc);
}

const std::vector<InitProcRegistrar::InitProc>& InitProcRegistrar::Procs() { return procs_(); }

void InitProcRegistrar::CallAll() {
  // a procedure may register another: index, do not iterate
  for (std::size_t i = 0; i < procs_().size(); ++i) procs_()[i]();
}
