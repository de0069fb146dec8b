// StyleEditorWindow: the style editor's one window (element-kind tree, page area, menu bar, style
// presets) with the style export.
#pragma once

#include "core/ZeColor.h"
#include "gui/ZeControl.h"

#include <cstdint>
#include <memory>

class ControlPainterSection;
class ElementKindTree;
class ZeControlPresetObject;
class ZeLayout;
class ZeMenuBar;
class ZePresetManager;
class ZeValueBindingFloat;
class TreeItem;
class ZeFont;

/// The style-wide settings that several pages and previews share: eight standard fonts, five scheme
/// colours and four state alpha factors (0 to 2: disabled 0.3, focused, highlighted and clicked 1.0).
struct EditedStyleSettings
{
    EditedStyleSettings();
    ~EditedStyleSettings();

    std::unique_ptr<ZeFont> fonts[8];
    ZeColor colors[5];
    float alphas[4] = {0.3f, 1.0f, 1.0f, 1.0f};
    std::unique_ptr<ZeValueBindingFloat> alphaBindings[4];

    /// The block of the editor window being built or open; null without one.
    static EditedStyleSettings* s_current;
};

/// The one window of the style editor ("vellumarditorwindow", caption "Universal XML based style
/// editor", 800 x 600 the first time): the menu bar ("Export", "Export as" and the four test
/// entries), the "showdetails" caption button, the style presets ("ZeVellumar_Style"), the
/// element-kind tree "ControlTypeTree" on the left and the page of the selected entry beside it.
/// Its state file keeps the geometry, the export path ("path") and the tree's state.
///
/// Ownership: the window owns its controls, the tree (and through it every entry) and its preset
/// manager; the parent (the module's root window) is not owned. GUI thread. Export failures are
/// shown in the error box; a state that cannot be read is shown there too.
class StyleEditorWindow : public ZeControl
{
public:
    static constexpr char kWindowId[] = "vellumarditorwindow";
    static constexpr char kCaption[] = "Universal XML based style editor";

    explicit StyleEditorWindow(ZeControl* parent);
    ~StyleEditorWindow() override;

    /// Geometry, "path" and the tree's state.
    bool SaveState(ZeXMLElement& element) override;
    /// Reads what SaveState wrote and shows the selected entry's page; a failure is shown in the
    /// error box and what was read before it stays.
    void LoadState(ZeXMLElement& element) override;
    bool SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parentWindow, bool alreadyNamed,
                    const ZeString& proposedName) override;
    bool LoadPreset(ZeXMLElement& preset) override;

    /// "Export": writes the definition at the export path (asking for one when it is empty) and
    /// compiles it into the style file beside it; failures go to the error box.
    void ExportStyle();
    /// "Export as": forgets the export path, then exports.
    void ExportStyleAs();
    /// Asks for the definition's path ("Export a style"); true when one was chosen.
    bool AskExportPath();
    /// The steps of an export to the path; throws what fails.
    void WriteStyle(const ZeString& definitionPath);
    /// The style file that belongs to a definition path: its extension replaced by "zestyle".
    static ZeString GetStyleFilePath(const ZeString& definitionPath);

    /// Shows the selected entry's page and hides the others; nothing while none is selected.
    void ShowSelectedPage();
    /// Repaints the selected entry's page, when there is one.
    void RepaintSelectedPage();
    /// Reads the window's state file; an unreadable file is reported and the defaults stay.
    void LoadStateFromFile();

    ElementKindTree* GetTree() const noexcept { return m_tree; }
    TreeItem* GetRootItem() const noexcept;
    /// The entry with the key among the children of the parent entry (null: the root), or null.
    TreeItem* FindEntry(const char* entryKey, TreeItem* parentEntry = nullptr) const;
    ZeMenuBar* GetMenuBar() const noexcept { return m_menuBar; }
    ZePresetManager& GetPresets() noexcept { return *m_presets; }

    /// The path of the resource definition that "Export" writes; empty until one is chosen.
    ZeString exportPath;
    EditedStyleSettings settings;
    /// The "Window" element's image control painter: the simulated window behind framed pages.
    ControlPainterSection* windowBackground = nullptr;
    /// Read by the previews; the "showdetails" caption button switches it.
    static bool s_showDetails;

private:
    void BuildEntries();
    void OnMenuItem(int32_t index);

    ElementKindTree* m_tree = nullptr;
    ZeMenuBar* m_menuBar = nullptr;
    ZeLayout* m_pageArea = nullptr;
    std::unique_ptr<ZeControlPresetObject> m_presetObject;
    std::unique_ptr<ZePresetManager> m_presets;
};
