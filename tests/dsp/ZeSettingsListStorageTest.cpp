// Tests of the settings list members of the store context: flag arrays, band rows and object arrays.
#include "core/ZeException.h"
#include "dsp/ZeFrequencyBandRow.h"
#include "io/xml/ZeStoreContextLists.h"

#include <gtest/gtest.h>

namespace
{

// An object that stores one number, standing in for an equalizer band.
struct Band
{
    int32_t value = 0;
    // Serves both directions: saving writes Gain, loading replaces value only when Gain is
    // present, so an element without it leaves the old number. GetAttribute takes no name here, so
    // it relies on the HasAttribute call in the condition just before it; keep the two together.
    void Store(ZeStoreContext& context)
    {
        if (context.IsSaving())
            context.element->SetAttribute("Gain", ZeVariant(value));
        else if (context.element->HasAttribute("Gain"))
            value = context.element->GetAttribute().ToInt();
    }
};

} // namespace

// The third argument is the number of the first flag and the fourth the default. With default
// true, sixteen ones write nothing; clearing flags[3] then adds the single attribute Item3 with
// the text 0.
TEST(ZeSettingsListStorageTest, FlagArraysWriteOnlyWhatDiffers)
{
    uint8_t flags[16];
    std::fill(flags, flags + 16, 1);
    ZeXMLElement e;
    ZeStoreContext saving{ZeStoreContext::kSaving, &e};
    saving.StoreFlagArray(flags, ZeString("Item"), 0, true);
    EXPECT_EQ(e.GetAttributeCount(), 0);
    flags[3] = 0;
    saving.StoreFlagArray(flags, ZeString("Item"), 0, true);
    EXPECT_EQ(e.GetAttributeCount(), 1);
    EXPECT_EQ(e.GetAttributeString("Item3", ZeString()), ZeString("0"));

    ZeXMLElement empty;
    // A mode of 0 makes a loading context, the counterpart of kSaving.
    ZeStoreContext loadingEmpty{0, &empty};
    // The fill with 7 matters: the zeros checked below can then only come from the load, which
    // must write the default into every flag whose attribute is missing.
    std::fill(flags, flags + 16, 7);
    loadingEmpty.StoreFlagArray(flags, ZeString("Item"), 0, false);
    for (uint8_t f : flags)
        EXPECT_EQ(f, 0);
}

// Numbering starts at 2 here, so FlagN lands in flags[N - 2]: Flag2 in flags[0], Flag5 in flags[3]
// and Flag7 in flags[5].
TEST(ZeSettingsListStorageTest, FlagTextsAndSubItems)
{
    ZeXMLElement e;
    e.SetAttribute("Flag5", ZeVariant(ZeString("1")));
    e.SetAttribute("Flag6", ZeVariant(ZeString("")));
    // This text is present, so the default true does not apply, yet it loads as 0: the hexadecimal
    // form does not count as a set flag.
    e.SetAttribute("Flag7", ZeVariant(ZeString("0x1")));
    e.SetAttribute("Flag2", ZeVariant(ZeString("0")));
    e.AddSubItem(ZeString("Flag2"))->SetAttribute("value", ZeVariant(ZeString("1")));
    uint8_t flags[16] = {};
    ZeStoreContext loading{0, &e};
    loading.StoreFlagArray(flags, ZeString("Flag"), 2, true);
    EXPECT_EQ(flags[0], 1); // the sub-item wins over the attribute
    EXPECT_EQ(flags[3], 1);
    EXPECT_EQ(flags[4], 0);
    EXPECT_EQ(flags[5], 0);
    EXPECT_EQ(flags[6], 1); // missing: the default

    // Flag8 was absent in the first load and took the default. Once a sub-item of that name
    // exists, its value attribute is mandatory: the load throws instead of falling back, and the
    // message names the attribute.
    e.AddSubItem(ZeString("Flag8"));
    try
    {
        loading.StoreFlagArray(flags, ZeString("Flag"), 2, true);
        FAIL() << "a flag sub-item without its value loaded";
    }
    catch (const ZeException& error)
    {
        EXPECT_NE(error.GetMessage().Find(ZeString("value")), -1);
    }
}

