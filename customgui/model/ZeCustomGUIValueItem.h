// ZeCustomGUIValueItem, ZeCustomGUIKnobItem and ZeCustomGUISliderItem: the knob and slider items,
// their shared units-inside settings, their stored settings and their template images.
#pragma once

#include "customgui/model/ZeCustomGUIItem.h"
#include "customgui/model/ZeCustomGUINames.h"

#include <cstdint>

struct ZeControlEventArgs;
class ZeLayout;

/// What Knob and Slider share: the value text shown inside the control (group 8). The two kinds
/// differ only in the position names of "UnitsInsidePos".
class ZeCustomGUIValueItem : public ZeCustomGUIItem
{
public:
    ~ZeCustomGUIValueItem() override;

    /// Loads or saves the units-inside group when the group is 0 or 8.
    void StoreUnitsInside(ZeStoreContext& context, int32_t group);
    /// Where the value text is shown (background pixels of the design size, inclusive): a box of
    /// "UnitsInsideSize" (or the item's size less the borders) placed by "UnitsInsidePos" and moved
    /// by "UnitsInsideShift".
    virtual ZeRect GetUnitsInsideRect() const = 0;
    /// The canvas look of the value text: the target's value text (or "Select target") over its
    /// background colour, in the units-inside rectangle; hidden below 0.5 while it shows only when
    /// dragging.
    void PaintUnitsInside(ZeDrawer& drawer, const ZeRect& guiRect, double scale);

    /// The collapsible "Units inside" panel on the group 8 fields, added to column (a new top row of
    /// parent when null): panel presets "KnobUnitsInside" (Knob and Slider share them), "To all" with
    /// group 8, "Enable" and the value text's controls. Answers the panel (a child of parent).
    ZePanel* CreateUnitsInsidePanel(ZeControl& parent, ZeLayout* column);

    ZeCurrentPreset unitsInsidePreset;
    bool showUnitsInside = false;
    bool unitsInsideWhenDragging = false;
    double unitsInsideDepthWhenNotDragging = 1.0;
    bool unitsInsideCollapsed = true;
    bool unitsInsideSpaceIsNewline = false;
    ZeString unitsInsideSpaceChars = ZeString(" ");
    bool unitsInsideUpperCase = false;
    int32_t unitsInsideFont = 7;
    double unitsInsideDepth = 1.0;
    double unitsInsideBgDepth = 0.8;
    ZeColor unitsInsideColor = ZeColor::FromRGBA(255, 255, 255, 255);
    ZeColor unitsInsideBgColor = ZeColor::FromRGBA(0, 0, 0, 0);
    double unitsInsideBorderX = 0.0;
    double unitsInsideBorderY = 0.0;
    int32_t unitsInsideSizeX = 0;
    int32_t unitsInsideSizeY = 0;
    int32_t unitsInsidePos = 0;
    double unitsInsideShiftX = 0.0;
    double unitsInsideShiftY = 0.0;
    /// Set when the next UpdateImages must rebuild the working images.
    bool reloadImages = true;

protected:
    ZeCustomGUIValueItem(const char* type, int32_t defaultWidth, int32_t defaultHeight, ZeCustomGUIEnum positions);

private:
    ZeCustomGUIEnum m_positions;
};

/// The "Knob" item: a rotary control drawn from a knob template or its own images, with its name,
/// unit marks and texts, units inside and two border images. Groups: 2 colour adjustment, 4 name,
/// 5 knob image, 6 units, 8 units inside, 18 and 19 the border images.
class ZeCustomGUIKnobItem : public ZeCustomGUIValueItem
{
public:
    ZeCustomGUIKnobItem();
    ~ZeCustomGUIKnobItem() override;

    void Store(ZeStoreContext& context, bool withIdentity, int32_t group) override;
    bool GetTemplateSlot(ZeTemplateCollection*& collection, int32_t*& index) override;
    void CreateFlagSwitches(ZeControl& window) override;
    /// The Knob editor: size buttons, the "Templates" and "Custom" tabs, then the colour adjustment,
    /// "Name", "Units", units inside, shadow and two border image panels.
    void CreateEditor(ZeControl& window) override;
    void ReleaseSettingsControls() override;
    /// The frame-height rule of own images: nothing in template mode; else the height becomes the
    /// width of the main image (the arc image when it has no size, then the rotated image), then
    /// "OverrideHeight" when above 0, else that image's height by "OverrideCount" when above 0.
    void UpdateKnobFrameHeight();
    /// A size button: the knob becomes size x size, then the change event is raised.
    void OnSizeButton(int32_t size);
    /// Loads a picked file into border image index (0 or 1): from the stock images' folder
    /// ("Load stock image") or with no start folder ("Load image"); raises the change event when
    /// an image was loaded. Answers whether one was.
    bool LoadBorderImage(int32_t index, bool stock);
    void Scale(double factor) override;
    /// A knob is square: both sides become the smaller one.
    void ApplyImageAspect() override;
    void InvertColors() override;

