// ZeVellumar: the style object: style selection from a configuration, scaled copies and clones.
#pragma once

#include "core/ZeRect.h"
#include "core/containers/ZeArray.h"
#include "io/xml/ZeXMLElement.h"
#include "style/ZeXMLStyle.h"

#include <memory>

class ZeDrawer;
struct ZeCaptionLook;
struct ZeKnobLook;
struct ZeStandardLookRequest;
struct ZeStyleLooks;

/// A record that describes a style type.
struct ZeStyleDescription
{
    int32_t first = 0;
    int32_t second = 0;
    ZeString typeName;
    ZeString description;
    ZeString notice;
};

/// The style object through which every window and control gets its look. Chooses and loads its
/// style file from a style configuration (with the fallbacks "Charcoal", then the first style file
/// of the styles folder), writes its choice back, recognises a matching configuration, and keeps
/// copies of itself for windows of other scales (owned here; a copy of a style whose definition is
/// fixed borrows that definition).
///
/// Owned by the window system's style list or by the style that made it as a scaled copy. GUI
/// thread under the global GUI lock. LoadSettings throws "No styles are available. Please reinstall
/// the software." when no style can be loaded at all.
class ZeVellumar : public ZeXMLStyle
{
public:
    ZeVellumar();
    ~ZeVellumar() override;

    void GetDescription(ZeStyleDescription& record) const;
    ZeStyle* Clone() override;

    void LoadSettings(ZeXMLElement& configuration) override;
    void SaveSettings(ZeXMLElement& configuration) override;
    bool MatchesSettings(ZeXMLElement& configuration) override;
    /// Drops the scaled copies, takes the GUI scale as the style's scale, and reads everything from
    /// the definition.
    void PrepareElements(ZeModule* module) override;
    /// This style when windowScale equals its scale, else a scaled copy (made on first request).
    /// A copy that cannot be made leaves this style to paint.
    ZeStyle* GetForScale(double windowScale) override;

    // Looks of the controls (ZeVellumar_Looks.cpp).
    /// The looks read by the last preparation.
    ZeStyleLooks& GetLooks() noexcept { return *m_looks; }
    /// Paints the standard look of a control of the request's type and paint state into the
    /// drawer at (0, 0); true when the control's own contents are to be painted afterwards.
    bool PaintStandardLook(const ZeStandardLookRequest& request, ZeDrawer& drawer) noexcept;
    /// Sets the target's bright flag from the state image that paints its kind and paint state.
    void UpdateControlOpacity(ZeStyleTarget& target, bool parentBright) noexcept;
    /// The border pair of a control type's kind metrics.
    ZePoint GetKindBorder(int32_t controlType) const noexcept;
    /// Length plus (AddBorders) or minus (SubtractBorders) twice the control's border along the axis.
    int32_t AddBorders(const ZeStandardLookRequest& request, bool vertical, int32_t length) noexcept;
    int32_t SubtractBorders(const ZeStandardLookRequest& request, bool vertical, int32_t length) noexcept;
    /// Whether a point lies in the caption strip (or, without caption, in the top border).
    bool IsInCaption(const ZeStandardLookRequest& request, ZePoint point) noexcept;
    /// How far the content may grow over a frame whose border is negative: (max(0, -2x), max(0, -2y)).
    ZePoint GetBorderOverflow(const ZeStandardLookRequest& request) noexcept;
    /// The default layout border of a control type; (0, 0) outside the table.
    ZePoint GetDefaultLayoutBorder(int32_t controlType) const noexcept;
    /// The caption height with a caption type, else the type's y border.
    int32_t GetTopInset(int32_t controlType, int32_t captionType) noexcept;
    /// The value 0..1 (not clamped) at a position along a horizontal tracker of the request's size.
    double GetTrackerValueAt(const ZeStandardLookRequest& request, int32_t position) noexcept;
    /// The value button's rectangle of a tracker of the request's size (empty without one).
    ZeRect GetTrackerValueButtonRect(const ZeStandardLookRequest& request, bool vertical) noexcept;
    /// The window border pair ("WindowBorderSizeX", "WindowBorderSizeY").
    ZePoint GetWindowBorder() noexcept;
    /// Caption height of a frame type's caption look (plus its top border unless noTopBorder); 0 for
    /// other types and caption types.
    int32_t GetCaptionHeight(int32_t controlType, int32_t captionType, bool noTopBorder) noexcept;
    ZeCaptionLook* GetCaptionLook(int32_t controlType, int32_t captionType) noexcept;
    /// The client and content rectangles of a control (frame borders, caption, content offset).
    void GetClientRects(const ZeStandardLookRequest& request, ZeRect& client, ZeRect& content);
    /// The size a control needs around a client size.
    ZePoint GetMinimalSize(const ZeStandardLookRequest& request, ZePoint clientSize);
    /// The target's bright flag, mirrored by its inversion and by clicking for kinds that ask so.
    bool IsBackgroundBright(const ZeStyleTarget* target, uint8_t paintState) override;

