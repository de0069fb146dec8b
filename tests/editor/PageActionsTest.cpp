// Tests of the page actions: "Change all shadows", "Setup all fonts" and a font that cannot be applied.
#include "controls/edit/ZeEdit.h"
#include "controls/lists/ZeListBox.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeTracker.h"
#include "editor/ColorSections.h"
#include "editor/FontSections.h"
#include "graphs/special/ZeFontSelector.h"
#include "io/ZeFileStream.h"
#include "io/xml/ZeXMLKeywords.h"
#include "tests/editor/StyleEditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace editortest;

// Searches depth first: each child is compared before its own descendants, and the first match
// ends the search. Null means that no descendant has the id; the parent itself is not compared.
ZeControl* PageActionsFindChild(ZeControl* parent, const char* id)
{
    for (ZeControl* child : parent->children)
    {
        if (Utf8(child->id) == id)
            return child;
        if (ZeControl* found = PageActionsFindChild(child, id))
            return found;
    }
    return nullptr;
}

// Takes the larger of the face's line height and its ascent plus descent, because either may
// exceed the other. With a line height of 18, an ascent of 15 and a descent of 4 the result is 19.
// A font without a face counts as 0.
int32_t LineHeight(const ZeFont& font)
{
    const ZeFontFace* face = font.GetFace();
    return face ? std::max(face->GetLineHeight(), face->GetAscent() + face->GetDescent()) : 0;
}

// The message a missing file gives when it is opened.
std::string MissingFileMessage(const std::string& path)
{
    // The text is taken from a real failure instead of being written out, so the expectation
    // follows whatever the stream reports. If the file can be opened, the empty string comes back,
    // which the caller has to rule out.
    try
    {
        ZeFileStream file(ZeString::FromUTF8(path), ZeFileStream::kRead);
    }
    catch (const ZeException& failure)
    {
        return Utf8(failure.GetMessage());
    }
    return {};
}

TEST(PageActions, ChangeAllShadowsSetsTheTwentyFiveValuesWithoutTheirChangeEvents)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    auto* rendering = dynamic_cast<ContentRenderingSection*>(editor.FindEntry("contentrendering"));
    ASSERT_NE(rendering, nullptr);
    // The entry is selected and the timer run before any control is looked up, since the test
    // reads the controls from the entry's page.
    editor.GetTree()->SelectNode(rendering, true);
    ZeWindows::Get()->OnTimer();
    world.system->Frame(&editor);

    int32_t trackerEvents = 0;
    std::vector<ZeTracker*> trackers;
    for (const char* kind : ContentRenderingSection::kKinds)
    {
        auto* tracker =
            dynamic_cast<ZeTracker*>(PageActionsFindChild(rendering->page, (std::string(kind) + "shadow").c_str()));
        ASSERT_NE(tracker, nullptr);
        // Each handler counts into one shared number, so a single change event from any of the
        // trackers during the knob's work is noticed.
        tracker->ChangeEvent.AddHandler(rendering->page, [&trackerEvents](ZeControlEventArgs&) { ++trackerEvents; });
        trackers.push_back(tracker);
    }
    auto* knob = dynamic_cast<ZeKnob*>(PageActionsFindChild(rendering->page, "ChangeAll"));
    ASSERT_NE(knob, nullptr);
    // Gives one kind a value that neither pass uses, so the first pass has to overwrite it.
    rendering->shadows[3] = 7;

    // 0 comes second to show that it is applied like any other value and not taken for "nothing
    // set".
    for (int32_t value : {40, 0})
    {
        SCOPED_TRACE(value);
        const int32_t paintsBefore = world.system->GetPaintCount(&editor);
        knob->AcceptValueText(false, ZeString::FromInteger(value));
        ZeWindows::Get()->OnTimer();
        EXPECT_EQ(rendering->changeAll, value);
        for (int32_t k = 0; k < ContentRenderingSection::kKindCount; ++k)
        {
            EXPECT_EQ(rendering->shadows[k], value) << ContentRenderingSection::kKinds[k];
            // The field and the text of the tracker's binding are checked separately: the tracker
            // has to show the new value although its change event stays silent.
            EXPECT_EQ(trackers[static_cast<size_t>(k)]->binding->GetValueText(), ZeString::FromInteger(value));
        }
        world.system->Frame(&editor);
        // All the trackers change at once, yet the editor is painted just one more time for them.
        EXPECT_EQ(world.system->GetPaintCount(&editor), paintsBefore + 1);
    }
    EXPECT_EQ(trackerEvents, 0);

    // The knob is not written; the kinds are.
    knob->AcceptValueText(false, ZeString("30"));
    ZeWindows::Get()->OnTimer();
    ZeXMLElement root;
    rendering->Save(ZeString::FromUTF8(world.home.Path()), root);
    ZeXMLElement* own = root.FindSubItem(ZeString("contentrendering"));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetSubItemCount(), ContentRenderingSection::kKindCount);
    // A stored knob value would appear as an attribute of this element; the kinds are its
    // sub-elements.
    EXPECT_EQ(own->GetAttributeCount(), 0);
    for (ZeXMLElement* kind : SubItems(*own))
        EXPECT_EQ(Attribute(*kind, "textshadowalpha"), "30");
}

