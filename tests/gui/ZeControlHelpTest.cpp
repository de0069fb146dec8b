// Tests of the F1 help: gathering a control tree's help into the page text, and what is shown.
#include "gui/ZeControlHelp.h"

#include "core/ZeException.h"
#include "core/files/ZeFile_Internal.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeSTMLDocument.h"
#include "gui/ZeControl.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/drawing/ZeDrawerTestSupport.h"
#include "tests/drawing/ZeSTMLTestSupport.h"
#include "tests/support/ZeTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The exact opening of a page, spelled out here so that a change to the real tag sets fails the
// tests. Each set gives a tag such as <value> the formatting tags it stands for.
const std::string kTagSets = "<tagset name=\"name\"><l1><cred></tagset><tagset name=\"shortcut\"><p><cgreen></tagset>"
                             "<tagset name=\"shortcutnop\"><cgreen></tagset><tagset name=\"control\"><cgreen></tagset>"
                             "<tagset name=\"value\"><cgreen></tagset><tagset name=\"reference\"><cred><i></tagset>"
                             "<tagset name=\"symbol\"><cgreen></tagset><tagset name=\"example\"><i></tagset>"
                             "<tagset name=\"range\"><cgreen></tagset><tagset name=\"module\"><b><cred></tagset>";
// Follows a list of sub-control help in the page. CollectSubControlHelp returns the list without
// it, so the page builder is what appends it.
const std::string kHint = "<p/><p><i><cgreen>Move mouse cursor on a control and press F1 to get detailed info about "
                          "it. If the F1 key is captured by another application, try using Ctrl+F1 or Ctrl+H."
                          "</cgreen></i>";
// Needed only when a page has both a help text and usage to set apart; a help text alone gets no
// heading.
const std::string kMeaning = "<center invert=1 singleline=1><l2>Control meaning</l2></center><left>";
// Opens a table row and cell that the expected texts close with </td></tr> after the last usage
// item.
const std::string kUsage = "<center invert=1 singleline=1><l2>General control usage</l2></center><tr><td><left>";

ZeString Z(const char* text)
{
    return ZeString::FromUTF8(text);
}

/// A control whose class explains its usage, as the standard controls do.
class UsageControl : public ZeControl
{
public:
    // Keeps the bare pointers without copying the characters, so the texts must outlive the
    // control; the tests pass string literals. A null usage means that only the items are written.
    UsageControl(ZeControl* parent, const char* id, const char* usage, std::vector<const char*> items)
        : ZeControl(parent, Z(id))
        , m_usage(usage)
        , m_items(std::move(items))
    {
    }

    // The base class runs first and writes the control's own help text. The usage then goes into
    // the "control" attribute and each item into a "controlitem" child, which is where the page
    // builder finds them.
    void GetHelp(ZeXMLElement& element) const override
    {
        ZeControl::GetHelp(element);
        if (m_usage != nullptr)
            element.SetAttribute(ZeHashedString(Z("control")), ZeVariant(Z(m_usage)));
        for (const char* item : m_items)
            element.AddSubItem(Z("controlitem"))->SetValue(ZeVariant(Z(item)));
    }

private:
    const char* m_usage;
    std::vector<const char*> m_items;
};

// The root is declared first so that it outlives the window, which is destroyed ahead of it as the
// later member.
struct HelpTree : ::testing::Test
{
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    std::unique_ptr<ZeControl> window = std::make_unique<ZeControl>(&root, Z("Main"));

    // A null help leaves the control without any help text. The new control is returned so that a
    // test can set flags on it in the same statement.
    ZeControl* Add(ZeControl* parent, const char* id, const char* help)
    {
        auto* control = new ZeControl(parent, Z(id));
        if (help != nullptr)
            control->SetHelp(Z(help));
        return control;
    }
};

