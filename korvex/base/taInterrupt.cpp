/*
 * Holds the stop request in lock-free atomics that a signal handler can set and running code polls
 * through Requested. The signal number is kept apart from the request flag, so a stop by budget or
 * by a plain Raise leaves the exit code at 0.
 */
#include "taInterrupt.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {
std::atomic<bool> g_raised{false};
std::atomic<int> g_signal{0};
std::atomic<long long> g_budget{-1};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

void on_signal(int sig) {
  // exchange hands back the earlier signal, so only the first one passes; _exit skips the exit
  // handlers, which may not run inside a signal handler.
  if (g_signal.exchange(sig) != 0) _exit(128 + sig);   // the second one: no waiting
  g_raised.store(true);
  const char* msg = sig == SIGINT ? "\ninterrupted: stopping after the current statement (interrupt again to end at once)\n"
                                  : "\nterminated: stopping after the current statement (signal again to end at once)\n";
  ssize_t r = ::write(2, msg, std::strlen(msg));
  (void)r;
}
}  // namespace

void taInterrupt::InstallSignalHandlers() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;   // reads and writes in progress go on: a save finishes
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

bool taInterrupt::Requested() {
  // With a budget of 2 the polls see 2, 1 and 0, and the third raises the request. The counter is
  // then -1, which switches the budget off, but the request stays up.
  if (g_budget.load(std::memory_order_relaxed) >= 0 && g_budget.fetch_sub(1, std::memory_order_relaxed) <= 0)
    g_raised.store(true, std::memory_order_relaxed);
  return g_raised.load(std::memory_order_relaxed);
}

int taInterrupt::Signal() { return g_signal.load(); }

void taInterrupt::Raise(int sig) {
  if (sig) g_signal.store(sig);
  g_raised.store(true);
}

void taInterrupt::Clear() {
  g_budget.store(-1);
  g_signal.store(0);
  g_raised.store(false);
}

void taInterrupt::SetStatementBudget(long long n) {
  g_budget.store(n);
  if (n >= 0) g_raised.store(false);
}

int taInterrupt::ExitCode() {
  int s = g_signal.load();
  return s ? 128 + s : 0;
}
