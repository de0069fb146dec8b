// ZeCustomGUIXYPadItem: the two-dimensional pad item, its stored settings and its template images.
#pragma once

#include "customgui/design/ZeCustomGUIItem.h"

#include <cstdint>

/// The "XYPad" item: a locator that drives two targets (X the first, Y the second), drawn from an
/// XY pad template and a display template or two own images. Groups: 2 locator colour adjustment,
/// 3 background colour adjustment, 5 images and templates.
class ZeCustomGUIXYPadItem : public ZeCustomGUIItem
{
public:
    ZeCustomGUIXYPadItem();
    ~ZeCustomGUIXYPadItem() override;

    void Store(ZeStoreContext& context, bool withIdentity, int32_t group) override;
    void CreateSettingsPanel(ZeControl& window) override;
    void CreateFlagSwitches(ZeControl& window) override;
    void Scale(double factor) override;
    void InvertColors() override;
    /// The "xypad" control with its templates or its own images (saved for size index 1).
    ZeXMLElement* Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                         const ZeString& imageFolder) override;

    /// Brings the locator and background images up to date with the templates (or own images) and
    /// the colour adjustments; loads nothing when none changed. Throws "Requested template does not
    /// exist." for a template index outside its collection.
    void UpdateImages();
    /// The background colour and image, and the handle at the two preview values (Y up).
    void Paint(ZeDrawer& drawer, const ZeRect& guiRect, double scale) override;

    /// The working locator and background images.
    ZeBitmap workingImage;
    ZeBitmap workingBackground;
    /// The display template's "corner".
    int32_t backgroundCornerX = 0;
    int32_t backgroundCornerY = 0;
    int32_t borderX = 0;
    int32_t borderY = 0;
    double resize = 0.3;
    double resizeBg = 1.0;
    double templateDepth = 1.0;
    double templateDepthBg = 1.0;
    bool colorizeCollapsed = true;
    bool colorizeBgCollapsed = true;
    ZeColorAdjustment colorAdjustment;
    ZeColorAdjustment backgroundColorAdjustment;
    int32_t custom = 0;
    ZeColor colorBg = ZeColor::FromRGBA(255, 0, 0, 0);
    ZeColor colorLines = ZeColor::FromRGBA(0, 0, 0, 0);
    bool coloredLines = true;
    bool paintLines = true;
    ZeString templateName;
    ZeString backgroundTemplateName;
    int32_t templateIndex = 0;
    int32_t backgroundTemplateIndex = 0;
    /// The own locator and background images.
    ZeBitmap image;
    ZeBitmap imageBg;
    ZeCurrentPreset colorizeBgPreset;
    bool reloadImages = true;

private:
    int32_t m_loadedIndex = -1;
    int32_t m_loadedBackgroundIndex = -1;
    ZeColorAdjustment m_appliedAdjustment;
    ZeColorAdjustment m_appliedBackgroundAdjustment;
};
