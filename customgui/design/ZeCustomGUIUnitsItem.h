// ZeCustomGUIUnitsItem and ZeCustomGUIMenuItem: the value text display and the option menu built on
// it, with their stored settings.
#pragma once

#include "customgui/design/ZeCustomGUIItem.h"
#include "templates/ZeTextTransform.h"

#include <cstdint>

class ZeListBoxItem;

/// The "Units" item: the target's value as text, with a highlight and a display template behind it.
/// Groups: 2 colour adjustment, 4 font, 5 template, 7 highlight; "PresetFont" goes with every group.
class ZeCustomGUIUnitsItem : public ZeCustomGUIItem
{
public:
    ZeCustomGUIUnitsItem();
    ~ZeCustomGUIUnitsItem() override;

    void Store(ZeStoreContext& context, bool withIdentity, int32_t group) override;
    void Scale(double factor) override;
    void InvertColors() override;
    /// The "units" control (the Menu writer goes on with it); size index 1 only.
    ZeXMLElement* Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                         const ZeString& imageFolder) override;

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

protected:
    ZeCustomGUIUnitsItem(const char* type, bool withTemplate);
};

/// The "Menu" item: the current option as text, a popup or click switching, arrows and value
/// images. Groups beside those of Units: 5 corner, 10 arrows.
class ZeCustomGUIMenuItem : public ZeCustomGUIUnitsItem
{
public:
    ZeCustomGUIMenuItem();
    ~ZeCustomGUIMenuItem() override;

    void Store(ZeStoreContext& context, bool withIdentity, int32_t group) override;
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
};
