#!/usr/bin/python3
"""card-game-plot draws every kind of figure from fixed summaries, in each format, with its
title and axis labels, and refuses what it cannot read with one line and exit 1.
Usage: plot_test.py PROGRAM DATA_DIR; exits 77, skipped, where matplotlib is missing."""

import concurrent.futures
import os
import re
import resource
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

program, data = sys.argv[1], sys.argv[2]
try:
    import matplotlib  # noqa: F401  (only whether it is there)
except ImportError:
    print("skipped: matplotlib is missing")
    sys.exit(77)

failures = []


def fail(why):
    failures.append(why)


def summary(name):
    return os.path.join(data, name + ".json")


# Each figure: its arguments, the summaries it draws, and the texts it must show.
FIGURES = [
    ("lengths", [], ["plain"], ["Game length, 400 games of 1 deck", "turns", "games",
                                "mean 44.59", "median 34", "99th percentile 149"]),
    ("shares", ["--figure", "shares"], ["plain"],
     ["Win shares, 400 games of 1 deck", "result", "share of the games, with its 95% interval",
      "Player 1 wins", "Draws"]),
    ("means", ["--figure", "shares"], ["tournament"],
     ["Mean share of the wins in each seat, 200 deals of 1 deck", "strategy",
      "as Player 2", "steer"]),
    ("table", [], ["tournament"],
     ["Player 1's share of the wins, 200 deals of 1 deck", "Player 1's strategy",
      "Player 2's strategy", "63.50%", "n.s.", "n.s.: the 95% interval holds 50%"]),
    ("compare", [], ["compare"],
     ["Player 1 on steer against first, 300 deals of 1 deck", "Player 1 on first",
      "steer less first, points of share, with its 95% interval", "132"]),
    ("decks", [], ["plain", "three-decks"],
     ["Win shares and game length against the number of decks", "decks",
      "mean game length, turns", "share of the wins, with its 95% interval"]),
]
# Pixels of each PNG at matplotlib's 100 dots an inch.
PNG_SIZES = {"lengths": (800, 450), "table": (780, 560), "decks": (1100, 450)}


def bounded():
    """An address-space limit, so that a reader without a bound fails rather than fills memory."""
    resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))


def run(arguments):
    return subprocess.run([program] + arguments, capture_output=True, text=True, check=False,
                          preexec_fn=bounded)


def svg_texts(path):
    root = ElementTree.parse(path).getroot()
    if not root.tag.endswith("svg"):
        fail(f"{path} is not SVG")
    return {" ".join("".join(node.itertext()).split()) for node in root.iter()
            if node.tag.endswith("text")}


def png_facts(path):
    """The width, height and text chunks of a PNG."""
    with open(path, "rb") as file:
        content = file.read()
    if not content.startswith(b"\x89PNG\r\n\x1a\n"):
        fail(f"{path} is not PNG")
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
    title = texts[0]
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
        width, height, chunks = png_facts(path)
        if chunks.get("Title") != title:
            fail(f"{name}.png has the title {chunks.get('Title')!r}")
        if name in PNG_SIZES and (width, height) != PNG_SIZES[name]:
            fail(f"{name}.png is {width} by {height}, not {PNG_SIZES[name]}")
    else:
        with open(path, "rb") as file:
            content = file.read()
        if not content.startswith(b"%PDF-") or not content.rstrip().endswith(b"%%EOF") or \
                f"/Title ({title})".encode() not in content.replace(b"\\'", b"'"):
            fail(f"{name}.pdf is not a PDF titled {title!r}")


