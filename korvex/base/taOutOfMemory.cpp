#include "taOutOfMemory.h"
#include "taMisc.h"

#include <cstdio>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <new>
#include <typeinfo>

#include <unistd.h>

namespace {
std::terminate_handler prev_handler = nullptr;

void put(const char* s) {
  size_t n = std::strlen(s);
  while (n > 0) {
    const ssize_t w = ::write(STDERR_FILENO, s, n);
    if (w <= 0) return;
    s += w;
    n -= (size_t)w;
  }
}

[[noreturn]] void OnTerminate() {
  // the type of the exception in flight, taken without making anything (null when none)
  const std::type_info* t = abi::__cxa_current_exception_type();
  if (t && (*t == typeid(std::bad_alloc) || *t == typeid(std::bad_array_new_length))) {
    std::fflush(stdout);   // what the run printed before, in the buffer it has
    put(taMisc::app_name.chars());
    put(": not enough memory: an allocation failed where nothing could refuse it first, and the run cannot go on"
        " -- a smaller size, or max_alloc_mb in the preferences, keeps a run within the memory there is\n");
    ::_exit(taOutOfMemory::kExitCode);
  }
  if (prev_handler) prev_handler();
  std::abort();
}
}  // namespace

void taOutOfMemory::InstallHandler() {
  const std::terminate_handler cur = std::get_terminate();
  if (cur == &OnTerminate) return;
  prev_handler = cur;
  std::set_terminate(&OnTerminate);
}
