// ZeStatic: the control that shows one content, and its flat variants: captions, labels, colour boxes,
// gradient displays and titled rules.
#pragma once

#include "core/threads/ZeLock.h"
#include "drawing/ZeContent.h"
#include "graphics/ZeAlphaMask.h"
#include "gui/ZeControl.h"

#include <cstdint>

struct ZeControlMessage;

/// Shows one `ZeContent` (text, picture, STML document, icon or owner drawing) and sizes itself from
/// it; the base of labels, buttons and every control that shows a content. The content handle is
/// guarded by the control's own lock, so a worker thread may replace the content while the GUI
/// thread measures and paints; the control lock is always taken before the paint lock.
///
/// Owns one reference of its content. GUI thread, except the content setters (any thread).
/// Operations that take the lock throw "Could not acquire lock." when it cannot be taken.
class ZeStatic : public ZeControl
{
public:
    ZeStatic(ZeControl* parent, const ZeString& id, const ZeContentPtr& content);
    /// The layout word's form: an empty one-line text (alignment code 24) as a caption.
    explicit ZeStatic(ZeControl* parent);
    ~ZeStatic() override;

    /// A caption static: no tab stop, control type 7, content alpha 180, passive; without keepWidth
    /// it does not stretch (layout ratio x 0).
    static ZeStatic* ZeStatic_Caption(ZeControl* parent, const ZeString& id, const ZeContentPtr& content,
                                      bool keepWidth);

    void SetContent(const ZeContentPtr& content);
    void SetContentNoRepaint(const ZeContentPtr& content);
    /// Makes the content the control's own (created empty when it has none) and gives it its own
    /// opaque white text colour (colour index -1) and a border of 5 by 5 style units; no repaint.
    void SetWhiteBorderedContent();
    /// The content to measure and paint (drawer and size may be null and empty); a new reference.
    virtual ZeContentPtr GetContent(ZeDrawer* drawer, ZeSize available);
    /// The content handle itself, without locking (GUI thread).
    ZeContentPtr* GetContentHandle() noexcept { return &m_content; }
    /// Called under the lock after a content was assigned.
    virtual void ContentChanged(ZeContentPtr& content) { (void)content; }

    /// Shows the text turned a quarter (upward: reading from bottom to top) in place of the
    /// content, rendered with the control's font at the next measurement or paint; no repaint.
    void SetVerticalText(const ZeString& text, bool upward);
    /// Stretches across (layout ratio x 100, centred placement) with text alignment code 25.
    void StretchHorizontally();
    /// Control type 8 (a button background) or 1 (flat).
    void SetButtonLook(bool buttonLook) noexcept { controlType = buttonLook ? 8 : 1; }

    void LoadProperties(ZeXMLElement& element) override;
    /// Also renders the vertical text again with the next style's font.
    void ReleaseStyleResources() noexcept override;
    ZeSize GetContentMinimalSize(ZeSize size) override;
    /// Axis 0: the content's height for an inner width; axis 1: its width for an inner height.
    int32_t ComputePlasticSize(int32_t axis, int32_t innerExtent) override;
    bool PaintStandardLook(ZeDrawer& drawer) override;
    void PaintContents(ZeDrawer& drawer) override;

    /// Bit 0: the content decides the minimal width; bit 1: the minimal height.
    uint8_t sizeFromContent = 3;
    uint8_t contentAlpha = 255;

protected:
    /// Paints the content into GetContentPaintRect with contentAlpha, inside the control rectangle and
    /// the drawer's clip.
    void PaintStaticContent(ZeDrawer& drawer);
    /// Where the content is painted and aligned: the control rectangle, less the strips that side
    /// layouts give visible inner controls (a button's menu button, a switcher's arrows), with the
    /// frame's border on such a side standing in for the strip. Subclasses may narrow it further.
    virtual ZeRect GetContentPaintRect() const;
    /// Fills the control with colour 1 made contrasting when the background-fill flag is set.
    void FillContrastingBackground(ZeDrawer& drawer);

