// ZeCustomGUIItem: the common model of the fifteen item kinds of a custom GUI project (stored fields,
// settings groups, item presets, scaling, targets, list entry) and the border image record.
#pragma once

#include "controls/lists/ZeListModel.h"
#include "core/ZeColor.h"
#include "core/ZeEvent.h"
#include "core/ZeRect.h"
#include "core/text/ZeString.h"
#include "graphics/ZeBitmap.h"
#include "graphics/ZeColorAdjustment.h"
#include "presets/ZeCurrentPreset.h"
#include "presets/ZePresetObject.h"

#include <cstdint>

class ZeTemplateCollection;
#include <memory>

class ZeAudioPlugin;
class ZeButton;
class ZeCaptionButton;
class ZeCustomGUI;
class ZeCustomGUIItem;
class ZeControl;
class ZeLayout;
class ZePanel;
class ZeDrawer;
class ZeEdit;
class ZeListBox;
class ZeMultiParameter;
class ZeXMLElement;
struct ZeStoreContext;

/// The record of the item events: the item that changed.
struct ZeCustomGUIItemEventArgs
{
    ZeCustomGUIItem* item = nullptr;
};

/// The settings groups that the item stores know. A kind's own groups are listed with its class.
namespace ZeCustomGUIGroup
{
inline constexpr int32_t kAll = 0;
inline constexpr int32_t kShadow = 1;
inline constexpr int32_t kColorize = 2;
inline constexpr int32_t kColorizeBackground = 3;
inline constexpr int32_t kText = 4;
inline constexpr int32_t kImages = 5;
inline constexpr int32_t kUnits = 6;
inline constexpr int32_t kHighlight = 7;
inline constexpr int32_t kUnitsInside = 8;
inline constexpr int32_t kRectangle = 9;
inline constexpr int32_t kMenuArrows = 10;
inline constexpr int32_t kPanelBlur = 11;
inline constexpr int32_t kPanelFill = 12;
inline constexpr int32_t kPanelAdjustment = 13;
inline constexpr int32_t kPanelBorder = 14;
inline constexpr int32_t kBackground = 15;
inline constexpr int32_t kOuterGlow = 16;
inline constexpr int32_t kOutline = 17;
inline constexpr int32_t kKnobBorder0 = 18;
inline constexpr int32_t kKnobBorder1 = 19;
} // namespace ZeCustomGUIGroup

/// An image painted locked to a control (a knob's bevel), with its opacity, offset, relative size
/// and colour adjustment. A value record of its item; GUI thread.
struct ZeCustomGUIBorderImage
{
    bool show = false;
    bool collapsed = true;
    bool colorizeCollapsed = true;
    double depth = 0.2;
    ZeBitmap image;
    ZeColorAdjustment colorAdjustment;
    int32_t shiftX = 0;
    int32_t shiftY = 0;
    double size = 1.05;
    ZeCurrentPreset preset;
    ZeCurrentPreset colorizePreset;

    /// Loads or saves the record on the context's element: "Show", "Collapsed", "ColorizeCollapsed",
    /// "Depth", "Shift", "Size", the sub-element "Image", the colour adjustment, then the preset
    /// sub-elements "Preset" and "PresetColorize".
    void Store(ZeStoreContext& context);
};

/// Where an exported image of a size variant goes: folder/name, then the variant's number in decimal
/// (left out for the first, full-size variant), then ".zimg" ("Knob.zimg", "Knob2.zimg" ...). Throws
/// ZeException (invalid content) for a name with a '/', which would leave the folder.
ZeString MakeExportImagePath(const ZeString& folder, const ZeString& name, int32_t number);

