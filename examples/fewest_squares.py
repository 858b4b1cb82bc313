#!/usr/bin/env python3
"""How few squares can a loop of N segments hold?

Draws random valid loops (the boundaries of random polyominoes, which are
closed and never touch themselves) for a range of segment counts N, counts
the squares whose four corners are lattice points of each loop, and plots
the least, the median and the most count found against N into a PNG.

    python3 examples/fewest_squares.py -o fewest_squares.png
    python3 examples/fewest_squares.py --from 4 --to 100 --step 2 --loops 500

The same arguments give the same loops, hence the same picture: loop i of N
is grown from a seed made of --seed, N and i.
"""

import argparse
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import vorn  # noqa: E402


def segment_counts(first, last, step):
    if first < 4 or first % 2 or step < 2 or step % 2 or last < first:
        raise SystemExit("fewest_squares: N runs over even numbers from 4: give an even --from of "
                         "at least 4, an even --step and a --to not below --from")
    return list(range(first, last + 1, step))


def seed_of(base, n, i):
    return (base * 1_000_003 + n * 10_007 + i) % 2**32


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--from", dest="first", type=int, default=4, help="the least N (even, 4 or more)")
    parser.add_argument("--to", dest="last", type=int, default=300, help="the most N")
    parser.add_argument("--step", type=int, default=4, help="the step of N (even)")
    parser.add_argument("--loops", type=int, default=200, help="random loops for each N")
    parser.add_argument("--seed", type=int, default=1, help="the seed of the whole run")
    parser.add_argument("-o", "--output", default="fewest_squares.png", help="the picture (PNG)")
    args = parser.parse_args(argv)
    if args.loops < 1:
        raise SystemExit("fewest_squares: --loops must be 1 or more")

    counts = segment_counts(args.first, args.last, args.step)
    least, median, most = [], [], []
    for n in counts:
        squares = np.array([
            len(vorn.squares(vorn.random_loop(n, method="polyomino", seed=seed_of(args.seed, n, i))))
            for i in range(args.loops)
        ])
        least.append(squares.min())
        median.append(np.median(squares))
        most.append(squares.max())
        print(f"N={n}: least {least[-1]}, median {median[-1]:g}, most {most[-1]}", file=sys.stderr)

    figure, axes = plt.subplots(figsize=(8, 5), dpi=100)
    axes.fill_between(counts, least, most, color="tab:blue", alpha=0.15, linewidth=0)
    axes.plot(counts, most, color="tab:blue", linewidth=1, label="most")
    axes.plot(counts, median, color="tab:blue", linewidth=2, label="median")
    axes.plot(counts, least, color="tab:red", linewidth=2, label="least")
    axes.set_xlabel("segments N")
    axes.set_ylabel("squares on the loop's lattice points")
    axes.set_title(f"Squares of random valid loops ({args.loops} polyomino boundaries per N)")
    axes.set_xlim(counts[0], counts[-1])
    axes.set_ylim(bottom=0)
    axes.grid(True, alpha=0.3)
    axes.legend(loc="upper left")
    figure.tight_layout()
    # No time stamp or version in the file: the same run, the same bytes.
    figure.savefig(args.output, metadata={"Software": None})
    print(args.output)


if __name__ == "__main__":
    main()
