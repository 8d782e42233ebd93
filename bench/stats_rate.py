#!/usr/bin/env python3
"""Measures card-game-stats' rate of one-deck games against two yardsticks that play the
same games: mask-engine, the faster, on masks, and array-engine, the plain one, on
arrays. On one job against one of each, alternating, pinned to one processor with --cpu;
on all jobs, alternating too, against as many processes of each that share the range
between them, started at once, and as a multiple of one job's rate; over a slice of 2^26
seeds, from which it works out the time for the 2^31 distinct deals; and a few large
games, 64 of 20,000 decks, on 4 jobs against 1. It first checks that the yardsticks played
card-game-stats' games, as their tests do.

With --baseline DIR, it times the card-game-stats of another build, such as an earlier
commit's, in the same alternations, and gives this build's time as a share of its time.

Usage: bench/stats_rate.py [--build DIR] [--baseline DIR] [--games N] [--jobs N] [--runs N]
                           [--cpu N] [--few-only]
"""
import argparse
import json
import os
import statistics
import subprocess
import time


def timed(commands, cpu=None):
    """Starts every command at once, on processor `cpu` alone when it is given, and returns
    the seconds until the last one ends."""
    pin = (lambda: os.sched_setaffinity(0, {cpu})) if cpu is not None else None
    start = time.perf_counter()
    processes = [subprocess.Popen(c, stdout=subprocess.DEVNULL, preexec_fn=pin) for c in commands]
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
    parser.add_argument("--runs", type=int, default=3,
                        help="alternating runs of one job and of all jobs")
    parser.add_argument("--cpu", type=int, help="the processor of the one-job runs")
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

    engines = {name: os.path.join(args.build, name) for name in ("mask-engine", "array-engine")}
    for engine in engines.values():
        check_same_games(stats, engine, 20_000)

    baseline = os.path.join(args.baseline, "card-game-stats") if args.baseline else None
    games = args.games // 4
    programs = {"stats": [stats, "--seeds", f"1-{games}", "--jobs", "1"]}
    programs.update((name, [engine, "1", str(games)]) for name, engine in engines.items())
    if baseline:
        programs["baseline"] = [baseline, "--seeds", f"1-{games}", "--jobs", "1"]
    one = {name: [] for name in programs}
    for _ in range(args.runs):
        for name, command in programs.items():
            one[name].append(timed([command], args.cpu))
    one = {name: statistics.median(times) for name, times in one.items()}
    where = f"on processor {args.cpu}" if args.cpu is not None else "unpinned"
    print(f"one job, {where}, medians of {args.runs} alternating runs:")
    for name in ["stats", *engines] + (["baseline"] if baseline else []):
        ratios = ", ".join(f"{one[name] / one[engine]:.2f} of {engine}'s time"
                           for engine in engines if engine != name)
        label = {"stats": "card-game-stats", "baseline": "baseline"}.get(name, name)
        print(f"  {label}: {games / one[name]:,.0f} games/s; {ratios}")
    if baseline:
        print(f"  this build takes {one['stats'] / one['baseline']:.2f} of the baseline's time")

    share = args.games // jobs
    ranges = [(1 + i * share, args.games if i == jobs - 1 else (i + 1) * share) for i in range(jobs)]
    all_jobs = {"together": [[stats, "--games", str(args.games), "--jobs", str(jobs)]],
                "apart": [[stats, "--seeds", f"{first}-{last}", "--jobs", "1"]
                          for first, last in ranges]}
    all_jobs.update((name, [[engine, str(first), str(last)] for first, last in ranges])
                    for name, engine in engines.items())
    times = {name: [] for name in all_jobs}
    for _ in range(args.runs):
        for name, commands in all_jobs.items():
            times[name].append(timed(commands))
    times = {name: statistics.median(seconds) for name, seconds in times.items()}
    together, apart = times.pop("together"), times.pop("apart")
    at_once = times
    rate, one_rate = args.games / together, games / one["stats"]
    print(f"{jobs} jobs, medians of {args.runs} alternating runs: {rate:,.0f} games/s, "
          f"{rate / one_rate:.1f} times one job's rate; "
          f"{jobs} separate one-job runs: {args.games / apart:,.0f} games/s, "
          f"ratio {apart / together:.2f}")
    for name, seconds in at_once.items():
        print(f"  {jobs} {name}s at once: {args.games / seconds:,.0f} games/s, "
              f"ratio {seconds / together:.2f}")
    if baseline:
        base_together = timed([[baseline, "--games", str(args.games), "--jobs", str(jobs)]])
        base_rate = args.games / base_together
        ratios = ", ".join(f"ratio to the {name}s {seconds / base_together:.2f}"
                           for name, seconds in at_once.items())
        print(f"  baseline: {base_rate:,.0f} games/s, {base_rate / (games / one['baseline']):.1f} "
              f"times its one job's rate; {ratios}")

    slice_games = 2 ** 26
    for name, program in [("", stats)] + ([("baseline ", baseline)] if baseline else []):
        sliced = timed([[program, "--seeds", f"0-{slice_games - 1}", "--jobs", str(jobs)]])
        whole = sliced * 2 ** 31 / slice_games
        print(f"{name}2^26 seeds on {jobs} jobs: {sliced:.1f} s, {slice_games / sliced:,.0f} "
              f"games/s; the 2^31 distinct deals would take {whole / 60:.1f} minutes")


def check_same_games(stats, engine, games):
    """Stops unless a yardstick's figures for seeds 1 to `games` are card-game-stats' own."""
    summary = json.loads(subprocess.run([stats, "--seeds", f"1-{games}", "--json", "-"],
                                        check=True, capture_output=True, text=True).stdout)
    expected = (f"games {summary['games']} wins {summary['wins'][0]} {summary['wins'][1]} "
                f"draws {summary['draws']} turns {summary['turns']['sum']} "
                f"reshuffles {summary['reshuffles']['sum']}")
    played = subprocess.run([engine, "1", str(games)], check=True, capture_output=True,
                            text=True).stdout.strip()
    if played != expected:
        raise SystemExit(f"{os.path.basename(engine)} played other games: {played}, not {expected}")


if __name__ == "__main__":
    main()
