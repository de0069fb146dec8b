// The parser of the filter and shaper network language and its keyword table.
#include "networks/filters/ZeFilterParser.h"

#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "networks/expressions/ZeExpression.h"
#include "networks/filters/ZeFilterBiquad.h"
#include "networks/filters/ZeFilterCompander.h"
#include "networks/filters/ZeFilterCompressor.h"
#include "networks/filters/ZeFilterDelay.h"
#include "networks/filters/ZeFilterExpression.h"
#include "networks/filters/ZeFilterFreqShift.h"
#include "networks/filters/ZeFilterHysteresis.h"
#include "networks/filters/ZeFilterProcessor.h"
#include "networks/filters/ZeFilterSaturation.h"
#include "networks/filters/ZeFilterShaper.h"

#include <memory>

namespace
{

using FilterFactory = ZeFilterProcessor* (*)(int32_t kind);

// Turns a network text into a tree of processors by recursive descent. Parse strips the text and
// decides whether a serial node must wrap the result; ParseFilterItems then reads count, name,
// parameters and bracketed children, calling itself for the children, while CreateNode finds the
// class for a name in a table. A cursor marks how far the text is consumed, and one node budget is
// shared by the whole recursion. Syntax errors leave as ZeException, and the caller owns the root
// it gets back.
template <class T> ZeFilterProcessor* MakeFilterNode(int32_t)
{
    return new T();
}

// Has the same signature as the factory above, so that both fit one table column; here the kind
// reaches the constructor.
template <class T> ZeFilterProcessor* MakeFilterKind(int32_t kind)
{
    return new T(kind);
}

struct FilterKeyword
{
    const char* shortName; // null when the kind has only one keyword
    const char* longName;
    FilterFactory factory;
    // Has a meaning only within the class that the factory makes: 4 is the notch of ZeFilterFast
    // but the low-pass of ZeFilterBiquad.
    int32_t kind;
};

// In the order in which the keywords are tested.
constexpr FilterKeyword kFilterKeywords[] = {
    {"s", "serial", &MakeFilterNode<ZeFilterSerial>, 0},
    {"p", "parallel", &MakeFilterNode<ZeFilterParallel>, 0},
    {"l", "level", &MakeFilterNode<ZeFilterLevel>, 0},
    {"lc", "levelc", &MakeFilterNode<ZeFilterLevelC>, 0},
    {"lpfast", "lowpassfast", &MakeFilterKind<ZeFilterFast>, 1},
    {"hpfast", "highpassfast", &MakeFilterKind<ZeFilterFast>, 2},
    {"bpfast", "bandpassfast", &MakeFilterKind<ZeFilterFast>, 3},
    {nullptr, "notchfast", &MakeFilterKind<ZeFilterFast>, 4},
    {nullptr, "peakfast", &MakeFilterKind<ZeFilterFast>, 0},
    {"lp", "lowpass", &MakeFilterKind<ZeFilterBiquad>, 4},
    {"lp6", "lowpass6", &MakeFilterKind<ZeFilterBiquad>, 14},
    {"lp6b", "lowpass6b", &MakeFilterKind<ZeFilterBiquad>, 6},
    {"hp", "highpass", &MakeFilterKind<ZeFilterBiquad>, 5},
    {"hp6", "highpass6", &MakeFilterKind<ZeFilterBiquad>, 15},
    {"hp6b", "highpass6b", &MakeFilterKind<ZeFilterBiquad>, 7},
    {"ls", "lowshelf", &MakeFilterKind<ZeFilterBiquad>, 2},
    {"hs", "highshelf", &MakeFilterKind<ZeFilterBiquad>, 3},
    {"bp", "bandpass", &MakeFilterKind<ZeFilterBiquad>, 8},
    {"ap", "allpass", &MakeFilterKind<ZeFilterBiquad>, 10},
    {"ap6", "allpass6", &MakeFilterKind<ZeFilterBiquad>, 11},
    {nullptr, "notch", &MakeFilterKind<ZeFilterBiquad>, 9},
    {nullptr, "peak", &MakeFilterKind<ZeFilterBiquad>, 0},
    {nullptr, "peakanalog", &MakeFilterKind<ZeFilterBiquad>, 1},
    {"c", "comb", &MakeFilterNode<ZeFilterComb>, 0},
    {"d", "delay", &MakeFilterNode<ZeFilterDelay>, 0},
    {nullptr, "compressor", &MakeFilterNode<ZeFilterCompressor>, 0},
    {nullptr, "clip", &MakeFilterNode<ZeFilterClip>, 0},
    {"sat", "saturation", &MakeFilterNode<ZeFilterSaturation>, 0},
    {"satcomp", "saturationcompensated", &MakeFilterNode<ZeFilterSaturationCompensated>, 0},
    {nullptr, "ezshaper", &MakeFilterNode<ZeFilterEzShaper>, 0},
    {nullptr, "shaper", &MakeFilterNode<ZeFilterShaper>, 0},
    {"hyst", "hysteresis", &MakeFilterNode<ZeFilterHysteresis>, 0},
    {nullptr, "compander", &MakeFilterNode<ZeFilterCompander>, 0},
    {"fb", "feedback", &MakeFilterNode<ZeFilterFeedback>, 0},
    {"fb1", "feedback1", &MakeFilterNode<ZeFilterFeedback1>, 0},
    {"fbcomb", "feedbackcomb", &MakeFilterNode<ZeFilterFeedbackComb>, 0},
    {"bitredu", "bitreduction", &MakeFilterNode<ZeFilterBitReduction>, 0},
    {"srredu", "srreduction", &MakeFilterNode<ZeFilterSRReduction>, 0},
    {nullptr, "ratio", &MakeFilterNode<ZeFilterRatio>, 0},
    {"expr", "expression", &MakeFilterNode<ZeFilterExpression>, 0},
    {nullptr, "channel", &MakeFilterNode<ZeFilterChannel>, 0},
    {nullptr, "freqshift", &MakeFilterNode<ZeFilterFreqShift>, 0},
};

[[noreturn]] void FilterFail(const char* message)
{
    throw ZeException(ZeString(), ZeString::FromUTF8(message), 0);
}

[[noreturn]] void FilterFail(const char* pattern, const ZeString& argument)
{
    throw ZeException(ZeString(), ZeFormatter(ZeString::FromUTF8(pattern)).AddString(argument), 0);
}

inline bool FilterIsDigit(char16_t c) noexcept
{
    return c >= u'0' && c <= u'9';
}

inline bool FilterIsLetter(char16_t c) noexcept
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The text being consumed: its characters from pos on are what is left.
struct FilterCursor
{
    // Borrowed: the string must outlive the cursor and stay unchanged while it is in use.
    const ZeString* text;
    int32_t pos;

