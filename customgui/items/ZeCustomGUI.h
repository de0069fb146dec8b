// ZeCustomGUI: the designer's custom GUI project: settings, text styles, background and item list,
// their storing in the project file, and the re-attaching of item targets by their text IDs.
#pragma once

#include "core/ZeRect.h"
#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"
#include "customgui/model/ZeCustomGUISettings.h"
#include "graphics/ZeBitmap.h"

#include <cstdint>
#include <functional>
#include <memory>

class ZeAudioPlugin;
class ZeControl;
class ZeDrawer;
struct ZeControlMessage;
class ZeCustomGUIFont;
class ZeCustomGUIItem;
class ZeMultiParameter;
class ZeXMLElement;
struct ZeStoreContext;

/// The designer's project and canvas: the settings record, eleven text styles (by role), the
/// background image as the user loaded it and its working copy, and the ordered item list (owned;
/// the first item is drawn on top). The plug-in whose multiparameters the items target is the
/// caller's (not owned; may be null).
///
/// GUI thread. Loading is all or nothing: a project element that fails to load (a damaged
/// background, an unknown item type, a missing "Type", items whose images the memory cannot hold:
/// "Invalid file contents. The image is too large to load.", code 256) throws, and the project
/// keeps everything it had. Faces that cannot be created are collected in loadErrors instead.
class ZeCustomGUI
{
public:
    static constexpr int32_t kFontCount = 11;

    ZeCustomGUI();
    ~ZeCustomGUI();
    ZeCustomGUI(const ZeCustomGUI&) = delete;
    ZeCustomGUI& operator=(const ZeCustomGUI&) = delete;

    /// Moves an item's target index to the multiparameter whose full name equals the target ID
    /// (without regard to case), appending one line per change to report. An index below 0 is
    /// left alone; an index that no multiparameter has counts as a failed lookup. attached (may be
    /// empty) is the item's target-changed operation.
    static void RemapTarget(ZeAudioPlugin& plugin, int32_t& index, ZeString& id, const ZeString& itemName,
                            const std::function<void(ZeMultiParameter&)>& attached, ZeString& report);

    /// The name of the device the plug-in has loaded, as plain text: the device's file (or list)
    /// name while one is loaded, else the plug-in's own name.
    static ZeString GetLoadedDeviceName(const ZeAudioPlugin& plugin);
    /// Whether the output names the loaded device: the same name without regard to case, with or
    /// without the file's extension ("Warm.device" and "Warm.xml" name the device "Warm").
    static bool OutputNamesLoadedDevice(const ZeAudioPlugin& plugin, const ZeString& output);
    /// Whether the plug-in lists its devices from its own "Devices" folder: its output device may
    /// have no file yet, so neither Export nor Clear asks for one.
    static bool TakesDevicesFromItsOwnList(const ZeAudioPlugin* plugin) noexcept;

    /// The scale of a size variant among sizeCount variants: 1 for index 1 (and below); 0.5 of two;
    /// 0.75 and 0.5 of three; 0.75, 0.5 and 0.25 of four. 0 for a variant past the count (or past
    /// four), which has no size; a count above four counts as four.
    static double GetSizeFactor(int32_t sizeIndex, int32_t sizeCount) noexcept;
    /// The text role named by the text (without regard to case); 2 ("Parameter 1") when unknown.
    static int32_t GetFontRoleIndex(const ZeString& name);
    /// The sub-element name of a text style ("Font0" ... "Font10"; style 7 is "Font10").
    static ZeString GetFontElementName(int32_t styleIndex);

    /// Loads or saves the whole project on the context's element: the settings, the text styles,
    /// the "Background" (a TGA file in the sub-element's buffer) and the items.
    void Store(ZeStoreContext& context);
    /// Loads or saves the eleven text styles in their sub-elements.
    void StoreFonts(ZeStoreContext& context);
    /// Saves the items as "Item" sub-elements in list order, or loads them: each "Item" appends an
    /// item of its required "Type" loaded with its identity (selected in the list when select is
    /// set). A child that fails throws; the items appended before it stay.
    void StoreItems(ZeStoreContext& context, bool select);

