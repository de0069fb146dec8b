// Tests of preset records: compression and expansion, the online-exchange folder, exchange tags, names, identities.
#include "presets/ZePresetManager.h"
#include "tests/presets/ZePresetTestSupport.h"

TEST(ZePresetRecordsTest, CompressionRoundTripsInBothWriterForms)
{
    // The same record must survive both forms of the inner data, so the whole round trip runs once
    // for each.
    for (const bool disableZBL : {false, true})
    {
        SCOPED_TRACE(disableZBL ? "XML text inside" : "ZBL inside");
        // A static switch that applies beyond this tree; the end of the loop body sets it back for
        // the tests that follow.
        ZeXMLElement::SetDisableZBL(disableZBL);
        ZeXMLElement tree;
        ParseXML(tree, "<r><preset name=\"P\" info=\"\" ExchangeIndex=\"17\" Favourite=\"1\" Extra=\"e\">"
                       "<Settings Value=\"v\"><Deep x=\"1\"/></Settings></preset></r>");
        ZeXMLElement original;
        // A copy is needed because the pass below rewrites the preset inside the tree.
        original.Assign(*tree.GetFirstSubItem());

        // The answer counts the presets that were compressed. What remains outside is a small set
        // of attributes; the content, the empty "info" and "Extra" move into the value.
        EXPECT_EQ(ZePresetManager::NormalizePresetTree(tree), 1);
        ZeXMLElement& stored = *tree.GetFirstSubItem();
        EXPECT_EQ(stored.GetSubItemCount(), 0);
        EXPECT_EQ(stored.FindAttribute("info"), nullptr);
        EXPECT_EQ(stored.FindAttribute("Extra"), nullptr);
        EXPECT_EQ(stored.FindAttribute("compressed")->GetValue().ToInt(), 1);
        EXPECT_EQ(stored.FindAttribute("Favourite")->GetValue().ToInt(), 1);
        // The outer tag starts again at 0, although the preset came with 17.
        EXPECT_EQ(stored.FindAttribute("ExchangeIndex")->GetValue().ToInt(), 0);
        EXPECT_TRUE(stored.GetValue().IsCompressed());

        // Inside, the plain preset keeps its own "ExchangeIndex" 17.
        ZeXMLElement inner;
        // Expanding into another element leaves the stored record compressed, which is why
        // ExpandAllPresets still finds 1 to expand.
        ZePresetManager::ExpandPreset(stored, inner);
        EXPECT_EQ(U(inner.GetAttributeString("ExchangeIndex", ZeString())), "17");

        EXPECT_EQ(ZePresetManager::ExpandAllPresets(tree), 1);
        // The item is fetched anew from the tree and must equal the copy in full, with the empty
        // "info" and the attribute "Extra" back in place.
        EXPECT_EQ(tree.GetFirstSubItem()->Compare(original), 0);
        ZeXMLElement::SetDisableZBL(false);
    }
}

