// ZeCustomGUIDesigner: the custom GUI designer window of one plug-in: its toolbar, the Creator,
// Settings and Items panels, the canvas, and the commands on the project's items and styles.
#pragma once

#include "core/ZeColor.h"
#include "core/containers/ZeArray.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "gui/ZeControl.h"

#include <cstdint>
#include <functional>
#include <memory>

class ZeAudioPlugin;
class ZeBitmap;
class ZeButton;
class ZeCustomGUI;
class ZeCustomGUIFontsPreset;
class ZeCustomGUIItem;
class ZeEdit;
class ZeFilePathSelector;
class ZeFileSelectorWindow;
class ZeListBox;
class ZePresetManager;
class ZeStatic;
class ZeTimer;

/// The top-level window "CustomGUIDesigner" ("Custom GUI designer") in which a user builds the
/// custom GUI of one device: the toolbar ("Load", "Load device", "Save", "Save as", "Export",
/// "Clear"), the Creator, Settings and Fonts panels, the Items list with its commands and item type
/// buttons, and the canvas on which the project (a `ZeCustomGUI`, owned) is drawn and edited.
///
/// The device is the caller's and must outlive the window (it may be null for a designer without a
/// device). Not modal; GUI thread. The commands named On... show a ZeException in the error box;
/// the others throw it. Work done before a failure stays done.
class ZeCustomGUIDesigner : public ZeControl
{
public:
    static constexpr int32_t kColorMarkerCount = 9;

    ZeCustomGUIDesigner(ZeControl* owner, ZeAudioPlugin* device);
    ~ZeCustomGUIDesigner() override;

    ZeCustomGUI& GetProject() const noexcept { return *m_project; }
    ZeListBox* GetItemsList() const noexcept { return m_itemsList; }

    // ---- the project file ----
    /// Reads a project file into the designer and re-renders. A file that cannot be read or does
    /// not load leaves the open project and its path as they were (so the next "Save" does not
    /// write the old project over the file that failed); throws its error. Faces that could not be
    /// made are listed afterwards in one error box.
    void LoadProject(const ZeString& path);
    /// Writes the project to path (through a temporary file) and makes path the project's file.
    void SaveProject(const ZeString& path);
    /// Takes the look of another project: text styles 1 to 10, the blur radius, bottom fill,
    /// enlarging, centring, bottom colour and disabled opacity, and for every item that takes a
    /// style the look of the matching item of the same type whose width is closest (the first on
    /// a tie); names, positions, sizes and targets stay; the open item settings window closes.
    /// Throws the file's errors.
    void ImportStyle(const ZeString& path);
    /// The toolbar: "Load", "Save" ("Save as" while the project has no file), "Save as", "Export".
    void OnLoad();
    void OnSave();
    void OnSaveAs();
    void OnExport();

    // ---- the items ----
    /// Inserts the item (taken over) as the top row, the only selected one, re-renders and opens its
    /// settings window.
    void AddItem(std::unique_ptr<ZeCustomGUIItem> item);
    /// Replaces the open item settings window by one for the item at index (nothing for -1): the
    /// canvas's right click, a double or right click on a row, and every new item.
    void OpenItemSettings(int32_t index);
    /// The selected items in list order; throws "There are no selected items." when there are none.
    ZeArray<ZeCustomGUIItem*> GetSelectedItems() const;
    /// Copies every selected item to the top rows (in selection order), all moved down by the
    /// first one's height (at most to the background's height - 32); only the copies stay selected.
    void DuplicateItems();
    void OnDuplicateItems();
    /// Asks first ("Yes" recommended), then deletes the selected items.
    void OnDeleteItems();
    /// The selected items as an "Items" element on the clipboard in the "$" tree-text form.
    void OnCopyItems();
    /// Appends the clipboard's items as the only selected rows; throws "Unknown item type: "...,
    /// keeping the items pasted before it.
    void OnPasteItems();
    /// "Auto X" / "Auto Y" (vertical): equal gaps between three or more selected items, the gap a
    /// multiple of Snap with snapToGrid (Ctrl); "Center X" / "Center Y": the selection centred on
    /// the background. Re-render when anything moved.
    void AutoSpace(bool vertical, bool snapToGrid);
    void CenterSelection(bool vertical);
    /// Gives every selected item marker colour i.
    void OnColorMarker(int32_t index);
    /// Selects exactly the rows of marker colour i, or with toggle flips them all by the state of
    /// the first such row.
    void SelectByColorMarker(int32_t index, bool toggle);
    /// Inverts the colours of every item (not of the background) and re-renders.
    void OnInvertColors();
    /// "Load style": a project chosen in the "Load style from GUI project" selector lends its style.
    void OnLoadStyle();
    /// "Random style": a folder window whose "Load random style" button imports the style of a
    /// random project below the chosen folder, as often as pressed.
    void OnStyleRandomly();
    /// Imports the style of one project below folder, chosen by one draw of the framework's random
    /// generator; shows "There are no custom GUI projects in '{0}'." when there is none, over
    /// boxOwner (the folder window the press came from) or, without one, over the designer.
    void LoadStyleRandomly(const ZeString& folder, ZeControl* boxOwner = nullptr);
    /// ImportStyle of a project file, its failure shown in an error box; then, whatever it applied,
    /// the designer repaints and re-renders.
    void ApplyStyle(const ZeString& path);

