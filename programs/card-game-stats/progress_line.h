// The progress line that card-game-stats draws on a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

// Seconds as a person reads a time left: "42 s", "3 min 5 s", "2 h 7 min".
std::string time_left(std::uint64_t seconds);

// The line's text, uncut: `done` of `games` played in `seconds`, the time stopped left out;
// with no rate yet, the time left is "--".
std::string progress_text(std::uint64_t done, std::uint64_t games, double seconds);

// Drawn on `err` when it is a terminal, as one line cut to the terminal's width, and cleared
// before anything else is written to that terminal, when the program ends on any path, and
// when a signal ends or stops it; redrawn once the program is continued or the terminal
// resized. The time the program was stopped counts neither in the rate nor in the time left.
class ProgressLine {
 public:
  ProgressLine(std::FILE* err, std::uint64_t games);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Draws games done and in all, the share, the rate and the time left; at most about four
  // times a second unless it must be redrawn, and never on anything but a terminal.
  void show(std::uint64_t done);

  // Clears the line, if it is drawn.
  void clear();

  // What to write `output` through while the line is shown: when `output` is the terminal
  // the line is drawn on, a stream buffered by lines that clears the line before each write,
  // and is closed with the line; else `output` itself. Call it before anything is written
  // to `output`.
  std::FILE* beside(std::FILE* output);

  // What a signal handler calls: async-signal-safe.
  static void clear_on_signal();

 private:
  std::FILE* err_;
  std::uint64_t games_;
  bool terminal_;  // whether `err_` is a terminal, the one place the line is drawn
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_{};
  bool drawn_ = false;
  std::FILE* beside_ = nullptr;  // what beside() made, or null
};
