// ZeTemplateKnob: the knob of the custom GUIs, painted from image strips, arcs, rotated and
// highlight images, with an optional value text.
#pragma once

#include "controls/values/ZeValueControl.h"
#include "drawing/kernels/ZeArcRuns.h"
#include "graphics/ZeDeferredImage.h"
#include "templates/ZeTemplateRuntime.h"
#include "templates/ZeTextTemplate.h"

#include <cstdint>

/// A drag value control whose look comes from images: a strip of frames chosen by the value
/// (optionally cross-faded), an arc revealed between the default and the value, an image rotated
/// with the value, a highlight between default and value, a filler clip, and a value text. Its keys
/// come from the item's element or, through "template", from the knob collection ("KNOBS.xml").
///
/// The custom GUI run-time creates it with its parent, the item's binding and id, calls
/// LoadTemplate, and sets the control it follows (Follow), the text provider (neither owned), the
/// state display flag and the scale. GUI thread. LoadTemplate throws ZeException (the messages of its comment);
/// painting never throws.
class ZeTemplateKnob : public ZeDragValueControl
{
public:
    ZeTemplateKnob(ZeControl* parent, ZeValueBinding* binding, const ZeString& id, bool ownsBinding = false);
    ~ZeTemplateKnob() override;

    /// Follows previous, the knob or slider made just before it ("followprevctrl"; null: none): the
    /// knob shows the dragged look while previous is dragged, and previous repaints it whenever it
    /// repaints itself. The link goes with whichever of the two goes first.
    void Follow(ZeDragValueControl* previous);
    /// Repaints the knob and the knob that follows it.
    void Invalidate() override;

    /// Loads the knob from the item element and the custom GUI's image map (may be null: then no
    /// template is looked up). Throws "Knob template ({0}) is not available. Please install the
    /// newest version of the software.", "Incorrect image size {1} not vertically divisible by
    /// ImageHeight {0}.", "Height not available." and the image errors; fields loaded before an
    /// error keep their new values.
    virtual void LoadTemplate(ZeXMLElement& element, ZeDeferredImageMap* imageMap);
    /// Invalidates the window when a drag ran, then clears the dragging flag.
    virtual void EndDragging();
    void EndDrag() noexcept override;
    bool PaintStandardLook(ZeDrawer& drawer) override;

    /// The first non-empty set of images, rotated, arc and highlight images, or null.
    ZeImageVariants* GetMainImages() noexcept;
    /// The position shown: the pressed state (1 or 0) without a binding or with the state display
    /// flag, else the binding's stepped position.
    double GetPosition();
    /// The binding's default as a position (0 without a binding).
    double GetDefaultPosition();
    /// The knob's disabled alpha (the text template's).
    uint8_t GetDisabledAlpha() const noexcept { return textTemplate.disabledAlpha; }

    ZeTextTemplate textTemplate;
    /// The control followed (Follow), or null; not owned.
    ZeDragValueControl* partner = nullptr;
    ZeTemplateTextProvider* textProvider = nullptr;
    ZeImageVariants images;
    ZeImageVariants disabledImages;
    ZeImageVariants arcImages;
    ZeImageVariants disabledArcImages;
    ZeImageVariants rotatedImages;
    ZeImageVariants disabledRotatedImages;
    ZeImageVariants highlightImages;
    ZeImageVariants disabledHighlightImages;
    uint8_t bitmapAlpha = 255;
    /// Radians.
    double baseAngle = 0.0;
    int32_t frameHeight = 0;
    int32_t frameCount = 2;
    bool autoFrames = true;
    bool squareFrames = false;
    bool blend = false;
    bool fillerInverted = false;
    bool alwaysShowArc = false;
    ZeArray<int32_t> fillerX;
    ZeArray<int32_t> fillerY;
    ZePoint corner;
    bool stateDisplay = false;
    double scaleX = 1.0;
    double scaleY = 1.0;
    bool unitsInside = false;
    bool unitsInsideWhenDragging = false;
    uint8_t unitsDepthWhenNotDragging = 255;
    ZeColor unitsColor = ZeColor::FromRGBA(255, 255, 255, 255);
    ZeColor unitsBackgroundColor = ZeColor::FromRGBA(255, 255, 255, 255);
    ZePoint unitsBorder;
    /// The knob that follows this one, or null; not owned.
    ZeControl* follower = nullptr;

protected:
    /// The set and state alpha of a layer: the normal set at 255 when enabled, the disabled set at
    /// 255 when disabled and it has images, else the normal set at the disabled alpha.
    ZeImageVariants& ChooseLayer(ZeImageVariants& normal, ZeImageVariants& disabled,
                                 uint8_t& stateAlpha) const noexcept;

private:
    void PaintLayers(ZeDrawer& drawer, double position, double defaultPosition);

    /// The pixels of the arc last drawn, for the next repaint (the drawer's, kept here).
    ZeArcRuns arcRuns;
    void PaintValueText(ZeDrawer& drawer);
};