    bool AtEnd() const noexcept { return pos >= text->Length(); }
    // The 0 at the end is neither a letter, a digit nor a bracket, so scanning loops stop there
    // without a test of their own.
    char16_t Peek() const noexcept { return AtEnd() ? 0 : (*text)[pos]; }
    ZeString Rest() const { return text->Mid(pos, text->Length() - pos); }
};

// The processors made so far in one parse. It is passed by reference through all levels because
// nested counts multiply: "s[10s[10s[10lp]]]" is short but makes 1 + 10 + 100 + 1000 = 1111 nodes.
struct FilterBudget
{
    int32_t nodes = 0;
};

// With a parent, the items up to the matching "]" or the end of the text become its children, and
// the result is null. Without one, the first item is returned to the caller, who owns it, and the
// cursor stays behind that item.
ZeFilterProcessor* ParseFilterItems(FilterCursor& cur, int32_t channels, ZeFilterProcessor* parent, int32_t depth,
                                    FilterBudget& budget)
{
    // Each bracket level is one more call, so this limit also bounds the use of the stack.
    if (depth > ZeFilterParser::kMaxDepth)
        FilterFail("Nesting deeper than 64 levels cannot be accepted.");
    while (!cur.AtEnd())
    {
        const char16_t first = cur.Peek();
        if (first == u']')
        {
            ++cur.pos;
            return nullptr;
        }
        if (first == u';')
        {
            ++cur.pos;
            continue;
        }
        int64_t count = 1;
        if (first == u'#')
        {
            // "#" stands for one copy per channel: "#lp" with 2 channels makes two low-passes. The
            // limit of 10 below applies to it as well.
            count = channels;
            ++cur.pos;
        }
        else if (FilterIsDigit(first))
        {
            count = 0;
            while (FilterIsDigit(cur.Peek()))
            {
                // The value stops at 1000000, so a long run of digits cannot overflow and still
                // fails the check for 10.
                count = std::min<int64_t>(count * 10 + (cur.Peek() - u'0'), 1000000);
                ++cur.pos;
            }
        }
        // Only one node can be returned, so several copies need a parent to hold them.
        if (!parent && count > 1)
            FilterFail("Incorrect algorithm - multiply without parent processor.");
        if (count > 10)
            FilterFail("Count above 10 cannot be accepted.");
        if (cur.AtEnd())
            FilterFail("Unexpected end of the algorithm.");
        int32_t nameStart = cur.pos;
        // A "[" right here leaves the name empty, which CreateNode takes as a serial group.
        // Otherwise the name starts with a letter and may go on with digits, so "lp2hp" is read as
        // one name; a count for the next item needs a separator such as ";" before it.
        if (cur.Peek() != u'[')
        {
            if (!FilterIsLetter(cur.Peek()))
                FilterFail("Incorrect algorithm definition at '{0}'.", cur.Rest());
            while (FilterIsLetter(cur.Peek()) || FilterIsDigit(cur.Peek()))
                ++cur.pos;
        }
        const ZeString name = cur.text->Mid(nameStart, cur.pos - nameStart);
        ZeArray<ZeString> parameters;
        if (cur.Peek() == u'(')
        {
            ++cur.pos;
            int32_t level = 1;
            int32_t close = -1;
            // Looks for the bracket that closes the list and counts inner ones on the way. In
            // "lp((200+50);1)" the first ")" only brings the level back to 1, the second one ends
            // the list, and "(200+50);1" is what gets split.
            for (int32_t i = cur.pos; i < cur.text->Length(); ++i)
            {
                const char16_t c = (*cur.text)[i];
                if (c == u'(')
                    ++level;
                else if (c == u')')
                {
                    if (level == 1)
                    {
                        close = i;
                        break;
                    }
                    --level;
                }
            }
            if (close < 0)
                FilterFail("Ending parameter bracket ')' is missing at '{0}'.", cur.Rest());
            cur.text->Mid(cur.pos, close - cur.pos).SplitByChar(u';', parameters);
            cur.pos = close + 1;
        }
        for (int64_t copy = 0; copy < count; ++copy)
        {
            // Each copy is a separate node with the parameters applied anew. The pointer owns it
            // until a parent has accepted it, so an exception on the way frees it.
            std::unique_ptr<ZeFilterProcessor> made(ZeFilterParser::CreateNode(name));
            if (!made)
                FilterFail("Unknown processor '{0}'.", name);
            if (++budget.nodes > ZeFilterParser::kMaxNodes)
                FilterFail("Networks of more than 100000 processors cannot be accepted.");
            made->SetParameters(parameters);
            ZeFilterProcessor* node = made.get();
            if (parent)
            {
                // Released only after the parent has taken the node; on a refusal it is still
                // owned here and is freed by the throw.
                if (!parent->AddChild(node))
                    FilterFail("Could not add '{0}', parent doesn't accept subprocessors.", name);
                made.release();
            }
            // The children come after the node is attached. If one of them fails, the node is
            // cleaned up by its owner, either the parent's tree or the local pointer.
            if (cur.Peek() == u'[')
            {
                if (copy + 1 < count)
                {
                    // Every copy but the last reads the same child text and leaves it in place.
                    FilterCursor again{cur.text, cur.pos + 1};
                    ParseFilterItems(again, channels, node, depth + 1, budget);
                }
                else
                {
                    ++cur.pos;
                    ParseFilterItems(cur, channels, node, depth + 1, budget);
                }
            }
            // Stops after the first item at the top; Parse looks at what is left and decides
            // whether a group is needed.
            if (!parent)
                return made.release();
        }
    }
    return nullptr;
}

} // namespace

