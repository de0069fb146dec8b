// Tests of what a loaded tree gives back when it is destroyed after its values, names and indexes
// were read, replaced, renamed or copied out: every pooled-text reference exactly once, every heap
// block it took.
#include "core/text/ZeTextPool.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"

#include <functional>
#include <gtest/gtest.h>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using ze::detail::TextPoolBlock;

/// A tree whose values lie in many text-pool blocks: 500 groups, each with a title, four items
/// (a long and a short text attribute, a number, a long text value) and a note without attributes
/// (a long text value), and one element of 40 long text attributes. Texts of textLength
/// characters and more: at 40 most of a node block's texts share a few pool blocks, at 2000 they
/// spread over more pool blocks than a node block counts.
std::unique_ptr<ZeXMLElement> BuildSample(int textLength)
{
    auto root = std::make_unique<ZeXMLElement>(ZeString("shelf"));
    root->SetAttribute("version", ZeVariant(int32_t(1)));
    const auto text = [textLength](const std::string& head, int n)
    {
        std::string t = head + " " + std::to_string(n) + " ";
        t.append(static_cast<size_t>(textLength + n % 7), char('a' + n % 26));
        return ZeVariant(ZeString::FromUTF8(t));
    };
    for (int g = 0; g < 500; ++g)
    {
        ZeXMLElement* group = root->AddSubItem(ZeString("group"));
        group->SetAttribute("title", text("title", g));
        for (int i = 0; i < 4; ++i)
        {
            ZeXMLElement* item = group->AddSubItem(ZeString("item"));
            item->SetAttribute("text", text("item text", g * 4 + i));
            item->SetAttribute("short", ZeVariant(ZeString("s")));
            item->SetAttribute("n", ZeVariant(int32_t(g * 4 + i)));
            item->SetValue(text("item value", g + i));
        }
        group->AddSubItem(ZeString("note"))->SetValue(text("note", g));
    }
    ZeXMLElement* wide = root->AddSubItem(ZeString("wide"));
    for (int a = 0; a < 40; ++a)
        wide->SetAttribute(ZeHashedString(ZeString::FromUTF8("a" + std::to_string(a))), text("wide", a));
    return root;
}

std::string Stored(const ZeXMLElement& tree, bool xml)
{
    ZeXMLElement::SetDisableZBL(xml);
    ZeMemoryStream stored;
    tree.SaveToStream(stored, false);
    ZeXMLElement::SetDisableZBL(false);
    return std::string(reinterpret_cast<const char*>(stored.GetData()), static_cast<size_t>(stored.GetSize()));
}

std::unique_ptr<ZeXMLElement> Load(std::string& bytes)
{
    ZeMemoryStream stream;
    stream.AttachBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    auto root = std::make_unique<ZeXMLElement>();
    root->LoadFromStream(stream);
    return root;
}

/// Every value of the tree, read through the const accessors only.
void ForEachValue(const ZeXMLElement& e, const std::function<void(const ZeVariant&)>& f)
{
    f(e.GetValue());
    for (const ZeXMLAttribute* a = e.GetFirstAttribute(); a != nullptr; a = a->GetNext())
        f(static_cast<const ZeXMLAttribute*>(a)->GetValue());
    for (const ZeXMLElement* s = e.GetFirstSubItem(); s != nullptr; s = s->GetNext())
        ForEachValue(*s, f);
}

ZeXMLElement* GroupAt(ZeXMLElement& root, int index)
{
    ZeXMLElement* e = root.GetFirstSubItem();
    for (int i = 0; i < index; ++i)
        e = e->GetNext();
    return e;
}

ZeXMLElement* ItemOf(ZeXMLElement& root, int group, int item)
{
    ZeXMLElement* e = GroupAt(root, group)->GetFirstSubItem();
    for (int i = 0; i < item; ++i)
        e = e->GetNext();
    return e;
}

ZeVariant HeapText(int length, char c)
{
    return ZeVariant(ZeString::FromUTF8(std::string(static_cast<size_t>(length), c)));
}

ZeVariant WideText(int length)
{
    std::string t;
    for (int i = 0; i < length; ++i)
        t += "\xe2\x82\xac"; // U+20AC
    return ZeVariant(ZeString::FromUTF8(t));
}

ZeVariant Buffer(int length)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7);
    ZeVariant v;
    v.SetBuffer(bytes.data(), length, false);
    return v;
}

/// What is done to a loaded tree before it is destroyed; values it keeps past the tree go to kept.
struct Touch
{
    const char* name;
    std::function<void(ZeXMLElement&, std::vector<ZeVariant>& kept)> touch;
};

