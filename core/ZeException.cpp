// ZeException and the warning, fatal and diagnostic reports.
#include "core/ZeException.h"

#include "core/text/format/ZeFormatter.h"
#include "platform/ZeCrashGuard.h"
#include "platform/ZeMessageBox.h"
#include "platform/ZeProcess.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>

namespace
{
std::atomic<bool> s_messageBoxOpen{false};

std::mutex s_supportMutex;
// The maker's support address; a setting so that a distributor can name its own.
ZeString s_supportAddress = "support@korvantaproduction.com";

void ShowBox(const ZeString& text)
{
    ZeMessageBoxRequest request;
    request.text = text.ToUTF8();
    request.icon = ZeMessageBoxIcon::Warning;
    ZeMessageBox::Show(request);
}

// The fatal report's sentence is the part before the code, the code, and the part after it.
const char kFatalBeforeCode[] = "An exception has occurred in the application, code ";

ZeString FatalAfterCode(const ZeString& address)
{
    ZeString text = ". Please make an screenshot and send it to ";
    text.Append(address);
    text.Append(ZeString(" ."));
    return text;
}

// The crash guard's copy of the sentence, formed here because its handler may not allocate.
// Called with s_supportMutex held.
void PublishCrashReportText()
{
    const std::string after = FatalAfterCode(s_supportAddress).ToUTF8();
    ZeCrashGuard::SetReportText(kFatalBeforeCode, after);
}

} // namespace

ZeException::ZeException(const ZeString& context, const ZeString& message, int32_t code)
    : m_context(context)
    , m_message(message)
    , m_code(code)
{
}

ZeException::ZeException(const ZeString& context, const ZeFormatter& message, int32_t code)
    : m_context(context)
    , m_message(message.GetText())
    , m_code(code)
{
}

ZeException::~ZeException() = default;

void ShowWarningMessage(const ZeString& text)
{
    struct FlagScope
    {
        FlagScope() { s_messageBoxOpen.store(true); }
        ~FlagScope() { s_messageBoxOpen.store(false); }
    } flag;
    ShowBox(text);
}

ZeString FormatFatalExceptionMessage(uint32_t code)
{
    ZeString text = kFatalBeforeCode;
    // The code in lower-case hexadecimal without leading zeros.
    ZeString hex = ZeString::FromUnsigned(code, 16);
    hex.MakeLower();
    text.Append(hex);
    text.Append(FatalAfterCode(GetSupportAddress()));
    return text;
}

void ShowFatalExceptionMessage(uint32_t code)
{
    ShowFatalReport(FormatFatalExceptionMessage(code));
}

void ShowFatalReport(const ZeString& text)
{
    ShowWarningMessage(text);
    ShowBox(text);
}

void ZeInstallCrashReport()
{
    {
        std::lock_guard<std::mutex> lock(s_supportMutex);
        PublishCrashReportText();
    }
    ZeCrashGuard::Install();
}

void ShowSystemExceptionMessage(uint32_t code)
{
    ShowWarningMessage(ZeFormatter("SYSTEM EXCEPTION {0x}").AddUnsigned(code));
}

ZeString GetSupportAddress()
{
    std::lock_guard<std::mutex> lock(s_supportMutex);
    return s_supportAddress;
}

void SetSupportAddress(const ZeString& address)
{
    std::lock_guard<std::mutex> lock(s_supportMutex);
    s_supportAddress = address;
    PublishCrashReportText();
}

bool IsMessageBoxOpen() noexcept
{
    return s_messageBoxOpen.load();
}

namespace
{
std::atomic<ZeDebugLogFunction> g_debugLog{nullptr};
} // namespace

void DebugLog(const ZeString& text) noexcept
{
    if (const ZeDebugLogFunction log = g_debugLog.load())
    {
        try
        {
            log(text);
        }
        catch (...)
        {
        }
    }
}

ZeDebugLogFunction ZeSetDebugLogFunction(ZeDebugLogFunction function) noexcept
{
    return g_debugLog.exchange(function);
}

void ZeLogException(const ZeString& text) noexcept
{
    try
    {
        ZeString line = "EXCEPTION ";
        line.Append(text);
        DebugLog(line);
    }
    catch (...)
    {
    }
}

void ZeDebugOutput(const ZeString& text) noexcept
{
    try
    {
        const std::string utf8 = text.ToUTF8();
        std::fprintf(stderr, "%s\n", utf8.c_str());
    }
    catch (...)
    {
    }
}

[[noreturn]] void ZeTerminateProcess() noexcept
{
    ZeProcess::TerminateNow(0);
}

ZeString GetLastErrorText()
{
    const int error = errno;
    const std::string text = ZeProcess::ErrorText(error);
    if (text.empty())
        return "No error description available.";
    return ZeString::FromUTF8(text);
}

void ZeLogSystemException(const char* classAndMethod) noexcept
{
    try
    {
        ZeLogSystemException(ZeString::FromLatin1(classAndMethod));
    }
    catch (...)
    {
    }
}

void ZeLogSystemException(const ZeString& context) noexcept
{
    try
    {
        ZeString text = "SYSTEM EXCEPTION! ";
        text.Append(context);
        DebugLog(text);
    }
    catch (...)
    {
    }
}