TEST(ZePresetRecordsTest, NormalisationCases)
{
    struct Case
    {
        const char* name;
        const char* xml;
        int32_t expected;
        const char* names; // of the root's items after the pass
    };
    // The second case answers 0, so not even "a", which stands before the nameless preset, is
    // counted; the empty name shows as ",,". In the last case the preset in the folder counts, but
    // the list holds direct items and so reads "D".
    const Case cases[] = {
        {"empty preset between two is removed", "<r><preset name=\"a\"/><preset/><preset name=\"b\"/></r>", 2, "a,b"},
        {"nameless preset with info stops the pass",
         "<r><preset name=\"a\"/><preset info=\"i\"/><preset name=\"b\"/></r>", 0, "a,,b"},
        {"compressed presets stay", "<r><preset name=\"a\" compressed=\"1\"/></r>", 0, "a"},
        {"presets inside folders", "<r><Directory Name=\"D\"><preset name=\"a\"/></Directory></r>", 1, "D"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement tree;
        ParseXML(tree, c.xml);
        EXPECT_EQ(ZePresetManager::NormalizePresetTree(tree), c.expected);
        EXPECT_EQ(Names(tree), c.names);
    }
}

TEST(ZePresetRecordsTest, OnlineExchangeIsFlattenedInOrder)
{
    ZeXMLElement tree;
    // The presets lie up to two folders deep, and "x" stands after the folder "A".
    ParseXML(tree, "<r><Directory Name=\"ONLINE EXCHANGE\">"
                   "<Directory Name=\"A\"><preset name=\"a1\"/><preset name=\"a2\"/>"
                   "<Directory Name=\"B\"><preset name=\"b1\"/></Directory></Directory>"
                   "<preset name=\"x\"/></Directory></r>");
    EXPECT_GE(ZePresetManager::NormalizePresetTree(tree), 1);
    ZeXMLElement& exchange = *tree.GetFirstSubItem();
    // The direct preset "x" keeps its place in front, and the presets of the removed folders
    // follow in reading order: a1 and a2 from "A", then b1 from "B".
    EXPECT_EQ(Names(exchange), "x,a1,a2,b1");
    EXPECT_EQ(exchange.FindSubItem(ZeString("Directory")), nullptr);
}

TEST(ZePresetRecordsTest, ExchangeIndexTagsAllOrUntagged)
{
    ZeXMLElement tree;
    ParseXML(tree, "<r><preset name=\"a\" ExchangeIndex=\"5\"/><preset name=\"b\"/>"
                   "<Directory Name=\"D\"><preset name=\"c\"/></Directory></r>");
    // With false, presets that have a tag keep it: "a" stays at 5, and "b" and the nested "c" make
    // the 2. With true all 3 are written, and "a" changes from 5 to 1.
    EXPECT_EQ(ZePresetManager::SetExchangeIndex(tree, false, ZeString("9")), 2);
    EXPECT_EQ(U(tree.GetFirstSubItem()->GetAttributeString("ExchangeIndex", ZeString())), "5");
    EXPECT_EQ(ZePresetManager::SetExchangeIndex(tree, true, ZeString("1")), 3);
    EXPECT_EQ(U(tree.GetFirstSubItem()->GetAttributeString("ExchangeIndex", ZeString())), "1");
}

TEST(ZePresetRecordsTest, NameNormalisation)
{
    ZeXMLElement tree;
    // Blanks at both ends go, and the run of spaces and a tab in the middle becomes one space.
    tree.AddSubItem(ZeString("preset"))->SetAttribute("name", ZeVariant(Z("  Warm \t  Pad  ")));
    ZePresetManager::NormalizePresetNames(tree);
    EXPECT_EQ(U(tree.GetFirstSubItem()->GetAttributeString("name", ZeString())), "Warm Pad");

    struct Case
    {
        const char* in;
        const char* out;
    };
    // Words in capitals are lowered after the first letter, but "warm PAD" keeps its "PAD" and
    // gains just the capital W. In "9 LIVES" the first character is a digit, so no letter ends up
    // as a capital.
    const Case cases[] = {
        {"WARM PAD", "Warm pad"},  {"Warm Pad", "Warm Pad"}, {"warm PAD", "Warm PAD"},
        {"  x1 BASS ", "X1 bass"}, {"9 LIVES", "9 lives"},   {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(U(ZePresetManager::NormalizePresetName(Z(c.in))), c.out);
    }
}

TEST(ZePresetRecordsTest, Identities)
{
    ZeXMLElement tree;
    // Two named presets with equal content, then two nameless ones that differ in nothing but
    // "ExchangeIndex".
    ParseXML(tree, "<r><preset name=\"One\"><S v=\"1\"/></preset><preset name=\"Two\"><S v=\"1\"/></preset>"
                   "<preset a=\"1\" ExchangeIndex=\"3\"/><preset a=\"1\" ExchangeIndex=\"4\"/></r>");
    ZeXMLElement& one = *tree.GetFirstSubItem();
    // A named preset has no identity while it is still plain; it must be compressed first.
    EXPECT_THROW(ZePresetManager::GetPresetIdentity(one), ZeException);
    ZeXMLElement& plainA = *one.GetNext()->GetNext();
    ZeXMLElement& plainB = *plainA.GetNext();
    // The identity of a nameless preset is built from its attributes, and "ExchangeIndex" is left
    // out, so the tags 3 and 4 do not separate the two.
    EXPECT_EQ(U(ZePresetManager::GetPresetIdentity(plainA)), "a=1;");
    EXPECT_EQ(ZePresetManager::GetPresetIdentity(plainA), ZePresetManager::GetPresetIdentity(plainB));

    // Equal stored bytes give equal identities whatever the outer names say.
    ZePresetManager::NormalizePresetTree(tree);
    // The references taken before the pass are still used after it: the pass rewrites these
    // records in place.
    ZeXMLElement& two = *one.GetNext();
    one.SetAttribute("name", ZeVariant(ZeString("Same")));
    two.SetAttribute("name", ZeVariant(ZeString("Same")));
    // The inner names differ ("One", "Two"), so the bytes differ.
    EXPECT_NE(ZePresetManager::GetPresetIdentity(one), ZePresetManager::GetPresetIdentity(two));
    two.SetAttribute("name", ZeVariant(ZeString("Other")));
    // Both records now hold the bytes of "One" while the outer names are "Same" and "Other"; the
    // identities agree, so the outer name plays no part.
    two.SetValue(one.GetValue());
    EXPECT_EQ(ZePresetManager::GetPresetIdentity(one), ZePresetManager::GetPresetIdentity(two));
}
