// Signals that end or stop the program, each in a child process of its own: the cleanup
// runs and the child dies by that same signal, the first and the last signal included; a
// signal ignored or handled by another is left so; a stop is a stop, timed; and the
// defaults come back.
#include "system/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Where the child's handlers say what they did: one letter each, and a stop's nanoseconds.
int told = -1;

void say(char what) {
  [[maybe_unused]] const ssize_t wrote = write(told, &what, 1);
}
void cleanup() {
  say('e');
}
void before_stop() {
  say('b');
}
void after_stop(std::int64_t stopped) {
  char record[1 + sizeof stopped] = {'a'};
  std::memcpy(record + 1, &stopped, sizeof stopped);
  [[maybe_unused]] const ssize_t wrote = write(told, record, sizeof record);
}
void on_change() {
  say('c');
}
std::atomic<bool> handled{false};
void other_handler(int) {
  handled.store(true);
}

// A child running `body`, its handlers telling the pipe that read_told() reads.
class Child {
 public:
  explicit Child(const std::function<void()>& body) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      close(ends[0]);
      told = ends[1];
      setpgid(0, 0);  // a group of its own, not orphaned, which a stop signal stops
      body();
      _exit(0);
    }
    close(ends[1]);
    from_ = ends[0];
  }
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (from_ >= 0) close(from_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The child's status once it ends or, with WUNTRACED, stops; -1 if it does neither within
  // ten seconds, so that a fault fails rather than hangs.
  int wait(int options = 0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      const pid_t got = waitpid(pid_, &status, options | WNOHANG);
      if (got == pid_) {
        reaped_ = !WIFSTOPPED(status);
        return status;
      }
      if (got < 0) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
  }

  // What the handlers told, once the child has ended.
  std::string read_told() const {
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(from_, buffer, sizeof buffer)) > 0;) {
      text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
  }

  pid_t pid() const { return pid_; }
  int told_by() const { return from_; }

 private:
  pid_t pid_ = -1;
  int from_ = -1;
  bool reaped_ = false;
};

// Every signal that ends a program by default runs the cleanup first, and still ends it.
TEST(Signals, EndTheProgramBySameSignalAfterTheCleanup) {
  std::vector<int> signals{SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGUSR1, SIGXFSZ, SIGRTMIN};
#ifndef CARD_GAME_EMULATED  // an emulator keeps the highest realtime signals for itself
  signals.push_back(SIGRTMAX);
#endif
  for (const int signal_number : signals) {
    SCOPED_TRACE(strsignal(signal_number));
    Child child([signal_number] {
      end_by_signals_after(cleanup);
      raise(signal_number);
    });
    const int status = child.wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    EXPECT_EQ(child.read_told(), "e");
  }
}

// A signal ignored, or handled by someone else, when the cleanup is set stays so.
TEST(Signals, LeaveASignalIgnoredOrHandledElsewhereAsItWas) {
  Child child([] {
    std::signal(SIGUSR1, SIG_IGN);
    std::signal(SIGUSR2, other_handler);
    end_by_signals_after(cleanup);
    raise(SIGUSR1);
    raise(SIGUSR2);
    _exit(handled.load() ? 3 : 4);
  });
  const int status = child.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
  EXPECT_EQ(child.read_told(), "");
}

// Ctrl-Z stops the program after `before_stop`; once continued, `on_change` runs for the
// SIGCONT, and `after_stop` with the time it was stopped.
TEST(Signals, StopTheProgramAndTimeTheStop) {
  Child child([] {
    on_stop_and_resize(before_stop, after_stop, on_change);
    raise(SIGTSTP);
  });
  const int stopped = child.wait(WUNTRACED);
  ASSERT_TRUE(WIFSTOPPED(stopped) && WSTOPSIG(stopped) == SIGTSTP) << stopped;
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  kill(child.pid(), SIGCONT);
  const std::int64_t waited =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
          .count();
  const int status = child.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string text = child.read_told();
  ASSERT_EQ(text.size(), 3 + sizeof(std::int64_t)) << text;
  EXPECT_EQ(text.substr(0, 3), "bca");
  std::int64_t said = 0;
  std::memcpy(&said, text.data() + 3, sizeof said);
  EXPECT_GE(said, waited);
  EXPECT_LT(said, waited + 800'000'000);
}

// A resize runs `on_change`; a stop signal ignored is left ignored; and with all three null
// the default actions are back.
TEST(Signals, RunOnChangeOnAResizeAndRestoreTheDefaults) {
  Child child([] {
    std::signal(SIGTSTP, SIG_IGN);
    on_stop_and_resize(nullptr, nullptr, on_change);
    raise(SIGWINCH);
    raise(SIGTSTP);
    on_stop_and_resize(nullptr, nullptr, nullptr);
    raise(SIGWINCH);
    int wrong = 0;
    for (const int signal_number : {SIGCONT, SIGWINCH, SIGTSTP}) {
      struct sigaction action {};
      sigaction(signal_number, nullptr, &action);
      const auto expected = signal_number == SIGTSTP ? SIG_IGN : SIG_DFL;
      wrong += action.sa_handler != expected;
    }
    _exit(wrong);
  });
  const int status = child.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(child.read_told(), "c");
}

// A second Ctrl-Z after `fg` is met as the first was.
TEST(Signals, StopTheProgramAgainAfterItIsContinued) {
  Child child([] {
    on_stop_and_resize(before_stop, after_stop, on_change);
    raise(SIGTSTP);
    raise(SIGTSTP);
  });
  for (int round = 0; round < 2; ++round) {
    const int stopped = child.wait(WUNTRACED);
    ASSERT_TRUE(WIFSTOPPED(stopped)) << "round " << round << ", status " << stopped;
    kill(child.pid(), SIGCONT);
  }
  const int status = child.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string text = child.read_told();
  const std::size_t record = 3 + sizeof(std::int64_t);
  ASSERT_EQ(text.size(), 2 * record) << text;
  EXPECT_EQ(text.substr(0, 3), "bca");
  EXPECT_EQ(text.substr(record, 3), "bca");
}

// A resize while the program waits to read goes on waiting, rather than failing the read.
TEST(Signals, LeaveAReadInProgressWaitingThroughAResize) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  Child child([&ends] {
    close(ends[1]);
    on_stop_and_resize(nullptr, nullptr, on_change);
    say('r');
    char got = 0;
    _exit(read(ends[0], &got, 1) == 1 && got == 'x' ? 0 : 1);
  });
  char ready = 0;
  ASSERT_EQ(read(child.told_by(), &ready, 1), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // into the read
  kill(child.pid(), SIGWINCH);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(write(ends[1], "x", 1), 1);  // the read end kept open here, so that this cannot fail
  close(ends[0]);
  close(ends[1]);
  const int status = child.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(child.read_told(), "c");
}

}  // namespace
