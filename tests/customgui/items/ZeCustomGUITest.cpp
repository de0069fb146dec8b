// Tests of re-attaching item targets by their text IDs, and of the row placer of generated items.
#include "customgui/items/ZeCustomGUI.h"

#include "customgui/items/ZeItemRowPlacer.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct RemapRig
{
    ZeGainTestPlugin* plugin = new ZeGainTestPlugin(3, 6);
    ZeTestHost host{plugin};
    ZeString report;
    int32_t attachedTo = -1;

    RemapRig()
    {
        plugin->Setup();
        const char* names[] = {"Gain", "Drive", "Tone", "Mix", "Width", "Tone"};
        for (int32_t i = 0; i < 6; ++i)
            plugin->GetMultiParameter(i)->Name = ZeString::FromLatin1(names[i]);
    }
    void Remap(int32_t& index, ZeString& id)
    {
        ZeCustomGUI::RemapTarget(
            *plugin, index, id, ZeString("Knob 1"), [this](ZeMultiParameter& mp) { attachedTo = mp.GetIndex(); },
            report);
    }
};
} // namespace

TEST(ZeCustomGUITest, RemapTargetFollowsTheIDs)
{
    struct Case
    {
        int32_t index;
        const char* id;
        int32_t resultIndex;
        const char* resultId;
        const char* report;
    };
    const Case cases[] = {
        // Same name in other letter case: left alone.
        {1, "DRIVE", 1, "DRIVE", ""},
        // No ID (an older project): the current name becomes the ID, the index stays.
        {3, "", 3, "Mix", "Control Knob 1 had no text ID (older version), set to Mix\n"},
        // The multiparameter moved from 3 to 4.
        {3, "width", 4, "width", "Control Knob 1 with ID width remapped from 3 to 4\n"},
        // Two matches: each remaps, the last one wins.
        {0, "Tone", 5, "Tone",
         "Control Knob 1 with ID Tone remapped from 0 to 2\nControl Knob 1 with ID Tone remapped from 2 to 5\n"},
        {2, "Reverb", 2, "Reverb",
         "Control Knob 1 with ID Reverb (but currently Tone) cannot be remapped !!! No such MP found !!!\n"},
        // No target: skipped even with an ID.
        {-1, "Gain", -1, "Gain", ""},
        // An index past the multiparameters is a failed lookup when no name matches.
        {9, "Nothing", 9, "Nothing",
         "Control Knob 1 with ID Nothing (but currently ) cannot be remapped !!! No such MP found !!!\n"},
    };
    for (const Case& c : cases)
    {
        RemapRig rig;
        int32_t index = c.index;
        ZeString id = ZeString::FromLatin1(c.id);
        rig.Remap(index, id);
        EXPECT_EQ(index, c.resultIndex) << c.id;
        EXPECT_EQ(id, ZeString::FromLatin1(c.resultId)) << c.id;
        EXPECT_EQ(rig.report.ToUTF8(), c.report) << c.id;
    }
    RemapRig rig;
    int32_t index = 0;
    ZeString id("Width");
    rig.Remap(index, id);
    EXPECT_EQ(rig.attachedTo, 4);
}

namespace
{
/// An item that records what the placer did to it.
struct PlacedItem : ZeItemRowPlacer::Item
{
    explicit PlacedItem(std::string n, bool second = false, bool flagged = false)
        : name(std::move(n))
        , hasSecond(second)
        , hasFlags(flagged)
    {
    }
    void SetSize(int32_t w, int32_t h) override
    {
        width = w;
        height = h;
    }
    void SetPosition(ZePoint p) override { position = p; }
    void AttachTarget(int32_t index) override { target = index; }
    bool HasSecondTarget() const override { return hasSecond; }
    void AttachSecondTarget(int32_t index) override { secondTarget = index; }
    void SetColor(ZeColor c) override { color = c; }
    bool HasFlags() const override { return hasFlags; }
    void SetFlags(uint8_t f) override { flags = f; }
    void SetLabelSetting(int32_t value) override { labelSetting = value; }

    std::string name;
    bool hasSecond = false;
    bool hasFlags = false;
    bool adopted = false;
    int32_t width = -1;
    int32_t height = -1;
    ZePoint position{-1, -1};
    int32_t target = -1;
    int32_t secondTarget = -1;
    ZeColor color;
    int flags = -1;
    int32_t labelSetting = -1;
};

/// A custom GUI that lists its items by name in order; palette entry e is (e, 0, 0).
struct PlacerCanvas : ZeItemRowPlacer::Canvas
{
    void Adopt(ZeItemRowPlacer::Item& item) override { static_cast<PlacedItem&>(item).adopted = true; }
    ZeItemRowPlacer::Item& MakeLabel() override
    {
        labels.push_back(std::make_unique<PlacedItem>("label" + std::to_string(labels.size()), false, true));
        return *labels.back();
    }
    void AddItem(ZeItemRowPlacer::Item& item) override { order.push_back(static_cast<PlacedItem&>(item).name); }
    ZeColor GetPaletteColor(int32_t entry) const override
    {
        return ZeColor::FromRGBA(static_cast<uint8_t>(entry), 0, 0);
    }

