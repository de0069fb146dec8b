// ZeDrawerOpenGL: the drawing primitives as OpenGL 1.x quads, strips and vertex arrays, and the blend mapping.
//
// [SECTION] Blending and textures
// [SECTION] Bitmaps
// [SECTION] Text and lines
// [SECTION] Rectangles, arcs and circles
// [SECTION] Triangles, polylines and polygons
// [SECTION] Graphs and pixels
#include "drawing/ZeDrawerOpenGL.h"

#include "core/ZeException.h"
#include "drawing/ZeOpenGLTexture.h"
#include "drawing/kernels/ZeKernelMaskTarget.h"
#include "drawing/kernels/ZePolyLineNormals.h"
#include "graphics/ZeAlphaMask.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "graphics/fonts/ZeTextLayout.h"

#include <GL/glew.h>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr double kPi = std::numbers::pi;

// Alpha is passed apart from the colour so that one colour can give both the solid and the faded
// end of an antialiased edge. For c = (255, 128, 0) and alpha 255 the value is 0xFF0080FF, which a
// little-endian machine stores as FF 80 00 FF, the byte order glColorPointer reads in DrawStrip.
uint32_t PackRGBA(ZeColor c, uint8_t alpha) noexcept
{
    // R, G, B, A bytes in memory order.
    return static_cast<uint32_t>(c.r) | (static_cast<uint32_t>(c.g) << 8) | (static_cast<uint32_t>(c.b) << 16) |
           (static_cast<uint32_t>(alpha) << 24);
}

void SendColor(ZeColor c) noexcept
{
    glColor4ub(c.r, c.g, c.b, c.a);
}

// Swaps reversed corners instead of treating them as empty: {10, 5, 2, 8} becomes {2, 5, 10, 8}. A
// rectangle that has gone through here therefore covers at least one pixel.
ZeRect Ordered(ZeRect r) noexcept
{
    if (r.x2 < r.x1)
        std::swap(r.x1, r.x2);
    if (r.y2 < r.y1)
        std::swap(r.y1, r.y2);
    return r;
}

// Images are drawn through their cached textures, which live on the image (a cache beside its pixels).
ZeBitmap& Cached(const ZeBitmap& bitmap) noexcept
{
    // The parameter is const for the caller's sake, while the texture lookup takes a mutable
    // image. The cast is well defined for an image that was not itself declared const.
    return const_cast<ZeBitmap&>(bitmap);
}

ZeAlphaMask& Cached(const ZeAlphaMask& mask) noexcept
{
    return const_cast<ZeAlphaMask&>(mask);
}

// One-pixel fringe side of a thick line: (outer, inner) pairs with fading outer colours.
void PushPair(std::vector<float>& v, double ax, double ay, double bx, double by)
{
    // One call appends two vertices, so n pairs make a strip of 2n vertices and n - 1 quads. A
    // colour array that goes with the strip needs two entries for each pair, pushed in the same
    // order as the two points.
    v.push_back(static_cast<float>(ax));
    v.push_back(static_cast<float>(ay));
    v.push_back(static_cast<float>(bx));
    v.push_back(static_cast<float>(by));
}

// Draws the collected pairs as one triangle strip, with a colour per vertex or, when colors is
// null, in the current colour. The arrays are read from client memory during the call, so colors
// must hold at least v.size() / 2 entries. GL_VERTEX_ARRAY is already on from BeginFrame, whereas
// the colour array is on for this draw alone; left on, it would feed stale colours to the next
// array draw.
void DrawStrip(const std::vector<float>& v, const uint32_t* colors)
{
    if (v.size() < 4)
        return;
    if (colors)
    {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors);
    }
    glVertexPointer(2, GL_FLOAT, 0, v.data());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(v.size() / 2));
    if (colors)
        glDisableClientState(GL_COLOR_ARRAY);
}
} // namespace

// [SECTION] Blending and textures

bool ZeDrawerOpenGL::SetBlendFunc(BlendMode blend) noexcept
{
    // The result is source times the first factor plus destination times the second. A mode with
    // no case of its own falls to the default, which first rejects values that are not drawing
    // modes and leaves the blend function untouched for them.
    switch (blend)
    {
    // Multiplies what is there by the source colour: white leaves the destination as it is and
    // black clears it. The source alpha plays no part.
    case BlendMode::Modulate: glBlendFunc(GL_ZERO, GL_SRC_COLOR); return true;
    case BlendMode::Copy: glBlendFunc(GL_ONE, GL_ZERO); return true;
    // Gives source * (1 - destination), so white inverts fully: a destination of 0.25 becomes
    // 0.75. A darker source scales the inverted value down.
    case BlendMode::Invert: glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO); return true;
    case BlendMode::Add: glBlendFunc(GL_SRC_ALPHA, GL_ONE); return true;
    // Scales the destination by one minus the source colour, channel by channel: 0.5 under a
    // source of 0.2 becomes 0.5 * 0.8 = 0.4. Black changes nothing and white clears.
    case BlendMode::Subtract: glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR); return true;
    default:
        if (!IsDrawingBlendMode(static_cast<int32_t>(blend)))
            return false;
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        return true;
    }
}

// The common start of the untextured primitives. The checks come first, so a refused call changes
// no GL state, and callers must draw nothing on false. The scissor and the blend function may not
// be changed between glBegin and glEnd, so this has to run before a primitive opens its own
// glBegin and after a path begun with LineToF(point, pen) has been ended.
bool ZeDrawerOpenGL::Prologue(ZeColor color, BlendMode blend) noexcept
{
    if (!m_inFrame || !IsDrawingBlendMode(static_cast<int32_t>(blend)))
        return false;
    ApplyScissor();
    SendColor(color);
    return SetBlendFunc(blend);
}

void ZeDrawerOpenGL::SetFilter(const ZeOpenGLTexture& texture, double srcW, double srcH, double dstW,
                               double dstH) noexcept
{
    // Pixel-exact textures keep hard texel edges only when both directions are enlarged: 10 x 10
    // drawn at 20 x 20 is nearest, while 20 x 10 or the unchanged size is linear. The parameters
    // belong to the bound texture, so the caller binds before calling.
    const GLint filter = texture.IsPixelExact() && srcW < dstW && srcH < dstH ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
}

