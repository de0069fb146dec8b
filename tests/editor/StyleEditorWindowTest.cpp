// Tests of the style editor window on the headless window system: what it shows, its tree state,
// its state file, the style export and the image sections.
#include "editor/StyleEditorWindow.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeStandardControls.h"
#include "controls/menus/ZeMenuBar.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueControl.h"
#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "core/files/ZeFile_Internal.h"
#include "dialogs/ZeMessageDialog.h"
#include "editor/ButtonSections.h"
#include "editor/ControlPainterGroups.h"
#include "editor/ControlPainterSection.h"
#include "editor/EditorFileDialogs.h"
#include "editor/PainterSection.h"
#include "editor/ScrollbarSection.h"
#include "editor/SectionImageExport.h"
#include "editor/SelectorPainterItem.h"
#include "editor/StyleSections.h"
#include "editor/TreeItem.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeGuiModule.h"
#include "gui/windowing/ZeHeadlessWindowSystem.h"
#include "gui/windowing/ZeWindows.h"
#include "io/ZeFileStream.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "style/ZeVellumar.h"
#include "tests/editor/StyleEditorTestSupport.h"
#include "tests/support/ZeTestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace editortest;

// One expected row of the tree. The depth counts from the hidden root, so its direct children have
// 1. Keys may repeat, as "selector" does at three places, so only the position in the table
// identifies a row.
struct EntryCase
{
    const char* label;
    const char* key;
    int depth;
    // False in the whole table: the entries with a check box are the state painters, and Flatten
    // leaves those out.
    bool checkable;
};

// The tree in display order.
constexpr EntryCase kTable[] = {
    {"Global style settings", "", 1, false},
    {"Bitmaps", "bitmap", 2, false},
    {"Control checkbox", "controlcheckbox", 2, false},
    {"Style metrics", "stylemetrics", 2, false},
    {"Colors", "colors", 2, false},
    {"Content rendering", "contentrendering", 2, false},
    {"Fonts", "fonts", 2, false},
    {"normal", "normal", 3, false},
    {"bold", "bold", 3, false},
    {"italic", "italic", 3, false},
    {"small", "small", 3, false},
    {"large1", "large1", 3, false},
    {"large2", "large2", 3, false},
    {"large3", "large3", 3, false},
    {"large4", "large4", 3, false},
    {"Window", "window", 1, false},
    {"Panel", "panel", 1, false},
    {"Control", "control", 1, false},
    {"Display", "display", 1, false},
    {"Editor", "editor", 1, false},
    {"Edit", "edit", 1, false},
    {"Value", "value", 1, false},
    {"Selector", "selector", 1, false},
    {"Menu", "menu", 1, false},
    {"Selector", "selector", 2, false},
    {"Selected item", "selecteditem", 2, false},
    {"Button", "button", 1, false},
    {"Caption button", "captionbutton", 1, false},
    {"Checkbox", "checkbox", 1, false},
    {"Radiobutton", "radiobutton", 1, false},
    {"Tracker", "tracker", 1, false},
    {"VTracker", "vtracker", 1, false},
    {"Progressbar", "progressbar", 1, false},
    {"Knob", "knob", 1, false},
    {"KnobInControl", "knobincontrol", 1, false},
    {"KnobInDisplay", "knobindisplay", 1, false},
    {"KnobInEditor", "knobineditor", 1, false},
    {"Rotator", "rotator", 1, false},
    {"RotatorInControl", "rotatorincontrol", 1, false},
    {"RotatorInDisplay", "rotatorindisplay", 1, false},
    {"RotatorInEditor", "rotatorineditor", 1, false},
    {"TabSet", "tabset", 1, false},
    {"Menubar", "menubar", 1, false},
    {"Scrollbar", "scrollbar", 1, false},
    {"List & tree control", "listcontrol", 1, false},
    {"Selector", "selector", 2, false},
    {"Selected item", "selecteditem", 2, false},
    {"Splitter", "splitter", 1, false},
    {"Vertical", "vimage", 2, false},
    {"Horizontal", "himage", 2, false},
    {"Tree control", "treecontrol", 1, false},
};

// True for the entries whose children are their painters (tested with the painter sections).
bool IsPainterGroup(TreeItem* item)
{
    // A new section class whose children are painters has to be added here. Otherwise Flatten
    // walks into it, its painters join the list and the count no longer matches kTable.
    return dynamic_cast<ControlPainterSection*>(item) || dynamic_cast<SelectorPainterItem*>(item) ||
           dynamic_cast<MainControlPainterSection*>(item) || dynamic_cast<ItemsPainterSection*>(item) ||
           dynamic_cast<ButtonSection*>(item) || dynamic_cast<CheckBoxSection*>(item) ||
           dynamic_cast<ScrollbarSection*>(item);
}

// The entries in display order, without the painters inside the painter groups.
void Flatten(TreeItem* item, std::vector<TreeItem*>& out)
{
    // Each entry is added before its children, which gives the order of the rows on screen. The
    // item passed in is not added itself, so a call with the root lists only what the tree shows.
    for (int32_t i = 0; i < item->children.Count(); ++i)
    {
        TreeItem* child = item->GetChild(i);
        // The menu's own painters ("Selector", "Selected item") follow its image and captions.
        auto* element = dynamic_cast<MainControlPainterSection*>(item);
        // The main image is recognised by its pointer and the captions by their key. What remains
        // below such an element, like the "Selector" and "Selected item" of the menu and the list,
        // belongs to the table.
        if (element && (child == element->image || child->key.ToUTF8().find("caption") != std::string::npos))
            continue;
        out.push_back(child);
        // A MainControlPainterSection counts as a painter group but is still entered, to reach its
        // "Selector" and "Selected item". These are groups of their own, so the walk ends there
        // and their seven states stay out.
        if (!IsPainterGroup(child) || dynamic_cast<MainControlPainterSection*>(child))
            Flatten(child, out);
    }
}

