#!/usr/bin/env python3
"""Times whole runs of card-game against the floor program, card-floor, which only builds
the same cards as a pile and releases them. The two alternate within one run, so both see
the same machine; the table gives the medians and their ratios.

Usage: bench/compare.py [--build DIR] [--runs N] [DECKS ...]
"""
import argparse
import os
import statistics
import subprocess
import sys
import time


def measure(command, stdin_text):
    """Wall-clock seconds and peak resident memory in MiB of one run of `command`."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
    process.stdin.write(stdin_text.encode())
    process.stdin.close()
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit(f"{' '.join(command)} exited with {process.returncode}")
    return elapsed, usage.ru_maxrss / 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/release", help="build folder")
    parser.add_argument("--runs", type=int, default=5, help="runs of each program per size")
    parser.add_argument("decks", type=int, nargs="*", default=[1000, 100000, 1000000])
    args = parser.parse_args()

    game = [os.path.join(args.build, "card-game")]
    print(f"{os.cpu_count()} cores; median of {args.runs} alternating runs each")
    print(f"| decks | card-game s | floor s | time ratio | card-game MiB | floor MiB | memory ratio |")
    print(f"|---:|---:|---:|---:|---:|---:|---:|")
    for decks in args.decks:
        floor = [os.path.join(args.build, "card-floor"), str(decks)]
        games, floors = [], []
        for _ in range(args.runs):
            games.append(measure(game, f"{decks}\n"))
            floors.append(measure(floor, ""))
        game_s = statistics.median(t for t, _ in games)
        floor_s = statistics.median(t for t, _ in floors)
        game_mib = statistics.median(m for _, m in games)
        floor_mib = statistics.median(m for _, m in floors)
        print(f"| {decks:,} | {game_s:.3f} | {floor_s:.3f} | {game_s / floor_s:.2f} "
              f"| {game_mib:,.0f} | {floor_mib:,.0f} | {game_mib / floor_mib:.2f} |", flush=True)


if __name__ == "__main__":
    main()
