#!/usr/bin/python3
"""card-game-plot draws every kind of figure from fixed summaries, in each format; each
figure, read back from matplotlib's artists, shows what its summary holds; it refuses what it
cannot read with one line and exit 1, in bounded memory; and it writes its output as the
shell's > would, leaving nothing behind.
Usage: plot_test.py PROGRAM DATA_DIR STATS_PROGRAM; exits 77, skipped, where matplotlib is
missing."""

import concurrent.futures
import copy
import importlib.machinery
import importlib.util
import json
import os
import re
import resource
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

program, data, stats = sys.argv[1], sys.argv[2], sys.argv[3]
try:
    import matplotlib
except ImportError:
    print("skipped: matplotlib is missing")
    sys.exit(77)
matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

plt.matplotlib = matplotlib
loader = importlib.machinery.SourceFileLoader("card_game_plot", program)
plot = importlib.util.module_from_spec(importlib.util.spec_from_loader(loader.name, loader))
loader.exec_module(plot)

failures = []


def fail(why):
    failures.append(why)


def summary(name):
    return os.path.join(data, name + ".json")


def load(name):
    with open(summary(name)) as file:
        return json.load(file)


# Each figure: its arguments, the summaries it draws, and the texts it must show, its title
# first: every title names the games, the decks, the strategies and the table.
FIGURES = [
    ("lengths", [], ["plain"],
     ["Game length, 400 games of 1 deck", "first against first, open table", "turns", "games",
      "mean 44.59", "median 34", "99th percentile 149", "153 turns or more, to 214"]),
    ("shares", ["--figure", "shares"], ["plain"],
     ["Win shares, 400 games of 1 deck", "first against first, open table", "result",
      "share of the games, with its 95% interval", "Player 1 wins", "Draws"]),
    ("means", ["--figure", "shares"], ["tournament"],
     ["Mean share of the wins in each seat, 200 deals of 1 deck, 1,800 games",
      "3 strategies, each against every one, open table", "strategy", "as Player 2", "steer"]),
    ("table", [], ["tournament"],
     ["Player 1's share of the wins, 200 deals of 1 deck, 1,800 games",
      "3 strategies, each against every one, open table", "Player 1's strategy", "63.50%",
      "n.s.", "100%", "Player 1's share of the wins"]),
    ("compare", [], ["compare"],
     ["Player 1 on steer against first, 300 deals of 1 deck, 600 games",
      "steer against first, compared with Player 1 on first, open table", "Player 1 on first",
      "steer less first, points of share, with its 95% interval", "132",
      "difference +0.33 points, McNemar's p = 1", "deals"]),
    ("decks", [], ["plain", "three-decks"],
     ["Win shares and game length against the number of decks, 500 games in 2 summaries",
      "first against first, open table", "decks", "mean game length, turns",
      "share of the wins, with its 95% interval"]),
]
# Pixels of each PNG at matplotlib's 100 dots an inch.
PNG_SIZES = {"lengths": (800, 450), "table": (680, 500), "decks": (1200, 500)}
MEBIBYTE = 1 << 20


# A card-game-stats built with AddressSanitizer, which the plot starts to check each summary,
# needs more address space than any limit here: under it, the runs go unlimited, and the
# other builds hold the plot to its bounds.
with open(stats, "rb") as built:
    SANITIZED = b"__asan_init" in built.read()


def limited(kilobytes):
    """An address-space limit, so that a reader without a bound fails rather than fills memory."""
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (kilobytes << 10, kilobytes << 10))
    return None if SANITIZED else limit


def run(arguments, memory=1 << 20, **options):
    return subprocess.run([program] + arguments, capture_output=True, text=True, check=False,
                          preexec_fn=limited(memory), **options)


def svg_texts(path):
    root = ElementTree.parse(path).getroot()
    if not root.tag.endswith("svg"):
        fail(f"{path} is not SVG")
    return {" ".join("".join(node.itertext()).split()) for node in root.iter()
            if node.tag.endswith("text")}


def png_facts(content):
    """The width, height and text chunks of a PNG."""
    if not content.startswith(b"\x89PNG\r\n\x1a\n"):
        return None, None, {}
    width, height = struct.unpack(">II", content[16:24])
    texts = {}
    at = 8
    while at < len(content):
        length, kind = struct.unpack(">I4s", content[at:at + 8])
        if kind == b"tEXt":
            key, _, value = content[at + 8:at + 8 + length].partition(b"\0")
            texts[key.decode("latin-1")] = value.decode("latin-1")
        at += 12 + length
    return width, height, texts


