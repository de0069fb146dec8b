// ZeXYPad: two values edited at once on a pad, and the morph pad's weights of three or more points.
#pragma once

#include "controls/panels/ZeZoomer.h"
#include "controls/values/ZeValueControl.h"
#include "graphics/ZeAlphaMask.h"

#include <cstdint>
#include <vector>

/// Edits two bound values with the two screen directions: X (`binding`) left to right, Y
/// (`maxBinding`) bottom to top by default; the two are never exchanged. It is also a morph pad:
/// with four points the sources sit in the corners and mix bilinearly; with any other count they sit
/// on a circle, mix by inverse distance and the position stays inside the circle.
///
/// Ownership: the bindings as the constructor says; the pad owns its names, point contents, colours
/// and the Y-name mask; a bound exponent belongs to the caller. GUI thread. Without both bindings
/// the pad paints nothing and passes every message on.
class ZeXYPad : public ZeValueControl
{
public:
    /// Options bits.
    static constexpr uint8_t kDragging = 0x01;
    static constexpr uint8_t kXHeld = 0x02;
    static constexpr uint8_t kYHeld = 0x04;
    static constexpr uint8_t kShowValueText = 0x08;
    static constexpr uint8_t kNamedValueText = 0x10;
    static constexpr uint8_t kShowAxisNames = 0x20;
    static constexpr uint8_t kAxisNamesOutside = 0x40;
    static constexpr uint8_t kShowPointContents = 0x80;
    /// Shape bits.
    static constexpr uint8_t kReferenceLines = 0x01;
    static constexpr uint8_t kYUpwards = 0x02;
    static constexpr uint8_t kCircular = 0x04;

    ZeXYPad(ZeControl* parent, const ZeString& id, const ZeString& xName, ZeValueBinding* xBinding,
            const ZeString& yName, ZeValueBinding* yBinding, bool ownsX, bool ownsY, int32_t pointCount);
    ~ZeXYPad() override;

    // Operations that template painters change.
    /// The pad area: the client rectangle less the room of axis names drawn outside it.
    virtual ZeRect GetPadRect();
    /// A size in style units as pixels.
    virtual int32_t ScaleSize(int32_t size);
    /// The quarter grid in the colour at a fifth of its alpha.
    virtual void PaintGrid(ZeDrawer& drawer, ZeColor color, ZeRect rect);

    /// Sets the count of points (the circular bit set unless it is 4), their contents and colours.
    void SetPointCount(int32_t count);
    int32_t GetPointCount() const noexcept { return static_cast<int32_t>(pointContents.size()); }
    /// A morph pad: sources and weights, no value text, axis names or reference lines.
    void SetupMorphPad(int32_t count);
    /// Point i gets hue i / n with the saturation and value (0..1), opaque.
    void SetPointColors(double saturation, double value);
    /// The position in 0..1 each way (Y turned when it grows upwards, kept inside the circle when
    /// circular); (-1, -1) without both bindings.
    void GetPosition(double& x, double& y);
    ZePoint PositionToPixel(double x, double y);
    /// The handle's pixel; (-1, -1) without both bindings.
    ZePoint GetHandlePixel();
    /// Binds the exponent of the inverse-distance weights (the rule of `ZeBoolBinding` for a double).
    void BindExponent(const ZeDoubleReference& reference);
    double GetExponent() const noexcept { return *m_exponent; }
    /// Paints the pad in the colour; answers the handle's pixel, (0, 0) when nothing was painted.
    ZePoint PaintPad(ZeDrawer& drawer, ZeColor color, bool coloredPoints, bool drawHandle);

    /// The normalised positions of n points (2n values: x0, y0, x1, y1 ...).
    static void GetPointLayout(int32_t n, double* out);
    /// The weights of n points at a position; the point positions too when points is not null.
    static void ComputeWeights(int32_t n, double x, double y, double* weights, double* points, double exponent);
    /// A distance raised to the exponent, exactly for the usual exponents (1, 2, 3, 4 and 0.5).
    static double DistancePower(double d, double e) noexcept;

    void ReleaseStyleResources() noexcept override;
    void PaintContents(ZeDrawer& drawer) override;
    void GetHelp(ZeXMLElement& element) const override;
    bool HasBuiltInHelp() const override { return true; }
    int32_t OnMessage(ZeControlMessage& message) override;
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursor) override;
    /// The Y name for the second value, else the X name.
    ZeString GetValueName(bool which) override { return which ? yName : xName; }

    ZePoint lastPoint;
    double startX = 0.5;
    double startY = 0.5;
    ZeString xName;
    ZeString yName;
    ZeAlphaMask yNameMask;
    std::vector<ZeContentPtr> pointContents;
    std::vector<ZeColor> pointColors;
    uint8_t options = kShowValueText | kNamedValueText | kShowAxisNames;
    uint8_t shape = kReferenceLines | kYUpwards;
    double referenceX = 0.0;
    double referenceY = 0.0;

private:
    bool InUpperLeftHalf(ZePoint point);
    void DragStep(const ZeControlMessage& message);
    void SetAxis(ZeValueBinding* target, double position);
    void PaintNames(ZeDrawer& drawer, ZeFont& font, ZeColor color, ZeRect pad, bool reference, int32_t rx, int32_t ry);

    double m_ownExponent = 2.0;
    double* m_exponent = &m_ownExponent;
    bool m_exponentChanged = false;
    bool m_middleDrag = false;
};