TEST_F(HelpTree, TagSetsOpenEveryPage)
{
    EXPECT_EQ(GetHelpPageTagSets().ToUTF8(), kTagSets);
    // They parse, and each replays its tags.
    ZeSTMLDocument document;
    // Having the right text is not enough: tags defined by the sets must also be usable in the
    // markup that follows them.
    document.Parse(ZeString::FromUTF8(kTagSets + "<name>N</name><module>M</module>"));
    // A null control is allowed and yields just the tag sets, with no help after them.
    EXPECT_EQ(BuildControlHelpPage(nullptr).text.ToUTF8(), kTagSets);
}

TEST_F(HelpTree, PageTexts)
{
    // A plain control with a help text.
    ZeControl* plain = Add(window.get(), "Plain", "Turns the <value>gain</value> up.");
    // A control whose class writes its usage beside its own help.
    auto* knob = new UsageControl(window.get(), "Knob", "Drag it.", {"Wheel turns it.", "Double-click resets."});
    knob->SetHelp(Z("Sets the <name>Gain</name>."));
    // The usage alone.
    auto* bare = new UsageControl(window.get(), "Bare", nullptr, {"Only item."});
    // A panel whose visible children count for it; a hidden one, one that does not count and one
    // without help are left out; a child that takes its help from its children is descended.
    ZeControl* panel = Add(window.get(), "Panel", nullptr);
    Add(panel, "A", "First.");
    Add(panel, "Hidden", "Never.")->flags.visible = false;
    Add(panel, "Alone", "Not counted.")->flags.helpCountsForParent = false;
    Add(panel, "Silent", nullptr);
    ZeControl* group = Add(panel, "Group", "Not asked.");
    // The group is replaced by its children: "Not asked." never shows up, and "Inner." takes the
    // group's place between "First." and "Last.".
    group->flags.helpFromChildren = true;
    Add(group, "G1", "Inner.");
    Add(panel, "B", "Last.");
    // A panel that does not show its sub-controls' help.
    ZeControl* closed = Add(window.get(), "Closed", "Own.");
    closed->flags.showSubControlHelp = false;
    Add(closed, "C1", "Hidden from the page.");

    // The body leaves out the tag sets, which the loop puts in front. That way a row shows only
    // what its control contributes.
    struct Case
    {
        const char* name;
        ZeControl* control;
        std::string body;
        bool hasHelp;
    } const cases[] = {
        {"plain control", plain, "<p><s/>Turns the <value>gain</value> up.", true},
        {"help and usage", knob,
         kMeaning + "<p><s/>Sets the <name>Gain</name>.<p/>" + kUsage +
             "Drag it.<li>Wheel turns it.</li><li>Double-click resets.</li></td></tr>",
         true},
        {"usage alone", bare, kUsage + "<li>Only item.</li></td></tr>", true},
        {"panel lists its children", panel, "<p><s/><left>First.<p><s/><left>Inner.<p><s/><left>Last." + kHint, true},
        {"sub-control help switched off", closed, "<p><s/>Own.", true},
        {"no help", Add(window.get(), "Nothing", nullptr), "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ZeControlHelpPage page = BuildControlHelpPage(c.control);
        EXPECT_EQ(page.text.ToUTF8(), kTagSets + c.body);
        EXPECT_EQ(page.hasHelp, c.hasHelp);
        // None of these controls uses its parent's help, so the page stays with the control that
        // was asked for.
        EXPECT_EQ(page.control, c.control);
        // Every page parses.
        ZeSTMLDocument document;
        // Comparing text would not notice an unbalanced tag; parsing the finished page does.
        EXPECT_NO_THROW(document.Parse(page.text));
    }
}

TEST_F(HelpTree, CollectSubControlHelpIsEmptyWithoutSwitch)
{
    ZeControl* panel = Add(window.get(), "Panel", nullptr);
    Add(panel, "A", "a");
    EXPECT_EQ(CollectSubControlHelp(panel).ToUTF8(), "<p><s/><left>a");
    panel->flags.showSubControlHelp = false;
    EXPECT_TRUE(CollectSubControlHelp(panel).IsEmpty());
    // Null is answered with an empty text, so callers need no check of their own.
    EXPECT_TRUE(CollectSubControlHelp(nullptr).IsEmpty());
}

// Usage and help text travel differently on the way up. Usage adds up, the parent's before the
// child's, while of the help texts the outermost one found becomes the main text.
TEST_F(HelpTree, ParentHelpIsGatheredUpToTheWindow)
{
    window->SetHelp(Z("The window."));
    auto* panel = new UsageControl(window.get(), "Panel", "Panel usage.", {});
    panel->SetHelp(Z("The panel."));
    auto* field = new UsageControl(panel, "Field", nullptr, {"Field item."});
    // Makes the page start from the field but move on to its parent. The field's own usage item is
    // kept and ends up behind the panel's.
    field->flags.useParentHelp = true;
    // Keeps the field out of the panel's list of sub-control help, since it already takes part
    // through the climb.
    field->flags.helpCountsForParent = false;

    const ZeControlHelpPage page = BuildControlHelpPage(field);
    EXPECT_EQ(page.control, panel); // the panel's own help stops the climb
    EXPECT_EQ(page.text.ToUTF8(),
              kTagSets + kMeaning + "<p><s/>The panel.<p/>" + kUsage + "Panel usage.<li>Field item.</li></td></tr>");

    // A window never climbs further, even when it says so.
    window->flags.useParentHelp = true;
    // Now the panel passes the request on as well, so the climb goes from field to panel to window
    // and ends there.
    panel->flags.useParentHelp = true;
    const ZeControlHelpPage top = BuildControlHelpPage(field);
    EXPECT_EQ(top.control, window.get());
    // The window's own info replaces the panel's, which comes back as the window's sub-control help.
    EXPECT_EQ(top.text.ToUTF8(), kTagSets + kMeaning + "<p><s/>The window.<p><s/><left>The panel." + kHint + "<p/>" +
                                     kUsage + "Panel usage.<li>Field item.</li></td></tr>");
}

// ---- What is shown ----------------------------------------------------------------------------

struct Shown
{
    ZeControl* owner = nullptr;
    ZeContentPtr content;
    ZeString title;
    // Only a help dialog has a value for this; the error box recorder stores false.
    bool frameButtons = false;
};

// Replaces the steps that would reach the user or the disk with recorders, so the route of a
// request can be read from the lists: dialog first, then page writing and opening if the browser
// was chosen, and the error box on failure.
struct HelpShowing : HelpTree
{
    std::vector<Shown> dialogs;
    std::vector<Shown> errors;
    std::vector<std::string> opened;
    std::vector<ZeControl*> written;
    // Becomes the dialog's answer: false stands for closing it, true for asking to see the page in
    // a browser.
    bool chooseBrowser = false;
    // Makes the page writer throw, to drive the error path without a real disk failure.
    bool failWriting = false;

    // The hooks are global and these functions capture the fixture, so they must be taken out
    // again before it is destroyed.
    void SetUp() override
    {
        ZeHelpHooks& hooks = GetHelpHooks();
        hooks.showHelpDialog = [this](ZeControl* owner, const ZeContentPtr& content, const ZeString& title, bool f)
        {
            dialogs.push_back({owner, content, title, f});
            return chooseBrowser;
        };
        hooks.showErrorBox = [this](ZeControl* owner, const ZeContentPtr& message, const ZeString& title) {
            errors.push_back({owner, message, title, false});
        };
        hooks.writePage = [this](ZeControl* control)
        {
            // Recorded before the possible throw, so a failed attempt shows up in the list as
            // well.
            written.push_back(control);
            if (failWriting)
                throw ZeException(Z("WritePage"), Z("Could not create file \"page\"."));
            return Z("/tmp/page.html");
        };
        hooks.openPage = [this](const ZeString& path) { opened.push_back(path.ToUTF8()); };
    }
    // Puts empty hooks back, and empty hooks mean the built-in behaviour. Without this a later
    // test would call into a fixture that no longer exists.
    void TearDown() override { GetHelpHooks() = ZeHelpHooks(); }

    // Content without parsed markup gives an empty string, so a dialog that fell back to plain
    // text fails a comparison instead of dereferencing null.
    static std::string TreeOf(const ZeContentPtr& content)
    {
        const ZeContent* c = content.Get();
        return c != nullptr && c->GetSTML() != nullptr ? c->GetSTML()->DumpTree() : std::string();
    }
};

// The first argument says whether the user asked for help. If not, a control without help stays
// silent; if so, an apology is shown. A null control shows nothing in either case.
TEST_F(HelpShowing, ControlWithoutHelpAnswersOnlyWhenAsked)
{
    ZeControl* child = Add(window.get(), "Child", nullptr);
    ShowControlHelp(false, child);
    EXPECT_TRUE(dialogs.empty());
    ShowControlHelp(true, child);
    ASSERT_EQ(dialogs.size(), 1u);
    // The dialog belongs to the window that contains the control, not to the control itself.
    EXPECT_EQ(dialogs[0].owner, window.get());
    EXPECT_EQ(dialogs[0].title.ToUTF8(), "Help");
    EXPECT_TRUE(dialogs[0].frameButtons);
    EXPECT_EQ(dialogs[0].content.GetText().ToUTF8(), "Sorry, no help is defined for this control.");
    EXPECT_EQ(dialogs[0].content.Get()->textFlags, 0x18);
    // The apology is no help page, so nothing is written for a browser.
    EXPECT_TRUE(written.empty());
    ShowControlHelp(true, nullptr);
    EXPECT_EQ(dialogs.size(), 1u);
}

TEST_F(HelpShowing, HelpPageGoesToTheDialogOverTheWindow)
{
    ZeControl* child = Add(window.get(), "Child", "Sets the <value>level</value>.");
    ShowControlHelp(false, child);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].owner, window.get());
    EXPECT_EQ(dialogs[0].title.ToUTF8(), "Help");
    ZeSTMLDocument expected;
    expected.Parse(ZeString::FromUTF8(kTagSets + "<p><s/>Sets the <value>level</value>."));
    // Compares the parsed trees, so the test checks the structure the dialog will draw and not how
    // the content was built.
    EXPECT_EQ(TreeOf(dialogs[0].content), expected.DumpTree());
    EXPECT_TRUE(opened.empty()); // "Close" opens nothing
}

