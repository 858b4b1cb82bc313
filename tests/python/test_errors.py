"""Bad input: Python exceptions with vorn-cli's messages, the argument named
as Python names it."""

import pytest

import vorn
from conftest import child_environment


@pytest.mark.parametrize(
    "lengths, cli_text",
    [
        ([], " "),
        ([1, 99999999999], "1,99999999999"),
        ([1, 2147483648], "1,2147483648"),
        ([-2147483649, 1], "-2147483649,1"),
        ([2147483647, 2147483647, 1, 1], "2147483647,2147483647,1,1"),
        ([2000000000, 2000000000, -2000000000, -2000000000], "2000000000,2000000000,-2000000000,-2000000000"),
    ],
    ids=["empty", "too big", "just too big", "too small", "too many points", "too many points, closed"],
)
def test_bad_lengths_are_value_errors_with_vorn_clis_message(cli, lengths, cli_text):
    expected = cli.error("info", "--lengths=" + cli_text).replace("--lengths: ", "lengths: ")
    with pytest.raises(ValueError) as caught:
        vorn.Loop(lengths)
    assert str(caught.value) == expected
    with pytest.raises(ValueError) as again:
        vorn.squares(lengths)
    assert str(again.value) == expected


@pytest.mark.parametrize(
    "lengths, message",
    [
        ([1, 1.5], "lengths: '1.5' is not a whole number"),
        ([1, "2"], "lengths: '2' is not a whole number"),
        ([1, None], "lengths: 'None' is not a whole number"),
        ([True, 1], "lengths: 'True' is not a whole number"),
        ("3,3,-3,-3", "lengths: give a sequence of whole numbers, not a string"),
        (7, "lengths: give a sequence of whole numbers, not '<class 'int'>'"),
    ],
)
def test_what_is_no_whole_number_is_a_type_error(lengths, message):
    with pytest.raises(TypeError) as caught:
        vorn.Loop(lengths)
    assert str(caught.value) == message


@pytest.mark.parametrize(
    "threads, cli_value",
    [(0, "0"), (300, "300"), (-1, "-1")],
)
def test_bad_thread_counts(cli, threads, cli_value):
    expected = cli.error("info", "--lengths=1,1", "--threads", cli_value).replace("--threads: ", "threads: ")
    with pytest.raises(ValueError) as caught:
        vorn.squares([2, 2, -2, -2], threads=threads)
    assert str(caught.value) == expected
    with pytest.raises(ValueError):
        vorn.corners([2, 2, -2, -2], threads=threads)
    with pytest.raises(ValueError):
        vorn.random_loop(8, threads=threads)


def test_a_bad_vorn_threads_variable(cli, monkeypatch):
    env = child_environment()
    env["VORN_THREADS"] = "abc"
    expected = cli.error("info", "--lengths=1,1", env=env)
    monkeypatch.setenv("VORN_THREADS", "abc")
    with pytest.raises(ValueError) as caught:
        vorn.squares([2, 2, -2, -2])
    assert str(caught.value) == expected
    # A count given outright needs no variable.
    assert len(vorn.squares([2, 2, -2, -2], threads=2)) == 2


@pytest.mark.parametrize("limit, cli_value", [(0, "0"), (-5, "-5")])
def test_bad_limits(cli, limit, cli_value):
    expected = cli.error("squares", "--lengths=1,1", "--max-squares", cli_value)
    with pytest.raises(ValueError) as caught:
        vorn.squares([2, 2, -2, -2], limit=limit)
    assert str(caught.value) == expected.replace("--max-squares: ", "limit: ")


@pytest.mark.parametrize("value", [1.0, "2", [1]])
def test_counts_that_are_no_whole_numbers(value):
    with pytest.raises(TypeError):
        vorn.squares([2, 2, -2, -2], limit=value)
    with pytest.raises(TypeError):
        vorn.squares([2, 2, -2, -2], threads=value)
    with pytest.raises(TypeError):
        vorn.random_loop(value)


@pytest.mark.parametrize(
    "n, method",
    [(3, "walk"), (0, "walk"), (1000, "walk"), (7, "polyomino"), (2, "polyomino"), (5000000, "polyomino"),
     (5000000, "walk")],
)
def test_bad_sizes_of_random_loops(cli, n, method):
    expected = (
        cli.error("random", n, "--method", method)
        .replace("N: ", "n: ")
        .replace("--method polyomino", "method='polyomino'")
    )
    with pytest.raises(ValueError) as caught:
        vorn.random_loop(n, method=method)
    assert str(caught.value) == expected


def test_bad_seeds_and_methods(cli):
    expected = cli.error("random", 8, "--seed", "4294967296").replace("--seed: ", "seed: ")
    with pytest.raises(ValueError) as caught:
        vorn.random_loop(8, seed=2**32)
    assert str(caught.value) == expected
    with pytest.raises(ValueError) as negative:
        vorn.random_loop(8, seed=-1)
    assert str(negative.value) == cli.error("random", 8, "--seed", "-1").replace("--seed: ", "seed: ")
    with pytest.raises(ValueError, match="method: 'spiral' is not 'walk' or 'polyomino'"):
        vorn.random_loop(8, method="spiral")


def test_arguments_by_keyword_only():
    with pytest.raises(TypeError):
        vorn.squares([2, 2, -2, -2], 5)
    with pytest.raises(TypeError):
        vorn.random_loop(8, "walk")
    assert vorn.squares(loop_or_lengths=[2, 2, -2, -2], limit=1).shape == (1, 4)
