// The crash guard's report text: formed without allocating from the text published last, cut to
// its room, and the arguments that mark a report process.
#include "platform/ZeCrashGuard.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>

TEST(ZeCrashGuard, ReportTextTakesTheCodeInLowerCaseHexadecimal)
{
    ZeCrashGuard::SetReportText("before ", " after");
    struct Case
    {
        uint32_t code;
        const char* expected;
    };
    const Case cases[] = {
        {0xC0000005u, "before c0000005 after"},
        {0xC000001Du, "before c000001d after"},
        {0u, "before 0 after"},
        {0xFFFFFFFFu, "before ffffffff after"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        char out[64];
        const size_t length = ZeCrashGuard::FormatReport(c.code, out, sizeof out);
        EXPECT_EQ(std::string(out), c.expected);
        EXPECT_EQ(length, std::string(c.expected).size());
    }
}

TEST(ZeCrashGuard, ReportTextStaysInsideItsRoom)
{
    // Parts past 1023 bytes are cut; a small output buffer is filled and still terminated.
    ZeCrashGuard::SetReportText(std::string(5000, 'a'), std::string(5000, 'b'));
    char out[4096];
    const size_t length = ZeCrashGuard::FormatReport(0xC0000005u, out, sizeof out);
    EXPECT_EQ(std::string(out), std::string(1023, 'a') + "c0000005" + std::string(1023, 'b'));
    EXPECT_EQ(length, 2054u);
    char small[8];
    EXPECT_EQ(ZeCrashGuard::FormatReport(0xC0000005u, small, sizeof small), 7u);
    EXPECT_EQ(std::string(small), "aaaaaaa");
    // The text published last is the one used.
    ZeCrashGuard::SetReportText("x", "y");
    EXPECT_EQ(ZeCrashGuard::FormatReport(0x94u, out, sizeof out), 4u);
    EXPECT_EQ(std::string(out), "x94y");
}

TEST(ZeCrashGuard, ReportRunsAreTheOnesWithTheOptionFirst)
{
    std::string program = "program", option = ZeCrashGuard::kReportOption, text = "the report", other = "other";
    char* report[] = {program.data(), option.data(), text.data(), nullptr};
    char* plain[] = {program.data(), other.data(), text.data(), nullptr};
    char* missing[] = {program.data(), option.data(), nullptr};
    std::string shown;
    EXPECT_TRUE(ZeCrashGuard::IsReportRun(3, report, shown));
    EXPECT_EQ(shown, "the report");
    EXPECT_FALSE(ZeCrashGuard::IsReportRun(3, plain, shown));
    EXPECT_FALSE(ZeCrashGuard::IsReportRun(2, missing, shown));
}

TEST(ZeCrashGuard, SignalsMapToTheirSystemExceptionCodes)
{
    EXPECT_EQ(ZeCrashGuard::CodeForSignal(SIGSEGV, 0), 0xC0000005u);
    EXPECT_EQ(ZeCrashGuard::CodeForSignal(SIGBUS, 0), 0xC0000005u);
    EXPECT_EQ(ZeCrashGuard::CodeForSignal(SIGILL, 0), 0xC000001Du);
    EXPECT_EQ(ZeCrashGuard::CodeForSignal(SIGFPE, FPE_INTDIV), 0xC0000094u);
    EXPECT_EQ(ZeCrashGuard::CodeForSignal(SIGFPE, FPE_FLTDIV), 0xC0000090u);
    EXPECT_EQ(ZeCrashGuard::CodeForSignal(SIGTERM, 0), 0u);
}