    /// Brings the working images up to date with the template (or the own images), the item's
    /// width and the colour adjustment; loads nothing when none of them changed. Throws
    /// "Requested template does not exist." for a template index outside the knob collection.
    void UpdateImages();
    /// The height of one frame of the image strip: "OverrideHeight" when set, else the picked
    /// image's height by "OverrideCount", else its width. Nothing in template mode.
    void UpdateFrameSize();
    /// Lays out the name, the unit scale and the border images in the text layer, which goes into
    /// the background with RenderTextToBackground and stays with the item otherwise.
    void RenderToBackground(ZeBitmap& target, int32_t sizeIndex) override;
    /// The knob's shadow follows RenderTextToBackground.
    bool ShadowInBackground() const override { return renderToBackground; }
    /// The text layer, the shadow, the live name, the frame for the shown value (blended with the
    /// next one with Blend), the arc, the rotated image and the units inside.
    void Paint(ZeDrawer& drawer, const ZeRect& guiRect, double scale) override;
    /// "Center" the knob's box; "On name" the name's box; the name positions above or below the
    /// name's box; "Opposite side" on the other side of the knob than the name; "Above knob" over
    /// the name when it is above, else 2 pixels over the knob; "Below knob" under the name when it
    /// is below, else 2 pixels under the knob. Without a laid-out name every position but "Center"
    /// and "Above knob" lies 2 pixels under the knob.
    ZeRect GetUnitsInsideRect() const override;
    /// The knob background picture, the live name, the shadow, the knob control and the units
    /// inside control.
    ZeXMLElement* Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                         const ZeString& imageFolder) override;

    int32_t custom = 0;
    bool isStatic = false;
    bool controlIfPossible = true;
    double templateDepth = 1.0;
    bool circular = false;

    bool colorizeCollapsed = true;
    ZeColorAdjustment colorAdjustment;

    ZeCurrentPreset namePreset;
    bool showName = true;
    bool nameCollapsed = true;
    bool nameAbove = true;
    bool nameUpperCase = false;
    double nameDepth = 1.0;
    int32_t nameFont = 2;
    int32_t nameShiftX = 0;
    int32_t nameShiftY = 0;
    ZeColor nameColor = ZeColor::FromRGBA(255, 255, 255, 255);
    int32_t nameOp = 1;

    ZeCurrentPreset unitsPreset;
    bool showUnits = false;
    bool unitsCollapsed = true;
    bool showUnitDots = true;
    bool showUnitText = true;
    ZeString units = ZeString("Min;Max");
    double unitDepth = 0.8;
    int32_t unitsFont = 4;
    int32_t unitDotSize = 5;
    int32_t unitDotLength = 0;
    int32_t unitDistance = 0;
    int32_t unitCenterShift = 0;
    int32_t unitDotDistance = 0;
    double unitXStretch = 1.0;
    ZeColor unitColor = ZeColor::FromRGBA(255, 255, 255, 255);
    ZeColor unitDotColor = ZeColor::FromRGBA(255, 255, 255, 255);

    ZeCustomGUIBorderImage borders[2];

    int32_t overrideCount = 0;
    int32_t overrideHeight = 0;
    bool blend = false;
    double baseAngle = 40.0;
    /// The own images: frame strip, arc and rotated image.
    ZeBitmap image;
    ZeBitmap imageArc;
    ZeBitmap imageRotated;
    ZeString templateName;
    int32_t templateIndex = 0;
    /// The template list of the open item settings window, or null.
    ZeListBox* templateList = nullptr;

    /// The working images: frame strip, arc and rotated image.
    ZeBitmap workingImage;
    ZeBitmap workingArc;
    ZeBitmap workingRotated;
    /// Height of one frame of the strip (UpdateFrameSize).
    int32_t frameSize = 0;
    /// The name, unit scale and border images as last laid out, its rectangle (background pixels),
    /// the rectangle of the design size, the name's rectangle and whether the name is left live.
    ZeBitmap textLayer;
    ZeRect textLayerRect;
    ZeRect designLayerRect;
    ZeRect nameRect;
    bool nameLive = false;
    /// Where each border image lies (background pixels).
    ZeRect borderRects[2];

protected:
    /// A filled circle.
    void PaintSilhouette(ZeBitmap& target, const ZeRect& rect) override;

private:
    void PickTemplate(int32_t index);
    void CreateNamePanel(ZeControl& window, ZeLayout& column);
    void CreateUnitsPanel(ZeControl& window, ZeLayout& column);
    void CreateBorderPanel(ZeControl& window, ZeLayout& column, int32_t index);

    int32_t m_loadedIndex = -1;
    int32_t m_loadedWidth = -1;
    int32_t m_loadedHeight = -1;
    ZeColorAdjustment m_appliedAdjustment;
};

/// The "Slider" item: a fader drawn from a thumb and a track template or four own images, with an
/// optional colour fill, a scale of unit marks and units inside. Groups: 2 thumb colour adjustment,
/// 3 track colour adjustment, 5 images, 6 units, 8 units inside, 15 colour fill.
class ZeCustomGUISliderItem : public ZeCustomGUIValueItem
{
public:
    ZeCustomGUISliderItem();
    ~ZeCustomGUISliderItem() override;

