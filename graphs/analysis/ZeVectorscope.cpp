// ZeVectorscope: accumulation of sample pairs, the cloud's direction, the picture and the readout.
#include "graphs/analysis/ZeVectorscope.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/values/ZeValueButton.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeDrawer.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "drawing/ZeStandardIconNames.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/layouts/ZeLayout.h"
#include "kernels/ZeMapKernels.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t kBlockSize = 2048;
constexpr double kPi = 3.14159265358979323846;
} // namespace

ZeVectorscope::ZeVectorscope(ZeControl* parent, const ZeString& id, int32_t size, int32_t flag, int32_t withControls)
    : ZeControl(parent, id)
    , m_blocks(*this)
    , m_size(std::max(1, size))
    , m_withControls(withControls != 0)
{
    controlType = 5;
    if (flag)
    {
        flags.layoutSaveRatioX = true;
        flags.layoutSaveRatioY = true;
    }
    else
        layoutRatio = ZePoint{0, 0};
    layoutPlacement = 0;
    const size_t cells = static_cast<size_t>(m_size) * m_size;
    m_grid.assign(cells, 0.0f);
    m_display.assign(cells, 0.0f);
    if (m_withControls)
    {
        new ZeSideLayout(this, 2);
        auto* attackButton = new ZeValueButton(this, ZeString("Attack"),
                                               new ZeValueBindingDouble(ZeValueRef<double>(&attack), 0.0, 1.0), true);
        ZeControlBuilder::AddWithLabel(this, ZeContentPtr(ZeString("Attack"), 24), attackButton);
        auto* releaseButton = new ZeValueButton(this, ZeString("Release"),
                                                new ZeValueBindingDouble(ZeValueRef<double>(&release), 0.0, 1.0), true);
        ZeControlBuilder::AddWithLabel(this, ZeContentPtr(ZeString("Release"), 24), releaseButton);
        ZeContentPtr content = ZeContentPtr_LiteralIcon("Normalize", kZeIconNormalize, 1, 24);
        auto* normalizeButton = new ZeButton(this, ZeString("Normalize"), content);
        normalizeButton->switchable = true;
        normalizeButton->BindSwitched(&normalize);
        normalizeButton->layoutRatio.x = 0;
        layouts[layouts.Count() - 1]->AddControl(normalizeButton);
    }
    // Channel count and block length are set ahead of Prepare. m_side and m_mid get the same
    // length because Accumulate writes one entry per pair of a block.
    m_blocks.channels = 2;
    m_blocks.blockLength = kBlockSize;
    m_blocks.Prepare();
    m_side.assign(kBlockSize, 0.0f);
    m_mid.assign(kBlockSize, 0.0f);
}

ZeVectorscope::~ZeVectorscope() = default;

// Pairs that do not fill a block wait for the next call: with 3000 pairs on an empty buffer, one
// block of 2048 is accumulated and 952 remain.
void ZeVectorscope::Feed(const float* left, const float* right, int32_t count)
{
    const float* channels[2] = {left, right};
    m_blocks.Push(channels, count);
}

void ZeVectorscope::Blocks::ProcessBlock(float* const* table)
{
    m_owner.Accumulate(table[0], table[1], blockLength);
}

