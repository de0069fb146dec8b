// Tests of the system services: the empty registry, dynamic libraries, figures, the processor report and
// the environment.
#include "core/system/ZeSystem.h"

#include "core/ZeException.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace
{
// Only ZeException is caught; another exception type leaves this function and fails the test. The
// text for a normal return matches none of the expected messages, so a call that should throw but
// doesn't shows up as a plain text difference.
std::string SystemMessageOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const ZeException& e)
    {
        return e.GetMessage().ToUTF8();
    }
    return "no exception";
}

TEST(ZeSystemTest, RegistryIsEmpty)
{
    ZeRegistryKey key;
    EXPECT_EQ(SystemMessageOf([&] { key.Open(ZeString(), ZeString("Software\\Korvanta")); }),
              "Cannot open registry key Software\\Korvanta.");
    // The failed Open leaves the key closed, and reading a value from it then throws with the
    // value's name instead of giving an empty text.
    EXPECT_FALSE(key.IsOpen());
    EXPECT_EQ(SystemMessageOf([&] { key.GetString(ZeString("Path")); }), "Cannot get registry value Path.");
}

TEST(ZeSystemTest, DynamicLibraries)
{
    ZeDynamicLibrary library;
    EXPECT_EQ(SystemMessageOf([&] { library.EnsureLoaded(); }), "Dynamic link library has not been loaded.");
    EXPECT_EQ(SystemMessageOf([&] { library.GetProcAddress(ZeString("inflate")); }),
              "Dynamic link library has not been loaded.");

    // This loads the real zlib, so the machine running the test must have libz.so.1 installed.
    library.Load(ZeString("libz.so.1"));
    EXPECT_NE(library.GetProcAddress(ZeString("inflate")), nullptr);
    // An unknown export is reported by a null pointer; only a call without a loaded library
    // throws.
    EXPECT_EQ(library.GetProcAddress(ZeString("noSuchExport")), nullptr);

    // A failed second load leaves no library loaded.
    const std::string message = SystemMessageOf([&] { library.Load(ZeString("libNoSuchLibrary.so")); });
    // rfind with position 0 tests for a prefix. That prefix is 59 characters long, so a size above
    // 60 proves that at least two more characters follow.
    EXPECT_EQ(message.rfind("Error loading dynamic link library \"libNoSuchLibrary.so\".\n\n", 0), 0u) << message;
    EXPECT_GT(message.size(), 60u); // the loader's own text follows
    EXPECT_FALSE(library.IsLoaded());
    // Free must also accept an object that holds no library.
    library.Free();
}

TEST(ZeSystemTest, Figures)
{
    EXPECT_GT(ZeSystem::GetProcessorCount(), 0u);
    EXPECT_GT(ZeSystem::GetTotalPhysicalMemory(), 0u);
    EXPECT_LE(ZeSystem::GetAvailablePhysicalMemory(), ZeSystem::GetTotalPhysicalMemory());
    EXPECT_GT(ZeSystem::GetProcessMemoryUsage(), 0u);
    // 0xFFFFFFFF is the answer when no volume can be found for the path.
    EXPECT_EQ(ZeSystem::GetVolumeSerialNumber(ZeString("C:\\Windows")), 0xFFFFFFFFu);
    EXPECT_EQ(ZeSystem::GetVolumeSerialNumber(ZeString()), 0xFFFFFFFFu);
    // /proc/self is a link that leads back into /proc, so both paths lie on the same volume.
    EXPECT_EQ(ZeSystem::GetVolumeSerialNumber(ZeString("/proc/self")),
              ZeSystem::GetVolumeSerialNumber(ZeString("/proc")));
    // This scale starts one lower than that of detectInstructionSet(): SSE2 is 1 here and 2 there.
    EXPECT_GE(ZeSystem::GetProcessorLevel(), 1); // every x86-64 processor has SSE2
}

TEST(ZeSystemTest, InstructionSetNames)
{
    struct Case
    {
        // Names match in any ASCII case, but otherwise exactly. "SSS3", the label used in the
        // processor report, is not accepted as a name, and 0 stands for an unknown one.
        const char* name;
        int32_t level;
    } cases[] = {{"SSE2", 1}, {"sse3", 2},   {"SSSE3", 3}, {"SSE41", 4}, {"SSE42", 5},  {"AVX", 6},
                 {"avx2", 7}, {"AVX512", 8}, {"SSS3", 0},  {"", 0},      {"AVX-512", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZeSystem::GetInstructionSetLevel(ZeString::FromUTF8(c.name)), c.level);
    }
}

TEST(ZeSystemTest, ProcessorReport)
{
    const std::string yes = "<cgreen>yes</cgreen>\n<p>";
    const std::string error = "<cred>ERROR! NOT AVAILABLE BUT USED!</cred>\n<p>";
    // The report takes levels on the detectInstructionSet() scale, where 8 is AVX2 and 9 is
    // AVX-512. A missing set is worded in two ways: a plain "no" for AVX512 at level 8, the error
    // text for SSS3 at level 3.
    EXPECT_EQ(ZeSystem::FormatProcessorReport(8).ToUTF8(),
              "Instruction set support:\n<p>SSE2: " + yes + "SSE3: " + yes + "SSS3: " + yes + "SSE41: " + yes +
                  "SSE42: " + yes + "AVX: " + yes + "AVX2: " + yes + "AVX512: <cred>no</cred>\n<p>");
    const std::string top = ZeSystem::FormatProcessorReport(9).ToUTF8();
    EXPECT_NE(top.find("AVX512: <cgreen>yes (not fully used)</cgreen>\n<p>"), std::string::npos);
    const std::string low = ZeSystem::FormatProcessorReport(3).ToUTF8();
    EXPECT_NE(low.find("SSE3: " + yes + "SSS3: " + error), std::string::npos);
}

TEST(ZeSystemTest, EnvironmentText)
{
    SetEnvironmentText(ZeString("ZE_SYSTEM_TEST"), ZeString::FromUTF8("Grüße/a:b"));
    const char* value = std::getenv("ZE_SYSTEM_TEST");
    // ASSERT ends the test here on null, before the string comparison reads the value.
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "Grüße/a:b");
    // The variable belongs to the whole process, so it is removed before other tests can see it.
    unsetenv("ZE_SYSTEM_TEST");
    // An environment entry has the form name=value, so a name containing '=' cannot be stored and
    // must be refused.
    EXPECT_EQ(SystemMessageOf([] { SetEnvironmentText(ZeString("A=B"), ZeString("c")); }),
              "Cannot set environment variable A=B.");
}
} // namespace
