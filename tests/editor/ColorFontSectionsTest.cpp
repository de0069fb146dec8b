// Tests of the "Colors", "Content rendering" and font pages: their controls, their stored form, and
// that the style reader reads back what they write.
#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBinding_Color.h"
#include "controls/ZeColorSelectButton.h"
#include "controls/ZeStatic.h"
#include "controls/lists/ZeListBox.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeTracker.h"
#include "core/ZeVariant.h"
#include "editor/ColorSections.h"
#include "editor/FontSections.h"
#include "graphs/special/ZeFontSelector.h"
#include "gui/ZeCaptionButton.h"
#include "io/ZeFileStream.h"
#include "io/xml/ZeXMLKeywords.h"
#include "presets/ZePresetManager.h"
#include "style/ZeVellumar.h"
#include "tests/editor/StyleEditorTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using namespace editortest;

// These tests open a style editor in an EditorWorld, find a section by its key with FindEntry and
// then work on it from two sides. They look at the controls on its page, and they set the values
// behind those controls and call Save, which fills an XML element that is checked attribute by
// attribute. The last test goes the whole way: ExportAndRead writes the style to disk and loads it
// with ZeVellumar, so the reader's view can be set against the editor's settings. Sections share
// the scheme colours, alphas and fonts through editor.settings, so a test may change a value there
// and see it in a section's output.
constexpr ZeColor kSchemeStart = ZeColor::FromRGBA(200, 255, 200, 255);

// The control of that id anywhere below the parent.
ZeControl* FindChild(ZeControl* parent, const char* id)
{
    // The search is depth first: a child is compared before its own children, and a whole subtree
    // before the next sibling. If an id occurs twice, the first in that order is returned. The
    // parent itself is not compared, and it must not be null.
    for (ZeControl* child : parent->children)
    {
        if (Utf8(child->id) == id)
            return child;
        if (ZeControl* found = FindChild(child, id))
            return found;
    }
    return nullptr;
}

// Caption buttons hang in a list of their own beside the children, so FindChild does not reach
// them. Only the given control's buttons are looked at, not those of controls below it.
ZeCaptionButton* FindCaptionButton(ZeControl* control, const char* id)
{
    for (ZeCaptionButton* button : control->captionButtons)
        if (Utf8(button->id) == id)
            return button;
    return nullptr;
}

// The definition a Save of the section writes into a fresh root element.
void SaveSection(TreeItem& section, ZeXMLElement& root, const std::string& folder)
{
    // The section adds its attributes and elements to whatever the root already holds, so callers
    // that count items pass a new root. The folder matters to sections that copy files, such as
    // the font pages.
    root.SetName(ZeString("zestyle"));
    section.Save(ZeString::FromUTF8(folder), root);
}

// Exports the editor's style into the folder and loads it as the style reader does.
std::unique_ptr<ZeVellumar> ExportAndRead(EditorWorld& world, StyleEditorWindow& editor, const std::string& folder,
                                          ZeXMLElement& definition)
{
    // The folder is made first because both output files and the fonts subfolder go below it.
    std::filesystem::create_directories(folder);
    // Only the .zerdef path is passed in, yet the reader below opens back.zestyle from the same
    // folder. WriteStyle therefore has to leave both files, with the same base name.
    const std::string path = folder + "/back.zerdef";
    editor.WriteStyle(ZeString::FromUTF8(path));
    // A failed export would report through a message box, so an empty list of boxes is the sign of
    // success. The check does not stop the function; a missing file shows up in the steps that
    // follow.
    EXPECT_TRUE(world.Boxes().empty());
    // The definition goes back to the caller through the reference, next to the loaded style that
    // is returned.
    definition.LoadFromFile(ZeString::FromUTF8(path));
    auto style = std::make_unique<ZeVellumar>();
    ZeFileStream file(ZeString::FromUTF8(folder + "/back.zestyle"), ZeFileStream::kRead);
    style->LoadDefinition(file);
    // The elements are prepared from the loaded definition, so this has to come after
    // LoadDefinition; the callers query fonts and colours straight away.
    style->PrepareElements(nullptr);
    return style;
}