// Takes one block in three steps: fade the old hits, find the block's largest |R - L| or |L + R|
// for the scale, then mark a cell for each finite pair. The scale has to be known before the first
// pair is placed, hence two passes over the samples.
void ZeVectorscope::Accumulate(const float* left, const float* right, int32_t n)
{
    const int32_t c = m_size;
    const int32_t g = c / 2;
    if (m_withControls)
    {
        // Release 0 keeps 0.9 of a cell per block, the default 0.3 keeps 0.93, and 1 keeps
        // everything.
        const float fade = static_cast<float>(0.9 + 0.1 * release);
        for (float& cell : m_grid)
            cell *= fade;
    }
    // A pair that is not a finite point (NaN or infinite samples, or a sum past the float range)
    // is left out: it has no place in the grid, and in the block's maximum it would fix the
    // normalising peak at infinity for good.
    float f = 0.0f;
    for (int32_t k = 0; k < n; ++k)
    {
        m_side[k] = right[k] - left[k];
        m_mid[k] = left[k] + right[k];
        if (std::isfinite(m_side[k]) && std::isfinite(m_mid[k]))
            f = std::max({f, std::fabs(m_side[k]), std::fabs(m_mid[k])});
    }
    // The factor leaves a margin at the border: with 64 cells g is 32 and s is 28.8, so a value
    // equal to the peak lands 28 cells from the centre.
    double s = 0.9 * g;
    if (normalize)
    {
        // The peak rises at once with a louder block and otherwise drops to 0.8 of itself per
        // block, after the scale was taken from it. A block at 1.0 followed by silence is scaled
        // by 1.0, then 0.8, then 0.64. The floor of 0.001 keeps near silence from being blown up
        // to full size.
        m_peak = std::max(f + 1e-15f, m_peak);
        s = s / std::max(0.001, static_cast<double>(m_peak));
        m_peak *= 0.8f;
    }
    else
    {
        // Without normalising, blocks up to 1 share a fixed scale, and only a louder one is shrunk
        // to fit.
        m_peak = std::max(1.0f, f);
        s = s / m_peak;
    }
    // A higher attack makes a single hit weaker: 0 adds 0.4, the default 0.3 adds 0.286 and 1 adds
    // 0.02.
    const float add = static_cast<float>(0.4 - 0.38 * attack);
    for (int32_t k = 0; k < n; ++k)
    {
        if (!std::isfinite(m_side[k]) || !std::isfinite(m_mid[k]))
            continue;
        const int32_t x = static_cast<int32_t>(m_side[k] * s);
        const int32_t y = static_cast<int32_t>(-m_mid[k] * s);
        const int32_t row = std::clamp(g + y, 0, c - 1);
        const int32_t column = std::clamp(g + x, 0, c - 1);
        float& cell = m_grid[static_cast<size_t>(row) * c + column];
        cell = m_withControls ? std::min(1.0f, cell + add) : cell + 1.0f;
    }
}

// Pairs still waiting in m_blocks, the peak and the angle keep their values; the image returns at
// full size with the next GetImage.
void ZeVectorscope::Reset()
{
    m_image.SetSize(0, 0);
    std::fill(m_grid.begin(), m_grid.end(), 0.0f);
    std::fill(m_display.begin(), m_display.end(), 0.0f);
}

ZeBitmap& ZeVectorscope::GetImage()
{
    if (m_image.GetWidth() != m_size || m_image.GetHeight() != m_size)
        m_image.SetSize(m_size, m_size);
    return m_image;
}