def check_figure(folder, figure, extension):
    name, arguments, summaries, texts = figure
    title = ", ".join(texts[:2])
    path = os.path.join(folder, name + extension)
    done = run(["-o" if extension != ".png" else "--output", path] + arguments +
               [summary(s) for s in summaries])
    if done.returncode != 0 or done.stderr:
        fail(f"{name}{extension}: exit {done.returncode}, {done.stderr!r}")
        return
    if os.path.getsize(path) < 5000:
        fail(f"{name}{extension} is too small to hold the figure")
    if extension == ".svg":
        shown = svg_texts(path)
        for text in texts:
            if text not in shown:
                fail(f"{name}.svg lacks the text {text!r}")
    elif extension == ".png":
        # Its title among its text chunks, and its size in pixels.
        with open(path, "rb") as file:
            width, height, chunks = png_facts(file.read())
        if chunks.get("Title") != title:
            fail(f"{name}.png has the title {chunks.get('Title')!r}, not {title!r}")
        if name in PNG_SIZES and (width, height) != PNG_SIZES[name]:
            fail(f"{name}.png is {width} by {height}, not {PNG_SIZES[name]}")
    else:
        with open(path, "rb") as file:
            content = file.read()
        if not content.startswith(b"%PDF-") or not content.rstrip().endswith(b"%%EOF") or \
                f"/Title ({title})".encode() not in content.replace(b"\\'", b"'"):
            fail(f"{name}.pdf is not a PDF titled {title!r}")


# Figures read back from their artists.

def drawn(kind, summaries):
    figure, lines = getattr(plot, f"draw_{kind}")(plt, summaries)
    figure.tight_layout(rect=getattr(figure, "card_game_rect", (0, 0, 1, 1)))
    figure.canvas.draw()
    return figure, lines


def texts_of(figure):
    return [text for text in figure.findobj(matplotlib.text.Text) if text.get_text()]


def check_table():
    tournament = load("tournament")
    # Shares from the far ends of the scale, which a scale cut short draws alike.
    for index, share in enumerate([0.0134, 0.2211, 0.5, 0.77, 0.99, 0.4, 0.6, 0.5, 0.5]):
        tournament["cells"][index]["shares"]["player1"] = {"share": share, "low": share - 0.01,
                                                           "high": share + 0.01}
    figure, _ = drawn("table", [tournament])
    heat = figure.axes[0]
    image = heat.images[0]
    norm = image.norm
    if (norm.vmin, norm.vmax) != (0, 1) or abs(norm(0.5) - 0.5) > 1e-12:
        fail(f"the heat map's scale is {norm.vmin} to {norm.vmax}, centred at {norm.inverse(0.5)}")
    colours = [tuple(image.cmap(norm(share))) for share in (0.0134, 0.2211, 0.77, 0.99)]
    if len(set(colours)) != 4:
        fail(f"the heat map draws 1.34%, 22.11%, 77% and 99% in {len(set(colours))} colours")
    red, green, blue, _ = image.cmap(norm(0.5))
    low, high = image.cmap(norm(0.0)), image.cmap(norm(1.0))
    if min(red, green, blue) < 0.9 or not (low[2] > low[0] and high[0] > high[2]):
        fail("the heat map's scale does not run from blue through white at 50% to red")
    bar = figure.axes[1]
    labels = [tick.get_text() for tick in bar.get_yticklabels()]
    if labels != ["0%", "25%", "50%", "75%", "100%"] or \
            bar.get_ylabel() != "Player 1's share of the wins":
        fail(f"the colour bar reads {labels}, labelled {bar.get_ylabel()!r}")
    cells = {text.get_text(): text for text in heat.texts}
    for label, colour in (("1.34%", "white"), ("99.00%", "white"), ("50.00%\nn.s.", "black"),
                          ("40.00%", "black")):
        if label not in cells or cells[label].get_color() != colour:
            fail(f"the cell {label!r} is not written in {colour}")
    default = matplotlib.rcParams["font.size"]
    notes = [text for text in texts_of(figure) if "n.s." in text.get_text()]
    if len(notes) < 2 or min(text.get_fontsize() for text in notes) < default:
        fail(f"the n.s. marks are smaller than the default size {default}")
    plt.close(figure)


def lengths_summaries(folder):
    made = {}
    for decks in (1, 4, 13, 100):
        path = os.path.join(folder, f"decks{decks}.json")
        done = subprocess.run([stats, "--games", "4000", "--decks", str(decks), "--json", path],
                              capture_output=True, check=False)
        if done.returncode != 0:
            fail(f"{decks} decks: card-game-stats exits {done.returncode}")
            continue
        with open(path) as file:
            made[decks] = json.load(file)
    return made