    // ---- the text styles (ZeCustomGUIDesigner_Fonts.cpp) ----
    /// The presets "CustomGUIDesigner_Fonts" of the whole set of eleven text styles.
    ZePresetManager& GetFontPresets() const noexcept { return *m_fontPresets; }
    /// The button of a text style in the Fonts panel (it opens the style's settings window).
    ZeButton* GetFontButton(int32_t styleIndex) const noexcept { return m_fontButtons[styleIndex]; }

    // ---- backgrounds (ZeCustomGUIDesigner_Background.cpp) ----
    /// How "Load background" turns a picture into the background; kept for the designer's life,
    /// not stored in the project.
    struct BackgroundLoadSettings
    {
        /// Target width and height; 0 is "Off" (the picture's proportions decide).
        int32_t width = 1400;
        int32_t height = 0;
        /// Fills the pixels that are not fully opaque (made opaque when used).
        ZeColor fillColor = ZeColor::FromRGBA(0, 0, 0, 255);
        double brightness = 0.0;
        double contrast = 1.0;
        double hue = 0.0;
        double saturation = 0.0;
    };
    /// The settings of the "Generate background image" window, kept for the designer's life.
    struct BackgroundGeneratorSettings
    {
        int32_t height = 1000;
        int32_t complexity = 10;
        double blur = 0.5;
        double hueVariability = 0.4;
        double saturationVariability = 0.4;
        double visibilityVariability = 0.4;
        ZeColor color = ZeColor::FromRGBA(0x12, 0x1D, 0x2B, 0xFF);
    };
    BackgroundLoadSettings backgroundLoad;
    BackgroundGeneratorSettings backgroundGenerator;

    /// Turns the picture file into the background with backgroundLoad (size, fill colour behind
    /// transparent pixels, contrast, brightness, hue and saturation) and re-renders. A picture that
    /// cannot be read shows "Error loading file \"{0}\"." and keeps the background; false then.
    bool LoadBackground(const ZeString& path);
    /// "Load background": the "Load background image" file window with the load settings; every
    /// highlighted file is loaded at once, "Ok" loads the chosen one a last time.
    void OnLoadBackground();
    /// The disc radius bound of the generator: 1400 / (2 x trunc(sqrt(complexity))), at least 100.
    static int32_t GetGeneratorRadiusBound(int32_t complexity) noexcept;
    /// Paints a generated background into target (1400 x height): soft discs of colours around
    /// the settings' colour, six draws of the shared random generator (ZeRandom) per disc, then
    /// blurred. The same generator state gives the same picture.
    static void PaintGeneratedBackground(ZeBitmap& target, const BackgroundGeneratorSettings& settings);
    /// Makes a new background with backgroundGenerator and re-renders.
    void GenerateBackground();
    /// "Generate background": shows the generator window (made on first use and kept), or hides it
    /// while it is shown.
    void OnGenerateBackground();
    ZeControl* GetGeneratorWindow() const noexcept { return m_generatorWindow.get(); }
    /// Scales the background and everything laid out on it by ratio, or to width (factor width / w)
    /// or height (factor height / h, winning over width); both above 0 give exactly width x height.
    /// Items, text style sizes, blur radius, bottom stretch size and override height scale with
    /// the factor. Nothing happens when the size would stay.
    void ResizeBackground(double ratio, int32_t width, int32_t height);
    /// "Resize background": the modal "Resize background" window (Ratio, Width, Height), then
    /// ResizeBackground on "Ok".
    void OnResizeBackground();
    /// The controls of the "Resize background" window, bound to the three values: the "Ratio"
    /// rotator knob with its caption, "Width" and "Height" ("Off" at 0), Ok and Cancel.
    void BuildResizeWindow(ZeControl& window, double& ratio, int32_t& width, int32_t& height);
    /// "Load device": loads the Output device into the plug-in (re-applies the current device in
    /// device-list mode) and re-renders; nothing with an empty Output. Failures show in the error
    /// box; the project keeps its state.
    void ReloadFromOutputDevice();

