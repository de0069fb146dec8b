// ZeCustomGUIPanelItem and ZeCustomGUITextItem: the decorating panel and the text item, with their
// stored settings.
#pragma once

#include "customgui/model/ZeCustomGUIItem.h"
#include "templates/ZeTextTransform.h"

#include <cstdint>

struct ZeControlEventArgs;

/// The "Panel" item: a rectangle of the background with round corners, a blurred copy of the
/// background, a brightness and colour adjustment, a colour or gradient fill, a border and a display
/// template image. Groups: 2 colour adjustment, 5 template, 11 blur, 12 fill, 13 adjustment,
/// 14 border.
class ZeCustomGUIPanelItem : public ZeCustomGUIItem
{
public:
    ZeCustomGUIPanelItem();
    ~ZeCustomGUIPanelItem() override;
    bool HasTarget() const override { return false; }

    void Store(ZeStoreContext& context, bool withIdentity, int32_t group) override;
    bool GetTemplateSlot(ZeTemplateCollection*& collection, int32_t*& index) override;
    /// One collapsible section per layer (blur, adjustment, colour overlay, border, template with
    /// its colour adjustment), then the drop shadow panel.
    void CreateEditor(ZeControl& window) override;
    void ReleaseSettingsControls() override { templateList = nullptr; }
    /// The template list's change handler: the list's selected index becomes the template index,
    /// then the change event is raised when it moved.
    void OnTemplatePicked(ZeControlEventArgs& args);
    void CreateSettingsPanel(ZeControl& window) override;
    void Scale(double factor) override;
    void InvertColors() override;
    /// Composes the panel over the background: template image, blurred background, adjustment,
    /// fill, rounded corners and border.
    void RenderToBackground(ZeBitmap& target, int32_t sizeIndex) override;

    int32_t round = 0;
    int32_t shiftX = 0;
    int32_t shiftY = 0;
    int32_t compressX = 0;
    int32_t compressY = 0;
    bool enableBlur = true;
    bool blurCollapsed = false;
    double blurAmount = 1.0;
    int32_t blurOp = 1;
    bool enableAdjustment = true;
    bool adjustmentCollapsed = false;
    double brightness = -0.1;
    double contrast = 0.9;
    double hue = 0.0;
    double saturation = 0.0;
    bool enableFill = false;
    bool enableGradient = false;
    bool fillCollapsed = true;
    double fillDepth = 0.2;
    ZeColor fillColor1 = ZeColor::FromRGBA(255, 255, 255, 255);
    ZeColor fillColor2 = ZeColor::FromRGBA(0, 0, 0, 255);
    int32_t fillOp = 1;
    int32_t gradientType = 2;
    bool enableBorder = true;
    bool borderCollapsed = false;
    double borderDepth = 0.5;
    ZeColor borderColor = ZeColor::FromRGBA(0, 0, 0, 255);
    int32_t borderOp = 1;
    int32_t borderWidth = 4;
    bool enableTemplate = false;
    bool templateCollapsed = false;
    ZeString templateName;
    int32_t templateIndex = 0;
    double resize = 1.0;
    double templateDepth = 1.0;
    bool colorizeCollapsed = true;
    ZeColorAdjustment colorAdjustment;
    ZeCurrentPreset blurPreset;
    ZeCurrentPreset adjustmentPreset;
    ZeCurrentPreset fillPreset;
    ZeCurrentPreset borderPreset;
    /// The display template as last read: its index (-1 none yet), corner and image.
    int32_t loadedTemplateIndex = -1;
    ZePoint templateCorner;
    ZeBitmap templateImage;
    /// The template list of the open item settings window (owned by that window), or null.
    ZeListBox* templateList = nullptr;
};

/// The "Text" item: a text in one of the project's text roles with an optional box, outer glow and
/// outline. Groups: 4 main, 15 background box, 16 outer glow, 17 outline.
class ZeCustomGUITextItem : public ZeCustomGUIItem
{
public:
    ZeCustomGUITextItem();
    ~ZeCustomGUITextItem() override;
    /// A text that stays live (not in the background, or controlling where it can) has a target.
    bool HasTarget() const override { return !renderToBackground || controlIfPossible; }
    /// An empty text shows the target's name, which the edited name may have changed.
    void AfterEdit() override
    {
        if (text.IsEmpty())
            NotifyChanged();
    }

    void Store(ZeStoreContext& context, bool withIdentity, int32_t group) override;
    void CreateSettingsPanel(ZeControl& window) override;
    void CreateFlagSwitches(ZeControl& window) override;
    void Scale(double factor) override;
    void InvertColors() override;
    /// Compares the element's "Font" role (2 when missing) with the item's.
    bool MatchesStyleItem(ZeXMLElement& element) override;
    /// The four layer panels ("Background", "Main", "Outer glow", "Outline") and the multi-line
    /// edit of the text, which fills the rest of the window. The blend modes are clamped first.
    void CreateEditor(ZeControl& window) override;
    /// A live text control, or the rendered text as an image control, and a "set" control when
    /// the item has a value to set.
    ZeXMLElement* Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                         const ZeString& imageFolder) override;
    /// Decides whether the text stays live (drawn by the exported control); otherwise draws its box,
    /// glow, outline and text into the background or into the text layer.
    void RenderToBackground(ZeBitmap& target, int32_t sizeIndex) override;
    /// The live text in its style, or the rendered text layer.
    void Paint(ZeDrawer& drawer, const ZeRect& guiRect, double scale) override;
    /// The text as shown: Text, or Name when it is empty, through the text transform.
    ZeString GetShownText() const;

    /// Only its space-is-newline and upper-case flags are stored ("SpaceIsNewline", "UpperCase").
    ZeTextTransform textTransform;
    bool textCollapsed = true;
    ZeString text;
    /// Edited in the settings panel and used by the export; not stored.
    ZeString valueToSet;
    int32_t layout = 1;
    int32_t font = 2;
    bool controlIfPossible = true;
    bool backgroundEnabled = false;
    bool backgroundCollapsed = true;
    double backgroundDepth = 0.2;
    ZeColor backgroundColor = ZeColor::FromRGBA(0, 0, 0, 255);
    int32_t backgroundOp = 1;
    double depth = 1.0;
    ZeColor color = ZeColor::FromRGBA(255, 255, 255, 255);
    int32_t op = 1;
    bool glowEnabled = false;
    bool glowCollapsed = true;
    double glowDepth = 0.5;
    int32_t glowSize = 16;
    ZeColor glowColor = ZeColor::FromRGBA(255, 255, 255, 255);
    int32_t glowOp = 1;
    bool outlineEnabled = false;
    bool outlineCollapsed = true;
    double outlineDepth = 1.0;
    int32_t outlineSize = 3;
    ZeColor outlineColor = ZeColor::FromRGBA(0, 0, 0, 255);
    int32_t outlineOp = 1;
    ZeCurrentPreset backgroundPreset;
    ZeCurrentPreset mainPreset;
    ZeCurrentPreset outerGlowPreset;
    ZeCurrentPreset outlinePreset;
    /// Set by the last render when the text is left to the exported control.
    bool live = false;
    /// The rendered text when it does not go into the background, and its rectangle.
    ZeBitmap textLayer;
    ZeRect textLayerRect;
};
