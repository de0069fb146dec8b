// Tests of the typed attribute readers (colours, points, keyword enumerations) and the indexed doubles
// of the store context, with the point and variant feeders of the formatter.
#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
// Builds small element trees in memory, never from a file, and checks what the readers, the store
// context and the formatter make of them. The reader tests put one text attribute on a fresh
// element and read it back with a fallback that differs from the expected result. The store tests
// hand the same element first to a saving context and then to a loading one, so the second half
// depends on what the first wrote. Target arrays are prefilled with values the load should not
// produce, which tells a written entry from an untouched one.
std::unique_ptr<ZeXMLElement> WithAttribute(const char* name, const char* value)
{
    auto e = std::make_unique<ZeXMLElement>();
    e->SetAttribute(ZeHashedString(ZeString::FromUTF8(name)), ZeVariant(ZeString::FromUTF8(value)));
    return e;
}

TEST(ZeXMLElementTypedReaders, PointsAndColours)
{
    struct Case
    {
        const char* text;
        ZePoint point;
    };
    // Both separators are accepted. A missing or unreadable second part gives 0, so "7" reads as
    // {7, 0} and "-2,x" as {-2, 0}. An empty text gives {0, 0}, not the fallback {9, 9}.
    for (const Case& c :
         {Case{"3;4", {3, 4}}, Case{"3,4", {3, 4}}, Case{"7", {7, 0}}, Case{"-2,x", {-2, 0}}, Case{"", {0, 0}}})
    {
        SCOPED_TRACE(c.text);
        auto holder = WithAttribute("corner", c.text);
        ZeXMLElement& e = *holder;
        EXPECT_EQ(e.GetAttributePoint(ZeHashedString("corner"), ZePoint{9, 9}), c.point);
        // The fallback is for an attribute that is absent, not for one that is present with a poor
        // text.
        EXPECT_EQ(e.GetAttributePoint(ZeHashedString("other"), ZePoint{9, 9}), (ZePoint{9, 9}));
    }
    auto redElement = WithAttribute("color", "FF000080");
    ZeXMLElement& red = *redElement;
    // The digits are read in pairs as red, green, blue and alpha, so the final 80 becomes 128.
    // With six digits, as below, alpha is 255.
    EXPECT_EQ(red.GetAttributeColor(ZeHashedString("color"), ZeColor{}), ZeColor::FromRGBA(255, 0, 0, 128));
    auto greenElement = WithAttribute("color", "00FF00");
    ZeXMLElement& green = *greenElement;
    EXPECT_EQ(green.GetAttributeColor(ZeHashedString("color"), ZeColor{}), ZeColor::FromRGBA(0, 255, 0, 255));
    EXPECT_EQ(green.GetAttributeColor(ZeHashedString("missing"), ZeColor::FromRGBA(1, 2, 3, 4)),
              ZeColor::FromRGBA(1, 2, 3, 4));
}

TEST(ZeXMLElementTypedReaders, KeywordEnumerations)
{
    struct Case
    {
        const char* name;
        const char* text;
        int32_t value;
    };
    // Letter case does not matter and two words can combine, as in "triangle EXTERIOR" giving 10.
    // Unknown or empty text gives the reader's own value, such as 1 for an empty corner type or 2
    // for "sideways", not the caller's fallback.
    const Case cases[] = {
        {"cornertype", "round", 1},
        {"cornertype", "", 1},
        {"cornertype", "Rounded", 1},
        {"cornertype", "triangle EXTERIOR", 10},
        {"inversion", "INVERTED", 1},
        {"inversion", "Inverse", 3},
        {"gradienttype", "Vertical double", 2},
        {"gradienttype", "horizontal", 4},
        {"gradienttype", "sideways", 2},
        {"fontlabel", "large2", 5},
        {"fontlabel", "huge", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.name << "=" << c.text);
        auto holder = WithAttribute(c.name, c.text);
        ZeXMLElement& e = *holder;
        const ZeHashedString key(ZeString::FromUTF8(c.name));
        const std::string name = c.name;
        // The fallback 7 is no row's expected value, so a reader that wrongly returns it fails the
        // test. A name other than the first three goes to the font reader, so a row for a new kind
        // needs its own branch here.
        const int32_t value = name == "cornertype"     ? e.GetAttributeCornerType(key, 7)
                              : name == "inversion"    ? e.GetAttributeInversion(key, 7)
                              : name == "gradienttype" ? e.GetAttributeGradientType(key, 7)
                                                       : e.GetAttributeStdFont(key, 7);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(e.GetAttributeCornerType(ZeHashedString("absent"), 7), 7);
    }
}

