// Message boxes: one hook through which every box of the framework passes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
    /// Questions only: the button texts in order, and the index of the recommended one (-1 none).
    std::vector<std::string> buttons;
    int32_t defaultButton = -1;
};

/// Shows the box and returns when the user has dismissed it.
using ZeMessageBoxHook = void (*)(const ZeMessageBoxRequest& request);
/// Shows a question with the request's buttons and answers the index of the button chosen, or -1
/// when the box was dismissed without one.
using ZeQuestionBoxHook = int32_t (*)(const ZeMessageBoxRequest& request);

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

    /// Asks a question through the current question hook and waits for the answer: the index of the
    /// button chosen, or -1 when none was (the box was dismissed, or nobody can answer).
    static int32_t Ask(const ZeMessageBoxRequest& request);
    /// Replaces the question hook; null restores the default. Returns the previous hook.
    static ZeQuestionBoxHook SetQuestionHook(ZeQuestionBoxHook hook);
    /// The default question: SDL2's message box with the buttons on a display; without one the
    /// question goes to standard error and the answer is -1.
    static int32_t AskDefault(const ZeMessageBoxRequest& request);

    /// Whether a box or question hook is installed (a test, or a tool without a screen): the
    /// framework's own box windows then hand their boxes to the hooks instead of showing them.
    static bool HasHooks() noexcept;

    /// Writes the box to standard error without waiting.
    static void WriteToStandardError(const ZeMessageBoxRequest& request);
};