TEST(StyleEditorWindow, OpensWithItsCaptionMenuCaptionButtonAndTheWholeTree)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    EXPECT_EQ(Utf8(editor.id), "vellumarditorwindow");
    EXPECT_EQ(Utf8(editor.caption), "Universal XML based style editor");
    EXPECT_EQ(editor.size.width, 800);
    EXPECT_EQ(editor.size.height, 600);
    EXPECT_TRUE(world.Boxes().empty());

    ZeMenuBar* bar = editor.GetMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(Utf8(bar->id), "menubar");
    const char* items[] = {"Export",
                           "Export as",
                           "Test - basic controls",
                           "Test - advanced controls",
                           "Test - containers",
                           "Test - containers with controls"};
    // The count is asserted first because the loop asks for items 0 to 5. The order matters beyond
    // this test: the menu test runs "Export" as item 0 and "Export as" as item 1.
    ASSERT_EQ(bar->GetItemCount(), 6);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(Utf8(bar->GetBarItem(i).content.GetText()), items[i]);

    bool details = false;
    for (ZeCaptionButton* button : editor.captionButtons)
        details = details || Utf8(button->id) == "showdetails";
    EXPECT_TRUE(details);

    ElementKindTree* tree = editor.GetTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(Utf8(tree->id), "ControlTypeTree");
    EXPECT_TRUE(tree->ShowsCheckBoxes());
    EXPECT_FALSE(tree->ShowsRoot());
    EXPECT_GE(tree->size.width, 200);
    std::vector<TreeItem*> entries;
    Flatten(tree->GetRootItem(), entries);
    // Stops the test when the counts differ, since the loop below uses the same index for the
    // entries and for kTable and could run past its end.
    ASSERT_EQ(entries.size(), std::size(kTable));
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE(kTable[i].label);
        EXPECT_EQ(Utf8(entries[i]->content.GetText()), kTable[i].label);
        EXPECT_EQ(Utf8(entries[i]->key), kTable[i].key);
        EXPECT_EQ(entries[i]->depth, kTable[i].depth);
        EXPECT_EQ(entries[i]->HasCheckBox(), kTable[i].checkable);
    }
    // Pages exist for the sections built so far; every other entry is a plain entry.
    for (const char* key : {"bitmap", "controlcheckbox", "stylemetrics", "colors", "contentrendering", "fonts"})
        EXPECT_NE(editor.FindEntry(key)->page, nullptr) << key;
    EXPECT_NE(editor.FindEntry("treecontrol")->page, nullptr);
    EXPECT_NE(editor.FindEntry("window")->page, nullptr);
    // The same rule is checked by colour in the preview tests, where the "window" page is the one
    // drawn without the simulated window behind it.
    EXPECT_EQ(editor.FindEntry("window")->framed, 0);

    // Selecting an entry shows its page; an entry without one empties the page area.
    TreeItem* metrics = editor.FindEntry("stylemetrics");
    // The new page is looked at only after OnTimer, which carries out the change that follows a
    // selection. The tests of this file repeat this pair wherever a page has to be on show.
    tree->SelectNode(metrics, true);
    ZeWindows::Get()->OnTimer();
    EXPECT_TRUE(metrics->page->flags.visible);
    EXPECT_FALSE(editor.FindEntry("bitmap")->page->flags.visible);
    // SavePicture only writes the image into test-output for a look by eye. Nothing is compared,
    // so a changed appearance does not fail this test.
    SavePicture(world, editor, "style-editor-metrics.png");
    tree->SelectNode(editor.FindEntry("bitmap"), true);
    ZeWindows::Get()->OnTimer();
    SavePicture(world, editor, "style-editor-bitmaps.png");
    tree->SelectNode(editor.FindEntry("splitter"), true);
    ZeWindows::Get()->OnTimer();
    EXPECT_FALSE(metrics->page->flags.visible);

    SavePicture(world, editor, "style-editor-window.png");
}

TEST(StyleEditorWindow, StyleMetricsStartAtTheirDefaults)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    auto* metrics = dynamic_cast<StyleMetricsItem*>(editor.FindEntry("stylemetrics"));
    ASSERT_NE(metrics, nullptr);
    // The number of bindings is written out, so a metric that is added or removed must be counted
    // here as well.
    ASSERT_EQ(metrics->bindings.Count(), 50);
    for (int32_t i = 0; i < StyleMetricsItem::kMetricCount; ++i)
    {
        SCOPED_TRACE(StyleMetricsItem::kMetrics[i].key);
        EXPECT_EQ(metrics->GetMetric(i).GetValue(), StyleMetricsItem::kMetrics[i].defaultValue);
        EXPECT_EQ(Utf8(ZeString(metrics->GetMetric(i).GetId())), StyleMetricsItem::kMetrics[i].key);
    }
    // A changed metric goes back to its default when the page is reset.
    metrics->GetMetric(5).SetValue(100);
    metrics->ResetState();
    // Metric 5 goes from 100 back to its default of 8. The tests address metrics by their index in
    // kMetrics, so moving rows of that table changes which metric is meant here and wherever
    // GetMetric(0) is used.
    EXPECT_EQ(metrics->GetMetric(5).GetValue(), 8);
}

