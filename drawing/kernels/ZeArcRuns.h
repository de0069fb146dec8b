// ZeArcRuns: the pixels of a sector of a rectangle as runs per row, found once for repeated draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// The pixels of a rectangle of a given size whose direction from its centre lies between two angles
/// (as StretchBltArc decides them), as up to two runs of columns per row, relative to the rectangle's
/// top left corner. A control that draws the same sector on every repaint (a knob's arc at an
/// unchanged value) keeps one and hands it to the drawer, which prepares it for the size and angles
/// it draws and then only reads the runs while they stay the same. A value type; any thread, one at
/// a time; never throws.
class ZeArcRuns
{
public:
    /// Makes the runs those of a width x height rectangle between angle1 and angle2 (either order;
    /// radians as StretchBltArc takes them). Does nothing when they are already; a size of more than
    /// 65536 pixels either way, or no memory for them, leaves the runs unusable (the drawer then finds
    /// the pixels itself).
    void Prepare(int32_t width, int32_t height, double angle1, double angle2) noexcept;
    /// True when the runs are those of this size and these angles (the same bits).
    bool Fits(int32_t width, int32_t height, double angle1, double angle2) const noexcept;
    /// The runs of row y (0 to height - 1): first and last column of the left run, then of the right
    /// run; a run whose last column lies before its first holds no pixel. Only when Fits.
    const int32_t* Row(int32_t y) const noexcept { return m_rows[static_cast<std::size_t>(y)].runs; }

private:
    struct RowRuns
    {
        int32_t runs[4];
    };

    int32_t m_width = -1;
    int32_t m_height = -1;
    double m_angle1 = 0.0;
    double m_angle2 = 0.0;
    std::vector<RowRuns> m_rows;
};
