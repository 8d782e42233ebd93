// The progress line: games done, share, rate and time left.
#include "programs/card-game-stats/progress_line.h"

#include <unistd.h>

#include <atomic>
#include <string>

#include "stats/tally_text.h"

namespace {

constexpr char kClear[] = "\r\033[K";  // back to the start of the line, and erase it

// Whether a line is drawn, for the signal handler.
std::atomic<bool> line_shown{false};

// Seconds as a person reads a time left: "42 s", "3 min 5 s", "2 h 7 min".
std::string time_left(std::uint64_t seconds) {
  const auto two = [](std::uint64_t big, const char* big_unit, std::uint64_t small,
                      const char* small_unit) {
    return std::to_string(big) + " " + big_unit + " " + std::to_string(small) + " " + small_unit;
  };
  if (seconds >= 3600) return two(seconds / 3600, "h", seconds / 60 % 60, "min");
  if (seconds >= 60) return two(seconds / 60, "min", seconds % 60, "s");
  return std::to_string(seconds) + " s";
}

}  // namespace

ProgressLine::ProgressLine(std::FILE* err, std::uint64_t games)
    : err_(err),
      games_(games),
      terminal_(isatty(fileno(err)) == 1),
      start_(std::chrono::steady_clock::now()) {}

void ProgressLine::show(std::uint64_t done) {
  if (!terminal_) return;
  const auto now = std::chrono::steady_clock::now();
  if (done >= games_ || (drawn_ && now - last_ < std::chrono::milliseconds(250))) return;
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  const std::string left =
      rate > 0 ? time_left(static_cast<std::uint64_t>(static_cast<double>(games_ - done) / rate))
               : "--";
  std::fprintf(err_, "%s%s of %s games (%.0f%%), %s games/s, %s left", kClear,
               grouped(done).c_str(), grouped(games_).c_str(),
               100.0 * static_cast<double>(done) / static_cast<double>(games_),
               grouped(static_cast<std::uint64_t>(rate)).c_str(), left.c_str());
  std::fflush(err_);
  drawn_ = true;
  line_shown.store(true);
}

void ProgressLine::clear() {
  if (!drawn_) return;
  std::fputs(kClear, err_);
  std::fflush(err_);
  drawn_ = false;
  line_shown.store(false);
}

void ProgressLine::clear_on_signal() {
  if (line_shown.load()) {
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kClear, sizeof kClear - 1);
  }
}
