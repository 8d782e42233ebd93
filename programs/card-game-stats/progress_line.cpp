// The progress line: games done, share, rate and time left.
#include "programs/card-game-stats/progress_line.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "stats/tally_text.h"
#include "system/signals.h"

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

// Writes the whole of `size` bytes to `descriptor`; returns them, or -1 with errno set.
ssize_t write_whole(int descriptor, const char* data, std::size_t size) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t wrote = write(descriptor, data + done, size - done);
    if (wrote < 0 && errno != EINTR) return -1;
    if (wrote > 0) done += static_cast<std::size_t>(wrote);
  }
  return static_cast<ssize_t>(size);
}

struct Beside {
  ProgressLine* line;
  int descriptor;
};

ssize_t write_beside(void* cookie, const char* data, std::size_t size) {
  const auto* beside = static_cast<Beside*>(cookie);
  beside->line->clear();
  return write_whole(beside->descriptor, data, size);
}

int close_beside(void* cookie) {
  delete static_cast<Beside*>(cookie);
  return 0;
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
      terminal_(isatty(fileno(err)) == 1),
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
  winsize size{};
  if (ioctl(fileno(err_), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    text.resize(std::min<std::size_t>(text.size(), size.ws_col - 1u));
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
  struct stat line {};
  struct stat other {};
  if (!terminal_ || beside_ || !output || fstat(fileno(err_), &line) != 0 ||
      fstat(fileno(output), &other) != 0 || !S_ISCHR(other.st_mode) ||
      other.st_rdev != line.st_rdev) {
    return output;
  }
  auto* cookie = new Beside{this, fileno(output)};
  beside_ = fopencookie(cookie, "w", {nullptr, write_beside, nullptr, close_beside});
  if (!beside_) {
    delete cookie;
    return output;
  }
  std::setvbuf(beside_, nullptr, _IOLBF, BUFSIZ);  // as a terminal has standard output
  return beside_;
}

void ProgressLine::clear_on_signal() {
  if (const int descriptor = shown_on.exchange(-1); descriptor >= 0) {
    [[maybe_unused]] const ssize_t written = write(descriptor, kClear, sizeof kClear - 1);
  }
}
