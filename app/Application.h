// Application: the module of ZeVellumarEditor.
#pragma once

#include "core/text/ZeString.h"
#include "gui/ZeGuiModule.h"

#include <cstdint>
#include <memory>

class ZeWindowSystem;

/// The program's module: starts the GUI with the built-in style, runs the style editor window
/// modally until the user closes it and ends. The window system may be handed in (tests use the
/// headless one); by default the real one is made. Main thread.
///
/// Main catches every failure: it is written to the standard error stream as "SYSTEM EXCEPTION!
/// Application::Main: " and the message, the module's windows are closed and the exit code is 1.
/// A normal close gives 0; a program ended from outside gives the termination request's code.
class Application : public ZeWindowsModule
{
public:
    Application();
    ~Application() override;

    int32_t Main() override;

    /// Everything the program registers before its GUI starts: translation and preset hooks, the
    /// standard controls and dialogs, the preset bar, the special controls, the envelope graph and
    /// the documentation generator. Main calls it; so do measurements of the program's start.
    static void RegisterProgramServices();

    /// Empty when the program's per-user data folder (its settings, window states and presets) can
    /// be made and written; else the sentence that tells the user so, with the folder and the
    /// reason. Makes the folder when it is missing.
    static ZeString DescribeUnwritableSettings();

    /// The window system handed to InitializeGUI (null: the real one).
    std::unique_ptr<ZeWindowSystem> windowSystem;
    /// The sentence of the editor window's help.
    static const char kHelpText[];
};
