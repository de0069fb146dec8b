// Tests of ZeTranslationCollector: marker calls found in source files, new items and the log.
#include "io/translations/ZeTranslationCollector.h"

#include "tests/io/ZeIoTestSupport.h"

#include <gtest/gtest.h>

namespace
{
std::string TranslationCollectorU(const ZeString& s)
{
    return s.ToUTF8();
}

/// "original|info" of every item, in order.
std::vector<std::string> Items(ZeXMLElement& tree)
{
    // An item without an info attribute and one with an empty info both give "original|", so the
    // expected lists cannot tell the two apart. GetRequiredSubItem raises when "items" is missing,
    // so the helper also needs a tree that has that list.
    std::vector<std::string> items;
    ZeXMLSubItemIterator walk;
    walk.Start(*tree.GetRequiredSubItem("items"), "item");
    while (walk.Next())
        items.push_back(
            TranslationCollectorU(walk.GetCurrent()->GetAttributeString(ZeHashedString("original"), ZeString())) + "|" +
            TranslationCollectorU(walk.GetCurrent()->GetAttributeString(ZeHashedString("info"), ZeString())));
    return items;
}
} // namespace

TEST(ZeTranslationCollector, FindsMarkedTexts)
{
    // Each row pins one rule of the scan. A letter right before the marker rules it out, as in
    // str( and attr(, while a space before the bracket is accepted. Adjacent quoted parts are
    // joined, so "Save " and "all" give "Save all". In the escapes row the quotes and the line
    // break are decoded, while the unknown \x leaves nothing behind.
    struct Case
    {
        const char* name;
        const char* source;
        std::vector<std::string> items;
    } cases[] = {
        {"plain call", "x = tr(\"Open\");", {"Open|"}},
        {"letters before t", "x = str(\"No\"); attr(\"No\");", {}},
        {"capitals", "TR(\"Big\")", {"Big|"}},
        {"joined parts and info", "tr_(\"Save \" \"all\", \"menu\")", {"Save all|menu"}},
        {"info ignored for tr", "tr(\"A\", \"b\")", {"A|"}},
        {"escapes", "trmark(\"Say \\\"hi\\\"\\n\\x\")", {"Say \"hi\"\n|"}},
        {"not a quoted text", "tr(name); tr (\"Later\")", {"Later|"}},
        {"other identifier", "trace(\"x\"); trinternal(\"In\")", {"In|"}},
        {"carriage returns and NUL skipped", "tr(\r\"A\rB\")", {"AB|"}},
        {"unterminated at the end", "tr(\"Open", {}},
        {"same text twice", "tr(\"Twice\"); tr(\"TWICE\");", {"Twice|"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // No t.xml is written for these cases, so the collector itself has to supply the
        // "translation" root and the "items" list that are read below.
        ZeTestFolder folder;
        ZeWriteTestFile(folder.Path("a.cpp"), c.source);
        ZeTranslationCollector collector(folder.ZePath("t.xml"));
        collector.ScanSourceFile(folder.ZePath("a.cpp"));
        EXPECT_EQ(Items(collector.GetTree()), c.items);
        EXPECT_EQ(TranslationCollectorU(collector.GetTree().GetName()), "translation");
    }
}

TEST(ZeTranslationCollector, KnownTextsAddNothingAndNewOnesAreLogged)
{
    // The stored file has "Open" translated to German alone, so French is the attribute the
    // collector has to fill in.
    ZeTestFolder folder;
    {
        ZeXMLElement tree;
        tree.SetName("translation");
        ZeXMLElement* languages = tree.AddSubItem("languages");
        languages->AddSubItem("language")->SetAttribute(ZeHashedString("code"), ZeVariant(ZeString("de")));
        languages->AddSubItem("language")->SetAttribute(ZeHashedString("code"), ZeVariant(ZeString("fr")));
        ZeXMLElement* item = tree.AddSubItem("items")->AddSubItem("item");
        item->SetAttribute(ZeHashedString("original"), ZeVariant(ZeString("Open")));
        item->SetAttribute(ZeHashedString("de"), ZeVariant(ZeString("Auf")));
        tree.SaveToFile(folder.ZePath("t.xml"), false);
    }
    // The known text is written in lower case on purpose: it must match the stored "Open"
    // regardless of case.
    ZeWriteTestFile(folder.Path("a.cpp"), "tr(\"open\"); tr_(\"Close\");");
    {
        // The inner block destroys the collector before the log is read back further down.
        ZeTranslationCollector collector(folder.ZePath("t.xml"));
        // Every item gets an empty attribute for each language it lacks.
        ZeXMLElement* first = collector.GetTree().GetRequiredSubItem("items")->GetFirstSubItem();
        EXPECT_TRUE(first->FindAttribute(ZeHashedString("fr")) != nullptr);
        // Being in the loaded file does not make a text used; a scan has to meet it first.
        EXPECT_FALSE(collector.IsUsed("Open", ZeString()));
        collector.ScanSourceFile(folder.ZePath("a.cpp"));
        EXPECT_TRUE(collector.IsUsed("Open", ZeString()));
        EXPECT_TRUE(collector.IsUsed("close", ZeString()));
        // The stored spelling "Open" is kept and "open" adds no second item.
        EXPECT_EQ(Items(collector.GetTree()), (std::vector<std::string>{"Open|", "Close|"}));
        ZeXMLElement* added = first->GetNext();
        EXPECT_EQ(TranslationCollectorU(added->GetAttributeString(ZeHashedString("source"), ZeString())),
                  folder.Path("a.cpp"));
        EXPECT_TRUE(added->FindAttribute(ZeHashedString("info")) != nullptr);
        EXPECT_TRUE(added->FindAttribute(ZeHashedString("de")) != nullptr);
        EXPECT_TRUE(added->FindAttribute(ZeHashedString("fr")) != nullptr);
    }
    // The log names the scanned file once under a rule of 51 hyphens, then lists the new texts.
    // "Open" was known already and is therefore absent.
    EXPECT_EQ(ZeReadTestFile(folder.Path("t.xml.log")),
              "\r\n" + std::string(51, '-') + "\r\n" + folder.Path("a.cpp") + "\r\n\r\nClose\r\n");

    ZeExpectFailure([&] { ZeTranslationCollector(folder.ZePath("t.xml")).ScanSourceFile(folder.ZePath("none.cpp")); },
                    "File \"" + folder.Path("none.cpp") +
                        "\" could not be opened. Make sure that it exists.\nError: \"No such file or directory\".",
                    257);
}
