#!/usr/bin/env python3
"""Checks the values of deals that two perfect players found, by a minimax of its own.

The deal of each seed and the rules are written here again from their description, apart
from the program's code: the generator, the shuffle, the deal, the turn and the re-shuffle.
Both players choose among all their matches, every line is played to its end, and the
positions already valued are kept. A deal whose tree passes --most positions is left
aside, and counted.

Usage: card-game-stats --player1 perfect --player2 perfect --seeds 1-2000 --csv values.csv
       bench/solve_check.py values.csv [--most N] [--jobs N]
"""

import argparse
import csv
import multiprocessing
import sys

TURN_LIMIT = 10000  # of a game of one deck
HAND = 7


class Generator:
    """The game's generator: a linear congruential one, bits 16 to 30 of its state."""

    def __init__(self, state):
        self.state = state & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 214013 + 2531011) & 0xFFFFFFFF
        return (self.state >> 16) & 0x7FFF


def shuffled(cards, state):
    """The cards, front first, shuffled: while n are left, the one at next() % n of them,
    counted from the front, comes next. Returns them and the generator's state after."""
    generator = Generator(state)
    left = list(cards)
    out = []
    while left:
        out.append(left.pop(generator.next() % len(left)))
    return out, generator.state


def deal(seed):
    """The piles of the deal of `seed`, each front first, and the generator's state."""
    ordered = [(suit, rank) for suit in range(3, -1, -1) for rank in range(12, -1, -1)]
    stock, state = shuffled(ordered, seed)
    hands = ([], [])
    for _ in range(HAND):
        for hand in hands:
            hand.insert(0, stock.pop(0))
    played = [stock.pop(0)]
    return stock, played, hands, state


def matches(card, top):
    return card[0] == top[0] or card[1] == top[1]


class TooMany(Exception):
    pass


class Minimax:
    def __init__(self, most):
        self.most = most
        self.seen = {}

    def value(self, stock, played, hands, state, turns):
        """Player 1's value, 1 a win, 0 a draw, -1 a loss, the player of `turns` to move."""
        p = turns % 2
        key = (tuple(stock), tuple(played), frozenset(hands[0]), frozenset(hands[1]), state,
               turns)
        if key in self.seen:
            return self.seen[key]
        if len(self.seen) >= self.most:
            raise TooMany()
        top = played[0]
        moves = [card for card in hands[p] if matches(card, top)] or [None]
        best = -2 if p == 0 else 2
        for card in moves:
            value = self.after(stock, played, hands, state, turns, p, card)
            best = max(best, value) if p == 0 else min(best, value)
            if best == (1 if p == 0 else -1):
                break
        self.seen[key] = best
        return best

    def after(self, stock, played, hands, state, turns, p, card):
        stock = list(stock)
        played = list(played)
        hands = (list(hands[0]), list(hands[1]))
        if card is None:
            hands[p].insert(0, stock.pop(0))
        else:
            hands[p].remove(card)
            played.insert(0, card)
        turns += 1
        if not hands[p]:
            return 1 if p == 0 else -1
        if turns >= TURN_LIMIT:
            return 0
        if not stock:
            if len(played) == 1:
                return 0
            # The cards under the top go onto the stock's front one at a time: the oldest
            # ends at its front.
            stock, state = shuffled(list(reversed(played[1:])), state)
            played = played[:1]
        return self.value(stock, played, hands, state, turns)


def check(job):
    """The minimax's value of the deal of `seed`, or None when it passes `most` positions."""
    seed, most = job
    sys.setrecursionlimit(100000)
    stock, played, hands, state = deal(seed)
    try:
        return seed, Minimax(most).value(stock, played, hands, state, 0)
    except TooMany:
        return seed, None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("values", help="a CSV of card-game-stats, both players on perfect")
    parser.add_argument("--most", type=int, default=200000,
                        help="positions a deal may take before it is left aside")
    parser.add_argument("--jobs", type=int, default=multiprocessing.cpu_count())
    args = parser.parse_args()
    with open(args.values, newline="") as file:
        found = {int(row["seed"]): {"1": 1, "2": -1, "0": 0}[row["winner"]]
                 for row in csv.DictReader(file)}
    checked = agreed = left = 0
    wrong = []
    with multiprocessing.Pool(args.jobs) as pool:
        for seed, value in pool.imap(check, [(seed, args.most) for seed in sorted(found)]):
            if value is None:
                left += 1
                continue
            checked += 1
            if value == found[seed]:
                agreed += 1
            else:
                wrong.append(seed)
    print(f"{checked} deals valued, {agreed} as the program found, {left} left aside")
    if wrong:
        print("differ at seeds " + ", ".join(map(str, wrong[:20])))
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