TEST(ColorsSection, ThePageHoldsTheSchemeColoursAlphasAndTheThreeColours)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    // The cast doubles as a check that the entry is of the right class; a missing entry also ends
    // as null and stops at the assertion.
    auto* colors = dynamic_cast<ColorsSection*>(editor.FindEntry("colors"));
    ASSERT_NE(colors, nullptr);
    ASSERT_NE(colors->page, nullptr);
    EXPECT_EQ(colors->page->controlType, 0);
    EXPECT_FALSE(colors->HasCheckBox());
    // Selecting the node brings the page into view, and the timer tick gives the editor a turn
    // before the picture is taken.
    editor.GetTree()->SelectNode(colors, true);
    ZeWindows::Get()->OnTimer();
    // The size is checked before the picture, since a window of another size could not match the
    // stored one and the cause would be harder to see.
    EXPECT_EQ(editor.size.width, 800);
    EXPECT_EQ(editor.size.height, 600);
    EXPECT_EQ(CompareWithStoredPicture(world, editor, "colors-page.png"), 0)
        << "compare test-output/colors-page.png with the stored picture";
    for (int32_t i = 0; i < 5; ++i)
    {
        // Index 1 gives the id "MainColor1" and the label "Main color 1"; the same id must come
        // back from the section's binding at the end of the loop.
        const std::string id = "MainColor" + std::to_string(i);
        SCOPED_TRACE(id);
        auto* button = dynamic_cast<ZeColorSelectButton*>(FindChild(colors->page, id.c_str()));
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->label, nullptr);
        EXPECT_EQ(Utf8(static_cast<ZeStatic*>(button->label)->GetContentHandle()->GetText()),
                  "Main color " + std::to_string(i));
        // This has to be read before SetColor below overwrites the scheme colour.
        EXPECT_EQ(button->GetColor(), kSchemeStart);
        // The button edits the editor's scheme colour itself.
        button->SetColor(ZeColor::FromRGBA(1, 2, 3, 4), true);
        EXPECT_EQ(editor.settings.colors[i], ZeColor::FromRGBA(1, 2, 3, 4));
        EXPECT_EQ(Utf8(ZeString(colors->GetMainColor(i).GetId())), id);
    }
    const char* knobs[] = {"disabledalpha", "focusedalpha", "highlightedalpha", "clickedalpha"};
    for (int32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(knobs[i]);
        EXPECT_NE(dynamic_cast<ZeKnob*>(FindChild(colors->page, knobs[i])), nullptr);
        // Identity is compared, not value: the section lists the very binding objects that the
        // settings own, so an alpha has one binding and not a copy per page.
        EXPECT_EQ(colors->bindings[i], editor.settings.alphaBindings[i].get());
    }
    const char* own[] = {"red", "green", "blue"};
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(own[i]);
        auto* button = dynamic_cast<ZeColorSelectButton*>(FindChild(colors->page, own[i]));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(Utf8(static_cast<ZeStatic*>(button->label)->GetContentHandle()->GetText()), own[i]);
        EXPECT_EQ(button->GetColor(), ZeColor::FromRGBA(255, 255, 255, 220));
        // The own colours follow the four alphas in the list, so red is binding 4, green 5 and
        // blue 6.
        EXPECT_EQ(colors->bindings[4 + i], &colors->GetOwnColor(i));
    }
    // Four alphas and three own colours make 7. The five scheme colours are bound too, but they
    // are not part of this list.
    EXPECT_EQ(colors->bindings.Count(), 7);
}

struct ColorsCase
{
    const char* name;
    ZeColor main1;
    float disabledAlpha;
    float focusedAlpha;
    ZeColor red;
    const char* mainColor1Text;
    const char* disabledText;
    const char* focusedText;
    const char* redText;
};

