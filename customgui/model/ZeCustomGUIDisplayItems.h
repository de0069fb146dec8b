// The item kinds with few settings of their own: Analyzer, Image, Meter, Needle, Tuner and Order.
#pragma once

#include "customgui/model/ZeCustomGUIItem.h"
#include "graphics/ZeAlphaMask.h"

#include <cstdint>

/// The "Analyzer" item: a spectrum display fed from one of the plug-in's feedback channels. Its keys
/// go with the identity only (the project file), for every group.
class ZeCustomGUIAnalyzerItem : public ZeCustomGUIItem
{
public:
    ZeCustomGUIAnalyzerItem();
    bool HasTarget() const override { return false; }
    /// A style project never styles it: its look is the display's own.
    bool MatchesStyleItem(ZeXMLElement& element) override
    {
        (void)element;
        return false;
    }
    void Store(ZeStoreContext& context, bool withIdentity, int32_t group) override;
    void CreateSettingsPanel(ZeControl& window) override;
    void Paint(ZeDrawer& drawer, const ZeRect& guiRect, double scale) override;
    ZeXMLElement* Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                         const ZeString& imageFolder) override;

    int32_t source = 1;
    /// An analyzer device's settings, pasted as text.
    ZeString analyzerSettings;
};

/// The "Image" item: a picture with an alpha mask and a colour adjustment, drawn into the background
/// or exported as a control. Group 2 holds its colour adjustment.
class ZeCustomGUIImageItem : public ZeCustomGUIItem
{
public:
    ZeCustomGUIImageItem();
    /// A picture drawn into the background has nothing to control.
    bool HasTarget() const override { return !renderToBackground; }
    bool TakesStyle() const override { return false; }
    void Store(ZeStoreContext& context, bool withIdentity, int32_t group) override;
    /// The "Main" panel (image buttons, opacity, blend mode, colour adjustment), the "Mask" panel
    /// and the drop shadow panel.
    void CreateEditor(ZeControl& window) override;
    /// Turns the image a quarter counter-clockwise (new (x, y) = old (width - 1 - y, x)) or
    /// clockwise; the item takes the turned image's size. Raises the change event; an empty image is
    /// left alone and nothing is raised.
    void RotateImageLeft();
    void RotateImageRight();
    /// Mirrors the image left to right, or top to bottom; raises the change event (nothing for an
    /// empty image).
    void MirrorImageHorizontally();
    void MirrorImageVertically();
    /// Resamples the image (quality 2) to the item's width and height; raises the change event.
    /// Nothing for an empty image or item.
    void ResampleImageToItemSize();
    /// Lets the user pick an image ("Load mask") and makes the mask its alpha channel; a cancelled
    /// or failed pick leaves the mask as it was and raises nothing.
    void AskMaskFile();
    /// The mask becomes the image's size and its alpha bytes; raises the change event.
    void SetMaskFromAlpha(const ZeBitmap& source);
    /// Frees the mask and raises the change event, also when it was empty.
    void ClearMask();
    /// Every mask byte v becomes 255 - v (an empty mask stays empty); raises the change event.
    void InvertMask();
    void CreateFlagSwitches(ZeControl& window) override;
    void Paint(ZeDrawer& drawer, const ZeRect& guiRect, double scale) override;
    ZeXMLElement* Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                         const ZeString& imageFolder) override;
    void InvertColors() override;
    /// Builds the working image (the picture stretched to the variant's rectangle at Depth, masked
    /// and colour-adjusted) and copies it into the background when RenderToBackground is on.
    void RenderToBackground(ZeBitmap& target, int32_t sizeIndex) override;
    /// Runs a modal file selection ("Load stock image" in the stock images folder, or "Load
    /// image") on the open item settings window or else the project, loading each file passed over
    /// at once and the chosen one on OK.
    void AskImageFile(bool stock);
    /// Loads the file into the image; with ChangeSizeWhenLoading the item takes its size (at most
    /// the project's background size). A file that does not load shows "Error loading file
    /// \"{0}\"." and leaves the image as the load left it. Raises the change event either way.
    void LoadImageFile(const ZeString& path);

    bool changeSizeWhenLoading = true;
    /// The picture as last rendered, and its rectangle.
    ZeBitmap rendered;
    ZeRect renderedRect;
    double depth = 1.0;
    int32_t op = 1;
    ZeBitmap image;
    ZeAlphaMask mask;
    /// A new item's colour adjustment box starts collapsed; a stored item without the key loads open.
    bool colorizeCollapsed = true;
    ZeColorAdjustment colorAdjustment;

protected:
    /// The item takes the picture's size; raises the change event.
    void TakeImageSize();
    /// The picture's shape in black.
    void PaintSilhouette(ZeBitmap& target, const ZeRect& rect) override;
};