    // ---- items from the device ----
    /// The choices of "Create items from device".
    struct DeviceItemsOptions
    {
        /// The 3D look: shadows, upper-case labels, unit texts outside knobs; flat otherwise.
        bool threeD = true;
        /// A group text "tab#section" is split into its tab and its section.
        bool useTabs = true;
        int32_t unitsPerKnob = 2;
        int32_t unitsPerSlider = 4;
    };
    /// Replaces every item with one item per named multiparameter of the device (chosen by its
    /// editor mode, in rows through the item row placer, labels above, targets attached, marker
    /// colours by group), a title and section headers; the rows are then spread over the
    /// background's height.
    void CreateItemsFromDevice(const DeviceItemsOptions& options);
    /// "Create items from device": the options window, then the creation on OK.
    void OnCreateItemsFromDevice();

    // ---- targets and the export ----
    /// The "Show all targets" text: "CONTROLS & TARGETS:" and one line per used multiparameter
    /// (label, "{n}x" when several items use it, the names of items named otherwise and ID
    /// mismatches), then "UNUSED TARGETS:" and the named multiparameters no item uses.
    ZeString BuildTargetsReport() const;
    /// Moves every target index whose stored ID names another multiparameter there, fills in
    /// missing IDs, and answers one line per change or failure.
    ZeString FixTargets();
    /// The caption buttons "Show all targets" and "Fix all targets" ("Nothing to fix.").
    void ShowAllTargets();
    void FixAllTargets();
    /// Deletes the exported GUI of the output device: its "xml" definition and its image folder "."
    /// + the device's base name, after asking when the output is not the loaded device ("No"
    /// recommended). Throws "Output path has not been defined yet.", "The output device doesn't
    /// exist." (also for an output that would leave the device folder) and the file layer's errors.
    void ClearExport();
    /// After an export or a clear of the device the plug-in has loaded: the device's GUI definition
    /// is read again and the editor's Easy screen rebuilt, so the running editor shows what was
    /// written. Nothing for another device.
    void RefreshLoadedDeviceGUI();

    /// Rebuilds the rendered background at full size, refreshes the Items list and the size label
    /// and repaints; a render failure is shown in the error box.
    void Rerender();
    /// The Delete key deletes the selected items (as "Delete"); other messages go to the base.
    int32_t OnMessage(ZeControlMessage& message) override;
    /// The base's clip update; when the window's size changed, the design is rendered again at its
    /// full size (no repaint request of its own, a failure kept in the project's renderError).
    void UpdateClipRect() override;
    /// One tick of the animation timer: advances the two preview phases by the animation speed and
    /// makes them the values the items show (the second is the Y value of the XY pads); with the
    /// animation off the items show the still value and the phases stay.
    void OnAnimationTimer();

    /// The nine marker colours under the Items list.
    ZeColor colorMarkers[kColorMarkerCount];
    double animationPhase[2] = {0.0, 0.0};
    /// The filter of the project file selectors: the one extension "zecustomgui".
    ZeFileTypeFilterList projectFilter;
    /// The filter of the Output selector: the device's file extensions.
    ZeFileTypeFilterList outputFilter;

private:
    /// Opens a project selector ("Load", "Save as") on the project's file when it has one.
    void OpenAtProject(ZeFileSelectorWindow& selector) const;
    class Canvas;
    class ItemsModel;
    class ItemsList;

    void BuildToolbar(ZeControl* toolbar);
    void BuildCreator(ZeControl* toolbar);
    void BuildSettings(ZeControl* toolbar);
    /// The Settings panel's "Advanced" group (ZeCustomGUIDesigner_Settings.cpp).
    void BuildPathSettings(ZeControl* settingsPanel);
    void BuildAdvancedSettings(ZeControl* settingsPanel);
    void RepaintCanvas();
    void BuildFonts(ZeControl* toolbar);
    void BuildItems(ZeControl* toolbar);
    /// Shows the project's Output and Tab name in their edit lines (after a load).
    void ShowTextSettings();
    /// Runs a command and shows a ZeException in the error box.
    void Guarded(const std::function<void()>& command);
    void ShowMessage(const ZeString& text, bool error);

    std::unique_ptr<ZeCustomGUI> m_project;
    ZeAudioPlugin* m_device = nullptr;
    ZeListBox* m_itemsList = nullptr;
    ZeStatic* m_sizeLabel = nullptr;
    Canvas* m_canvas = nullptr;
    /// The window size the design was last rendered for by a clip update.
    ZeSize m_clipRenderSize{-1, -1};
    std::unique_ptr<ZeTimer> m_animationTimer;
    ZeFilePathSelector* m_outputSelector = nullptr;
    ZeEdit* m_tabNameEdit = nullptr;
    ZeEdit* m_prefixEdit = nullptr;
    std::unique_ptr<ZeCustomGUIFontsPreset> m_fontSet;
    std::unique_ptr<ZePresetManager> m_fontPresets;
    ZeButton* m_fontButtons[11] = {};
    std::unique_ptr<ZeControl> m_generatorWindow;
};
