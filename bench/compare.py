#!/usr/bin/env python3
"""Times whole runs of card-game against two floors, alternating the three within one run
so that all see the same machine: heap-floor, the same cards as nodes got one by one from
the plain heap, walked and deleted; and card-floor, the cards built as a pile with the
project's own cards library and released. The table gives the medians and the game's
ratios to each floor.

With --baseline DIR, it times the card-game of another build in the same alternation
instead, such as one configured with -DCARD_GAME_HARDEN=OFF, and gives the ratio to it.

Usage: bench/compare.py [--build DIR] [--baseline DIR] [--runs N] [DECKS ...]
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
    returncode = os.waitstatus_to_exitcode(status)
    if returncode != 0:
        sys.exit(f"{' '.join(command)} exited with {returncode}")
    return elapsed, usage.ru_maxrss / 1024


def medians(runs):
    return statistics.median(t for t, _ in runs), statistics.median(m for _, m in runs)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/release", help="build folder")
    parser.add_argument("--baseline", help="build folder of a card-game to compare with")
    parser.add_argument("--runs", type=int, default=5, help="runs of each program per size")
    parser.add_argument("decks", type=int, nargs="*", default=[1000, 100000, 1000000])
    args = parser.parse_args()

    game = [os.path.join(args.build, "card-game")]
    print(f"{os.cpu_count()} cores; median of {args.runs} alternating runs each")
    if args.baseline:
        compare_builds(game, [os.path.join(args.baseline, "card-game")], args)
        return
    print("| decks | card-game s | heap floor s | card floor s | time / heap | time / card "
          "| card-game MiB | heap floor MiB | card floor MiB | memory / heap | memory / card |")
    print("|---:" * 11 + "|")
    for decks in args.decks:
        heap = [os.path.join(args.build, "heap-floor"), str(decks)]
        cards = [os.path.join(args.build, "card-floor"), str(decks)]
        runs = {"game": [], "heap": [], "cards": []}
        for _ in range(args.runs):
            runs["game"].append(measure(game, f"{decks}\n"))
            runs["heap"].append(measure(heap, ""))
            runs["cards"].append(measure(cards, ""))
        (game_s, game_mib), (heap_s, heap_mib), (cards_s, cards_mib) = (
            medians(runs[name]) for name in ("game", "heap", "cards"))
        print(f"| {decks:,} | {game_s:.3f} | {heap_s:.3f} | {cards_s:.3f} "
              f"| {game_s / heap_s:.2f} | {game_s / cards_s:.2f} "
              f"| {game_mib:,.0f} | {heap_mib:,.0f} | {cards_mib:,.0f} "
              f"| {game_mib / heap_mib:.2f} | {game_mib / cards_mib:.2f} |", flush=True)


def compare_builds(game, baseline, args):
    print("| decks | card-game s | baseline s | time ratio | card-game MiB | baseline MiB |")
    print("|---:" * 6 + "|")
    for decks in args.decks:
        runs = {"game": [], "baseline": []}
        for _ in range(args.runs):
            runs["game"].append(measure(game, f"{decks}\n"))
            runs["baseline"].append(measure(baseline, f"{decks}\n"))
        (game_s, game_mib), (base_s, base_mib) = medians(runs["game"]), medians(runs["baseline"])
        print(f"| {decks:,} | {game_s:.3f} | {base_s:.3f} | {game_s / base_s:.2f} "
              f"| {game_mib:,.0f} | {base_mib:,.0f} |", flush=True)


if __name__ == "__main__":
    main()
