/*
 * Turns segment lengths into lattice points and finds squares among points by brute force. The
 * walk tests each segment against the points so far, then adds its points; the search tries pairs
 * as sides and keeps squares not yet listed. Both empty their output first, and their static
 * variables are shared between calls.
 */
#include "tests/support/ReferenceSquares.h"

namespace vorn::reference {

void ReferenceListPoints(const std::vector<int>& lengths, std::vector<CP>& points,
                         std::vector<std::size_t>& hitSegments, bool& valid)
{
    static std::size_t k;
    static CP Point;
    static CP PointTmp;
    static bool Horizontal;

    hitSegments.clear();
    valid = true;
    points.clear();
    PointTmp = CP(0, 0);
    Point = PointTmp;
    points.push_back(Point);
    Horizontal = true;
    for (k = 0; k < lengths.size(); ++k) {
        if (Horizontal) {
            PointTmp.x += lengths[k];
        } else {
            PointTmp.y += lengths[k];
        }
        // The last segment has to come back to (0, 0), which is already in the points, so LineHit
        // is told which one it is.
        const bool lastLine = (k + 1 == lengths.size());
        // Tested before AddLinePoints, or the segment would meet its own points.
        if (LineHit(points, Point.x, Point.y, PointTmp.x, PointTmp.y, lastLine)) {
            hitSegments.push_back(k);
        }
        AddLinePoints(points, Point.x, Point.y, PointTmp.x, PointTmp.y);
        Point = PointTmp;
        Horizontal = !Horizontal;
    }
    if (!(Point.x == 0 && Point.y == 0)) {
        valid = false;
    }
    if (!hitSegments.empty()) {
        valid = false;
    }
}

void ReferenceMakeSquareList(const std::vector<CP>& points, std::vector<CSQ>& squares)
{
    static unsigned int FPI;
    static unsigned int SPI;
    static CSQ Square;
    static CP C;
    static CP D;

    squares.clear();
    const auto n = static_cast<unsigned int>(points.size());
    for (FPI = 0; FPI < n; ++FPI) {
        for (SPI = 0; SPI < n; ++SPI) {
            if (SPI == FPI) {
                continue;
            }
            if (FindCube(points, points[FPI], points[SPI], C, D)) {
                Square.Set(points[FPI], points[SPI], C, D);
                // A square of four distinct points turns up once for each of its sides; keeping
                // the first makes A its earliest corner.
                if (!SquareInList(squares, Square)) {
                    squares.push_back(Square);
                }
            }
        }
    }
}

bool SameCornersInOrder(const CSQ& a, const CSQ& b)
{
    return a.A == b.A && a.B == b.B && a.C == b.C && a.D == b.D;
}

}  // namespace vorn::reference