def check_lengths(made):
    """The bars are as wide as a multiple of the period, from edges at 13 + 4k, and count
    every game once."""
    # One whose shortest games are not of 13 turns, whose bars start at 13 + 4k all the same.
    later = copy.deepcopy(made[1])
    counts = later["turns"]["counts"]
    counts["18"] = counts.get("18", 0) + counts.pop("13") + counts.pop("14") + counts.pop("17")
    for decks, tally in sorted(made.items()) + [("1 (from 18 turns)", later)]:
        figure, _ = drawn("lengths", [tally])
        bars = figure.axes[0].patches
        widths = {round(bar.get_width(), 9) for bar in bars}
        edges = [bar.get_x() for bar in bars]
        games = sum(bar.get_height() for bar in bars)
        counts = {int(length): count for length, count in tally["turns"]["counts"].items()}
        if len(widths) != 1 or widths.pop() % 4 != 0 or \
                any((edge - 13) % bars[0].get_width() != 0 for edge in edges):
            fail(f"{decks} decks: bars of widths {sorted({b.get_width() for b in bars})} at "
                 f"{edges[:5]}...")
        elif games != tally["games"] or len(bars) > plot.MOST_BARS + 2:
            fail(f"{decks} decks: {len(bars)} bars of {games} games, not {tally['games']}")
        else:
            # Each bar but the last, which holds every longer game, holds its own lengths.
            for bar in bars[:-1]:
                start, end = bar.get_x(), bar.get_x() + bar.get_width()
                held = sum(count for length, count in counts.items() if start <= length < end)
                if held != bar.get_height():
                    fail(f"{decks} decks: the bar from {start} holds {bar.get_height()}, "
                         f"not {held}")
                    break
        plt.close(figure)
    # A summary of 100 games, one of them 400,013 turns long, draws as few bars, and the mean
    # past them is named and not drawn.
    tally = copy.deepcopy(made[1])
    longest = max(tally["turns"]["counts"], key=int)
    tally["turns"]["counts"][longest] -= 1
    tally["turns"]["counts"]["400013"] = 1
    tally["turns"]["sum"] += 400013 - int(longest)
    figure, _ = drawn("lengths", [tally])
    axes = figure.axes[0]
    names = [text.get_text() for text in axes.get_legend().get_texts()]
    if len(axes.patches) > plot.MOST_BARS + 2 or axes.get_xlim()[1] > 1000 or \
            not any(name.endswith("to 400,013") for name in names):
        fail(f"a game of 400,013 turns: {len(axes.patches)} bars to {axes.get_xlim()}, {names}")
    plt.close(figure)


def legend_names(figure):
    return [text.get_text() for legend in figure.legends + [a.get_legend() for a in figure.axes
                                                           if a.get_legend()]
            for text in legend.get_texts()]


def check_decks(made):
    plain, three, compare = load("plain"), load("three-decks"), load("compare")
    # Ticks at the deck counts and nowhere else, on a linear axis and on a logarithmic one.
    for summaries, expected, games in (([three, plain], ["1", "3"], "500 games"),
                                       ([made[100], made[4], made[1]], ["1", "4", "100"],
                                        "12,000 games")):
        figure, lines = drawn("decks", summaries)
        for axes in figure.axes:
            ticks = [tick.get_text() for tick in axes.get_xticklabels()]
            if ticks != expected or axes.xaxis.get_minorticklocs().size:
                fail(f"the decks figure's ticks are {ticks}, and "
                     f"{axes.xaxis.get_minorticklocs().size} minor ones")
        if games not in lines[0] or lines[1] != "first against first, open table":
            fail(f"the decks figure's title is {lines}")
        plt.close(figure)
    # A comparison and a closed table beside plain runs: a line for each, each named.
    closed = copy.deepcopy(three)
    closed["table"] = "closed"
    closed["players"] = ["sampler", "first"]
    figure, lines = drawn("decks", [plain, three, compare, closed])
    names = legend_names(figure)
    lines_drawn = figure.axes[1].get_lines()
    for name in ("first against first, open table", "sampler against first, closed table",
                 "steer against first, compared with Player 1 on first, open table"):
        if name not in names:
            fail(f"the decks figure of three settings does not name {name!r}: {names}")
    if len(lines_drawn) != 3 or lines[1] != "3 settings, named below":
        fail(f"the decks figure of three settings draws {len(lines_drawn)} lengths, {lines}")
    plt.close(figure)
    # Text outside the figure is drawn nowhere: the legend of settings stays inside.
    cases = [([plain], "the decks figure draws two summaries or more"),
             ([plain, compare], "the decks figure needs two deck counts of one setting"),
             ([plain, three, copy.deepcopy(plain)], "two summaries of 1 deck have one setting")]
    for summaries, said in cases:
        try:
            drawn("decks", summaries)
            fail(f"the decks figure of {len(summaries)} summaries is drawn, not refused")
        except plot.Refused as error:
            if not str(error).startswith(said):
                fail(f"the decks figure is refused with {error}, not {said!r}")