const std::vector<Touch>& Touches()
{
    static const std::vector<Touch> touches = {
        {"nothing", [](ZeXMLElement&, std::vector<ZeVariant>&) {}},
        {"read through const accessors, values copied out and kept",
         [](ZeXMLElement& r, std::vector<ZeVariant>& kept)
         {
             const ZeXMLElement& c = r;
             const ZeXMLElement* group = c.GetFirstSubItem()->GetNext();
             kept.push_back(group->GetValue());
             kept.push_back(static_cast<const ZeXMLAttribute*>(group->FindAttribute("title"))->GetValue());
             kept.push_back(static_cast<const ZeXMLElement*>(group->GetFirstSubItem())->GetValue());
             EXPECT_FALSE(c.GetAttributeString("version", ZeString()).IsEmpty());
             EXPECT_EQ(c.Compare(c), 0);
         }},
        {"element value replaced through GetValue by a heap text",
         [](ZeXMLElement& r, std::vector<ZeVariant>&) { ItemOf(r, 3, 1)->GetValue() = HeapText(5000, 'h'); }},
        {"element value set to a buffer",
         [](ZeXMLElement& r, std::vector<ZeVariant>&) { ItemOf(r, 450, 2)->SetValue(Buffer(100)); }},
        {"element buffer set", [](ZeXMLElement& r, std::vector<ZeVariant>&)
         { GroupAt(r, 7)->GetLastSubItem()->SetBuffer("bytes of a buffer", 17, false); }},
        {"element value appended to",
         [](ZeXMLElement& r, std::vector<ZeVariant>&) { ItemOf(r, 20, 0)->GetValue().AppendText(ZeString(" more")); }},
        {"element value moved out and kept", [](ZeXMLElement& r, std::vector<ZeVariant>& kept)
         { kept.push_back(std::move(GroupAt(r, 499)->GetLastSubItem()->GetValue())); }},
        {"element value copied out through GetValue and kept",
         [](ZeXMLElement& r, std::vector<ZeVariant>& kept) { kept.push_back(ItemOf(r, 2, 3)->GetValue()); }},
        {"attribute replaced through GetAttribute by a wide text",
         [](ZeXMLElement& r, std::vector<ZeVariant>&)
         {
             ZeXMLElement* item = ItemOf(r, 5, 2);
             ASSERT_TRUE(item->HasAttribute("text"));
             item->GetAttribute() = WideText(40);
         }},
        {"attribute replaced through GetRequiredAttribute by a buffer",
         [](ZeXMLElement& r, std::vector<ZeVariant>&) { GroupAt(r, 300)->GetRequiredAttribute("title") = Buffer(64); }},
        {"attribute node's value replaced by a heap text", [](ZeXMLElement& r, std::vector<ZeVariant>&)
         { ItemOf(r, 100, 0)->GetFirstAttribute()->GetValue() = HeapText(6000, 'q'); }},
        {"attribute set again", [](ZeXMLElement& r, std::vector<ZeVariant>&)
         { ItemOf(r, 250, 3)->SetAttribute("text", HeapText(4500, 'x')); }},
        {"attribute value moved out and kept", [](ZeXMLElement& r, std::vector<ZeVariant>& kept)
         { kept.push_back(std::move(GroupAt(r, 10)->GetFirstAttribute()->GetValue())); }},
        {"element renamed to a name of its own", [](ZeXMLElement& r, std::vector<ZeVariant>&)
         { GroupAt(r, 11)->SetName(ZeString::FromUTF8(std::string(300, 'n'))); }},
        {"attribute renamed to a name of its own", [](ZeXMLElement& r, std::vector<ZeVariant>&)
         { ItemOf(r, 12, 1)->GetFirstAttribute()->SetName(ZeString::FromUTF8(std::string(400, 'm'))); }},
        {"attribute index built by lookups through the const element",
         [](ZeXMLElement& r, std::vector<ZeVariant>&)
         {
             const ZeXMLElement& wide = *r.GetLastSubItem();
             for (int round = 0; round < 8; ++round)
                 EXPECT_NE(wide.FindAttribute("a17"), nullptr);
         }},
        {"leaf cleared", [](ZeXMLElement& r, std::vector<ZeVariant>&) { GroupAt(r, 40)->GetLastSubItem()->Clear(); }},
        {"value taken by a random cross-over",
         [](ZeXMLElement& r, std::vector<ZeVariant>&)
         {
             ZeXMLElement source(ZeString("note"));
             source.SetValue(HeapText(3000, 'r'));
             const ZeXMLElement* note = GroupAt(r, 60)->GetLastSubItem();
             // The value is taken on a coin; the rest of the cross-over has nothing to draw for.
             for (int i = 0; i < 64 && note->GetValue().Compare(source.GetValue()) != 0; ++i)
                 GroupAt(r, 60)->GetLastSubItem()->RandomCombine(source, false);
             EXPECT_EQ(note->GetValue().Compare(source.GetValue()), 0);
         }},
        {"sub-item assigned",
         [](ZeXMLElement& r, std::vector<ZeVariant>&) { GroupAt(r, 41)->Assign(*GroupAt(r, 42)); }},
        {"every attribute read through HasAttribute and GetAttribute",
         [](ZeXMLElement& r, std::vector<ZeVariant>&)
         {
             int64_t sum = 0;
             for (ZeXMLElement* g = r.GetFirstSubItem(); g != nullptr; g = g->GetNext())
                 for (ZeXMLElement* item = g->GetFirstSubItem(); item != nullptr; item = item->GetNext())
                     if (item->HasAttribute("n"))
                         sum += item->GetAttribute().ToInt();
             EXPECT_EQ(sum, 1999 * 2000 / 2);
         }},
    };
    return touches;
}

