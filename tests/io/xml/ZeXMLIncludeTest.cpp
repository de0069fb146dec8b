// Tests of "INCLUDEXML" expansion: parameters, combining attributes and sub-items, nested folders,
// and refusals of self-inclusion and of paths outside the including file's folder.
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/io/ZeIoTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace
{
// Writes small XML files into a test folder, loads one with its includes expanded, and checks
// either the resulting tree or the exact failure. An include element is replaced in place by the
// root of the file it names, merged with its own attributes and sub-items, and paths are resolved
// from the folder of the file that holds the include. Most tests go through the fixture's Write
// and then Load, and every file a case needs must be written before the load. Failures are
// compared by message and code, 256 for refused contents.
std::string XMLIncludeUtf8(const ZeString& s)
{
    return s.ToUTF8();
}

std::string XMLIncludeAttribute(const ZeXMLElement& e, const char* name)
{
    // The fallback text tells a missing attribute from one that is present but empty.
    return XMLIncludeUtf8(e.GetAttributeString(ZeHashedString(ZeString::FromLatin1(name)), ZeString("<none>")));
}

/// Names of the sub-items in order, joined by blanks.
std::string SubItemNames(const ZeXMLElement& e)
{
    std::string names;
    for (const ZeXMLElement& s : e.GetSubItemList())
        names += (names.empty() ? "" : " ") + XMLIncludeUtf8(s.GetName());
    return names;
}

// The test framework builds a new fixture for each test, so files written by one test are reached
// through that test's own m_folder.
class ZeXMLIncludeTest : public ::testing::Test
{
protected:
    void Write(const std::string& name, const std::string& text)
    {
        // Makes parent folders such as "sub" on demand and does nothing when they exist. Tests
        // call this repeatedly with the same name and rely on the new text replacing the old.
        std::filesystem::create_directories(std::filesystem::path(m_folder.Path(name)).parent_path());
        ZeWriteTestFile(m_folder.Path(name), text);
    }
    void Load(ZeXMLElement& root, const std::string& name) { root.LoadFileWithIncludes(m_folder.ZePath(name)); }

    ZeTestFolder m_folder;
};
} // namespace

TEST_F(ZeXMLIncludeTest, ParametersReplacePlaceholdersInAnyCase)
{
    // The parameter "color" matches whatever the case of the placeholder. Underscores around the
    // name ask for the value in lower case, so "Red" becomes "red", and {{size}}, which has no
    // parameter, stays as written.
    Write("part.xml",
          "<part fill=\"{{COLOR}}\" lower=\"{{_Color_}}\" other=\"{{size}}\">{{color}} and {{_color_}}</part>");
    Write("main.xml", "<main><INCLUDEXML src=\"part.xml\"><INCLUDEXMLPARAM name=\"color\" value=\"Red\"/>"
                      "</INCLUDEXML></main>");
    ZeXMLElement root;
    Load(root, "main.xml");
    ASSERT_EQ(root.GetSubItemCount(), 1);
    const ZeXMLElement& part = *root.GetFirstSubItem();
    EXPECT_EQ(XMLIncludeUtf8(part.GetName()), "part");
    EXPECT_EQ(XMLIncludeAttribute(part, "fill"), "Red");
    EXPECT_EQ(XMLIncludeAttribute(part, "lower"), "red");
    EXPECT_EQ(XMLIncludeAttribute(part, "other"), "{{size}}");
    // The include element's own value stays; the included root's text is not taken.
    EXPECT_EQ(XMLIncludeUtf8(part.GetValue().ToString()), "");
    // The parameter element is used up by the expansion and does not show up as a sub-item.
    EXPECT_EQ(part.GetSubItemCount(), 0);
}

TEST_F(ZeXMLIncludeTest, OwnAttributesWinAndOwnSubItemsFollow)
{
    // Both sides carry width, and the include element's 5 beats the file's 9, while height 3 is
    // taken over because only the file has it. The file's sub-items a and b come before the
    // include's own c and d.
    Write("part.xml", "<part width=\"9\" height=\"3\"><a/><b><deep/></b></part>");
    Write("main.xml",
          "<main><includexml src=\"part.xml\" width=\"5\">own value<INCLUDEXMLPARAM name=\"x\" value=\"1\"/>"
          "<c/><d/></includexml><after/></main>");
    ZeXMLElement root;
    Load(root, "main.xml");
    EXPECT_EQ(SubItemNames(root), "part after");
    const ZeXMLElement& part = *root.GetFirstSubItem();
    EXPECT_EQ(XMLIncludeAttribute(part, "width"), "5");
    EXPECT_EQ(XMLIncludeAttribute(part, "height"), "3");
    EXPECT_EQ(XMLIncludeAttribute(part, "src"), "part.xml");
    EXPECT_EQ(XMLIncludeUtf8(part.GetValue().ToString()), "own value");
    EXPECT_EQ(SubItemNames(part), "a b c d");
    EXPECT_EQ(SubItemNames(*part.GetRequiredSubItem(ZeString("b"))), "deep");
    // Sub-items come from two sources, the file and the include element, and each must point to
    // the merged element as its parent.
    for (const ZeXMLElement& s : part.GetSubItemList())
        EXPECT_EQ(s.GetParent(), &part);
}