    /// Makes path the project's file and writes the project there under the root "CustomGUI"
    /// (compressed binary form, or plain XML text while the binary form is disabled; the old file is
    /// replaced only by a complete new one).
    void SaveToFile(const ZeString& path);
    /// Reads a project file: clears loadErrors, then loads the root with Store. The project is
    /// unchanged when the file cannot be read or does not load.
    void LoadFromFile(const ZeString& path);

    /// Rebuilds the working background for a size variant (1-based; 1 the full size): the
    /// background scaled to the variant, every enabled item drawn into it from the last in the list
    /// to the first (so earlier items lie on top), then made opaque; updates sizeText and, with
    /// requestRepaint, raises repaintRequested. Throws what an item's rendering throws (a missing
    /// template), leaving the working background as far as it got.
    void RenderBackground(int32_t sizeIndex, bool requestRepaint = true);
    /// The built-in default look of the value texts inside knobs and sliders: the font of role 7
    /// ("Units in knobs") always, then the units-inside settings of every Knob (with knobs) and
    /// Slider (with sliders) item, of all of them when forced, else only of those that show their
    /// units inside while dragging. A failure is shown in the error box; the items loaded before it
    /// keep their settings. Ends with a repaint and SetSize(1).
    void ApplyDefaultUnitsInside(bool forced, bool knobs, bool sliders);
    static constexpr int32_t kUnitsInKnobsFont = 7;
    /// Re-lays out the project for a size variant after a change of its look: the designer's
    /// re-render when one is installed (relayoutRequested, which shows its own errors), else
    /// RenderBackground with a repaint request, a render failure left in renderError.
    void SetSize(int32_t sizeIndex);
    /// The designer's re-render of the full size (rendered background, Items list, size label and
    /// canvas); may be empty.
    std::function<void()> relayoutRequested;
    /// Exports the project to its output device (settings.output in deviceFolder): the GUI
    /// definition beside the device file ("device" root, the "GUI" element or a "tab" of it, other
    /// tabs kept) and every size variant's background and item images in the hidden data folder
    /// "." + the device's base name. Everything is written into a working copy of that folder first;
    /// the folder and the definition are replaced only when every item has been written, so a
    /// failing item leaves the device's GUI as it was. Asks before exporting to a device other than
    /// the loaded plug-in's (returns on "No"). Throws ZeException: "Output path has not been defined
    /// yet.", "The output device doesn't exist." (nothing touched), an item's own message, or the
    /// file layer's.
    void Export();

    /// The background blurred by the project's blur radius, scaled to a size variant; rebuilt when
    /// the radius changed or the variant has none yet. Empty without a background.
    const ZeBitmap& GetBlurredBackground(int32_t sizeIndex);
    /// Forgets the blurred backgrounds (after a new background was loaded).
    void DropBlurredBackgrounds() noexcept;

    int32_t GetItemCount() const noexcept { return m_items.Count(); }
    ZeCustomGUIItem* GetItem(int32_t index) const noexcept { return m_items[index]; }
    /// Appends an item (taken over) and makes this project its owner; returns it.
    ZeCustomGUIItem* AddItem(std::unique_ptr<ZeCustomGUIItem> item);
    /// Inserts an item (taken over) at index (0 the top row; clamped to the list) and makes this
    /// project its owner; returns it.
    ZeCustomGUIItem* InsertItem(int32_t index, std::unique_ptr<ZeCustomGUIItem> item);
    /// Moves the item at from to to (both cut to the list), the items between shifting by one row.
    void MoveItem(int32_t from, int32_t to) { m_items.Move(from, to); }
    /// Deletes the item at index (closing the open item settings window first); the later items move up.
    void DeleteItem(int32_t index);
    /// Deletes every item; no item is selected afterwards.
    void ClearItems() noexcept;
    ZeCustomGUIFont& GetFont(int32_t styleIndex) noexcept { return *m_fonts[styleIndex]; }

    /// The first item in list order that is selectable, selected, enabled and contains the point (in
    /// pixels of the full-size background); else the first selectable and enabled one that contains
    /// it; else -1.
    int32_t HitTestItem(ZePoint point) const noexcept;
    /// The cursor over the canvas at a point of the canvas control (0 when no selected item is under
    /// it): 9 move, or for a single selected item within 8 pixels of its right edge 12, of its bottom
    /// edge 11, of both 10 (the sizes the canvas drag gives there).
    int32_t GetCanvasCursor(ZePoint canvasPoint) const noexcept;