    /// The caption panel's rectangle in a frame of the request's type, size and caption type (empty
    /// without a caption look).
    ZeRect GetCaptionPanelRect(const ZeStandardLookRequest& request) noexcept;
    /// The size of a frame's caption: without a caption look (0, twice the y border); with one, the caption
    /// height (plus the y border unless the background lies under the caption) and the caption panel's
    /// minimal width (0 without a panel).
    ZePoint GetCaptionSize(const ZeStandardLookRequest& request, int32_t panelMinimalWidth) noexcept;
    /// Draws the request's caption text into its text area in the caption look's font and colour.
    int32_t PaintCaptionText(const ZeStandardLookRequest& request, ZeDrawer& drawer) noexcept;
    /// Grows width and height to hold the knob's label and, when it shows units, its value text.
    void MeasureKnobText(const ZeStandardLookRequest& request, int32_t& width, int32_t& height);
    /// The colour of a knob's value text for the target.
    ZeColor GetKnobValueColor(const ZeKnobLook& look, const ZeStyleTarget& target) noexcept;

    // Parts of controls painted on request (ZeVellumar_Items.cpp). The item's paint state is the
    // drawer's; defaultBright is the bright flag the control has when no item image decides it.
    /// Item flags of list and menu items.
    static constexpr uint32_t kItemEnabled = 4;
    static constexpr uint32_t kItemSelected = 8;
    /// Scroll bars: the arrow length and the locator's minimal length along the bar, and its thickness.
    int32_t GetScrollBarArrowLength(bool vertical) noexcept;
    int32_t GetScrollBarLocatorMinimum(bool vertical) noexcept;
    int32_t GetScrollBarSize(bool vertical) noexcept;
    /// Hands a scroll bar's mouse message to the bar's own logic (`HandleMouse`) with the arrow
    /// length of its orientation. The bar lives above the style, so any bar type with IsVertical
    /// and HandleMouse will do.
    template <class ScrollBar, class Message> void HandleScrollBarMouse(ScrollBar& bar, const Message& message)
    {
        bar.HandleMouse(GetScrollBarArrowLength(bar.IsVertical()), message);
    }
    /// The scroll bar's cursor for a point (`GetPartCursor`) with the same arrow length.
    template <class ScrollBar> int32_t GetScrollBarHitCode(const ScrollBar& bar, ZePoint point)
    {
        return bar.GetPartCursor(GetScrollBarArrowLength(bar.IsVertical()), point);
    }
    /// The check icon of state 0 off, 1 or 3 on, 2 grayed, fitted and centred into rect.
    void PaintCheckIcon(const ZeStyleTarget& target, ZeDrawer& drawer, int32_t checkState, ZeRect rect) noexcept;
    /// A list or menu item's selected background and selector; sets the target's bright flag.
    void PaintListItem(ZeStyleTarget& target, ZeDrawer& drawer, ZeRect rect, uint32_t itemFlags, bool withSelector,
                       bool defaultBright) noexcept;
    void PaintTabItem(ZeStyleTarget& target, ZeDrawer& drawer, ZeRect rect, bool selected, bool defaultBright) noexcept;
    void PaintMenuBarItem(ZeStyleTarget& target, ZeDrawer& drawer, ZeRect rect, bool selected, bool enabled,
                          bool defaultBright) noexcept;
    /// A splitter of orientation 2 (vertical) or another (horizontal); clicked while dragged.
    void PaintSplitter(const ZeStyleTarget& target, ZeDrawer& drawer, ZeRect rect, int32_t orientation,
                       bool dragging) noexcept;
    /// The colour of tree lines: the shape colour, or black or white against it when the style inverts it.
    ZeColor GetTreeLineColor(const ZeStyleTarget& target) noexcept;
    /// The expand box of a tree node in rect; a cross through (cx, cy) unless plain.
    void PaintTreeExpander(const ZeStyleTarget& target, ZeDrawer& drawer, ZeRect rect, int32_t cx, int32_t cy,
                           bool plain) noexcept;
    void PaintTreeLine(const ZeStyleTarget& target, ZeDrawer& drawer, ZePoint from, ZePoint to) noexcept;

    const ZeString& GetStyleName() const noexcept { return m_styleName; }
    /// Names a style loaded from a stream (the style editor's test style), so that its colour
    /// schemes and its entry in the style list go under that name.
    void SetStyleName(const ZeString& name) { m_styleName = name; }
    double GetScale() const noexcept { return m_scale; }
    ZeXMLElement& GetConfiguration() noexcept { return m_configuration; }
    int32_t GetScaledCopyCount() const noexcept { return m_scaledCopies.Count(); }

    /// Reads the style file's definition as loading the style would, without changing any style;
    /// throws what the reader throws (a file that is missing, or one that is no style).
    static void CheckStyleFile(const ZeString& path);

private:
    void PaintKnobTexts(ZeKnobLook& look, const ZeStandardLookRequest& request, ZeDrawer& drawer) noexcept;
    void PaintScrollBar(const ZeStandardLookRequest& request, ZeDrawer& drawer) noexcept;
    void LoadStyleFile(const ZeString& path);
    void DeleteScaledCopies() noexcept;

    ZeString m_styleName;
    double m_scale = 1.0;
    ZeXMLElement m_configuration;
    ZeArray<std::unique_ptr<ZeVellumar>> m_scaledCopies;
    std::unique_ptr<ZeStyleLooks> m_looks;
};
