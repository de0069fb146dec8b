// The random network generator of the modulation and reverb network language.
#include "networks/algorithms/ZeAlgorithmParser.h"

#include "core/numeric/ZeGlobalRandom.h"

#include <cmath>
#include <string>

namespace
{

// Indexed by a draw of 0 to 7. Entry 0 is a bare list, written without a head or brackets.
constexpr const char* kGroupHeads[8] = {"", "p", "b", "pw", "cross", "crosslp", "st", "stw"};
// The fewest items to aim for under the head at the same index; only bypass makes do with one.
constexpr int32_t kLeastItems[8] = {2, 2, 1, 2, 2, 2, 2, 2};
// Row 0 holds the plain forms and row 1 the cross-channel ones. A column shares its index with
// kMultipliers, so the two tables have to change together.
constexpr const char* kFeedbackHeads[2][9] = {
    {"cc", "an", "ca", "cn", "cnb", "cni", "rp", "rpd", "fdn"},
    {"xc", "an", "ca", "xn", "xn", "xnb", "an", "an", "xn"},
};
// Scales the item count under the head of the same column: "cc" gets 4, 8, 12 or 16 items, "an" 1
// to 4 before the minimum is applied.
constexpr int32_t kMultipliers[9] = {4, 1, 4, 1, 1, 1, 2, 2, 1};
constexpr const char* kFilterGroups[5] = {"[fh;fl]", "b[fh;fl]", "b[fam]", "b[fa]", "b[v]"};
// The second column is used in cross-channel context. A repeated row doubles its chance, so "c"
// comes up in 2 of 26 draws. The row count has to agree with the modulus in Generate.
constexpr const char* kLeaves[26][2] = {
    {"c", "x"},
    {"c", "x"},
    {"cb", "xb"},
    {"cb", "xb"},
    {"a", "a"},
    {"a", "a"},
    {"d", "d"},
    {"v", "v"},
    {"fl", "fl"},
    {"fh", "fh"},
    {"f", "f"},
    {"fa", "fa"},
    {"fam", "fam"},
    {"l", "l"},
    {"sat", "sat"},
    {"fdn4", "xfdn4"},
    {"fdn4d", "xfdn4d"},
    {"r", "4b[a]"},
    {"rd", "a"},
    {"swap", "swap"},
    {"autopan", "autopan"},
    {"tremolo", "tremolo"},
    {"pitch", "pitch"},
    {"freqshift", "freqshift"},
    {"widening", "widening"},
    {"spectral", "spectral"},
};

// Each draw moves the global state on, so adding, dropping or reordering draws changes what a
// given state generates.
uint32_t Draw() noexcept
{
    return ZeGlobalRandom::Next();
}

bool StartsAsName(const std::string& text) noexcept
{
    if (text.empty())
        return false;
    const char c = text[0];
    return c == '[' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string Generate(int32_t depth, bool x, int32_t* counter)
{
    int32_t head = static_cast<int32_t>(Draw() & 7u);
    // A bypass group is not used as the outermost one; parallel takes its place.
    if (depth == 0 && head == 2)
        head = 1;
    const int32_t least = kLeastItems[head];
    std::string text;
    bool levelX = x;
    int32_t multiplier = 1;
    bool close = false;
    // Three draws in four take an ordinary head, the fourth one of kFeedbackHeads.
    if ((Draw() & 3u) != 0)
    {
        text = kGroupHeads[head];
        if (head != 0)
        {
            text += '[';
            close = true;
        }
    }
    else
    {
        // The root of 0 to 80 favours the later columns: index i comes from 2i + 1 values, so
        // column 0 has 1 chance in 81 and column 8 has 17.
        const int32_t index = static_cast<int32_t>(std::sqrt(static_cast<double>(Draw() % 81u)));
        text = kFeedbackHeads[x ? 1 : 0][index];
        text += '[';
        multiplier = kMultipliers[index];
        // Everything inside such a group uses the cross-channel leaves, whatever x was.
        levelX = true;
        close = true;
    }
    // The root of 0 to 9 plus one gives 1, 2, 3 or 4 with chances of 1, 3, 5 and 1 in ten, before
    // the multiplier.
    int32_t n = (static_cast<int32_t>(std::sqrt(static_cast<double>(Draw() % 10u))) + 1) * multiplier;
    if (n < least)
        n = least;
    // The counter is shared with nested calls, so the list may end before n, even below the
    // minimum.
    for (int32_t i = 0; i < n && *counter < 20; ++i)
    {
        if (i > 0)
            text += ';';
        const uint32_t a = Draw();
        const uint32_t b = Draw();
        if ((a & 1u) == 0)
        {
            uint32_t pattern = b % 9u;
            // In cross-channel context the plain reverb and the "cc" pattern are passed over for
            // the pattern after them.
            if (levelX && (pattern == 0 || pattern == 3))
                ++pattern;
            switch (pattern)
            {
            case 0: text += "r"; break;
            case 1: text += "[" + std::to_string(Draw() % 7u + 2u) + "a]"; break;
            case 2: text += "[#a]"; break;
            case 3: text += "cc[#l;#b[fh;fl]]"; break;
            case 4: text += "[#b[a]]"; break;
            case 5: text += "p[" + std::to_string(Draw() % 7u + 4u) + (levelX ? "x]" : "c]"); break;
            case 6: text += levelX ? "p[#x]" : "p[#c]"; break;
            case 7: text += levelX ? "p[#b[x]]" : "p[#c]"; break;
            default: text += kFilterGroups[Draw() % 5u]; break;
            }
        }
        else
        {
            std::string prefix;
            if ((b & 3u) == 0)
            {
                // Gives 1 to 4, with 1 written as '#', the channel count.
                const uint32_t k = (Draw() & 3u) + 1u;
                prefix = k == 1 ? "#" : std::to_string(k);
            }
            std::string item;
            // The chance of 1 in n + 2 keeps long lists from nesting more often than short ones.
            // At depth 3 the test stops early and makes no draw.
            if (depth < 3 && Draw() % static_cast<uint32_t>(n + 2) == 0)
                item = Generate(depth + 1, levelX, counter);
            else
                item = kLeaves[Draw() % 26u][levelX ? 1 : 0];
            // A count must be followed by a name or a group: an item that starts otherwise (a count
            // of its own, or nothing) is wrapped in a group so that the text still parses.
            if (!prefix.empty() && !StartsAsName(item))
                item = "[" + item + "]";
            text += prefix + item;
        }
        ++*counter;
    }
    if (close)
        text += ']';
    return text;
}

} // namespace

ZeString ZeAlgorithmParser::GenerateRandom(int32_t depth, bool x, int32_t* counter)
{
    // Without a counter from the caller the text gets a fresh budget of its own.
    int32_t local = 0;
    return ZeString::FromUTF8(Generate(depth, x, counter != nullptr ? counter : &local));
}