TEST(ColorsSection, StoredFormCases)
{
    const ColorsCase cases[] = {
        // A new editor: the scheme colours, the disabled alpha (the reader takes a missing one for 1)
        // and the three colours at alpha 220.
        {"new", kSchemeStart, 0.3f, 1.0f, ZeColor::FromRGBA(255, 255, 255, 220), "C8FFC8FF", "0.30000001", "<none>",
         "FFFFFFDC"},
        // Opaque white is written too: a missing scheme colour reads as grey.
        {"white", ZeColor::FromRGBA(255, 255, 255, 255), 1.0f, 1.5f, ZeColor::FromRGBA(255, 0, 0, 255), "FFFFFFFF",
         "1.00000000", "1.50000000", "FF0000FF"},
        // An own colour of opaque white is written as well: a missing one reads as grey.
        {"changed", ZeColor::FromRGBA(0x12, 0x34, 0x56, 0x78), 2.0f, 0.0f, ZeColor::FromRGBA(255, 255, 255, 255),
         "12345678", "2.00000000", "0.00000000", "FFFFFFFF"},
    };
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    auto* colors = dynamic_cast<ColorsSection*>(editor.FindEntry("colors"));
    ASSERT_NE(colors, nullptr);
    for (const ColorsCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Scheme colours and alphas live in the editor's settings, the three own colours in the
        // section. The fields are set directly, with no control involved, so the test covers Save
        // alone.
        editor.settings.colors[1] = c.main1;
        editor.settings.alphas[0] = c.disabledAlpha;
        editor.settings.alphas[1] = c.focusedAlpha;
        colors->ownColors[0] = c.red;
        // A new root for each row keeps an attribute of an earlier row from satisfying a check
        // here.
        ZeXMLElement root;
        SaveSection(*colors, root, world.home.Path());
        // No row touches scheme colour 0, so it keeps its start value in all of them: 200 is C8
        // and 255 is FF, which gives C8FFC8FF.
        EXPECT_EQ(Attribute(root, "MainColor0"), "C8FFC8FF");
        EXPECT_EQ(Attribute(root, "MainColor1"), c.mainColor1Text);
        ZeXMLElement* sub = root.FindSubItem(ZeString("colors"));
        ASSERT_NE(sub, nullptr);
        // The scheme colours are attributes of the root itself; alphas and own colours go into the
        // single "colors" element below it.
        EXPECT_EQ(root.GetSubItemCount(), 1);
        // Alphas are written with eight decimals, which shows the float's rounding: 0.3f becomes
        // 0.30000001. The disabled alpha is written even at 1.0, as the "white" row shows.
        EXPECT_EQ(Attribute(*sub, "disabledalpha"), c.disabledText);
        // Unlike the disabled alpha, a focused alpha of 1.0 leaves no attribute, as in the "new"
        // row; 1.5 and 0.0 are both written.
        EXPECT_EQ(Attribute(*sub, "focusedalpha"), c.focusedText);
        EXPECT_EQ(Attribute(*sub, "highlightedalpha"), "<none>");
        EXPECT_EQ(Attribute(*sub, "red"), c.redText);
        // Green and blue stay at their start value in all rows. Their alpha of 220 is DC in
        // hexadecimal.
        EXPECT_EQ(Attribute(*sub, "green"), "FFFFFFDC");
        EXPECT_EQ(Attribute(*sub, "blue"), "FFFFFFDC");
    }
}

// The colours and alphas stand in the order of their values, those written because the style
// reader's default differs from the page's among them.
TEST(ColorsSection, StoredValuesKeepTheirOrder)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    auto* colors = dynamic_cast<ColorsSection*>(editor.FindEntry("colors"));
    ASSERT_NE(colors, nullptr);
    // Colour 2 keeps the start value while its neighbours become opaque white, so a Save that
    // wrote one sort before the other would break the expected order.
    for (int32_t i = 0; i < 5; ++i)
        editor.settings.colors[i] = i == 2 ? kSchemeStart : ZeColor::FromRGBA(255, 255, 255, 255);
    editor.settings.alphas[0] = 0.3f;
    editor.settings.alphas[1] = 1.5f;
    ZeXMLElement root;
    SaveSection(*colors, root, world.home.Path());
    // The attributes form a linked list, and following it from the first one gives the names in
    // stored order. Looking them up by name would not show the order.
    const auto names = [](const ZeXMLElement& element)
    {
        std::vector<std::string> all;
        for (const ZeXMLAttribute* a = element.GetFirstAttribute(); a; a = a->GetNext())
            all.push_back(a->GetName().Text().ToUTF8());
        return all;
    };
    const std::vector<std::string> scheme = {"MainColor0", "MainColor1", "MainColor2", "MainColor3", "MainColor4"};
    EXPECT_EQ(names(root), scheme);
    ZeXMLElement* sub = root.FindSubItem(ZeString("colors"));
    ASSERT_NE(sub, nullptr);
    // The whole list is compared, so it also proves that the untouched highlighted and clicked
    // alphas are not written.
    const std::vector<std::string> own = {"disabledalpha", "focusedalpha", "red", "green", "blue"};
    EXPECT_EQ(names(*sub), own);
}

