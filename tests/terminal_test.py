#!/usr/bin/env python3
"""card-game-stats' progress line on a terminal of 40 columns, as a person meets it in a shell
with job control: one line that never wraps, cut anew when the terminal is resized; cleared
before Ctrl-Z stops the program and redrawn after `fg`, the time stopped left out of the
rate; cleared by Ctrl-C; and never glued to the rows of `--csv -` on the same terminal. And
card-game with a person at the terminal: each answer ends its line once, an end of input
at a question too, and the computer player answers at a pace a person can follow.

Usage: terminal_test.py CARD_GAME_STATS CARD_GAME
"""
import fcntl
import os
import pty
import re
import select
import shlex
import struct
import sys
import termios
import time

CLEAR = "\r\x1b[K"
failures = []


def fail(message):
    print("FAIL: " + message)
    failures.append(message)


class Terminal:
    """An interactive bash in a pseudo-terminal, and everything it has shown."""

    def __init__(self, columns):
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
            os.environ.update(PS1="ready> ", TERM="dumb", INPUTRC="/dev/null")
            os.execvp("bash", ["bash", "--norc", "--noprofile", "-i"])
        self.shown = ""
        self.arrived = []  # (when, where in `shown`) for each piece read
        self.wait_for("ready> ")

    def read(self, seconds):
        end = time.monotonic() + seconds
        while (left := end - time.monotonic()) > 0:
            if select.select([self.master], [], [], left)[0]:
                try:
                    piece = os.read(self.master, 65536).decode(errors="replace")
                except OSError:
                    return
                self.arrived.append((time.monotonic(), len(self.shown)))
                self.shown += piece

    def arrival(self, where):
        """When the character at `where` in `shown` was read."""
        when = None
        for at, start in self.arrived:
            if start > where:
                break
            when = at
        return when

    def wait_for(self, text, seconds=60):
        start = len(self.shown)
        end = time.monotonic() + seconds
        while text not in self.shown[start:] and time.monotonic() < end:
            self.read(0.05)
        if text not in self.shown[start:]:
            fail(f"waited in vain for {text!r}; the end of what was shown: {self.shown[-300:]!r}")
            raise SystemExit(1)

    def type(self, text):
        os.write(self.master, text.encode())

    def resize(self, columns):
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))

    def close(self):
        self.type("exit\n")
        self.read(0.5)
        os.close(self.master)
        os.waitpid(self.pid, 0)


def draws(text):
    """The texts of the progress line drawn in `text`, each with where it starts."""
    return [(m.start(), m.group(1)) for m in re.finditer(r"\r\x1b\[K([^\r\n\x1b]*)", text)]


def rate(draw):
    found = re.search(r"([\d,]+) games/s", draw)
    return int(found.group(1).replace(",", "")) if found else None


def stop_and_continue(stats):
    terminal = Terminal(40)
    start = len(terminal.shown)
    terminal.type(shlex.quote(stats) + " --games 4000000000 --jobs 2\n")
    terminal.read(1.5)
    widened = len(terminal.shown)
    terminal.resize(120)  # wide enough for the rate
    terminal.read(1)
    terminal.type("\x1a")  # Ctrl-Z
    terminal.wait_for("Stopped")
    stopped_at = len(terminal.shown)
    terminal.read(5)  # twice as long as it ran: counted, the time stopped would cut the rate to a third
    terminal.type("fg\n")
    terminal.read(1.5)
    terminal.type("\x03")  # Ctrl-C
    terminal.wait_for("ready> ")
    shown = terminal.shown
    terminal.close()

    narrow = [text for _, text in draws(shown[start:widened]) if text]
    if not narrow:
        fail(f"no progress line: {shown[start:widened][-300:]!r}")
        return
    for text in narrow:
        if len(text) > 39:
            fail(f"a line of {len(text)} characters on a terminal of 40 columns: {text!r}")
    wide = [text for _, text in draws(shown[widened:stopped_at])[1:] if text]
    if not wide or not all(rate(text) for text in wide):
        fail(f"the line is not drawn again to the new width: {wide[:2]!r}")
        return
    before, after = shown[start:stopped_at], shown[stopped_at:]
    if before.rfind(CLEAR) < before.rfind(" games ("):
        fail(f"the line is left on the screen when the program stops: {before[-200:]!r}")
    redrawn = [text for _, text in draws(after) if rate(text)]
    if not redrawn:
        fail(f"no progress line after fg: {after[:300]!r}")
        return
    last_rate, next_rate = rate(wide[-1]), rate(redrawn[0])
    if next_rate < 0.6 * last_rate:
        fail(f"the rate counts the time stopped: {last_rate} games/s before, {next_rate} after")
    ended = after[: after.rfind("ready> ")]
    if ended.rfind(CLEAR) < ended.rfind(" games ("):
        fail(f"the line is left on the screen after Ctrl-C: {ended[-200:]!r}")