// Draws src, in content pixels with inclusive right and bottom edges, onto dst. The caller sets
// the colour first: the texture environment modulates, so white with an alpha fades a bitmap and a
// real colour tints a mask. Scissor, blend function, filter and wrap mode are set here for each
// draw, so nothing depends on the texture's previous use.
void ZeDrawerOpenGL::PaintGLTexture(ZeRectD dst, ZeRect src, ZeOpenGLTexture* texture, BlendMode blend,
                                    bool integerDestination, bool repeat)
{
    if (!texture || !m_inFrame || !IsDrawingBlendMode(static_cast<int32_t>(blend)))
        return;
    ApplyScissor();
    SetBlendFunc(blend);
    glBindTexture(GL_TEXTURE_2D, texture->GetName());
    // Integer destinations count pixels (x2 - x1 + 1); fractional ones their extent.
    const double extra = integerDestination ? 1.0 : 0.0;
    SetFilter(*texture, src.x2 - src.x1 + 1, src.y2 - src.y1 + 1, dst.x2 - dst.x1 + extra, dst.y2 - dst.y1 + extra);
    // The wrap mode follows the draw, so one texture serves tiled and plain draws alike.
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // Texture coordinate per content pixel; the scale is the share of the texture that the content
    // fills. With a scale of 0.75, a content width of 48 and offset 0, us is 1/64, and src columns
    // 8 to 15 map to 8/64 = 0.125 up to 16/64 = 0.25. The + 1 on x2 and y2 takes in the last pixel
    // whole.
    const double us = texture->GetUScale() / texture->GetContentWidth();
    const double vs = texture->GetVScale() / texture->GetContentHeight();
    const double tu1 = texture->GetUOffset() + src.x1 * us;
    const double tu2 = texture->GetUOffset() + (src.x2 + 1.0) * us;
    const double tv1 = texture->GetVOffset() + src.y1 * vs;
    const double tv2 = texture->GetVOffset() + (src.y2 + 1.0) * vs;
    // Integer coordinates name pixel centres, so the quad grows by half a pixel on each side:
    // columns 10 to 19 become 9.5 to 19.5, and the half-pixel shift in the modelview matrix puts
    // that on the pixel edges 10 and 20. Fractional destinations are taken as edges already.
    const double half = integerDestination ? 0.5 : 0.0;
    const double x1 = dst.x1 - half;
    const double y1 = dst.y1 - half;
    const double x2 = dst.x2 + half;
    const double y2 = dst.y2 + half;
    glBegin(GL_QUADS);
    glTexCoord2d(tu1, tv1);
    glVertex2d(x1, y1);
    glTexCoord2d(tu2, tv1);
    glVertex2d(x2, y1);
    glTexCoord2d(tu2, tv2);
    glVertex2d(x2, y2);
    glTexCoord2d(tu1, tv2);
    glVertex2d(x1, y2);
    glEnd();
    // GL_TEXTURE_2D stays enabled for the whole frame, so a texture left bound would also be
    // sampled by the next plain fill or line. With name 0 bound, those primitives show their bare
    // colour.
    glBindTexture(GL_TEXTURE_2D, 0);
}

// [SECTION] Bitmaps

namespace
{
ZeRectD ToD(ZeRect r) noexcept
{
    return ZeRectD{static_cast<double>(r.x1), static_cast<double>(r.y1), static_cast<double>(r.x2),
                   static_cast<double>(r.y2)};
}
} // namespace

// Tiles the source rectangle over dst at its own size. The source passed on is as large as dst,
// not as the tile: for a tile 16 pixels wide and a dst 40 pixels wide it spans columns 0 to 39,
// which is 2.5 tiles, and GL_REPEAT wraps the rest.
void ZeDrawerOpenGL::PatBlt(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend)
{
    if (dst.IsEmpty() || !m_inFrame)
        return;
    glColor4ub(255, 255, 255, alpha);
    ZeOpenGLTexture* texture = ZeOpenGLTexture::Get(Cached(source), sourceRect, true);
    if (!texture)
        return;
    // The texture holds exactly the tile (the whole image or a region texture); coordinates past
    // its end wrap, so the tile repeats from dst's top-left corner.
    PaintGLTexture(ToD(dst), ZeRect{0, 0, dst.x2 - dst.x1, dst.y2 - dst.y1}, texture, blend, true, true);
}

void ZeDrawerOpenGL::BitBlt(ZeRect dst, const ZeBitmap& source, ZePoint sourcePosition, uint8_t alpha, BlendMode blend)
{
    if (!m_inFrame || source.IsEmpty())
        return;
    // Shrinks dst to the pixels the source has right of and below the start position, since this
    // call copies one to one and neither scales nor repeats. With a source 100 wide, a start at 90
    // and dst columns 0 to 49, x2 becomes min(49, 0 + 100 - 90 - 1) = 9, so ten columns are drawn.
    dst.x2 = std::min(dst.x2, dst.x1 + source.GetWidth() - sourcePosition.x - 1);
    dst.y2 = std::min(dst.y2, dst.y1 + source.GetHeight() - sourcePosition.y - 1);
    if (dst.IsEmpty())
        return;
    ZeRect src{sourcePosition.x, sourcePosition.y, sourcePosition.x + dst.x2 - dst.x1,
               sourcePosition.y + dst.y2 - dst.y1};
    glColor4ub(255, 255, 255, alpha);
    ZeOpenGLTexture* texture = ZeOpenGLTexture::Get(Cached(source), src, false);
    PaintGLTexture(ToD(dst), src, texture, blend, true, false);
}

void ZeDrawerOpenGL::AlphaMask(ZeRect dst, const ZeAlphaMask& mask, ZePoint maskPosition, ZeColor color,
                               BlendMode blend)
{
    if (!m_inFrame || mask.IsEmpty())
        return;
    const ZeRect clip = m_clip;
    // Rejects a mask wholly outside the clip before its texture is fetched. Text comes through
    // here glyph by glyph, so a long string costs little for the part that is out of view. Both
    // rectangles are inclusive: with clip columns 0 to 99, a dst starting at 100 is out.
    if (dst.x2 < clip.x1 || dst.x1 > clip.x2 || dst.y2 < clip.y1 || dst.y1 > clip.y2 || dst.IsEmpty())
        return;
    dst.x2 = std::min(dst.x2, dst.x1 + mask.GetWidth() - maskPosition.x - 1);
    dst.y2 = std::min(dst.y2, dst.y1 + mask.GetHeight() - maskPosition.y - 1);
    if (dst.IsEmpty())
        return;
    // The texture stands for the whole mask and src picks the part to show, as FillRoundRectangle
    // does to take single corners out of one mask. Both rectangles have the same size after the
    // trimming, so coverage is drawn without scaling.
    const ZeRect src{maskPosition.x, maskPosition.y, maskPosition.x + dst.x2 - dst.x1,
                     maskPosition.y + dst.y2 - dst.y1};
    SendColor(color);
    ZeOpenGLTexture* texture = ZeOpenGLTexture::GetMask(Cached(mask));
    PaintGLTexture(ToD(dst), src, texture, blend, true, false);
}