    void Store(ZeStoreContext& context, bool withIdentity, int32_t group) override;
    bool GetTemplateSlot(ZeTemplateCollection*& collection, int32_t*& index) override;
    /// The "Color fill" panel, the template and own-image pages, the two colour adjustment panels,
    /// the "Units" panel, the units inside and the drop shadow panel.
    void CreateEditor(ZeControl& window) override;
    void ReleaseSettingsControls() override
    {
        templateList = nullptr;
        trackTemplateList = nullptr;
    }
    /// The template lists' change handlers: the list's selected index becomes the thumb (or track)
    /// template index and the working images are rebuilt at once. Throws "Requested template does
    /// not exist." as UpdateImages does.
    void OnSliderTemplatePicked(ZeControlEventArgs& args);
    void OnSliderBackgroundTemplatePicked(ZeControlEventArgs& args);
    void CreateSettingsPanel(ZeControl& window) override;
    void CreateFlagSwitches(ZeControl& window) override;
    void Scale(double factor) override;
    void InvertColors() override;
    /// Draws the unit scale (main and small lines, label texts) beside the slider, then its shadow.
    void RenderToBackground(ZeBitmap& target, int32_t sizeIndex) override;
    /// The "slider" control with its templates or own images, and its units inside control.
    ZeXMLElement* Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                         const ZeString& imageFolder) override;

    /// Brings the orientation and the working images up to date (the flag is not used). Throws
    /// "Requested template does not exist." for a template index outside its collection.
    void UpdateImages(bool fromDesigner);
    /// The colour fill, the track, the highlight between the start value and the shown value, the
    /// thumb with its shadow and the units inside, clipped to the item.
    void Paint(ZeDrawer& drawer, const ZeRect& guiRect, double scale) override;
    ZeRect GetUnitsInsideRect() const override;

    bool colorizeCollapsed = true;
    ZeColorAdjustment colorAdjustment;
    ZeColorAdjustment trackColorAdjustment;
    int32_t custom = 0;
    bool isStatic = false;
    bool vertical = true;
    double shadowAlpha = 0.5;
    double highlightAlpha = 1.0;
    int32_t draggingDirection = 0;
    int32_t direction = 0;
    bool showColors = false;
    ZeColor color = ZeColor::FromRGBA(255, 0, 0, 255);
    ZeColor colorBg = ZeColor::FromRGBA(0, 0, 0, 255);
    ZeString templateName;
    int32_t templateIndex = 0;
    ZeString trackTemplateName;
    int32_t trackTemplateIndex = 0;
    double templateDepth = 1.0;
    double trackTemplateDepth = 1.0;
    /// The own images: thumb, thumb shadow, track, highlight.
    ZeBitmap image;
    ZeBitmap imageShadow;
    ZeBitmap imageBg;
    ZeBitmap imageHighlight;
    int32_t cornerBgSizeX = 0;
    int32_t cornerBgSizeY = 0;
    int32_t bgSmallerX = 0;
    int32_t bgSmallerY = 0;
    int32_t bgShiftX = 0;
    int32_t bgShiftY = 0;
    int32_t border = 0;
    bool autoBgSmaller = true;
    bool showUnits = false;
    bool unitsCollapsed = true;
    bool showUnitText = true;
    bool showUnitLines = true;
    bool unitRightBottom = false;
    bool unitBothSides = false;
    ZeString units = ZeString("Silence;;;0dBFS");
    int32_t unitsFont = 4;
    int32_t unitDistance = 0;
    int32_t unitTextDistance = 8;
    int32_t unitBorder = 0;
    int32_t unitWidth = 3;
    int32_t unitLength = 20;
    int32_t unitSmallWidth = 3;
    int32_t unitSmallLength = 10;
    int32_t unitSmallCount = 3;
    /// The most small lines between two marks: the range of the count, 0 to it, in the editor and on load.
    static constexpr int32_t kMaxUnitSmallCount = 64;
    ZeColor unitTextColor = ZeColor::FromRGBA(255, 255, 255, 255);
    ZeColor unitLineColor = ZeColor::FromRGBA(255, 255, 255, 255);
    double unitTextDepth = 0.5;
    double unitLineDepth = 0.5;
    double unitSmallDepth = 0.3;
    int32_t unitOp = 1;
    ZeCurrentPreset colorizeBgPreset;
    ZeCurrentPreset colorizeFillPreset;
    ZeCurrentPreset unitsPreset;

    /// The working images: thumb, thumb shadow, track, highlight.
    ZeBitmap workingThumb;
    ZeBitmap workingThumbShadow;
    ZeBitmap workingTrack;
    ZeBitmap workingHighlight;
    /// Start of the track highlight read from the track template (-1: none).
    int32_t trackStart = -1;
    /// The thumb and track template lists of the open item settings window (owned by that
    /// window), or null.
    ZeListBox* templateList = nullptr;
    ZeListBox* trackTemplateList = nullptr;

private:
    int32_t m_loadedIndex = -1;
    int32_t m_loadedTrackIndex = -1;
    int m_loadedVertical = -1;
    ZeColorAdjustment m_appliedAdjustment;
    ZeColorAdjustment m_appliedTrackAdjustment;
};