def check_refusals(folder):
    not_json = os.path.join(folder, "not.json")
    with open(not_json, "w") as file:
        file.write("seed,winner,turns,reshuffles\n")
    old = os.path.join(folder, "old.json")
    with open(summary("plain")) as source, open(old, "w") as file:
        file.write(re.sub(r',\s*"shares": \{.*\}\}', "", source.read(), flags=re.S))
    kept = os.path.join(folder, "kept.png")
    with open(kept, "w") as file:
        file.write("the old figure")
    cases = [
        ([not_json], 1, f"card-game-plot: {not_json}: not a summary: Expecting value: "),
        ([os.path.join(folder, "none.json")], 1,
         f"card-game-plot: cannot read {folder}/none.json: No such file or directory"),
        ([old], 1, f"card-game-plot: {old}: not a summary: it lacks \"shares\""),
        (["/dev/zero"], 1, "card-game-plot: /dev/zero: not a summary: it is longer than 16 MiB"),
        (["--figure", "table", summary("plain")], 1,
         "card-game-plot: only a tournament has a table: run --tournament"),
        (["--figure", "lengths", summary("plain"), summary("compare")], 1,
         "card-game-plot: the lengths figure draws one summary"),
    ]
    for arguments, status, said in cases:
        done = run(["-o", kept] + arguments)
        if done.returncode != status or not done.stderr.startswith(said) or \
                done.stderr.count("\n") != 1:
            fail(f"{arguments}: exit {done.returncode}, said {done.stderr!r}, not {said!r}")
    with open(kept) as file:
        if file.read() != "the old figure" or len(os.listdir(folder)) != 3:
            fail("a refused figure touched the output or left a file")
    done = run(["-o", os.path.join(folder, "figure.jpg"), summary("plain")])
    if done.returncode != 2 or "must end in .png, .svg or .pdf; see 'card-game-plot --help'" \
            not in done.stderr:
        fail(f"a .jpg: exit {done.returncode}, said {done.stderr!r}")


def check_targets(folder):
    """The output name is written as the shell's > writes it: through links and streams."""
    figure = os.path.join(folder, "figure.png")
    with open(figure, "w") as file:
        file.write("the old figure")
    os.chmod(figure, 0o640)
    link = os.path.join(folder, "link.png")
    os.symlink("figure.png", link)
    done = run(["-o", link, summary("plain")])
    if done.returncode != 0 or not os.path.islink(link) or os.stat(figure).st_mode & 0o777 != 0o640:
        fail(f"a link: exit {done.returncode}, {done.stderr!r}: not written through, mode kept")
    elif open(figure, "rb").read(8) != b"\x89PNG\r\n\x1a\n":
        fail("a link: the file it names holds no PNG")
    stream = os.path.join(folder, "stream.png")
    os.symlink("/dev/stdout", stream)
    done = subprocess.run([program, "-o", stream, summary("plain")], capture_output=True,
                          check=False, preexec_fn=bounded)
    if done.returncode != 0 or not done.stdout.startswith(b"\x89PNG") or \
            not os.path.islink(stream):
        fail(f"a link to /dev/stdout on a pipe: exit {done.returncode}, said {done.stderr!r}")
    loop = os.path.join(folder, "loop.png")
    os.symlink("loop.png", loop)
    done = run(["-o", loop, summary("plain")])
    if done.returncode != 1 or done.stderr != \
            f"card-game-plot: cannot write {loop}: Too many levels of symbolic links\n" or \
            not os.path.islink(loop):
        fail(f"a link loop: exit {done.returncode}, said {done.stderr!r}")


with tempfile.TemporaryDirectory() as folder:
    targets = os.path.join(folder, "targets")
    os.mkdir(targets)
    refusals = os.path.join(folder, "refused")
    os.mkdir(refusals)
    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        jobs = [pool.submit(check_figure, folder, figure, extension)
                for figure in FIGURES for extension in (".svg", ".png", ".pdf")]
        jobs.append(pool.submit(check_refusals, refusals))
        jobs.append(pool.submit(check_targets, targets))
        for job in jobs:
            job.result()

for why in failures:
    print(f"FAIL: {why}")
print(f"card-game-plot: {len(FIGURES)} figures in three formats and the refusals checked, "
      f"{len(failures)} failures")
sys.exit(1 if failures else 0)
