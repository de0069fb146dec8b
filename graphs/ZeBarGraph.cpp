// ZeBarGraph: painting the bars with their octave labels, setting bars by dragging, and the bar menu.
#include "graphs/ZeBarGraph.h"

#include "controls/menus/ZeMenu.h"
#include "core/text/format/ZeFormatter.h"
#include "drawing/ZeDrawer.h"
#include "graphics/fonts/ZeFont.h"
#include "graphs/ZeGraphEditor.h"
#include "gui/ZeControl.h"
#include "gui/ZeControlMessage.h"
#include "gui/windowing/ZeWindows.h"
#include "platform/ZeWindowMessages.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
int32_t Round(double v) noexcept
{
    return static_cast<int32_t>(std::lround(std::clamp(v, -1e9, 1e9)));
}

// The label of bar i (0-based): the fundamental, and every octave above it.
ZeString BarLabel(int32_t bar)
{
    if (bar == 0)
        return ZeString("Fundamental");
    const int32_t number = bar + 1;
    if ((number & (number - 1)) != 0)
        return ZeString();
    int32_t octave = 0;
    while ((1 << octave) < number)
        ++octave;
    return ZeFormatter(ZeString("{0+} oct")).AddInteger(octave).GetText();
}
} // namespace

ZeBarGraph::ZeBarGraph() noexcept
{
    colorIndex = 1;
}

void ZeBarGraph::GetRange(double& minX, double& maxX, double& minY, double& maxY)
{
    minX = 0;
    maxX = std::max(1, GetCount());
    minY = minimum;
    maxY = maximum;
}

void ZeBarGraph::UpdateTransform(ZeGraphEditor& ed)
{
    GetRange(mapping.minX, mapping.maxX, mapping.minY, mapping.maxY);
    mapping.Update(ed, flags);
}

void ZeBarGraph::Paint(ZeGraphEditor& ed, ZeDrawer& drawer)
{
    UpdateTransform(ed);
    const int32_t n = GetCount();
    if (n <= 0 || values == nullptr)
        return;
    ZeColor color = GetColor(&ed, drawer);
    color.a = static_cast<uint8_t>(((color.a + 1) * alphaFactor) >> 8);
    const ZeColor second = drawer.GetStyleColor(secondColorIndex);
    const ZeColor text = color;
    if (second.a > 2)
    {
        // Every bar leans towards the second colour; the labels keep the plain one.
        const int32_t w = ((second.a + 1) * 70) >> 8;
        const auto mix = [w](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a + (b - a) * w / 256); };
        color.r = mix(text.r, second.r);
        color.g = mix(text.g, second.g);
        color.b = mix(text.b, second.b);
    }
    const ZeRect& p = ed.plotRect;
    const double width = static_cast<double>(p.x2 - p.x1 + 1) / n;
    if (width < 1)
        return;
    ZeFont* font = drawer.GetStyleFont(0);
    const int32_t base = Round(mapping.PixelY(std::clamp(defaultValue, minimum, maximum)));
    for (int32_t i = 0; i < n; ++i)
    {
        const double v = std::clamp(static_cast<double>(values[i]), minimum, maximum);
        const int32_t x1 = p.x1 + Round(i * width);
        const int32_t x2 = std::max(x1, p.x1 + Round((i + 1) * width) - 2);
        const int32_t y = Round(mapping.PixelY(v));
        const ZeString label = BarLabel(i);
        ZeRect bar{x1, std::max(std::min(y, base), p.y1), x2, std::min(std::max(y, base), p.y2)};
        drawer.FillRectangle(bar, color, BlendMode::AlphaBlend);
        if (!label.IsEmpty() && font != nullptr && width >= 24)
            drawer.AlignedTextOut(*font, ZeRect{x1, p.y1, x2, p.y2}, label, ZeDrawer::kAlignCentre, text,
                                  BlendMode::AlphaBlend);
    }
}

int32_t ZeBarGraph::BarAt(ZePoint pixel) const noexcept
{
    const int32_t n = GetCount();
    if (n <= 0)
        return -1;
    const double x = mapping.DataX(pixel.x);
    if (!(x >= 0) || x >= n)
        return -1;
    return static_cast<int32_t>(x);
}

