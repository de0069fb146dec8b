// Tests of the preset randomizer (folders, weights, merge counts, post-processing, events) and of the
// random merge of two element trees it is built on.
#include "core/numeric/ZeGlobalRandom.h"
#include "tests/presets/ZePresetTestSupport.h"

#include <set>

namespace
{
/// An owner that records each load's "Settings" value, its marks and the post-processing calls.
class RandomOwner : public ZeTestPresetOwner
{
public:
    int postProcessed = 0;
    // A refused load is still recorded, because LoadPreset fills the vectors first and gives its
    // answer last.
    bool refuse = false;
    // Filled before the base class runs, so a load that throws under failLoad leaves an entry here
    // but none in "loaded". The indexes of the two match as long as no load has thrown.
    std::vector<bool> randomMarkWhileLoading;
    // False stands both for a missing "ActivePreset" item and for an "Edit" value of 0.
    std::vector<bool> activeEdit;
    std::vector<std::string> shared;

    bool LoadPreset(ZeXMLElement& preset, ZeControl* window) override
    {
        randomMarkWhileLoading.push_back((preset.GetFlags() & ZeXMLElement::kRandomPresetFlag) != 0);
        ZeXMLElement* active = preset.FindSubItem(ZeString("ActivePreset"));
        activeEdit.push_back(active && active->GetAttributeString("Edit", ZeString()).ToInt(10) != 0);
        shared.push_back(U(preset.GetAttributeString("SharedAttribute0", ZeString())));
        // The base class records the value and throws when failLoad is set; "refuse" then has no
        // effect, since the return below is not reached.
        ZeTestPresetOwner::LoadPreset(preset, window);
        return !refuse;
    }
    void PostProcess() override { ++postProcessed; }
    // Needed where a test runs several cases on the same owner. The inherited "value" and
    // "storeNothing" are left as they are.
    void Reset()
    {
        postProcessed = 0;
        refuse = false;
        failLoad = false;
        loaded.clear();
        rootFlagWhileLoading.clear();
        randomMarkWhileLoading.clear();
        activeEdit.clear();
        shared.clear();
    }
};

class ZePresetRandomizerTest : public ZePresetTest
{
protected:
    ZePresetRandomizerTest()
    {
        // The generator's state outlives the fixture, so it is saved here and put back by the
        // destructor. The fixed seed makes the draws of a test repeat from run to run.
        m_savedState = ZeGlobalRandom::GetState();
        ZeGlobalRandom::SetState(12345);
        // Both handlers count into fields of the fixture, which owner.Reset() does not touch; a
        // test with several cases has to zero them itself.
        manager.OnRandomized.AddHandler(&manager, [this](ZePresetEventArgs&) { ++randomized; });
        manager.OnPresetLoaded.AddHandler(&manager, [this](ZePresetEventArgs&) { ++presetLoaded; });
    }
    ~ZePresetRandomizerTest() override { ZeGlobalRandom::SetState(m_savedState); }

    /// The manager on a new preset file holding the XML of the root's content.
    void Open(const std::string& content)
    {
        // A new number for each call gives "Rnd1", "Rnd2" and so on, so a second Open in the same
        // test works on a file of its own. File, root element and Setup share the one name.
        const std::string name = "Rnd" + std::to_string(++m_files);
        WriteFile(Data(name + ".presets"), "<?xml version=\"1.0\"?><" + name + ">" + content + "</" + name + ">");
        manager.Setup(&owner, Z(name), nullptr, ZeString());
    }

    static std::string Preset(const std::string& name, const std::string& value, const std::string& extra = "")
    {
        // The texts go into the XML unescaped, so callers must pass values without quotes, "<" or
        // "&". "extra" is placed among the attributes of the preset.
        return "<preset name=\"" + name + "\" " + extra + "><Settings Value=\"" + value + "\"/></preset>";
    }