    std::vector<std::unique_ptr<PlacedItem>> labels;
    std::vector<std::string> order;
};
} // namespace

TEST(ZeItemRowPlacerTest, ItemsFillRowsUpToTheLimitAndTheFirstOfARowNeverWraps)
{
    struct Size
    {
        int32_t width, height;
    };
    struct Case
    {
        const char* name;
        int32_t labelMode;
        std::vector<Size> sizes;
        std::vector<ZePoint> items;
        std::vector<ZePoint> labels;
        ZePoint endPosition;
        int32_t endRowHeight;
    };
    const Case cases[] = {
        {"third of width 100 wraps below the tallest",
         0,
         {{100, 40}, {100, 60}, {100, 30}},
         {{0, 0}, {100, 0}, {0, 60}},
         {},
         {100, 60},
         30},
        {"labels above, rows 32 taller",
         1,
         {{100, 40}, {100, 60}, {100, 30}},
         {{0, 32}, {100, 32}, {0, 124}},
         {{0, 0}, {100, 0}, {0, 92}},
         {100, 92},
         62},
        {"a row filled exactly keeps its last item",
         0,
         {{125, 10}, {125, 20}, {1, 5}},
         {{0, 0}, {125, 0}, {0, 20}},
         {},
         {1, 20},
         5},
        {"the first of a row never wraps, however wide",
         0,
         {{300, 10}, {50, 10}, {400, 15}},
         {{0, 0}, {0, 10}, {0, 20}},
         {},
         {400, 20},
         15},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PlacerCanvas canvas;
        ZeItemRowPlacer::State state;
        state.rowWidthLimit = 250;
        ZeItemRowPlacer placer(canvas, state);
        std::vector<std::unique_ptr<PlacedItem>> items;
        for (const Size& size : c.sizes)
        {
            items.push_back(std::make_unique<PlacedItem>("item" + std::to_string(items.size())));
            placer.Place(*items.back(), size.width, size.height, c.labelMode, false);
        }
        EXPECT_EQ(state.createdCount, static_cast<int32_t>(c.sizes.size()));
        for (size_t k = 0; k < items.size(); ++k)
        {
            EXPECT_TRUE(items[k]->adopted);
            EXPECT_EQ(items[k]->position, c.items[k]) << k;
            EXPECT_EQ(items[k]->width, c.sizes[k].width);
            EXPECT_EQ(items[k]->height, c.sizes[k].height);
        }
        ASSERT_EQ(canvas.labels.size(), c.labels.size());
        for (size_t k = 0; k < c.labels.size(); ++k)
        {
            EXPECT_EQ(canvas.labels[k]->position, c.labels[k]) << k;
            EXPECT_EQ(canvas.labels[k]->width, c.sizes[k].width);
            EXPECT_EQ(canvas.labels[k]->height, 32);
        }
        EXPECT_EQ(state.position, c.endPosition);
        EXPECT_EQ(state.rowHeight, c.endRowHeight);
    }
}

TEST(ZeItemRowPlacerTest, ItemAndLabelTakeTheTargetThePaletteColourAndTheFlags)
{
    PlacerCanvas canvas;
    ZeItemRowPlacer::State state;
    state.rowWidthLimit = 1000;
    state.targetIndex = 4;
    state.colorIndex = 11;
    state.flags = 0x21;
    ZeItemRowPlacer placer(canvas, state);

    // An XY pad (a second target slot, a flag field) with a label of mode 2.
    PlacedItem pad("pad", true, true);
    placer.Place(pad, 80, 80, 2, true);
    EXPECT_EQ(canvas.order, (std::vector<std::string>{"label0", "pad"})) << "the label is added first";
    EXPECT_EQ(pad.target, 4);
    EXPECT_EQ(pad.secondTarget, 5);
    EXPECT_EQ(pad.color.r, 2) << "colour index 11 is palette entry 2";
    EXPECT_EQ(pad.flags, 0x21);
    const PlacedItem& label = *canvas.labels[0];
    EXPECT_EQ(label.target, 4);
    EXPECT_EQ(label.color.r, 2);
    EXPECT_EQ(label.flags, 0x21);
    EXPECT_EQ(label.labelSetting, 3);

    // A knob without a second slot or flags, label mode 1, a negative colour index.
    state.targetIndex = 7;
    state.colorIndex = -1;
    PlacedItem knob("knob");
    placer.Place(knob, 40, 40, 1, true);
    EXPECT_EQ(knob.target, 7);
    EXPECT_EQ(knob.secondTarget, -1);
    EXPECT_EQ(knob.color.r, 8);
    EXPECT_EQ(knob.flags, -1);
    EXPECT_EQ(canvas.labels[1]->labelSetting, -1);

    // Without attaching, the item keeps its own target and colour; its label still names the target.
    PlacedItem plain("plain");
    placer.Place(plain, 40, 40, 1, false);
    EXPECT_EQ(plain.target, -1);
    EXPECT_EQ(plain.color.r, 0);
    EXPECT_EQ(canvas.labels[2]->target, 7);
    EXPECT_EQ(state.createdCount, 3);
    EXPECT_EQ(canvas.order.size(), 6u);
}
