#include "system/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// A pseudo-terminal's two ends: a program's terminal is the second.
struct PseudoTerminal {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  int slave = -1;
  PseudoTerminal() {
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  }
  ~PseudoTerminal() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
};

TEST(Terminal, TellsEachKindOfStream) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  int sockets[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  const int null = open("/dev/null", O_WRONLY);
  const int folder = open("/", O_RDONLY);
  char name[] = "/tmp/terminal-test-XXXXXX";
  const int regular = mkstemp(name);
  ASSERT_GE(regular, 0);
  unlink(name);
  const PseudoTerminal terminal;
  ASSERT_GE(terminal.slave, 0);
  const struct Case {
    int descriptor;
    StreamKind kind;
  } cases[] = {{pipe_ends[1], StreamKind::pipe}, {sockets[0], StreamKind::socket},
               {null, StreamKind::device},       {folder, StreamKind::other},
               {regular, StreamKind::regular},   {terminal.slave, StreamKind::terminal},
               {-1, StreamKind::closed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    EXPECT_EQ(stream_kind(c.descriptor), c.kind);
    EXPECT_EQ(is_terminal(c.descriptor), c.kind == StreamKind::terminal);
  }
  for (const int descriptor :
       {pipe_ends[0], pipe_ends[1], sockets[0], sockets[1], null, folder, regular}) {
    close(descriptor);
  }
}

TEST(Terminal, SaysItsWidthAndKnowsItselfByAnotherName) {
  const PseudoTerminal terminal;
  ASSERT_GE(terminal.slave, 0);
  winsize size{};
  size.ws_col = 77;
  size.ws_row = 20;
  ASSERT_EQ(ioctl(terminal.master, TIOCSWINSZ, &size), 0);
  EXPECT_EQ(terminal_width(terminal.slave), 77u);
  const int null = open("/dev/null", O_WRONLY);
  EXPECT_EQ(terminal_width(null), 0u);
  const int again = open(ptsname(terminal.master), O_WRONLY | O_NOCTTY);
  const PseudoTerminal other;
  EXPECT_TRUE(same_terminal(terminal.slave, again));
  EXPECT_FALSE(same_terminal(terminal.slave, other.slave));
  EXPECT_FALSE(same_terminal(terminal.slave, null));
  EXPECT_FALSE(same_terminal(null, null));
  close(again);
  close(null);
}

TEST(Terminal, AHookedStreamCallsItsHookBeforeEachWriteAndKeepsItsDescriptor) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::string seen;
  struct Context {
    int descriptor;
    std::string* seen;
  } context{ends[0], &seen};
  const auto before = [](void* opaque) {
    auto* c = static_cast<Context*>(opaque);
    char buffer[64];
    const ssize_t got = read(c->descriptor, buffer, sizeof buffer);
    c->seen->append("[").append(buffer, got > 0 ? static_cast<std::size_t>(got) : 0).append("]");
  };
  ASSERT_EQ(fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
  std::FILE* stream = stream_with_hook(ends[1], before, &context);
  ASSERT_NE(stream, nullptr);
  std::fputs("one ", stream);  // buffered by lines: nothing written yet
  std::fputs("line\n", stream);
  std::fputs("two\n", stream);
  ASSERT_EQ(std::fclose(stream), 0);
  before(&context);
  EXPECT_EQ(seen, "[][one line\n][two\n]");
  EXPECT_EQ(write(ends[1], "x", 1), 1) << "the descriptor is left open";
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
