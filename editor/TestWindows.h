// The style editor's test set: the style being edited, exported and loaded as a new style object,
// tried out in a test window built from a description file, beside the style's colour settings
// window, whose confirmed colours come back into the editor.
#pragma once

#include "core/ZeForward.h"

#include <cstdint>
#include <memory>

class StyleEditorWindow;
class ZeColorSettingsWindow;
class ZeControl;
class ZeVellumar;

/// At most one test set of an editor window: the test style, the test window and the colour
/// settings window (each null when absent). The editor window owns it; it discards what it holds
/// when a new test starts, when the colour window closes and when it is destroyed. GUI thread.
class TestWindowSet
{
public:
    explicit TestWindowSet(StyleEditorWindow& editor);
    ~TestWindowSet();
    TestWindowSet(const TestWindowSet&) = delete;
    TestWindowSet& operator=(const TestWindowSet&) = delete;

    /// The test action of the entry with the item value (0 to 3): exports the style (a cancelled or
    /// failed export ends here, the export having said why), discards the old set, loads the style
    /// file as a new style, builds "zetestingwindow" + item value from "window" + item value +
    /// ".xml" and opens the style's colour settings window. A failure is shown in the error box;
    /// what was built before it stays until the next test.
    void Run(int32_t itemValue);
    /// Closes and deletes the test window and the colour window and deletes the test style.
    void Discard() noexcept;

    /// Builds the test window of the item value from its description file in the folder, with the
    /// style; the "enabler" check box, when there is one, enables "allcontrols". Throws the file
    /// and tree readers' ZeExceptions.
    static std::unique_ptr<ZeControl> BuildTestWindow(StyleEditorWindow& editor, int32_t itemValue, ZeVellumar& style,
                                                      const ZeString& folder);
    /// Where the description files are: the folder of the program's executable, unless tests set
    /// another (empty: the executable's again).
    static ZeString GetDescriptionFolder();
    /// Places the window next to the other one (right of it, else left of it, whichever side has
    /// the room), inside the work area of the screen.
    static void PlaceBeside(ZeControl& window, ZeControl& beside);
    static void SetDescriptionFolder(const ZeString& folder);

    ZeVellumar* GetStyle() const noexcept { return m_style.get(); }
    ZeControl* GetTestWindow() const noexcept { return m_window.get(); }
    ZeColorSettingsWindow* GetColorWindow() const noexcept { return m_colorWindow.get(); }

private:
    /// The colour window has closed: its colours come back on Ok, then the set goes.
    void OnColorWindowClosed();

    StyleEditorWindow& m_editor;
    std::unique_ptr<ZeVellumar> m_style;
    std::unique_ptr<ZeControl> m_window;
    std::unique_ptr<ZeColorSettingsWindow> m_colorWindow;
};