TEST(TreeItem, TreeStateCases)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    ElementKindTree* tree = editor.GetTree();
    // Checkable entries: state painters of two control painters.
    TreeItem* valuePainter = editor.FindEntry("value");
    TreeItem* list = editor.FindEntry("listcontrol");
    // The search is limited to the list's branch, because the key "selector" also stands at the
    // top level and under the menu. The same holds for "focused" and "hl" below, which repeat in
    // each control painter.
    TreeItem* listPainter = editor.FindEntry("selector", list);
    ASSERT_TRUE(valuePainter && list && listPainter);
    TreeItem* value = editor.FindEntry("focused", valuePainter);
    TreeItem* listSelector = editor.FindEntry("hl", listPainter);
    ASSERT_TRUE(value && listSelector);

    // An unticked entry writes only "checked" = 0; a ticked one writes 1 and its children.
    value->SetCheckState(0);
    listSelector->SetCheckState(1);
    // Selecting the entry before saving is what puts "selected" on its element; the reading half
    // of the test depends on that mark.
    tree->SelectNode(listSelector, false);
    ZeXMLElement state;
    tree->SaveState(state);
    ASSERT_NE(state.FindSubItem(ZeString("value")), nullptr);
    ZeXMLElement* valueState = state.FindSubItem(ZeString("value"))->FindSubItem(ZeString("focused"));
    ASSERT_NE(valueState, nullptr);
    EXPECT_EQ(Attribute(*valueState, "checked"), "0");
    // A single attribute and no children: the unticked entry writes neither its settings nor a
    // "selected" mark, so its element holds nothing but the tick.
    EXPECT_EQ(valueState->GetAttributeCount(), 1);
    EXPECT_EQ(valueState->GetSubItemCount(), 0);
    ZeXMLElement* listState = state.FindSubItem(ZeString("listcontrol"));
    ASSERT_NE(listState, nullptr);
    ASSERT_NE(listState->FindSubItem(ZeString("selector")), nullptr);
    ZeXMLElement* selectorState = listState->FindSubItem(ZeString("selector"))->FindSubItem(ZeString("hl"));
    ASSERT_NE(selectorState, nullptr);
    EXPECT_EQ(Attribute(*selectorState, "selected"), "1");
    EXPECT_EQ(Attribute(*selectorState, "checked"), "1");
    // The children of "Global style settings" (empty key) land in the top element.
    EXPECT_NE(state.FindSubItem(ZeString("stylemetrics")), nullptr);

    // Read back: a missing "checked" reads as ticked, the marked entry is selected.
    tree->SelectNode(editor.FindEntry("window"), false);
    // The attribute is taken out of the saved element and the entry is unticked, so the tick found
    // after loading can only come from the rule for a missing "checked". The selection was moved
    // to "window" for the same reason.
    selectorState->RemoveAttribute(ZeHashedString("checked"));
    listSelector->SetCheckState(0);
    tree->LoadState(state);
    EXPECT_EQ(tree->GetSelectedItem(), listSelector);
    EXPECT_EQ(listSelector->GetCheckState(), 1);
    EXPECT_EQ(value->GetCheckState(), 0);

    // Without "selected" the selection stays; without sub-elements every entry is reset (unticked).
    ZeXMLElement empty;
    // An empty element is not the same as no change. The selection survives because nothing names
    // another entry, but the tick that the previous load had set is lost.
    tree->LoadState(empty);
    EXPECT_EQ(tree->GetSelectedItem(), listSelector);
    EXPECT_EQ(listSelector->GetCheckState(), 0);
    EXPECT_EQ(editor.FindEntry("button")->GetCheckState(), 0);
}

// Saves from one editor and reads with a second one in the same home folder. Path, selection and
// metric are all set to values that differ from a fresh editor's, so finding them again proves
// that they came from the file.
TEST(StyleEditorWindow, TheStateFileKeepsPathSelectionAndPages)
{
    EditorWorld world;
    {
        StyleEditorWindow& editor = world.Open();
        editor.exportPath = ZeString("/somewhere/my.zerdef");
        editor.GetTree()->SelectNode(editor.FindEntry("treecontrol"), false);
        auto* metrics = dynamic_cast<StyleMetricsItem*>(editor.FindEntry("stylemetrics"));
        metrics->GetMetric(0).SetValue(77);
        // Saved explicitly, because Open constructs the next window before the assignment destroys
        // this one; a save on closing would come too late for the new window to read. A false
        // answer stands for success here.
        ASSERT_FALSE(editor.SaveStateFile());
    }
    ZeXMLElement stored;
    stored.LoadFromFile(ZeString::FromUTF8(world.StatePath()));
    EXPECT_EQ(Attribute(stored, "path"), "/somewhere/my.zerdef");
    EXPECT_NE(Attribute(stored, "WindowSize"), "<none>");

    StyleEditorWindow& again = world.Open();
    EXPECT_EQ(Utf8(again.exportPath), "/somewhere/my.zerdef");
    // The selection is read from the file during Open, but its page is checked only after this
    // tick, as with a selection made by hand.
    ZeWindows::Get()->OnTimer();
    EXPECT_EQ(again.GetTree()->GetSelectedItem(), again.FindEntry("treecontrol"));
    EXPECT_TRUE(again.FindEntry("treecontrol")->page->flags.visible);
    // The metric's default is 4, so 77 can only come from the stored page state.
    EXPECT_EQ(dynamic_cast<StyleMetricsItem*>(again.FindEntry("stylemetrics"))->GetMetric(0).GetValue(), 77);
    EXPECT_TRUE(world.Boxes().empty());
}