/// One item of a custom GUI project: a Panel, Text, Knob ... kept in the project's item list, which
/// owns it. It is a preset object (item presets hold its look without identity) and the entry of
/// the designer's item list (check mark = "Enabled").
///
/// Fields are the settings the designer edits; a kind adds its own after these. Store both loads
/// and saves (the context's flag bit 0), with or without the item's identity (name, image ID,
/// colour, targets, position, size, the enabled and help flags) and for one settings group (0 all,
/// 1 the shadow, others the kind's own). A missing key loads its default; a key is written only
/// when it differs from it. GUI thread. Store throws what the element and the variant conversions
/// throw; AttachTarget throws for a target outside the plug-in's multiparameters.
class ZeCustomGUIItem : public ZePresetObject, public ZeListItem
{
public:
    ~ZeCustomGUIItem() override;
    ZeCustomGUIItem(const ZeCustomGUIItem&) = delete;
    ZeCustomGUIItem& operator=(const ZeCustomGUIItem&) = delete;

    /// A new item of the type named by the text (compared without regard to case, in the order
    /// "Panel", "Text", "Image", "Knob", "Slider", "Button", "Selector", "Units", "Menu", "XYPad",
    /// "Order", "Analyzer", "Tuner", "Meter", "Needle"), with its new-item values; throws
    /// "Unknown item type: " + type for any other text.
    static std::unique_ptr<ZeCustomGUIItem> Create(const ZeString& typeName);

