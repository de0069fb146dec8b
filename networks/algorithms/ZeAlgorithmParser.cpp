// The parser of the modulation and reverb network language and its keyword table.
#include "networks/algorithms/ZeAlgorithmParser.h"

#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "networks/algorithms/ZeAlgorithmCircularComb.h"
#include "networks/algorithms/ZeAlgorithmDelay.h"
#include "networks/algorithms/ZeAlgorithmFDN.h"
#include "networks/algorithms/ZeAlgorithmFDN4.h"
#include "networks/algorithms/ZeAlgorithmFilter.h"
#include "networks/algorithms/ZeAlgorithmLevel.h"
#include "networks/algorithms/ZeAlgorithmPitch.h"
#include "networks/algorithms/ZeAlgorithmSerial.h"
#include "networks/algorithms/ZeAlgorithmTremolo.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Factory = ZeAlgorithmNode* (*)();

// Gives the keyword table a plain function pointer for each node type, which a constructor cannot
// supply. The new node belongs to the caller.
template <class T> ZeAlgorithmNode* Make()
{
    return new T();
}

// One row links the spellings of a keyword to the function that makes its node. The names have to
// be in lower case, because SameKeyword folds the text being parsed and not the table.
struct Keyword
{
    const char* shortName;
    // Null when the kind has a single spelling; SameKeyword never matches a null.
    const char* longName;
    Factory factory; // null: a kind of the language that this build does not provide
};

// In the order in which the keywords are tested; the short form first.
constexpr Keyword kKeywords[] = {
    {"s", "serial", &Make<ZeAlgorithmSerial>},
    {"p", "parallel", &Make<ZeAlgorithmParallel>},
    {"pw", "parallelw", &Make<ZeAlgorithmParallelW>},
    {"b", "bypass", &Make<ZeAlgorithmBypass>},
    {"st", "serialtap", &Make<ZeAlgorithmSerialTap>},
    {"stw", "serialtapw", &Make<ZeAlgorithmSerialTapW>},
    {"stfb", "serialtapfb", &Make<ZeAlgorithmSerialTapFB>},
    {"l", "level", &Make<ZeAlgorithmLevel>},
    {"lc", "levelc", &Make<ZeAlgorithmLevelC>},
    {"c", "comb", &Make<ZeAlgorithmComb>},
    {"cb", "combb", &Make<ZeAlgorithmCombB>},
    {"x", "xcomba", &Make<ZeAlgorithmXCombA>},
    {"xb", "xcombb", &Make<ZeAlgorithmXCombB>},
    {"cn", "combn", &Make<ZeAlgorithmCombN>},
    {"cnb", "combnb", &Make<ZeAlgorithmCombNB>},
    {"xn", "xcombn", &Make<ZeAlgorithmXCombN>},
    {"xnb", "xcombnb", &Make<ZeAlgorithmXCombNB>},
    {"cni", "combni", &Make<ZeAlgorithmCombNI>},
    {"xni", "xcombni", &Make<ZeAlgorithmXCombNI>},
    {"a", "allpass", &Make<ZeAlgorithmAllpass>},
    {"an", "allpassn", &Make<ZeAlgorithmAllpassN>},
    {"d", "delay", &Make<ZeAlgorithmDelay>},
    {"v", "vibrato", &Make<ZeAlgorithmVibrato>},
    {"cc", "circularcomb", &Make<ZeAlgorithmCircularComb>},
    {"xc", "xcircularcomb", &Make<ZeAlgorithmXCircularComb>},
    {"ca", "circularallpass", &Make<ZeAlgorithmCircularAllpass>},
    {"r", "reverb", &Make<ZeAlgorithmReverb>},
    {"rd", "reverbd", &Make<ZeAlgorithmReverbD>},
    {"rp", "reverbp", &Make<ZeAlgorithmReverbP>},
    {"rpd", "reverbpd", &Make<ZeAlgorithmReverbPD>},
    {"fdn4", nullptr, &Make<ZeAlgorithmFDN4>},
    {"fdn4d", nullptr, &Make<ZeAlgorithmFDN4D>},
    {"xfdn4", nullptr, &Make<ZeAlgorithmXFDN4>},
    {"xfdn4d", nullptr, &Make<ZeAlgorithmXFDN4D>},
    {"fdn", nullptr, &Make<ZeAlgorithmFDN>},
    {"xfdn", nullptr, &Make<ZeAlgorithmXFDN>},
    {"f", "filter", &Make<ZeAlgorithmFilter>},
    {"fl", "filterl", &Make<ZeAlgorithmFilterL>},
    {"fh", "filterh", &Make<ZeAlgorithmFilterH>},
    {"fa", "filtera", &Make<ZeAlgorithmFilterA>},
    {"fam", "filteramod", &Make<ZeAlgorithmFilterAMod>},
    {"swap", nullptr, &Make<ZeAlgorithmSwap>},
    {"mono", nullptr, &Make<ZeAlgorithmMono>},
    {"sat", "saturation", &Make<ZeAlgorithmSaturation>},
    {"cross", "crossover", &Make<ZeAlgorithmCrossover>},
    {"crosslp", "crossoverlp", &Make<ZeAlgorithmCrossoverLP>},
    {"tremolo", nullptr, &Make<ZeAlgorithmTremolo>},
    {"autopan", nullptr, &Make<ZeAlgorithmAutoPan>},
    {"pitch", nullptr, &Make<ZeAlgorithmPitch>},
    {"freqshift", nullptr, &Make<ZeAlgorithmFreqShift>},
    {"widening", nullptr, &Make<ZeAlgorithmWidening>},
    {"lrtoms", nullptr, &Make<ZeAlgorithmLRToMS>},
    {"mstolr", nullptr, &Make<ZeAlgorithmMSToLR>},
    {"mul", nullptr, &Make<ZeAlgorithmMul>},
    {"noise", nullptr, &Make<ZeAlgorithmNoise>},
    {"convonoise", nullptr, &Make<ZeAlgorithmConvoNoise>},
    {"spectral", nullptr, &Make<ZeAlgorithmSpectral>},
    {"transient", nullptr, &Make<ZeAlgorithmTransient>},
};

