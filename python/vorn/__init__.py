"""Vorn: closed rectilinear loops on a square lattice and their inscribed squares.

The engine of the Vorn editor and of vorn-cli, for scripts and notebooks.
See help(vorn._vorn) for the model, and help() of each of:

    Loop(lengths)                       a chain after the editor's update
    squares(loop_or_lengths, ...)       its squares, as a NumPy array
    corners(loop_or_lengths, ...)       the missing corners of its half-squares
    random_loop(n, method=..., ...)     a random loop (walk or polyomino)
    load(path), save(path, loop)        loop files (.qv)
"""

import numpy as _np


class SquareArray(_np.ndarray):
    """The list of squares that vorn.squares returns: a NumPy array.

    Shape (m, 4) of uint32 point ranks, or (m, 4, 2) of int32 coordinates
    with as_coords=True, with three attributes of the list it holds:

    complete: False when the list stopped at its limit.
    stopped_by: "limit" when it did, else None.
    points: (k, 2) int32, the table the ranks index: row r is the r-th
        distinct lattice point of the loop by first position in the walk.

    Slices and views keep the attributes of the list they come from.
    """

    complete = True
    stopped_by = None
    points = None

    def __array_finalize__(self, obj):
        if obj is None:
            return
        self.complete = getattr(obj, "complete", True)
        self.stopped_by = getattr(obj, "stopped_by", None)
        self.points = getattr(obj, "points", None)


from vorn._vorn import Corners, Loop, corners, load, random_loop, save, squares  # noqa: E402

__all__ = ["Corners", "Loop", "SquareArray", "corners", "load", "random_loop", "save", "squares"]