    // ---- the item interface ----
    /// A new item of this item's type with its new-item values (the item store's Create); the
    /// caller owns it.
    std::unique_ptr<ZeCustomGUIItem> CreateNew() const { return Create(typeName); }
    /// Whether the item controls or shows a target even while it is disabled: the targets report
    /// and target fixing visit the items that are enabled or answer true here.
    virtual bool HasTarget() const { return true; }
    /// Whether "Load style" applies the look of a style project's items to this item.
    virtual bool TakesStyle() const { return true; }
    /// Called after the item's name was edited in its settings window; nothing in the base.
    virtual void AfterEdit() {}
    /// Always false: items draw no preview of their presets.
    bool HasContentPreview() const override { return false; }
    /// The base naming; when it succeeds, Store saving on the preset without identity for group 0.
    bool SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                    const ZeString& proposedName) override;
    /// Store loading from the preset without identity for group 0; true.
    bool LoadPreset(ZeXMLElement& preset, ZeControl* window) override;
    /// Multiplies the position and size (and the kind's pixel settings first) by the factor, each
    /// rounded to the nearest integer (ties to even), then raises the change event.
    virtual void Scale(double factor);
    /// Called after a template reload and after every resize in the designer (a drag on the canvas,
    /// Alt and an arrow key, a size typed into the item's settings): a kind that keeps its image's
    /// aspect or is square adapts its size; the others keep it.
    virtual void ApplyImageAspect() {}
    /// Called with the multiparameter after a target was attached: raises the change event.
    virtual bool OnTargetAttached(ZeMultiParameter& multiParameter);
    /// Loads or saves the settings (see the class comment).
    virtual void Store(ZeStoreContext& context, bool withIdentity, int32_t group);
    /// Inverts the brightness of every colour setting (colours and colour adjustments); nothing in
    /// the base.
    virtual void InvertColors() {}

    // ---- the item settings window ----
    /// The builders the item settings window runs, in this order, on its content control: the
    /// settings panel (position, name, targets and the kind's own settings), the flag switches and
    /// the kind's editor. Each appends layouts and controls to the window; a kind's builder runs its
    /// base kind's first. The base settings panel and flag switches add nothing; the base editor is
    /// the 8 x 8 spacer alone.
    virtual void CreateSettingsPanel(ZeControl& window);
    virtual void CreateFlagSwitches(ZeControl& window);
    virtual void CreateEditor(ZeControl& window);
    /// Forgets every pointer the item keeps to controls of its settings window; called when the
    /// window is destroyed. The base forgets the target buttons; a kind's override calls it.
    virtual void ReleaseSettingsControls();

    // ---- the common blocks of the item editors (ZeCustomGUIItemPanels.cpp) ----
    /// Gives a panel its own presets: the preset list "CustomGUIDesigner_" + word (shared by every
    /// item and project), kept by a preset manager that the panel owns, whose current preset is the
    /// item's record current (it must outlive the panel). Adds the preset caption buttons with
    /// previous, next and random, then "Copy" and "Paste"; a loaded preset raises the change event.
    void SetupPanelPresets(ZeControl& panel, const ZeString& word, ZeCurrentPreset& current);
    /// Adds the "To all" caption button for the settings group (section) to the panel.
    ZeCaptionButton* AddToAllButton(ZeControl& panel, int32_t section);
    /// The "To all" click: without Alt the group goes to every other item of this type
    /// (CopyGroupToSameType) and the project re-renders; with Alt the group is put on the clipboard
    /// as a "Settings" element in the "$" text form and nothing else changes.
    void OnToAllClicked(ZeCaptionButton& button);
    /// The group as a "Settings" element (saved without identity).
    void SaveGroupToElement(ZeXMLElement& settings, int32_t section);
    /// The collapsible panel "Colorize" (or another caption) on the colour adjustment record, added
    /// to column (a new top row of parent when null): panel presets "Colorize" on preset (the
    /// item's colorizePreset when null), "To all" with section when it is above 0, "Enable" and the
    /// colorize, contrast, brightness, saturation, hue and algorithm controls. collapsed keeps the
    /// panel's collapsed state (null: the panel's own). Answers the panel (a child of parent).
    ZePanel* CreateColorizePanel(ZeControl& parent, ZeLayout* column, ZeColorAdjustment& adjustment, bool* collapsed,
                                 const ZeString& caption, ZeCurrentPreset* preset, int32_t section);
    /// The collapsible "Shadow" panel on the shadow fields (group 1), added to column (a new top row
    /// of parent when null). Answers the panel.
    ZePanel* CreateShadowPanel(ZeControl& parent, ZeLayout* column);

    // ---- image loading of the item editors ----
    /// Loads a picked image file into a custom image of the item through the file selection window
    /// "CustomGUIDesigner_LoadImage" ("Load image"), owned by the item settings window (else the
    /// designer); a cancelled or failed selection changes nothing and raises nothing. The Button
    /// (and Selector) form raises the change event; the Knob, Slider and XY pad forms adapt the
    /// item as their kinds need before they raise it. Each answers whether an image was loaded.
    bool LoadCustomImage(ZeBitmap& image);
    /// Knob: the width becomes the image's, the working images are rebuilt and the frame height
    /// follows the frame rule.
    bool LoadKnobImage(ZeBitmap& image);
    /// Slider: a wide image (w > h) gives height h and width at least 2h, a tall one width w and
    /// height at least 2w; the working images are rebuilt.
    bool LoadSliderImage(ZeBitmap& image);
    /// XY pad: the working images are rebuilt; the size stays.
    bool LoadXYPadImage(ZeBitmap& image);
    /// A "Load stock image" button: the file selection window "CustomGUIDesigner_LoadStockImage"
    /// ("Load stock image") starting in the stock image folder; raises the change event only when
    /// an image was loaded.
    bool LoadCustomStockImage(ZeBitmap& image);
    /// A Clear button: frees a non-empty image and raises the change event; an empty image is left
    /// alone and nothing is raised. Answers whether it cleared.
    bool ClearCustomImage(ZeBitmap& image);
    /// The stock images' folder: "Images" in the custom GUI data folder ("GUI" in "Data" of the
    /// machine-wide data folder). The first call of the process first installs the packed stock
    /// images that the folder lacks (ZeGUIDataInstaller; a damaged package is reported when the
    /// designer opens, not here).
    static ZeString GetStockImageFolder();
    /// Loads the stock image named by name (a plain file name of the stock folder; a name that
    /// would leave it is refused) into the image; answers whether it loaded.
    static bool LoadStockImage(ZeBitmap& image, const ZeString& name);
    /// What the loaders use to pick and load an image file (owner, image, title, window id, start
    /// folder); SelectAndLoadImage when null. Tests put their own here.
    static bool (*s_selectAndLoadImage)(ZeControl* owner, ZeBitmap& image, const ZeString& title, const ZeString& id,
                                        const ZeString& startPath);
    /// The window the item's dialogs are owned by: the open item settings window, else the
    /// designer's window (null without either).
    ZeControl* GetDialogOwner() const noexcept;
    /// The common part of the loaders: the file selection and the load, nothing else.
    bool SelectImage(ZeBitmap& image);

    // ---- targets in the settings panel (ZeCustomGUIItemPanels_Settings.cpp) ----
    /// The caption of the Target (or Target 2) button: the multiparameter's label, with
    /// " (should be <cred>ID</cred>)" when its full name no longer is the stored ID; empty without a
    /// target. A target beyond the plug-in's multiparameters is pulled back to the last one first.
    ZeString GetTargetCaption(bool second);
    /// Sets the captions of the Target buttons of the open settings window.
    void RefreshTargetLabels();
    /// After a target was attached or cleared: the labels, a repaint of the settings window and the
    /// change event.
    void OnTargetChanged();
    /// The Target (Target 2) button: the modal choice "Select target" of the plug-in's
    /// multiparameters; a pick attaches it (renaming the item), a cancel changes nothing.
    void ChooseTarget(bool second);
    /// The Clear buttons: no target and no stored ID, the name stays.
    void ClearTarget();
    void ClearTarget2();

    /// Whether a stored item element describes an item like this one (true in the base).
    virtual bool MatchesStyleItem(ZeXMLElement& element);
    /// Draws what the item gives the background of a size variant (0 and 1 the full size) into
    /// target and builds the kind's working images. The base draws the drop shadow when it goes into
    /// the background. Throws "Requested template does not exist." for a template index outside
    /// its collection.
    virtual void RenderToBackground(ZeBitmap& target, int32_t sizeIndex);
    /// Writes the item's part of a GUI definition for a size variant: control elements appended to
    /// parent (size index 1 only) and image files saved in imageFolder (every size); background is
    /// the variant's working background, already rendered. Returns the control element written (the
    /// caller may go on with it) or null. The base writes the drop shadow alone. Throws ZeException
    /// (code 0) naming the item when a setting the control needs is missing, and what the file
    /// layer throws.
    virtual ZeXMLElement* Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                                 const ZeString& imageFolder);
    /// The drop shadow as an image control of its own with its image, when the shadow is shown and
    /// does not go into the background (size index 1 only); returns null.
    ZeXMLElement* ExportShadow(int32_t sizeIndex, ZeXMLElement& parent, const ZeString& imageFolder);
    /// "pos" and, when ShowHelp is off, "showhelp" 0.
    void ExportPosAndHelp(ZeXMLElement& control) const;
    /// The position as "x,y".
    ZeString GetPosText() const;
    /// Saves an image at MakeExportImagePath(folder, name, sizeIndex).
    static void SaveExportImage(ZeBitmap& image, const ZeString& folder, const ZeString& name, int32_t sizeIndex);

    /// Paints the item's live parts on the designer canvas: guiRect is where the background lies on
    /// the canvas (its top-left the origin of background pixels), scale the canvas pixels per
    /// background pixel. The base paints the drop shadow when it stays off the background.
    virtual void Paint(ZeDrawer& drawer, const ZeRect& guiRect, double scale);
    /// The item's rectangle on the canvas for that origin and scale.
    ZeRect GetCanvasRect(const ZeRect& guiRect, double scale) const;
    /// A rectangle of background pixels (inclusive) mapped onto the canvas like the item's own.
    static ZeRect MapToCanvas(const ZeRect& rect, const ZeRect& guiRect, double scale) noexcept;
    /// The project's preview value (or its second one) clamped to 0..1; 0.5 without a project.
    double GetShownValue(bool second = false) const noexcept;
    /// Limits Target to the plug-in's multiparameters (-1 below -1, stored back) and returns the
    /// target multiparameter, or null when there is none.
    ZeMultiParameter* GetClampedTarget();
    /// The default value of the target multiparameter (in its own units) after GetClampedTarget;
    /// 0 without a target.
    double GetMultiParameterDefault();
    /// The target's default as a position in 0..1 (where arcs and value bars start); 0 without one.
    double GetTargetStartValue();

    /// Brings shadowImage and shadowRect (background pixels of the variant) up to date for a size
    /// variant; nothing while ShowShadow is off. The blur is redone only when the variant's size, the
    /// shadow's size or its diffusion changed; distance and direction only move it.
    void UpdateShadow(int32_t sizeIndex);
    /// Whether the drop shadow goes into the background rather than onto the canvas.
    virtual bool ShadowInBackground() const { return renderShadowToBackground; }

    /// Attaches multiparameter n (0-based) of the project's plug-in as the first (or second) target:
    /// the name, index and full name are taken from it. Throws "Attempting to attach target " + n
    /// when there is no such multiparameter.
    bool AttachTarget(int32_t n);
    bool AttachTarget2(int32_t n);
    /// The "Target" (and "Target 2") buttons: the modal choice "Select target" of one of the
    /// plug-in's multiparameters (the current target preselected), over the project's dialog owner;
    /// a cancel answers its negative result and keeps the target, a choice is attached (1 when the
    /// attach step bound it, else 0). -1 without a plug-in.
    int32_t SelectTargetClicked();
    int32_t SelectTarget2Clicked();

    /// The rectangle (inclusive) for a size variant: position and size as they are for index 1 (and
    /// below), both times the variant's factor, rounded, for the others; (0, 0, -1, -1), empty, for
    /// a variant the GUI does not have.
    ZeRect GetRect(int32_t sizeIndex) const;

    /// Saves the item's group (without identity) into a temporary element and loads it into every
    /// other item of the project with the same type name (only the selected ones when more than one
    /// item is selected), raising each receiver's change event.
    void CopyGroupToSameType(int32_t group);

    /// Clears the bitmap, then loads folder + "/" + name with ".zimg", ".png" or ".jpg" when the name
    /// is not empty; a missing or undecodable file leaves it empty. Names that would leave the
    /// folder are refused (empty).
    static void LoadTemplateImage(ZeBitmap& bitmap, const ZeString& folder, const ZeString& name);

    // ---- the template lists of the item editors ----
    /// A list box on parent, named and captioned name, of every template of one collection (not
    /// loaded here) by its id, its value the template's index, coloured by category when the first
    /// template has one; the entry at selected is selected without notice. Selecting an entry
    /// raises the item's change event. The parent owns the list.
    ZeListBox* CreateButtonTemplateList(ZeControl* parent, const ZeString& name, int32_t selected);
    ZeListBox* CreateDisplayTemplateList(ZeControl* parent, const ZeString& name, int32_t selected);
    ZeListBox* CreateKnobTemplateList(ZeControl* parent, const ZeString& name, int32_t selected);
    /// The slider lists read the category from the template's "V" sub-element.
    ZeListBox* CreateSliderBackgroundTemplateList(ZeControl* parent, const ZeString& name, int32_t selected);
    ZeListBox* CreateSliderTemplateList(ZeControl* parent, const ZeString& name, int32_t selected);
    ZeListBox* CreateXYPadTemplateList(ZeControl* parent, const ZeString& name, int32_t selected);
    /// A loaded template index shown in an open template list (nothing without one): the entry is
    /// selected without notice and the list repainted.
    static void ReselectTemplateList(ZeListBox* list, int32_t index);
    /// The template collection and template index of the kinds that draw a template (the collection
    /// created and loaded on first use); false for the kinds without one.
    virtual bool GetTemplateSlot(ZeTemplateCollection*& collection, int32_t*& index)
    {
        (void)collection;
        (void)index;
        return false;
    }
    /// Makes the template named name (ignoring case) the item's template: its index in the kind's
    /// collection, or -1 when the collection has no such template. Nothing for kinds without one.
    void SelectTemplateByName(const ZeString& name);

    // ---- the list entry ----
    bool HasCheckBox() const override { return true; }
    int32_t GetCheck() const override { return enabled ? 1 : 0; }
    void SetCheck(int32_t value) override { enabled = value != 0; }
    bool IsSelected() const override { return selected; }
    void SetSelected(bool value) override { selected = value; }
    /// "{0} {1} ({2},{3}  {4}x{5})": type name, name, x, y, width, height, in the item's colour.
    ZeContentPtr GetContent() const override;
    ZeString GetListText() const;

    // ---- stored fields ----
    bool enabled = true;
    bool selected = false;
    ZeCustomGUI* owner = nullptr;
    ZeString name;
    ZeString imageId;
    ZeColor itemColor = ZeColor::FromRGBA(127, 127, 127, 255);
    ZeString typeName;
    bool selectableOption = false;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool square = false;
    bool selectable = true;
    bool renderToBackground = true;
    bool shadowFollowsKind = false;
    bool showHelp = true;
    int32_t target = -1;
    int32_t target2 = -1;
    ZeString targetId;
    ZeString target2Id;
    bool hasTarget2 = false;
    bool shadowSupport = false;
    bool showShadow = false;
    bool shadowCollapsed = true;
    bool renderShadowToBackground = true;
    double shadowDepth = 0.5;
    double shadowDistance = 0.25;
    double shadowSize = 0.8;
    double renderedShadowSize = 0.0;
    double shadowDiffusion = 0.3;
    double renderedShadowDiffusion = 0.0;
    int32_t shadowDirection = 90;
    ZeBitmap shadowImage;
    /// Where shadowImage lies, in background pixels of the size it was made for.
    ZeRect shadowRect;
    /// Raised when the settings or geometry changed from outside the item's own panel (a copied
    /// group, a scaling, an attached target).
    ZeEvent<ZeCustomGUIItemEventArgs> changedEvent;
    /// Raised by the designer's own edits of the item.
    ZeEvent<ZeCustomGUIItemEventArgs> editedEvent;
    /// The current presets of the whole item, of its colour adjustment and of its shadow group.
    ZeCurrentPreset itemPreset;
    ZeCurrentPreset colorizePreset;
    ZeCurrentPreset shadowPreset;

    /// Raises the change event (at once).
    void NotifyChanged();

protected:
    /// A kind's constructor: its type name and default size.
    ZeCustomGUIItem(const char* type, int32_t defaultWidth, int32_t defaultHeight);

    /// Draws the item's shape in opaque black, centred in rect, for the drop shadow: a filled
    /// rectangle in the base.
    virtual void PaintSilhouette(ZeBitmap& target, const ZeRect& rect);
    /// The size factor of a size variant for this item's project (1 without a project).
    double GetSizeFactor(int32_t sizeIndex) const noexcept;

private:
    bool Attach(int32_t n, bool second);
    int32_t SelectTarget(bool second);

    // The Target buttons of the open settings window (children of it), null while none is open.
    ZeButton* m_targetButton = nullptr;
    ZeButton* m_target2Button = nullptr;
    // The Name edit of the open settings window: a picked target renames the item, and the field
    // must show the new name.
    ZeEdit* m_nameEdit = nullptr;

    int32_t m_shadowWidth = -1;
    int32_t m_shadowHeight = -1;
    // Where the cut-down shadow image lay on its uncut canvas.
    ZePoint m_shadowOrigin;
};
