// ZeCustomGUIXYPadItem: the two-dimensional pad item, its stored settings and its template images.
#pragma once

#include "customgui/model/ZeCustomGUIItem.h"

#include <cstdint>

struct ZeControlEventArgs;

/// The "XYPad" item: a locator that drives two targets (X the first, Y the second), drawn from an
/// XY pad template and a display template or two own images. Groups: 2 locator colour adjustment,
/// 3 background colour adjustment, 5 images and templates.
class ZeCustomGUIXYPadItem : public ZeCustomGUIItem
{
public:
    ZeCustomGUIXYPadItem();
    ~ZeCustomGUIXYPadItem() override;

    void Store(ZeStoreContext& context, bool withIdentity, int32_t group) override;
    bool GetTemplateSlot(ZeTemplateCollection*& collection, int32_t*& index) override;
    /// The template and own-image pages, the locator's and the background's colour adjustment
    /// panels and the drop shadow panel.
    void CreateEditor(ZeControl& window) override;
    void ReleaseSettingsControls() override
    {
        templateList = nullptr;
        backgroundTemplateList = nullptr;
    }
    /// The locator template list's change handler: its selected index becomes the locator template
    /// index (the list raises the change event itself).
    void OnLocatorTemplatePicked(ZeControlEventArgs& args);
    /// The background template list's change handler: the first border value becomes -1 (the
    /// template's own corner), then the selected index becomes the background template index.
    void OnBackgroundTemplatePicked(ZeControlEventArgs& args);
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
    /// The two template lists of the open item settings window (owned by that window), or null.
    ZeListBox* templateList = nullptr;
    ZeListBox* backgroundTemplateList = nullptr;

private:
    int32_t m_loadedIndex = -1;
    int32_t m_loadedBackgroundIndex = -1;
    ZeColorAdjustment m_appliedAdjustment;
    ZeColorAdjustment m_appliedBackgroundAdjustment;
};
