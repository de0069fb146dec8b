// Message boxes: one hook through which every box of the framework passes.
#pragma once

#include <string>

enum class ZeMessageBoxIcon
{
    None,
    Information,
    Question,
    Warning,
    Error,
};

/// One message box to show. Texts are UTF-8; an empty caption means the system's default title.
struct ZeMessageBoxRequest
{
    std::string text;
    std::string caption;
    ZeMessageBoxIcon icon = ZeMessageBoxIcon::None;
};

/// Shows the box and returns when the user has dismissed it.
using ZeMessageBoxHook = void (*)(const ZeMessageBoxRequest& request);

/// The process-wide message box service. By default a box is shown through SDL2 when a display
/// exists and written to standard error otherwise. Tests install their own hook so that no test
/// ever waits on a box. Any thread may show a box; the hook must be set before threads use it.
class ZeMessageBox
{
public:
    /// Shows a box through the current hook and waits for it.
    static void Show(const ZeMessageBoxRequest& request);

    /// Replaces the hook; null restores the default. Returns the previous hook (null for the default).
    static ZeMessageBoxHook SetHook(ZeMessageBoxHook hook);

    /// The default behaviour: SDL2's simple message box on a display, standard error without one.
    static void ShowDefault(const ZeMessageBoxRequest& request);

    /// Writes the box to standard error without waiting.
    static void WriteToStandardError(const ZeMessageBoxRequest& request);
};