TEST(ZeValueBinding_Color, StoresHexadecimalTextAndMovesToAnOutsideColour)
{
    ZeValueBinding_Color binding;
    EXPECT_EQ(Utf8(ZeString(binding.GetId())), "value");
    // Before SetTarget the binding already has a value to work on, opaque white.
    EXPECT_EQ(binding.GetValue(), ZeColor::FromRGBA(255, 255, 255, 255));
    // Opaque white does not count as a default, although ResetToDefault below sets exactly that
    // colour. Code that skips default values will therefore still store it.
    EXPECT_FALSE(binding.IsDefault());
    ZeColor outside = ZeColor::FromRGBA(1, 2, 3, 4);
    // From here on the binding reads and writes this variable directly, so the variable has to
    // live as long as the binding uses it.
    binding.SetTarget(&outside);
    EXPECT_FALSE(binding.IsDefault());
    // Each channel takes two digits, in the order red, green, blue, alpha: 1, 2, 3, 4 becomes
    // 01020304.
    EXPECT_EQ(Utf8(binding.GetValueString()), "01020304");
    // Six digits carry no alpha, and the colour gets 255 for it: 80, FF, 00 reads as 128, 255, 0,
    // 255.
    EXPECT_TRUE(binding.SetText(ZeString("#80FF00")));
    EXPECT_EQ(outside, ZeColor::FromRGBA(0x80, 0xFF, 0, 255));
    // This text names the colour the binding already holds, and the call returns false.
    EXPECT_FALSE(binding.SetText(ZeString("80FF00FF")));
    ZeXMLElement element;
    ZeStoreContext save;
    // The flag decides the direction of Store: with kSaving it writes into the element, and the
    // second context, which leaves the flag unset, makes the same call read.
    save.flags = ZeStoreContext::kSaving;
    save.element = &element;
    binding.Store(save);
    EXPECT_EQ(Attribute(element, "value"), "80FF00FF");
    // The reset moves the outside colour away from the stored one. Without it the load below would
    // prove nothing, as the value would be right already.
    EXPECT_TRUE(binding.ResetToDefault());
    EXPECT_EQ(outside, ZeColor::FromRGBA(255, 255, 255, 255));
    ZeStoreContext load;
    load.element = &element;
    binding.Store(load);
    EXPECT_EQ(outside, ZeColor::FromRGBA(0x80, 0xFF, 0, 255));
}

TEST(ContentRenderingSection, ThePageAndTheStoredForm)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    auto* rendering = dynamic_cast<ContentRenderingSection*>(editor.FindEntry("contentrendering"));
    ASSERT_NE(rendering, nullptr);
    EXPECT_EQ(rendering->page->controlType, 0);
    EXPECT_NE(FindChild(rendering->page, "sshadow"), nullptr);
    // The control ids are put together from the kind's name: each kind has a label ending in
    // "static" and a tracker ending in "shadow".
    for (const char* kind : ContentRenderingSection::kKinds)
    {
        SCOPED_TRACE(kind);
        EXPECT_NE(FindChild(rendering->page, (std::string(kind) + "static").c_str()), nullptr);
        EXPECT_NE(dynamic_cast<ZeTracker*>(FindChild(rendering->page, (std::string(kind) + "shadow").c_str())),
                  nullptr);
    }
    ASSERT_NE(dynamic_cast<ZeKnob*>(FindChild(rendering->page, "ChangeAll")), nullptr);
    // The shadow value is an alpha, so its range ends at 255; the coarse step of 10 moves through
    // it faster.
    EXPECT_EQ(rendering->GetShadow(0).GetMaximum(), 255);
    EXPECT_EQ(rendering->GetShadow(0).GetCoarseStep(), 10);
    editor.GetTree()->SelectNode(rendering, true);
    ZeWindows::Get()->OnTimer();
    SavePicture(world, editor, "content-rendering-page.png");

    // Every value 0: an empty element.
    ZeXMLElement root;
    SaveSection(*rendering, root, world.home.Path());
    // This stops the test on a mismatch, because the next lines use the first sub-item without a
    // null check.
    ASSERT_EQ(SubItemNames(root), std::vector<std::string>{"contentrendering"});
    EXPECT_EQ(root.GetFirstSubItem()->GetSubItemCount(), 0);
    EXPECT_EQ(root.GetFirstSubItem()->GetAttributeCount(), 0);

    // A kind at 30 gets its element; the change-all value is not written.
    rendering->shadows[8] = 30;
    rendering->shadows[24] = 255;
    rendering->changeAll = 40;
    ZeXMLElement again;
    SaveSection(*rendering, again, world.home.Path());
    ZeXMLElement* own = again.GetFirstSubItem();
    // Kinds left at 0 get no element, so only two remain, in index order. That order is what lets
    // the checks below take the first and the last sub-item.
    EXPECT_EQ(SubItemNames(*own), (std::vector<std::string>{"button", "menubar"}));
    EXPECT_EQ(Attribute(*own->GetFirstSubItem(), "textshadowalpha"), "30");
    EXPECT_EQ(Attribute(*own->GetLastSubItem(), "textshadowalpha"), "255");
    EXPECT_EQ(own->GetAttributeCount(), 0);
}

