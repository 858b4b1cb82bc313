"""Loops the tests share: closed and open chains, chains that run into
themselves, chains the closing completes, and loops rich in squares."""


def serpentine(n):
    """A boundary through every lattice point of an n x n box: up and down
    columns one unit apart, back along the bottom. Rich in squares."""
    lengths = []
    for column in range(n - 1):
        lengths += [1, (n - 1) if column % 2 == 0 else -(n - 1)]
    return lengths[:-1] + [-(n - 1)]


def comb(teeth, height):
    lengths = []
    for _ in range(teeth):
        lengths += [2, height, 2, -height]
    return lengths + [-4 * teeth]


LOOPS = {
    "unit square": [1, 1, -1, -1],
    "square 2x2": [2, 2, -2, -2],
    "square 3x3": [3, 3, -3, -3],
    "L": [3, 1, -1, 1, -2, -2],
    "staircase": [1, 1, 1, 1, -2, -2],
    "open": [2, 1],
    "closed by two, long": [5, 3, -1, 2],
    "open, three": [2, 1, -1],
    "open, five": [4, 2, -1, 3, 2],
    "one closing segment": [2, 1, -2],
    "two closing segments": [2, 1, -1, 2],
    "closed, crossing itself": [2, 1, -3, 2],
    "runs into itself": [2, 2, -1, -3],
    "odd, valid": [2, 1, -3, -1, 1],
    "zero lengths": [0, 2, 0, -2],
    "negative start": [-3, -2, 3, 2],
    "comb": comb(6, 5),
    "serpentine": serpentine(9),
    "spiral, crossing": [4, 4, -3, -3, 2, 2, -5, 1, 6],
}


def polygon(vertices):
    """The chain of a closed rectilinear polygon given by its corners in
    order: lengths from the first corner (moved to (0, 0)), first segment
    horizontal, consecutive edges along one axis merged."""
    edges = []
    for (x0, y0), (x1, y1) in zip(vertices, vertices[1:] + vertices[:1]):
        axis = 0 if y0 == y1 else 1
        length = (x1 - x0) if axis == 0 else (y1 - y0)
        if length == 0:
            continue
        if edges and edges[-1][0] == axis:
            edges[-1][1] += length
        else:
            edges.append([axis, length])
    if edges[0][0] == edges[-1][0]:
        edges[0][1] += edges.pop()[1]
    if edges[0][0] == 1:
        edges = edges[1:] + edges[:1]
    return [length for _, length in edges]


def disc(radius):
    """The boundary of the columns of cells inside a circle: many lattice
    points, few squares, the pair search's work without a long list."""
    heights = [int((radius * radius - (x + 0.5) ** 2) ** 0.5) + 1 for x in range(-radius, radius)]
    corners = []
    for i, h in enumerate(heights):  # the bottom, left to right
        corners += [(i, -h), (i + 1, -h)]
    for i in reversed(range(len(heights))):  # the top, right to left
        corners += [(i + 1, heights[i]), (i, heights[i])]
    return polygon(corners)