// Compares whole names without regard to case, so "LP6" finds "lp6" and never stops at "lp". An
// unknown name gives null, which ParseFilterItems turns into an error, while an empty one is a
// bare bracket group.
ZeFilterProcessor* ZeFilterParser::CreateNode(const ZeString& name)
{
    if (name.IsEmpty())
        return new ZeFilterSerial();
    for (const FilterKeyword& k : kFilterKeywords)
    {
        if ((k.shortName && name.EqualsNoCase(ZeString::Borrow(k.shortName))) ||
            name.EqualsNoCase(ZeString::Borrow(k.longName)))
            return k.factory(k.kind);
    }
    return nullptr;
}

// The text must come without comments and white space, since the item parser skips neither. It is
// cut down to the unread rest on success and on failure alike, so a caller can tell where parsing
// stopped. Each call starts a new node budget.
ZeFilterProcessor* ZeFilterParser::ParseList(ZeString& text, int32_t channels, ZeFilterProcessor* parent, int32_t depth)
{
    FilterCursor cur{&text, 0};
    FilterBudget budget;
    ZeFilterProcessor* node = nullptr;
    try
    {
        node = ParseFilterItems(cur, channels, parent, depth, budget);
    }
    catch (...)
    {
        text = cur.Rest();
        throw;
    }
    text = cur.Rest();
    return node;
}

