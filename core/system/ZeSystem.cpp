// System services: registry keys, dynamic libraries, processor and memory figures, the environment.
#include "core/system/ZeSystem.h"

#include "core/ZeException.h"
#include "core/system/ZeProcessorLevel.h"
#include "platform/ZeProcess.h"
#include "platform/ZeSystemInfo.h"

#include <string>
#include <thread>

namespace
{
constexpr uint64_t kFallbackMemory = 8589934592ull;

ZeString Sentence(const char* head, const ZeString& name)
{
    ZeString text = ZeString::FromLatin1(head);
    text.Append(name);
    text.Append(ZeString("."));
    return text;
}
} // namespace

// [registry] ---------------------------------------------------------------------------------

void ZeRegistryKey::Open(const ZeString&, const ZeString& subKey)
{
    throw ZeException(ZeString(), Sentence("Cannot open registry key ", subKey), ZeErrorCode::General);
}

ZeString ZeRegistryKey::GetString(const ZeString& name) const
{
    throw ZeException(ZeString(), Sentence("Cannot get registry value ", name), ZeErrorCode::General);
}

// [dynamic libraries] ------------------------------------------------------------------------

ZeDynamicLibrary::~ZeDynamicLibrary()
{
    Free();
}

void ZeDynamicLibrary::Load(const ZeString& name)
{
    Free();
    m_name = name;
    std::string error;
    m_module = ZeSystemInfo::LoadLibrary(name.ToUTF8(), error);
    if (!m_module)
    {
        ZeString message("Error loading dynamic link library \"");
        message.Append(name);
        message.Append(ZeString("\".\n\n"));
        message.Append(ZeString::FromUTF8(error));
        throw ZeException(ZeString(), message, ZeErrorCode::General);
    }
}

void ZeDynamicLibrary::EnsureLoaded() const
{
    if (!m_module)
        throw ZeException(ZeString(), ZeString("Dynamic link library has not been loaded."), ZeErrorCode::General);
}

void* ZeDynamicLibrary::GetProcAddress(const ZeString& name) const
{
    EnsureLoaded();
    std::string narrow(static_cast<size_t>(name.Length()) + 1, '\0');
    name.ToLatin1(narrow.data(), true);
    return ZeSystemInfo::GetSymbol(m_module, narrow.c_str());
}

void ZeDynamicLibrary::Free() noexcept
{
    if (m_module)
    {
        ZeSystemInfo::FreeLibrary(m_module);
        m_module = nullptr;
    }
}

// [figures] ----------------------------------------------------------------------------------

uint32_t ZeSystem::GetProcessorCount() noexcept
{
    return std::thread::hardware_concurrency();
}

uint64_t ZeSystem::GetTotalPhysicalMemory() noexcept
{
    uint64_t total = 0;
    uint64_t available = 0;
    return ZeSystemInfo::GetPhysicalMemory(total, available) ? total : kFallbackMemory;
}

uint64_t ZeSystem::GetAvailablePhysicalMemory() noexcept
{
    uint64_t total = 0;
    uint64_t available = 0;
    return ZeSystemInfo::GetPhysicalMemory(total, available) ? available : kFallbackMemory;
}

uint64_t ZeSystem::GetProcessMemoryUsage() noexcept
{
    return ZeSystemInfo::GetResidentSetSize();
}

uint32_t ZeSystem::GetVolumeSerialNumber(ZeString path)
{
    uint32_t id = 0;
    if (path.IsEmpty() || path[0] != u'/' || !ZeSystemInfo::GetVolumeId(path.ToUTF8(), id))
        return 0xFFFFFFFFu;
    return id;
}

int32_t ZeSystem::GetInstructionSetLevel(ZeString name)
{
    static const char* const kNames[] = {"SSE2", "SSE3", "SSSE3", "SSE41", "SSE42", "AVX", "AVX2", "AVX512"};
    for (int32_t i = 0; i < 8; ++i)
    {
        if (name.EqualsNoCase(ZeString::FromLatin1(kNames[i])))
            return i + 1;
    }
    return 0;
}

int32_t ZeSystem::GetProcessorLevel() noexcept
{
    const int32_t level = detectInstructionSet() - 1;
    return level > 0 ? level : 0;
}

ZeString ZeSystem::GetProcessorReport()
{
    return FormatProcessorReport(detectInstructionSet());
}

ZeString ZeSystem::FormatProcessorReport(int32_t level)
{
    // "SSS3" is the report's own spelling of the SSSE3 line.
    static const char* const kFeatures[] = {"SSE2", "SSE3", "SSS3", "SSE41", "SSE42", "AVX", "AVX2"};
    std::string text = "Instruction set support:\n<p>";
    for (int32_t i = 0; i < 7; ++i)
    {
        text += kFeatures[i];
        text += ": ";
        text += level >= i + 2 ? "<cgreen>yes</cgreen>" : "<cred>ERROR! NOT AVAILABLE BUT USED!</cred>";
        text += "\n<p>";
    }
    text += "AVX512: ";
    text += level >= 9 ? "<cgreen>yes (not fully used)</cgreen>" : "<cred>no</cred>";
    text += "\n<p>";
    return ZeString::FromUTF8(text);
}

// [environment] ------------------------------------------------------------------------------

void SetEnvironmentText(const ZeString& name, const ZeString& value)
{
    if (!ZeSystemInfo::SetEnvironment(name.ToUTF8(), value.ToUTF8()))
        throw ZeException(ZeString(), Sentence("Cannot set environment variable ", name), ZeErrorCode::General);
}
