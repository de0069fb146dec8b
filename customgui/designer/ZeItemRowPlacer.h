// ZeItemRowPlacer: puts items made for a device's parameters into rows, with labels above them when asked.
#pragma once

#include "core/ZeColor.h"
#include "core/ZeRect.h"

#include <cstdint>

/// Places the items that the designer's "Create items from device" command makes, one call per
/// item: left to right in rows no wider than the row limit (the first item of a row never wraps),
/// optionally with a text label 32 pixels high above each item; attaches item and label to the
/// creation loop's current target and gives them the palette colour and the flag byte.
///
/// The placer keeps no state of its own: the counter, the position, the row height, the target
/// index, the colour index and the flag byte are the caller's (the command's loop), given as a
/// State by reference, so that one loop can place through several placers. The canvas and the
/// items are the caller's as well and must outlive the call. GUI thread; throws nothing of its own.
class ZeItemRowPlacer
{
public:
    /// What the placer asks of a designer item (an adapter of the designer's item classes).
    class Item
    {
    public:
        virtual ~Item() = default;
        virtual void SetSize(int32_t width, int32_t height) = 0;
        virtual void SetPosition(ZePoint position) = 0;
        /// Attaches the item to the target of the index (a label then shows that target's name).
        virtual void AttachTarget(int32_t index) = 0;
        /// Items with a second target slot (the XY pad) answer true and take AttachSecondTarget.
        virtual bool HasSecondTarget() const { return false; }
        virtual void AttachSecondTarget(int32_t index) { (void)index; }
        virtual void SetColor(ZeColor color) = 0;
        /// Items with a flag field answer true and take SetFlags.
        virtual bool HasFlags() const { return false; }
        virtual void SetFlags(uint8_t flags) { (void)flags; }
        /// A label's extra setting (label modes 2 and above give it 3).
        virtual void SetLabelSetting(int32_t value) { (void)value; }
    };

    /// What the placer asks of the custom GUI that receives the items.
    class Canvas
    {
    public:
        virtual ~Canvas() = default;
        /// Makes the item a child of the custom GUI (not yet one of its items).
        virtual void Adopt(Item& item) = 0;
        /// A new text item of the custom GUI (owned by it), used as a label.
        virtual Item& MakeLabel() = 0;
        /// Appends the item to the custom GUI's items.
        virtual void AddItem(Item& item) = 0;
        /// The custom GUI's palette entry (0 to kPaletteSize - 1).
        virtual ZeColor GetPaletteColor(int32_t entry) const = 0;
    };

    /// The creation loop's variables that the placer reads and moves on.
    struct State
    {
        int32_t createdCount = 0;
        ZePoint position{0, 0};
        int32_t rowWidthLimit = 0;
        int32_t rowHeight = 0;
        int32_t targetIndex = 0;
        int32_t colorIndex = 0;
        uint8_t flags = 0;
    };

    /// Label modes.
    static constexpr int32_t kNoLabel = 0;
    static constexpr int32_t kLabel = 1;
    static constexpr int32_t kLabelHeight = 32;
    static constexpr int32_t kPaletteSize = 9;

    ZeItemRowPlacer(Canvas& canvas, State& state) noexcept
        : m_canvas(canvas)
        , m_state(state)
    {
    }

    /// Places the item of the size (width, height), with a label above it for label mode 1 or more, and attaches
    /// it to the current target (and its second slot to the next one) when attach is set.
    void Place(Item& item, int32_t width, int32_t height, int32_t labelMode, bool attach);

private:
    ZeColor CurrentColor() const;

    Canvas& m_canvas;
    State& m_state;
};
