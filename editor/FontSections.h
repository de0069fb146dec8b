// The font pages: one page per standard font of the style ("normal" ... "large4") and the "Fonts"
// page with its template font and the standard-font presets.
#pragma once

#include "editor/TreeItem.h"

#include <cstdint>
#include <memory>
#include <vector>

struct EditedStyleSettings;
class ZeFont;
class ZeFontSelector;
class ZePresetManager;

/// One standard font of the style: a page filled by its font chooser ("fontselector", titled "Font
/// settings", with the "System font" caption switch). The section edits the editor's font of its
/// index in place; the chooser always shows a family, so applying it never finds an empty choice.
/// Save writes a new element named by the key: "id" and the copied font file (registered as a
/// resource unless it is a system font), "width", "height", the spacing values, "bold", "italic" and,
/// for a system font, a "face" element. The font belongs to the caller and must outlive the section.
/// GUI thread; Save passes the file services' and the font's ZeExceptions on.
class FontSection : public TreeItem
{
public:
    /// The standard fonts, in the order of their names (kZeStdFontNames).
    static constexpr int32_t kFontCount = 8;

    FontSection(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow, ZeFont& font);
    ~FontSection() override;

    void Save(const ZeString& outputFolder, ZeXMLElement& element) override;
    /// The font from the element named by the key: a "face" gives a system font of that name; a
    /// font file of the style ("id") is written into the user's "ImportedFonts" folder and used
    /// from there (an id with a '/' counts as none); with neither the information box says "Could
    /// not import custom font." and the font stays. The chooser shows the result.
    void Load(ZeResourceLibrary& library, ZeXMLElement& element) override;
    /// A state that names a family the system lacks leaves the chooser on one it has.
    void OnValuesChanged() override;
    /// Applies the chooser to the font; a failure is shown in the error box.
    void ApplyChooser();
    /// The resource id of a font file: "font" + its base name with only ASCII letters and digits.
    static ZeString FontIdOfPath(const ZeString& path);

    ZeFontSelector* chooser = nullptr;
    ZeFont& font;
    bool systemFont = false;
};

/// "Fonts": the container of the eight font entries (written inside an element "fonts"), with a
/// template font chooser ("Automatic font face setup": "System font" and "Setup all fonts") and the
/// presets "ZeVellumar_Fonts" ("zestdfonts"). The settings block must outlive the section. GUI thread.
class FontsSection : public KeyedTreeItem
{
public:
    FontsSection(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow,
                 EditedStyleSettings& settings);
    ~FontsSection() override;

    /// The container's save, with the record of font files below started afresh.
    void Save(const ZeString& outputFolder, ZeXMLElement& element) override;

    /// The click of "Setup all fonts": the eight fonts from the template's typeface (1 and 3 to 7
    /// bold, 2 italic), each at the smallest size from 5 to 99 whose line height reaches the
    /// template's height, its width in the template's ratio, shown in its chooser; then one repaint.
    /// A failure ends the setup in the error box; the fonts done so far stay.
    void SetupAllFonts();

    /// Two sample lines in each loaded font, from the top of the rectangle down.
    ZeRect PaintPreview(TreeItemEditor& page, ZeDrawer& drawer, ZeRect rect) override;

    /// The second sample line of the preview (193 characters).
    static const char* const kSampleSentence;

    std::unique_ptr<ZePresetManager> presets;
    FontSection* fonts[FontSection::kFontCount] = {};
    ZeFontSelector* templateChooser = nullptr;
    std::unique_ptr<ZeFont> templateFont;
    bool templateSystemFont = false;

    /// A font file written by the running save: its source, resource id and path below the output
    /// folder. Two different files whose names give one id get ids (and copies) of their own.
    struct SavedFontFile
    {
        ZeString source;
        ZeString id;
        ZeString relativePath;
    };
    /// The font files of the running Save; null outside it.
    std::vector<SavedFontFile>* savedFonts = nullptr;
};
