// Tests of the CSV table's file loader (ZeTextStream::LoadFromFile).
#include "core/text/format/ZeCSVTable.h"

#include "io/ZeTextStream.h"
#include "tests/io/ZeCompressTestSupport.h"
#include "tests/io/ZeIoTestSupport.h"
#include "tests/io/ZeMemoryLimitSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Writes small CSV files into a test folder, loads them with LoadFromFile and compares the parsed
// rows as UTF-8 strings, which Fields makes from a row. The error test reuses one table for two
// failing loads, so its last row count depends on both. The memory test calls Read directly on an
// endless stream, inside a child process.
std::vector<std::string> Fields(const ZeCSVTable::Row& row)
{
    std::vector<std::string> fields;
    for (const ZeString& field : row)
        fields.push_back(field.ToUTF8());
    return fields;
}
} // namespace

TEST(ZeCSVTableFileTest, LoadsAUtf8FileAfterTheRowsItHas)
{
    ZeTestFolder folder;
    const std::string path = folder.Path("table.csv");
    // The literal is split after the byte order mark because "a" is a hex digit and would
    // otherwise be taken into the \xBF escape. The content mixes CRLF and LF line ends and puts a
    // separator and a line break inside quotes.
    ZeWriteTestFile(path, "\xEF\xBB\xBF"
                          "a;b\r\n\"x; \xC3\xA9\";z\n\"one\ntwo\"\n");
    ZeCSVTable table;
    table.SetSeparator(u';');
    ZeTextStream::LoadFromFile(table, ZeString::FromUTF8(path));
    ASSERT_EQ(table.GetRowCount(), 3);
    EXPECT_EQ(Fields(table.GetRow(0)), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Fields(table.GetRow(1)), (std::vector<std::string>{"x; \xC3\xA9", "z"}));
    // The quoted line break comes back as one space, so four lines of text make three rows.
    EXPECT_EQ(Fields(table.GetRow(2)), (std::vector<std::string>{"one two"}));

    ZeTextStream::LoadFromFile(table, ZeString::FromUTF8(path));
    EXPECT_EQ(table.GetRowCount(), 6);
}

TEST(ZeCSVTableFileTest, MissingFileAndUnfinishedEntryRaise)
{
    ZeTestFolder folder;
    ZeCSVTable table;
    const std::string missing = folder.Path("missing.csv");
    try
    {
        ZeTextStream::LoadFromFile(table, ZeString::FromUTF8(missing));
        ADD_FAILURE() << "no exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetCode(), static_cast<int32_t>(ZeErrorCode::SetupFailed));
        EXPECT_NE(e.GetMessage().ToUTF8().find("could not be opened"), std::string::npos);
    }

    const std::string path = folder.Path("open.csv");
    ZeWriteTestFile(path, "a,b\n\"abc");
    ExpectZeException([&] { ZeTextStream::LoadFromFile(table, ZeString::FromUTF8(path)); }, "Unfinished CSV entry.", 0);
    // The row "a,b" was complete before the open quote was met, so it stays in the table although
    // the load raised.
    EXPECT_EQ(table.GetRowCount(), 1);
}

// Running out of memory on an endless line is the reader's own "invalid content" failure.
TEST(ZeCSVTableFileTest, RunningOutOfMemoryIsInvalidContent)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve terabytes of address space, so an address-space limit cannot be set";
#else
    // This style runs the test binary anew for the child, so the child doesn't inherit the memory
    // already used here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ze::test::ExitUnderMemoryLimit(
                    []
                    {
                        ze::test::EndlessStream endless('a', "name,value\n\"x\",");
                        ZeCSVTable table;
                        table.Read(endless);
                    },
                    64LL << 20),
                testing::ExitedWithCode(0), "");
#endif
}
