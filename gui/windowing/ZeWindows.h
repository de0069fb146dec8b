// ZeWindows: the GUI manager with its frame timer, window list, settings file and pointer guards.
#pragma once

#include "core/ZeEvent.h"
#include "core/ZeRect.h"
#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"
#include "core/threads/ZeLock.h"
#include "drawing/ZeTimer.h"
#include "gui/ZeForward.h"

#include <cstdint>
#include <memory>
#include <mutex>

class ZeWindowSystem;
struct ZeStoreContext;
class ZeXMLElement;
class ZeObject;
class ZeModule;
struct ZeControlMessage;

/// The one GUI manager of the process: it holds the window system, the windows that have a native
/// window, the deferred invalidations, the forced cursor and the pointer suppression after a window
/// is hidden, and runs the frame timer whose tick fires `TickEvent`, runs the global event queue,
/// invalidates the deferred controls and hands every window's dirty rectangle to the window system.
/// Its constructor loads "GPU.xml". The window system it is given or creates is owned by it.
/// GUI thread, except AddDeferredInvalidate (any thread).
class ZeWindows : public ZeEventReceiver, public ZeTimer
{
public:
    /// Loads the settings file (a missing or damaged file leaves the defaults) and starts the frame
    /// timer. The settings file path is "GPU.xml" in the user's data root unless one is given.
    explicit ZeWindows(const ZeString& settingsPath = ZeString());
    ~ZeWindows() override;

    /// The instance, or null.
    static ZeWindows* Get() noexcept;

    /// Takes the window system (owned from now on) and initialises it; once only. Null makes the
    /// SDL window system.
    void InitializeWindowSystem(std::unique_ptr<ZeWindowSystem> system);
    ZeWindowSystem* GetWindowSystem() const noexcept { return m_windowSystem.get(); }

    /// The frame tick.
    void OnTimer() override;

    /// Reads or writes every setting on the context's element (bit 0 set: saving).
    static void StoreSettings(ZeStoreContext& context);
    /// Loads "GPU.xml" into the settings and the start-up flags; false when it could not be read.
    bool LoadSettings();
    /// Writes the settings to "GPU.xml" (keeping attributes it does not know), through a
    /// temporary file, then restarts the frame timer with the current "FPS". A file that is there
    /// but cannot be read is left as it is and the call throws, naming it.
    void SaveSettings();
    const ZeString& GetSettingsPath() const noexcept { return m_settingsPath; }

    void AddWindow(ZeControl* window);
    void RemoveWindow(ZeControl* window) noexcept;
    bool IsRegisteredWindow(const ZeControl* window) const noexcept;
    bool AnyWindowVisible() const noexcept;
    const ZeArray<ZeControl*>& GetWindows() const noexcept { return m_windows; }

    /// Queues the control for invalidation at the next tick (once); any thread.
    void AddDeferredInvalidate(ZeControl* control);
    void RemoveDeferredInvalidate(ZeControl* control) noexcept;

    int32_t GetForcedCursor() const noexcept { return m_forcedCursor; }
    void SetForcedCursor(int32_t cursor) noexcept { m_forcedCursor = cursor; }
    /// The wait cursor (forced cursor 1) in every window, until EndWaitCursor; both refresh the
    /// cursor of the active window.
    void BeginWaitCursor() noexcept;
    void EndWaitCursor() noexcept;
    /// Shows the cursor the active framework window's controls ask for now.
    void RefreshForegroundCursor() noexcept;

    /// Ignores pointer buttons for the next milliseconds; answers the end time.
    int64_t SuppressPointerInput(int32_t milliseconds) noexcept;
    bool IsPointerInputAllowed() noexcept;

    // The styles in use, shared by the windows whose configurations match. Each has a reference
    // count; the list owns the style and deletes it with its last reference.
    /// A style of the list whose configuration matches (one more reference), else a new one made
    /// by the style services from the configuration for the module (count 1). Throws the style's
    /// ZeException, or when no style services are installed; a failed new style is not kept.
    ZeObject* AcquireStyle(ZeModule* module, ZeXMLElement& configuration);
    /// Adds a reference; a style not listed yet is taken over (owned from now on) with count 1.
    void AddStyle(ZeObject* style, ZeModule* module = nullptr);
    /// Drops a reference; the last deletes the style. Throws "Index out of range." for a style
    /// that is not listed.
    void ReleaseStyle(ZeObject* style);
    /// Before a style changes: windows painting with it let go of its resources; a style with
    /// more than one reference is copied (the copy, count 1, is answered, and the shared style
    /// loses one reference), a style of its own is answered as it is.
    ZeObject* MakeStyleUnique(ZeObject* style);
    /// After a style changed: windows painting with it are laid out again, the others repainted.
    /// No message pump runs meanwhile.
    void UpdateStyle(ZeObject* style);
    /// The references a listed style has (0 when not listed).
    int32_t GetStyleReferences(const ZeObject* style) const noexcept;

