// ZeColorField: rendering of the plane and strip, the marker and the mouse drags.
#include "graphs/special/ZeColorField.h"

#include "drawing/ZeDrawer.h"
#include "gui/ZeControlMessage.h"

#include <algorithm>

namespace
{
// Alpha is forced to 255, so the plane and strip stay opaque and GetColor never carries a
// transparency.
uint32_t HSVWord(uint8_t h, uint8_t s, uint8_t v) noexcept
{
    ZeColor c = ZeColor::FromRGBA(255, 255, 255, 255);
    c.SetHSV(h, s, v);
    c.a = 255;
    return c.ToUInt32();
}

uint8_t ClampByte(int32_t v) noexcept
{
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}
} // namespace

ZeColorField::ZeColorField(ZeControl* parent, const ZeString& id)
    : ZeControl(parent, id)
{
    controlType = 1;
    strip.SetSize(24, 256);
    plane.SetSize(256, 256);
    RebuildStrip();
    RebuildPlane();
}

ZeSize ZeColorField::GetContentMinimalSize(ZeSize size)
{
    (void)size;
    return ZeSize{312, 256};
}

ZeColor ZeColorField::GetColor() const noexcept
{
    return ZeColor::FromUInt32(HSVWord(hue, saturation, value));
}

// Both images are rebuilt because each is drawn from components shown in the other. ChangeEvent is
// not posted here; in this class only the mouse path posts it.
void ZeColorField::SetColor(ZeColor color)
{
    uint8_t h = 0, s = 0, v = 0;
    color.ToHSV(h, s, v);
    value = v;
    // Black defines neither hue nor saturation and a grey defines no hue, so those bytes stay:
    // after hue 170, taking black and then raising value returns to hue 170.
    if (v != 0)
    {
        saturation = s;
        if (s != 0)
            hue = h;
    }
    RebuildStrip();
    RebuildPlane();
    Invalidate();
}

// Whoever writes mode or the HSV bytes directly must call the rebuild methods, because painting
// only copies the finished bitmaps.
void ZeColorField::RebuildStrip()
{
    const ZeRect clip = strip.GetClipRect();
    for (int32_t i = 0; i < 256; ++i)
    {
        const uint8_t b = static_cast<uint8_t>(i);
        // The hue strip uses full saturation and value, so it stays readable even when the current
        // colour is black. The other two modes show the component in the context of the current
        // colour.
        const uint32_t word = mode == 0   ? HSVWord(b, 255, 255)
                              : mode == 1 ? HSVWord(hue, b, value)
                                          : HSVWord(hue, saturation, b);
        // Rows run downwards while components grow upwards: component 255 lands on row 0 and
        // component 0 on row 255.
        const int32_t row = 255 - i;
        if (row < clip.y1 || row > clip.y2)
            continue;
        uint32_t* pixels = strip.GetRow(row);
        for (int32_t x = std::max(0, clip.x1); x <= std::min(23, clip.x2); ++x)
            pixels[x] = word;
    }
    strip.SetModified();
}

void ZeColorField::RebuildPlane()
{
    for (int32_t r = 0; r < 256; ++r)
    {
        const uint8_t t = static_cast<uint8_t>(255 - r);
        uint32_t* pixels = plane.GetRow(r);
        for (int32_t x = 0; x < 256; ++x)
        {
            const uint8_t u = static_cast<uint8_t>(x);
            pixels[x] = mode == 0 ? HSVWord(hue, u, t) : mode == 1 ? HSVWord(u, saturation, t) : HSVWord(u, t, value);
        }
    }
    plane.SetModified();
}

void ZeColorField::PaintContents(ZeDrawer& drawer)
{
    const int32_t x1 = clientRect.x1;
    const int32_t y1 = clientRect.y1;
    drawer.BitBlt(ZeRect{x1, y1, x1 + 255, y1 + 255}, plane, ZePoint{0, 0}, 255, BlendMode::Copy);

    const int32_t px = mode == 0 ? saturation : hue;
    const int32_t py = mode == 2 ? 255 - saturation : 255 - value;
    const ZeColor under = plane.GetPixel(px, py);
    // The weights add up to 65535, so white gives 254 and the shift never exceeds a byte. From 128
    // up the marker is black, below that white, which keeps it visible on the plane.
    const uint32_t luminance = (under.r * 19595u + under.g * 38469u + under.b * 7471u) >> 16;
    const uint8_t level = luminance >= 128 ? 0 : 255;
    drawer.Circle(ZePoint{x1 + px, y1 + py}, 4, ZeColor::FromRGBA(level, level, level, under.a), BlendMode::AlphaBlend);

    drawer.BitBlt(ZeRect{x1 + kStripX, y1, x1 + kStripX + 23, y1 + 255}, strip, ZePoint{0, 0}, 255, BlendMode::Copy);
    const int32_t s = mode == 0 ? hue : mode == 1 ? saturation : value;
    const ZeColor tick = drawer.GetStyleColor(1);
    drawer.HorizontalLine(x1 + 264, y1 + 255 - s, x1 + 271, tick, BlendMode::AlphaBlend);
    drawer.HorizontalLine(x1 + 296, y1 + 255 - s, x1 + 304, tick, BlendMode::AlphaBlend);
}

int32_t ZeColorField::OnMessage(ZeControlMessage& message)
{
    if (message.code != ZeControlMessage::LeftDown && message.code != ZeControlMessage::MouseMove)
        return ZeControl::OnMessage(message);
    if (!flags.leftPressed)
        return 1;
    const int32_t x = message.x - windowPosition.x - clientRect.x1;
    const int32_t y = message.y - windowPosition.y - clientRect.y1;
    // Clamping lets a drag leave the control and stick to the edge: y = -20 gives t = 0, hence
    // component 255.
    const uint8_t t = ClampByte(y);
    if (x >= kStripHitX)
    {
        const uint8_t s = static_cast<uint8_t>(255 - t);
        (mode == 0 ? hue : mode == 1 ? saturation : value) = s;
        // Only the plane depends on the component just changed; the strip already shows its whole
        // range. The plane branch rebuilds only the strip for the same reason.
        RebuildPlane();
    }
    else
    {
        const uint8_t u = ClampByte(x);
        const uint8_t up = static_cast<uint8_t>(255 - t);
        if (mode == 0)
        {
            saturation = u;
            value = up;
        }
        else if (mode == 1)
        {
            hue = u;
            value = up;
        }
        else
        {
            hue = u;
            saturation = up;
        }
        RebuildStrip();
    }
    Invalidate();
    ZeControlEventArgs args;
    args.control = this;
    ChangeEvent.Post(args);
    return 1;
}