namespace
{
// The text with its comments removed, as deleting the first "/*" and the first "*/" after it, again
// and again, would leave it (a "/" before a comment and a "*" after it make a new opening), in one
// pass: deleting them one by one moved the rest of the text each time.
ZeString WithoutComments(const ZeString& text)
{
    const int32_t length = text.Length();
    std::u16string out;
    out.reserve(static_cast<size_t>(length));
    int32_t i = 0;
    while (i < length)
    {
        // The first opening is where what is kept ends in '/' and a '*' follows, or in the text.
        int32_t from = -1;
        if (text[i] == u'*' && !out.empty() && out.back() == u'/')
        {
            out.pop_back();
            from = i + 1;
        }
        else if (text[i] == u'/' && i + 1 < length && text[i + 1] == u'*')
            from = i + 2;
        if (from < 0)
        {
            out.push_back(text[i++]);
            continue;
        }
        const int32_t close = text.Find(ZeString("*/"), from);
        if (close < 0)
            FilterFail("Unfinished comments. Use \"/* comment */\" syntax.");
        i = close + 2;
    }
    return ZeString::FromUTF16(std::u16string_view(out));
}
} // namespace

ZeFilterProcessor* ZeFilterParser::Parse(ZeString text, int32_t channels)
{
    // Comments must go before the white space: the other way round, "/ *" would close up into an
    // opening.
    text = WithoutComments(text);
    text.RemoveWhiteSpace();
    if (text.IsEmpty())
        return nullptr;
    FilterCursor cur{&text, 0};
    FilterBudget budget;
    // A leading count needs a parent from the start, so the serial node is made first and its
    // items are read at depth 1.
    if (text[0] == u'#' || FilterIsDigit(text[0]))
    {
        auto serial = std::make_unique<ZeFilterSerial>();
        ParseFilterItems(cur, channels, serial.get(), 1, budget);
        return serial.release();
    }
    std::unique_ptr<ZeFilterProcessor> first(ParseFilterItems(cur, channels, nullptr, 0, budget));
    // A single item is returned as it is: "lp" gives the low-pass itself. With "lp;hp" the cursor
    // still stands on ";hp", so both end up in a serial node.
    if (cur.AtEnd())
        return first.release();
    auto serial = std::make_unique<ZeFilterSerial>();
    // Null when a "]" came before any item.
    if (first)
        serial->AddChild(first.release());
    // The same budget goes on, so the node limit covers the first item and the rest together.
    ParseFilterItems(cur, channels, serial.get(), 1, budget);
    return serial.release();
}