void ZeDrawerOpenGL::StretchBlt(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend)
{
    if (!m_inFrame || dst.IsEmpty())
        return;
    glColor4ub(255, 255, 255, alpha);
    ZeOpenGLTexture* texture = ZeOpenGLTexture::Get(Cached(source), sourceRect, false);
    PaintGLTexture(ToD(dst), sourceRect, texture, blend, true, false);
}

// Unlike the integer overload, the coordinates are edges: 0 to 10 is 10 units wide here but 11
// pixels there. The negated comparisons also turn away NaN coordinates, which a plain x2 <= x1
// test would let through.
void ZeDrawerOpenGL::StretchBlt(ZeRectD dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend)
{
    if (!m_inFrame || !(dst.x2 > dst.x1) || !(dst.y2 > dst.y1))
        return;
    glColor4ub(255, 255, 255, alpha);
    ZeOpenGLTexture* texture = ZeOpenGLTexture::Get(Cached(source), sourceRect, false);
    PaintGLTexture(dst, sourceRect, texture, blend, false, false);
}

// Stretches across and tiles down. The source width is the tile's own, so it is spread over dst
// once, while the source height is dst's, so rows stay one to one and wrap. An 8 x 8 tile on a 100
// x 20 dst is stretched to 100 columns and repeated 20 / 8 = 2.5 times downwards.
void ZeDrawerOpenGL::StretchBltH(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend)
{
    if (!m_inFrame || dst.IsEmpty())
        return;
    glColor4ub(255, 255, 255, alpha);
    ZeOpenGLTexture* texture = ZeOpenGLTexture::Get(Cached(source), sourceRect, true);
    PaintGLTexture(ToD(dst), ZeRect{0, 0, sourceRect.x2 - sourceRect.x1, dst.y2 - dst.y1}, texture, blend, true, true);
}

// The counterpart of StretchBltH: the tile's height is spread over dst once and its columns stay
// one to one, wrapping at the tile's width.
void ZeDrawerOpenGL::StretchBltV(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend)
{
    if (!m_inFrame || dst.IsEmpty())
        return;
    glColor4ub(255, 255, 255, alpha);
    ZeOpenGLTexture* texture = ZeOpenGLTexture::Get(Cached(source), sourceRect, true);
    PaintGLTexture(ToD(dst), ZeRect{0, 0, dst.x2 - dst.x1, sourceRect.y2 - sourceRect.y1}, texture, blend, true, true);
}

