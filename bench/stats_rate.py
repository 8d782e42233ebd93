#!/usr/bin/env python3
"""Measures card-game-stats' rate of one-deck games: on one job; on all jobs, against the
same number of separate one-job runs that share the range between them, started at once;
over a slice of 2^26 seeds, from which it works out the time for all 2^32; and a few large
games, 64 of 20,000 decks, on 4 jobs against 1.

Usage: bench/stats_rate.py [--build DIR] [--games N] [--jobs N] [--few-only]
"""
import argparse
import os
import subprocess
import time


def timed(commands):
    """Starts every command at once and returns the seconds until the last one ends."""
    start = time.perf_counter()
    processes = [subprocess.Popen(c, stdout=subprocess.DEVNULL) for c in commands]
    for process, command in zip(processes, commands):
        if process.wait() != 0:
            raise SystemExit(f"{' '.join(command)} exited with {process.returncode}")
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/release", help="build folder")
    parser.add_argument("--games", type=int, default=4_000_000,
                        help="games for the one-job and the all-jobs runs")
    parser.add_argument("--jobs", type=int, default=os.cpu_count(), help="jobs for all jobs")
    parser.add_argument("--few-only", action="store_true", help="only the few large games")
    args = parser.parse_args()
    stats = os.path.join(args.build, "card-game-stats")
    jobs = args.jobs
    print(f"{os.cpu_count()} cores; {jobs} jobs")

    few = ["--decks", "20000", "--games", "64"]
    few_one = min(timed([[stats, *few, "--jobs", "1"]]) for _ in range(3))
    few_four = min(timed([[stats, *few, "--jobs", "4"]]) for _ in range(3))
    print(f"64 games of 20,000 decks: {few_one:.2f} s on 1 job, {few_four:.2f} s on 4 jobs; "
          f"ratio {few_four / few_one:.2f} (best of 3 each)")
    if args.few_only:
        return

    one = timed([[stats, "--games", str(args.games // 4), "--jobs", "1"]])
    print(f"one job: {args.games // 4:,} games in {one:.2f} s, {args.games // 4 / one:,.0f} games/s")

    together = timed([[stats, "--games", str(args.games), "--jobs", str(jobs)]])
    share = args.games // jobs
    ranges = [(1 + i * share, args.games if i == jobs - 1 else (i + 1) * share) for i in range(jobs)]
    apart = timed([[stats, "--seeds", f"{first}-{last}", "--jobs", "1"] for first, last in ranges])
    print(f"{jobs} jobs: {args.games / together:,.0f} games/s; {jobs} separate one-job runs: "
          f"{args.games / apart:,.0f} games/s; ratio {apart / together:.2f}")

    slice_games = 2 ** 26
    sliced = timed([[stats, "--seeds", f"0-{slice_games - 1}", "--jobs", str(jobs)]])
    whole = sliced * 2 ** 32 / slice_games
    print(f"2^26 seeds on {jobs} jobs: {sliced:.1f} s, {slice_games / sliced:,.0f} games/s; "
          f"all 2^32 seeds would take {whole / 60:.1f} minutes")


if __name__ == "__main__":
    main()
