#!/usr/bin/env python3
"""Measures card-game-stats' rate of one-deck games against array-engine, the same games
played on plain arrays: on one job against one array-engine, alternating; on all jobs
against as many array-engine processes that share the range between them, started at
once; over a slice of 2^26 seeds, from which it works out the time for the 2^31 distinct
deals; and a few large games, 64 of 20,000 decks, on 4 jobs against 1. It first checks that
both played the same games, as the test of array-engine does.

With --baseline DIR, it times the card-game-stats of another build, such as an earlier
commit's, in the same alternations, and gives this build's time as a share of its time.

Usage: bench/stats_rate.py [--build DIR] [--baseline DIR] [--games N] [--jobs N] [--runs N]
                           [--few-only]
"""
import argparse
import json
import os
import statistics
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
    parser.add_argument("--baseline", help="build folder of another card-game-stats to time")
    parser.add_argument("--runs", type=int, default=3, help="alternating runs of one job")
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

    engine = os.path.join(args.build, "array-engine")
    check_same_games(stats, engine, 20_000)

    baseline = os.path.join(args.baseline, "card-game-stats") if args.baseline else None
    games = args.games // 4
    one = {"stats": [], "engine": [], "baseline": []}
    for _ in range(args.runs):
        one["stats"].append(timed([[stats, "--seeds", f"1-{games}", "--jobs", "1"]]))
        one["engine"].append(timed([[engine, "1", str(games)]]))
        if baseline:
            one["baseline"].append(timed([[baseline, "--seeds", f"1-{games}", "--jobs", "1"]]))
    stats_one, engine_one = (statistics.median(one[k]) for k in ("stats", "engine"))
    print(f"one job: {games / stats_one:,.0f} games/s; array-engine: {games / engine_one:,.0f} "
          f"games/s; time ratio {stats_one / engine_one:.2f} (medians of {args.runs})")
    if baseline:
        base_one = statistics.median(one["baseline"])
        print(f"  baseline: {games / base_one:,.0f} games/s, time ratio to array-engine "
              f"{base_one / engine_one:.2f}; this build takes {stats_one / base_one:.2f} of its time")

    share = args.games // jobs
    ranges = [(1 + i * share, args.games if i == jobs - 1 else (i + 1) * share) for i in range(jobs)]
    together = timed([[stats, "--games", str(args.games), "--jobs", str(jobs)]])
    engines = timed([[engine, str(first), str(last)] for first, last in ranges])
    apart = timed([[stats, "--seeds", f"{first}-{last}", "--jobs", "1"] for first, last in ranges])
    print(f"{jobs} jobs: {args.games / together:,.0f} games/s; {jobs} array-engines at once: "
          f"{args.games / engines:,.0f} games/s, ratio {engines / together:.2f}; {jobs} separate "
          f"one-job runs: {args.games / apart:,.0f} games/s, ratio {apart / together:.2f}")
    if baseline:
        base_together = timed([[baseline, "--games", str(args.games), "--jobs", str(jobs)]])
        print(f"  baseline: {args.games / base_together:,.0f} games/s, ratio to the array-engines "
              f"{engines / base_together:.2f}")

    slice_games = 2 ** 26
    for name, program in [("", stats)] + ([("baseline ", baseline)] if baseline else []):
        sliced = timed([[program, "--seeds", f"0-{slice_games - 1}", "--jobs", str(jobs)]])
        whole = sliced * 2 ** 31 / slice_games
        print(f"{name}2^26 seeds on {jobs} jobs: {sliced:.1f} s, {slice_games / sliced:,.0f} "
              f"games/s; the 2^31 distinct deals would take {whole / 60:.1f} minutes")

def check_same_games(stats, engine, games):
    """Stops unless array-engine's figures for seeds 1 to `games` are card-game-stats' own."""
    summary = json.loads(subprocess.run([stats, "--seeds", f"1-{games}", "--json", "-"],
                                        check=True, capture_output=True, text=True).stdout)
    expected = (f"games {summary['games']} wins {summary['wins'][0]} {summary['wins'][1]} "
                f"draws {summary['draws']} turns {summary['turns']['sum']} "
                f"reshuffles {summary['reshuffles']['sum']}")
    played = subprocess.run([engine, "1", str(games)], check=True, capture_output=True,
                            text=True).stdout.strip()
    if played != expected:
        raise SystemExit(f"array-engine played other games: {played}, not {expected}")


if __name__ == "__main__":
    main()
