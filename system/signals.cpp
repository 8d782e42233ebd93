// Signals that end or stop the program.
#include "system/signals.h"

#include <signal.h>
#include <time.h>

#include <atomic>

namespace {

std::atomic<void (*)()> ending_cleanup{nullptr};
std::atomic<void (*)()> stop_before{nullptr};
std::atomic<void (*)(std::int64_t)> stop_after{nullptr};
std::atomic<void (*)()> change_action{nullptr};

// Whether the default action of `signal_number` ends the program. Those that do not stop it,
// continue it or are ignored; SIGKILL cannot be caught.
bool ends_by_default(int signal_number) {
  switch (signal_number) {
    case SIGCHLD:
    case SIGCONT:
    case SIGSTOP:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGURG:
    case SIGWINCH:
    case SIGKILL:
      return false;
    default:
      return true;
  }
}

void set_action(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

void end(int signal_number) {
  if (void (*cleanup)() = ending_cleanup.load()) cleanup();
  set_action(signal_number, SIG_DFL);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  raise(signal_number);  // pending while the handler runs, fatal once it returns
  sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
}

std::int64_t now() {
  timespec time{};
  clock_gettime(CLOCK_MONOTONIC, &time);
  return std::int64_t{time.tv_sec} * 1000000000 + time.tv_nsec;
}

void stop(int signal_number) {
  const std::int64_t stopped = now();
  if (void (*before)() = stop_before.load()) before();
  set_action(signal_number, SIG_DFL);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  raise(signal_number);
  sigprocmask(SIG_UNBLOCK, &just_this, nullptr);  // stops here until continued
  sigprocmask(SIG_BLOCK, &just_this, nullptr);
  set_action(signal_number, stop);
  if (void (*after)(std::int64_t) = stop_after.load()) after(now() - stopped);
}

void change(int) {
  if (void (*action)() = change_action.load()) action();
}

// Whether the action of `signal_number` is the default one, or already `handler`.
bool free_for(int signal_number, void (*handler)(int)) {
  struct sigaction old {};
  return sigaction(signal_number, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) &&
         (old.sa_handler == SIG_DFL || old.sa_handler == handler);
}

}  // namespace

void end_by_signals_after(void (*cleanup)()) {
  ending_cleanup.store(cleanup);
  for (int signal_number = 1; signal_number <= SIGRTMAX; ++signal_number) {
    if (ends_by_default(signal_number) && free_for(signal_number, end)) {
      set_action(signal_number, end);
    }
  }
}

void on_stop_and_resize(void (*before_stop)(), void (*after_stop)(std::int64_t stopped),
                        void (*on_change)()) {
  stop_before.store(before_stop);
  stop_after.store(after_stop);
  change_action.store(on_change);
  const bool any = before_stop || after_stop || on_change;
  if (free_for(SIGTSTP, stop)) set_action(SIGTSTP, any ? stop : SIG_DFL);
  for (const int signal_number : {SIGCONT, SIGWINCH}) {
    if (free_for(signal_number, change)) set_action(signal_number, any ? change : SIG_DFL);
  }
}
