// Tests of the filter-type icons: loaded from the program's resource file once, retried after a
// missing resource, and drawn (not blank).
#include "graphs/panels/ZeFilterIcons.h"

#include "core/ZeException.h"
#include "core/text/ZeString.h"
#include "graphics/ZeBitmap.h"
#include "io/resources/ZeResourceLibrary.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <utility>

namespace
{
int32_t InkedPixels(const ZeBitmap& icon)
{
    int32_t inked = 0;
    for (int32_t i = 0; i < icon.GetWidth() * icon.GetHeight(); ++i)
        inked += (icon.GetPixels()[i] >> 24) != 0;
    return inked;
}

class ZeFilterIconsTest : public ::testing::Test
{
protected:
    void SetUp() override { ZeResourceLibrary::BuiltIn().LoadFromFile(ZeString::FromUTF8(ZE_BUILT_RESOURCE_FILE)); }
    void TearDown() override { ZeResourceLibrary::BuiltIn().Clear(); }
};
} // namespace

TEST_F(ZeFilterIconsTest, LoadsEverySectionIconOnceAndSharesKeys)
{
    LoadFilterTypeIcons();
    for (int32_t type = 0; type < 10; ++type)
    {
        SCOPED_TRACE(type);
        const ZeBitmap& icon = GetFilterTypeIcon(type);
        EXPECT_EQ(icon.GetWidth(), 32);
        EXPECT_EQ(icon.GetHeight(), 20);
        EXPECT_GT(InkedPixels(icon), 40);
        EXPECT_LT(InkedPixels(icon), 32 * 20);
    }
    // "Low-pass" and "Low-pass 6" share the "lowpass" icon; "Peak" and "Low-pass" differ.
    const ZeBitmap& a = GetFilterTypeIcon(4);
    const ZeBitmap& b = GetFilterTypeIcon(6);
    EXPECT_TRUE(std::equal(a.GetPixels(), a.GetPixels() + 640, b.GetPixels()));
    EXPECT_FALSE(std::equal(a.GetPixels(), a.GetPixels() + 640, GetFilterTypeIcon(0).GetPixels()));

    // A second call reads nothing: with the library emptied it still succeeds.
    ZeResourceLibrary::BuiltIn().Clear();
    EXPECT_NO_THROW(LoadFilterTypeIcons());
}

TEST_F(ZeFilterIconsTest, MissingResourceThrowsAndTheNextCallRetries)
{
    LoadFilterTypeIcons();
    GetFilterTypeIcon(9).Clear(); // notch
    GetFilterTypeIcon(2).Clear(); // lowshelf
    ZeResourceLibrary::BuiltIn().Clear();
    try
    {
        LoadFilterTypeIcons();
        FAIL() << "no exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), "Cannot find requested resource (eqlowshelf).");
    }
    EXPECT_EQ(GetFilterTypeIcon(4).GetWidth(), 32); // loaded icons stay
    ZeResourceLibrary::BuiltIn().LoadFromFile(ZeString::FromUTF8(ZE_BUILT_RESOURCE_FILE));
    LoadFilterTypeIcons();
    EXPECT_EQ(GetFilterTypeIcon(2).GetWidth(), 32);
    EXPECT_EQ(GetFilterTypeIcon(9).GetWidth(), 32);
}

TEST_F(ZeFilterIconsTest, LoadsTheStateVariableIcons)
{
    LoadStateVariableFilterIcons();
    for (int32_t type = 0; type < 5; ++type)
        EXPECT_GT(InkedPixels(GetStateVariableFilterIcon(type)), 40) << type;
    // The state-variable bell uses the "peak" icon.
    LoadFilterTypeIcons();
    EXPECT_TRUE(std::equal(GetStateVariableFilterIcon(0).GetPixels(), GetStateVariableFilterIcon(0).GetPixels() + 640,
                           GetFilterTypeIcon(0).GetPixels()));
}

TEST_F(ZeFilterIconsTest, LoadsTheExtendedIconsAndKeepsThemOnAMissingOne)
{
    LoadFilterIconsExtended();
    for (int32_t i = 0; i < kExtendedFilterIconCount; ++i)
    {
        SCOPED_TRACE(i);
        const ZeBitmap& icon = GetExtendedFilterIcon(i);
        EXPECT_EQ(icon.GetWidth(), 32);
        EXPECT_EQ(icon.GetHeight(), 20);
        EXPECT_GT(InkedPixels(icon), 40);
        EXPECT_LT(InkedPixels(icon), 32 * 20);
    }
    // Icons of one key are alike; the slopes, the all-pass and the shelves all differ.
    const auto same = [](int32_t a, int32_t b)
    {
        const uint32_t* p = GetExtendedFilterIcon(a).GetPixels();
        return std::equal(p, p + 640, GetExtendedFilterIcon(b).GetPixels());
    };
    EXPECT_TRUE(same(0, 3));
    EXPECT_TRUE(same(4, 6));
    for (const auto& [a, b] : {std::pair{4, 8}, std::pair{5, 9}, std::pair{8, 9}, std::pair{14, 0}, std::pair{14, 12}})
        EXPECT_FALSE(same(a, b)) << a << " " << b;
    EXPECT_STREQ(GetExtendedFilterIconKey(8), "lowslope");
    EXPECT_STREQ(GetExtendedFilterIconKey(15), "");

    // Two icons dropped and the library emptied: the first missing one is named, the rest stay.
    GetExtendedFilterIcon(9).Clear();  // highslope
    GetExtendedFilterIcon(14).Clear(); // allpass
    ZeResourceLibrary::BuiltIn().Clear();
    try
    {
        LoadFilterIconsExtended();
        FAIL() << "no exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), "Cannot find requested resource (eqhighslope).");
    }
    EXPECT_EQ(GetExtendedFilterIcon(8).GetWidth(), 32);
    EXPECT_EQ(GetExtendedFilterIcon(14).GetWidth(), 0);
    // The next call, with the library back, loads the two; a further one loads nothing.
    ZeResourceLibrary::BuiltIn().LoadFromFile(ZeString::FromUTF8(ZE_BUILT_RESOURCE_FILE));
    LoadFilterIconsExtended();
    EXPECT_EQ(GetExtendedFilterIcon(9).GetWidth(), 32);
    EXPECT_EQ(GetExtendedFilterIcon(14).GetWidth(), 32);
    ZeResourceLibrary::BuiltIn().Clear();
    EXPECT_NO_THROW(LoadFilterIconsExtended());
}