def lines_on_screen(text, columns):
    """The lines a terminal of `columns` columns is left showing after `text`."""
    lines, line, column = [], [], 0
    for token in re.findall(r"\r\x1b\[K|\x1b\[[0-9;?]*[A-Za-z]|\r|\n|.", text, re.S):
        if token == CLEAR or token == "\r":
            if token == CLEAR:
                line = []
            column = 0
        elif token == "\n":
            lines.append("".join(line))
            line, column = [], 0
        elif not token.startswith("\x1b"):
            if column == columns:  # the terminal wraps
                lines.append("".join(line))
                line, column = [], 0
            line[column:column + 1] = [token]
            column += 1
    return lines + ["".join(line)]


def rows_on_the_same_terminal(stats):
    terminal = Terminal(40)
    start = len(terminal.shown)
    terminal.type(shlex.quote(stats) + " --games 20000 --decks 10 --jobs 1 --csv -\n")
    terminal.wait_for("ready> ")
    shown = terminal.shown[start:]
    terminal.close()
    if not any(" of 20,000 games" in text for _, text in draws(shown)):
        fail("no progress line beside the rows; the check shows nothing")
    lines = lines_on_screen(shown, 40)[1:-1]  # less the command and the prompt
    bad = [line for line in lines if not re.fullmatch(r"\d+,[012],\d+,\d+|seed,winner,turns,reshuffles", line)]
    if bad or len(lines) != 20001:
        fail(f"{len(lines)} lines on the screen, {len(bad)} not rows, such as {bad[:3]!r}")


def person_at_the_table(game):
    terminal = Terminal(80)
    start = len(terminal.shown)
    terminal.type(shlex.quote(game) + " --player1 human --seed 11\n")
    terminal.wait_for("play with? ")
    terminal.type("1\n")
    questions = 0
    while "plays it again" not in terminal.shown[start:]:
        before = len(terminal.shown)
        terminal.read(0.2)
        if terminal.shown.endswith("Enter for 1] "):
            terminal.type("\n")
            questions += 1
        elif len(terminal.shown) == before and "ready> " in terminal.shown[start + 10:]:
            break
    while not terminal.shown.endswith("ready> "):
        terminal.wait_for("ready> ")
    shown = terminal.shown[start:]
    if questions < 3:
        fail(f"{questions} questions in the game of seed 11: {shown[-300:]!r}")
    if "Enter for 1] \r\n\r\n" in shown:
        fail("an answer typed on the terminal ends its line twice")
    if not shown.rstrip("ready> \r\n").endswith("This deal is seed 11: --seed 11 plays it again"):
        fail(f"the game does not end with its seed: {shown[-200:]!r}")
    lines = [m.start() + start for m in re.finditer(r"\r\n", shown)]
    gaps = []
    for m in re.finditer(r"\r\nPlayer 2 (plays|takes)", shown):
        at = m.start() + start + 2
        previous = max(end for end in lines if end < at - 2)
        gaps.append(terminal.arrival(at) - terminal.arrival(previous))
    terminal.close()
    if len(gaps) < 20 or min(gaps) < 0.2:
        fail(f"Player 2 answers sooner than a person can follow: {len(gaps)} turns, "
             f"the quickest in {min(gaps, default=0):.3f} s")


def input_ended_at_a_question(game):
    """Ctrl-D at a question ends the game on a line of its own, as after a line typed and
    ended by Ctrl-D: the terminal echoed no line break."""
    for typed, after in [("\x04", "Enter for 1] \r\nThis deal is seed 11"),
                         ("2\x04\x04", "Enter for 1] 2\r\nYou play ")]:
        terminal = Terminal(80)
        start = len(terminal.shown)
        terminal.type(shlex.quote(game) + " --player1 human --seed 11\n")
        terminal.wait_for("play with? ")
        terminal.type("1\n")
        terminal.wait_for("Enter for 1] ")
        terminal.type(typed)
        terminal.wait_for("ready> ")
        shown = terminal.shown[start:]
        terminal.close()
        if after not in shown:
            fail(f"after {typed!r} at a question: {shown[-300:]!r}")


def main():
    stats = os.path.abspath(sys.argv[1])
    game = os.path.abspath(sys.argv[2])
    try:
        stop_and_continue(stats)
        rows_on_the_same_terminal(stats)
        person_at_the_table(game)
        input_ended_at_a_question(game)
    except OSError as error:
        print(f"SKIP: no pseudo-terminal here: {error}")
        sys.exit(77)
    if not failures:
        print("the progress line stays one line, and leaves the screen clean; a person's game "
              "reads right and is paced")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