TEST_F(HelpShowing, TheWindowShowsTheHelpOfTheGivenControlOrItsOwn)
{
    ZeControl* child = Add(window.get(), "Child", "Child help.");
    window->SetHelp(Z("Window help."));
    window->ShowHelpWindow(false, child);
    // With no control given, the window falls back to its own help.
    window->ShowHelpWindow(false, nullptr);
    ZeControl* silent = Add(window.get(), "Silent", nullptr);
    window->ShowHelpWindow(false, silent); // not asked: a control without help shows nothing
    window->ShowHelpWindow(true, silent);
    // Four calls give three dialogs: the child's help, the window's own, and the apology for the
    // silent control. The unasked call for that control adds none.
    ASSERT_EQ(dialogs.size(), 3u);
    for (const Shown& shown : dialogs)
        EXPECT_EQ(shown.owner, window.get());
    EXPECT_NE(TreeOf(dialogs[0].content).find("Child help."), std::string::npos);
    EXPECT_NE(TreeOf(dialogs[1].content).find("Window help."), std::string::npos);
    EXPECT_EQ(dialogs[2].content.GetText().ToUTF8(), "Sorry, no help is defined for this control.");
}

TEST_F(HelpShowing, BrowserChoiceWritesAndOpensThePage)
{
    ZeControl* child = Add(window.get(), "Child", "Help.");
    chooseBrowser = true;
    ShowControlHelp(false, child);
    ASSERT_EQ(written.size(), 1u);
    // The page is written for the control whose help was requested, although the dialog was shown
    // over its window.
    EXPECT_EQ(written[0], child);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "/tmp/page.html");
    EXPECT_TRUE(errors.empty());
}