def check_compare():
    figure, lines = drawn("compare", [load("compare")])
    counts = figure.axes[0]
    texts = {text.get_text(): text.get_color() for text in counts.texts}
    # The darkest cell in white and the lightest in black; the colours from no deal.
    if texts != {"132": "white", "123": "white", "23": "black", "22": "black"} or \
            counts.images[0].norm.vmin != 0:
        fail(f"the comparison's counts are written {texts}, "
             f"the scale from {counts.images[0].norm.vmin}")
    if len(figure.axes) != 3 or figure.axes[2].get_ylabel() != "deals":
        fail("the comparison has no colour bar of deals")
    if "McNemar's p = 1" not in figure.axes[1].get_title():
        fail(f"the comparison does not give its p-value: {figure.axes[1].get_title()!r}")
    plt.close(figure)
    compare = load("compare")
    compare["compare"]["p_value"] = 0
    if plot.p_value_text(compare["compare"]) != "McNemar's p < 1e-300":
        fail(f"a p-value below 1e-300 reads {plot.p_value_text(compare['compare'])!r}")


def check_shares():
    for name in ("tournament", "plain"):
        tally = load(name)
        tally["table"] = "closed"
        # Bars as high as the axis, which a legend inside it would cover.
        for mean in tally.get("means", []):
            mean["mean"] = {"share": 0.95, "low": 0.94, "high": 0.96}
        figure, lines = drawn("shares", [tally])
        axes = figure.axes[0]
        renderer = figure.canvas.get_renderer()
        legend = axes.get_legend()
        if legend is not None:
            box = legend.get_window_extent(renderer)
            for bar in axes.patches:
                if box.overlaps(bar.get_window_extent(renderer)):
                    fail(f"the shares of {name}: the legend covers a bar")
                    break
        colours = []
        for bar in axes.patches:
            colour = matplotlib.colors.to_hex(bar.get_facecolor())
            if colour not in colours:
                colours.append(colour)
        if colours[:2] != list(plot.SEAT_COLOURS):
            fail(f"the shares of {name} are drawn in {colours}, not the seats' colours")
        if "closed table" not in lines[1]:
            fail(f"the shares of {name} do not name the table: {lines}")
        plt.close(figure)


def check_messages():
    # (text, as a message shows it)
    cases = [
        ("plain.json", "'plain.json'"),
        ("it's", '"it\'s"'),
        ("a'b$", "'a'\\''b$'"),
        ("bad\x1b[2J.csv", "'bad'$'\\033''[2J.csv'"),
        ("\n\t", "$'\\n\\t'"),
        ("x\u009b\u202eevil\x01", "'x'$'\\302\\233\\342\\200\\256''evil'$'\\001'"),
        ("\udc9b", "$'\\233'"),
        ("", "''"),
        ("a" * 70, "'" + "a" * 64 + "'..."),
        ("\x1b" * 40, "$'" + "\\033" * 23 + "'..."),
    ]
    for text, shown in cases:
        if plot.quote(text) != shown:
            fail(f"{text!r} is quoted {plot.quote(text)!r}, not {shown!r}")


def check_help():
    """The help fits 80 columns whatever the terminal's width; the help and the version that
    cannot be written say so, as the other programs do."""
    for columns in ("20", "80", "200"):
        done = subprocess.run([program, "--help"], capture_output=True, text=True, check=False,
                              env={**os.environ, "COLUMNS": columns})
        wide = [line for line in done.stdout.splitlines() if len(line) > 80]
        if done.returncode != 0 or "--output FILE SUMMARY..." not in done.stdout or wide:
            fail(f"--help in {columns} columns: exit {done.returncode}, lines wider than 80: "
                 f"{wide}")
    for option in ("--help", "--version"):
        with open("/dev/full", "w") as full:
            done = subprocess.run([program, option], stdout=full, stderr=subprocess.PIPE,
                                  text=True, check=False)
        said = "card-game-plot: cannot write to standard output: No space left on device\n"
        if done.returncode != 1 or done.stderr != said:
            fail(f"{option} >/dev/full: exit {done.returncode}, said {done.stderr!r}")


