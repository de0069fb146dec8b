// ZeBitmap bevelled rounded-rectangle fills: full pixels and anti-aliased corner spans through a shader.
#include "graphics/ZeBitmap.h"

#include "graphics/ZeBevelShader.h"
#include "graphics/ZeOverlayOp.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Coverage of a corner pixel at offset (dx, dy) from its circle's centre: rint(255 x clamp(r + 1 -
// distance, 0, 1)).
uint8_t Coverage(int32_t r, double dx, double dy) noexcept
{
    const double c = std::clamp(static_cast<double>(r) + 1.0 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
    return static_cast<uint8_t>(std::nearbyint(255.0 * c));
}

// Paints runs of plateau-only pixels (deep enough inside the shape) through the Overlay rule: one
// colour, or the gradient looked up by its weight (256 colours made once per fill). The colours
// are those the shader gives these pixels.
class PlateauPainter
{
public:
    explicit PlateauPainter(const ZeBevelShader& shader) noexcept
        : m_colors{shader.plateau.ToUInt32()}
        , m_alphas{((shader.plateau.a + 1u) * shader.opacity) >> 8}
    {
    }
    explicit PlateauPainter(const ZeGradientBevelShader& shader) noexcept
        : m_gradient(&shader.gradient)
    {
        for (int32_t k = 0; k < 256; ++k)
        {
            const ZeColor c = shader.gradient.GetMix(k);
            m_colors[k] = c.ToUInt32();
            m_alphas[k] = ((c.a + 1u) * shader.opacity) >> 8;
        }
    }

    void Run(uint32_t* row, int32_t y, int32_t from, int32_t to) const noexcept
    {
        if (!m_gradient)
        {
            for (int32_t x = from; x <= to; ++x)
                row[x] = ZeOverlayOp::Blend(row[x], m_colors[0], m_alphas[0]);
            return;
        }
        const ZeLinearGradient& g = *m_gradient;
        const double rowTerm = g.GetRowTerm(y);
        for (int32_t x = from; x <= to; ++x)
        {
            const int32_t k = g.GetWeightAt(rowTerm + (x - g.x0) * g.kx);
            row[x] = ZeOverlayOp::Blend(row[x], m_colors[k], m_alphas[k]);
        }
    }

private:
    const ZeLinearGradient* m_gradient = nullptr;
    uint32_t m_colors[256] = {};
    uint32_t m_alphas[256] = {};
};

// The plateau colour the shader gives pixel (x, y).
ZeColor PlateauAt(const ZeBevelShader& shader, int32_t, int32_t) noexcept
{
    return shader.plateau;
}

ZeColor PlateauAt(const ZeGradientBevelShader& shader, int32_t x, int32_t y) noexcept
{
    return shader.gradient.GetColor(x, y);
}

// The shader's colours outside the corner squares, where the border lies straight left, right,
// above or below and every distance to it is whole: the light curve is evaluated once per side and
// the profile curve once per distance, at the same points the shader would evaluate them per pixel.
template <typename Shader> class EdgeShading
{
public:
    // deep: the least distance that is plateau only (-1: none, and nothing is worked out here).
    EdgeShading(const Shader& shader, const ZeRoundRectShape& shape, int32_t deep)
        : m_shader(shader)
        , m_shape(shape)
        , m_deep(deep)
    {
        if (deep < 0)
            return;
        m_lit[0] = shader.GetLitColor(-1.0f, 0.0f);
        m_lit[1] = shader.GetLitColor(1.0f, 0.0f);
        m_lit[2] = shader.GetLitColor(0.0f, -1.0f);
        m_lit[3] = shader.GetLitColor(0.0f, 1.0f);
        // No pixel of the shape lies deeper than half its smaller side.
        const int32_t count = std::min(deep, std::min(shape.width, shape.height) / 2 + 1);
        m_weights.resize(static_cast<size_t>(std::max(count, 0)));
        for (int32_t k = 0; k < count; ++k)
            m_weights[static_cast<size_t>(k)] = static_cast<uint8_t>(shader.GetProfileWeight(static_cast<float>(k)));
    }

    // The colour of pixel (x, y) of the shape: from the tables outside the corner squares, else
    // from the shader.
    ZeColor GetColor(int32_t x, int32_t y) const
    {
        const int32_t a = x - m_shape.left;
        const int32_t b = y - m_shape.top;
        const int32_t r = m_shape.radius;
        const int32_t w = m_shape.width;
        const int32_t h = m_shape.height;
        if (m_deep < 0 || ((a < r || a >= w - 1 - r) && (b < r || b >= h - 1 - r)))
            return m_shader.GetColor(x, y, m_shape);
        const int32_t dx = std::min(a, w - 1 - a);
        const int32_t dy = std::min(b, h - 1 - b);
        const int32_t d = std::min(dx, dy);
        const ZeColor plateau = PlateauAt(m_shader, x, y);
        if (d >= m_deep || static_cast<size_t>(d) >= m_weights.size())
            return d >= m_deep ? plateau : m_shader.GetColor(x, y, m_shape);
        // The nearer edge, horizontally when both are as near.
        const int32_t side = dx <= dy ? (a < w - 1 - a ? 0 : 1) : (b < h - 1 - b ? 2 : 3);
        return ZeMixBevelColor(m_lit[side], plateau, m_weights[static_cast<size_t>(d)]);
    }

private:
    const Shader& m_shader;
    const ZeRoundRectShape& m_shape;
    int32_t m_deep;
    ZeColor m_lit[4];
    std::vector<uint8_t> m_weights;
};

// The smallest distance to the border at which a pixel is plateau only: the least k with
// (float)k >= bevel width + 2, at least 0; -1 when no distance qualifies (a width that is not a number).
int32_t PlateauDistance(float bevelWidth) noexcept
{
    const float limit = bevelWidth + 2.0f;
    if (!(limit <= 1.0e6f))
        return -1;
    return std::max(0, static_cast<int32_t>(std::ceil(static_cast<double>(limit))));
}

template <typename Shader> void FillBevel(ZeBitmap& target, const ZeRect& rect, int32_t radius, const Shader& shader)
{
    if (rect.IsEmpty() || target.GetPixels() == nullptr)
        return;
    // A negative radius would reach outside the rectangle: it counts as 0.
    const int32_t r = std::max(0, std::min({radius, (rect.x2 - rect.x1) / 2, (rect.y2 - rect.y1) / 2}));
    const ZeRoundRectShape shape{rect.x1, rect.y1, rect.x2 - rect.x1 + 1, rect.y2 - rect.y1 + 1, r};
    const ZeRect& clip = target.GetClipRect();

    // Pixels at least this far from every edge of the straight parts are plateau: they take the
    // plateau colour without the bevel's distance, normal and curves (the same colour the shader
    // gives them).
    const int32_t deep = PlateauDistance(shader.bevelWidth);
    const EdgeShading<Shader> edges(shader, shape, deep);
    const auto full = [&](int32_t x, int32_t y)
    {
        if (!clip.Contains(x, y))
            return;
        const ZeColor c = edges.GetColor(x, y);
        uint32_t& pixel = target.GetRow(y)[x];
        pixel = ZeOverlayOp::Blend(pixel, c.ToUInt32(), ((c.a + 1u) * shader.opacity) >> 8);
    };
    const auto partial = [&](int32_t x, int32_t y, uint8_t coverage)
    {
        if (clip.Contains(x, y))
            shader.BlendCoverage(target, x, y, coverage, shape);
    };
    const PlateauPainter plateau(shader);
    // Rows are cut to the clip rectangle before walking them; columns are tested per pixel.
    const auto fullRow = [&](int32_t y, int32_t x1, int32_t x2)
    {
        if (y < clip.y1 || y > clip.y2)
            return;
        const int32_t from = std::max(x1, clip.x1);
        const int32_t to = std::min(x2, clip.x2);
        if (deep >= 0 && y - rect.y1 >= deep && rect.y2 - y >= deep)
        {
            const int32_t p1 = std::max(from, rect.x1 + deep);
            const int32_t p2 = std::min(to, rect.x2 - deep);
            if (p1 <= p2)
            {
                for (int32_t x = from; x < p1; ++x)
                    full(x, y);
                plateau.Run(target.GetRow(y), y, p1, p2);
                for (int32_t x = p2 + 1; x <= to; ++x)
                    full(x, y);
                return;
            }
        }
        for (int32_t x = from; x <= to; ++x)
            full(x, y);
    };

    // Full pixels: the straight parts. Row loops only visit rows inside the clip rectangle.
    const auto rows = [&](int32_t y1, int32_t y2, auto&& body)
    {
        for (int32_t y = std::max(y1, clip.y1); y <= std::min(y2, clip.y2); ++y)
            body(y);
    };
    rows(rect.y1, rect.y1 + r - 1, [&](int32_t y) { fullRow(y, rect.x1 + r, rect.x2 - r - 1); });
    rows(rect.y1 + r, rect.y2 - r - 1, [&](int32_t y) { fullRow(y, rect.x1, rect.x2); });
    // Without corners the last row is a plain row too; with corners it stops where they begin.
    rows(rect.y2 - r, rect.y2, [&](int32_t y) { fullRow(y, rect.x1 + r, r == 0 ? rect.x2 : rect.x2 - r - 1); });

    // Corner spans: the top corners around row y1 + r, the bottom ones around row y2 - r.
    const auto cornerRow = [&](int32_t y, int32_t dy, bool firstRow)
    {
        if (y < clip.y1 || y > clip.y2)
            return;
        const double h = std::abs(dy) - 0.5;
        const int32_t e = static_cast<int32_t>(std::trunc(std::sqrt(static_cast<double>(r) * r - h * h) + 0.99));
        const uint8_t outer = Coverage(r, e, dy);
        const int32_t left = rect.x1 + r;
        const int32_t right = rect.x2 - r;
        for (int32_t x = std::max(left - e, clip.x1); x <= std::min(left - 1, clip.x2); ++x)
        {
            if (firstRow)
                partial(x, y, Coverage(r, x - left, dy));
            else if (x == left - e)
                partial(x, y, outer);
            else
                full(x, y);
        }
        for (int32_t x = std::max(right, clip.x1); x <= std::min(right + e, clip.x2); ++x)
        {
            if (firstRow)
                partial(x, y, Coverage(r, x - right, dy));
            else if (x == right + e)
                partial(x, y, outer);
            else
                full(x, y);
        }
    };
    const int32_t topCentre = rect.y1 + r;
    const int32_t bottomCentre = rect.y2 - r;
    rows(rect.y1, topCentre - 1, [&](int32_t y) { cornerRow(y, y - topCentre, y == rect.y1); });
    rows(bottomCentre, rect.y2 - 1, [&](int32_t y) { cornerRow(y, y - bottomCentre, false); });
    target.SetModified();
}

} // namespace

void ZeBitmap::FillBevelRoundRect(ZeBitmap& target, const ZeRect& rect, int32_t radius, const ZeBevelShader& shader)
{
    FillBevel(target, rect, radius, shader);
}

void ZeBitmap::FillBevelRoundRectGradient(ZeBitmap& target, const ZeRect& rect, int32_t radius,
                                          const ZeGradientBevelShader& shader)
{
    FillBevel(target, rect, radius, shader);
}