// The exception must not leave ShowControlHelp. Its message text alone reaches the user, without
// the "WritePage" origin, and the opener is skipped because there is no page to open.
TEST_F(HelpShowing, PageFailureGoesToTheErrorBox)
{
    ZeControl* child = Add(window.get(), "Child", "Help.");
    chooseBrowser = true;
    failWriting = true;
    EXPECT_NO_THROW(ShowControlHelp(false, child));
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(errors.size(), 1u);
    // Unlike the help dialog, the error box is given the control itself as its owner.
    EXPECT_EQ(errors[0].owner, child);
    EXPECT_TRUE(errors[0].title.IsEmpty());
    EXPECT_EQ(errors[0].content.GetText().ToUTF8(), "Could not create file \"page\".");
    EXPECT_EQ(errors[0].content.Get()->textFlags, 0x18);
}

// The data folder is pointed at an ordinary file. No folder can be created below a file, so the
// real page writer fails whatever rights the test runs with.
TEST_F(HelpShowing, UnwritableDataFolderGoesToTheErrorBox)
{
    ZeTestTempFolder temp;
    const std::string blocker = temp.Path() + "/file";
    // The temporary stream is closed at the end of this statement, so the file is on disk before
    // the path is used.
    std::ofstream(blocker) << "not a folder";
    ZeTestEnvironment data("XDG_DATA_HOME", blocker.c_str());
    // Must follow the change of the environment variable; a folder path remembered from earlier
    // would still be writable and the failure would not happen.
    ze::detail::ResetSpecialPathCache();
    // An empty hook selects the built-in step, while the dialog and error recorders stay in place.
    GetHelpHooks().writePage = nullptr; // the real page writer
    ZeControl* child = Add(window.get(), "Child", "Help.");
    chooseBrowser = true;
    EXPECT_NO_THROW(ShowControlHelp(false, child));
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_FALSE(errors[0].content.GetText().IsEmpty());
    // Called directly, the writer lets the exception out; turning it into an error box is the job
    // of ShowControlHelp.
    EXPECT_THROW(WriteControlHelpPage(child), ZeException);
    // Drops the path under the temporary file, so that it is not remembered beyond this test.
    ze::detail::ResetSpecialPathCache();
}

