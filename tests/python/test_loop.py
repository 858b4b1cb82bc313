"""vorn.Loop: the chain after the editor's update, as vorn-cli info reports it;
its arrays' types, shapes and memory."""

import numpy as np
import pytest

import vorn
from conftest import lengths_option
from loops import LOOPS


def walk(lengths):
    """The lattice points of a chain, step by step: the reference the
    loop's points are compared with."""
    x = y = 0
    points = [(0, 0)]
    for k, length in enumerate(lengths):
        step = 1 if length > 0 else -1
        for _ in range(abs(length)):
            if k % 2 == 0:
                x += step
            else:
                y += step
            points.append((x, y))
    return points


@pytest.mark.parametrize("name", sorted(LOOPS))
def test_loop_is_what_vorn_cli_info_reports(cli, name):
    lengths = LOOPS[name]
    info = cli.json("info", lengths_option(lengths))
    loop = vorn.Loop(lengths)
    assert loop.lengths.tolist() == info["lengths"]
    closing = [length for length, added in zip(info["lengths"], info["auto_added"]) if added]
    assert loop.closing.tolist() == closing
    # The closing segments are the last ones.
    assert info["auto_added"] == [False] * (len(info["lengths"]) - len(closing)) + [True] * len(closing)
    assert loop.closed == info["closed"]
    assert loop.valid == info["valid"]
    assert loop.hits.tolist() == info["hits"]
    assert list(loop.end) == info["end"]
    assert len(loop.points) == info["points"]
    assert len(loop) == len(info["lengths"])
    assert [tuple(p) for p in loop.points.tolist()] == walk(info["lengths"])


@pytest.mark.parametrize(
    "lengths, points",
    [
        ([2, 2, -2, -2], [(0, 0), (1, 0), (2, 0), (2, 1), (2, 2), (1, 2), (0, 2), (0, 1), (0, 0)]),
        ([1, 1, -1, -1], [(0, 0), (1, 0), (1, 1), (0, 1), (0, 0)]),
        ([2, 1], [(0, 0), (1, 0), (2, 0), (2, 1)]),
    ],
)
def test_points_in_walk_order_with_the_origin_twice(lengths, points):
    assert [tuple(p) for p in vorn.Loop(lengths).points.tolist()] == points


def test_the_closing_of_the_editor():
    # One closing segment, then two, then none where none can close.
    assert vorn.Loop([2, 1, -2]).closing.tolist() == [-1]
    assert vorn.Loop([2, 1, -1, 2]).closing.tolist() == [-1, -3]
    assert vorn.Loop([2, 1, -1]).closing.tolist() == []
    assert vorn.Loop([3, 2]).closing.tolist() == []
    crossing = vorn.Loop([2, 1, -3, 2])
    assert crossing.closing.tolist() == [1, -3]
    assert crossing.closed and not crossing.valid
    assert crossing.hits.tolist() == [5]


@pytest.mark.parametrize(
    "lengths",
    [[1, 1, -1, -1], (1, 1, -1, -1), np.array([1, 1, -1, -1]), np.array([1, 1, -1, -1], dtype=np.int8),
     iter([1, 1, -1, -1]), [np.int64(1), np.int32(1), -1, np.int16(-1)]],
    ids=["list", "tuple", "int64 array", "int8 array", "iterator", "numpy scalars"],
)
def test_lengths_from_any_sequence_of_whole_numbers(lengths):
    loop = vorn.Loop(lengths)
    assert loop.lengths.tolist() == [1, 1, -1, -1]
    assert loop.valid


def test_arrays_types_shapes_and_memory():
    loop = vorn.Loop([3, 3, -3, -3])
    points = loop.points
    assert points.dtype == np.int32
    assert points.shape == (13, 2)
    assert points.flags.c_contiguous
    assert loop.lengths.dtype == np.int32 and loop.lengths.shape == (4,)
    assert loop.hits.dtype == np.int64 and loop.hits.shape == (0,)
    assert loop.closing.dtype == np.int32 and loop.closing.shape == (0,)
    # Views of the loop's own points: every access sees the same memory,
    # and nobody writes into it.
    assert np.shares_memory(points, loop.points)
    assert points.base is not None
    for array in (points, loop.lengths, loop.hits, loop.closing):
        assert not array.flags.writeable
        with pytest.raises(ValueError):
            array[...] = 0


def test_views_outlive_the_name_of_their_loop():
    points = vorn.Loop([2, 2, -2, -2]).points
    lengths = vorn.Loop([5, 1, -5, -1]).lengths
    assert points.tolist()[4] == [2, 2]
    assert lengths.tolist() == [5, 1, -5, -1]


def test_repr_and_seed():
    loop = vorn.Loop([2, 1, -2])
    assert repr(loop) == "Loop(segments=4, closing=1, closed=True, valid=True, points=7, hits=0)"
    assert loop.seed is None