TEST(ZeSettingsListStorageTest, BandRowsLoadInFileOrderWithDefaults)
{
    ZeXMLElement e;
    ZeXMLElement* first = e.AddSubItem(ZeString("Item"));
    first->SetAttribute("Name", ZeVariant(ZeString("Bass")));
    first->SetAttribute("Row", ZeVariant(int32_t(2)));
    first->FindOrAddSubItem(ZeString("Min"))->SetAttribute("value", ZeVariant(1.5));
    first->FindOrAddSubItem(ZeString("Max"))->SetAttribute("value", ZeVariant(9.0));
    e.AddSubItem(ZeString("Other"));
    e.AddSubItem(ZeString("Item"));
    e.AddSubItem(ZeString("Item"))->SetAttribute("Enabled", ZeVariant(int32_t(0)));

    ZeArray<ZeFrequencyBandRow*> rows;
    // A row already present before loading. Since the load clears the list, the count is 3, one
    // for each Item; without clearing it would be 4. The sub-item called Other adds no row.
    rows.Add(new ZeFrequencyBandRow());
    ZeStoreContext loading{0, &e};
    loading.StoreBandRows(rows, ZeString("Item"), true);
    ASSERT_EQ(rows.Count(), 3);
    EXPECT_EQ(rows[0]->name, ZeString("Bass"));
    EXPECT_EQ(rows[0]->row, 2);
    EXPECT_EQ(rows[0]->minimum, 1.5);
    EXPECT_EQ(rows[0]->maximum, ZeFrequencyBandRow::kMaximumLog); // clamped to 20 kHz
    // The second Item has neither attributes nor sub-items, so this row shows the defaults.
    // Minimum and maximum share one value, which makes the default range zero wide.
    const ZeFrequencyBandRow& plain = *rows[1];
    EXPECT_EQ(plain.name, ZeString("Undefined"));
    EXPECT_EQ(plain.minimum, 2.6434526764861874);
    EXPECT_EQ(plain.maximum, 2.6434526764861874);
    EXPECT_EQ(plain.color.r, 255);
    EXPECT_EQ(plain.color.b, 0);
    EXPECT_EQ(plain.color.a, 100);
    EXPECT_EQ(plain.height, 1);
    EXPECT_TRUE(plain.IsEnabled());
    EXPECT_EQ(plain.flags[3], 0);
    EXPECT_FALSE(rows[2]->IsEnabled());

    // Saved rows come back the same; without clearing, loaded rows follow the ones present.
    ZeXMLElement saved;
    ZeStoreContext saving{ZeStoreContext::kSaving, &saved};
    saving.StoreBandRows(rows, ZeString("Item"), true);
    EXPECT_EQ(saved.GetSubItemCount(), 3);
    ZeStoreContext reloading{0, &saved};
    // Three rows are appended to the three present, so rows[3] mirrors rows[0] and rows[5] mirrors
    // rows[2], whose disabled state has to survive the round trip.
    reloading.StoreBandRows(rows, ZeString("Item"), false);
    ASSERT_EQ(rows.Count(), 6);
    EXPECT_EQ(rows[3]->name, ZeString("Bass"));
    EXPECT_EQ(rows[3]->color.a, 100);
    EXPECT_FALSE(rows[5]->IsEnabled());
    // The list holds raw pointers to heap rows, which have to be deleted explicitly.
    rows.DeleteAll();
}