// Help that cannot be parsed is shown letter for letter instead of being lost. The second row
// defines a tag in terms of itself, so replaying it would never end.
TEST_F(HelpShowing, MalformedHelpMarkupShowsAsPlainText)
{
    struct Case
    {
        const char* help;
        const char* shown;
    } const cases[] = {
        {"Level <b>unclosed < 3", "Level <b>unclosed < 3"},
        {"<tagset name=\"x\"><x></tagset><x>loop", "<tagset name=\"x\"><x></tagset><x>loop"},
        {"a & b <", "a & b <"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.help);
        // The recorder keeps growing within a test, so each row starts empty to make the count of
        // one meaningful.
        dialogs.clear();
        // The usage and its item are malformed too, so the fallback has to work for these parts as
        // well as for the help text.
        auto* child = new UsageControl(window.get(), "Child", "Usage <b", {"item >"});
        child->SetHelp(Z(c.help));
        EXPECT_NO_THROW(ShowControlHelp(false, child));
        ASSERT_EQ(dialogs.size(), 1u);
        const std::string tree = TreeOf(dialogs[0].content);
        EXPECT_NE(tree.find(c.shown), std::string::npos) << tree;
        EXPECT_NE(tree.find("Usage <b"), std::string::npos) << tree;
        // The heading comes from the page builder and not from the control, and must survive when
        // the texts around it are shown as they stand.
        EXPECT_NE(tree.find("General control usage"), std::string::npos) << tree;
        delete child;
    }
}

// Combines a control character with broken markup, so that even the text shown literally contains
// something the parser refuses. The test asks only for some visible content and leaves open what
// it says.
TEST_F(HelpShowing, HelpTextWithRefusedCharactersStillShowsSomething)
{
    ZeString help = Z("Level ");
    help.AppendChar(u'\x01');
    help.Append(Z(" <b"));
    ZeControl* child = Add(window.get(), "Child", nullptr);
    child->SetHelp(help);
    EXPECT_NO_THROW(ShowControlHelp(false, child));
    ASSERT_EQ(dialogs.size(), 1u);
    ASSERT_NE(dialogs[0].content.Get(), nullptr);
    EXPECT_FALSE(dialogs[0].content.IsEmpty());
}

