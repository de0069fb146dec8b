// Tests of the clipboard: text clean-up, element trees in both text forms, private formats.
#include "gui/windowing/ZeClipboard.h"

#include "core/ZeException.h"
#include "core/containers/ZeMemoryBlock.h"
#include "core/text/ZeString.h"
#include "gui/ZeControl.h"
#include "gui/windowing/ZeCursor.h"
#include "gui/windowing/ZeSdlWindowSystem.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeSdlVideo.h"
#include "tests/gui/ZeGuiTestSupport.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace
{
using guitest::HeadlessScope;

TEST(Clipboard, TextLosesControlCharactersAndEndsAtANul)
{
    HeadlessScope scope;
    struct Case
    {
        const char16_t* put;
        int32_t length;
        const char* expected;
    };
    const Case cases[] = {
        {u"one\r\ntwo", 8, "one\ntwo"},
        {u"tab\there", 8, "tab\there"},
        {u"bell\x07gone", 9, "bellgone"},
        {u"cut\0after", 9, "cut"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        // Another program's text arrives raw through the window system.
        scope.system.SetClipboardText(ZeString::FromUTF16(c.put, c.length));
        EXPECT_EQ(ZeClipboard::GetText().ToUTF8(), c.expected);
    }
}

TEST(Clipboard, XmlTravelsAsTextInBothFormsAndAnEmptyClipboardClears)
{
    HeadlessScope scope;
    ZeXMLElement tree;
    tree.SetName(ZeString::Borrow("Root"));
    tree.SetAttribute("a", ZeVariant(ZeString::Borrow("1")));
    tree.AddSubItem(ZeString::Borrow("Child"));
    for (bool compact : {true, false})
    {
        SCOPED_TRACE(compact ? "compact" : "text");
        ZeClipboard::SetXML(tree, compact);
        const ZeString text = ZeClipboard::GetText();
        EXPECT_EQ(text.Length() > 0 && text[0] == u'$', compact);
        ZeXMLElement back;
        ZeClipboard::GetXML(back);
        EXPECT_EQ(back.GetName().ToUTF8(), "Root");
        EXPECT_EQ(back.GetAttributeString("a", ZeString()).ToUTF8(), "1");
        EXPECT_NE(back.FindSubItem(ZeString::Borrow("Child")), nullptr);
    }
    ZeClipboard::SetText(ZeString());
    ZeXMLElement cleared;
    cleared.SetName(ZeString::Borrow("Old"));
    cleared.AddSubItem(ZeString::Borrow("x"));
    EXPECT_NO_THROW(ZeClipboard::GetXML(cleared));
    EXPECT_EQ(cleared.FindSubItem(ZeString::Borrow("x")), nullptr);
}

TEST(Clipboard, PrivateFormatsHoldBytesAndTreesAndReportMissingData)
{
    HeadlessScope scope;
    const uint32_t format = ZeClipboard::RegisterFormat(ZeString::Borrow("ZeTestFormat"));
    EXPECT_EQ(ZeClipboard::RegisterFormat(ZeString::Borrow("ZeTestFormat")), format);
    EXPECT_NE(ZeClipboard::RegisterFormat(ZeString::Borrow("ZeOtherFormat")), format);

    ZeMemoryBlock bytes;
    bytes.Resize(3);
    std::memcpy(bytes.GetData(), "abc", 3);
    ZeClipboard::SetData(format, bytes);
    ZeMemoryBlock empty;
    ZeClipboard::SetData(format, empty); // changes nothing
    ZeMemoryBlock read;
    ZeClipboard::GetData(format, read);
    ASSERT_EQ(read.GetSize(), 3);
    EXPECT_EQ(std::memcmp(read.GetData(), "abc", 3), 0);

    ZeXMLElement tree;
    tree.SetName(ZeString::Borrow("Tree"));
    ZeClipboard::SetTree(format, tree);
    ZeXMLElement back;
    ZeClipboard::GetTree(format, back);
    EXPECT_EQ(back.GetName().ToUTF8(), "Tree");

    const uint32_t other = ZeClipboard::RegisterFormat(ZeString::Borrow("ZeOtherFormat"));
    try
    {
        ZeClipboard::GetData(other, read);
        FAIL() << "no data was expected";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8().rfind("No data present in clipboard. ", 0), 0u);
    }
}
} // namespace

namespace
{
// The message of the ZeException a call raises ("" when it raises none).
std::string FailureOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const ZeException& e)
    {
        return e.GetMessage().ToUTF8();
    }
    return "";
}
} // namespace

// The SDL window system without its display: the clipboard and the cursor fail with their own texts
// at the step that fails, and the clipboard functions report them as the clipboard's failures.
TEST(Clipboard, TheSdlWindowSystemWithoutItsDisplayRaisesTheClipboardAndCursorTexts)
{
    if (ZeSdlVideo::IsInitialized())
        GTEST_SKIP() << "SDL video is running in this process";
    ZeSdlWindowSystem system; // never started
    EXPECT_EQ(FailureOf([&] { system.SetClipboardText(ZeString("x")); }),
              "Error opening system clipboard. The window system is not started.");
    EXPECT_EQ(FailureOf([&] { (void)system.GetClipboardText(); }),
              "Error accessing system clipboard. The window system is not started.");

    ZeControl root{ZeControl::RootTag::Root, nullptr};
    ZeControl window{&root, ZeString("W")};
    ZeCursor cursor(std::make_unique<ZeBitmap>(2, 2), ZePoint{0, 0});
    EXPECT_EQ(FailureOf([&] { system.SetWindowCursorObject(&window, 4, &cursor); }), "Could not create system cursor.");

    // Through the clipboard functions, with this window system current.
    ZeWindowSystem* const previous = ZeWindowSystem::GetCurrent();
    ZeWindowSystem::SetCurrent(&system);
    EXPECT_EQ(FailureOf([] { ZeClipboard::SetText(ZeString("x")); }),
              "Error opening system clipboard. The window system is not started.");
    EXPECT_TRUE(ZeClipboard::GetText().IsEmpty());
    ZeWindowSystem::SetCurrent(previous);
}

namespace
{
// Text that another program put on the clipboard is outside input: what is no element tree gives
// the system's "invalid content" error, never a crash or an empty tree taken for a paste.
TEST(Clipboard, TextThatIsNoElementTreeGivesTheInvalidContentError)
{
    HeadlessScope scope;
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    const std::string bad[] = {"hello", "$", "$!!!!", "$QUJDRA==", "<a", "<a></b>", deep, "ZBL\x01garbage"};
    for (const std::string& text : bad)
    {
        SCOPED_TRACE(text.substr(0, 12));
        ZeClipboard::SetText(ZeString::FromUTF8(text));
        ZeXMLElement e;
        try
        {
            ZeClipboard::GetXML(e);
            ADD_FAILURE() << "no error";
        }
        catch (const ZeException& error)
        {
            EXPECT_EQ(error.GetCode(), static_cast<int32_t>(ZeErrorCode::InvalidContent));
        }
    }
    // An element tree written by another program with CR LF line ends reads as one.
    ZeClipboard::SetText(ZeString::FromUTF8("<r>\r\n<c/>\r\n</r>"));
    ZeXMLElement tree;
    ZeClipboard::GetXML(tree);
    EXPECT_EQ(tree.GetName().ToUTF8(), "r");
    EXPECT_NE(tree.FindSubItem(ZeString::Borrow("c")), nullptr);
}
} // namespace