TEST(ZeSettingsListStorageTest, ObjectArraysMatchByPosition)
{
    Band bands[4];
    // These pointers refer to the local array above, so this list must not be emptied with
    // DeleteAll as the row list is.
    ZeArray<Band*> objects;
    for (Band& b : bands)
        objects.Add(&b);
    ZeXMLElement e;
    e.AddSubItem(ZeString("point"))->SetAttribute("Gain", ZeVariant(int32_t(5)));
    e.AddSubItem(ZeString("junk"));
    e.AddSubItem(ZeString("point"))->SetAttribute("Gain", ZeVariant(int32_t(6)));
    bands[2].value = 7;
    bands[3].value = 8;
    ZeStoreContext loading{0, &e};
    // Positions count matching sub-items only: junk is skipped, so the second point goes to
    // bands[1], not bands[2]. The result is the number of objects loaded, and objects beyond it
    // keep their values.
    EXPECT_EQ(loading.StoreObjectArray(objects, ZeString("point")), 2);
    EXPECT_EQ(bands[0].value, 5);
    EXPECT_EQ(bands[1].value, 6);
    EXPECT_EQ(bands[2].value, 7);
    EXPECT_EQ(bands[3].value, 8);

    // Saving into the element just loaded replaces its content: four sub-items remain, all named
    // point. Appending would have left seven, junk included.
    ZeStoreContext saving{ZeStoreContext::kSaving, &e};
    EXPECT_EQ(saving.StoreObjectArray(objects, ZeString("point")), 4);
    EXPECT_EQ(e.GetSubItemCount(), 4);
    EXPECT_EQ(e.CountSubItems(ZeString("point")), 4);
}

namespace
{
/// A record without stored fields, as the custom GUI items keep their points.
struct PointRecord
{
    unsigned char bytes[48] = {};
};
} // namespace

TEST(ZeSettingsListStorageTest, PointRecordsCountTheirSubItemsOnly)
{
    ZeXMLElement element(ZeString("item"));
    // The x values 0, 10 and 20 are there to be ignored: a load takes only the number of matching
    // sub-items, and the records stay zero.
    for (int32_t i = 0; i < 3; ++i)
        element.AddSubItem(ZeString("point"))->SetAttribute("x", ZeVariant(i * 10));
    element.AddSubItem(ZeString("other"));
    struct Case
    {
        const char* name;
        int32_t before;
        bool clear;
        int32_t after;
    } cases[] = {{"three sub-items give three records", 0, true, 3},
                 {"clear drops the old records first", 2, true, 3},
                 {"without clear they are appended", 2, false, 5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeArray<PointRecord*> list;
        for (int32_t i = 0; i < c.before; ++i)
            list.Add(new PointRecord());
        ZeStoreContext load{0, &element};
        load.StorePointRecords(list, ZeString("point"), c.clear);
        ASSERT_EQ(list.Count(), c.after);
        for (PointRecord* r : list)
            for (unsigned char b : r->bytes)
                ASSERT_EQ(b, 0) << "whatever the sub-items hold, the records stay zero";
        // Each case allocates its own records, so they are released before the list goes out of
        // scope.
        list.DeleteAll();
    }

    ZeArray<PointRecord*> two;
    two.Add(new PointRecord());
    two.Add(new PointRecord());
    ZeXMLElement saved(ZeString("item"));
    ZeStoreContext save{ZeStoreContext::kSaving, &saved};
    save.StorePointRecords(two, ZeString("point"), false);
    ASSERT_EQ(saved.GetSubItemCount(), 2);
    for (ZeXMLElement* e = saved.GetFirstSubItem(); e; e = e->GetNext())
    {
        EXPECT_EQ(e->GetName().ToUTF8(), "point");
        EXPECT_EQ(e->GetAttributeCount(), 0);
        EXPECT_EQ(e->GetSubItemCount(), 0);
    }
    ZeStoreContext none{ZeStoreContext::kSaving, nullptr};
    none.StorePointRecords(two, ZeString("point"), false); // no element: nothing to write to
    EXPECT_EQ(two.Count(), 2);
    two.DeleteAll();
}
