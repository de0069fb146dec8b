// Tests of ZeFile's folder trees and of stepping to the previous and next folder.
#include "core/files/ZeFile.h"
#include "core/files/ZeFileTreeNode.h"
#include "tests/core/ZeFileTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace
{
/// Folders A, B (holding B1 and B2, B2 holding X) and C, and a file f.txt in B.
class ZeFileTreesTest : public ZeFileServicesTest
{
protected:
    void SetUp() override
    {
        for (const char* folder : {"A", "B/B1", "B/B2/X", "C"})
            MakeFolder(folder);
        Write("B/f.txt");
        Write("B/g.txt");
    }
};
} // namespace

TEST_F(ZeFileTreesTest, PreviousAndNextFolder)
{
    struct Case
    {
        const char* name;
        bool next;
        const char* from;
        bool deep;
        bool descend;
        const char* expected; // relative to the test folder; "" for the folder itself
    } cases[] = {
        {"previous deep goes to the last leaf above", false, "C", true, false, "B/B2/X"},
        {"previous flat", false, "C", false, false, "B"},
        {"previous of the first, deep", false, "A", true, false, ""},
        {"previous of the first, flat", false, "A", false, false, "A"},
        {"previous inside", false, "B/B2", true, false, "B/B1"},
        {"next descends", true, "B", true, true, "B/B1"},
        {"next leaves the last leaf", true, "B/B2/X", true, true, "C"},
        {"next of the last, flat", true, "C", false, false, "C"},
        {"next without descending", true, "B", true, false, "C"},
        {"next of a file is the first folder", true, "B/f.txt", false, false, "B/B1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ZeString from = ZP(c.from);
        const ZeString result =
            c.next ? ZeFile::GetNextFolder(from, c.deep, c.descend) : ZeFile::GetPreviousFolder(from, c.deep);
        EXPECT_EQ(U(result), *c.expected ? P(c.expected) : P());
    }
    EXPECT_TRUE(ZeFile::GetPreviousFolder(ZeString(), true).IsEmpty());
}

TEST_F(ZeFileTreesTest, TopLevelWrapsAround)
{
    ZeArray<ZeString> drives;
    ZeFile::GetDrives(drives);
    // The last top-level item is followed by the first one.
    ZeString first = ZeFile::GetNextFolder(ZeString(), false, false);
    ZeString walk = first;
    bool wrapped = false;
    for (int i = 0; i < 16 && !wrapped; ++i)
    {
        walk = ZeFile::GetNextFolder(walk, true, false);
        wrapped = walk == first;
    }
    EXPECT_TRUE(wrapped);
}

TEST_F(ZeFileTreesTest, BuildFileTree)
{
    ZeFileTreeNode root;
    ZeFile::BuildFileTree(true, ZP("B"), &root);
    const auto& children = root.GetChildren();
    ASSERT_EQ(children.Count(), 4);
    // Files first, then folders, each group in the system's order.
    EXPECT_FALSE(children[0]->IsFolder());
    EXPECT_FALSE(children[1]->IsFolder());
    EXPECT_TRUE(children[2]->IsFolder());
    EXPECT_TRUE(children[3]->IsFolder());
    for (int32_t i = 0; i < children.Count(); ++i)
    {
        EXPECT_EQ(children[i]->GetParent(), &root);
        EXPECT_EQ(children[i]->GetDepth(), 1);
        EXPECT_EQ(children[i]->GetPreviousSibling(), i > 0 ? children[i - 1] : nullptr);
        EXPECT_EQ(children[i]->GetNextSibling(), i + 1 < children.Count() ? children[i + 1] : nullptr);
        EXPECT_EQ(children[i]->GetDisplayName(), children[i]->GetName());
    }
    const ZeFileTreeNode* b2 = U(children[2]->GetName()) == "B2" ? children[2] : children[3];
    ASSERT_EQ(b2->GetChildren().Count(), 1);
    EXPECT_EQ(U(b2->GetChildren()[0]->GetName()), "X");
    EXPECT_EQ(b2->GetChildren()[0]->GetDepth(), 2);

    ZeFileTreeNode foldersOnly;
    ZeFile::BuildFileTree(false, ZP("B"), &foldersOnly);
    EXPECT_EQ(foldersOnly.GetChildren().Count(), 2);

    // A link back up the tree is listed but not entered again.
    std::filesystem::create_directory_symlink(P("B"), P("B/B1/up"));
    ZeFileTreeNode looped;
    ZeFile::BuildFileTree(false, ZP("B"), &looped);
    EXPECT_EQ(looped.GetChildren().Count(), 2);

    EXPECT_EQ(MessageOf([&] { ZeFile::BuildFileTree(true, ZP("none"), &root); }).rfind("Could not access path", 0), 0u);
}