// ASCII letters alone count, so an accented or other non-ASCII letter ends a name.
bool IsLetter(char16_t c) noexcept
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsDigit(char16_t c) noexcept
{
    return c >= u'0' && c <= u'9';
}

// Compares whole words, folding A to Z of the name. "CB" matches "cb" but not "c", since one
// letter of the name is then left over, so a short keyword cannot hide a longer one further down
// the table.
bool SameKeyword(const std::u16string& name, const char* keyword) noexcept
{
    if (keyword == nullptr)
        return false;
    size_t i = 0;
    for (; keyword[i] != 0; ++i)
    {
        // The name ended inside the keyword, as "com" does against "comb".
        if (i >= name.size())
            return false;
        char16_t c = name[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != static_cast<char16_t>(keyword[i]))
            return false;
    }
    // The keyword is used up here; the names are equal only if the name is used up too.
    return i == name.size();
}

// Copies part of the text into the project's string type. A start past the end is pulled back to
// the end and gives an empty string, where substr alone would throw std::out_of_range.
ZeString ToZe(const std::u16string& text, size_t from = 0, size_t count = std::u16string::npos)
{
    const std::u16string_view view(text);
    return ZeString::FromUTF16(view.substr(std::min(from, text.size()), count));
}

// Raises a language error with the empty context and code 0 that callers expect. It does not
// return, so the checks that call it need no else branch.
[[noreturn]] void Fail(const char* message)
{
    throw ZeException(ZeString(), ZeString::FromUTF8(message), 0);
}

// The same for a message with a placeholder: the argument, mostly a name or the unread rest of the
// text, takes the place of {0}.
[[noreturn]] void Fail(const char* pattern, const ZeString& argument)
{
    throw ZeException(ZeString(), ZeFormatter(ZeString::FromUTF8(pattern)).AddString(argument), 0);
}

// The text being parsed: the characters and the first one not yet consumed.
struct Cursor
{
    // Borrowed, so the string has to outlive the cursor and every copy made of it.
    const std::u16string* text;
    size_t at;

    bool Empty() const noexcept { return at >= text->size(); }
    // To be called when Empty() is false; it makes no check of its own.
    char16_t Peek() const noexcept { return (*text)[at]; }
    ZeString Rest() const { return ToZe(*text, at); }
};