/// The "Meter" item: a level meter. Its keys go with every group.
class ZeCustomGUIMeterItem : public ZeCustomGUIItem
{
public:
    ZeCustomGUIMeterItem();
    void Store(ZeStoreContext& context, bool withIdentity, int32_t group) override;
    void CreateSettingsPanel(ZeControl& window) override;
    ZeXMLElement* Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                         const ZeString& imageFolder) override;

    /// With a target: a bar of the shown value in Color1, in Color2 past the colour change (from
    /// the value up to full for the "Meter down" editor modes).
    void Paint(ZeDrawer& drawer, const ZeRect& guiRect, double scale) override;

    ZeColor color1 = ZeColor::FromRGBA(128, 128, 128, 255);
    ZeColor color2 = ZeColor::FromRGBA(255, 0, 0, 255);
    int32_t lineSize = 4;
};

/// The "Needle" item: a needle display turning about a centre. Its keys go with every group.
class ZeCustomGUINeedleItem : public ZeCustomGUIItem
{
public:
    ZeCustomGUINeedleItem();
    void Store(ZeStoreContext& context, bool withIdentity, int32_t group) override;
    void CreateSettingsPanel(ZeControl& window) override;
    void Paint(ZeDrawer& drawer, const ZeRect& guiRect, double scale) override;
    ZeXMLElement* Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                         const ZeString& imageFolder) override;

    ZeColor color = ZeColor::FromRGBA(0, 0, 0, 255);
    int32_t lineSize = 8;
    /// Fractions of the item's width and height from its top-left corner.
    double centerX = 0.5;
    double centerY = 1.1;
    double minX = 0.1;
    double minY = 0.25;
    double maxX = 0.9;
    double maxY = 0.25;
};

/// The "Tuner" item: a tuner display fed from a feedback channel. Its keys go with the identity
/// only, for every group.
class ZeCustomGUITunerItem : public ZeCustomGUIItem
{
public:
    ZeCustomGUITunerItem();
    bool HasTarget() const override { return false; }
    /// A style project never styles it: its look is the display's own.
    bool MatchesStyleItem(ZeXMLElement& element) override
    {
        (void)element;
        return false;
    }
    void Store(ZeStoreContext& context, bool withIdentity, int32_t group) override;
    void CreateSettingsPanel(ZeControl& window) override;
    void CreateFlagSwitches(ZeControl& window) override;
    void Paint(ZeDrawer& drawer, const ZeRect& guiRect, double scale) override;
    ZeXMLElement* Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                         const ZeString& imageFolder) override;

    int32_t source = 1;
    bool polytuner = true;
    /// MIDI note numbers separated by ","; empty: the standard guitar strings.
    ZeString notes;
};

/// The "Order" item: the entries of its target as a row (or column) of rounded boxes. Its keys go
/// with every group.
class ZeCustomGUIOrderItem : public ZeCustomGUIItem
{
public:
    ZeCustomGUIOrderItem();
    void Store(ZeStoreContext& context, bool withIdentity, int32_t group) override;
    /// The "Font" panel: line and case switches, opacity, text role, colour, alignment and shift of
    /// the entry texts. The text role and alignment are clamped into their ranges first.
    void CreateEditor(ZeControl& window) override;
    void CreateSettingsPanel(ZeControl& window) override;
    void CreateFlagSwitches(ZeControl& window) override;
    /// "ItemsText" becomes the target's entry texts (GetEntryTexts), then the base notice.
    bool OnTargetAttached(ZeMultiParameter& multiParameter) override;
    /// The entries an order control of the multiparameter shows: its "Info" up to the first "<",
    /// split at ";", each part without what follows its "#" (colour) and its "*" (enable
    /// parameter), joined again by ";". Empty for an empty "Info".
    static ZeString GetEntryTexts(const ZeMultiParameter& multiParameter);
    ZeXMLElement* Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                         const ZeString& imageFolder) override;
    /// Two to twelve rounded boxes of the entry texts on their colours, the shown value's entry
    /// with the selected opacity.
    void Paint(ZeDrawer& drawer, const ZeRect& guiRect, double scale) override;

    ZeString itemsText;
    ZeString itemsColors;
    ZeString itemsEnables;
    bool vertical = false;
    bool upperCase = false;
    bool spaceIsNewline = false;
    int32_t round = 0;
    double bgAlpha = 0.6;
    double bgAlphaSelected = 0.6;
    double textDepth = 1.0;
    int32_t textFont = 5;
    int32_t textShiftX = 0;
    int32_t textShiftY = 0;
    ZeColor textColor = ZeColor::FromRGBA(255, 255, 255, 255);
    int32_t textLayout = 1;
    /// The current preset of the editor's "Font" panel (shared with the Units item's); not stored.
    ZeCurrentPreset fontPreset;
};
