// Tests of the shared character filters.
#include "core/text/search/ZeCharacterFilter.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// The characters of probe that the filter accepts.
std::u16string Accepted(const ZeCharacterFilter& filter, const std::u16string& probe)
{
    std::u16string out;
    for (char16_t c : probe)
        if (filter.IsAllowed(c))
            out.push_back(c);
    return out;
}
} // namespace

TEST(ZeCharacterFilterTest, EachFilterAcceptsItsClassAndNamesItsKind)
{
    const std::u16string probe = u"aZ09 ,-.fGx+_\u00E9\u0661";
    struct Case
    {
        const char* name;
        const ZeCharacterFilter& filter;
        std::u16string accepted;
        uint8_t kind;
    };
    const Case cases[] = {
        {"any", ZeCharacterFilter::AnyCharacter(), probe, 23},
        {"letters", ZeCharacterFilter::Letters(), u"aZfGx", 1},
        {"alphanumeric", ZeCharacterFilter::Alphanumeric(), u"aZ09fGx", 3},
        {"simple text", ZeCharacterFilter::SimpleText(), u"aZ09 ,-.fGx", 7},
        {"integer", ZeCharacterFilter::Integer(), u"09-", 2},
        {"decimal", ZeCharacterFilter::Decimal(), u"09,-.", 6},
        {"hexadecimal", ZeCharacterFilter::Hexadecimal(), u"a09f", 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Accepted(c.filter, probe), c.accepted);
        EXPECT_EQ(c.filter.GetKind(), c.kind);
    }
    // A high unit whose low byte is a digit is not a digit.
    EXPECT_FALSE(ZeCharacterFilter::Integer().IsAllowed(static_cast<char16_t>(0x0130)));
}
