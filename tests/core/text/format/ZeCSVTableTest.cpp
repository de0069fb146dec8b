// Tests of the CSV table reader: fields, quotes, records over several lines, damaged text.
#include "core/text/format/ZeCSVTable.h"

#include "core/ZeException.h"
#include "tests/support/ZeTestStream.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using Rows = std::vector<std::vector<std::string>>;

// Copies the table into plain vectors of UTF-8 strings, which can be compared with a literal and
// printed on failure. A row without fields stays in the result as an empty vector, so it differs
// from a missing row.
Rows RowsOf(const ZeCSVTable& table)
{
    Rows rows;
    for (int32_t i = 0; i < table.GetRowCount(); ++i)
    {
        std::vector<std::string> fields;
        for (const ZeString& field : table.GetRow(i))
            fields.push_back(field.ToUTF8());
        rows.push_back(fields);
    }
    return rows;
}

ZeTestByteStream StreamOf(const std::string& text, int64_t piece = 1 << 30)
{
    return ZeTestByteStream(std::vector<uint8_t>(text.begin(), text.end()), piece);
}
} // namespace

TEST(ZeCSVTableTest, RecordsBecomeRowsOfTrimmedFields)
{
    struct Case
    {
        const char* name;
        std::string text;
        Rows rows;
    };
    // A record goes on to the next line while its quotes so far are odd in number, and the line
    // break becomes a space. In "a\"b,c\nd\"e" the first line has one quote, so the lines join to
    // a"b,c d"e before the fields are split. A continued line with b""c adds two quotes and leaves
    // the record open. In x"y,"ab""c the count is four, so the record is complete although its
    // last field lacks a closing quote.
    const Case cases[] = {
        {"plain fields", "a,b,c", {{"a", "b", "c"}}},
        {"empty field between", "a,,c", {{"a", "", "c"}}},
        {"final separator adds no field", "a,b,", {{"a", "b"}}},
        {"leading separator", ",b", {{"", "b"}}},
        {"quoted field holds the separator", "\"x\",\"y,\",z", {{"x", "y,", "z"}}},
        {"doubled quotes become one", "\"say \"\"hi\"\"\"", {{"say \"hi\""}}},
        {"record over two lines", "\"line one\nline two\"", {{"line one line two"}}},
        {"record over three lines", "\"a\nb\nc\",d", {{"a b c", "d"}}},
        {"spaces trimmed, also inside quotes", " a ,b\n\" q \",r", {{"a", "b"}, {"q", "r"}}},
        // Only the one character after a closing quote is skipped: a space there leaves the
        // separator to start an empty field.
        {"space after a closing quote", "\"q\" ,r", {{"q", "", "r"}}},
        {"empty line is a row without fields", "a\n\nb", {{"a"}, {}, {"b"}}},
        {"carriage returns are not text", "a,b\r\nc\r\n", {{"a", "b"}, {"c"}}},
        {"U+0096 reads as a dash", "x\xC2\x96y", {{"x-y"}}},
        {"character after a closing quote is skipped", "\"a\"xb,c", {{"a", "b", "c"}}},
        {"closing quote at the end", "a,\"b\"", {{"a", "b"}}},
        {"quote inside an unquoted field stays", "a\"b\"c,d", {{"a\"b\"c", "d"}}},
        {"odd quote inside an unquoted field joins the next line", "a\"b,c\nd\"e", {{"a\"b", "c d\"e"}}},
        {"tab is trimmed too", "\ta\t,b", {{"a", "b"}}},
        {"doubled quotes on a continued line keep the record open", "\"a\nb\"\"c\nd\",e", {{"a b\"c d", "e"}}},
        {"field without a closing quote runs to the end", "x\"y,\"ab\"\"c", {{"x\"y", "ab\"c"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeCSVTable table;
        // Reads of three bytes split the records and quoted fields at arbitrary places, which must
        // not show in the rows.
        ZeTestByteStream stream = StreamOf(c.text, 3);
        table.Read(stream);
        EXPECT_EQ(RowsOf(table), c.rows);
    }
}

// A record joined from many lines and a field of many doubled quotes are each read in one pass;
// their text must come out the same as from the short forms above.
TEST(ZeCSVTableTest, LongRecordsKeepTheirText)
{
    constexpr int kCount = 3000;
    std::string joined = "\"start";
    std::string joinedField = "start";
    for (int i = 0; i < kCount; ++i)
    {
        // Each added line holds two quotes, so the count stays odd and the record open until the
        // quote before ",end". The break turns into a space and the doubled quote into one, which
        // gives " x\"y" per line.
        joined += "\nx\"\"y";
        joinedField += " x\"y";
    }
    joined += "\",end\nnext";
    std::string quotes = "\"";
    for (int i = 0; i < kCount; ++i)
        quotes += "a\"\"";
    // The text now ends in three quotes in a row: the first two are a doubled quote and belong to
    // the field, the third closes it.
    quotes += "\",z";

    ZeCSVTable table;
    ZeTestByteStream first = StreamOf(joined);
    ZeTestByteStream second = StreamOf(quotes);
    table.Read(first);
    table.Read(second);
    ASSERT_EQ(table.GetRowCount(), 3);
    EXPECT_EQ(RowsOf(table)[0], (std::vector<std::string>{joinedField, "end"}));
    EXPECT_EQ(RowsOf(table)[1], (std::vector<std::string>{"next"}));
    std::string quotesField;
    for (int i = 0; i < kCount; ++i)
        quotesField += "a\"";
    EXPECT_EQ(RowsOf(table)[2], (std::vector<std::string>{quotesField, "z"}));
}

TEST(ZeCSVTableTest, SeparatorIsTheTables)
{
    ZeCSVTable table;
    EXPECT_EQ(table.GetSeparator(), u',');
    // The separator has to be set before Read, which splits the fields. The comma is then ordinary
    // text, and a quoted field protects the semicolon instead.
    table.SetSeparator(u';');
    ZeTestByteStream stream = StreamOf("a,b;c;\"d;e\"");
    table.Read(stream);
    EXPECT_EQ(RowsOf(table), (Rows{{"a,b", "c", "d;e"}}));
}

TEST(ZeCSVTableTest, ReadingAppendsToExistingRows)
{
    ZeCSVTable table;
    ZeTestByteStream first = StreamOf("a\n");
    ZeTestByteStream second = StreamOf("b");
    table.Read(first);
    table.Read(second);
    // Read does not clear the table, so a caller who wants to replace the contents must call Clear
    // first. The second stream starts a row of its own.
    EXPECT_EQ(RowsOf(table), (Rows{{"a"}, {"b"}}));
    table.Clear();
    EXPECT_EQ(table.GetRowCount(), 0);
}

TEST(ZeCSVTableTest, UnfinishedQuoteKeepsTheRowsBeforeIt)
{
    // The quote stays open on one line, over two lines, and after a doubled quote, which counts as
    // text and closes nothing: "ab""c has three quotes.
    const char* texts[] = {"x,y\n\"abc", "x,y\n\"abc\ndef", "x,y\n\"ab\"\"c"};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        ZeCSVTable table;
        ZeTestByteStream stream = StreamOf(text);
        try
        {
            table.Read(stream);
            ADD_FAILURE() << "expected a failure";
        }
        catch (const ZeException& e)
        {
            EXPECT_EQ(e.GetMessage().ToUTF8(), "Unfinished CSV entry.");
            EXPECT_EQ(e.GetCode(), 0);
            EXPECT_TRUE(e.GetContext().IsEmpty());
        }
        // The failure comes after complete records were stored. The row before the damaged one
        // stays in the table, and nothing of the unfinished record is added.
        EXPECT_EQ(RowsOf(table), (Rows{{"x", "y"}}));
    }
}