TEST(StyleEditorWindow, ADamagedStateFileIsReportedAndTheDefaultsStay)
{
    EditorWorld world;
    // The home folder is new and empty, so the folders above the state file must be made first;
    // otherwise the stream below would fail to open without a word and no damaged file would
    // exist.
    std::filesystem::create_directories(std::filesystem::path(world.StatePath()).parent_path());
    // The space after \x02 is needed: a hex escape takes in all the hex digits that follow, and
    // "da" would count as such. The stream is a temporary, so the file is written and closed at
    // the end of the statement, before the editor opens.
    std::ofstream(world.StatePath(), std::ios::binary) << "\x01\x02 damaged";
    StyleEditorWindow& editor = world.Open();
    // Boxes takes the messages out of the store, so a later call reports only what has been shown
    // since. The list is kept in a variable because its text is examined twice.
    const auto boxes = world.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("could not be read"), std::string::npos) << boxes[0];
    EXPECT_TRUE(editor.exportPath.IsEmpty());
    EXPECT_EQ(editor.size.width, 800);
    EXPECT_EQ(dynamic_cast<StyleMetricsItem*>(editor.FindEntry("stylemetrics"))->GetMetric(0).GetValue(), 4);

    // The damaged file is kept beside, whole, and the message says where; the next close writes a
    // sound state file in its place.
    const std::string kept = world.StatePath() + ".damaged";
    EXPECT_NE(boxes[0].find("It is kept as \"" + kept + "\"."), std::string::npos) << boxes[0];
    EXPECT_EQ(ReadFile(kept), std::string("\x01\x02 damaged"));
    // The save must replace the damaged state file with one that can be read, and it must leave
    // the copy beside it alone; the next lines check both.
    ASSERT_FALSE(editor.SaveStateFile());
    ZeXMLElement written;
    EXPECT_NO_THROW(written.LoadFromFile(ZeString::FromUTF8(world.StatePath())));
    EXPECT_EQ(ReadFile(kept), std::string("\x01\x02 damaged"));

    // A second damaged file replaces the one kept before.
    world.editor.reset();
    // The first editor was destroyed on the line above, before this write, so nothing it stores on
    // closing can replace the damaged bytes that the next Open is meant to find.
    std::ofstream(world.StatePath(), std::ios::binary) << "\x03 damaged again";
    world.Open();
    EXPECT_EQ(world.Boxes().size(), 1u);
    EXPECT_EQ(ReadFile(kept), std::string("\x03 damaged again"));
}

// The answer for file questions is empty after EditorWorld is built, which stands for a cancelled
// dialog. The export then ends with one message, and no path is remembered.
TEST(StyleEditorWindow, ExportWithoutAFileSaysSoAndWritesNothing)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    editor.ExportStyleAs();
    const auto boxes = world.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("You have to specify a file using Save as command."), std::string::npos) << boxes[0];
    EXPECT_TRUE(editor.exportPath.IsEmpty());
    EXPECT_TRUE(std::filesystem::is_empty(world.home.Path() + "/.local/share/KorvantaProduction/ZeVellumarEditor") ||
                !std::filesystem::exists(world.home.Path() + "/out"));
}