TEST(FontSection, FontIdsOfPaths)
{
    struct Case
    {
        const char* path;
        const char* id;
    };
    // The id is "font" plus the file name without folder and last extension, keeping only ASCII
    // letters and digits. For "my font.v2.otf", ".otf" is cut, then the space and the dot go,
    // leaving "fontmyfontv2". Both kinds of slash end a folder, a dot inside a folder name does no
    // harm, and a name without extension stays whole.
    const Case cases[] = {
        {"/usr/share/fonts/Sans-Bold.ttf", "fontSansBold"},
        {"C:\\Fonts\\my font.v2.otf", "fontmyfontv2"},
        {"plain", "fontplain"},
        {"/a/b.c/Ünï_code.ttf", "fontncode"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Utf8(FontSection::FontIdOfPath(ZeString::FromUTF8(c.path))), c.id);
    }
}

TEST(FontsSection, TheEightFontPagesAndTheTemplatePage)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    auto* fonts = dynamic_cast<FontsSection*>(editor.FindEntry("fonts"));
    ASSERT_NE(fonts, nullptr);
    // The count is asserted because the loop indexes the children, the font array and the settings
    // with the same eight numbers.
    ASSERT_EQ(fonts->children.Count(), 8);
    for (int32_t i = 0; i < 8; ++i)
    {
        FontSection* font = fonts->fonts[i];
        SCOPED_TRACE(kZeStdFontNames[i]);
        // A page can be reached by array slot or as a tree child; both must give the same object
        // in the same position.
        ASSERT_EQ(fonts->GetChild(i), font);
        EXPECT_EQ(Utf8(font->key), kZeStdFontNames[i]);
        EXPECT_EQ(Utf8(font->content.GetText()), kZeStdFontNames[i]);
        // The section works on the font that the settings own, not on a copy, so a change on the
        // page reaches the rest of the editor at once.
        EXPECT_EQ(&font->font, editor.settings.fonts[i].get());
        ASSERT_NE(font->chooser, nullptr);
        EXPECT_EQ(Utf8(font->chooser->id), "fontselector");
        EXPECT_EQ(Utf8(font->chooser->caption), "Font settings");
        EXPECT_EQ(font->chooser->controlType, 3);
        // The chooser has to save the state of its inner controls, and the system font button has
        // to take part in that.
        EXPECT_TRUE(font->chooser->flags.saveSubControlState);
        ZeCaptionButton* system = FindCaptionButton(font->chooser, "enablesystemfont");
        ASSERT_NE(system, nullptr);
        EXPECT_TRUE(system->savesState);
        // The chooser was applied once: the font has a face of the chosen family.
        ASSERT_TRUE(font->font.HasFace());
        EXPECT_EQ(font->font.GetFace()->GetFaceName(), font->chooser->fontList->GetSelectedName());
    }
    ASSERT_NE(fonts->templateChooser, nullptr);
    EXPECT_EQ(Utf8(fonts->templateChooser->caption), "Automatic font face setup");
    EXPECT_TRUE(fonts->templateFont->HasFace());
    EXPECT_NE(FindCaptionButton(fonts->templateChooser, "enablesystemfont"), nullptr);
    ZeCaptionButton* setup = FindCaptionButton(fonts->templateChooser, "setup");
    ASSERT_NE(setup, nullptr);
    // The setup button carries no saved state, unlike the system font switch beside it in the same
    // caption.
    EXPECT_FALSE(setup->savesState);
    EXPECT_EQ(Utf8(fonts->presets->GetPresetFileName()), "ZeVellumar_Fonts.presets");

    editor.GetTree()->SelectNode(fonts->fonts[1], true);
    ZeWindows::Get()->OnTimer();
    // The list of families shows the fonts of the machine: it is left out of the comparison.
    EXPECT_EQ(CompareWithStoredPicture(world, editor, "font-page.png", fonts->fonts[1]->chooser->fontList), 0)
        << "compare test-output/font-page.png with the stored picture";
}