// Draws its own quad because PaintGLTexture handles only upright rectangles, so it repeats that
// method's checks and state setup. The angle is in radians, and the image turns about the centre
// of dst without being fitted back into it, so turned corners may reach outside dst.
void ZeDrawerOpenGL::RotatedBlt(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, float angle, uint8_t alpha,
                                BlendMode blend)
{
    if (!m_inFrame)
        return;
    ZeOpenGLTexture* texture = ZeOpenGLTexture::Get(Cached(source), sourceRect, false);
    if (!texture || !IsDrawingBlendMode(static_cast<int32_t>(blend)))
        return;
    ApplyScissor();
    glColor4ub(255, 255, 255, alpha);
    SetBlendFunc(blend);
    glBindTexture(GL_TEXTURE_2D, texture->GetName());
    SetFilter(*texture, sourceRect.x2 - sourceRect.x1 + 1, sourceRect.y2 - sourceRect.y1 + 1, dst.x2 - dst.x1 + 1,
              dst.y2 - dst.y1 + 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const double us = texture->GetUScale() / texture->GetContentWidth();
    const double vs = texture->GetVScale() / texture->GetContentHeight();
    const double tu[4] = {sourceRect.x1 * us, (sourceRect.x2 + 1.0) * us, (sourceRect.x2 + 1.0) * us,
                          sourceRect.x1 * us};
    const double tv[4] = {sourceRect.y1 * vs, sourceRect.y1 * vs, (sourceRect.y2 + 1.0) * vs,
                          (sourceRect.y2 + 1.0) * vs};
    // The centre is halfway between the outer pixel centres and the half sizes count whole pixels.
    // For columns 0 to 9 that is 4.5 and 5, so at angle 0 the quad spans -0.5 to 9.5, just as an
    // unrotated draw would.
    const double cx = (dst.x1 + dst.x2) / 2.0;
    const double cy = (dst.y1 + dst.y2) / 2.0;
    const double hw = (dst.x2 - dst.x1 + 1) / 2.0;
    const double hh = (dst.y2 - dst.y1 + 1) / 2.0;
    const double ox[4] = {-hw, hw, hw, -hw};
    const double oy[4] = {-hh, -hh, hh, hh};
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i)
    {
        glTexCoord2d(tu[i], tv[i]);
        // With y pointing down, these signs turn a positive angle counter-clockwise on screen. At
        // a quarter turn the top-left offset (-hw, -hh) becomes (-hh, hw), which is the
        // bottom-left corner of the turned image.
        glVertex2d(cx + ox[i] * c + oy[i] * s, cy - ox[i] * s + oy[i] * c);
    }
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Shows the sector of the stretched image between two angles, as a triangle fan from the centre of
// dst to its outline. Angle 0 points straight down and angles grow clockwise on screen: pi/2 is
// left, pi is up. The two angles may come in either order, and are expected in 0 to 2 pi because
// the outline is picked by eighths of one turn.
void ZeDrawerOpenGL::StretchBltArc(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, double angleFrom,
                                   double angleTo, uint8_t alpha, BlendMode blend)
{
    if (!m_inFrame)
        return;
    ZeOpenGLTexture* texture = ZeOpenGLTexture::Get(Cached(source), sourceRect, false);
    if (!texture || !IsDrawingBlendMode(static_cast<int32_t>(blend)))
        return;
    const double lo = std::min(angleFrom, angleTo);
    const double hi = std::max(angleFrom, angleTo);
    // Equal angles mean an empty sector, not a full one. A whole image needs a span such as 0 to 2
    // pi.
    if (std::fabs(lo - hi) < 1e-10)
        return;
    const double us = texture->GetUScale() / texture->GetContentWidth();
    const double vs = texture->GetVScale() / texture->GetContentHeight();
    const double tu1 = sourceRect.x1 * us;
    const double tu2 = (sourceRect.x2 + 1.0) * us;
    const double tv1 = sourceRect.y1 * vs;
    const double tv2 = (sourceRect.y2 + 1.0) * vs;
    const double du = tu2 - tu1;
    const double dv = tv2 - tv1;
    const double W = dst.x2 - dst.x1;
    const double H = dst.y2 - dst.y1;
    // Numbers the eighths of the turn from 0 at the bottom. The clamp matters at 2 pi, where the
    // quotient is 8: it becomes 7, the last eighth, which ends at the bottom middle.
    auto octant = [](double t) { return std::clamp(static_cast<int32_t>(std::floor(t * 4.0 / kPi)), 0, 7); };
    auto sign = [](double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); };
    auto boundary = [&](double t)
    {
        const double s = std::sin(t);
        const double k = std::cos(t);
        // Dividing by the larger component stretches the unit direction until it touches the side
        // of a square, so the larger of qs and qk becomes 1 or -1. fx and fy then give that point
        // as fractions of the rectangle.
        const double m = std::max({std::fabs(s), std::fabs(k), 1e-10});
        double qs = s / m;
        double qk = k / m;
        // On a diagonal the two components may differ by rounding alone. Both are set to full size
        // there, so the point falls exactly on the corner.
        if (std::fabs(std::fabs(s) - std::fabs(k)) < 1e-8)
        {
            qs = sign(s);
            qk = sign(k);
        }
        const double fx = 0.5 - 0.5 * qs;
        const double fy = 0.5 + 0.5 * qk;
        // The eighth tells which side the ray meets: bottom, left, top or right. The coordinate
        // across that side is pinned to the edge, half a pixel outwards to cover the border
        // pixels, and the other follows the angle.
        switch (octant(t))
        {
        case 0:
        case 7:
            glTexCoord2d(tu1 + fx * du, tv2);
            glVertex2d(dst.x1 + fx * W + 0.5, dst.y2 + 0.5);
            break;
        case 1:
        case 2:
            glTexCoord2d(tu1, tv1 + fy * dv);
            glVertex2d(dst.x1 - 0.5, dst.y1 + fy * H + 0.5);
            break;
        case 3:
        case 4:
            glTexCoord2d(tu1 + fx * du, tv1);
            glVertex2d(dst.x1 + fx * W - 0.5, dst.y1 - 0.5);
            break;
        default:
            glTexCoord2d(tu2, tv1 + fy * dv);
            glVertex2d(dst.x2 + 0.5, dst.y1 + fy * H - 0.5);
            break;
        }
    };
    // Entry i is the outline point at the end of eighth i, as fractions of the rectangle: entry 0
    // is the bottom-left corner at pi/4, entry 1 the left middle at pi/2. kCornerD holds the
    // matching half-pixel outward shifts, so the two tables must keep the same order.
    static constexpr double kCornerF[8][2] = {{0, 1}, {0, 0.5}, {0, 0}, {0.5, 0}, {1, 0}, {1, 0.5}, {1, 1}, {0.5, 1}};
    static constexpr double kCornerD[8][2] = {{-0.5, 0.5}, {-0.5, 0}, {-0.5, -0.5}, {0, -0.5},
                                              {0.5, -0.5}, {0.5, 0},  {0.5, 0.5},   {0, 0.5}};
    ApplyScissor();
    glColor4ub(255, 255, 255, alpha);
    SetBlendFunc(blend);
    glBindTexture(GL_TEXTURE_2D, texture->GetName());
    SetFilter(*texture, sourceRect.x2 - sourceRect.x1 + 1, sourceRect.y2 - sourceRect.y1 + 1, W + 1, H + 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBegin(GL_TRIANGLE_FAN);
    glTexCoord2d(tu1 + 0.5 * du, tv1 + 0.5 * dv);
    glVertex2d(dst.x1 + 0.5 * W, dst.y1 + 0.5 * H);
    boundary(lo);
    // Adds the outline points passed between the two rays; without them the fan would cut straight
    // across the corners. From 0 to 3 radians the eighths are 0 and 3, so the bottom-left corner,
    // the left middle and the top-left corner are added before the last ray meets the top side.
    for (int32_t i = octant(lo); i < octant(hi); ++i)
    {
        glTexCoord2d(tu1 + kCornerF[i][0] * du, tv1 + kCornerF[i][1] * dv);
        glVertex2d(dst.x1 + kCornerF[i][0] * W + kCornerD[i][0], dst.y1 + kCornerF[i][1] * H + kCornerD[i][1]);
    }
    boundary(hi);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
}

// [SECTION] Text and lines

void ZeDrawerOpenGL::AlignedTextOutDirect(ZeFont& font, ZeRect rect, const ZeString& text, uint8_t flags, ZeColor color,
                                          BlendMode blend)
{
    if (!m_inFrame || !font.HasFace() || rect.IsEmpty())
        return;
    // The layout places the glyphs within rect and hands them out one at a time. Every glyph is
    // then a separate AlphaMask draw at its mask's own size, which brings the clip test and the
    // colour with it.
    ZeFontTextSource source(text, &font);
    ZeTextLayout layout;
    layout.Begin(rect, &source, flags);
    ZeTextLayoutItem item;
    while (layout.NextItem(item))
    {
        // An item can come without pixels to paint; it is passed over and the layout goes on to
        // the next.
        if (item.image == nullptr || item.image->IsEmpty())
            continue;
        AlphaMask(ZeRect{item.glyphX, item.glyphY, item.glyphX + item.image->GetWidth() - 1,
                         item.glyphY + item.image->GetHeight() - 1},
                  *item.image, ZePoint{}, color, blend);
    }
}

void ZeDrawerOpenGL::LineTo(ZePoint point, ZePen pen)
{
    // Integer points are pixel centres as well: the path takes them as they are.
    LineToF(ZePointD{static_cast<double>(point.x), static_cast<double>(point.y)}, pen);
}

// Collects a path across calls. The first point opens a GL line strip that stays open until
// LineToF(), EndFrame or AbortFrame ends it, and m_pathPointCount above 0 is the mark that it is
// open. Until then no other primitive may be drawn, as GL accepts little more than vertices and
// colours inside glBegin.
void ZeDrawerOpenGL::LineToF(ZePointD point, ZePen pen)
{
    if (!m_inFrame)
        return;
    // Blend mode and width are taken from the first point's pen, because they cannot change inside
    // the strip; later pens alter the colour alone. If Prologue refuses, the count stays 0 and the
    // next point tries to open the path again.
    if (m_pathPointCount == 0)
    {
        if (!Prologue(pen.color, pen.blend))
            return;
        glLineWidth(static_cast<float>(pen.width));
        glBegin(GL_LINE_STRIP);
    }
    SendColor(pen.color);
    glVertex2f(static_cast<float>(point.x), static_cast<float>(point.y));
    ++m_pathPointCount;
}

void ZeDrawerOpenGL::LineToF()
{
    // Does nothing when no path is open, since a glEnd without its glBegin would be a GL error.
    EndOpenPath();
}

void ZeDrawerOpenGL::Line(ZePoint from, ZePoint to, ZePen pen)
{
    Line(ZePointD{static_cast<double>(from.x), static_cast<double>(from.y)},
         ZePointD{static_cast<double>(to.x), static_cast<double>(to.y)}, pen);
}

void ZeDrawerOpenGL::Line(ZePointD from, ZePointD to, ZePen pen)
{
    if (!Prologue(pen.color, pen.blend))
        return;
    // The line width is GL state that outlives a draw, so each primitive made of GL lines sets its
    // own rather than inheriting the last pen's.
    glLineWidth(static_cast<float>(pen.width));
    glBegin(GL_LINES);
    glVertex2d(from.x, from.y);
    glVertex2d(to.x, to.y);
    glEnd();
}

// [SECTION] Rectangles, arcs and circles

void ZeDrawerOpenGL::Rectangle(ZeRect rect, ZeColor color, BlendMode blend)
{
    rect = Ordered(rect);
    if (!Prologue(color, blend))
        return;
    glLineWidth(1.0f);
    glBegin(GL_LINE_LOOP);
    glVertex2i(rect.x1, rect.y1);
    glVertex2i(rect.x2, rect.y1);
    glVertex2i(rect.x2, rect.y2);
    glVertex2i(rect.x1, rect.y2);
    glEnd();
}

// Fills inclusive pixels by widening the quad half a pixel on each side: {3, 3, 3, 3} spans 2.5 to
// 3.5 and paints one pixel. Reversed corners are put in order, so a caller that means an empty
// area must not call this at all.
void ZeDrawerOpenGL::FillRectangle(ZeRect rect, ZeColor color, BlendMode blend)
{
    rect = Ordered(rect);
    if (!Prologue(color, blend))
        return;
    glBegin(GL_QUADS);
    glVertex2d(rect.x1 - 0.5, rect.y1 - 0.5);
    glVertex2d(rect.x2 + 0.5, rect.y1 - 0.5);
    glVertex2d(rect.x2 + 0.5, rect.y2 + 0.5);
    glVertex2d(rect.x1 - 0.5, rect.y2 + 0.5);
    glEnd();
}

void ZeDrawerOpenGL::FillRectangleGradient(ZeRect rect, ZeColor first, ZeColor second, int32_t direction,
                                           BlendMode blend)
{
    if (rect.IsEmpty() || !Prologue(first, blend))
        return;
    // Direction 1 runs from left to right and other values from top to bottom. GL blends between
    // the corner colours: horizontally the two left corners get first and the two right ones
    // second, vertically the top pair and the bottom pair do.
    const bool horizontal = direction == 1;
    glBegin(GL_QUADS);
    SendColor(first);
    glVertex2d(rect.x1 - 0.5, rect.y1 - 0.5);
    SendColor(horizontal ? second : first);
    glVertex2d(rect.x2 + 0.5, rect.y1 - 0.5);
    SendColor(second);
    glVertex2d(rect.x2 + 0.5, rect.y2 + 0.5);
    SendColor(horizontal ? first : second);
    glVertex2d(rect.x1 - 0.5, rect.y2 + 0.5);
    glEnd();
}

// Fills the first count entries of m_arcA and m_arcB with the inside points of a quarter circle;
// its two end points are left out because callers add them. The corner form gives distances from a
// rectangle's edges, the other form offsets from a centre. With radius 10 and count 1 the angle is
// pi/4, giving 2.93 for both values in corner form and 7.07 otherwise.
void ZeDrawerOpenGL::BuildQuarterArc(double radius, int32_t count, bool cornerForm)
{
    // The arrays only grow, so entries past count may remain from a larger arc. Callers must read
    // just the count they asked for, and before the next call overwrites it.
    if (static_cast<int32_t>(m_arcA.size()) < count)
    {
        m_arcA.resize(static_cast<size_t>(count));
        m_arcB.resize(static_cast<size_t>(count));
    }
    for (int32_t j = 0; j < count; ++j)
    {
        const double t = (j + 1) * (kPi / 2) / (count + 1);
        if (cornerForm)
        {
            m_arcA[static_cast<size_t>(j)] = radius - radius * std::cos(t);
            m_arcB[static_cast<size_t>(j)] = radius - radius * std::sin(t);
        }
        else
        {
            m_arcA[static_cast<size_t>(j)] = radius * std::sin(t);
            m_arcB[static_cast<size_t>(j)] = radius * std::cos(t);
        }
    }
}

void ZeDrawerOpenGL::RoundRectangle(ZeRect rect, int32_t radius, ZeColor color, BlendMode blend)
{
    if (radius <= 0)
    {
        Rectangle(rect, color, blend);
        return;
    }
    if (!Prologue(color, blend))
        return;
    glLineWidth(1.0f);
    const int32_t r = radius;
    BuildQuarterArc(r, r, true);
    const double x1 = rect.x1, y1 = rect.y1, x2 = rect.x2, y2 = rect.y2;
    // Walks the outline clockwise on screen, starting with the top edge. From corner to corner the
    // two arrays swap between x and y, so each arc starts where the last edge ended; in the
    // top-right corner m_arcB falls from about r to 0 while m_arcA rises.
    glBegin(GL_LINE_LOOP);
    glVertex2d(x1 + r, y1);
    glVertex2d(x2 - r, y1);
    for (int32_t j = 0; j < r; ++j)
        glVertex2d(x2 - m_arcB[j], y1 + m_arcA[j]);
    glVertex2d(x2, y1 + r);
    glVertex2d(x2, y2 - r);
    for (int32_t j = 0; j < r; ++j)
        glVertex2d(x2 - m_arcA[j], y2 - m_arcB[j]);
    glVertex2d(x2 - r, y2);
    glVertex2d(x1 + r, y2);
    for (int32_t j = 0; j < r; ++j)
        glVertex2d(x1 + m_arcB[j], y2 - m_arcA[j]);
    glVertex2d(x1, y2 - r);
    glVertex2d(x1, y1 + r);
    for (int32_t j = 0; j < r; ++j)
        glVertex2d(x1 + m_arcA[j], y1 + m_arcB[j]);
    glEnd();
}

void ZeDrawerOpenGL::FillRoundRectangle(ZeRect rect, int32_t radius, ZeColor color, BlendMode blend)
{
    rect = Ordered(rect);
    // Caps the radius at half the shorter side so that opposite corners cannot overlap. Columns 0
    // to 20 and rows 0 to 9 with radius 8 give min(20, 9) / 2 = 4. A side of one or two pixels
    // gives 0, and the shape becomes a plain rectangle.
    const int32_t g = std::min(radius, std::min(rect.x2 - rect.x1, rect.y2 - rect.y1) / 2);
    if (g <= 0)
    {
        FillRectangle(rect, color, blend);
        return;
    }
    // There are 64 cached masks, one per radius, so larger corners are built as geometry. The
    // strip runs from left to right with one top and one bottom point at each x, closing in on the
    // side edges along the arcs.
    if (g > 64)
    {
        if (!Prologue(color, blend))
            return;
        BuildQuarterArc(g, g, true);
        const double L = rect.x1 - 0.5, R = rect.x2 + 0.5, T = rect.y1 - 0.5, Bo = rect.y2 + 0.5;
        m_vertices.clear();
        PushPair(m_vertices, L, T + g, L, Bo - g);
        for (int32_t j = 0; j < g; ++j)
            PushPair(m_vertices, L + m_arcA[j], T + m_arcB[j], L + m_arcA[j], Bo - m_arcB[j]);
        for (int32_t j = 0; j < g; ++j)
            PushPair(m_vertices, R - m_arcB[j], T + m_arcA[j], R - m_arcB[j], Bo - m_arcA[j]);
        PushPair(m_vertices, R, T + g, R, Bo - g);
        DrawStrip(m_vertices, nullptr);
        return;
    }
    // The corner mask holds a whole round rectangle of radius g, one pixel wider and higher than
    // two corners so that the shape keeps radius g (the shape's own cap would make a 2g-wide one
    // g - 1); its middle row and column are the straight edges and are not used.
    ZeAlphaMask& mask = m_roundMasks[g - 1];
    // Built on the first use of this radius and kept with the drawer. It holds coverage alone, and
    // the colour is applied when drawing, so one mask serves every colour.
    if (mask.IsEmpty())
    {
        mask.SetSize(2 * g + 1, 2 * g + 1);
        mask.Fill(0);
        ZeMaskKernels::FillRoundRectangle(ZeKernelMaskTarget::Whole(mask.GetBytes(), 2 * g + 1, 2 * g + 1),
                                          ZeRect{0, 0, 2 * g, 2 * g}, g, 255);
        mask.SetModified();
    }
    // The seven pieces meet without overlapping, since a translucent colour would show darker
    // where two of them cover a pixel. With g = 4 on columns 0 to 20 and rows 0 to 9, the corners
    // take columns 0 to 3 and 17 to 20, the top and bottom bars columns 4 to 16, and the middle
    // bar rows 4 to 5. The offset g + 1 = 5 skips the mask's middle row or column.
    const int32_t x1 = rect.x1, y1 = rect.y1, x2 = rect.x2, y2 = rect.y2;
    AlphaMask(ZeRect{x1, y1, x1 + g - 1, y1 + g - 1}, mask, ZePoint{0, 0}, color, blend);
    AlphaMask(ZeRect{x1, y2 - g + 1, x1 + g - 1, y2}, mask, ZePoint{0, g + 1}, color, blend);
    AlphaMask(ZeRect{x2 - g + 1, y1, x2, y1 + g - 1}, mask, ZePoint{g + 1, 0}, color, blend);
    AlphaMask(ZeRect{x2 - g + 1, y2 - g + 1, x2, y2}, mask, ZePoint{g + 1, g + 1}, color, blend);
    FillRectangle(ZeRect{x1 + g, y1, x2 - g, y1 + g - 1}, color, blend);
    FillRectangle(ZeRect{x1 + g, y2 - g + 1, x2 - g, y2}, color, blend);
    FillRectangle(ZeRect{x1, y1 + g, x2, y2 - g}, color, blend);
}

void ZeDrawerOpenGL::Circle(ZePoint centre, int32_t radius, ZeColor color, BlendMode blend)
{
    if (radius <= 0)
    {
        SetPixel(centre, color);
        return;
    }
    if (!Prologue(color, blend))
        return;
    glLineWidth(1.0f);
    const int32_t r = radius;
    BuildQuarterArc(r, r, false);
    const double cx = centre.x, cy = centre.y;
    // Goes clockwise on screen from the top. The four axis points are written out because
    // BuildQuarterArc leaves them out, which makes 4r + 4 vertices in all.
    glBegin(GL_LINE_LOOP);
    glVertex2d(cx, cy - r);
    for (int32_t j = 0; j < r; ++j)
        glVertex2d(cx + m_arcA[j], cy - m_arcB[j]);
    glVertex2d(cx + r, cy);
    for (int32_t j = 0; j < r; ++j)
        glVertex2d(cx + m_arcB[j], cy + m_arcA[j]);
    glVertex2d(cx, cy + r);
    for (int32_t j = 0; j < r; ++j)
        glVertex2d(cx - m_arcA[j], cy + m_arcB[j]);
    glVertex2d(cx - r, cy);
    for (int32_t j = 0; j < r; ++j)
        glVertex2d(cx - m_arcB[j], cy - m_arcA[j]);
    glEnd();
}

void ZeDrawerOpenGL::FillCircle(ZePoint centre, int32_t radius, ZeColor color, BlendMode blend)
{
    const int32_t r = radius;
    if (r <= 0)
    {
        SetPixel(centre, color);
        return;
    }
    // Small discs come from a cached mask of 2r + 1 pixels a side, centred on pixel (r, r) and
    // drawn one to one. Larger ones are built as a solid polygon with a soft rim.
    if (r <= 64)
    {
        ZeAlphaMask& mask = m_circleMasks[r - 1];
        if (mask.IsEmpty())
        {
            mask.SetSize(2 * r + 1, 2 * r + 1);
            mask.Fill(0);
            ZeMaskKernels::FillCircle(ZeKernelMaskTarget::Whole(mask.GetBytes(), 2 * r + 1, 2 * r + 1), ZePoint{r, r},
                                      r, 255);
            mask.SetModified();
        }
        AlphaMask(ZeRect{centre.x - r, centre.y - r, centre.x + r, centre.y + r}, mask, ZePoint{0, 0}, color, blend);
        return;
    }
    if (!Prologue(color, blend))
        return;
    BuildQuarterArc(r - 0.5, r, false);
    const double cx = centre.x, cy = centre.y;
    // Scales an inner ring point out to the rim's outer edge, one pixel further. For r = 100 the
    // inner radius is 99.5 and k is 100.5 / 99.5, so the rim fades between 99.5 and 100.5 and the
    // nominal radius lies in its middle.
    const double k = (r + 0.5) / (r - 0.5);
    // The inner ring from the top, clockwise on screen.
    std::vector<double> ring;
    ring.reserve(static_cast<size_t>(8 * r + 8));
    const double ri = r - 0.5;
    auto add = [&](double x, double y)
    {
        ring.push_back(x);
        ring.push_back(y);
    };
    add(0, -ri);
    for (int32_t j = 0; j < r; ++j)
        add(m_arcA[j], -m_arcB[j]);
    add(ri, 0);
    for (int32_t j = 0; j < r; ++j)
        add(m_arcB[j], m_arcA[j]);
    add(0, ri);
    for (int32_t j = 0; j < r; ++j)
        add(-m_arcA[j], m_arcB[j]);
    add(-ri, 0);
    for (int32_t j = 0; j < r; ++j)
        add(-m_arcB[j], -m_arcA[j]);
    const size_t n = ring.size() / 2; // 4r + 4
    m_vertices.clear();
    m_colors.clear();
    // Runs one step past the last point so that the rim strip returns to its first pair and
    // closes. The outer vertices keep the colour and drop only the alpha to 0, which makes the
    // edge fade without shifting its hue.
    for (size_t i = 0; i <= n; ++i)
    {
        const size_t p = i % n;
        const double x = ring[2 * p], y = ring[2 * p + 1];
        PushPair(m_vertices, cx + x, cy + y, cx + x * k, cy + y * k);
        m_colors.push_back(PackRGBA(color, color.a));
        m_colors.push_back(PackRGBA(color, 0));
    }
    // The solid disc through the inner points (every other vertex), then the fading rim.
    glVertexPointer(2, GL_FLOAT, 4 * sizeof(float), m_vertices.data());
    // Takes n points, not the n + 1 stored, as a polygon closes itself. It is drawn before the rim
    // because it uses the current colour set by Prologue, which GL leaves undefined after a draw
    // from a colour array.
    glDrawArrays(GL_POLYGON, 0, static_cast<GLsizei>(n));
    DrawStrip(m_vertices, m_colors.data());
}

// [SECTION] Triangles, polylines and polygons

void ZeDrawerOpenGL::FillTriangle(ZePoint p1, ZePoint p2, ZePoint p3, ZeColor color, BlendMode blend)
{
    if (!Prologue(color, blend))
        return;
    // Direction of the edge from a to b at length 1. When both points coincide the vector stays
    // zero, so there is no division by zero and that edge does not move its corners.
    auto unit = [](ZePoint a, ZePoint b, double& x, double& y)
    {
        x = b.x - a.x;
        y = b.y - a.y;
        const double len = std::sqrt(x * x + y * y);
        if (len > 0)
        {
            x /= len;
            y /= len;
        }
    };
    double e1x, e1y, e2x, e2y, e3x, e3y;
    unit(p1, p2, e1x, e1y);
    unit(p2, p3, e2x, e2y);
    unit(p3, p1, e3x, e3y);
    glBegin(GL_TRIANGLES);
    // Moves each corner outwards by half of its incoming minus its outgoing edge direction, so the
    // fill reaches the pixels' outer edges as in FillRectangle. For (0, 0), (10, 0), (0, 10) the
    // first corner has e3 = (0, -1) and e1 = (1, 0) and moves to (-0.5, -0.5).
    glVertex2d(p1.x + 0.5 * (e3x - e1x), p1.y + 0.5 * (e3y - e1y));
    glVertex2d(p2.x + 0.5 * (e1x - e2x), p2.y + 0.5 * (e1y - e2y));
    glVertex2d(p3.x + 0.5 * (e2x - e3x), p3.y + 0.5 * (e2y - e3y));
    glEnd();
}

void ZeDrawerOpenGL::PolyLine(const ZeArray<ZePoint>& points, ZePen pen, ZePoint offset)
{
    // Two points are a line already, as the bitmap drawer paints them.
    if (points.Count() < 2 || !Prologue(pen.color, pen.blend))
        return;
    glLineWidth(static_cast<float>(pen.width));
    glBegin(GL_LINE_STRIP);
    for (int32_t i = 0; i < points.Count(); ++i)
        glVertex2i(points[i].x + offset.x, points[i].y + offset.y);
    glEnd();
}

void ZeDrawerOpenGL::PolyLine(const ZeArray<ZePointD>& points, ZePen pen, ZePoint offset)
{
    const int32_t n = points.Count();
    if (n < 2 || !Prologue(pen.color, pen.blend))
        return;
    glLineWidth(static_cast<float>(pen.width));
    // A thin line is left to GL's own smoothed lines. It also has to leave here because w below
    // would be 0 at width 1, and k divides by it.
    if (pen.width <= 1)
    {
        m_vertices.clear();
        for (int32_t i = 0; i < n; ++i)
        {
            m_vertices.push_back(static_cast<float>(points[i].x + offset.x));
            m_vertices.push_back(static_cast<float>(points[i].y + offset.y));
        }
        glVertexPointer(2, GL_FLOAT, 0, m_vertices.data());
        glDrawArrays(GL_LINE_STRIP, 0, n);
        return;
    }
    // w is the half width of the solid core, and k stretches a normal of length w to w + 1, where
    // the fringe has faded out. Width 3 gives w = 1 and k = 2: solid to 1 on both sides of the
    // line and fading to nothing at 2.
    const double w = 0.5 * pen.width - 0.5;
    const double k = (w + 1) / w;
    MakePolyLineNormals(m_normals, points, w);
    m_colors.clear();
    for (int32_t i = 0; i < n; ++i)
    {
        m_colors.push_back(PackRGBA(pen.color, 0));
        m_colors.push_back(PackRGBA(pen.color, pen.color.a));
    }
    // The two fringes mirror each other and share one colour array. The pairs must be pushed outer
    // point first, to match the colours with alpha 0 and then full alpha.
    for (double side : {1.0, -1.0})
    {
        m_fringe.clear();
        for (int32_t i = 0; i < n; ++i)
        {
            const double px = points[i].x + offset.x, py = points[i].y + offset.y;
            const double nx = side * m_normals[i].x, ny = side * m_normals[i].y;
            PushPair(m_fringe, px + k * nx, py + k * ny, px + nx, py + ny);
        }
        DrawStrip(m_fringe, m_colors.data());
    }
    // The colour is sent again because GL leaves the current colour undefined after the fringes'
    // colour arrays, and the core is drawn in the current colour.
    SendColor(pen.color);
    m_vertices.clear();
    for (int32_t i = 0; i < n; ++i)
    {
        const double px = points[i].x + offset.x, py = points[i].y + offset.y;
        PushPair(m_vertices, px + m_normals[i].x, py + m_normals[i].y, px - m_normals[i].x, py - m_normals[i].y);
    }
    DrawStrip(m_vertices, nullptr);
}

void ZeDrawerOpenGL::FillPolygon(const ZeArray<ZePoint>& points, ZeColor color, BlendMode blend, ZePoint offset)
{
    // A triangle is a polygon too, as the bitmap drawer fills it.
    if (points.Count() < 3 || !Prologue(color, blend))
        return;
    // GL promises a correct fill only for a convex outline given in order around its edge. The
    // last point is joined to the first, so callers need not repeat it.
    glBegin(GL_POLYGON);
    for (int32_t i = 0; i < points.Count(); ++i)
        glVertex2i(points[i].x + offset.x, points[i].y + offset.y);
    glEnd();
}

void ZeDrawerOpenGL::FillPolygon(const ZeArray<ZePointD>& points, ZeColor color, BlendMode blend, ZePoint offset)
{
    if (points.Count() < 3 || !Prologue(color, blend))
        return;
    glBegin(GL_POLYGON);
    for (int32_t i = 0; i < points.Count(); ++i)
        glVertex2d(points[i].x + offset.x, points[i].y + offset.y);
    glEnd();
}

// [SECTION] Graphs and pixels

void ZeDrawerOpenGL::PaintHorizontalPolyLine(const ZeArray<ZePointD>& points, ZePen pen, ZePoint offset)
{
    const int32_t n = points.Count();
    if (n < 2)
        return;
    if (pen.width <= 1)
    {
        PolyLine(points, pen, offset);
        return;
    }
    if (!Prologue(pen.color, pen.blend))
        return;
    // The band is measured straight up and down from each point rather than across the line. Width
    // 4 gives d = 1.5, so a point at y = 20 covers 18.5 to 21.5 before any widening.
    const double d = 0.5 * pen.width - 0.5;
    std::vector<double> top(static_cast<size_t>(n));
    std::vector<double> bottom(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
    {
        top[static_cast<size_t>(i)] = points[i].y - d;
        bottom[static_cast<size_t>(i)] = points[i].y + d;
    }
    if (points[1].x == points[0].x + 1)
    {
        // One point per pixel column: steep parts are widened so the band has no gaps.
        auto widen = [&](int32_t into, int32_t from)
        {
            top[static_cast<size_t>(into)] = std::min(top[static_cast<size_t>(into)], top[static_cast<size_t>(from)]);
            bottom[static_cast<size_t>(into)] =
                std::max(bottom[static_cast<size_t>(into)], bottom[static_cast<size_t>(from)]);
        };
        // Each pass lets a column take in the extent of one neighbour, the left one on even passes
        // and the right one on odd. The loops run so that the neighbour read has not yet changed
        // in that pass; the other way round, one peak would spread along the whole line. With
        // width 2 and points at y = 10 and 20, the single pass widens the second column from
        // 19.5..20.5 to 9.5..20.5.
        for (int32_t i = 2; i <= pen.width; ++i)
        {
            if (i % 2 == 0)
                for (int32_t k = n - 2; k >= 0; --k)
                    widen(k + 1, k);
            else
                for (int32_t k = 1; k < n; ++k)
                    widen(k - 1, k);
        }
    }
    // Unit length makes the fringes one pixel wide. The top fringe subtracts the normal and the
    // bottom one adds it, so the fade lies outside the band as long as the normals point down the
    // screen.
    MakePolyLineNormals(m_normals, points, 1.0);
    m_colors.clear();
    for (int32_t i = 0; i < n; ++i)
    {
        // The solid colour comes first here, the reverse of PolyLine, because the fringe pairs
        // below start at the band's edge and end outside it.
        m_colors.push_back(PackRGBA(pen.color, pen.color.a));
        m_colors.push_back(PackRGBA(pen.color, 0));
    }
    const double ox = offset.x, oy = offset.y;
    m_fringe.clear();
    for (int32_t i = 0; i < n; ++i)
    {
        const double x = points[i].x + ox, y = top[static_cast<size_t>(i)] + oy;
        PushPair(m_fringe, x, y, x - m_normals[i].x, y - m_normals[i].y);
    }
    DrawStrip(m_fringe, m_colors.data());
    m_fringe.clear();
    for (int32_t i = 0; i < n; ++i)
    {
        const double x = points[i].x + ox, y = bottom[static_cast<size_t>(i)] + oy;
        PushPair(m_fringe, x, y, x + m_normals[i].x, y + m_normals[i].y);
    }
    DrawStrip(m_fringe, m_colors.data());
    SendColor(pen.color);
    m_vertices.clear();
    for (int32_t i = 0; i < n; ++i)
    {
        const double x = points[i].x + ox;
        PushPair(m_vertices, x, top[static_cast<size_t>(i)] + oy, x, bottom[static_cast<size_t>(i)] + oy);
    }
    DrawStrip(m_vertices, nullptr);
}

void ZeDrawerOpenGL::PaintHorizontalGraph(ZeArray<ZePointD>& points, int32_t baseLineY, ZeGraphColorSource& colors,
                                          BlendMode blend, ZePoint offset)
{
    const int32_t n = points.Count();
    if (n < 2)
        return;
    // The base colour is read once, for the checks and for the lower ends of a multicoloured
    // graph. Prologue matters here for the scissor and the blend function, as the strip brings its
    // own colours.
    const ZeColor base = colors.GetBaseColor(0.0f);
    if (!Prologue(base, blend))
        return;
    const bool single = colors.IsSingleColor();
    m_vertices.clear();
    m_colors.clear();
    for (int32_t i = 0; i < n; ++i)
    {
        // The position runs from 0 up to but not including 1: four points ask for 0, 0.25, 0.5 and
        // 0.75.
        const ZeColor c = colors.GetColor(static_cast<float>(i) / static_cast<float>(n));
        PushPair(m_vertices, points[i].x + offset.x, points[i].y + offset.y, points[i].x + offset.x,
                 static_cast<double>(baseLineY) + offset.y);
        m_colors.push_back(PackRGBA(c, c.a));
        // A single-colour graph is filled evenly down to the base line. Otherwise each column
        // blends from its own colour at the curve to the base colour at the base line.
        m_colors.push_back(single ? PackRGBA(c, c.a) : PackRGBA(base, base.a));
    }
    DrawStrip(m_vertices, m_colors.data());
}

void ZeDrawerOpenGL::PaintHorizontalIntervalGraph(ZeArray<ZePointD>& upper, const ZeArray<ZePointD>& lower,
                                                  ZeColor color, BlendMode blend, ZePoint offset)
{
    // Points are paired by index, so the shorter array sets the length: 100 upper and 80 lower
    // points fill the first 80 columns. Both arrays are taken to hold the same x positions at the
    // same index.
    const int32_t n = std::min(upper.Count(), lower.Count());
    if (upper.Count() < 2 || n < 1 || !Prologue(color, blend))
        return;
    m_vertices.clear();
    for (int32_t i = 0; i < n; ++i)
        PushPair(m_vertices, upper[i].x + offset.x, upper[i].y + offset.y, lower[i].x + offset.x,
                 lower[i].y + offset.y);
    DrawStrip(m_vertices, nullptr);
}

// There is no blend parameter, so the pixel is blended by its alpha, and the frame check and
// scissor are done here instead of in Prologue. The radius 0 cases of Circle and FillCircle end up
// here too.
void ZeDrawerOpenGL::SetPixel(ZePoint point, ZeColor color)
{
    if (!m_inFrame)
        return;
    ApplyScissor();
    SendColor(color);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(GL_POINTS);
    glVertex2i(point.x, point.y);
    glEnd();
}