TEST(StyleEditorWindow, AFreshEditorExportsTheDefinitionImagesAndAStyleThatLoads)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    const std::string folder = world.home.Path() + "/out";
    std::filesystem::create_directories(folder);
    // Given without an extension on purpose: the remembered path below ends in ".zerdef", so the
    // export has to add it. The folder was made first, as the user would pick an existing one.
    EditorWorld::answer = folder + "/mystyle";
    editor.ExportStyleAs();
    EXPECT_TRUE(world.Boxes().empty());
    EXPECT_EQ(Utf8(editor.exportPath), folder + "/mystyle.zerdef");

    // The definition as written, before compilation.
    ZeXMLElement definition;
    definition.LoadFromFile(ZeString::FromUTF8(folder + "/mystyle.zerdef"));
    EXPECT_EQ(Utf8(definition.GetName()), "zestyle");
    const std::vector<std::string> order = SubItemNames(definition);
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order.front(), "resources");
    EXPECT_EQ(order.back(), "controlcheckbox");
    // Buttons and check boxes keep their elements; the trackers and knobs write their ticked
    // "Selector overlays image"; the scroll bar writes both forms.
    EXPECT_EQ(order,
              (std::vector<std::string>{"resources",        "colors",           "contentrendering", "fonts",
                                        "button",           "captionbutton",    "checkbox",         "radiobutton",
                                        "tracker",          "vtracker",         "progressbar",      "knob",
                                        "knobincontrol",    "knobindisplay",    "knobineditor",     "rotator",
                                        "rotatorincontrol", "rotatorindisplay", "rotatorineditor",  "vscrollbar",
                                        "hscrollbar",       "treecontrol",      "controlcheckbox"}));
    // The last element is taken as "controlcheckbox", which the check of order.back() has already
    // shown. Moving that section would make these two lines read another element.
    EXPECT_EQ(Attribute(*definition.GetLastSubItem(), "alpha"), "200");
    EXPECT_EQ(Attribute(*definition.GetLastSubItem(), "iconon"), "controlcheckboxon");
    EXPECT_EQ(Attribute(definition, "invertbitmaps"), "0");
    EXPECT_EQ(Attribute(definition, "oversamplingbitmap"), "1");
    EXPECT_EQ(Attribute(definition, "oversamplingcontrolcheckbox"), "1");
    // Metrics at their defaults are not written.
    EXPECT_EQ(Attribute(definition, "XSpaceInZeContent"), "<none>");
    ZeXMLElement* resources = definition.FindSubItem(ZeString("resources"));
    ASSERT_NE(resources, nullptr);
    // Five message images, three check box masks and a single font file: the font entries of a
    // fresh editor share one resource instead of packing the file once for each entry.
    EXPECT_EQ(SubItemNames(*resources),
              (std::vector<std::string>{"resourcebitmapyes", "resourcebitmapno", "resourcebitmapnotice",
                                        "resourcebitmapquestion", "resourcebitmapexclamation",
                                        "resourcecontrolcheckboxoff", "resourcecontrolcheckboxon",
                                        "resourcecontrolcheckboxgrayed", "resourcefontDejaVuSans"}));
    // The name is relative to the folder of the definition, which keeps the exported folder
    // movable and meets the rule that resources stay inside it.
    EXPECT_EQ(Attribute(*resources->GetFirstSubItem(), "filename"), "images/bitmapyes.tga");

    for (const char* name : {"yes", "no", "notice", "question", "exclamation"})
    {
        SCOPED_TRACE(name);
        ZeBitmap image;
        image.LoadTGAFile(ZeString::FromUTF8(folder + "/images/bitmap" + name + ".tga"), true);
        // The size is asserted first because the loop reads 10 * 10 = 100 pixels straight from the
        // buffer. Each must be opaque white.
        ASSERT_EQ(image.GetWidth(), 10);
        ASSERT_EQ(image.GetHeight(), 10);
        for (int32_t i = 0; i < 100; ++i)
            ASSERT_EQ(image.GetPixels()[i], 0xFFFFFFFFu);
    }
    for (const char* name : {"off", "on", "grayed"})
    {
        SCOPED_TRACE(name);
        const std::string mask = ReadFile(folder + "/images/controlcheckbox" + std::string(name) + ".am");
        // 4 bytes of tag, 16 more of header and one byte for each of the 10 * 10 pixels make 120.
        // The asserted size also keeps the substr calls below within the string.
        ASSERT_EQ(mask.size(), 120u);
        EXPECT_EQ(mask.substr(0, 4), "MASK");
        // The length 16 has to be given, because the bytes contain zeros and a string built from
        // the bare literal would end at the first of them.
        EXPECT_EQ(mask.substr(4, 16), std::string("\x0a\0\0\0\x0a\0\0\0\0\0\0\0\0\0\0\0", 16));
        EXPECT_EQ(mask.substr(20), std::string(100, '\xff'));
    }

    // The style file: compiled entries carry offset and size instead of a file name, and a style
    // object loads it.
    ZeResourceLibrary library;
    library.LoadFromFile(ZeString::FromUTF8(folder + "/mystyle.zestyle"));
    ZeXMLElement* compiled = library.GetIndex().FindSubItem(ZeString("resources"));
    ASSERT_NE(compiled, nullptr);
    for (ZeXMLElement* entry : SubItems(*compiled))
    {
        SCOPED_TRACE(Utf8(entry->GetName()));
        EXPECT_EQ(Attribute(*entry, "filename"), "<none>");
        EXPECT_NE(Attribute(*entry, "offset"), "<none>");
        EXPECT_NE(Attribute(*entry, "size"), "<none>");
    }
    EXPECT_TRUE(library.HasResource(ZeString("bitmapyes")));
    ZeVellumar style;
    ZeFileStream file(ZeString::FromUTF8(folder + "/mystyle.zestyle"), ZeFileStream::kRead);
    EXPECT_NO_THROW(style.LoadDefinition(file));

    // "Export" writes to the same files again without asking.
    EditorWorld::answer.clear();
    // The style file is removed so that finding it again proves a second export. With the answer
    // cleared, any file question would count as cancelled, so the export can only succeed with the
    // remembered path.
    std::filesystem::remove(folder + "/mystyle.zestyle");
    editor.ExportStyle();
    EXPECT_TRUE(world.Boxes().empty());
    EXPECT_TRUE(std::filesystem::exists(folder + "/mystyle.zestyle"));
}

TEST(StyleEditorWindow, AnExportFailureIsShownInTheErrorBox)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    // A file where the images folder should be: the export cannot write its images.
    const std::string folder = world.home.Path() + "/blocked";
    std::filesystem::create_directories(folder);
    // A plain file takes the name "images", so no folder of that name can be made. The temporary
    // stream closes at once, so the file is on disk before the export runs.
    std::ofstream(folder + "/images") << "x";
    EditorWorld::answer = folder + "/s.zerdef";
    editor.ExportStyleAs();
    const auto boxes = world.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The failure leaves no style file behind, and the user sees exactly one message, not one for
    // each image.
    EXPECT_FALSE(std::filesystem::exists(folder + "/s.zestyle"));
}

