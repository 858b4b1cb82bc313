"""vorn.random_loop: vorn-cli random's loops, the same for the same seed."""

import time

import pytest

import vorn


@pytest.mark.parametrize(
    "n, method, seed",
    [(4, "walk", 1), (12, "walk", 3), (60, "walk", 17), (4, "polyomino", 0), (1000, "polyomino", 9),
     (30, "polyomino", 4294967295)],
)
def test_the_loop_of_vorn_cli_random(cli, n, method, seed):
    report = cli.json("random", n, "--method", method, "--seed", seed)
    loop = vorn.random_loop(n, method=method, seed=seed)
    assert loop.lengths.tolist() == report["lengths"]
    assert loop.valid == report["valid"] and loop.closed == report["closed"]
    assert loop.seed == seed == report["seed"]


@pytest.mark.parametrize("method", ["walk", "polyomino"])
def test_reproducible_by_seed(method):
    first = vorn.random_loop(40, method=method, seed=123)
    again = vorn.random_loop(40, method=method, seed=123)
    other = vorn.random_loop(40, method=method, seed=124)
    assert first.lengths.tolist() == again.lengths.tolist()
    assert first.lengths.tolist() != other.lengths.tolist()


def test_the_walk_is_the_same_on_any_thread_count():
    loops = [vorn.random_loop(120, seed=8, threads=t).lengths.tolist() for t in (1, 3, 6)]
    assert loops[0] == loops[1] == loops[2]


@pytest.mark.parametrize("n", [4, 6, 100, 4096])
def test_a_polyomino_is_closed_and_valid_by_itself(n):
    loop = vorn.random_loop(n, method="polyomino", seed=n)
    assert len(loop) == n and loop.closing.tolist() == []
    assert loop.closed and loop.valid
    assert max(abs(x) for x in loop.lengths.tolist()) <= 127


def test_without_a_seed_the_clock_chooses_and_the_loop_says_which():
    before = int(time.time())
    loop = vorn.random_loop(20)
    after = int(time.time())
    assert before <= loop.seed <= after
    assert vorn.random_loop(20, seed=loop.seed).lengths.tolist() == loop.lengths.tolist()