    // ---- the designer canvas ----
    /// Paints the canvas into control (a rectangle of the drawer): the working background fitted
    /// into it (ratio kept, centred), the grid, every enabled item's live parts in list order, the
    /// boxes and guide lines of the items and the override height line. Stores imageRect and
    /// canvasScale for the mouse handling.
    void Paint(ZeDrawer& drawer, const ZeRect& control);
    /// The canvas input: selecting, moving and resizing items with the left button on the grid,
    /// the settings window with the right button, nudging with the arrow keys (Ctrl one pixel,
    /// Alt resizes). Positions are those of the last Paint's drawer. True when handled.
    bool HandleCanvasMessage(const ZeControlMessage& message);
    /// Moves (or resizes, at least Snap each way) every selected and enabled item by the delta;
    /// re-renders the background when anything changed.
    void NudgeSelectedItems(int32_t dx, int32_t dy, bool resize);

    /// Inverts the colour settings of every item.
    void InvertColors();

    ZeAudioPlugin* plugin = nullptr;
    ZeCustomGUISettings settings;
    ZeBitmap background;
    ZeBitmap workingBackground;
    /// "Size: {0} x {1}" with the background's size, as the designer's size label shows it.
    ZeString sizeText;
    /// Called when a render asks for the canvas to be repainted (may be empty).
    std::function<void()> repaintRequested;
    /// Opens the settings window of an item (its index; -1 when none is under the pointer); when
    /// empty the canvas calls OpenSettingsOfItem.
    std::function<void(int32_t)> openItemSettings;
    /// Replaces the open item settings window by a new one for the item at the index (nothing for a
    /// negative index), made by createItemSettingsWindow, and shows it.
    void OpenSettingsOfItem(int32_t index);
    /// Makes the designer's settings window of an item (a top-level control, handed over).
    std::function<std::unique_ptr<ZeControl>(ZeCustomGUIItem&)> createItemSettingsWindow;
    /// The open item settings window (owned); null when none.
    std::unique_ptr<ZeControl> itemSettingsWindow;
    /// The designer's window (not owned), the owner of the dialogs of items without an open settings
    /// window; null without a designer.
    ZeControl* designerWindow = nullptr;
    /// The root control the designer's top-level windows are made under (not owned); null: the
    /// window module's.
    ZeControl* windowRoot = nullptr;
    /// The window the project's questions are shown over (the designer; not owned); null: none.
    ZeControl* dialogOwner = nullptr;
    /// Where the last paint put the background on the canvas, and canvas pixels per background pixel.
    ZeRect imageRect;
    double canvasScale = 1.0;
    /// The designer's "Show boxes" check box, and the drag state of the canvas input.
    bool showBoxes = false;
    bool moving = false;
    bool resizing = false;
    /// The value every item shows in the designer, and the second (Y) value of the XY pads: the
    /// designer's animation phases while its animation runs, else the still value.
    static constexpr double kStillPreviewValue = 0.5;
    double previewValue = kStillPreviewValue;
    double previewValue2 = kStillPreviewValue;
    int32_t selectedItem = -1;
    ZeString filePath;
    /// The folder of the devices that "Output" names (the designer's device folder).
    ZeString deviceFolder;
    /// Lines collected while a project loads ("Could not load font {0}.").
    ZeString loadErrors;
    /// The message of the background render that ended a load, when it failed (a template that is
    /// not installed); empty otherwise.
    ZeString renderError;

private:
    ZeArray<ZeCustomGUIItem*> m_items;
    std::unique_ptr<ZeCustomGUIFont> m_fonts[kFontCount];
    void Repaint() const;
    ZePoint ToGUIPixels(int32_t x, int32_t y) const noexcept;
    int32_t SelectedCount() const noexcept;

    ZeBitmap m_blurred[4];
    int32_t m_grabbed = -1;
    int32_t m_grabEdges = 0;
    int32_t m_startWidth = 0;
    int32_t m_startHeight = 0;
    ZePoint m_grabOffset;
    int32_t m_blurredRadius = -1;
};
