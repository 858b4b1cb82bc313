#!/usr/bin/env python3
"""Timings of the vorn Python module against the C++ calls it makes.

    PYTHONPATH=build-release/python python3 bench/python_timing.py [--bench build-release/bench/vorn-bench]

Measures, in rounds that alternate with vorn-bench's own runs of the same
search (so that a change of the machine's load touches both alike):

  - vorn.squares on the 4,000-point polyomino of vorn-bench (the boundary of
    PolyominoLengths(3000, seed 1)), on all cores and on one, against
    vorn-bench's blockN / block1 (the same C++ call, the list in one block as
    the module asks for it) and searchN / search1 (the list in parts);
  - vorn.Loop of a 100,000-segment polyomino loop, from a list of ints and
    from a NumPy array;
  - how long after Ctrl+C (an interrupt raised from another thread) a long
    search stops.

Use a release build; say how loaded the machine was (uptime) with the figures.
"""

import argparse
import _thread
import json
import os
import statistics
import subprocess
import tempfile
import threading
import time

import numpy as np

import vorn


def median_seconds(work, repeats):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def bench_medians(bench, repetitions):
    """vorn-bench's medians (seconds) of the polyomino 4k searches."""
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "bench.json")
        subprocess.run(
            [bench, "--benchmark_filter=(search|block)[1N]/polyomino/4000/",
             f"--benchmark_repetitions={repetitions}", "--benchmark_report_aggregates_only=true",
             f"--benchmark_out={out}", "--benchmark_out_format=json"],
            capture_output=True, text=True, check=True)
        with open(out) as f:
            report = json.load(f)
    medians = {}
    for b in report["benchmarks"]:
        if b.get("aggregate_name") == "median":
            scale = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[b["time_unit"]]
            medians[b["run_name"].split("/")[0]] = b["real_time"] * scale
    return medians


def disc(radius):
    """The boundary of the columns of cells inside a circle: many points, few
    squares, a long search without a long list."""
    heights = [int((radius * radius - (x + 0.5) ** 2) ** 0.5) + 1 for x in range(-radius, radius)]
    # The boundary walked from the bottom left: along the bottom, up the
    # right, along the top, down the left; steps between columns merged.
    corners = []
    for i, h in enumerate(heights):
        corners += [(i, -h), (i + 1, -h)]
    for i in reversed(range(len(heights))):
        corners += [(i + 1, heights[i]), (i, heights[i])]
    edges = []
    for (x0, y0), (x1, y1) in zip(corners, corners[1:] + corners[:1]):
        axis, length = (0, x1 - x0) if y0 == y1 else (1, y1 - y0)
        if length == 0:
            continue
        if edges and edges[-1][0] == axis:
            edges[-1][1] += length
        else:
            edges.append([axis, length])
    if edges[0][0] == edges[-1][0]:
        edges[0][1] += edges.pop()[1]
    return [length for _, length in edges]


def interrupt_latency(loop, threads, after):
    """Seconds from an interrupt raised `after` seconds into a search of
    `loop` to the KeyboardInterrupt that stops it."""
    sent = []

    def interrupt():
        sent.append(time.perf_counter())
        _thread.interrupt_main()

    timer = threading.Timer(after, interrupt)
    timer.start()
    try:
        vorn.squares(loop, threads=threads)
    except KeyboardInterrupt:
        stopped = time.perf_counter()
        timer.join()
        return stopped - sent[0]
    try:
        timer.join()
        time.sleep(1)
    except KeyboardInterrupt:
        pass
    raise RuntimeError("the search ended before the interrupt: give it a bigger loop")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--bench", default=os.path.join(here, "..", "build-release", "bench", "vorn-bench"))
    parser.add_argument("--rounds", type=int, default=4)
    parser.add_argument("--repeats", type=int, default=15)
    args = parser.parse_args()

    print(f"load: {os.getloadavg()[0]:.1f} {os.getloadavg()[1]:.1f} {os.getloadavg()[2]:.1f} "
          f"on {os.cpu_count()} processors")
    poly = vorn.Loop(vorn.random_loop(3000, method="polyomino", seed=1).lengths)
    assert len(poly.points) == 3997, len(poly.points)
    count = len(vorn.squares(poly))
    module = {"N": [], "1": []}
    cxx = {k: [] for k in ("blockN", "block1", "searchN", "search1")}
    for _ in range(args.rounds):
        # A search of a few milliseconds on all cores of a shared machine
        # varies from run to run by a third: many runs for its median.
        module["N"].append(median_seconds(lambda: vorn.squares(poly), 8 * args.repeats))
        module["1"].append(median_seconds(lambda: vorn.squares(poly, threads=1), args.repeats))
        for name, seconds in bench_medians(args.bench, args.repeats).items():
            cxx[name].append(seconds)
    med = {k: statistics.median(v) for k, v in {**{"module" + k: v for k, v in module.items()}, **cxx}.items()}
    print(f"polyomino 4k ({len(poly.points)} points, {count} squares), medians of {args.rounds} rounds:")
    for threads, label in (("N", "all cores"), ("1", "one core")):
        m, block, parts = med["module" + threads], med["block" + threads], med["search" + threads]
        print(f"  {label:9}: vorn.squares {m * 1e3:7.2f} ms | C++ one block {block * 1e3:7.2f} ms "
              f"({(m / block - 1) * 100:+.1f} %) | C++ in parts {parts * 1e3:7.2f} ms "
              f"({(m / parts - 1) * 100:+.1f} %)")

    big = vorn.random_loop(100000, method="polyomino", seed=1)
    as_list = big.lengths.tolist()
    as_array = np.array(as_list, dtype=np.int32)
    t_list = median_seconds(lambda: vorn.Loop(as_list), 30)
    t_array = median_seconds(lambda: vorn.Loop(as_array), 30)
    print(f"vorn.Loop of 100,000 segments ({len(big.points)} points): {t_list * 1e3:.1f} ms from a list, "
          f"{t_array * 1e3:.1f} ms from a NumPy array (goal < 50 ms)")

    # Searches of a second or so, interrupted early in their course.
    for threads, radius, after in ((1, 20000, 0.2), (None, 60000, 0.1)):
        long_search = vorn.Loop(disc(radius))
        waits = [interrupt_latency(long_search, threads, after) for _ in range(3)]
        print(f"Ctrl+C during a search of {len(long_search.points)} points on "
              f"{threads or 'all'} thread(s): stopped {max(waits) * 1e3:.0f} ms after it at most (goal < 1 s)")


if __name__ == "__main__":
    main()