// Works in passes that build on each other: the centroid, the direction around it, the spread,
// then the pixels, and last the ellipse and axis on top of them. The grid is only read, so a
// repeated call without new blocks starts from the same cells.
void ZeVectorscope::UpdateImage()
{
    const int32_t c = m_size;
    ZeBitmap& image = GetImage();
    // Without controls the cells hold counts that can pass 1, so the copy is limited here while
    // the grid goes on counting.
    clampFloat(m_display.data(), m_grid.data(), static_cast<int32_t>(m_grid.size()), 0.0f, 1.0f);

    // Every pass below runs over the cells bright enough to count (display value 0.1 or more).
    const auto forCells = [this, c](auto&& visit)
    {
        for (int32_t i = 0; i < c; ++i)
            for (int32_t j = 0; j < c; ++j)
                if (const double v = m_display[static_cast<size_t>(i) * c + j]; v >= 0.1)
                    visit(i, j, v);
    };
    double sum = 0.0, sy = 0.0, sx = 0.0;
    forCells(
        [&](int32_t i, int32_t j, double v)
        {
            sum += v;
            sy += i * v;
            sx += j * v;
        });
    // With no bright cell the centroid becomes 0, 0, which makes u and tt zero below, so the
    // ellipse shrinks to a point and the angle keeps its last value.
    const double norm = std::max(1e-5, sum);
    const double cy = sum > 0 ? sy / norm : 0.0;
    const double cx = sum > 0 ? sx / norm : 0.0;

    // Points above the centre are mirrored through it, so the direction lies in 0 .. pi.
    double b = 0.0, q = 0.0;
    forCells(
        [&](int32_t i, int32_t j, double v)
        {
            b += (i < cy ? -1.0 : 1.0) * (j - cx) * v;
            q += std::fabs(i - cy) * v;
        });
    b /= norm;
    q /= norm;
    const double phi = (b != 0.0 || q != 0.0) ? std::atan2(q, b) : 0.0;
    const double cp = std::cos(phi), sp = std::sin(phi);
    double p = 0.0, qq = 0.0;
    forCells(
        [&](int32_t i, int32_t j, double v)
        {
            const double dx = j - cx, dy = i - cy;
            p += v * (cp * dx - sp * dy) * (cp * dx - sp * dy);
            qq += v * (sp * dx - cp * dy) * (sp * dx - cp * dy);
        });
    p /= norm;
    qq /= norm;

    const ZeColor color = GetColor(1);
    uint32_t* pixels = image.GetPixels();
    for (int32_t i = 0; i < c && pixels; ++i)
        for (int32_t j = 0; j < c; ++j)
        {
            ZeColor px = color;
            px.a = static_cast<uint8_t>(static_cast<int32_t>(255.0f * m_display[static_cast<size_t>(i) * c + j]));
            pixels[static_cast<size_t>(i) * c + j] = px.ToUInt32();
        }

    const double t = p + qq;
    // a and e are shares of the total spread with a * a + e * e = 1, so the ellipse shows the
    // proportions of the cloud and not its size. A total of 0 is treated apart to avoid a division
    // by zero.
    const double a = t != 0.0 ? std::sqrt(p) / std::sqrt(t) : std::sqrt(p);
    const double e = t != 0.0 ? std::sqrt(qq) / std::sqrt(t) : std::sqrt(qq);
    const int32_t o = c / 2;
    // Each half axis is limited by the centroid's distance to the nearer border: with o = 32 and
    // cx = 40, u is at most 24 cells.
    const double tt = (o - std::fabs(cy - o)) * e;
    const double u = (o - std::fabs(cx - o)) * a;

    ZeDrawerToZeBitmap drawer(&image);
    drawer.SetClipRect(ZeRect{0, 0, c - 1, c - 1});
    const ZePen pen{GetColor(2), 1, BlendMode::AlphaBlend};
    ZePointD previous{0, 0};
    for (int32_t k = 0; k <= 100; ++k)
    {
        const double theta = k * 0.06283185307179587;
        const double kk = u * std::cos(theta), m = tt * std::sin(theta);
        const ZePointD point{cx + kk * cp - m * sp, cy + m * cp + kk * sp};
        if (k >= 1 && !(std::fabs(point.x - previous.x) < 1e-10 && std::fabs(point.y - previous.y) < 1e-10))
            drawer.Line(previous, point, pen);
        previous = point;
    }
    // The axis line reaches ten half axes to either side, and the clip rectangle cuts off what
    // leaves the image.
    const double w = u * cp, z = u * sp;
    drawer.Line(ZePointD{cx + 10 * w, cy + 10 * z}, ZePointD{cx - 10 * w, cy - 10 * z}, pen);
    // Subtracting a quarter turn makes mono 0. The right channel alone gives phi = 135 degrees, as
    // rows count downwards, and so an angle of +45; the left alone gives -45.
    if (std::fabs(w) >= 1e-10 || std::fabs(z) >= 1e-10)
        m_angle = std::atan2(z, w) - kPi / 2;
}