TEST(FontSection, StoredFormOfAFileFontAndOfASystemFont)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    auto* fonts = dynamic_cast<FontsSection*>(editor.FindEntry("fonts"));
    ASSERT_NE(fonts, nullptr);
    FontSection& bold = *fonts->fonts[1];
    // The values go into the chooser and not into the font. Save has to take them from there, with
    // no call to ApplyChooser by the test.
    bold.chooser->bold = true;
    bold.chooser->height = 30.0;
    bold.chooser->verticalShift = 2;
    bold.chooser->space = 0.5;
    const std::string folder = world.home.Path() + "/fontout";
    std::filesystem::create_directories(folder);

    ZeXMLElement root;
    SaveSection(bold, root, folder);
    ZeXMLElement* own = root.FindSubItem(ZeString("bold"));
    ASSERT_NE(own, nullptr);
    // The path is read after Save, so the id is compared with the face that the font has at that
    // point.
    const ZeString path = bold.font.GetFace()->GetPath();
    const std::string id = Utf8(FontSection::FontIdOfPath(path));
    EXPECT_EQ(Attribute(*own, "id"), id);
    EXPECT_EQ(Attribute(*own, "height"), "30");
    EXPECT_EQ(Attribute(*own, "bold"), "1");
    // Italic and vertical space were not touched and leave no attribute.
    EXPECT_EQ(Attribute(*own, "italic"), "<none>");
    EXPECT_EQ(Attribute(*own, "verticalshift"), "2");
    EXPECT_EQ(Attribute(*own, "verticalspace"), "<none>");
    EXPECT_EQ(Attribute(*own, "spacebetweenchars"), "0.500000");
    EXPECT_EQ(own->FindSubItem(ZeString("face")), nullptr);
    ZeXMLElement* resources = root.FindSubItem(ZeString("resources"));
    ASSERT_NE(resources, nullptr);
    // The id links the font to its file. For a file Sans-Bold.ttf the font has the id
    // "fontSansBold", the entry is called "resourcefontSansBold", and its file name is
    // "fonts/Sans-Bold.ttf", relative to the style's folder.
    ZeXMLElement* entry = resources->FindSubItem(ZeString::FromUTF8("resource" + id));
    ASSERT_NE(entry, nullptr);
    const std::string fileName = std::filesystem::path(Utf8(path)).filename().string();
    EXPECT_EQ(Attribute(*entry, "filename"), "fonts/" + fileName);
    EXPECT_TRUE(std::filesystem::exists(folder + "/fonts/" + fileName));

    // A system font copies the file but registers nothing, and names its face.
    bold.systemFont = true;
    // The first Save already copied the file. Removing the folder makes the later check prove that
    // the second Save copies it again.
    std::filesystem::remove_all(folder + "/fonts");
    ZeXMLElement system;
    SaveSection(bold, system, folder);
    EXPECT_EQ(system.FindSubItem(ZeString("resources")), nullptr);
    EXPECT_TRUE(std::filesystem::exists(folder + "/fonts/" + fileName));
    ZeXMLElement* face = system.FindSubItem(ZeString("bold"))->FindSubItem(ZeString("face"));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(Attribute(*face, "name"), Utf8(bold.chooser->fontList->GetSelectedName()));
    EXPECT_EQ(Attribute(*face, "bold"), "1");
}