TEST_F(ZeXMLIncludeTest, NestedIncludesResolveFromTheirOwnFolders)
{
    // Two files share the name b.xml, so the element names show which folder was used: the one
    // included from sub/a.xml must be sub/b.xml. No folder "inner" is created, so "inner/../b.xml"
    // has to be resolved by its text.
    Write("main.xml", "<main><INCLUDEXML src=\"sub/a.xml\"/><INCLUDEXML src=\"./b.xml\"/></main>");
    Write("sub/a.xml", "<a><INCLUDEXML src=\"b.xml\"/><INCLUDEXML src=\"inner/../b.xml\"/></a>");
    Write("sub/b.xml", "<subB/>");
    Write("b.xml", "<topB/>");
    ZeXMLElement root;
    Load(root, "main.xml");
    EXPECT_EQ(SubItemNames(root), "a topB");
    EXPECT_EQ(SubItemNames(*root.GetFirstSubItem()), "subB subB");
}

TEST_F(ZeXMLIncludeTest, IncludesInsideTheIncludeElementAreExpandedToo)
{
    Write("part.xml", "<part/>");
    // The same file is named twice, yet this is no cycle: the inner include stands in main.xml,
    // not in part.xml.
    Write("main.xml",
          "<main><INCLUDEXML src=\"part.xml\"><INCLUDEXML src=\"part.xml\" tag=\"inner\"/></INCLUDEXML></main>");
    ZeXMLElement root;
    Load(root, "main.xml");
    const ZeXMLElement& outer = *root.GetFirstSubItem();
    EXPECT_EQ(XMLIncludeUtf8(outer.GetName()), "part");
    ASSERT_EQ(outer.GetSubItemCount(), 1);
    EXPECT_EQ(XMLIncludeUtf8(outer.GetFirstSubItem()->GetName()), "part");
    EXPECT_EQ(XMLIncludeAttribute(*outer.GetFirstSubItem(), "tag"), "inner");
}

