// The filter and shaper network language: tree shapes, counts, comments, error texts and limits.
#include "networks/filters/ZeFilterParser.h"

#include "core/ZeException.h"
#include "networks/filters/ZeFilterBiquad.h"
#include "networks/filters/ZeFilterDelay.h"
#include "networks/filters/ZeFilterExpression.h"
#include "networks/filters/ZeFilterProcessor.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{

// The parser hands back a raw pointer, which the unique_ptr takes over, so each test frees the
// whole result on leaving. Null is a valid result, and parse errors pass through as ZeException.
std::unique_ptr<ZeFilterProcessor> ParseFilter(const std::string& text, int32_t channels = 2)
{
    return std::unique_ptr<ZeFilterProcessor>(ZeFilterParser::Parse(ZeString::FromUTF8(text), channels));
}

// Returns the message of the ZeException that parsing throws, or "" when the text is accepted, so
// comparing with "" asserts success. Exceptions of other types are not caught.
std::string FilterErrorOf(const std::string& text, int32_t channels = 2)
{
    try
    {
        ParseFilter(text, channels);
    }
    catch (const ZeException& e)
    {
        // Every parse error checked through this helper must also carry code 0 and an empty
        // context. ASSERT macros would not compile here, because they need a function returning
        // void.
        EXPECT_EQ(e.GetCode(), 0);
        EXPECT_TRUE(e.GetContext().IsEmpty());
        return e.GetMessage().ToUTF8();
    }
    return "";
}

// The tree as text: a serial group "S[...]", a biquad "B<kind>", others by a letter.
std::string Shape(const ZeFilterProcessor* node)
{
    // A null node fails every cast and gives "?". The typeid test keeps "S" for the exact serial
    // class, so a derived type without a branch of its own also shows as "?".
    std::string s;
    if (auto* b = dynamic_cast<const ZeFilterBiquad*>(node))
        s = "B" + std::to_string(b->GetKind());
    else if (auto* f = dynamic_cast<const ZeFilterFast*>(node))
        s = "F" + std::to_string(f->GetKind());
    else if (dynamic_cast<const ZeFilterParallel*>(node))
        s = "P";
    else if (dynamic_cast<const ZeFilterDelay*>(node))
        s = "D";
    else if (dynamic_cast<const ZeFilterLevel*>(node))
        s = "L";
    else if (dynamic_cast<const ZeFilterExpression*>(node))
        s = "E";
    else if (dynamic_cast<const ZeFilterComb*>(node))
        s = "C";
    else if (dynamic_cast<const ZeFilterSerial*>(node) && typeid(*node) == typeid(ZeFilterSerial))
        s = "S";
    else
        s = "?";
    // The children are read through ZeFilterSerial whatever the letter, because other kinds can
    // hold some too: "peak[notch]" gives "B0[B9]". An empty group prints no brackets.
    if (auto* g = dynamic_cast<const ZeFilterSerial*>(node); g && g->GetChildCount() > 0)
    {
        s += "[";
        for (int32_t i = 0; i < g->GetChildCount(); ++i)
            s += (i ? "," : "") + Shape(g->GetChild(i));
        s += "]";
    }
    return s;
}

} // namespace

