// The literal point-list operations and the square type. The fast walk and
// search live in LatticeWalk.cpp and SquareSearch.cpp.
#include "squares/CarreFunctions.h"

#include <cstdint>
#include <limits>

CSQ CSQ::Set(CP a, CP b, CP c, CP d)
{
    A = a;
    B = b;
    C = c;
    D = d;
    return *this;
}

bool CSQ::operator==(const CSQ& other) const
{
    static bool ret;
    // Each corner is looked for even when an earlier one was missing.
    const auto among = [&other](const CP& p) {
        return p == other.A || p == other.B || p == other.C || p == other.D;
    };
    ret = among(A);
    const bool second = among(B);
    ret = ret && second;
    const bool third = among(C);
    ret = ret && third;
    return ret;
}

void AddLinePoints(std::vector<CP>& points, int x0, int y0, int x1, int y1)
{
    static int WayX;
    static int WayY;
    static CP TmpPoint;
    if (x0 != x1 && y0 != y1) {
        return;  // not a move along one axis: it would never reach its end
    }
    WayX = (std::int64_t{x0} - x1 > 0) ? -1 : 1;
    WayY = (std::int64_t{y0} - y1 > 0) ? -1 : 1;
    if (y0 == y1) {
        WayY = 0;
    } else {
        WayX = 0;
    }
    while (x0 != x1 || y0 != y1) {
        x0 += WayX;
        y0 += WayY;
        TmpPoint = CP(x0, y0);
        points.push_back(TmpPoint);
    }
}

bool LineHit(const std::vector<CP>& points, int x0, int y0, int x1, int y1, bool LastLine)
{
    static int WayX;
    static int WayY;
    static CP TmpPoint;
    if (x0 != x1 && y0 != y1) {
        return false;  // not a move along one axis: it would never reach its end
    }
    // x0 - x1 in 64 bits: two far-apart coordinates must not wrap the sign.
    WayX = (std::int64_t{x0} - x1 > 0) ? -1 : 1;
    WayY = (std::int64_t{y0} - y1 > 0) ? -1 : 1;
    if (y0 == y1) {
        WayY = 0;
    } else {
        WayX = 0;
    }
    while (x0 != x1 || y0 != y1) {
        x0 += WayX;
        y0 += WayY;
        TmpPoint = CP(x0, y0);
        if (LastLine && TmpPoint.x == 0 && TmpPoint.y == 0) {
            continue;
        }
        if (!ExsitePas(points, TmpPoint)) {
            return true;
        }
    }
    return false;
}

bool ExsitePas(const std::vector<CP>& points, const CP& point)
{
    for (const CP& p : points) {
        if (p.x == point.x && p.y == point.y) {
            return false;
        }
    }
    return true;
}

namespace {

// A corner computed in 64 bits is a point only when it fits in a CP.
bool FitsCP(std::int64_t x, std::int64_t y)
{
    constexpr std::int64_t lo = std::numeric_limits<int>::min();
    constexpr std::int64_t hi = std::numeric_limits<int>::max();
    return x >= lo && x <= hi && y >= lo && y <= hi;
}

}  // namespace

bool FindCube(const std::vector<CP>& points, const CP& P, const CP& Q, CP& C, CP& D)
{
    if (P.x == Q.x && P.y == Q.y) {
        return false;
    }
    const std::int64_t px = P.x, py = P.y, qx = Q.x, qy = Q.y;
    const std::int64_t cx = py + qx - qy, cy = qx + qy - px;
    if (!FitsCP(cx, cy)) {
        return false;
    }
    C = CP(static_cast<int>(cx), static_cast<int>(cy));
    if (ExsitePas(points, C)) {
        return false;
    }
    const std::int64_t dx = px + py - qy, dy = qx + py - px;
    if (!FitsCP(dx, dy)) {
        return false;
    }
    D = CP(static_cast<int>(dx), static_cast<int>(dy));
    return !ExsitePas(points, D);
}

bool SquareInList(const std::vector<CSQ>& squares, const CSQ& square)
{
    static std::size_t i;
    for (i = 0; i < squares.size(); ++i) {
        if (squares[i] == square) {
            return true;
        }
    }
    return false;
}