// Reads a count: '#' for the channels, a run of digits (saturating above 100), else 1.
int64_t ReadCount(Cursor& cursor, int32_t channels)
{
    // The channel count is returned as it is; the callers apply the limit of 100 to it as to a
    // written number.
    if (cursor.Peek() == u'#')
    {
        ++cursor.at;
        return channels;
    }
    // Nothing is consumed here, so the name or bracket that follows is still there for the caller.
    if (!IsDigit(cursor.Peek()))
        return 1;
    int64_t count = 0;
    while (!cursor.Empty() && IsDigit(cursor.Peek()))
    {
        // The cap keeps a digit run of any length from overflowing, yet leaves it above the limit
        // of 100. "99999" goes 9, 99, 999, 1000, 1000 and is refused by the caller, while "007" is
        // 7.
        count = std::min<int64_t>(count * 10 + (cursor.Peek() - u'0'), 1000);
        ++cursor.at;
    }
    return count;
}

// After a '(' that was consumed: the position of the matching ')', or npos.
size_t MatchingBracket(const std::u16string& text, size_t from) noexcept
{
    // Starts at 1 for the bracket already consumed. In "c(0.5(1)2)", read from index 2, the inner
    // pair takes the level to 2 and back to 1, and the bracket at index 9 brings it to 0.
    int32_t level = 1;
    for (size_t i = from; i < text.size(); ++i)
    {
        if (text[i] == u'(')
            ++level;
        else if (text[i] == u')' && --level == 0)
            return i;
    }
    return std::u16string::npos;
}

// Counts the nodes and the nesting a text will make, following the grammar without building
// anything, so that a text asking for too much is refused before memory is taken. It stops quietly
// at whatever the parser itself will report as an error.
void CheckLimits(const std::u16string& text, int32_t channels)
{
    // One entry for each open group, holding how many copies of that group will exist in the whole
    // tree, above a base entry of 1 for the top level. For "3[2a;4c]" the total goes 1, then 4
    // with the three groups, 10 with 2 x 3 allpasses and 22 with 4 x 3 combs.
    std::vector<int64_t> multipliers{1};
    int64_t nodes = 1; // the serial group a top-level sequence is wrapped in
    size_t at = 0;
    while (at < text.size())
    {
        const char16_t c = text[at];
        if (c == u']')
        {
            ++at;
            if (multipliers.size() == 1)
                return; // a top-level ']' ends the parse
            multipliers.pop_back();
            continue;
        }
        if (c == u';')
        {
            ++at;
            continue;
        }
        Cursor cursor{&text, at};
        // Uses the same reader as ParseItems, so both passes agree on what a count is and where it
        // ends.
        const int64_t count = ReadCount(cursor, channels);
        at = cursor.at;
        if (count > 100 || at >= text.size())
            return;
        // A '[' straight after the count is a group without a name; anything else has to begin
        // with a letter. Digits may follow, as in "fdn4".
        if (text[at] != u'[')
        {
            if (!IsLetter(text[at]))
                return;
            while (at < text.size() && (IsLetter(text[at]) || IsDigit(text[at])))
                ++at;
        }
        if (at < text.size() && text[at] == u'(')
        {
            // Parameters are skipped as a block, so a '[' or ';' inside them is not taken for
            // structure.
            const size_t close = MatchingBracket(text, at + 1);
            if (close == std::u16string::npos)
                return;
            at = close + 1;
        }
        // The cap holds the product down however deeply counts are nested; one above the limit is
        // already enough to trip the test below.
        const int64_t copies = std::min<int64_t>(count * multipliers.back(), ZeAlgorithmParser::kMaxNodes + 1);
        nodes += copies;
        if (nodes > ZeAlgorithmParser::kMaxNodes)
            Fail("The algorithm would create more than 100000 processors; it cannot be accepted.");
        // With a count of 0 the '[' is left in place and the next round reads it as a group
        // without a name, which is also what ParseItems does.
        if (count > 0 && at < text.size() && text[at] == u'[')
        {
            ++at;
            multipliers.push_back(copies);
            // The base entry is not a group, so 64 open groups pass and the 65th fails. This also
            // bounds the recursion of ParseItems and MakeCopies, which goes one level down for
            // each group.
            if (static_cast<int32_t>(multipliers.size()) - 1 > ZeAlgorithmParser::kMaxDepth)
                Fail("Nesting deeper than 64 levels cannot be accepted.");
        }
    }
}

