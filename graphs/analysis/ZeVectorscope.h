// ZeVectorscope: a square display of a stereo signal as a cloud of points with its direction.
#pragma once

#include "dsp/loudness/ZeBlockBufferedProcessor.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControl.h"

#include <cstdint>
#include <vector>

/// Shows a stereo signal as hits in a square grid: a sample pair (L, R) lands at the horizontal
/// position R - L and the vertical position -(L + R), so mono is a vertical line, the left channel
/// alone the diagonal from the upper left, the right alone the other one and antiphase a horizontal
/// line. At paint time the cloud's principal direction gives an ellipse, an axis and the stereo
/// angle and panorama texts. With controls ("Attack", "Release", "Normalize") the grid fades per
/// block and a hit brightens a cell by an amount; without them hits only add up until Reset.
/// The owner feeds blocks of audio; Feed, Reset and Paint run on the GUI thread (no lock).
class ZeVectorscope : public ZeControl
{
public:
    /// A grid of size x size cells; with flag the control keeps its aspect in layouts.
    ZeVectorscope(ZeControl* parent, const ZeString& id, int32_t size, int32_t flag, int32_t withControls);
    /// The layout word's form: an empty id, 64 cells, aspect kept, no controls.
    explicit ZeVectorscope(ZeControl* parent)
        : ZeVectorscope(parent, ZeString(), 64, 1, 0)
    {
    }
    ~ZeVectorscope() override;

    /// Collects the two channels; every full block of 2048 sample pairs is accumulated.
    void Feed(const float* left, const float* right, int32_t count);
    /// Frees the image and empties grid and display.
    void Reset();
    /// The image, made size x size when it is not.
    ZeBitmap& GetImage();
    /// Brings the image and the angle up to date from the grid (done at every paint).
    void UpdateImage();
    /// The readout for an angle in radians: "Antiphase!", or "Angle " with degrees and, up to 45.1
    /// degrees, a line "Panorama " with percent.
    static ZeString FormatReadout(double angle);

    int32_t GetSize() const noexcept { return m_size; }
    double GetAngle() const noexcept { return m_angle; }
    float GetCell(int32_t row, int32_t column) const noexcept
    {
        return m_grid[static_cast<size_t>(row) * m_size + column];
    }
    float GetPeak() const noexcept { return m_peak; }

    int32_t GetContentSize(int32_t& width, int32_t& height) override;
    ZeSize GetContentMinimalSize(ZeSize size) override;
    void PaintContents(ZeDrawer& drawer) override;

    double attack = 0.3;
    double release = 0.3;
    bool normalize = true;

private:
    /// Collects the two channels into blocks and accumulates each full one.
    class Blocks final : public ZeBlockBufferedProcessor
    {
    public:
        explicit Blocks(ZeVectorscope& owner) noexcept
            : m_owner(owner)
        {
        }
        void ProcessBlock(float* const* table) override;

    private:
        ZeVectorscope& m_owner;
    };

    void Accumulate(const float* left, const float* right, int32_t n);

    Blocks m_blocks;
    ZeBitmap m_image;
    int32_t m_size;
    double m_angle = 0.0;
    bool m_withControls;
    std::vector<float> m_display;
    std::vector<float> m_grid;
    std::vector<float> m_side;
    std::vector<float> m_mid;
    float m_peak = 0.0f;
};