TEST(ZeFilterParser, TreeShapes)
{
    struct Case
    {
        const char* text;
        // Feeds the "#" count: "#lp" makes three copies with 3 channels and an empty group with 0.
        int32_t channels;
        const char* shape;
    };
    const Case cases[] = {
        {"peak(1000;1;6)", 2, "B0"},
        {"PEAK(1000)", 2, "B0"},
        {"peak (1000)", 2, "B0"},
        {"lo/*x*/wpass", 2, "B4"},
        {"peak(1000)notch(50)", 2, "S[B0,B9]"},
        {"peak(1000);notch(50)", 2, "S[B0,B9]"},
        {"2peak(1000)", 2, "S[B0,B0]"},
        {"#lp", 3, "S[B4,B4,B4]"},
        {"#lp", 0, "S"},
        {"3[peak(100);notch(50)]", 2, "S[S[B0,B9],S[B0,B9],S[B0,B9]]"},
        {"10level", 2, "S[L,L,L,L,L,L,L,L,L,L]"},
        {"peak[notch]", 2, "B0[B9]"},
        {"serial[", 2, "S"},
        {"p[2lp;delay]", 2, "P[B4,B4,D]"},
        {"0peak[lp]", 2, "S[S[B4]]"},
        {"lpfast;peakfast;hp6;lp6b;ap6;peakanalog", 2, "S[F1,F0,B15,B6,B11,B1]"},
        {"expr(1;x*0.5)comb()", 2, "S[E,C]"},
        {"peak(1000) /* a /* b */ notch", 2, "S[B0,B9]"},
        // A "/" before a comment and a "*" after it open a new one once the first is gone.
        {"lo//*c*/*b*/wpass", 2, "B4"},
        {"peak/**//**/;notch", 2, "S[B0,B9]"},
        {"lp/*a*//*b*/", 2, "B4"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        auto root = ParseFilter(c.text, c.channels);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(Shape(root.get()), c.shape);
    }
    // Text without any item yields null, unlike "#lp" with 0 channels, which yields an empty
    // group.
    EXPECT_EQ(ParseFilter(""), nullptr);
    EXPECT_EQ(ParseFilter(" /* only a comment */ \n"), nullptr);
}

TEST(ZeFilterParser, ErrorTextsWordForWord)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"peak /* open", "Unfinished comments. Use \"/* comment */\" syntax."},
        {"peak/*/", "Unfinished comments. Use \"/* comment */\" syntax."},
        {"11lp", "Count above 10 cannot be accepted."},
        {"5", "Unexpected end of the algorithm."},
        {"(1)", "Incorrect algorithm definition at '(1)'."},
        {"-peak", "Incorrect algorithm definition at '-peak'."},
        {"peak(1000", "Ending parameter bracket ')' is missing at '1000'."},
        {"foo(1)", "Unknown processor 'foo'."},
        {"delay[peak]", "Could not add 'peak', parent doesn't accept subprocessors."},
        {"expr(1;1+)", "Not enough arguments for '+' in '1+'."},
        {"level(sin)", "Invalid function in 'sin'."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FilterErrorOf(c.text), c.message);
    }
    // Nested brackets stay whole within a parameter.
    EXPECT_EQ(FilterErrorOf("level((1+2)*3)"), "");
}

TEST(ZeFilterParser, ParseListWithoutParentTakesOneItem)
{
    ZeString text("peak(1000)notch");
    // ParseList consumes what it reads from the caller's string, so the rest stays there for the
    // next call.
    std::unique_ptr<ZeFilterProcessor> node(ZeFilterParser::ParseList(text, 2, nullptr, 0));
    EXPECT_EQ(Shape(node.get()), "B0");
    EXPECT_EQ(text.ToUTF8(), "notch");
    // Two copies need a parent to hold them, so a count of 2 without one must throw.
    ZeString multiple("2peak");
    EXPECT_THROW(ZeFilterParser::ParseList(multiple, 2, nullptr, 0), ZeException);
}

TEST(ZeFilterParser, NestingAndSizeAreBounded)
{
    // Unclosed brackets are accepted at the end, so a bare run of "[" tests depth alone.
    EXPECT_EQ(FilterErrorOf(std::string(63, '[')), "");
    EXPECT_EQ(FilterErrorOf(std::string(65, '[')), "Nesting deeper than 64 levels cannot be accepted.");
    EXPECT_EQ(FilterErrorOf(std::string(200000, '[')), "Nesting deeper than 64 levels cannot be accepted.");
    const std::string deep = std::string(100, '(') + "1" + std::string(100, ')');
    EXPECT_EQ(FilterErrorOf("level(" + deep + ")"), "Expression '" + deep + "' nests brackets deeper than 64 levels.");
    // Ten copies of ten copies of ... grow past the node limit long before memory runs out.
    std::string big;
    // Six levels of ten would make 1,000,000 filters from 20 characters, while the count and the
    // depth both stay within their own limits.
    for (int i = 0; i < 6; ++i)
        big += "10[";
    EXPECT_EQ(FilterErrorOf(big + "lp"), "Networks of more than 100000 processors cannot be accepted.");
}

TEST(ZeFilterParser, ManyCommentsAreRemovedInOnePass)
{
    // 100,000 openings and 100,000 whole comments: each removal used to move the rest of the text.
    std::string openings;
    std::string comments;
    for (int i = 0; i < 100000; ++i)
    {
        openings += "/*";
        comments += "/**/";
    }
    // Removed one by one, every third opening is left without an end.
    EXPECT_EQ(FilterErrorOf(openings), "Unfinished comments. Use \"/* comment */\" syntax.");
    // Six openings leave "**" (removed one by one: "/*/*/" twice), which is no item.
    EXPECT_EQ(FilterErrorOf("lp;" + std::string(openings, 0, 6 * 2)), "Incorrect algorithm definition at '**'.");
    auto root = ParseFilter("lp" + comments + ";notch", 2);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Shape(root.get()), "S[B4,B9]");
}
