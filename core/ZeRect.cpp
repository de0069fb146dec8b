// ZeRect and ZeRectD line clipping: the integer and the double Cohen-Sutherland clippers of the line kernels.
#include "core/ZeRect.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

namespace
{
enum : int32_t
{
    kLeft = 1,
    kRight = 2,
    kAbove = 4,
    kBelow = 8,
};

template <class Rect, class Point> int32_t OutCode(const Rect& r, const Point& p) noexcept
{
    int32_t code = 0;
    if (p.x < r.x1)
        code |= kLeft;
    if (p.x > r.x2)
        code |= kRight;
    if (p.y < r.y1)
        code |= kAbove;
    if (p.y > r.y2)
        code |= kBelow;
    return code;
}

// v + (dv x (edge - u)) / du, truncated toward zero. The product of two 33-bit differences can
// leave 64 bits, so it is formed in 128 bits; the result lies between the segment's ends and so
// fits 32 bits again.
int32_t MoveAlong(int32_t v, int64_t dv, int64_t edgeMinusU, int64_t du) noexcept
{
    const __int128 product = static_cast<__int128>(dv) * edgeMinusU;
    return static_cast<int32_t>(v + static_cast<int64_t>(product / du));
}
} // namespace

bool ZeRect::ClipLine(ZePoint& p, ZePoint& q) const noexcept
{
    if (x2 < x1 || y2 < y1)
        return false;
    if (p.x > q.x)
        std::swap(p, q);
    int32_t codeP = OutCode(*this, p);
    int32_t codeQ = OutCode(*this, q);
    if (codeP & codeQ)
        return false;
    int32_t code = codeP | codeQ;
    if (code & kLeft)
    {
        p.y = MoveAlong(p.y, int64_t{q.y} - p.y, int64_t{x1} - p.x, int64_t{q.x} - p.x);
        p.x = x1;
    }
    if (code & kRight)
    {
        q.y = MoveAlong(q.y, int64_t{q.y} - p.y, int64_t{x2} - q.x, int64_t{q.x} - p.x);
        q.x = x2;
    }
    codeP = OutCode(*this, p);
    codeQ = OutCode(*this, q);
    if (codeP & codeQ)
        return false;
    code = codeP | codeQ;
    if (code & kAbove)
    {
        ZePoint& m = p.y < y1 ? p : q;
        m.x = MoveAlong(m.x, int64_t{q.x} - p.x, int64_t{y1} - m.y, int64_t{q.y} - p.y);
        m.y = y1;
    }
    if (code & kBelow)
    {
        ZePoint& m = p.y > y2 ? p : q;
        m.x = MoveAlong(m.x, int64_t{q.x} - p.x, int64_t{y2} - m.y, int64_t{q.y} - p.y);
        m.y = y2;
    }
    return true;
}

bool ZeRectD::ClipLine(ZePointD& p, ZePointD& q) const noexcept
{
    if (!(x2 > x1 + 1e-10) || !(y2 > y1 + 1e-10))
        return false;
    if (p.x > q.x)
        std::swap(p, q);
    int32_t codeP = OutCode(*this, p);
    int32_t codeQ = OutCode(*this, q);
    if (codeP & codeQ)
        return false;
    int32_t code = codeP | codeQ;
    // Each move uses the points as they stand after the moves before it.
    if (code & kLeft)
    {
        p.y = p.y + (x1 - p.x) * (q.y - p.y) / (q.x - p.x);
        p.x = x1;
    }
    if (code & kRight)
    {
        q.y = q.y - (q.x - x2) * (q.y - p.y) / (q.x - p.x);
        q.x = x2;
    }
    codeP = OutCode(*this, p);
    codeQ = OutCode(*this, q);
    if (codeP & codeQ)
        return false;
    code = codeP | codeQ;
    if (code & kAbove)
    {
        ZePointD& m = p.y < y1 ? p : q;
        m.x = std::fma(1.0 / (q.y - p.y), (y1 - m.y) * (q.x - p.x), m.x);
        m.y = y1;
    }
    if (code & kBelow)
    {
        ZePointD& m = p.y > y2 ? p : q;
        m.x = m.x - (m.y - y2) * (q.x - p.x) / (q.y - p.y);
        m.y = y2;
    }
    return true;
}

double ZeRect::FitCorners(ZePoint& cornerSize, double scale, bool& scaled) const noexcept
{
    const int64_t extentX = static_cast<int64_t>(x2) - x1;
    const int64_t extentY = static_cast<int64_t>(y2) - y1;
    const int64_t cx = cornerSize.x;
    const int64_t cy = cornerSize.y;
    if (extentX + 1 >= 2 * cx && extentY + 1 >= 2 * cy && std::fabs(scale - 1.0) < 1e-10)
    {
        scaled = false;
        return scale;
    }
    scaled = true;
    if (cx > 0)
        scale = std::min(scale, static_cast<double>(extentX) / static_cast<double>(2 * cx));
    if (cy > 0)
        scale = std::min(scale, static_cast<double>(extentY) / static_cast<double>(2 * cy));
    // Truncated toward zero and kept inside the int range: a NaN or huge scale cannot overflow.
    auto truncate = [](double v) -> int32_t
    {
        if (!(v > -2147483648.0))
            return v != v ? 0 : INT32_MIN;
        if (v >= 2147483647.0)
            return INT32_MAX;
        return static_cast<int32_t>(v);
    };
    cornerSize.x = truncate(static_cast<double>(cx) * scale);
    cornerSize.y = truncate(static_cast<double>(cy) * scale);
    return scale;
}