int64_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

struct XMLLoadedTreeHoldingsForm
{
    const char* name;
    int textLength;
    bool xml;
};
constexpr XMLLoadedTreeHoldingsForm kXMLLoadedTreeHoldingsForms[] = {
    {"XML text, short texts", 40, true},
    {"ZBL, short texts", 40, false},
    {"XML text, long texts", 2000, true},
    {"ZBL, long texts", 2000, false},
};
} // namespace

TEST(ZeXMLLoadedTreeHoldingsTest, DestroyedTreesGiveBackEachPooledTextReferenceOnce)
{
    for (const XMLLoadedTreeHoldingsForm& form : kXMLLoadedTreeHoldingsForms)
    {
        std::string bytes = Stored(*BuildSample(form.textLength), form.xml);
        for (const Touch& t : Touches())
        {
            SCOPED_TRACE(std::string(t.name) + " (" + form.name + ")");
            std::unique_ptr<ZeXMLElement> root = Load(bytes);
            // The load's pool block counts only the references its texts hold.
            ZeTextPool::ForThread().LetGo();
            // Two copies of each pooled value: a tree that gave back too much leaves the blocks
            // alive, with a count that tells it.
            std::vector<ZeVariant> held;
            std::map<TextPoolBlock*, int32_t> inTree;
            ForEachValue(*root,
                         [&](const ZeVariant& v)
                         {
                             if (TextPoolBlock* const block = v.GetPoolBlock())
                             {
                                 ++inTree[block];
                                 held.push_back(v);
                                 held.push_back(v);
                             }
                         });
            ASSERT_GT(inTree.size(), 4u);
            std::map<TextPoolBlock*, int32_t> outside;
            for (const auto& [block, count] : inTree)
                outside[block] = block->references.load() - count;

            std::vector<ZeVariant> kept;
            t.touch(*root, kept);
            std::vector<ZeString> keptTexts;
            for (const ZeVariant& v : kept)
                keptTexts.push_back(v.ToString());
            root.reset();

            for (const ZeVariant& v : kept)
                if (TextPoolBlock* const block = v.GetPoolBlock())
                    ++outside[block];
            for (const auto& [block, count] : outside)
            {
                const int32_t now = block->references.load();
                EXPECT_EQ(now, count);
                // What was given back too much is made good, so that the copies held here die
                // cleanly after a failure.
                if (now < count)
                    block->references.fetch_add(count - now);
            }
            for (size_t i = 0; i < kept.size(); ++i)
                EXPECT_EQ(kept[i].ToString(), keptTexts[i]);
        }
    }
}

TEST(ZeXMLLoadedTreeHoldingsTest, DestroyedTreesGiveBackEveryHeapBlock)
{
    for (const XMLLoadedTreeHoldingsForm& form : kXMLLoadedTreeHoldingsForms)
    {
        std::string bytes = Stored(*BuildSample(form.textLength), form.xml);
        for (const Touch& t : Touches())
        {
            SCOPED_TRACE(std::string(t.name) + " (" + form.name + ")");
            // The first round fills the caches and name tables; later ones take and give back
            // the same memory, so three rounds in a row leave the heap as they found it. The
            // heap's figures are the process's: a thread that another test left running may move
            // them between two rounds, so a few more rounds are allowed to find the three. A tree
            // that keeps anything moves every round and never does.
            std::vector<int64_t> heap;
            bool settled = false;
            for (int round = 0; round < 12 && !settled; ++round)
            {
                {
                    std::unique_ptr<ZeXMLElement> root = Load(bytes);
                    std::vector<ZeVariant> kept;
                    t.touch(*root, kept);
                }
                heap.push_back(HeapInUse());
                const size_t n = heap.size();
                settled = n >= 4 && heap[n - 1] == heap[n - 2] && heap[n - 2] == heap[n - 3];
            }
            EXPECT_TRUE(settled) << "heap in use after each round: " << testing::PrintToString(heap);
        }
    }
}