TEST(FontSection, AChooserWithoutAFamilyBreaksNeitherThePageNorTheExport)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    auto* fonts = dynamic_cast<FontsSection*>(editor.FindEntry("fonts"));
    ASSERT_NE(fonts, nullptr);
    FontSection& normal = *fonts->fonts[0];
    // A selection bound to a host's index that names no family.
    int32_t hostIndex = -1;
    // The list takes its selection from the bound variable, so -1 in the host's index becomes a
    // selection below 0.
    normal.chooser->fontList->SetSelection(ZeValueRef<int32_t>(&hostIndex), false);
    ASSERT_LT(normal.chooser->fontList->GetSelection(), 0);
    // Applying the chooser has to end with a valid family and a face, and without a message box.
    normal.ApplyChooser();
    EXPECT_TRUE(world.Boxes().empty());
    EXPECT_GE(normal.chooser->fontList->GetSelection(), 0);
    EXPECT_TRUE(normal.font.HasFace());

    ZeXMLElement state;
    // SaveState puts the font keys directly below the element it is given, whereas Save, further
    // down, wraps them in a "fonts" element.
    fonts->SaveState(state);
    ZeXMLElement* normalState = state.FindSubItem(ZeString("normal"));
    ASSERT_NE(normalState, nullptr);
    ZeXMLElement* chooserState = normalState->FindSubItem(ZeString("fontselector"));
    ASSERT_NE(chooserState, nullptr);
    // The state names the family by text, so a state from another machine can name one that is not
    // there. Loading it must still leave a family selected.
    chooserState->SetAttribute(ZeHashedString("face"), ZeVariant(ZeString("No Such Family Anywhere")));
    fonts->LoadState(state);
    EXPECT_GE(normal.chooser->fontList->GetSelection(), 0);

    // The calls above left a valid selection, so it is made invalid again for Save to meet the
    // missing family itself.
    hostIndex = -1;
    normal.chooser->fontList->SetSelection(ZeValueRef<int32_t>(&hostIndex), false);
    ASSERT_LT(normal.chooser->fontList->GetSelection(), 0);
    ZeXMLElement root;
    EXPECT_NO_THROW(SaveSection(*fonts, root, world.home.Path()));
    ZeXMLElement* saved = root.FindSubItem(ZeString("fonts"));
    ASSERT_NE(saved, nullptr);
    // The failing page must not cut the export short: all eight fonts appear, in array order, and
    // "normal" still gets an id.
    EXPECT_EQ(SubItemNames(*saved),
              (std::vector<std::string>{"normal", "bold", "italic", "small", "large1", "large2", "large3", "large4"}));
    EXPECT_NE(Attribute(*saved->GetFirstSubItem(), "id"), "<none>");
}

TEST(FontsSection, TheTreeStateKeepsTheChoosersAndTheSystemFontSwitches)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    auto* fonts = dynamic_cast<FontsSection*>(editor.FindEntry("fonts"));
    auto* colors = dynamic_cast<ColorsSection*>(editor.FindEntry("colors"));
    ASSERT_TRUE(fonts && colors);
    FontSection& small = *fonts->fonts[3];
    small.systemFont = true;
    small.chooser->height = 11.0;
    small.chooser->italic = true;
    fonts->templateSystemFont = true;
    editor.settings.colors[2] = ZeColor::FromRGBA(9, 8, 7, 6);
    ZeXMLElement state;
    editor.GetTree()->SaveState(state);

    // All values are moved away from what was saved, so that only LoadState can bring them back.
    small.systemFont = false;
    small.chooser->height = 20.0;
    small.chooser->italic = false;
    fonts->templateSystemFont = false;
    editor.settings.colors[2] = kSchemeStart;
    editor.GetTree()->LoadState(state);
    EXPECT_TRUE(small.systemFont);
    EXPECT_DOUBLE_EQ(small.chooser->height, 11.0);
    EXPECT_TRUE(small.chooser->italic);
    EXPECT_TRUE(fonts->templateSystemFont);
    EXPECT_EQ(editor.settings.colors[2], ZeColor::FromRGBA(9, 8, 7, 6));
    // The font follows its chooser again.
    ZeWindows::Get()->OnTimer();
    ASSERT_TRUE(small.font.HasFace());
    EXPECT_TRUE(small.font.GetFace()->IsItalic());
    EXPECT_TRUE(world.Boxes().empty());
}