// Covers both ways out of the folder, an absolute path and one that climbs with "..".
// AddResourceEntry takes either name; the refusal comes when the library is built from the saved
// definition.
TEST(StyleEditorWindow, ADefinitionEntryOutsideItsFolderIsRefused)
{
    ZeTestTempFolder folder;
    for (const char* name : {"/etc/hostname", "../outside.tga"})
    {
        SCOPED_TRACE(name);
        ZeXMLElement definition;
        definition.SetName(ZeString("zestyle"));
        ZeXMLElement* entry = AddResourceEntry(ZeString::FromUTF8(name), definition, ZeString("x"));
        ASSERT_NE(entry, nullptr);
        const std::string path = folder.Path() + "/d.zerdef";
        definition.SaveToFile(ZeString::FromUTF8(path), true);
        try
        {
            ZeResourceLibrary::BuildToFile(ZeString::FromUTF8(path), ZeString::FromUTF8(folder.Path() + "/d.zestyle"));
            // Reached only when the build does not throw. The failure it records is not an
            // exception, so the catch below does not swallow it.
            ADD_FAILURE() << "the entry was packed";
        }
        catch (const ZeException& failure)
        {
            EXPECT_EQ(failure.GetCode(), 256);
            EXPECT_NE(Utf8(failure.GetMessage()).find("does not stay inside the folder"), std::string::npos);
        }
        // The entry must be refused before any output is left on disk, so a failed build cannot be
        // mistaken for a finished style.
        EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/d.zestyle"));
    }
}

// One image and the file it should become. The first lowAlphaPixels pixels get the alpha lowAlpha
// and the rest stay at 255; with a count of 0 the lowAlpha value is not used.
struct ImageCase
{
    const char* name;
    int32_t width;
    int32_t height;
    int32_t lowAlphaPixels;
    uint8_t lowAlpha;
    const char* file;
};

TEST(SectionImageExport, OpaqueLargeImagesBecomeJpegAndTheRestTga)
{
    // The rows sit on both sides of each limit. A width of 1024 stays TGA and 1025 becomes JPEG.
    // In the third row all 1100 * 4 = 4400 pixels have alpha 250 and still pass as opaque, while
    // in the fourth a single pixel of 249 is enough for TGA, which keeps the alpha.
    const ImageCase cases[] = {
        {"1024 square opaque", 1024, 1024, 0, 255, "a.tga"},
        {"1025 wide opaque", 1025, 10, 0, 255, "a.jpg"},
        {"alpha 250 counts as opaque", 1100, 4, 4400, 250, "a.jpg"},
        {"one pixel of alpha 249", 1100, 4, 1, 249, "a.tga"},
    };
    for (const ImageCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestTempFolder folder;
        ZeBitmap image(c.width, c.height);
        for (int32_t i = 0; i < c.width * c.height; ++i)
            image.GetPixels()[i] = 0xFF336699u;
        // Clears the top byte and puts the new alpha there, leaving the colour alone: with 250 the
        // pixel 0xFF336699 becomes 0xFA336699, and with 249 it becomes 0xF9336699.
        for (int32_t i = 0; i < c.lowAlphaPixels; ++i)
            image.GetPixels()[i] = (image.GetPixels()[i] & 0x00FFFFFFu) | (uint32_t(c.lowAlpha) << 24);
        ZeXMLElement root;
        root.SetName(ZeString("zestyle"));
        ZeXMLElement* entry = ExportSectionImage(ZeString::FromUTF8(folder.Path()), root, ZeString("a"), image);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(Attribute(*entry, "filename"), std::string("images/") + c.file);
        EXPECT_EQ(Attribute(*entry, "compressed"), "1");
        EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/images/" + c.file));
    }

    // The second half uses a new folder and an image without a size. The export must throw before
    // it makes the "images" folder, and the message must name both the image and the target.
    ZeTestTempFolder folder;
    ZeXMLElement root;
    ZeBitmap empty;
    try
    {
        ExportSectionImage(ZeString::FromUTF8(folder.Path()), root, ZeString("knobimage"), empty);
        ADD_FAILURE() << "an empty image was exported";
    }
    catch (const ZeException& failure)
    {
        EXPECT_EQ(Utf8(failure.GetMessage()), "Trying to export an empty image knobimage to '" + folder.Path() + "'.");
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/images"));
}

TEST(ImageItemButton, TheImageTravelsInTheStateAndADamagedOneIsReported)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    auto* bitmaps = dynamic_cast<MessageImagesSection*>(editor.FindEntry("bitmap"));
    ASSERT_NE(bitmaps, nullptr);
    // A reference to the section's own bitmap, not a copy, so the changes below and the later
    // loads are seen through the same name.
    ZeBitmap& yes = *bitmaps->images[0];
    yes.SetSize(3, 2);
    // In an image 3 pixels wide, index 4 is the second pixel of the second row. Its alpha is 0x80,
    // so the check after loading also shows that half transparent pixels survive the way through
    // the state.
    yes.GetPixels()[4] = 0x80112233u;

    // Saved with the tree state, the image comes back; an empty image writes no "imagedata".
    ZeXMLElement state;
    editor.GetTree()->SaveState(state);
    ZeXMLElement* pageState = state.FindSubItem(ZeString("bitmap"));
    ASSERT_NE(pageState, nullptr);
    ZeXMLElement* yesState = pageState->FindSubItem(ZeString("yesImageItem"));
    ASSERT_NE(yesState, nullptr);
    EXPECT_NE(yesState->FindSubItem(ZeString("imagedata")), nullptr);
    // The empty image leaves no element at all, not even an empty one.
    EXPECT_EQ(pageState->FindSubItem(ZeString("noImageItem")), nullptr);
    yes.Clear();
    editor.GetTree()->LoadState(state);
    ASSERT_EQ(yes.GetWidth(), 3);
    EXPECT_EQ(yes.GetPixels()[4], 0x80112233u);
    EXPECT_TRUE(world.Boxes().empty());

    // A damaged image is reported and leaves the image empty.
    const char junk[] = "not an image";
    // The size of the array includes the closing zero, so 13 bytes are stored. Only the image data
    // is replaced; the rest of the state stays valid and still loads.
    yesState->FindSubItem(ZeString("imagedata"))->SetBuffer(junk, sizeof junk, true);
    editor.GetTree()->LoadState(state);
    // The section held a good image of 3 x 2 just before. It is gone after the failed load, so
    // damaged data does not leave the earlier picture in place.
    EXPECT_EQ(yes.GetWidth(), 0);
    EXPECT_EQ(world.Boxes().size(), 1u);

    // A picture picked for a cell goes into the section's image.
    SetImageFileLoader(
        [](ZeControl*, ZeBitmap& image)
        {
            image.SetSize(5, 5);
            return true;
        });
    bitmaps->LoadImageFromFile(2);
    // The loader is a global setting, so it is taken back at once; otherwise later tests would
    // still get the 5 x 5 picture without asking.
    SetImageFileLoader(nullptr);
    EXPECT_EQ(bitmaps->images[2]->GetWidth(), 5);

    // The oversampling switcher, labelled, steps within 1 to 4 and no further.
    ZeControl* page = editor.FindControl(ZeString("bitmap"));
    ASSERT_NE(page, nullptr);
    auto* factor = dynamic_cast<ZeSwitcher*>(page->FindControl(ZeString("oversampling")));
    ASSERT_NE(factor, nullptr);
    EXPECT_NE(page->FindControl(ZeString("oversamplingLabel")), nullptr);
    EXPECT_EQ(bitmaps->oversampling, 1);
    factor->StepDown();
    EXPECT_EQ(bitmaps->oversampling, 1);
    // Five steps up from 1 would lead to 6, so at least two of them press against the upper limit
    // of 4. The single step down before did the same at the lower limit.
    for (int i = 0; i < 5; ++i)
        factor->StepUp();
    EXPECT_EQ(bitmaps->oversampling, 4);
}
} // namespace