double ZeBarGraph::ValueAt(int32_t pixelY) const noexcept
{
    double v = std::clamp(mapping.DataY(pixelY), minimum, maximum);
    if (steps > 1)
        v = minimum +
            std::nearbyint((v - minimum) / (maximum - minimum) * (steps - 1)) / (steps - 1) * (maximum - minimum);
    return v;
}

void ZeBarGraph::SetBarValue(ZeGraphEditor& ed, int32_t bar, double value)
{
    if (values == nullptr || bar < 0 || bar >= GetCount())
        return;
    values[bar] = static_cast<float>(value);
    ZeControlEventArgs args;
    args.code = bar;
    args.control = &ed;
    ValueEvent.ExecuteImmediately(args);
    ed.Invalidate();
}

int32_t ZeBarGraph::OnMessage(ZeGraphEditor& ed, ZeControlMessage& message)
{
    if (GetCount() < 1 || values == nullptr)
        return 0;
    UpdateTransform(ed);
    const ZePoint at{message.x - ed.windowPosition.x, message.y - ed.windowPosition.y};
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
    {
        const int32_t bar = BarAt(at);
        if (bar < 0)
            return 0;
        m_dragging = true;
        m_pressBar = bar;
        m_pressY = at.y;
        // A fine drag starts from the bar's value; a plain press sets the bar where it is.
        if (!(message.modifiers & kModifierControl))
            SetBarValue(ed, bar, ValueAt(at.y));
        m_pressValue = values[bar];
        return 1;
    }
    case ZeControlMessage::MouseMove:
    {
        if (!m_dragging)
            return 0;
        if (message.modifiers & kModifierControl)
        {
            // Fine: the pressed bar moves by a thousandth of the range per pixel of vertical motion.
            const double moved = (maximum - minimum) * 0.001 * (m_pressY - at.y);
            SetBarValue(ed, m_pressBar, std::clamp(m_pressValue + moved, minimum, maximum));
            return 1;
        }
        const int32_t bar = BarAt(at);
        if (bar >= 0)
            SetBarValue(ed, bar, ValueAt(at.y));
        return 1;
    }
    case ZeControlMessage::FocusLost:
        m_dragging = false;
        m_rightPress = false;
        return 0;
    case ZeControlMessage::LeftUp:
    case ZeControlMessage::CaptureLost:
    {
        const bool was = m_dragging;
        m_dragging = false;
        m_rightPress = false;
        return was ? 1 : 0;
    }
    case ZeControlMessage::RightDown:
    {
        const int32_t bar = BarAt(at);
        if (bar < 0)
            return 0;
        m_rightPress = true;
        ShowMenu(ed, bar);
        return 1;
    }
    case ZeControlMessage::RightUp:
    {
        // The release of the press that opened the menu is the menu's, not the editor's.
        const bool was = m_rightPress;
        m_rightPress = false;
        return was ? 1 : 0;
    }
    default: return 0;
    }
}

void ZeBarGraph::ShowMenu(ZeGraphEditor& ed, int32_t bar)
{
    auto menu = std::make_unique<ZeMenu>(&ed, ZeString::Borrow("Menu"));
    menu->AddDefaultValueItems(ed.help.Length() > 0);
    // The graph subscribes itself, so its handler goes with it; the editor deletes the menu with
    // itself.
    m_menuBar = bar;
    menu->ChosenEvent.AddHandler(this,
                                 [this, &ed](ZeControlEventArgs& args) { OnMenuChoice(ed, m_menuBar, args.code); });
    ZeMenu* shown = menu.get();
    ZeMenuOwnerSlot::Hold(&ed, menu.release());
    if (shown->flags.hasNativeWindow)
        shown->ShowAtCursor();
}

void ZeBarGraph::OnMenuChoice(ZeGraphEditor& ed, int32_t bar, int64_t choice)
{
    if (choice == 1)
        SetBarValue(ed, bar, defaultValue);
    else if (choice == 2 && ZeWindows::s_showControlHelp)
        ZeWindows::s_showControlHelp(false, &ed);
}

int32_t ZeBarGraph::GetCursor(ZeGraphEditor& ed, ZePoint)
{
    if (!IsInteractive())
        return 0;
    // Ctrl held: the fine-drag cursor (no native window reads as no key held).
    return (ed.GetModifierKeys() & kModifierControl) ? 13 : 6;
}
