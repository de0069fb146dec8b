// ZeCustomGUIButtonItem and ZeCustomGUISelectorItem: the two-state button item and the row of
// buttons built on it, with their stored settings.
#pragma once

#include "customgui/model/ZeCustomGUIItem.h"
#include "templates/ZeTextTransform.h"

#include <cstdint>

class ZeLayout;
class ZeListBoxItem;

namespace ze::detail
{
struct ZeValueImageList;
}

/// The "Button" item: two states drawn from a button template or two images of its own, with an
/// optional text and round rectangle. Groups: 2 colour adjustment, 4 text, 5 images, 9 rectangle.
class ZeCustomGUIButtonItem : public ZeCustomGUIItem
{
public:
    ZeCustomGUIButtonItem();
    ~ZeCustomGUIButtonItem() override;

    void Store(ZeStoreContext& context, bool withIdentity, int32_t group) override;
    bool GetTemplateSlot(ZeTemplateCollection*& collection, int32_t*& index) override;
    void CreateSettingsPanel(ZeControl& window) override;
    void CreateFlagSwitches(ZeControl& window) override;
    /// The Button editor: the "Templates" and "Custom" tabs, the colour adjustment, "Text",
    /// "Rectangle" and shadow panels (the Selector's without the button-only controls).
    void CreateEditor(ZeControl& window) override;
    void ReleaseSettingsControls() override;
    void Scale(double factor) override;
    /// With KeepRatio and a state-0 image of non-zero size (the own image in custom mode, the
    /// template's otherwise): the height becomes image height x width / image width (integer
    /// division); otherwise nothing changes.
    void ApplyImageAspect() override;
    void InvertColors() override;
    /// Compares the element's "Lock" (as an integer, 0 when missing) with the lock flag.
    bool MatchesStyleItem(ZeXMLElement& element) override;
    /// A switch, modulation, lock or note button control, drawn by the run time or from the
    /// rendered strip of the size variant (saved for every size).
    ZeXMLElement* Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                         const ZeString& imageFolder) override;
    /// Whether the run time draws the button itself (no picture is exported).
    virtual bool IsDrawn() const;
    /// State image s (0 or 1): the template's in template mode, the item's own otherwise.
    const ZeBitmap& GetStateImage(int32_t state) const noexcept;

    /// Reads the button template when its index or the colour adjustment changed (throws
    /// "Requested template does not exist." for an index outside the collection), takes the size
    /// from the image when marked to, then finishes the rendering.
    void RenderToBackground(ZeBitmap& target, int32_t sizeIndex) override;
    /// The last render step for a size variant (1 the full size): decides whether the item stays
    /// live (exported as a control the run time draws from its parts) and, when not, builds the
    /// rendered strip, one frame per state (Button) or per selected entry (Selector), of the
    /// item's size for the variant.
    virtual void RenderImages(int32_t sizeIndex);
    /// The rendered strip's frame for the shown value, or the live look: state image, rectangle
    /// and text.
    void Paint(ZeDrawer& drawer, const ZeRect& guiRect, double scale) override;
    /// The frames of the rendered strip (2 for the Button, one per entry for the Selector), the
    /// strip itself (frames stacked, of the item's size for the rendered variant) and the live flag.
    int32_t frameCount = 2;
    ZeBitmap strip;
    bool live = false;
    /// Marked when a new template or image was chosen: the next render takes the size from state
    /// image 0.
    bool sizeFromImage = false;
    /// The template's state images, as read for the template index and adjustment below.
    ZeBitmap templateImages[2];

    /// Set for the Button, clear for the Selector: the button-only settings exist.
    bool buttonOnly = true;

    int32_t custom = 0;
    int32_t corner = 0;
    bool isStatic = false;
    bool lock = false;
    ZeString lockSet;
    int32_t generateNote = -1;
    double alpha0 = 1.0;
    double alpha1 = 1.0;
    double minClickAlpha = 0.0;
    bool controlIfPossible = true;
    bool modulationButton = false;
    ZeTextTransform textTransform;
    bool autoDefaultSize = false;

    bool colorizeCollapsed = true;
    ZeColorAdjustment colorAdjustment;

    ZeCurrentPreset textPreset;
    bool showText = true;
    bool textCollapsed = false;
    bool enableTextColorPressed = false;
    bool enableTextPressed = false;
    ZeString textPressed;
    double textDepth = 1.0;
    int32_t textFont = 2;
    int32_t textShiftX = 0;
    int32_t textShiftY = 0;
    ZeColor textColor = ZeColor::FromRGBA(255, 255, 255, 255);
    ZeColor textColorPressed = ZeColor::FromRGBA(255, 255, 255, 255);
    int32_t textOp = 1;
    int32_t textOpPressed = 1;

    ZeCurrentPreset rectPreset;
    bool rectEnable = false;
    bool rectCollapsed = true;
    ZeColor rectColor0 = ZeColor::FromRGBA(0, 0, 0, 255);
    ZeColor rectColor1 = ZeColor::FromRGBA(128, 0, 0, 255);
    double rectFilled0 = 1.0;
    double rectFilled1 = 1.0;
    int32_t rectRound = 0;

    ZeBitmap images[2];
    bool templateEnable = true;
    ZeString templateName;
    bool keepRatio = false;
    double resize = 1.0;
    double templateDepth = 1.0;
    /// Position of the template in the button collection (0 when not found).
    int32_t templateIndex = 0;
    /// The template list of the open item settings window (a control of that window), or null.
    ZeListBox* templateList = nullptr;