TEST(ZeXMLElementTypedReaders, IndexedDoubles)
{
    ZeXMLElement element;
    ZeStoreContext saving{ZeStoreContext::kSaving, &element};
    // With a default of 1.0 only index 1 differs, so the save writes the single attribute
    // "Guide1".
    double guides[4] = {1.0, 0.5, 1.0, 1.0};
    saving.StoreIndexedDoubles(guides, ZeString("Guide"), 0, 1.0);
    EXPECT_EQ(element.GetAttributeCount(), 1);
    EXPECT_NE(element.FindAttribute(ZeHashedString("Guide1")), nullptr);
    ZeStoreContext loading{0, &element};
    // The sevens must all go: entries with no attribute are set to the default 1.0, not left as
    // they were.
    double loaded[4] = {7, 7, 7, 7};
    loading.StoreIndexedDoubles(loaded, ZeString("Guide"), 0, 1.0);
    EXPECT_EQ(std::vector<double>(loaded, loaded + 4), (std::vector<double>{1.0, 0.5, 1.0, 1.0}));

    ZeXMLElement items;
    // A value may lie in a numbered attribute or in the "value" attribute of a numbered sub-item,
    // and a decimal comma is read like a point: "2,5" loads as 2.5.
    items.SetAttribute(ZeHashedString("Item3"), ZeVariant(ZeString("2,5")));
    items.AddSubItem(ZeString("Item5"))->SetAttribute(ZeHashedString("value"), ZeVariant(ZeString("0.25")));
    double all[32];
    std::fill(std::begin(all), std::end(all), 9.0);
    // Without a default argument, the 30 entries that have no data load as 0.0.
    ZeStoreContext{0, &items}.StoreIndexedDoubles(all, ZeString("Item"), 0);
    for (int32_t i = 0; i < 32; ++i)
        EXPECT_EQ(all[i], i == 3 ? 2.5 : i == 5 ? 0.25 : 0.0) << i;

    // A sub-item without "value" stops the load there; the values before it are kept.
    items.AddSubItem(ZeString("Item1"));
    std::fill(std::begin(all), std::end(all), 9.0);
    // The parentheses keep the comma of the braced list inside one macro argument. Index 0 is
    // loaded before "Item1" throws, so all[0] is 0.0 while all[2] keeps its 9.0.
    EXPECT_THROW(ZeStoreContext({0, &items}).StoreIndexedDoubles(all, ZeString("Item"), 0), ZeException);
    EXPECT_EQ(all[0], 0.0);
    EXPECT_EQ(all[2], 9.0);
}

TEST(ZeXMLElementTypedReaders, FormatterFeedsPointsAndVariants)
{
    // Each feeder fills the next placeholder in call order, so the point goes to {0} and the
    // variant to {1}.
    EXPECT_EQ(ZeFormatter("at {0} is {1}").AddPoint(ZePoint{12, -3}).AddVariant(ZeVariant(int32_t(5))).GetText(),
              ZeString("at 12,-3 is 5"));
}
} // namespace

namespace
{
/// An item that counts how it was stored, saved only when used.
struct CountingItem : ZeIndexedStoreItem
{
    // Decides whether a save writes the item; loading goes by the sub-items present instead.
    bool used = false;
    int32_t stores = 0;
    int32_t resets = 0;
    uint32_t lastFlags = 0;
    bool IsStoredItem() const override { return used; }
    void StoreItem(ZeStoreContext& context) override
    {
        ++stores;
        // Kept because the context an item receives need not carry the flags of the context that
        // was asked to store the list.
        lastFlags = context.flags;
        if (context.IsSaving())
            context.element->SetAttribute(ZeHashedString("Used"), ZeVariant(true));
    }
    void ResetItem() override { ++resets; }
};
} // namespace

TEST(ZeXMLElementTypedReaders, IndexedItemsUnderNumberedKeys)
{
    CountingItem lfos[3];
    lfos[1].used = true;
    ZeIndexedStoreItem* items[3] = {&lfos[0], &lfos[1], &lfos[2]};
    ZeXMLElement element(ZeString("LFOs"));
    ZeStoreContext saving{ZeStoreContext::kSaving | ZeStoreContext::kCompactNames, &element};
    saving.StoreIndexedItems(items, 3, ZeString("LFO"), 0);
    // Unused items leave no sub-item, and the used one keeps its own index in the name: "LFO1",
    // not "LFO0".
    ASSERT_EQ(element.GetSubItemCount(), 1);
    EXPECT_EQ(element.GetFirstSubItem()->GetName().ToUTF8(), "LFO1");
    EXPECT_EQ(lfos[1].lastFlags, ZeStoreContext::kSaving) << "a saved item gets the saving bit alone";

    ZeStoreContext loading{ZeStoreContext::kCompactNames, &element};
    loading.StoreIndexedItems(items, 3, ZeString("LFO"), 0);
    // Items without a sub-item are reset on load, so old state does not survive. The middle item
    // has now been stored twice, once per direction, and the load passes its flags on unchanged.
    EXPECT_EQ(lfos[0].resets, 1);
    EXPECT_EQ(lfos[2].resets, 1);
    EXPECT_EQ(lfos[1].stores, 2);
    EXPECT_EQ(lfos[1].lastFlags, ZeStoreContext::kCompactNames);

    // Surround volumes over an array of any length.
    double volumes[3] = {1.0, 0.5, 1.0};
    ZeXMLElement surround(ZeString("SurroundVolume"));
    ZeStoreContext{ZeStoreContext::kSaving, &surround}.StoreIndexedDoubles(volumes, 3, ZeString("Channel"), 0, 1.0);
    EXPECT_EQ(surround.GetAttributeCount(), 1);
    EXPECT_NE(surround.FindAttribute(ZeHashedString("Channel1")), nullptr);
    ZeXMLElement empty(ZeString("SurroundVolume"));
    double loaded[3] = {0.0, 0.0, 0.0};
    ZeStoreContext{0, &empty}.StoreIndexedDoubles(loaded, 3, ZeString("Channel"), 0, 1.0);
    EXPECT_EQ(std::vector<double>(loaded, loaded + 3), (std::vector<double>{1.0, 1.0, 1.0}));
}