    /// Renders a stale vertical text into the mask and shows it (lock held).
    void RenderVerticalText(ZeDrawer& drawer);

    ZeContentPtr m_content;
    ZeCriticalSectionLock m_lock;
    ZeString m_verticalText;
    ZeAlphaMask m_verticalMask;
    bool m_verticalUpward = true;
};

/// The label before a control: a caption placed left and centred that never stretches; its width
/// adds the style's label spacing.
class ZeLabel : public ZeStatic
{
public:
    ZeLabel(ZeControl* parent, const ZeString& id, const ZeContentPtr& content, bool keepWidth);
    /// The layout word's form: an empty one-line text (alignment code 24).
    explicit ZeLabel(ZeControl* parent);

    ZeSize GetContentMinimalSize(ZeSize size) override;
};

/// A box filled with one colour (an explicit one, or a style colour), plain or rounded, inset on
/// every side, with the content painted on top.
class ZeColorBox : public ZeStatic
{
public:
    ZeColorBox(ZeControl* parent, const ZeString& id, const ZeContentPtr& content);
    ZeColorBox(ZeControl* parent, const ZeString& id);

    /// Restores the field values of construction.
    void Reset() noexcept;
    ZeSize GetContentMinimalSize(ZeSize size) override;
    void PaintContents(ZeDrawer& drawer) override;
    /// The hand (4) when clickable.
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursor) override;

    int32_t colorIndex = 1;
    uint8_t alpha = 255;
    ZeColor color = ZeColor::FromRGBA(255, 255, 255, 0);
    int32_t cornerRadius = 0;
    int32_t inset = 0;
    bool clickable = false;
};

/// A vertical two-colour gradient with optional one-pixel border lines and the content on top.
class ZeGradientDisplay : public ZeStatic
{
public:
    ZeGradientDisplay(ZeControl* parent, const ZeString& id, const ZeContentPtr& content);

    /// Makes the display clickable: it stops being passive, so the cursor over it is the hand.
    void SetClickable() noexcept { passive = false; }
    /// Posts the change event with the display as sender.
    void OnClick();
    /// A left press clicks and is passed on (answers 0).
    int32_t OnMessage(ZeControlMessage& message) override;
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursor) override;
    void PaintContents(ZeDrawer& drawer) override;

    int32_t upperColorIndex = 1;
    int32_t lowerColorIndex = 1;
    ZeColor upperColor = ZeColor::FromRGBA(255, 255, 255, 0);
    ZeColor lowerColor = ZeColor::FromRGBA(255, 255, 255, 0);
    int32_t leftBorderIndex = -1;
    int32_t rightBorderIndex = -1;
    int32_t topBorderIndex = -1;
    int32_t bottomBorderIndex = -1;
    float upperFactor = 0.8f;
    float lowerFactor = 0.2f;
    float leftBorderFactor = 1.0f;
    float rightBorderFactor = 1.0f;
    float topBorderFactor = 1.0f;
    float bottomBorderFactor = 1.0f;
    bool passive = true;
};

/// A horizontal rule across the control with the content as a centred title.
class ZeColoredStatic : public ZeStatic
{
public:
    ZeColoredStatic(ZeControl* parent, const ZeString& id, const ZeContentPtr& content);

    void PaintContents(ZeDrawer& drawer) override;

    int32_t colorIndex = 1;
    uint8_t alpha = 255;
    ZeColor color = ZeColor::FromRGBA(0, 0, 0, 0);
    /// Line thickness in style units.
    int32_t thickness = 1;
};

/// An alpha weighted by a factor 0..255: (alpha + 1) x factor / 256, as every fade of the controls.
inline uint8_t ZeWeighAlpha(uint8_t alpha, uint8_t factor) noexcept
{
    return static_cast<uint8_t>(((alpha + 1) * factor) / 256);
}

/// Each of B, G and R multiplied by the factor and capped at 255; A stays.
ZeColor ZeApplyBrightnessFactor(ZeColor color, float factor) noexcept;