    /// Runs until the quit message when a registered window is visible.
    void Run();
    bool IsMainLoopRunning() const noexcept { return m_mainLoopRunning; }

    // Input state shared by every window (GUI thread).
    /// The control a drag started from, null when no drag is pending, and the dragged text.
    static ZeControl* s_dragSource;
    static ZeString s_dragText;
    /// Distance from the press point to the right and bottom edges when a user resize started.
    static ZePoint s_resizeOffset;
    /// Whether the last window to close ends the message loop.
    static bool s_quitWhenLastWindowCloses;

    /// Fired at once by the documentation generator while "Doc" is not 0, after a window or control
    /// to document is reset and laid out and before it is painted and captured, with the record
    /// (0, that control, no point). Process-wide; GUI thread.
    static ZeEvent<ZeControlEventArgs>& OnDocumentWindow() noexcept;
    /// From now on windows may be larger than their screen's work area: a size set on a window, the
    /// window layout and the module's fitting to the screen no longer shrink them (the screenshot
    /// and documentation runs, whose pictures have sizes of their own). Lasts as long as the
    /// current window system.
    static void IgnoreScreenLimits() noexcept;

    // Services that live above the control base; each does nothing while not set.
    /// Opens a control's help (asked: the user asked for it through a button rather than a key).
    static void (*s_showControlHelp)(bool asked, ZeControl* control);
    /// Opens the right-click help menu of a control.
    static void (*s_showHelpMenu)(ZeControl* control);
    /// The style's look at every message before the control; non-zero consumes it.
    static int32_t (*s_styleMessageHook)(ZeObject* style, ZeControl* control, ZeControlMessage& message);
    /// The style's resize factor (window sizes in state files are divided by it).
    static double (*s_styleResizeFactor)(ZeObject* style);
    /// Whether a point of the window (window coordinates) lies in the caption the style draws.
    static bool (*s_styleCaptionHit)(ZeObject* style, ZeControl* window, ZePoint point);

private:
    ZeString m_settingsPath;
    std::unique_ptr<ZeWindowSystem> m_windowSystem;
    ZeArray<ZeControl*> m_windows;
    int64_t m_suppressUntil = 0;
    int64_t m_suppressStart = 0;
    int32_t m_forcedCursor = -1;
    ZeArray<ZeControl*> m_deferred;
    std::mutex m_deferredLock;
    bool m_mainLoopRunning = false;
    struct SharedStyle;
    ZeArray<SharedStyle*> m_styles;
    /// Guards the style list and the reference counts; recursive, as making a style may list others.
    mutable ZeCriticalSectionLock m_styleLock;
};

/// Shows the controls' own cursors for a scope even during a wait (dialogs use it): remembers the
/// forced cursor, clears it and refreshes the cursor; on leaving restores it and refreshes again.
/// Nothing without a GUI manager. GUI thread.
class ZeNormalCursorGuard
{
public:
    ZeNormalCursorGuard();
    ~ZeNormalCursorGuard();
    ZeNormalCursorGuard(const ZeNormalCursorGuard&) = delete;
    ZeNormalCursorGuard& operator=(const ZeNormalCursorGuard&) = delete;

private:
    int32_t m_saved = -1;
};

/// Shows the wait cursor in every window for a scope: BeginWaitCursor on construction and
/// EndWaitCursor on every way out, also by exception. Nothing without a GUI manager. GUI thread.
class ZeWaitCursorGuard
{
public:
    ZeWaitCursorGuard() noexcept
    {
        if (ZeWindows* windows = ZeWindows::Get())
            windows->BeginWaitCursor();
    }
    ~ZeWaitCursorGuard()
    {
        if (ZeWindows* windows = ZeWindows::Get())
            windows->EndWaitCursor();
    }
    ZeWaitCursorGuard(const ZeWaitCursorGuard&) = delete;
    ZeWaitCursorGuard& operator=(const ZeWaitCursorGuard&) = delete;
};