TEST(PageActions, SetupAllFontsDerivesTheEightFontsFromTheTemplate)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    auto* fonts = dynamic_cast<FontsSection*>(editor.FindEntry("fonts"));
    ASSERT_NE(fonts, nullptr);
    ZeFontSelector& chooser = *fonts->templateChooser;
    // The list may lack this font, so the selected name is asserted before anything is derived
    // from it.
    chooser.fontList->SelectByText(ZeString("DejaVu Sans"), false);
    ASSERT_EQ(Utf8(chooser.fontList->GetSelectedName()), "DejaVu Sans");
    struct Case
    {
        const char* name;
        double width;
        double height;
    };
    // A template 50 wide and 100 high gives every font half its height as width.
    const Case cases[] = {{"20 high", 10.0, 20.0}, {"100 high", 50.0, 100.0}, {"free width", 0.0, 14.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        chooser.width = c.width;
        chooser.height = c.height;
        chooser.verticalShift = 1;
        chooser.space = 0.25;
        fonts->SetupAllFonts();
        EXPECT_TRUE(world.Boxes().empty());
        // Expected styles by index, in the order of kZeStdFontNames: index 1 and indices 3 to 7
        // are bold, and only index 2 is italic.
        const bool bold[8] = {false, true, false, true, true, true, true, true};
        const bool italic[8] = {false, false, true, false, false, false, false, false};
        for (int32_t k = 0; k < 8; ++k)
        {
            SCOPED_TRACE(kZeStdFontNames[k]);
            ZeFont& font = fonts->fonts[k]->font;
            ASSERT_TRUE(font.HasFace());
            ZeFontFace& face = *font.GetFace();
            EXPECT_EQ(Utf8(face.GetFaceName()), "DejaVu Sans");
            EXPECT_EQ(face.IsBold(), bold[k]);
            EXPECT_EQ(face.IsItalic(), italic[k]);
            const double size = face.GetHeight();
            // The template's proportion is kept at whatever size is found: at size 24 the first
            // two cases give a width of 12, since 10 / 20 and 50 / 100 are both one half. A
            // template width of 0 stays 0.
            EXPECT_DOUBLE_EQ(face.GetWidth(), size * c.width / c.height);
            // The chooser's space of 0.25 arrives in the font as 16, which is 0.25 * 64.
            EXPECT_EQ(font.GetCharacterSpacing(), 16);
            EXPECT_EQ(font.GetVerticalShift(), 1);
            // The first size from 5 up whose lines reach the template's height; 99 when none does.
            EXPECT_TRUE(LineHeight(font) >= c.height || size == 99.0) << size;
            // Proves that the size is the smallest that fits: the same face one step smaller must
            // fall short of the template. Size 5 is where the search starts, so it has no smaller
            // candidate.
            if (size > 5.0)
            {
                ZeFont smaller;
                smaller.SetFace(face, size - 1.0, (size - 1.0) * c.width / c.height);
                EXPECT_LT(LineHeight(smaller), c.height) << size;
            }
            EXPECT_GT(size, 5.0);
            // The entry's chooser shows the font, so the next export writes it.
            ZeFontSelector& shown = *fonts->fonts[k]->chooser;
            EXPECT_EQ(shown.height, size);
            EXPECT_EQ(shown.bold, bold[k]);
            EXPECT_EQ(shown.italic, italic[k]);
            EXPECT_EQ(Utf8(shown.fontList->GetSelectedName()), "DejaVu Sans");
        }
    }
}

TEST(PageActions, AFontThatCannotBeAppliedShowsItsMessage)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    auto* fonts = dynamic_cast<FontsSection*>(editor.FindEntry("fonts"));
    ASSERT_NE(fonts, nullptr);
    const std::string missing = world.home.Path() + "/gone.ttf";
    const std::string message = MissingFileMessage(missing);
    // An empty text would mean that the file could be opened, and the comparisons below would then
    // prove nothing.
    ASSERT_FALSE(message.empty());
    // Discards the boxes gathered so far. Asking for them also clears them, which is why both
    // checks below can expect exactly one message.
    world.Boxes();

    // A font page whose chooser names a file that is not there.
    FontSection& italic = *fonts->fonts[2];
    italic.chooser->userFontPath->SetText(ZeString::FromUTF8(missing));
    italic.ApplyChooser();
    EXPECT_EQ(world.Boxes(), std::vector<std::string>{message});

    // The template chooser: the setup stops with the message and changes no font.
    const double heightBefore = fonts->fonts[0]->font.GetFace()->GetHeight();
    // Gives the template a height of its own, so a setup that went on despite the missing file
    // would have something to apply to the fonts.
    fonts->templateChooser->height = 40.0;
    fonts->templateChooser->userFontPath->SetText(ZeString::FromUTF8(missing));
    fonts->SetupAllFonts();
    EXPECT_EQ(world.Boxes(), std::vector<std::string>{message});
    EXPECT_EQ(fonts->fonts[0]->font.GetFace()->GetHeight(), heightBefore);
}
} // namespace
