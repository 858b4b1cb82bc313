"""vorn.corners: vorn-cli corners' missing corners, counts, sides and
components."""

import numpy as np
import pytest

import vorn
from conftest import lengths_option
from loops import LOOPS


@pytest.mark.parametrize("name", sorted(LOOPS))
def test_corners_are_vorn_cli_corners(cli, name):
    lengths = LOOPS[name]
    report = cli.json("corners", lengths_option(lengths))
    result = vorn.corners(lengths)
    assert result.valid == report["valid"]
    assert len(result) == len(report["corners"])
    assert result.points.tolist() == [[c["x"], c["y"]] for c in report["corners"]]
    assert result.counts.tolist() == [c["count"] for c in report["corners"]]
    if report["valid"]:
        assert result.inside.tolist() == [c["inside"] for c in report["corners"]]
        assert result.components == report["components"]
        assert int(result.inside.sum()) == report["inside"]
    else:
        assert result.inside is None and result.components is None


def test_types_and_shapes():
    result = vorn.corners(vorn.Loop([2, 2, -2, -2]), threads=2)
    assert result.points.dtype == np.int64 and result.points.shape == (1, 2)
    assert result.counts.dtype == np.uint64 and result.counts.tolist() == [4]
    assert result.inside.dtype == np.bool_ and result.inside.tolist() == [True]
    assert repr(result) == "Corners(1 corners, 1 inside, 0 outside)"
    empty = vorn.corners([7])
    assert empty.points.shape == (0, 2) and empty.counts.shape == (0,)