namespace
{
// Path, selection and a page value are saved into a preset, then all three are changed before it
// is loaded. Without those changes the test would pass even if LoadPreset did nothing.
TEST(StyleEditorWindow, AStylePresetHoldsWhatTheStateFileHolds)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    editor.exportPath = ZeString("/presets/p.zerdef");
    editor.GetTree()->SelectNode(editor.FindEntry("treecontrol"), false);
    auto* tree = dynamic_cast<TreeControlItem*>(editor.FindEntry("treecontrol"));
    ASSERT_NE(tree, nullptr);
    tree->parentCrossOffset->SetValue(42);
    ZeXMLElement preset;
    ASSERT_TRUE(editor.SavePreset(preset, 0, nullptr, true, ZeString()));
    EXPECT_EQ(Attribute(preset, "path"), "/presets/p.zerdef");

    editor.exportPath = ZeString("/elsewhere.zerdef");
    editor.GetTree()->SelectNode(editor.FindEntry("bitmap"), false);
    tree->parentCrossOffset->SetValue(3);
    ASSERT_TRUE(editor.LoadPreset(preset));
    EXPECT_EQ(Utf8(editor.exportPath), "/presets/p.zerdef");
    EXPECT_EQ(editor.GetTree()->GetSelectedItem(), tree);
    EXPECT_EQ(tree->parentCrossOffset->GetValue(), 42);
    EXPECT_TRUE(world.Boxes().empty());
}

TEST(StyleEditorWindow, TheMenuItemsRunTheExport)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    editor.exportPath = ZeString("/not/used.zerdef");
    // "Export as" forgets the path and asks; cancelled, it says so and the path stays empty.
    ZeControlEventArgs click;
    // The stored path is dropped before the question is asked, so a cancelled "Export as" leaves
    // the editor without a path and does not return to the old one.
    editor.GetMenuBar()->GetBarItem(1).ItemEvent.ExecuteImmediately(click);
    EXPECT_TRUE(editor.exportPath.IsEmpty());
    // Reading the boxes here also empties them, so the check after the second export sees only its
    // own messages.
    EXPECT_EQ(world.Boxes().size(), 1u);
    // "Export" then asks again.
    const std::string folder = world.home.Path() + "/menu";
    std::filesystem::create_directories(folder);
    EditorWorld::answer = folder + "/m.zerdef";
    editor.GetMenuBar()->GetBarItem(0).ItemEvent.ExecuteImmediately(click);
    EXPECT_TRUE(world.Boxes().empty());
    EXPECT_TRUE(std::filesystem::exists(folder + "/m.zestyle"));
}
} // namespace

