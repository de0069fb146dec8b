// ZeElementLooks: the looks a style paints controls with (frames and captions, buttons, check boxes, item lists),
// the per-kind metrics, and the record of everything ZeVellumar prepares from its definition.
#pragma once

#include "core/ZeRect.h"
#include "graphics/ZeAlphaMask.h"
#include "style/ZeStateImage.h"

#include <cstdint>

class ZeXMLElement;

/// The caption strip of a frame for one caption size: its states and its geometry.
struct ZeCaptionLook
{
    ZeElementStates states;
    bool textColorBW = true;
    int32_t captionFont = 0;
    int32_t captionHeight = 0;
    int32_t topBorder = 0;
    int32_t captionImageHeight = 0;
    int32_t contentTopBorder = 0;
    int32_t contentBottomBorder = 0;
    int32_t contentLeftBorder = 0;
    int32_t contentRightBorder = 0;
    int32_t captionTextOffset = 0;
    bool backgroundUnderCaption = false;
    bool paintHighCaption = true;
    bool centerText = true;

    /// Reads a caption element; frameOversampling is the frame pictures' oversampling.
    void Load(ZeXMLElement& element, ZeXMLStyle& style, int32_t frameOversampling);
    /// The standard font index of a "captionfont" name; 0 for an empty or unknown one.
    static int32_t FontFromName(const ZeString& name) noexcept;
};

/// Per-kind metrics of a control type: border, content offset, the invert-clicked flag and the
/// states that paint the kind (not owned; null for kinds without a look).
struct ZeKindMetrics
{
    ZePoint border;
    ZePoint contentOffset;
    bool invertClicked = false;
    ZeElementStates* states = nullptr;
};

/// A frame (window, panel, control, display, editor, edit box, menu): background states and
/// small, normal and large caption looks.
struct ZeFrameLook
{
    ZeElementStates image;
    ZeCaptionLook captions[3];

    void Load(ZeXMLElement& element, ZeXMLStyle& style);
    void Clear() noexcept;
    /// The caption look of caption type 1 to 3, or null.
    ZeCaptionLook* GetCaption(int32_t captionType) noexcept;
    /// Grows the record's border by the style's enlargement of eight pixels (not for oversampled frames).
    void AdjustCaptionArea(ZeKindMetrics& metrics, ZeXMLStyle& style);
    /// Paints background and caption strip into rect for the caption type (0 none, 1 to 3); the
    /// caption text belongs to the caption panel of the control. Returns 0.
    int32_t Paint(const ZeStyleTarget& target, ZeDrawer& drawer, ZeRect rect, uint8_t paintState, int32_t captionType,
                  bool collapsed) noexcept;
};

struct ZeButtonLook
{
    ZeElementStates image;
    int32_t contentMoveX = 0;
    int32_t contentMoveY = 0;

    void Load(ZeXMLElement& element, ZeXMLStyle& style);
};

struct ZeCheckLook
{
    ZeElementStates image;
    ZeElementStates on;
    ZeElementStates off;
    ZeElementStates grayed;
    int32_t contentSpace = 2;

    void Load(ZeXMLElement& element, ZeXMLStyle& style);
    /// The states of check state 0 off, 1 on, 2 grayed.
    ZeElementStates& ForCheckState(int32_t state) noexcept;
};

struct ZeItemListLook
{
    ZeElementStates image;
    ZeElementStates item;
    ZeElementStates selectedItem;

    void Load(ZeXMLElement& element, ZeXMLStyle& style);
};

/// The look of a horizontal or vertical scroll bar: the track and the locator, each with a dark
/// variant for bars on dark parents (the ordinary states stand in when the style has none), the arrow
/// size, the locator's minimal size and the bar's thickness, all at the style scale.
struct ZeScrollBarLook
{
    ZeElementStates image;
    ZeElementStates locator;
    ZeElementStates darkImage;
    ZeElementStates darkLocator;
    bool hasDarkImage = false;
    bool hasDarkLocator = false;
    ZePoint arrowSize{16, 16};
    ZePoint locatorMinimum{16, 16};
    int32_t scrollBarSize = 12;

    ZeScrollBarLook() = default;
    ZeScrollBarLook(const ZeScrollBarLook&) = delete;
    ZeScrollBarLook& operator=(const ZeScrollBarLook&) = delete;

    void Load(ZeXMLElement& element, ZeXMLStyle& style);
    void Clear() noexcept;
    ZeElementStates& ImageFor(bool dark) noexcept { return dark && hasDarkImage ? darkImage : image; }
    ZeElementStates& LocatorFor(bool dark) noexcept { return dark && hasDarkLocator ? darkLocator : locator; }
};

class ZeContentPtr;
struct ZeStandardLookRequest;

/// The look of trackers, vertical trackers and progress bars: a track, a selector revealed over the
/// selected range, an optional value button at the track's end and optional pointers at the values.
struct ZeTrackerLook
{
    /// The value of a control that has no such value.
    static constexpr double kNoValue = 1.7e308;

