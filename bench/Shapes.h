// Loops for the benchmarks, as chains of segment lengths (first horizontal,
// from (0, 0)) with about the requested number of lattice points.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::bench {

enum class Shape { Random, RandomCompact, Rectangle, Staircase, Spiral, Maze, Polyomino };

const char* ShapeName(Shape shape);

// Random: a random x-monotone loop (ragged top and bottom edges), valid, in
// a long flat box. RandomCompact: the same with steep edges in a box about
// as tall as wide. Rectangle: a square of side points / 4. Staircase: unit steps up
// and to the right, then back along two long sides. Spiral: an outward
// spiral with three free lines between its turns, closed straight across
// itself. Maze: the boundary of a polyomino that is a random spanning tree
// of corridors one cell wide between walls one cell wide; it passes every
// lattice point of its box, which makes it the loop richest in squares for
// its points (a box of n x n points holds about n^4 / 12 squares).
// Polyomino: the boundary of a random polyomino without holes (loop/'s
// generator) of about three segments for four points.
std::vector<int> MakeShape(Shape shape, std::size_t points, std::uint32_t seed = 1);

}  // namespace vorn::bench
