// The squares of a list written as text as fast as the disk takes them,
// without building the document in memory first: each point's numbers are
// formatted once, then every square is four copies of them.
#pragma once

#include <iosfwd>

class SquareList;

namespace vorn::cli {

// One square a line: Ax Ay Bx By Cx Cy Dx Dy.
void WriteSquareLines(std::ostream& out, const SquareList& squares);

// The JSON array of the squares, each as [Ax,Ay,Bx,By,Cx,Cy,Dx,Dy], without
// spaces (as the JSON library prints them).
void WriteSquareArray(std::ostream& out, const SquareList& squares);

}  // namespace vorn::cli