    /// Track geometry: the track rectangle (narrowed by the value button and borders), the value
    /// button's rectangle (empty without one), the pointer size, and the positions of values 0 and 1.
    struct Geometry
    {
        ZeRect track;
        ZeRect valueButton{0, 0, -1, -1};
        ZePoint pointerSize;
        int32_t start = 0;
        int32_t end = 0;

        /// The position of a value 0..1 along the track.
        int32_t PositionOf(double value) const noexcept;
    };

    bool vertical = false;
    ZeElementStates image;
    ZeElementStates selector;
    ZeElementStates valueButton;
    ZeElementStates pointer;
    int32_t selectorOverlay = 0;
    int32_t borderSize = 0;
    int32_t valueBorderSize = 0;
    int32_t resizePointerX = 1;
    int32_t resizePointerY = 1;
    bool valueButtonEnabled = false;
    bool pointerEnabled = false;

    void Load(ZeXMLElement& element, ZeXMLStyle& style);
    void Clear() noexcept;
    Geometry ComputeGeometry(ZeRect track, bool showValueButton, ZeXMLStyle& style) noexcept;
    /// Paints track, selector, value button and pointers for the values (kNoValue for none); true
    /// when the control's contents are still to be painted (they are painted before the pointers).
    bool Paint(const ZeStandardLookRequest& request, ZeDrawer& drawer, double first, double second, ZeRect rect,
               uint8_t paintState, bool showValueButton, bool progressBar, ZeXMLStyle& style) noexcept;
    /// The states that paint the kind: the value button's when it is enabled, else the track's.
    ZeElementStates& MetricStates() noexcept { return valueButtonEnabled ? valueButton : image; }
};

/// The look of knobs and rotators: a picture (still, rotating or a strip of frames) in a square,
/// with optional centre picture for bipolar values, arc, background, pointer dot and value button.
/// The label and value texts belong to the control.
struct ZeKnobLook
{
    bool enabled = false;
    ZeElementStates image;
    ZeElementStates center;
    ZeElementStates selector;
    ZeElementStates arc;
    ZeElementStates background;
    ZeElementStates valueButton;
    double baseAngle = 0.7853981633974483;
    double selectorRatio = 0.5;
    int32_t valueButtonOffsetX = 0;
    int32_t valueButtonOffsetY = 0;
    bool hasCenter = false;
    bool hasArc = false;
    bool hasBackground = false;
    bool valueButtonEnabled = false;
    bool pointerEnabled = false;
    bool multiImage = false;
    bool centerText = true;
    bool upperCaseName = true;
    /// Written at every paint; the state images read them as their rotation inputs.
    double currentValue = 0.0;
    double currentDefault = 0.0;
    int32_t labelFont = 1;
    int32_t unitsFont = 0;
    ZeImageRecolor labelRecolor;
    ZeImageRecolor unitsRecolor;
    uint8_t valueAlpha = 255;
    int32_t valueLightness = 0;

    ZeKnobLook() = default;
    ZeKnobLook(const ZeKnobLook&) = delete;
    ZeKnobLook& operator=(const ZeKnobLook&) = delete;

    void Load(ZeXMLElement& element, ZeXMLStyle& style, bool rotator);
    void Clear() noexcept;
    /// The knob's side in pixels (the picture's height at the style scale).
    int32_t GetKnobSize(ZeXMLStyle& style) noexcept;
    ZeRect GetClientRect(ZeXMLStyle& style, const ZeStandardLookRequest& request, ZePoint kindBorder) noexcept;
    ZePoint GetMinimalSize(ZeXMLStyle& style, ZePoint kindBorder, ZePoint contentSize) noexcept;
    /// Paints value button, background, picture, arc and pointer dot for the request's knob value.
    void Paint(ZeXMLStyle& style, ZeDrawer& drawer, const ZeStandardLookRequest& request, uint8_t paintState) noexcept;
    ZeElementStates& MetricStates() noexcept { return valueButtonEnabled ? valueButton : image; }
};

