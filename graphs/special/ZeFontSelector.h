// ZeFontSelector and ZeFontListBox: the font chooser panel and the list of system font families.
#pragma once

#include "controls/lists/ZeListBox.h"
#include "controls/lists/ZeListModel.h"
#include "controls/panels/ZePanel.h"
#include "core/containers/ZeRefCounted.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControlPresetObject.h"
#include "presets/ZePresetManager.h"

#include <cstdint>

class ZeButton;
class ZeEdit;
class ZeFont;

/// One family of the font list: its name, the path of its first file, its styles and a picture of
/// the name drawn in its own face (made when first shown; the plain name when it cannot be drawn).
class ZeFontListItem : public ZeListBoxItem
{
public:
    ZeFontListItem(ZeControl* list, const ZeString& name, const ZeString* path, bool hasBold, bool hasItalic);

    int32_t MeasureHeight(ZeControl* list, int32_t availableWidth, bool isCurrent) override;
    ZeContentPtr GetContent() const override;
    int32_t CompareText(const ZeString& text) const override;
    ZeString GetId() const override { return name; }
    /// The preview made so far (null before the first GetContent or when the name is shown as text).
    const ZeBitmap* GetPreview() const noexcept { return m_preview.Get(); }

    ZeString name;
    const ZeString* path = nullptr;
    bool hasBold = false;
    bool hasItalic = false;

private:
    ZeControl* m_list;
    mutable ZeRefPtr<ZeBitmap> m_preview;
};

/// The families of the system font list, each in its own face, 24 pixels a row. With include-all
/// clear only the families whose first file lies in the system-wide font folders are listed (a
/// family without a path stays). GUI thread.
class ZeFontListBox : public ZeListBox
{
public:
    ZeFontListBox(ZeControl* parent, const ZeString& id, bool includeAll);

    /// Lists the families anew.
    void Fill();
    /// The selected family's name (empty for none).
    ZeString GetSelectedName() const;

    /// Whether the path lies in one of the system-wide font folders.
    static bool IsSystemFontPath(const ZeString& path);

    bool includeAll = false;
};

/// The font chooser: a family of the system fonts or a font file of the user's own, bold, italic,
/// height, width, character spacing, vertical shift and vertical space, with a preview of a sample
/// text and font presets ("FontSelector"). Every change posts the change event; GetFont writes the
/// choice into a font and SetFont shows one. The state keeps "path" (a user file) or "face", "bold"
/// and "italic", then "height" and, when not 0, "width" and "space"; a loaded state is read within
/// the trackers' ranges. GUI thread.
class ZeFontSelector : public ZePanel
{
public:
    ZeFontSelector(ZeControl* parent, const ZeString& id, double maximumSize);
    ~ZeFontSelector() override;

    /// Writes the choice into the font. Throws "No font is available." with neither a user file
    /// nor a selected family; the file's and the font's errors pass through.
    void GetFont(ZeFont& font);
    /// Shows the font's settings; posts nothing.
    void SetFont(ZeFont& font);
    /// Selects the first family of the list whose name the text is (the items' own comparison),
    /// without a selection notice; nothing changes when none is.
    void SelectByName(const ZeString& name) { fontList->SelectByText(name, false); }
    using ZeControl::GetFont;
    using ZeControl::SetFont;

    /// 256 x 64 style units.
    ZeSize GetContentMinimalSize(ZeSize size) override;
    void PaintContents(ZeDrawer& drawer) override;
    bool SaveState(ZeXMLElement& element) override;
    void LoadState(ZeXMLElement& element) override;

    /// A setting changed: repaint and post the change event.
    void OnSettingsChanged();
    /// The load button: a font file chosen in the file selection window becomes the user font.
    void ChooseUserFont();

    /// The sample text of the preview.
    static const char* const kSampleText;

    double width = 0.0;
    double height = 20.0;
    double space = 0.0;
    int32_t verticalShift = 0;
    int32_t verticalSpace = 0;
    bool bold = false;
    bool italic = false;
    ZeFontListBox* fontList = nullptr;
    ZeEdit* userFontPath = nullptr;
    ZeButton* boldButton = nullptr;
    ZeButton* italicButton = nullptr;

    ZePresetManager& GetPresets() noexcept { return m_presets; }
    ZePresetObject& GetPresetObject() noexcept { return m_presetObject; }

private:
    ZeControlPresetObject m_presetObject;
    ZePresetManager m_presets;
    /// The largest height and width the trackers take; a loaded state is kept within them.
    double m_maximumSize;
};