TEST(StyleEditorWindow, TheStyleReaderReadsBackColoursShadowsAndFonts)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    auto* colors = dynamic_cast<ColorsSection*>(editor.FindEntry("colors"));
    auto* rendering = dynamic_cast<ContentRenderingSection*>(editor.FindEntry("contentrendering"));
    auto* fonts = dynamic_cast<FontsSection*>(editor.FindEntry("fonts"));
    ASSERT_TRUE(colors && rendering && fonts);
    // The values differ from those of a new editor and are spread over three sections, so a value
    // the reader drops or assigns to the wrong place shows up below.
    editor.settings.colors[0] = ZeColor::FromRGBA(0x20, 0x40, 0x60, 0xFF);
    editor.settings.colors[4] = ZeColor::FromRGBA(255, 255, 255, 255);
    editor.settings.alphas[1] = 1.5f;
    colors->ownColors[2] = ZeColor::FromRGBA(0, 0, 255, 128);
    rendering->shadows[2] = 90;
    rendering->shadows[8] = 30;
    fonts->fonts[1]->chooser->bold = true;
    fonts->fonts[1]->chooser->height = 30.0;
    fonts->fonts[4]->systemFont = true;
    fonts->fonts[4]->chooser->height = 24.0;
    fonts->fonts[4]->chooser->verticalSpace = 3;

    ZeXMLElement definition;
    std::unique_ptr<ZeVellumar> style;
    // The assignment sits inside the assertion, so an exception in the export or the reader ends
    // the test before the null style is used.
    ASSERT_NO_THROW(style = ExportAndRead(world, editor, world.home.Path() + "/back", definition));
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(style->GetConfiguredMainColor(i), editor.settings.colors[i]) << i;
    // State 0 lacks the enabled bit, so it gives the disabled alpha, still at its start value of
    // 0.3. The clicked alpha was never set and reads as 1.
    EXPECT_FLOAT_EQ(style->GetStateAlphaFactor(0), 0.3f);
    EXPECT_FLOAT_EQ(style->GetStateAlphaFactor(kPaintStateEnabled | kPaintStateFocused), 1.5f);
    EXPECT_FLOAT_EQ(style->GetStateAlphaFactor(kPaintStateEnabled | kPaintStateClicked), 1.0f);
    // The reader keeps a colour's hue and alpha and sets its brightness from the text colour.
    EXPECT_EQ(style->GetTableColor(2).a, 220);
    // The own colours start at entry 2 of the reader's table: red is 2 and keeps alpha 220, blue
    // is 4 and has the 128 set above.
    EXPECT_EQ(style->GetTableColor(4).a, 128);
    for (int32_t k = 0; k < ContentRenderingSection::kKindCount; ++k)
    {
        const std::string name = ZeControlTypeName(k);
        // The expected value goes by name, which ties the editor's indices 2 and 8 to the reader's
        // window and button types; the other kinds must read 0.
        int32_t expected = name == "window" ? 90 : name == "button" ? 30 : 0;
        EXPECT_EQ(style->GetTextShadowAlphaOfType(k), expected) << name;
    }
    for (int32_t i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(kZeStdFontNames[i]);
        ZeFont* font = style->GetFont(i, nullptr);
        ASSERT_TRUE(font->HasFace());
        EXPECT_EQ(font->GetFace()->GetFaceName(), editor.settings.fonts[i]->GetFace()->GetFaceName());
    }
    EXPECT_DOUBLE_EQ(style->GetFont(1, nullptr)->GetFace()->GetHeight(), 30.0);
    EXPECT_TRUE(style->GetFont(1, nullptr)->GetFace()->IsBold());
    // Font 4 is "large1", the one exported as a system font; it has to keep its height and
    // vertical space just as the file font keeps its own.
    EXPECT_DOUBLE_EQ(style->GetFont(4, nullptr)->GetFace()->GetHeight(), 24.0);
    EXPECT_EQ(style->GetFont(4, nullptr)->GetVerticalSpace(), 3);
}
} // namespace
