// The progress line that card-game-stats draws on a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

// Drawn on standard error, and cleared before anything else is written there or when the
// program ends, on every path. A signal clears it too.
class ProgressLine {
 public:
  ProgressLine(std::FILE* err, std::uint64_t games);
  ~ProgressLine() { clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Draws games done and in all, the share, the rate and the time left; at most about four
  // times a second, and never on anything but a terminal.
  void show(std::uint64_t done);

  // Clears the line, if it is drawn.
  void clear();

  // What a signal handler calls: async-signal-safe.
  static void clear_on_signal();

 private:
  std::FILE* err_;
  std::uint64_t games_;
  bool terminal_;  // whether `err_` is a terminal, the one place the line is drawn
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_{};
  bool drawn_ = false;
};