/// Everything a style prepares to paint controls: the looks, the effective looks that stand in for
/// missing ones (pointers into this record) and the 25 kind metrics. Owned by the style.
struct ZeStyleLooks
{
    ZeFrameLook window;
    ZeFrameLook panel;
    ZeFrameLook control;
    ZeFrameLook display;
    ZeFrameLook editor;
    ZeFrameLook edit;
    ZeFrameLook menu;
    ZeFrameLook* effectiveDisplay = &control;
    ZeFrameLook* effectiveEditor = &control;
    ZeElementStates value;
    ZeElementStates selector;
    ZeElementStates* effectiveValue = &edit.image;
    ZeElementStates* effectiveSelector = &edit.image;
    ZeButtonLook button;
    ZeButtonLook captionButton;
    ZeCheckLook checkBox;
    ZeCheckLook radioButton;
    ZeTrackerLook tracker;
    ZeTrackerLook vtracker;
    ZeTrackerLook progressBar;
    ZeKnobLook knob;
    ZeKnobLook rotator;
    ZeKnobLook knobInControl;
    ZeKnobLook knobInDisplay;
    ZeKnobLook knobInEditor;
    ZeKnobLook rotatorInControl;
    ZeKnobLook rotatorInDisplay;
    ZeKnobLook rotatorInEditor;
    /// The looks for knobs and rotators placed in controls, displays and editors (the plain look when
    /// the style has no enabled variant).
    ZeKnobLook* effectiveKnobs[3] = {&knob, &knob, &knob};
    ZeKnobLook* effectiveRotators[3] = {&rotator, &rotator, &rotator};
    ZeScrollBarLook hScrollBar;
    ZeScrollBarLook vScrollBar;
    ZeItemListLook tabSet;
    ZeItemListLook menuBar;
    ZeElementStates listSelector;
    ZeElementStates listSelectedItem;
    ZeElementStates menuSelector;
    ZeElementStates menuSelectedItem;
    /// The icons of check boxes drawn inside lists and trees: off, on, grayed (check states 0 to 2).
    ZeAlphaMask checkIcons[3];
    uint8_t checkIconAlpha = 255;
    bool treeInvertLineColor = false;
    int32_t treeParentCrossOffset = 3;
    ZeElementStates splitterV;
    ZeElementStates splitterH;
    ZeKindMetrics metrics[25];

    ZeStyleLooks() = default;
    ZeStyleLooks(const ZeStyleLooks&) = delete;
    ZeStyleLooks& operator=(const ZeStyleLooks&) = delete;

    /// Reads every look from the definition's element tree and fills the kind metrics; the
    /// default layout borders of the kinds that have one go into layoutBorders.
    void Load(ZeXMLElement& root, ZeXMLStyle& style, int32_t (&layoutBorders)[25][2]);
    /// The knob or rotator look for a placement (the control type of the nearest frame ancestor).
    ZeKnobLook& GetKnobLook(bool rotator, int32_t placement) noexcept;
    /// The frame look of a frame type (2 to 6, 17, 23), or null.
    ZeFrameLook* GetFrameLook(int32_t controlType) noexcept;
};

/// What the standard look of a control needs besides its style target: its size, caption, check
/// state, tracker values and the flags of the size grip. The control tree fills one per paint; a plain value.
struct ZeStandardLookRequest
{
    ZeStyleTarget* target = nullptr; ///< not owned; its bright flag may be updated
    int32_t width = 0;
    int32_t height = 0;
    int32_t captionType = 0; ///< 0 none, 1 small, 2 normal, 3 large
    bool collapsed = false;
    int32_t checkState = 0; ///< check boxes: 0 off, 1 on, 2 grayed
    bool radio = false;     ///< check boxes: a radio button or a member of a radio group
    bool window = false;    ///< a top-level window (frame metrics take the window borders)
    bool sizeGrip = false;  ///< windows: a resizable top-level window with its grip flag
    /// Trackers: the first and second value 0..1 (ZeTrackerLook::kNoValue for none); progress bars
    /// pass their progress as the second.
    double firstValue = 1.7e308;
    double secondValue = 1.7e308;
    bool showValueButton = false;
    /// Knobs: the value and the default value 0..1, whether a value binding exists, and the control
    /// type of the nearest frame ancestor (4 control, 5 display, 6 editor pick the variants).
    double knobValue = 0.0;
    double knobDefault = 0.0;
    bool knobBound = false;
    int32_t placement = 2;
    /// Trackers with pointers: paints the control's own contents before the pointers (may be null).
    void (*paintContents)(void* context, ZeDrawer& drawer) = nullptr;
    void* paintContext = nullptr;

    /// Frames with a caption: the caption text (not owned; null or empty: no text), the text area of
    /// the caption panel in control pixels (empty: the whole caption panel) and the caption panel's
    /// own target, whose bright flag the caption states set (not owned; null: a panel that takes its
    /// state from the control).
    const ZeString* captionText = nullptr;
    /// A rich caption that replaces the text (not owned; null: none).
    const ZeContentPtr* captionContent = nullptr;
    ZeRect captionTextRect{0, 0, -1, -1};
    ZeStyleTarget* captionTarget = nullptr;

    /// Knobs: the label and the value or units text (not owned; null: none), whether the value
    /// text shows units (drawn unclipped), and the label's horizontal inset.
    const ZeString* knobLabel = nullptr;
    const ZeString* knobValueText = nullptr;
    bool knobShowsUnits = false;
    int32_t knobLabelInset = 0;

    /// Check boxes with their own content for the check state: its width and its painter (given
    /// paintContext and the box column's rectangle); null paints the standard box.
    int32_t checkContentWidth = 0;
    void (*paintCheckContent)(void* context, ZeDrawer& drawer, ZeRect rect) = nullptr;

    /// Scroll bars: the locator's first and last pixel along the bar (last < first: no locator) and
    /// whether the bar's parent is dark (colour 1 with B, G and R below 128).
    int32_t locatorStart = 0;
    int32_t locatorEnd = -1;
    bool darkParent = false;
};
