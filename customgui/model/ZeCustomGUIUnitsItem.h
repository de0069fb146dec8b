// ZeCustomGUIUnitsItem and ZeCustomGUIMenuItem: the value text display and the option menu built on
// it, with their stored settings.
#pragma once

#include "customgui/model/ZeCustomGUIItem.h"
#include "templates/ZeTextTransform.h"

#include <cstdint>

class ZeListBoxItem;

namespace ze::detail
{
struct ZeValueImageList;
}

/// The "Units" item: the target's value as text, with a highlight and a display template behind it.
/// Groups: 2 colour adjustment, 4 font, 5 template, 7 highlight; "PresetFont" goes with every group.
class ZeCustomGUIUnitsItem : public ZeCustomGUIItem
{
public:
    ZeCustomGUIUnitsItem();
    ~ZeCustomGUIUnitsItem() override;

    void Store(ZeStoreContext& context, bool withIdentity, int32_t group) override;
    bool GetTemplateSlot(ZeTemplateCollection*& collection, int32_t*& index) override;
    void CreateFlagSwitches(ZeControl& window) override;
    /// The Units editor: the "Font" and "Highlight" panels, the template list (with template support
    /// only) and the shadow panel, each in a top row of its own.
    void CreateEditor(ZeControl& window) override;
    void ReleaseSettingsControls() override;
    void Scale(double factor) override;
    void InvertColors() override;
    /// The "units" control (the Menu writer goes on with it); size index 1 only.
    ZeXMLElement* Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                         const ZeString& imageFolder) override;
    /// The display template (read again when its index changed; throws "Requested template does
    /// not exist." for an index outside the collection), the value highlight and the value text.
    void Paint(ZeDrawer& drawer, const ZeRect& guiRect, double scale) override;
    /// The target's value text (or "Select target") in the text style, colour and layout.
    void PaintValueText(ZeDrawer& drawer, const ZeRect& guiRect, double scale);

    ZeTextTransform textTransform;
    /// Set for Units, clear for Menu: the display template keys exist.
    bool templateSupport = true;
    bool isStatic = false;
    double textDepth = 1.0;
    int32_t textFont = 5;
    int32_t textShiftX = 0;
    int32_t textShiftY = 0;
    ZeColor textColor = ZeColor::FromRGBA(255, 255, 255, 255);
    int32_t textLayout = 1;
    bool enableHighlight = true;
    bool highlightCollapsed = false;
    double highlightDepth = 0.2;
    ZeColor highlightColor = ZeColor::FromRGBA(255, 255, 255, 0);
    int32_t highlightBorderX = 0;
    int32_t highlightBorderY = 0;
    bool enableTemplate = true;
    bool templateCollapsed = false;
    ZeString templateName;
    int32_t templateIndex = 0;
    double resize = 1.0;
    double templateDepth = 1.0;
    bool colorizeCollapsed = true;
    ZeColorAdjustment colorAdjustment;
    ZeCurrentPreset fontPreset;
    /// The current preset of the highlight panel (not stored).
    ZeCurrentPreset highlightPreset;
    /// The display template list of the open item settings window, or null.
    ZeListBox* templateList = nullptr;

    /// Read from the display template: corners of the image and of the highlight, the highlight's
    /// offset and roundness, and the template image.
    ZePoint displayCorner;
    ZePoint highlightCorner;
    ZePoint highlightOffset;
    int32_t highlightRound = 0;
    ZeBitmap displayImage;
    /// The template index the values above were read for (-1: none yet).
    int32_t displayLoadedIndex = -1;

protected:
    ZeCustomGUIUnitsItem(const char* type, bool withTemplate);
    /// The display template list captioned "Template" on parent, with "To all" (group 5) and its
    /// "Depth" and "Resize" strip; picking a template stores its index.
    ZeListBox* CreateTemplatePanel(ZeControl& parent);

private:
    void PickTemplate(int32_t index);
};

/// The "Menu" item: the current option as text, a popup or click switching, arrows and value
/// images. Groups beside those of Units: 5 corner, 10 arrows.
class ZeCustomGUIMenuItem : public ZeCustomGUIUnitsItem
{
public:
    ZeCustomGUIMenuItem();
    ~ZeCustomGUIMenuItem() override;

    void Store(ZeStoreContext& context, bool withIdentity, int32_t group) override;
    void CreateFlagSwitches(ZeControl& window) override;
    /// The Units editor without its template list, then the face tabs, the colour adjustment, the
    /// "Arrows" panel and the "Value images" panel.
    void CreateEditor(ZeControl& window) override;
    void ReleaseSettingsControls() override;
    void InvertColors() override;
    /// The Units control turned into a "menu" (or a value-image "switch").
    ZeXMLElement* Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                         const ZeString& imageFolder) override;

    bool clickSwitch = false;
    int32_t custom = 0;
    bool hideCategory = false;
    ZeBitmap image;
    int32_t cornerX = 0;
    int32_t cornerY = 0;
    ZeCurrentPreset arrowsPreset;
    bool showArrows = true;
    bool arrowsCollapsed = true;
    bool invertArrowColors = false;
    double arrowSize = 0.3;
    double arrowWidening = 1.0;
    double arrowDistance = 0.0;
    int32_t arrowWidth = 0;
    ZeColor arrowColor = ZeColor::FromRGBA(0, 0, 0, 255);
    ZeColor arrowFillColor = ZeColor::FromRGBA(0, 0, 0, 255);
    bool enableValueImages = false;
    bool valueImagesIncludeText = false;
    bool valueImagesCollapsed = true;
    /// The value images and their names, in option order (owned).
    ZeArray<ZeBitmap*> valueImages;
    ZeArray<ZeListBoxItem*> valueImageNames;
    /// The value images' list of the open item settings window, or null.
    ZeListBox* valueImageList = nullptr;

    /// Reads the display template in template mode when its index changed (throws "Requested
    /// template does not exist." for an index outside the installed collection), then finishes.
    void RenderToBackground(ZeBitmap& target, int32_t sizeIndex) override;
    /// The last render step for a size variant: the value strip, one frame of the item's size for
    /// the variant per value image (one without any), each with the face, its value image and the
    /// arrows; keeps the arrows' colours and geometry of the first frame.
    void RenderImages(int32_t sizeIndex);
    /// The value strip's frame for the shown value, then the value text unless value images show.
    void Paint(ZeDrawer& drawer, const ZeRect& guiRect, double scale) override;
    ZeBitmap valueStrip;
    /// The arrows as the render step leaves them (GUI pixels of the design size).
    ZeColor effectiveArrowColor;
    ZeColor effectiveArrowFillColor;
    int32_t arrowX = 0;
    int32_t arrowPixelWidth = 0;
    int32_t arrowPixelHeight = 0;
    /// The width the arrows take (arrow x + arrow width + 4); the stored "ArrowWidth" is left as
    /// the user set it, so that rendering never changes the saved project.
    int32_t arrowsWidth = 0;
    /// Read from the display template: the corner of the content inside the image, and the image.
    ZePoint contentCorner;
    ZeBitmap templateImage;

private:
    ze::detail::ZeValueImageList GetValueImageList() noexcept;

    int32_t m_loadedIndex = -1;
};
