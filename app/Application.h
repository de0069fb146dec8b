// Application: the module of ZeVellumarEditor.
#pragma once

#include "gui/ZeGuiModule.h"

#include <cstdint>
#include <memory>

class ZeControl;
class ZeWindowSystem;
class ZeXMLElement;

/// The program's module: starts the GUI with the built-in style, opens the program's window from
/// its layout file, runs it until it is closed, keeps its position and size in the window state
/// file "Window_{id}.winstate" and ends. The window system may be handed in (tests use the
/// headless one); by default the real one is made. Main thread.
class Application : public ZeWindowsModule
{
public:
    Application();
    ~Application() override;

    int32_t Main() override;

    /// Builds the program's window from the layout element under the root window (owned by the
    /// caller), with its style, native window and remembered geometry; not shown yet.
    std::unique_ptr<ZeControl> CreateMainWindow(ZeXMLElement& layout);
    /// Shows the window, runs it until it closes and writes its state file; answers the modal result.
    int32_t RunMainWindow(ZeControl& window);
    /// The layout of the program's window from the resource library ("layoutfirstwindow"), or the
    /// file "FirstWindow.xml" beside the program. Throws when neither can be read.
    void LoadMainWindowLayout(ZeXMLElement& layout);
    /// The path of a window's state file in the program's data folder.
    ZeString GetWindowStatePath(const ZeString& windowId) const;

    /// The window system handed to InitializeGUI (null: the real one).
    std::unique_ptr<ZeWindowSystem> windowSystem;
    /// How many times the "Count" button was clicked.
    int32_t clickCount = 0;

private:
    void OnCountClicked(ZeControl& window);
};
