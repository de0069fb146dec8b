// ZeException, the one exception class, and the ways a failure reaches the user.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

class ZeFormatter;

/// Families of failure carried in ZeException's code.
enum class ZeErrorCode : int32_t
{
    General = 0,          ///< everything else ("Could not acquire lock.", "Index out of range.")
    NotImplemented = 1,   ///< a service that the class does not provide
    BadSeekOrigin = 2,    ///< "Invalid seek origin."
    InvalidContent = 256, ///< invalid or truncated content
    SetupFailed = 257,    ///< a codec or file that could not be set up or opened
    NotInitialized = 258, ///< a stream used before it was set up
    WinSock = 512,        ///< sockets
    Network = 513,        ///< network transfers
    GraphicsCall = 768,   ///< a failed drawing-system call
};

/// The framework's one exception: a context text (the framework leaves it empty), the English
/// sentence shown to the user and an int32 code that classifies the failure. Thrown by value,
/// caught by reference. Anything that outside input or the system can cause throws it.
class ZeException
{
public:
    ZeException(const ZeString& context, const ZeString& message, int32_t code);
    ZeException(const ZeString& context, const ZeString& message, ZeErrorCode code = ZeErrorCode::General)
        : ZeException(context, message, static_cast<int32_t>(code))
    {
    }
    /// The message is the formatter's result text.
    ZeException(const ZeString& context, const ZeFormatter& message, int32_t code);
    ZeException(const ZeString& context, const ZeFormatter& message, ZeErrorCode code = ZeErrorCode::General)
        : ZeException(context, message, static_cast<int32_t>(code))
    {
    }
    ZeException(const ZeException& other) = default;
    ZeException& operator=(const ZeException& other) = default;
    virtual ~ZeException();

    const ZeString& GetContext() const noexcept { return m_context; }
    const ZeString& GetMessage() const noexcept { return m_message; }
    int32_t GetCode() const noexcept { return m_code; }

private:
    ZeString m_context;
    ZeString m_message;
    int32_t m_code;
};

/// Shows the text in a warning message box and waits for it; the message-box flag is set meanwhile.
/// Any thread.
void ShowWarningMessage(const ZeString& text);

/// The fatal report for a system exception code: the same sentence in two warning boxes, one after
/// the other (the first with the message-box flag set).
void ShowFatalExceptionMessage(uint32_t code);

/// The fatal report of a text already formed: the two boxes of ShowFatalExceptionMessage.
void ShowFatalReport(const ZeString& text);

/// Installs the crash guard (ZeCrashGuard) with the fatal report's sentence, which
/// SetSupportAddress keeps current, so that a crash signal shows the same report as
/// ShowFatalExceptionMessage without the handler allocating or taking a lock. Main thread, once,
/// before other threads start.
void ZeInstallCrashReport();

/// Shows "SYSTEM EXCEPTION {code in hexadecimal}" like ShowWarningMessage.
void ShowSystemExceptionMessage(uint32_t code);

/// The sentence of the fatal report for a code.
ZeString FormatFatalExceptionMessage(uint32_t code);

/// The support address named in the fatal report; a setting, empty never.
ZeString GetSupportAddress();
void SetSupportAddress(const ZeString& address);

/// True while a framework message box is open; the frame timer skips its ticks meanwhile.
bool IsMessageBoxOpen() noexcept;

/// The diagnostic log hook: hands the text to the installed log function (none by default: the
/// text goes nowhere). A log function that throws is ignored.
void DebugLog(const ZeString& text) noexcept;

/// Installs the log function behind DebugLog (null: none) and answers the previous one. Install
/// it before other threads log.
using ZeDebugLogFunction = void (*)(const ZeString& text);
ZeDebugLogFunction ZeSetDebugLogFunction(ZeDebugLogFunction function) noexcept;

/// Hands "EXCEPTION " followed by the text to the log hook.
void ZeLogException(const ZeString& text) noexcept;

/// Writes the text and a line feed to the debugger's output (standard error here).
void ZeDebugOutput(const ZeString& text) noexcept;

/// Ends the process at once with exit code 0, without clean-up.
[[noreturn]] void ZeTerminateProcess() noexcept;

/// The system's text for the calling thread's last error (errno); call it before any other
/// system call. "No error description available." when the system has none.
ZeString GetLastErrorText();

/// Catch-all convention: formats "SYSTEM EXCEPTION! {0}" with the method's name for DebugLog.
void ZeLogSystemException(const char* classAndMethod) noexcept;
/// The same with a context that holds more than a name (a path that may be any text).
void ZeLogSystemException(const ZeString& context) noexcept;