// Built on the fixture without recorders, so the built-in dialog runs. A message box cannot draw
// markup: the value tags vanish and the paragraph tag becomes a line break.
TEST_F(HelpTree, DefaultDialogReadsTheWordsAsAMessageBox)
{
    // Discards requests left by earlier tests, since the record is shared by the whole program.
    ZeTestMessageBoxes::Clear();
    ZeControl* child = Add(window.get(), "Child", "Sets the <value>level</value>.<p>Second line.");
    ShowControlHelp(false, child);
    // Take also empties the record; that is why the second call further down sees one box and not
    // two.
    const std::vector<ZeMessageBoxRequest> boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Help");
    EXPECT_EQ(boxes[0].text, "Sets the level.\nSecond line.");
    // An empty title is replaced by "Error" as the caption.
    ShowErrorBox(child, ZeContentPtr(Z("Broken."), 0x18), ZeString());
    const std::vector<ZeMessageBoxRequest> errors = ZeTestMessageBoxes::Take();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].caption, "Error");
    EXPECT_EQ(errors[0].text, "Broken.");
    EXPECT_EQ(errors[0].icon, ZeMessageBoxIcon::Error);
}

TEST_F(HelpTree, WrittenPageHoldsTheHelpAsHTML)
{
    ZeTestTempFolder data;
    ZeTestEnvironment home("XDG_DATA_HOME", data.Path().c_str());
    // The data folder is remembered once found, so the new value of the variable counts only after
    // this reset.
    ze::detail::ResetSpecialPathCache();
    window->SetCaption(Z("Mixer & Co"), 2);
    auto* knob = new UsageControl(window.get(), "Gain/Knob", "Drag it.", {"Wheel <b>turns</b> it."});
    knob->SetHelp(Z("Sets the <name>Gain</name> <foo>."));
    const ZeString path = WriteControlHelpPage(knob);
    // The name is made of the window's id and the control's id joined by an underscore. The slash
    // inside "Gain/Knob" also becomes an underscore, since it would otherwise name a subfolder.
    EXPECT_EQ(path.ToUTF8(), data.Path() + "/KorvantaProduction/Help/Main_Gain_Knob.html");
    std::ifstream in(path.ToUTF8(), std::ios::binary);
    // The extra parentheses around the first argument are needed: without them C++ would read this
    // line as the declaration of a function.
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The page title is the window's caption, with the ampersand escaped for HTML.
    EXPECT_NE(html.find("<title>Mixer &amp; Co</title>"), std::string::npos);
    // A tag known from the tag sets becomes a span with a class of the same name, while the
    // unknown <foo> is escaped and stays readable as text.
    EXPECT_NE(html.find("<p>Sets the <span class=\"name\">Gain</span> &lt;foo&gt;.</p>"), std::string::npos) << html;
    EXPECT_NE(html.find("<h2>General control usage</h2>\n<p>Drag it.</p>"), std::string::npos) << html;
    EXPECT_NE(html.find("<li>Wheel &lt;b&gt;turns&lt;/b&gt; it.</li>"), std::string::npos) << html;
    ze::detail::ResetSpecialPathCache(); // the folder goes with the test
}
// ---- The page as painted ----------------------------------------------------------------------

std::string OutputPath(const std::string& name)
{
    // An unset or empty variable selects "test-output", relative to the working directory.
    const char* folder = std::getenv("ZE_TEST_OUTPUT");
    const std::string path = folder != nullptr && *folder != 0 ? folder : "test-output";
    // Creates missing parents as well and accepts a folder that already exists, so repeated calls
    // are fine.
    std::filesystem::create_directories(path);
    return path + "/" + name;
}