    // Declared before the manager, which gets its address in Open, so that it is destroyed after
    // it.
    RandomOwner owner;
    ZePresetManager manager;
    int randomized = 0;
    int presetLoaded = 0;
    uint64_t m_savedState = 0;
    int m_files = 0;
};

TEST_F(ZePresetRandomizerTest, WithoutRandomizerFoldersEveryPresetOfTheTreeTakesPart)
{
    // One preset lies at the root and two in a plain folder: the answer 3 shows that the search
    // goes into sub-folders.
    Open(Preset("A", "a") + "<Directory Name=\"Sub\">" + Preset("B", "b") + Preset("C", "c") + "</Directory>");
    // Set beforehand so that the empty name and id checked below are proven to come from the
    // randomizer.
    manager.GetCurrentPreset().name = Z("A");
    manager.GetCurrentPreset().id = Z("A");
    std::set<std::string> seen;
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(manager.RunRandomizer(), 3);
    for (const std::string& v : owner.loaded)
        seen.insert(v);
    EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(manager.GetCurrentPreset().name.IsEmpty());
    EXPECT_TRUE(manager.GetCurrentPreset().id.IsEmpty());
    EXPECT_EQ(randomized, 40);
    EXPECT_EQ(presetLoaded, 40);
    EXPECT_EQ(owner.postProcessed, 40);
    // No load throws here, so the entry i of each vector belongs to the same load.
    for (size_t i = 0; i < owner.loaded.size(); ++i)
    {
        EXPECT_TRUE(owner.randomMarkWhileLoading[i]);
        EXPECT_TRUE(owner.rootFlagWhileLoading[i]);
        EXPECT_TRUE(owner.activeEdit[i]);
    }
}

TEST_F(ZePresetRandomizerTest, OnlyAMultiFolderIsAlwaysUsedAndSquaresTheResult)
{
    // "Outside" lies beside the folder and has the value "x", which must not turn up once a
    // randomizer folder exists. The three presets inside give 3 x 3 = 9.
    Open(Preset("Outside", "x") + "<Directory Name=\"Randomizer Multi\">" + Preset("M1", "m1") + Preset("M2", "m2") +
         Preset("M3", "m3") + "</Directory>");
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(manager.RunRandomizer(), 9);
    for (const std::string& v : owner.loaded)
        EXPECT_NE(v, "x");
}

TEST_F(ZePresetRandomizerTest, GroupFoldersAreDrawnByWeightAndControlPostProcessing)
{
    // The weights are the "Probability" of the folders G and H, and secondPost is the
    // "AllowPostProcessing" of H. G has no such attribute, and the first case shows that
    // post-processing then takes place.
    struct Case
    {
        const char* name;
        const char* firstWeight;
        const char* secondWeight;
        const char* secondPost;
        std::set<std::string> values;
        int count;
        bool postProcess;
    };
    // The expected count is the number of presets in the drawn folder: 2 for G, 3 for H. With the
    // weights 0 and 100 the draw can end only in H, whose "0" keeps PostProcess from being called.
    const Case cases[] = {
        // All weights 0: no draw, the first group folder is taken.
        {"all zero", "0", "0", "1", {"g1", "g2"}, 2, true},
        {"only the second", "0", "100", "0", {"h1", "h2", "h3"}, 3, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this the second case would still hold the values "g1" and "g2" and the 10
        // post-processing calls of the first.
        owner.Reset();
        Open(std::string("<Directory Name=\"Randomizer\">") + "<Directory Name=\"G\" Probability=\"" + c.firstWeight +
             "\">" + Preset("G1", "g1") + Preset("G2", "g2") + "</Directory>" + "<Directory Name=\"H\" Probability=\"" +
             c.secondWeight + "\" AllowPostProcessing=\"" + c.secondPost + "\">" + Preset("H1", "h1") +
             Preset("H2", "h2") + Preset("H3", "h3") + "</Directory></Directory>");
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(manager.RunRandomizer(), c.count);
        for (const std::string& v : owner.loaded)
            EXPECT_TRUE(c.values.count(v)) << v;
        EXPECT_EQ(owner.postProcessed, c.postProcess ? 10 : 0);
    }
}

TEST_F(ZePresetRandomizerTest, MergeZeroLoadsThePickedPresetAloneWithTheFolderSharedAttributes)
{
    // The first preset carries a weight, so the pick is weighted: only "c" can be drawn. (Weights are
    // read from the stored presets; nameless ones keep their attributes, named ones are compressed.)
    Open("<Directory Name=\"Randomizer\" Merge=\"0\" SharedAttribute0=\"fromFolder\">"
         "<preset Probability=\"0\"><Settings Value=\"a\"/></preset>"
         "<preset Probability=\"0\"><Settings Value=\"b\"/></preset>"
         "<preset><Settings Value=\"c\"/></preset></Directory>");
    // The answer is the 3 presets of the folder, although a single one is loaded. "c" has no
    // "Probability" and can still be drawn, so a missing weight does not count as 0.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(manager.RunRandomizer(), 3);
    for (size_t i = 0; i < owner.loaded.size(); ++i)
    {
        EXPECT_EQ(owner.loaded[i], "c");
        EXPECT_TRUE(owner.activeEdit[i]);
        EXPECT_EQ(owner.shared[i], "fromFolder");
    }
}

TEST_F(ZePresetRandomizerTest, ZeroOrOnePresetLoadsNothingYetRefreshesAndFiresTheEvents)
{
    for (int presets = 0; presets <= 1; ++presets)
    {
        SCOPED_TRACE(presets);
        owner.Reset();
        randomized = presetLoaded = 0;
        // With no preset the root is empty; with one there is nothing to merge it with. The answer
        // is the number found, 0 or 1, and the refresh happens either way.
        Open(presets ? Preset("Only", "o") : std::string());
        EXPECT_EQ(manager.RunRandomizer(), presets);
        EXPECT_TRUE(owner.loaded.empty());
        EXPECT_EQ(owner.postProcessed, 1);
        EXPECT_EQ(randomized, 1);
        EXPECT_EQ(presetLoaded, 1);
    }
}

TEST_F(ZePresetRandomizerTest, ARefusedLoadAnswersZeroAndAFailingLoadCountsAsLoaded)
{
    Open(Preset("A", "a") + Preset("B", "b"));
    // A load answered with false makes the result 0 and holds back OnPresetLoaded, while
    // OnRandomized fires all the same.
    owner.refuse = true;
    EXPECT_EQ(manager.RunRandomizer(), 0);
    EXPECT_EQ(presetLoaded, 0);
    EXPECT_EQ(randomized, 1);
    owner.refuse = false;
    // Now the owner throws instead. The exception does not leave RunRandomizer, which answers 2 as
    // after a good load and fires OnPresetLoaded, the first time in this test.
    owner.failLoad = true;
    EXPECT_EQ(manager.RunRandomizer(), 2);
    EXPECT_EQ(presetLoaded, 1);
}

TEST(ZePresetRandomizerCounts, MergeCountsFollowTheRemainingPresets)
{
    struct Case
    {
        int32_t remaining;
        bool multi;
        int32_t expected;
    };
    // An ordinary folder gives at least 1, even with nothing remaining, while a multi folder gives
    // 0 for 0. For 9 remaining presets the multi count is 4 against 2.
    const Case cases[] = {{9, false, 2}, {9, true, 4},  {0, false, 1},    {1, false, 1}, {0, true, 0},
                          {2, true, 2},  {20, true, 8}, {1000, false, 7}, {32, false, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(ZePresetManager::GetRandomMergeCount(c.remaining, c.multi), c.expected)
            << c.remaining << (c.multi ? " multi" : "");
}

TEST(ZeXMLElementRandomMerge, ConsumesTheOtherTreeAndTakesOnlyWhatEitherSideHad)
{
    // This test has no fixture to look after the generator, so it keeps the state itself and sets
    // it again after the loop.
    const uint64_t saved = ZeGlobalRandom::GetState();
    std::set<std::string> values;
    std::set<std::string> xValues;
    int withQ = 0;
    int withY = 0;
    // Fixed seeds make the counts below repeatable, and 200 of them let both outcomes of each
    // choice appear.
    for (uint64_t seed = 1; seed <= 200; ++seed)
    {
        ZeGlobalRandom::SetState(seed);
        ZeXMLElement a;
        ZeXMLElement b;
        // Both trees have "x" with a "deep" inside; "p" exists in the first alone, "q" and "y" in
        // the second alone. The root names differ, which does not hinder the merge.
        ParseXML(a, "<a p=\"1\">va<x v=\"a1\"><deep v=\"ad\"/></x></a>");
        ParseXML(b, "<b q=\"2\">vb<x v=\"b1\"><deep v=\"bd\"/></x><y v=\"b2\"><z/></y></b>");
        a.RandomMerge(b, true);
        EXPECT_EQ(b.GetSubItemCount(), 0);
        values.insert(U(a.GetValue().ToString()));
        ZeXMLElement* x = a.FindSubItem(ZeString("x"));
        // Matched on both sides, so it has to be there after the merge whatever was drawn; its "v"
        // then comes from one side or the other.
        ASSERT_NE(x, nullptr);
        xValues.insert(U(x->GetAttributeString("v", ZeString())));
        if (ZeXMLElement* y = a.FindSubItem(ZeString("y")))
        {
            ++withY;
            EXPECT_EQ(y->GetSubItemCount(), 0) << "unmatched sub-items come without their own sub-items";
        }
        // An attribute that the other tree lacks stays with its value, whatever the seed.
        EXPECT_EQ(U(a.GetAttributeString("p", ZeString())), "1");
        withQ += a.FindAttribute("q") != nullptr;
    }
    ZeGlobalRandom::SetState(saved);
    // Exactly these two: a value is taken whole from one side, neither mixed nor dropped.
    EXPECT_EQ(values, (std::set<std::string>{"va", "vb"}));
    EXPECT_EQ(xValues, (std::set<std::string>{"a1", "b1"}));
    // The bounds are wide on purpose of the draw: "y" and "q" are sometimes taken over and
    // sometimes not, "y" in 51 to 149 of the 200 merges and "q" in 31 to 109.
    EXPECT_GT(withY, 50);
    EXPECT_LT(withY, 150);
    EXPECT_GT(withQ, 30);
    EXPECT_LT(withQ, 110);
}
} // namespace