// Declared ahead because MakeCopies and ParseItems call each other, once for each level of
// brackets.
ZeAlgorithmNode* ParseItems(Cursor& cursor, int32_t channels, ZeAlgorithmNode* parent);

// Creates the count copies of one item whose name and parameters have been read.
ZeAlgorithmNode* MakeCopies(Cursor& cursor, int32_t channels, ZeAlgorithmNode* parent, int64_t count,
                            const std::u16string& name, const std::u16string& parameters)
{
    for (int64_t copy = 0; copy < count; ++copy)
    {
        const ZeString zeName = ToZe(name);
        // Held by a unique_ptr until the parent accepts it, so that an exception from the
        // parameters or from a refusing parent frees it.
        std::unique_ptr<ZeAlgorithmNode> node(ZeAlgorithmParser::CreateNode(zeName));
        if (!node)
            Fail("Unknown processor '{0}'.", zeName);
        // "a" and "a()" are the same here: with empty parameters the node keeps the values it was
        // constructed with.
        if (!parameters.empty())
            node->SetParameters(ToZe(parameters));
        ZeAlgorithmNode* made = node.get();
        if (parent != nullptr)
        {
            // The node joins its parent before its own children are read. An error deeper down
            // then finds it owned by the tree, and it goes when the root goes.
            if (!parent->AddProcessor(made))
                Fail("Could not add '{0}', parent doesn't accept subprocessors.", zeName);
            node.release(); // the parent owns it now
        }
        // The cursor still stands at the '[' for each copy, since none but the last copy moves it.
        if (!cursor.Empty() && cursor.Peek() == u'[')
        {
            if (copy + 1 < count)
            {
                // Every copy but the last reads the same child text, which stays for the next one.
                Cursor children{cursor.text, cursor.at + 1};
                // In "3p[a]" the first two copies read "a]" through this throwaway cursor. The
                // third reads it through the real one, which ends up behind the ']'.
                ParseItems(children, channels, made);
            }
            else
            {
                ++cursor.at;
                ParseItems(cursor, channels, made);
            }
        }
        // Without a parent the count is at most 1, so the first copy is the result and its
        // ownership passes to the caller.
        if (parent == nullptr)
            return node.release();
    }
    return nullptr;
}

// Reads items one after another. With a parent it fills that parent until a ']' or the end of the
// text and returns null, so a group still open at the end is accepted as closed. Without a parent
// it returns after the first node it makes and leaves the cursor right behind that item.
ZeAlgorithmNode* ParseItems(Cursor& cursor, int32_t channels, ZeAlgorithmNode* parent)
{
    const std::u16string& text = *cursor.text;
    while (!cursor.Empty())
    {
        if (cursor.Peek() == u']')
        {
            // Consumed on behalf of the group that opened it, so the caller's loop goes on with
            // the item after the group.
            ++cursor.at;
            return nullptr;
        }
        if (cursor.Peek() == u';')
        {
            ++cursor.at;
            continue;
        }
        const int64_t count = ReadCount(cursor, channels);
        // Several copies need a common owner; Parse provides one by starting with a serial group
        // when the text opens with a count.
        if (parent == nullptr && count > 1)
            Fail("Incorrect algorithm - multiply without parent processor.");
        if (count > 100)
            Fail("Count above 100 cannot be accepted.");
        if (cursor.Empty())
            Fail("Unexpected end of the algorithm.");
        // Stays empty for a bare "[...]", and CreateNode turns the empty name into a serial group.
        std::u16string name;
        if (cursor.Peek() != u'[')
        {
            if (!IsLetter(cursor.Peek()))
                Fail("Incorrect algorithm definition at '{0}'.", cursor.Rest());
            const size_t start = cursor.at;
            while (!cursor.Empty() && (IsLetter(cursor.Peek()) || IsDigit(cursor.Peek())))
                ++cursor.at;
            name = text.substr(start, cursor.at - start);
        }
        std::u16string parameters;
        if (!cursor.Empty() && cursor.Peek() == u'(')
        {
            ++cursor.at;
            const size_t close = MatchingBracket(text, cursor.at);
            if (close == std::u16string::npos)
                Fail("Ending parameter bracket ')' is missing at '{0}'.", cursor.Rest());
            // The outer brackets are dropped and nested ones are kept, for the node to interpret.
            parameters = text.substr(cursor.at, close - cursor.at);
            cursor.at = close + 1;
        }
        ZeAlgorithmNode* node = MakeCopies(cursor, channels, parent, count, name, parameters);
        // After a count of 0 there is no node, and the loop goes on to the next item.
        if (parent == nullptr && node != nullptr)
            return node;
    }
    return nullptr;
}