// Covers what the text comparisons cannot: the colours, fonts and spacing that the tag sets
// produce when drawn.
TEST_F(HelpTree, RenderedPageMatchesTheStoredPicture)
{
    ze::test::FontWorld world;
    stmltest::StyleDrawer drawer;
    auto* knob = new UsageControl(window.get(), "Knob",
                                  "Drag the knob up or down, or turn the <control>mouse wheel</control> over it.",
                                  {"<shortcut>Double-click</shortcut> resets it to its default value.",
                                   "Hold <shortcutnop>Shift</shortcutnop> for fine steps."});
    knob->SetHelp(Z("<name>Gain</name> sets the output level in <symbol>dB</symbol>, from <range>-60</range> to "
                    "<range>+12</range>; <value>0</value> leaves the signal as it is. See <reference>Meters</reference>"
                    " and the <module>Limiter</module> module, for example <example>-6 dB for headroom</example>."));
    const ZeControlHelpPage page = BuildControlHelpPage(knob);
    ZeSTMLDocument document;
    document.Parse(page.text);

    constexpr int32_t kWidth = 360;
    int32_t widest = 0;
    // Laid out 8 pixels narrower than the picture, for a margin of 4 on either side. The resulting
    // height decides how tall the bitmap must be, so measuring comes before the bitmap exists.
    const int32_t height = document.GetHeightForWidth(drawer, kWidth - 8, widest, -1);
    ZeBitmap bitmap = drawertest::Filled(kWidth, height + 8, ZeColor::FromRGBA(250, 248, 240));
    drawer.SetTarget(&bitmap);
    // The right and bottom edges are inclusive. Columns 4 to 355 make 352, the same 360 - 8 used
    // for measuring, and rows 4 to height + 3 make exactly the measured height. A different width
    // could wrap lines differently.
    document.Paint(drawer, ZeRect{4, 4, kWidth - 5, height + 3}, false, -1, ZeColor());
    const std::string actual = OutputPath("help-page.png");
    // Saved before the comparison, so the actual picture is there to look at when a check fails.
    bitmap.SavePNGFile(ZeString::FromUTF8(actual));

    ZeBitmap expected;
    expected.LoadPNGFile(ZeString::FromUTF8(std::string(ZE_TEST_DATA_DIR) + "/gui/help-page.png"));
    // Both sizes must match before the loop, which reads the stored picture at coordinates taken
    // from the new one.
    ASSERT_EQ(expected.GetWidth(), bitmap.GetWidth()) << "see " << actual;
    ASSERT_EQ(expected.GetHeight(), bitmap.GetHeight()) << "see " << actual;
    int32_t differing = 0;
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
            if (bitmap.GetPixel(x, y) != expected.GetPixel(x, y))
            {
                // Only the first differing pixel is reported by position, and the rest are
                // counted; one shifted line of text would otherwise flood the log.
                if (differing == 0)
                    ADD_FAILURE() << "first difference at " << x << "," << y << "; see " << actual;
                ++differing;
            }
    EXPECT_EQ(differing, 0);
}
} // namespace

// Without the desktop's opener of web pages, "Display in web browser" says so in the error box, with
// the saved page's place, instead of doing nothing.
TEST_F(HelpShowing, BrowserChoiceWithoutAnOpenerSaysSo)
{
    ZeTestTempFolder emptyPath;
    // The search path holds a single folder without programs in it, so the opener cannot be found
    // even on a machine that has it installed.
    ZeTestEnvironment path("PATH", emptyPath.Path().c_str());
    const std::string page = emptyPath.Path() + "/page.html";
    std::ofstream(page) << "<html></html>";
    // Brings back the built-in opener, which is what this test is about; the page writer is still
    // replaced.
    GetHelpHooks().openPage = nullptr;
    // Returns a page that really exists, so the missing opener is the only thing that can go
    // wrong.
    GetHelpHooks().writePage = [&](ZeControl*) { return ZeString::FromUTF8(page); };
    ZeControl* child = Add(window.get(), "Child", "Help.");
    chooseBrowser = true;
    EXPECT_NO_THROW(ShowControlHelp(false, child));
    ASSERT_EQ(errors.size(), 1u);
    const std::string text = errors[0].content.GetText().ToUTF8();
    // The message has to name the missing program and the saved file, so the user can install the
    // one or open the other by hand.
    EXPECT_NE(text.find("xdg-open"), std::string::npos) << text;
    EXPECT_NE(text.find(page), std::string::npos) << text;
}
