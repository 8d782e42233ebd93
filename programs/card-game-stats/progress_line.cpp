// The progress line: games done, share, rate and time left.
#include "programs/card-game-stats/progress_line.h"

#include <unistd.h>

#include <atomic>
#include <string>

#include "numbers/grouped.h"
#include "system/signals.h"
#include "system/terminal.h"

namespace {

constexpr char kClear[] = "\r\033[K";  // back to the start of the line, and erase it

// For the signal handlers: the descriptor the line is drawn on, or -1 when none is; the
// nanoseconds the program was stopped; and whether the line is to be drawn again.
std::atomic<int> shown_on{-1};
std::atomic<std::int64_t> stopped_for{0};
std::atomic<bool> redraw{false};

void before_stop() {
  ProgressLine::clear_on_signal();
}

void after_stop(std::int64_t stopped) {
  stopped_for.fetch_add(stopped);
  redraw.store(true);
}

void on_change() {
  redraw.store(true);
}

// What the stream beside the line does before each write: clears the line.
void clear_line(void* line) {
  static_cast<ProgressLine*>(line)->clear();
}

}  // namespace

std::string time_left(std::uint64_t seconds) {
  const auto two = [](std::uint64_t big, const char* big_unit, std::uint64_t small,
                      const char* small_unit) {
    return std::to_string(big) + " " + big_unit + " " + std::to_string(small) + " " + small_unit;
  };
  if (seconds >= 3600) return two(seconds / 3600, "h", seconds / 60 % 60, "min");
  if (seconds >= 60) return two(seconds / 60, "min", seconds % 60, "s");
  return std::to_string(seconds) + " s";
}

std::string progress_text(std::uint64_t done, std::uint64_t games, double seconds) {
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  const std::string left =
      rate > 0 ? time_left(static_cast<std::uint64_t>(static_cast<double>(games - done) / rate))
               : "--";
  char percent[16];
  std::snprintf(percent, sizeof percent, "%.0f",
                100.0 * static_cast<double>(done) / static_cast<double>(games));
  return grouped(done) + " of " + grouped(games) + " games (" + percent + "%), " +
         grouped(static_cast<std::uint64_t>(rate)) + " games/s, " + left + " left";
}

ProgressLine::ProgressLine(std::FILE* err, std::uint64_t games)
    : err_(err),
      games_(games),
      terminal_(is_terminal(fileno(err))),
      start_(std::chrono::steady_clock::now()) {
  if (!terminal_) return;
  stopped_for.store(0);
  redraw.store(false);
  on_stop_and_resize(before_stop, after_stop, on_change);
}

ProgressLine::~ProgressLine() {
  clear();
  if (beside_) std::fclose(beside_);
  on_stop_and_resize(nullptr, nullptr, nullptr);  // only where this line set them
}

void ProgressLine::show(std::uint64_t done) {
  if (!terminal_) return;
  const auto now = std::chrono::steady_clock::now();
  const bool again = redraw.exchange(false);
  if (done >= games_ || (drawn_ && !again && now - last_ < std::chrono::milliseconds(250))) {
    return;
  }
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count() -
                         static_cast<double>(stopped_for.load()) / 1e9;
  std::string text = progress_text(done, games_, seconds);
  // One column short of the width, so that the terminal never wraps the line.
  if (const std::size_t width = terminal_width(fileno(err_)); width > 0) {
    text.resize(std::min(text.size(), width - 1));
  }
  std::fputs(kClear, err_);
  std::fputs(text.c_str(), err_);
  std::fflush(err_);
  drawn_ = true;
  shown_on.store(fileno(err_));
}

void ProgressLine::clear() {
  if (!drawn_) return;
  shown_on.store(-1);
  std::fputs(kClear, err_);
  std::fflush(err_);
  drawn_ = false;
}

std::FILE* ProgressLine::beside(std::FILE* output) {
  if (!terminal_ || beside_ || !output || !same_terminal(fileno(err_), fileno(output))) {
    return output;
  }
  beside_ = stream_with_hook(fileno(output), clear_line, this);
  return beside_ ? beside_ : output;
}

void ProgressLine::clear_on_signal() {
  if (const int descriptor = shown_on.exchange(-1); descriptor >= 0) {
    [[maybe_unused]] const ssize_t written = write(descriptor, kClear, sizeof kClear - 1);
  }
}