protected:
    ZeCustomGUIButtonItem(const char* type, int32_t defaultWidth, int32_t defaultHeight);
    /// The face at state (or selected entry) k painted into r at the scale.
    virtual void PaintFace(ZeDrawer& drawer, const ZeRect& r, double scale, int32_t k);

private:
    void PickTemplate(int32_t index);
    void CreateTextPanel(ZeControl& window, ZeLayout& column);
    void CreateRectanglePanel(ZeControl& window, ZeLayout& column);

    int32_t m_loadedIndex = -1;
    ZeColorAdjustment m_appliedAdjustment;
};

/// The "Selector" item: buttons in a row or column of which one is selected, with option texts and
/// optional value images. Its own keys are stored with group 0 only; the value images with the
/// identity as well.
class ZeCustomGUISelectorItem : public ZeCustomGUIButtonItem
{
public:
    ZeCustomGUISelectorItem();
    ~ZeCustomGUISelectorItem() override;

    void Store(ZeStoreContext& context, bool withIdentity, int32_t group) override;
    void CreateSettingsPanel(ZeControl& window) override;
    void CreateFlagSwitches(ZeControl& window) override;
    /// The Button editor, then the "Value images" panel.
    void CreateEditor(ZeControl& window) override;
    void ReleaseSettingsControls() override;
    void Scale(double factor) override;
    void InvertColors() override;
    /// The Button's control with the selector's count, click switch, spacing and direction.
    ZeXMLElement* Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                         const ZeString& imageFolder) override;

    ZeString itemsText;
    int32_t spacing = 0;
    int32_t contentBorder = 0;
    bool vertical = false;
    bool clickSwitch = false;
    double nonSelectedAlpha = 1.0;
    bool enableValueImages = false;
    bool valueImagesCollapsed = true;
    /// The value images and their names, one entry per image, in option order (owned).
    ZeArray<ZeBitmap*> valueImages;
    ZeArray<ZeListBoxItem*> valueImageNames;
    bool valueImagesColorizeCollapsed = true;
    ZeColorAdjustment valueImagesColorAdjustment;
    double valueImagesResizeX = 1.0;
    double valueImagesResizeY = 1.0;
    /// The value images' list of the open item settings window, or null.
    ZeListBox* valueImageList = nullptr;

    /// Deletes the value images and their names.
    void ClearValueImages() noexcept;

    /// The entry texts: "ItemsText" split at ';', else one number per bank of a banks-mode target.
    ZeArray<ZeString> GetEntries();
    /// The texts of the states, transformed: one empty text per value image (at least one) when
    /// they are on, else the entries, else "1" and "2".
    ZeArray<ZeString> GetStateTexts();
    /// Value images always need the rendered strip.
    bool IsDrawn() const override;
    void RenderImages(int32_t sizeIndex) override;
    void Paint(ZeDrawer& drawer, const ZeRect& guiRect, double scale) override;

protected:
    /// The row of entries with entry k selected.
    void PaintFace(ZeDrawer& drawer, const ZeRect& r, double scale, int32_t k) override;

private:
    ze::detail::ZeValueImageList GetValueImageList() noexcept;
};

namespace ze::detail
{
/// The value images of a Selector or Menu as their editor works on them: the images and their name
/// rows (both owned by the item, of equal length) and the item's pointer to the open list control.
struct ZeValueImageList
{
    ZeArray<ZeBitmap*>& images;
    ZeArray<ZeListBoxItem*>& names;
    ZeListBox*& control;
};
/// The handlers of the value images' "Add", "Delete" and "Replace" buttons. Add appends an image
/// picked by the user ("Load value image"), named after its file without folder and extension;
/// Delete removes the selected entry; Replace puts a picked image and its name at the selected
/// entry. Each raises the item's change event at once and refreshes the list when it changed
/// something; nothing happens without a selection (Delete, Replace) or when the pick is cancelled.
void AddValueImage(ZeCustomGUIItem& item, ZeValueImageList list);
void DeleteValueImage(ZeCustomGUIItem& item, ZeValueImageList list);
void ReplaceValueImage(ZeCustomGUIItem& item, ZeValueImageList list);
/// What the value image handlers use to pick and load an image file (owner, image, chosen path out);
/// SelectAndLoadImage when null. Tests put their own here.
extern bool (*g_pickValueImage)(ZeControl* owner, ZeBitmap& image, ZeString& path);
/// The "Value images" list panel on the item's rows, added to column, with its "Enable" caption
/// button; the window owns it.
ZeListBox* CreateValueImagesPanel(ZeCustomGUIItem& item, ZeControl& window, ZeLayout& column, ZeValueImageList list,
                                  bool& enabled, bool& collapsed, const char* help);
/// "Add", "Delete" and "Replace" in the strip's last layout.
void AddValueImageButtons(ZeCustomGUIItem& item, ZeControl& strip, ZeValueImageList list);

/// Loads or saves the "valueimage" sub-elements of a Selector or Menu: loading empties both lists
/// and, when enabled, reads each sub-element's required "name" and its picture (a picture that
/// fails to decode is logged and skipped over); saving appends one new sub-element per image.
void StoreValueImages(ZeStoreContext& context, bool enabled, ZeArray<ZeBitmap*>& images,
                      ZeArray<ZeListBoxItem*>& names);
void ClearValueImages(ZeArray<ZeBitmap*>& images, ZeArray<ZeListBoxItem*>& names) noexcept;
} // namespace ze::detail