TEST_F(ZeXMLIncludeTest, FilesThatIncludeThemselvesAreRefused)
{
    Write("self.xml", "<self><INCLUDEXML src=\"self.xml\"/></self>");
    Write("a.xml", "<a><INCLUDEXML src=\"sub/b.xml\"/></a>");
    Write("sub/b.xml", "<b><INCLUDEXML src=\"c.xml\"/></b>");
    Write("sub/c.xml", "<c><INCLUDEXML src=\"b.xml\"/></c>");
    Write("root.xml", "<root><INCLUDEXML src=\"sub/c.xml\"/></root>");
    // The message names the first file that comes up again. Starting at a.xml the chain is
    // sub/b.xml, sub/c.xml, sub/b.xml, so sub/b.xml is reported; from root.xml it is sub/c.xml.
    struct Case
    {
        const char* name;
        const char* file;
        const char* repeated;
    } cases[] = {
        {"directly", "self.xml", "self.xml"},
        {"through another file", "a.xml", "sub/b.xml"},
        {"cycle below the first file", "root.xml", "sub/c.xml"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement root;
        ZeExpectFailure([&] { Load(root, c.file); },
                        "Invalid file contents. The XML file \"" + m_folder.Path(c.repeated) + "\" includes itself.",
                        256);
    }

    // A stream without a file name is caught one level later.
    Write("loop.xml", "<loop><INCLUDEXML src=\"loop.xml\"/></loop>");
    ZeMemoryStream stream;
    stream.WriteText(ZeString("<top><INCLUDEXML src=\"loop.xml\"/></top>"));
    // Writing left the position at the end, so the load would find nothing to read without this.
    stream.Seek(0, ZeSeekOrigin::Begin);
    ZeXMLElement root;
    // The folder is passed separately because a stream has no path to resolve "loop.xml" from. The
    // first include of loop.xml is accepted, and the one inside it is refused.
    ZeExpectFailure([&] { root.LoadWithIncludes(stream, m_folder.ZePath()); },
                    "Invalid file contents. The XML file \"" + m_folder.Path("loop.xml") + "\" includes itself.", 256);
}

TEST_F(ZeXMLIncludeTest, PathsOutsideTheIncludingFolderAreRefused)
{
    // Both targets exist, so a refusal cannot be mistaken for a missing file.
    Write("sub/outside.xml", "<x/>");
    Write("inside.xml", "<x/>");
    // Backslashes count as separators, and a path is refused once it climbs above the folder, even
    // if it comes back: "./../sub/outside.xml" ends in the right folder and still fails. In
    // "a/../../inside.xml" the first ".." only cancels "a"; the second leaves.
    const char* refused[] = {"../inside.xml",        "/etc/passwd", "\\etc\\passwd",
                             "a/../../inside.xml",   "..",          "./../sub/outside.xml",
                             "a\\..\\..\\inside.xml"};
    for (const char* src : refused)
    {
        SCOPED_TRACE(src);
        Write("sub/main.xml", std::string("<m><INCLUDEXML src=\"") + src + "\"/></m>");
        ZeXMLElement root;
        ZeExpectFailure([&] { Load(root, "sub/main.xml"); },
                        std::string("Invalid file contents. The included file \"") + src +
                            "\" is outside the folder of the including file.",
                        256);
    }
    // Climbing back down inside the folder is fine.
    Write("sub/main.xml", "<m><INCLUDEXML src=\"a/../outside.xml\"/></m>");
    ZeXMLElement root;
    Load(root, "sub/main.xml");
    EXPECT_EQ(SubItemNames(root), "x");
}

TEST_F(ZeXMLIncludeTest, IncludesAreConfinedByWhereTheyLeadAndReadOnlyAsRegularFiles)
{
    Write("secret.xml", "<secret/>");
    Write("sub/inside.xml", "<inside/>");
    // A relative link target is taken from the link's own folder, so this one leads from sub to
    // the secret.xml above it.
    std::filesystem::create_symlink("../secret.xml", m_folder.Path("sub/leak.xml"));
    // Gives a path with no ".." in it, "up/secret.xml", that still leads out of the folder.
    std::filesystem::create_symlink(m_folder.Path(), m_folder.Path("sub/up"));
    std::filesystem::create_symlink("/dev/zero", m_folder.Path("sub/zero.xml"));
    std::filesystem::create_symlink("inside.xml", m_folder.Path("sub/alias.xml"));
    // The pipe lies inside the folder, so only the check for a regular file can refuse it. Opening
    // a pipe that has no writer would normally block, so that check has to come before any such
    // open.
    ASSERT_EQ(mkfifo(m_folder.Path("sub/pipe.xml").c_str(), 0600), 0);
    struct Case
    {
        const char* src;
        const char* why;
    };
    // zero.xml is both outside the folder and not a regular file; the expected text shows that the
    // location is reported first.
    const Case cases[] = {
        {"leak.xml", "is outside the folder of the including file."},
        {"up/secret.xml", "is outside the folder of the including file."},
        {"zero.xml", "is outside the folder of the including file."}, // a device elsewhere
        {"pipe.xml", "is not a regular file."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.src);
        Write("sub/main.xml", std::string("<m><INCLUDEXML src=\"") + c.src + "\"/></m>");
        ZeXMLElement root;
        ZeExpectFailure([&] { Load(root, "sub/main.xml"); },
                        std::string("Invalid file contents. The included file \"") + c.src + "\" " + c.why, 256);
    }
    // A link that stays inside the folder is followed.
    Write("sub/main.xml", "<m><INCLUDEXML src=\"alias.xml\"/></m>");
    ZeXMLElement root;
    Load(root, "sub/main.xml");
    EXPECT_EQ(SubItemNames(root), "inside");
}

TEST_F(ZeXMLIncludeTest, MissingAttributesAndFilesAreReported)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* message;
        int32_t code;
    } cases[] = {
        {"no src", "<m><INCLUDEXML/></m>", "Could not find required attribute (src).", 0},
        {"parameter without value", "<m><INCLUDEXML src=\"p.xml\"><INCLUDEXMLPARAM name=\"a\"/></INCLUDEXML></m>",
         "Could not find required attribute (value).", 0},
        {"parameter without name", "<m><INCLUDEXML src=\"p.xml\"><INCLUDEXMLPARAM value=\"a\"/></INCLUDEXML></m>",
         "Could not find required attribute (name).", 0},
    };
    // The included file exists, so the parameter cases fail for their missing attribute and not
    // for a missing file.
    Write("p.xml", "<p/>");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Write("main.xml", c.text);
        ZeXMLElement root;
        ZeExpectFailure([&] { Load(root, "main.xml"); }, c.message, c.code);
    }

    Write("main.xml", "<m><INCLUDEXML src=\"missing.xml\"/></m>");
    ZeXMLElement root;
    // Only the code is checked here, so the message for a missing file may change without breaking
    // the test. If the load succeeds, the failure is recorded by hand, since nothing would reach
    // the handler.
    try
    {
        Load(root, "main.xml");
        ADD_FAILURE() << "a missing include loaded";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetCode(), 257);
    }
    // An included file that holds no tree is an error, not an empty element.
    Write("main.xml", "<m><INCLUDEXML src=\"p.txt\"/></m>");
    Write("p.txt", "just words");
    // The same root is loaded again after the failed attempt above. The file is found this time,
    // so the code is 256 for its contents, not 257.
    ZeExpectFailure([&] { Load(root, "main.xml"); },
                    "Invalid file contents. The data is not an element tree in a known form.", 256);
}