def check_refusals(folder):
    not_json = os.path.join(folder, "not.json")
    with open(not_json, "w") as file:
        file.write("seed,winner,turns,reshuffles\n")
    old = os.path.join(folder, "old.json")
    with open(summary("plain")) as source, open(old, "w") as file:
        file.write(re.sub(r',\s*"shares": \{.*\}\}', "", source.read(), flags=re.S))
    short = os.path.join(folder, "short.json")
    with open(short, "w") as file:
        tally = load("plain")
        tally["turns"]["counts"]["13"] -= 1
        json.dump(tally, file)
    hostile = os.path.join(folder, "bad\x1b]0;x\a\u202e.json")
    with open(hostile, "w") as file:
        file.write("{")
    kept = os.path.join(folder, "kept.png")
    with open(kept, "w") as file:
        file.write("the old figure")
    # Files of 16 MiB that would take many times that in memory, and deep or long values.
    floods = []
    for name, head, unit, tail in [
            ("objects", '{"tournament": ["first", "last"], "cells": [', "{},", "{}]}"),
            ("zeros", '{"tournament": ["first", "last"], "cells": [', "0,", "0]}"),
            ("arrays", "[", "[],", "[]]"), ("nested", "[", "[[[[[[0]]]]]],", "0]"),
            ("pairs", '{"seeds": [', "[0,0],", "[0,0]]}"),
            ("deep", "", "[", "")]:
        path = os.path.join(folder, name + ".json")
        with open(path, "w") as file:
            file.write(head + unit * ((16 * MEBIBYTE - len(head) - len(tail)) // len(unit)) +
                       tail)
        floods.append(path)
    # Summaries whose fields the figures read hold what card-game-stats refuses: each is
    # refused with its reason. (name, the summary it changes, the change, what is said)
    def setting(*keys, value):
        def change(summary):
            for key in keys[:-1]:
                summary = summary[key]
            summary[keys[-1]] = value
        return change
    unreadable = []
    for name, source, change, said in [
            ("escapes", "plain", setting("players", value=["\u202eevil\x1b[2J", "first"]),
             'the tally has "players" that are not two strategies'),
            ("person", "plain", setting("players", value=["human", "first"]),
             'the tally has "players" that are not two strategies'),
            ("long-name", "plain", setting("players", value=["a" * 3000000, "first"]),
             'the tally has "players" that are not two strategies'),
            ("unsolved", "plain", lambda s: s.update(players=["perfect", "perfect"],
                                                     unsolved_games=5),
             "the tally does not add up: its unsolved games are not the games whose searches ran "
             "out"),
            ("compared", "compare", setting("compare", "b", value="human"),
             'the tally\'s comparison has "b" that is not a strategy'),
            ("entrants", "tournament", setting("tournament", 1, value="human"),
             'the tournament has "tournament" that is not a list of strategies'),
            ("decks", "plain", setting("decks", value="1"), 'its "decks" is not a whole number'),
            ("negative", "plain", setting("turns", "counts", "13", value=-5),
             "its turn counts have '-5' games of 13 turns, not a whole number"),
            ("huge", "plain", setting("turns", "counts", "13", value=1e308),
             "its turn counts have '1e+308' games of 13 turns, not a whole number"),
            ("length", "plain", lambda s: s["turns"]["counts"].update({"x\x1b": 0}),
             "its turn counts have a length of 'x'$'\\033', not a whole number of turns")]:
        changed = load(source)
        change(changed)
        path = os.path.join(folder, name + ".json")
        with open(path, "w") as file:
            json.dump(changed, file)
        unreadable.append(([path], 1, f"card-game-plot: '{path}': not a summary: {said}"))
    long_number = os.path.join(folder, "number.json")
    with open(long_number, "w") as file:
        file.write('{"decks": 1' + "0" * 3000000 + "}")
    cases = [
        ([not_json], 1, f"card-game-plot: '{not_json}': not a summary: Expecting value: "
                        "line 1 column 1"),
        ([os.path.join(folder, "none.json")], 1,
         f"card-game-plot: cannot read '{folder}/none.json': No such file or directory"),
        ([old], 1, f"card-game-plot: '{old}': not a summary: it lacks \"shares\""),
        ([short], 1, f"card-game-plot: '{short}': not a summary: its turn counts do not add up"),
        ([hostile], 1, f"card-game-plot: '{folder}/bad'$'\\033'']0;x'$'\\a\\342\\200\\256''.json"),
        (["/dev/zero"], 1, "card-game-plot: '/dev/zero': not a summary: it is longer than 16 MiB"),
        (["--figure", "table", summary("plain")], 1,
         "card-game-plot: only a tournament has a table: run --tournament"),
        (["--figure", "lengths", summary("plain"), summary("compare")], 1,
         "card-game-plot: the lengths figure draws one summary"),
        (["--figure", "decks", summary("plain")], 1,
         "card-game-plot: the decks figure draws two summaries or more"),
        ([long_number], 1, f"card-game-plot: '{long_number}': not a summary: a number has more"),
    ] + [([flood], 1, f"card-game-plot: '{flood}': not a summary: ") for flood in floods] + \
        unreadable
    for arguments, status, said in cases:
        # In the memory of a small figure, and quickly.
        began = time.monotonic()
        done = run(["-o", kept] + arguments, memory=400000)
        took = time.monotonic() - began
        if done.returncode != status or not done.stderr.startswith(said) or \
                done.stderr.count("\n") != 1 or len(done.stderr.encode()) > 300 or took > 30 or \
                re.search("[\x00-\x09\x0b-\x1f\x7f-\x9f\u202a-\u202e]", done.stderr):
            fail(f"{arguments}: exit {done.returncode} after {took:.1f} s, said "
                 f"{done.stderr[:400]!r}, not {said!r}")
    # Standard input is read by card-game-stats as it was read here; without card-game-stats
    # beside it, no summary is drawn.
    with open(os.path.join(folder, "person.json")) as file:
        done = run(["-o", kept, "-"], input=file.read())
    if done.returncode != 1 or not done.stderr.startswith(
            "card-game-plot: standard input: not a summary: the tally has \"players\" that"):
        fail(f"a person's summary on standard input: exit {done.returncode}, {done.stderr!r}")
    with tempfile.TemporaryDirectory() as alone:
        shutil.copy(program, alone)
        done = run(["-o", kept, "plain.json"], cwd=data,
                   executable=os.path.join(alone, os.path.basename(program)))
        if done.returncode != 1 or not done.stderr.startswith(
                "card-game-plot: cannot check 'plain.json' with '") or \
                not done.stderr.endswith("card-game-stats': No such file or directory\n"):
            fail(f"a plot without card-game-stats: exit {done.returncode}, {done.stderr!r}")
    with open(kept, "rb") as file:
        if file.read() != b"the old figure" or \
                len(os.listdir(folder)) != 5 + len(floods) + len(unreadable) + 1:
            fail(f"a refused figure touched the output or left a file: {os.listdir(folder)}")
    for name, said in [("figure.jpg", "cannot tell the format of"),
                       ("x.png", "argument --format: invalid choice")]:
        done = run(["-o", os.path.join(folder, name), "--format", "gif", summary("plain")]
                   if name == "x.png" else ["-o", os.path.join(folder, name), summary("plain")])
        if done.returncode != 2 or said not in done.stderr or \
                "; see 'card-game-plot --help'" not in done.stderr:
            fail(f"{name}: exit {done.returncode}, said {done.stderr!r}")


def check_streams(folder):
    """-o - and a name of no extension write PNG, --format another format, to a stream."""
    for arguments, start in [(["-o", "-"], b"\x89PNG"), (["-o", "/dev/stdout"], b"\x89PNG"),
                             (["-o", "-", "--format", "svg"], b"<?xml"),
                             (["--format", "pdf", "-o", "/dev/fd/1"], b"%PDF-")]:
        done = subprocess.run([program] + arguments + [summary("plain")], capture_output=True,
                              check=False)
        if done.returncode != 0 or not done.stdout.startswith(start) or done.stderr:
            fail(f"{arguments} on a pipe: exit {done.returncode}, {done.stderr!r}, "
                 f"{done.stdout[:8]!r}")
    # A FIFO is written through, and stays a FIFO; so is another process's deleted file.
    fifo = os.path.join(folder, "fifo.png")
    os.mkfifo(fifo)
    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    with subprocess.Popen([program, "-o", fifo, summary("plain")],
                          stderr=subprocess.PIPE) as child:
        content = b""
        while child.poll() is None:
            try:
                content += os.read(reader, 1 << 16)
            except BlockingIOError:
                time.sleep(0.01)
        content += os.read(reader, 1 << 20)
        os.close(reader)
        if child.returncode != 0 or not content.startswith(b"\x89PNG") or \
                not stat.S_ISFIFO(os.stat(fifo).st_mode):
            fail(f"a FIFO: exit {child.returncode}, {child.stderr.read()!r}")
    deleted = os.path.join(folder, "deleted.png")
    with open(deleted, "w+b") as file:
        os.unlink(deleted)
        done = run(["-o", f"/proc/{os.getpid()}/fd/{file.fileno()}", summary("plain")])
        if done.returncode != 0 or not file.read(8).startswith(b"\x89PNG") or \
                os.listdir(folder) != ["fifo.png"]:
            fail(f"a deleted file: exit {done.returncode}, {done.stderr!r}, {os.listdir(folder)}")
    # A reader that stops at once ends the program by the pipe's signal, as it does any tool.
    with subprocess.Popen([program, "-o", "-", summary("plain")], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE) as child:
        child.stdout.close()
        said = child.stderr.read()
        if child.wait() != -signal.SIGPIPE or said:
            fail(f"a closed pipe: exit {child.returncode}, said {said!r}")


def written(path):
    with open(path, "rb") as file:
        return file.read(8) == b"\x89PNG\r\n\x1a\n"


def check_targets(folder):
    """The output name is written as the shell's > writes it: through links and streams, and
    in place where no file can be put in its place."""
    figure = os.path.join(folder, "figure.png")
    with open(figure, "w") as file:
        file.write("the old figure")
    os.chmod(figure, 0o640)
    link = os.path.join(folder, "link.png")
    os.symlink("figure.png", link)
    done = run(["-o", link, summary("plain")])
    if done.returncode != 0 or not os.path.islink(link) or os.stat(figure).st_mode & 0o777 != 0o640:
        fail(f"a link: exit {done.returncode}, {done.stderr!r}: not written through, mode kept")
    elif not written(figure):
        fail("a link: the file it names holds no PNG")
    stream = os.path.join(folder, "stream.png")
    os.symlink("/dev/stdout", stream)
    done = subprocess.run([program, "-o", stream, summary("plain")], capture_output=True,
                          check=False)
    if done.returncode != 0 or not done.stdout.startswith(b"\x89PNG") or \
            not os.path.islink(stream):
        fail(f"a link to /dev/stdout on a pipe: exit {done.returncode}, said {done.stderr!r}")
    loop = os.path.join(folder, "loop.png")
    os.symlink("loop.png", loop)
    done = run(["-o", loop, summary("plain")])
    if done.returncode != 1 or done.stderr != \
            f"card-game-plot: cannot write '{loop}': Too many levels of symbolic links\n" or \
            not os.path.islink(loop):
        fail(f"a link loop: exit {done.returncode}, said {done.stderr!r}")
    # A file of two links is written in place, so that both still name it, and cut to the
    # figure's length.
    other = os.path.join(folder, "other-link.png")
    os.link(figure, other)
    with open(figure, "ab") as file:
        file.write(b"\0" * 200000)
    done = run(["-o", figure, summary("compare")])
    expected = subprocess.run([program, "-o", "-", summary("compare")], capture_output=True,
                              check=False).stdout
    with open(other, "rb") as file:
        if done.returncode != 0 or os.stat(figure).st_ino != os.stat(other).st_ino or \
                file.read() != expected:
            fail(f"a file of two links: exit {done.returncode}, {done.stderr!r}, not written "
                 "in place")
    # A name too long for a temporary file beside it is written in place too.
    long_name = os.path.join(folder, "l" * 251 + ".png")
    done = run(["-o", long_name, summary("plain")])
    if done.returncode != 0 or not written(long_name):
        fail(f"a name of 255 bytes: exit {done.returncode}, {done.stderr!r}")
    # What > refuses is refused before anything is drawn: here, before the figure is found to
    # be one that the summary cannot give.
    appended = os.path.join(folder, "appended.png")
    with open(appended, "w") as file:
        file.write("old")
    if subprocess.run(["chattr", "+a", appended], capture_output=True, check=False).returncode == 0:
        done = run(["-o", appended, "--figure", "table", summary("plain")])
        subprocess.run(["chattr", "-a", appended], check=False)
        if done.returncode != 1 or done.stderr != \
                f"card-game-plot: cannot write '{appended}': Operation not permitted\n":
            fail(f"an append-only file: exit {done.returncode}, said {done.stderr!r}")
    left = [name for name in os.listdir(folder) if re.search(r"\.[0-9a-f]{6}$", name)]
    if left:
        fail(f"temporary files left: {left}")


def as_nobody():
    os.setgroups([])
    os.setgid(65534)
    os.setuid(65534)


def check_other_user(folder):
    """As another user: a read-only folder's writable file and a sticky folder's file of
    another owner are written, as > writes them, before anything is drawn; a new file where
    none can be made, and a file the user may not write, are refused and left as they were."""
    if os.geteuid() != 0:
        return
    os.chmod(os.path.dirname(folder), 0o755)
    os.chmod(folder, 0o755)
    read_only, sticky = os.path.join(folder, "read-only"), os.path.join(folder, "sticky")
    os.mkdir(read_only)
    os.mkdir(sticky)
    os.chmod(sticky, 0o1777)
    mine, theirs = os.path.join(read_only, "mine.png"), os.path.join(sticky, "theirs.png")
    for path in (mine, theirs):
        with open(path, "w") as file:
            file.write("old")
    os.chown(read_only, 65534, 65534)
    os.chown(mine, 65534, 65534)
    os.chmod(read_only, 0o555)
    os.chmod(theirs, 0o666)
    for path in (mine, theirs):
        before = os.stat(path)
        done = subprocess.run([program, "-o", path, summary("plain")], capture_output=True,
                              text=True, check=False, preexec_fn=as_nobody)
        after = os.stat(path)
        if done.returncode != 0 or done.stderr or not written(path) or \
                (after.st_uid, after.st_mode, after.st_ino) != \
                (before.st_uid, before.st_mode, before.st_ino):
            fail(f"{path} as another user: exit {done.returncode}, {done.stderr!r}")
    shared = os.path.join(folder, "shared")
    os.mkdir(shared)
    os.chmod(shared, 0o777)
    locked, kept = os.path.join(sticky, "locked.png"), os.path.join(shared, "kept.png")
    own = os.path.join(shared, "own.png")  # the user's own, and read-only
    for path in (locked, kept, own):
        with open(path, "w") as file:
            file.write("old")
        os.chmod(path, 0o644)
    os.chown(own, 65534, 65534)
    os.chmod(own, 0o444)
    for path, reason in ((os.path.join(read_only, "new.png"), "Permission denied"),
                         (locked, "Permission denied"), (kept, "Permission denied"),
                         (own, "Permission denied")):
        done = subprocess.run([program, "-o", path, summary("plain")], capture_output=True,
                              text=True, check=False, preexec_fn=as_nobody)
        if done.returncode != 1 or done.stderr != f"card-game-plot: cannot write '{path}': " \
                                                  f"{reason}\n":
            fail(f"{path} as another user: exit {done.returncode}, {done.stderr!r}")
    for path in (locked, kept, own):
        with open(path, "rb") as file:
            if file.read() != b"old":
                fail(f"{path}, which the user may not write, was written")
    left = [name for name in os.listdir(read_only) + os.listdir(sticky) + os.listdir(shared)
            if re.search(r"\.[0-9a-f]{6}$", name)]
    if left:
        fail(f"temporary files left: {left}")


def check_signals(folder):
    """A run ended by a signal at any moment leaves the old file, or the new one whole, and
    no temporary; one of a name too long for a temporary removes the file it made, empty."""
    target = os.path.join(folder, "figure.png")
    with open(target, "w") as file:
        file.write("old")
    long_name = os.path.join(folder, "l" * 251 + ".png")
    children = []
    for index in range(8):
        for path in (target, long_name):
            child = subprocess.Popen([program, "-o", path, summary("tournament")],
                                     stderr=subprocess.DEVNULL)
            children.append((child, path, 0.1 + 0.08 * index))
    began = time.monotonic()
    for child, _, delay in sorted(children, key=lambda c: c[2]):
        time.sleep(max(0.0, began + delay - time.monotonic()))
        child.send_signal(signal.SIGTERM)
    for child, path, _ in children:
        child.wait()
    with open(target, "rb") as file:
        content = file.read()
    if content != b"old" and not content.startswith(b"\x89PNG"):
        fail(f"a run ended by a signal left {content[:8]!r}")
    if os.path.exists(long_name) and os.path.getsize(long_name) == 0:
        fail("a run ended by a signal left the empty file it made")
    left = [name for name in os.listdir(folder) if name not in ("figure.png", "l" * 251 + ".png")]
    if left:
        fail(f"runs ended by a signal left {left}")
    # Another run's file, written whole where this run made it, is kept.
    made = os.path.join(folder, "made.png")
    for content, kept in ((b"", False), (b"another run's figure", True)):
        with open(made, "wb") as file:
            file.write(content)
        status = os.stat(made)
        plot.unfinished["created"] = (made, (status.st_dev, status.st_ino))
        plot.remove_unfinished()
        if os.path.exists(made) != kept:
            fail(f"a file the run made, holding {content!r}, is {'removed' if kept else 'kept'}")


with tempfile.TemporaryDirectory() as folder:
    places = {}
    for name in ("targets", "refused", "streams", "users", "signals", "lengths"):
        places[name] = os.path.join(folder, name)
        os.mkdir(places[name])
    made = lengths_summaries(places["lengths"])
    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        jobs = [pool.submit(check_figure, folder, figure, extension)
                for figure in FIGURES for extension in (".svg", ".png", ".pdf")]
        jobs.append(pool.submit(check_refusals, places["refused"]))
        jobs.append(pool.submit(check_targets, places["targets"]))
        jobs.append(pool.submit(check_streams, places["streams"]))
        jobs.append(pool.submit(check_other_user, places["users"]))
        jobs.append(pool.submit(check_signals, places["signals"]))
        # Matplotlib's own figures, read back here, one at a time.
        check_table()
        check_lengths(made)
        check_decks(made)
        check_compare()
        check_shares()
        check_messages()
        check_help()
        for job in jobs:
            job.result()

for why in failures:
    print(f"FAIL: {why}")
print(f"card-game-plot: {len(FIGURES)} figures in three formats, each read back, the outputs "
      f"and the refusals checked, {len(failures)} failures")
sys.exit(1 if failures else 0)