// Selecting pages never makes the window smaller than the user left it: neither an entry without a
// page ("Global style settings") nor a small page after a large one, nor opening an expander.
TEST(StyleEditorWindow, SelectingPagesNeverShrinksTheWindow)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    ElementKindTree* tree = editor.GetTree();
    // Taken by position because its key is empty and so cannot serve for FindEntry; the label is
    // checked on the next line in case the order changes.
    TreeItem* global = editor.GetRootItem()->GetChild(0);
    ASSERT_EQ(Utf8(global->content.GetText()), "Global style settings");
    struct Case
    {
        const char* name;
        TreeItem* entry;
    };
    // The order is part of the test: a page is followed by an entry without one, then pages of
    // different sizes take turns, and the first one comes back at the end. Each step starts from
    // the size the previous one left.
    const Case cases[] = {
        {"Bitmaps", editor.FindEntry("bitmap")},    {"Global style settings", global},
        {"Window", editor.FindEntry("window")},     {"Style metrics", editor.FindEntry("stylemetrics")},
        {"Splitter", editor.FindEntry("splitter")}, {"Bitmaps again", editor.FindEntry("bitmap")}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tree->SelectNode(c.entry, true);
        ZeWindows::Get()->OnTimer();
        editor.LayoutWindow();
        // A lower bound, not an exact size: a page may widen the window, but it must not fall
        // below the 800 x 600 it opens with.
        EXPECT_GE(editor.size.width, 800);
        EXPECT_GE(editor.size.height, 600);
    }
    // Opening the first expander of the "Window" page keeps the size too.
    tree->SelectNode(editor.FindEntry("window"), true);
    ZeWindows::Get()->OnTimer();
    editor.LayoutWindow();
    tree->SetOpen(editor.FindEntry("window"), true, false);
    editor.LayoutWindow();
    EXPECT_GE(editor.size.width, 800);
    EXPECT_GE(editor.size.height, 600);
    SavePicture(world, editor, "style-editor-no-shrink.png");
}

// Escape is for pop-ups and dialogs: the editor's own window stays open.
TEST(StyleEditorWindow, EscapeDoesNotCloseTheEditor)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    world.system->Frame(&editor);
    // The key is only queued here; ProcessMessages delivers it. Without that call the window would
    // stay open whatever Escape does, and the test would prove nothing.
    world.system->PostKey(&editor, VK_ESCAPE);
    world.system->ProcessMessages();
    EXPECT_TRUE(ZeWindows::Get()->IsRegisteredWindow(&editor));
    EXPECT_TRUE(editor.flags.visible);
}

// A painter's page is made when it is first selected; a painter whose page was never made stores
// no page state, and one changed on its page comes back with its page after a restart.
TEST(StyleEditorWindow, PainterPagesAreMadeWhenFirstSelectedAndComeBackWithTheirState)
{
    EditorWorld world;
    {
        StyleEditorWindow& editor = world.Open();
        // Looked up in two steps, since other sections have an "image" entry as well and the state
        // painters wanted are those of the button.
        auto* image = dynamic_cast<ControlPainterSection*>(editor.FindEntry("image", editor.FindEntry("button")));
        ASSERT_NE(image, nullptr);
        PainterSection& normal = image->GetStatePainter(0);
        PainterSection& focused = image->GetStatePainter(1);
        EXPECT_EQ(normal.page, nullptr);
        EXPECT_EQ(focused.page, nullptr);
        editor.GetTree()->SelectNode(&normal, true);
        ZeWindows::Get()->OnTimer();
        ASSERT_NE(normal.page, nullptr);
        EXPECT_TRUE(normal.page->flags.visible);
        // Selecting one state makes that state's page and no other, which keeps the many painter
        // pages from being built when the editor opens.
        EXPECT_EQ(focused.page, nullptr);
        auto* width = dynamic_cast<ZeValueControl*>(normal.page->FindControl(ZeString("width")));
        ASSERT_NE(width, nullptr);
        // Enters the number through the page's control, not through the field, so the test also
        // covers the binding that carries the value from the control to the painter.
        width->AcceptValueText(false, ZeString("21"));
        EXPECT_EQ(normal.width, 21);
        EXPECT_EQ(editor.size.width, 800);
        EXPECT_EQ(editor.size.height, 600);
        ASSERT_FALSE(editor.SaveStateFile());
    }
    StyleEditorWindow& again = world.Open();
    auto* image = dynamic_cast<ControlPainterSection*>(again.FindEntry("image", again.FindEntry("button")));
    ASSERT_NE(image, nullptr);
    // Nobody has selected the painter in this second editor. Its page exists because the file
    // holds a state for it, while the focused painter, which stored none, still has no page.
    ASSERT_NE(image->GetStatePainter(0).page, nullptr);
    EXPECT_EQ(image->GetStatePainter(0).width, 21);
    EXPECT_EQ(image->GetStatePainter(1).page, nullptr);
}

// Pages are titled with their sections' names, not with a generic word.
TEST(StyleEditorWindow, PagesAreTitledWithTheirSectionsNames)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    struct Case
    {
        const char* key;
        const char* caption;
    };
    for (const Case& c : {Case{"fonts", "Fonts"}, Case{"button", "Button"}, Case{"captionbutton", "Caption button"}})
    {
        SCOPED_TRACE(c.key);
        TreeItem* entry = editor.FindEntry(c.key);
        ASSERT_NE(entry, nullptr);
        // EnsurePage is used so that the check does not depend on whether the page was built with
        // the window or waits for its first use.
        ASSERT_NE(entry->EnsurePage(), nullptr);
        EXPECT_EQ(Utf8(entry->page->GetCaption()), c.caption);
    }
    editor.GetTree()->SelectNode(editor.FindEntry("button"), true);
    ZeWindows::Get()->OnTimer();
    SavePicture(world, editor, "style-editor-button-page.png");
}
