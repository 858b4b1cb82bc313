"""Type hints of the vorn package (the extension vorn._vorn and its Python side)."""

import os
from typing import Iterable, Literal, Optional, SupportsIndex, Union, overload

import numpy as np
import numpy.typing as npt

Lengths = Union[Iterable[SupportsIndex], npt.NDArray[np.integer]]
PathLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]

class Loop:
    """The chain of `lengths` after the editor's update (automatic closing, walk)."""

    def __init__(self, lengths: Lengths) -> None: ...
    @property
    def lengths(self) -> npt.NDArray[np.int32]: ...
    @property
    def closing(self) -> npt.NDArray[np.int32]: ...
    @property
    def closed(self) -> bool: ...
    @property
    def valid(self) -> bool: ...
    @property
    def hits(self) -> npt.NDArray[np.int64]: ...
    @property
    def points(self) -> npt.NDArray[np.int32]: ...
    @property
    def end(self) -> tuple[int, int]: ...
    @property
    def seed(self) -> Optional[int]: ...
    def __len__(self) -> int: ...

class SquareArray(np.ndarray):
    """A list of squares: (m, 4) uint32 ranks into `points`, or (m, 4, 2) int32 coordinates."""

    complete: bool
    stopped_by: Optional[Literal["limit"]]
    points: npt.NDArray[np.int32]

class Corners:
    """The missing corners of a loop's half-squares."""

    @property
    def valid(self) -> bool: ...
    @property
    def points(self) -> npt.NDArray[np.int64]: ...
    @property
    def counts(self) -> npt.NDArray[np.uint64]: ...
    @property
    def inside(self) -> Optional[npt.NDArray[np.bool_]]: ...
    @property
    def components(self) -> Optional[dict[str, list[int]]]: ...
    def __len__(self) -> int: ...

def squares(
    loop_or_lengths: Union[Loop, Lengths],
    *,
    limit: Optional[int] = None,
    threads: Optional[int] = None,
    as_coords: bool = False,
) -> SquareArray: ...
def corners(loop_or_lengths: Union[Loop, Lengths], *, threads: Optional[int] = None) -> Corners: ...
def random_loop(
    n: int,
    *,
    method: Literal["walk", "polyomino"] = "walk",
    seed: Optional[int] = None,
    threads: Optional[int] = None,
) -> Loop: ...
def load(path: PathLike) -> Loop: ...
def save(path: PathLike, loop_or_lengths: Union[Loop, Lengths]) -> None: ...

__all__: list[str]