ZeString ZeVectorscope::FormatReadout(double angle)
{
    const double d = angle * 57.29577951308232;
    if (std::fabs(d) >= 89.9)
        return ZeString("Antiphase!");
    ZeString text("Angle ");
    text.Append(ZeString::FromInteger(static_cast<int64_t>(std::rint(d))));
    text.AppendChar(u'\u00B0');
    text.AppendChar(u'\n');
    // The tangent maps 45 degrees to 100 percent; the limit of 45.1 still admits a single channel
    // whose angle comes out slightly above 45.
    if (std::fabs(d) < 45.1)
    {
        text.Append(ZeString("Panorama "));
        text.Append(ZeString::FromInteger(static_cast<int64_t>(std::rint(std::tan(angle) * 100.0))));
        text.AppendChar(u'%');
    }
    return text;
}

int32_t ZeVectorscope::GetContentSize(int32_t& width, int32_t& height)
{
    width = height = std::max(ScaleHeight(m_size), ScaleWidth(m_size));
    return width;
}

ZeSize ZeVectorscope::GetContentMinimalSize(ZeSize size)
{
    (void)size;
    int32_t w = 0, h = 0;
    GetContentSize(w, h);
    return ZeSize{w, h};
}

// The guides come first, the cloud is stretched over them and the readout is written last. The two
// diagonals mark a single channel, the vertical line marks mono.
void ZeVectorscope::PaintContents(ZeDrawer& drawer)
{
    UpdateImage();
    m_image.SetModified();
    int32_t x1 = clientRect.x1, y1 = clientRect.y1, x2 = clientRect.x2, y2 = clientRect.y2;
    if (m_image.GetWidth() <= 0)
        return;
    const ZeColor base = drawer.GetStyleColor(1);
    const uint8_t alpha = base.a;
    ZeColor c31 = base;
    c31.a = static_cast<uint8_t>(((alpha + 1) * 80) >> 8);
    // The coordinates are inclusive, so an even difference means an odd width: 0 to 62 is widened
    // to 0 to 63.
    if ((x2 - x1) % 2 == 0)
        ++x2;
    if ((y2 - y1) % 2 == 0)
        ++y2;
    const int32_t w6 = (x2 - x1 + 1) / 6;
    const int32_t h6 = (y2 - y1 + 1) / 6;
    const ZePen pen{c31, 1, BlendMode::AlphaBlend};
    drawer.Line(ZePoint{x1 + w6, y1 + h6}, ZePoint{x2 - w6, y2 - h6}, pen);
    drawer.Line(ZePoint{x1 + w6, y2 - h6}, ZePoint{x2 - w6, y1 + h6}, pen);
    drawer.Line(ZePoint{(x1 + x2) / 2, y1}, ZePoint{(x1 + x2) / 2, y2}, pen);
    if (ZeFont* font = drawer.GetStyleFont(5))
    {
        drawer.AlignedTextOut(*font, ZeRect{0, 0, x1 + w6, y1 + h6}, ZeString("L"), 6, c31, BlendMode::AlphaBlend);
        drawer.AlignedTextOut(*font, ZeRect{x2 - w6, 0, x2, y1 + h6}, ZeString("R"), 4, c31, BlendMode::AlphaBlend);
    }
    drawer.StretchBlt(ZeRect{x1, y1, x2, y2}, m_image, ZeRect{0, 0, m_size - 1, m_size - 1}, alpha,
                      BlendMode::AlphaBlend);
    if (ZeFont* font = drawer.GetStyleFont(0))
        drawer.AlignedTextOut(*font, ZeRect{x1, y1, x2, y2}, FormatReadout(m_angle), 4,
                              ZeColor::FromRGBA(127, 0, 0, 255), BlendMode::AlphaBlend);
}
