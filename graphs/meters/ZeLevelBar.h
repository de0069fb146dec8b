// ZeLevelBar: a value range shown as a bar of coloured zones, solid or in blocks.
#pragma once

#include "bindings/ZeValueBinding.h"
#include "core/containers/ZeArray.h"
#include "gui/ZeControl.h"

#include <cstdint>
#include <vector>

class ZeButton;

/// Shows a value range (minimum to maximum) as a bar, horizontal or vertical, solid or divided into
/// blocks, with zones painted over a faint background. Each zone covers the sub-range between two
/// bound values and is painted in one, two or three colours split at fixed values of the bar. An
/// optional text button ("text") beside the bar shows a caption or a value and forwards its clicks
/// into `clickEvent`.
///
/// Ownership: the zones belong to the bar's owner (commonly members of it) and must outlive every
/// paint of the bar; the bar only keeps pointers. The bound values are read at every paint, so the
/// bar follows its owner's values at each repaint. GUI thread.
class ZeLevelBar : public ZeControl
{
public:
    /// A colour of a zone: a style colour index, and an override used when its alpha is above 0.
    struct ZoneColor
    {
        int32_t index = 1;
        ZeColor color;
    };

    /// A sub-range of the bar painted by a derived zone. The bound start and end may point at the
    /// owner's values; `Update` copies them into the working start and end before every paint.
    class Zone
    {
    public:
        virtual ~Zone() = default;
        /// Paints the working range into the bar.
        virtual void Paint(ZeLevelBar& bar, ZeDrawer& drawer) = 0;
        /// Copies the bound start and end into the working start and end.
        virtual void Update();
        /// Appends what the zone's next paint depends on (its switch, bound range, splits and colours).
        virtual void AppendLook(std::vector<double>& out) const;

        bool enabled = true;
        double start = 0.0;
        double end = 0.0;
        ZeValueRef<double> boundStart;
        ZeValueRef<double> boundEnd;
    };

    /// One colour from start to end.
    class SolidZone : public Zone
    {
    public:
        void Paint(ZeLevelBar& bar, ZeDrawer& drawer) override;
        void AppendLook(std::vector<double>& out) const override;
        ZoneColor colorA{1, {}};
    };

    /// Colour A up to the split, colour B above it.
    class TwoColourZone : public Zone
    {
    public:
        void Paint(ZeLevelBar& bar, ZeDrawer& drawer) override;
        void AppendLook(std::vector<double>& out) const override;
        ZoneColor colorA{1, {}};
        ZoneColor colorB{2, {}};
        /// In the bar's units, not a fraction of the zone.
        double split = 0.5;
    };

    /// Colour A up to the first split, B up to the second, C above it.
    class ThreeColourZone : public Zone
    {
    public:
        void Paint(ZeLevelBar& bar, ZeDrawer& drawer) override;
        void AppendLook(std::vector<double>& out) const override;
        ZoneColor colorA{1, {}};
        ZoneColor colorB{1, {}};
        ZoneColor colorC{2, {}};
        double split1 = 1.0 / 3.0;
        double split2 = 2.0 / 3.0;
    };

    /// With a text button, the bar gets a `ZeButton` "text" showing " " in the button font, on the
    /// right (minimal client width buttonWidth) or below the bar (minimal client height
    /// buttonHeight).
    ZeLevelBar(ZeControl* parent, const ZeString& id, bool withTextButton = false, bool buttonOnRight = true,
               int32_t buttonFont = 3, int32_t buttonWidth = 40, int32_t buttonHeight = 16);
    ~ZeLevelBar() override;

    /// The text button's content, with or without a repaint; nothing without a button.
    void SetText(const ZeString& text);
    void SetTextNoRepaint(const ZeString& text);
    /// The text button's minimal client width; 0 without a button.
    int32_t GetTextWidth() const noexcept;

    /// Whether the bar is painted horizontally at its current size.
    bool IsHorizontal() const noexcept;
    /// The rectangle the bar paints in (control coordinates): the control less its text button.
    ZeRect GetBarRect() const noexcept;
    /// Paints the band from value a to value b in the colour, clipped to the bar's range (a zone's
    /// painting step).
    void PaintBand(ZeDrawer& drawer, double a, double b, ZeColor color);
    /// The colour of a zone colour setting for this bar in the drawer's paint state.
    ZeColor ResolveColor(ZeDrawer& drawer, const ZoneColor& setting);

    /// 10 by 10 pixels.
    ZeSize GetContentMinimalSize(ZeSize size) override;
    uint8_t GetResizeFlags() override { return 3; }
    void PaintContents(ZeDrawer& drawer) override;
    /// Invalidates the bar when its zones, range or step would paint it otherwise than its last
    /// paint did; answers whether it did. The periodic meter update calls this instead of repainting
    /// every bar at every tick, so a still bar costs no paint.
    bool InvalidateIfChanged();

    ZeButton* textButton = nullptr;
    /// Painted in order; not owned.
    ZeArray<Zone*> zones;
    /// Fired when the text button is clicked.
    ZeControlEvent clickEvent;
    double minimum = 0.0;
    double maximum = 1.0;
    /// Block size in style units (1: single pixels); below 1 the style's block step.
    int32_t step = 0;
    /// 1 horizontal, 0 automatic (horizontal when wider than high), any other value vertical.
    int32_t orientation = 0;

private:
    /// Fills out with what the next paint of the bar depends on.
    void CollectLook(std::vector<double>& out) const;

    bool m_buttonOnRight = true;
    /// What the last paint depended on (empty before the first paint); m_look is the scratch copy.
    std::vector<double> m_paintedLook;
    std::vector<double> m_look;
};