// Drops the space and every control character below it, inside parameters too, so "comb (0.7; 37)"
// reads as "comb(0.7;37)". ParseItems relies on this, as it has no case for blanks.
std::u16string WithoutWhiteSpace(const ZeString& text)
{
    std::u16string result;
    result.reserve(static_cast<size_t>(text.Length()));
    for (int32_t i = 0; i < text.Length(); ++i)
        if (text[i] > 32)
            result.push_back(text[i]);
    return result;
}

} // namespace

ZeAlgorithmNode* ZeAlgorithmParser::CreateNode(const ZeString& name)
{
    std::u16string units;
    for (int32_t i = 0; i < name.Length(); ++i)
        units.push_back(name[i]);
    // The name of a bare "[...]" group.
    if (units.empty())
        return new ZeAlgorithmSerial();
    for (const Keyword& keyword : kKeywords)
    {
        // The first matching row wins, by either spelling.
        if (!SameKeyword(units, keyword.shortName) && !SameKeyword(units, keyword.longName))
            continue;
        if (keyword.factory == nullptr)
            Fail("The processor '{0}' is not available in this version.", name);
        return keyword.factory();
    }
    return nullptr;
}

// Strips blanks, checks the limits, then builds. A root node is wrapped in a serial group only
// when the text opens with a count or has something left after its first item.
ZeAlgorithmNode* ZeAlgorithmParser::Parse(ZeString text, int32_t channels)
{
    const std::u16string units = WithoutWhiteSpace(text);
    if (units.empty())
        return nullptr;
    // Has to come before any node is made, since a short text with nested counts can ask for a
    // huge tree.
    CheckLimits(units, channels);
    Cursor cursor{&units, 0};
    // "3a" has no single root, so the serial group exists first and takes the three copies. If
    // parsing throws, the unique_ptr frees the group with all it holds.
    if (units[0] == u'#' || IsDigit(units[0]))
    {
        auto serial = std::make_unique<ZeAlgorithmSerial>();
        ParseItems(cursor, channels, serial.get());
        return serial.release();
    }
    std::unique_ptr<ZeAlgorithmNode> first(ParseItems(cursor, channels, nullptr));
    // "p[4comb]" ends here with the parallel group itself as the root. "a;d" goes on and is
    // wrapped, and so is "a;", because the separator is still unread.
    if (cursor.Empty())
        return first.release();
    auto serial = std::make_unique<ZeAlgorithmSerial>();
    // There is no first node when the text opens with a ']'. Otherwise it has to go in before the
    // rest is read, to keep the order of the text.
    if (first)
        serial->AddProcessor(first.release());
    ParseItems(cursor, channels, serial.get());
    return serial.release();
}

// Takes the text as it stands, without stripping blanks, so a blank where an item should begin is
// an error. Without a parent, "a;d" gives the allpass and leaves ";d" in text.
ZeAlgorithmNode* ZeAlgorithmParser::ParseList(ZeString& text, int32_t channels, ZeAlgorithmNode* parent)
{
    std::u16string units;
    for (int32_t i = 0; i < text.Length(); ++i)
        units.push_back(text[i]);
    // Stands outside the try block, so a text refused for its size is left unconsumed.
    CheckLimits(units, channels);
    Cursor cursor{&units, 0};
    ZeAlgorithmNode* node = nullptr;
    try
    {
        node = ParseItems(cursor, channels, parent);
    }
    catch (...)
    {
        // Even on an error the text is cut to where reading stopped, which shows the caller the
        // place.
        text = cursor.Rest();
        throw;
    }
    text = cursor.Rest();
    return node;
}
