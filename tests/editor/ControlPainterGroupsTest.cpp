// Tests of the sections that group control painters: the selector control painter (trackers), the
// item control painter (tab set, menu bar), the window-type element, and where they sit in the tree.
#include "editor/ControlPainterGroups.h"

#include "PainterTestWorld.h"
#include "bindings/ZeValueBinding.h"
#include "controls/ZeCheckBox.h"
#include "core/ZeVariant.h"
#include "editor/ControlPainterSection.h"
#include "editor/PainterSection.h"
#include "editor/SelectorPainterItem.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using editortest::SubItemNames;
using paintertest::World;

// The tests build grouping sections with Make inside a paintertest World, change their fields,
// Save them into an XML root and Load that root into a second section of the same key. Comparing
// the two shows what is stored and what is left out. The last test looks up the same kinds of
// section in the tree of a real editor instead. MainControlPainterSection also depends on a
// caption builder that is shared by the whole process, so a test that replaces it has to put the
// old one back.
template <class Section, class... Extra> Section& Make(World& world, const char* key, Extra... extra)
{
    auto* section =
        new Section(ZeString::FromUTF8(key), ZeContentPtr(ZeString::FromUTF8(key), 24), world.window, extra...);
    // The world's list takes the pointer and the caller gets only a reference, so a test does not
    // delete the section, and the reference must not outlive the world.
    world.items.emplace_back(section);
    section->Relink();
    return *section;
}

// Lists direct children only, in tree order. Comparing the whole list with an expected one checks
// order, missing children and surplus children in one go.
std::vector<std::string> ChildKeys(TreeItem& item)
{
    std::vector<std::string> keys;
    for (int32_t i = 0; i < item.children.Count(); ++i)
        keys.push_back(item.GetChild(i)->key.ToUTF8());
    return keys;
}

// Gives each attribute as "name=value" in stored order, so one comparison covers names, values,
// order and the absence of others.
std::vector<std::string> Attributes(const ZeXMLElement& element)
{
    std::vector<std::string> all;
    for (const ZeXMLAttribute* a = element.GetFirstAttribute(); a; a = a->GetNext())
        all.push_back(a->GetName().Text().ToUTF8() + "=" + a->GetValue().ToString().ToUTF8());
    return all;
}

// The order matches the index of GetStatePainter: 0 is "normal" and 3 is "focusedhl".
const std::vector<std::string> kStateKeys = {"normal",  "focused",   "hl",      "focusedhl",
                                             "clicked", "clickedhl", "disabled"};

TEST(SelectorPainterItem, ChildrenAndPageFollowThePointerOption)
{
    World world;
    SelectorPainterItem& tracker = Make<SelectorPainterItem>(world, "tracker", true);
    EXPECT_EQ(ChildKeys(tracker), (std::vector<std::string>{"image", "selector", "valuebutton", "pointer"}));
    // The members are asserted here because the next lines go through them without a check.
    ASSERT_TRUE(tracker.image && tracker.selector && tracker.valueButton && tracker.pointer);
    // Of the four painters only the image shows geometry; the others are made without it.
    EXPECT_TRUE(tracker.image->showGeometry);
    EXPECT_FALSE(tracker.selector->showGeometry);
    EXPECT_FALSE(tracker.valueButton->showGeometry);
    EXPECT_FALSE(tracker.pointer->showGeometry);
    EXPECT_EQ(ChildKeys(*tracker.image), kStateKeys);
    EXPECT_EQ(tracker.page->GetCaption().ToUTF8(), "Selector control painter");
    EXPECT_EQ(tracker.presets->GetPresetFileName().ToUTF8(), "ZeVellumar_Selector.presets");
    for (const char* id : {"bordersize", "valuebordersize", "selectoroverlay", "enablevaluebutton", "enablepointer",
                           "resizepointerx", "resizepointery"})
        EXPECT_NE(tracker.page->FindControl(ZeString::FromUTF8(id)), nullptr) << id;
    EXPECT_EQ(static_cast<ZeCheckBox*>(tracker.page->FindControl(ZeString("selectoroverlay")))->GetState(), 1);

    SelectorPainterItem& knobBase = Make<SelectorPainterItem>(world, "knob", false);
    EXPECT_EQ(ChildKeys(knobBase), (std::vector<std::string>{"image", "selector", "valuebutton"}));
    // Without the pointer option the member stays null, and the page lacks the three pointer
    // controls as well. Code that uses the pointer has to check it first.
    EXPECT_EQ(knobBase.pointer, nullptr);
    for (const char* id : {"enablepointer", "resizepointerx", "resizepointery"})
        EXPECT_EQ(knobBase.page->FindControl(ZeString::FromUTF8(id)), nullptr) << id;

    // "Border size" and "Value border size" accept only 0 and 1.
    auto& border = static_cast<ZeValueBindingInt&>(*tracker.bindings[0]);
    // Values outside the range are moved to the nearer end and not refused: 5 becomes 1, and -2
    // becomes 0.
    border.SetValue(5);
    EXPECT_EQ(tracker.borderSize, 1);
    border.SetValue(-2);
    EXPECT_EQ(tracker.borderSize, 0);
}

TEST(SelectorPainterItem, StoredForm)
{
    // One row of the stored form test. The edit function changes a new section, and the two lists
    // hold the attributes and sub-elements that Save must write, in order.
    struct Case
    {
        const char* name;
        bool withPointer;
        std::function<void(SelectorPainterItem&)> edit;
        std::vector<std::string> attributes;
        std::vector<std::string> subElements;
    };
    const Case cases[] = {
        // A ticked "Selector overlays image" is written: the style reads a missing key as no overlay.
        {"a new tracker", true, [](SelectorPainterItem&) {}, {"selectoroverlay=1"}, {}},
        {"overlay unticked writes nothing", true, [](SelectorPainterItem& s) { s.selectorOverlay = 0; }, {}, {}},
        {"resize pointer X unticked",
         true,
         [](SelectorPainterItem& s) { s.resizePointerX = 0; },
         {"resizepointerx=0", "selectoroverlay=1"},
         {}},
        {"every value changed, in the stored order",
         true,
         [](SelectorPainterItem& s)
         {
             // All seven values differ from the reader's defaults here, which shows the full
             // order. The overlay comes last, and the resize switches appear as 0 because they
             // start ticked.
             s.borderSize = 1;
             s.valueBorderSize = 1;
             s.enableValueButton = 1;
             s.enablePointer = 1;
             s.resizePointerX = 0;
             s.resizePointerY = 0;
         },
         {"bordersize=1", "valuebordersize=1", "enablevaluebutton=1", "enablepointer=1", "resizepointerx=0",
          "resizepointery=0", "selectoroverlay=1"},
         {}},
        {"the pointer's values without the pointer option",
         false,
         [](SelectorPainterItem& s)
         {
             // The fields exist without the option too, but their values are not stored, so only
             // the overlay is left.
             s.enablePointer = 1;
             s.resizePointerX = 0;
             s.resizePointerY = 0;
         },
         {"selectoroverlay=1"},
         {}},
        {"children write into the element",
         true,
         [](SelectorPainterItem& s)
         {
             // Only the image and the pointer have a changed state, so the selector and the value
             // button leave no element.
             s.image->GetStatePainter(0).width = 8;
             s.pointer->GetStatePainter(0).height = 3;
         },
         {"selectoroverlay=1"},
         {"image", "pointer"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        World world;
        SelectorPainterItem& section = Make<SelectorPainterItem>(world, "tracker", c.withPointer);
        c.edit(section);
        ZeXMLElement root;
        section.Save(ZeString::FromUTF8(world.home.Path()), root);
        // The section's element is written even when nothing goes into it, as in the row with the
        // overlay unticked.
        ASSERT_EQ(root.GetSubItemCount(), 1);
        ZeXMLElement* own = root.FindSubItem(ZeString("tracker"));
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(Attributes(*own), c.attributes);
        EXPECT_EQ(SubItemNames(*own), c.subElements);

        // Load gives the values back.
        SelectorPainterItem& copy = Make<SelectorPainterItem>(world, "tracker", c.withPointer);
        // The copy starts with the opposite overlay value, so only Load can make the two equal. In
        // the unticked row the key is missing, and Load has to turn that into 0.
        copy.selectorOverlay = static_cast<uint8_t>(!section.selectorOverlay);
        ZeResourceLibrary library;
        copy.Load(library, root);
        EXPECT_EQ(copy.selectorOverlay, section.selectorOverlay);
        EXPECT_EQ(copy.borderSize, section.borderSize);
        EXPECT_EQ(copy.enableValueButton, section.enableValueButton);
        // Without the option the resize switch was edited but not stored, so the copy would
        // rightly differ from the section.
        if (c.withPointer)
        {
            EXPECT_EQ(copy.resizePointerX, section.resizePointerX);
        }
    }
}

TEST(ItemsPainterSection, ThreeControlPaintersAndAContainerElement)
{
    World world;
    ItemsPainterSection& tabs = Make<ItemsPainterSection>(world, "tabset");
    EXPECT_EQ(ChildKeys(tabs), (std::vector<std::string>{"image", "item", "selecteditem"}));
    const char* labels[] = {"Image", "Item", "Selected item"};
    for (int32_t i = 0; i < 3; ++i)
    {
        auto* painter = dynamic_cast<ControlPainterSection*>(tabs.GetChild(i));
        ASSERT_NE(painter, nullptr);
        EXPECT_EQ(painter->content.GetText().ToUTF8(), labels[i]);
        // Here all three painters show geometry, unlike in the selector painter, where only the
        // image does.
        EXPECT_TRUE(painter->showGeometry);
        EXPECT_EQ(ChildKeys(*painter), kStateKeys);
    }
    EXPECT_EQ(tabs.page->GetCaption().ToUTF8(), "Item control painter");
    EXPECT_EQ(tabs.presets->GetPresetFileName().ToUTF8(), "ZeVellumar_ItemControlPainter.presets");

    ZeXMLElement root;
    tabs.Save(ZeString::FromUTF8(world.home.Path()), root);
    // An unchanged section leaves no element at all. The root stays empty and can be used again
    // for the second Save.
    EXPECT_EQ(root.GetSubItemCount(), 0);
    tabs.selectedItem->invertClicked = 1;
    tabs.Save(ZeString::FromUTF8(world.home.Path()), root);
    ASSERT_NE(root.FindSubItem(ZeString("tabset")), nullptr);
    // One changed painter brings in the container, but not its two unchanged neighbours.
    EXPECT_EQ(SubItemNames(*root.FindSubItem(ZeString("tabset"))), (std::vector<std::string>{"selecteditem"}));

    ItemsPainterSection& copy = Make<ItemsPainterSection>(world, "tabset");
    ZeResourceLibrary library;
    copy.Load(library, root);
    EXPECT_EQ(copy.selectedItem->invertClicked, 1);
    // The item painter has the same field as the selected item; it must stay at 0, so the value
    // did not land in the wrong child.
    EXPECT_EQ(copy.item->invertClicked, 0);
}

// A caption builder with the signature that SetCaptionBuilder takes. It returns a new plain
// painter without geometry and ignores the image, which is enough to check the keys and their
// order.
TreeItem* MakeTestCaption(const ZeString& key, const ZeContentPtr& label, ZeControl* editorWindow,
                          ControlPainterSection& image)
{
    (void)image;
    return new ControlPainterSection(key, label, editorWindow, false);
}

TEST(MainControlPainterSection, ImageCaptionsAndOnePresetKind)
{
    World world;
    // Without caption pages (a style editor window made earlier in this process installs them).
    const auto installed = MainControlPainterSection::SetCaptionBuilder(nullptr);
    MainControlPainterSection& window = Make<MainControlPainterSection>(world, "window");
    MainControlPainterSection::SetCaptionBuilder(installed);
    EXPECT_EQ(ChildKeys(window), (std::vector<std::string>{"image"}));
    ASSERT_NE(window.image, nullptr);
    EXPECT_TRUE(window.image->showGeometry);
    EXPECT_EQ(window.page->GetCaption().ToUTF8(), "Main control painter");
    EXPECT_EQ(window.presets->GetPresetFileName().ToUTF8(), "ZeVellumar_MainControlPainter.presets");

    // With the caption pages installed, the three captions follow the image.
    const auto previous = MainControlPainterSection::SetCaptionBuilder(&MakeTestCaption);
    MainControlPainterSection& panel = Make<MainControlPainterSection>(world, "panel");
    MainControlPainterSection::SetCaptionBuilder(previous);
    EXPECT_EQ(ChildKeys(panel), (std::vector<std::string>{"image", "smallcaption", "normalcaption", "largecaption"}));
    // The preset file depends on the kind of section and not on its key, which is what lets a
    // window and a panel share presets.
    EXPECT_EQ(panel.presets->GetPresetFileName(), window.presets->GetPresetFileName());

    // A preset saved from one window-type element loads into another (a painter's values are
    // edited on its page).
    window.image->GetStatePainter(0).EnsurePage();
    window.image->GetStatePainter(0).width = 17;
    window.image->GetStatePainter(3).SetCheckState(1);
    ZeXMLElement preset;
    // A preset is a saved state without the section's own key at the top, so it can be loaded into
    // a section of another key.
    window.SaveState(preset);
    panel.LoadPreset(preset, world.window);
    EXPECT_EQ(panel.image->GetStatePainter(0).width, 17);
    EXPECT_EQ(panel.image->GetStatePainter(3).GetCheckState(), 1);

    ZeXMLElement root;
    panel.Save(ZeString::FromUTF8(world.home.Path()), root);
    ASSERT_NE(root.FindSubItem(ZeString("panel")), nullptr);
    ZeXMLElement* image = root.FindSubItem(ZeString("panel"))->FindSubItem(ZeString("image"));
    ASSERT_NE(image, nullptr);
    // The export is narrower than the preset: the check state of painter 3 came across above, but
    // only the "normal" painter with its width of 17 leaves an element here.
    EXPECT_EQ(SubItemNames(*image), (std::vector<std::string>{"normal"}));
}

TEST(ControlPainterTree, EveryControlPainterEntryOfTheEditor)
{
    editortest::EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    // A null parent means that the key is looked up without naming a parent. The parent is needed
    // for keys that occur twice, such as "selector", which is an entry of its own and also a child
    // of "listcontrol".
    struct Row
    {
        const char* key;
        const char* parent;
        std::vector<std::string> children;
    };
    const std::vector<std::string> mainChildren = {"image"};
    const Row rows[] = {
        {"window", nullptr, mainChildren},
        {"panel", nullptr, mainChildren},
        {"control", nullptr, mainChildren},
        {"display", nullptr, mainChildren},
        {"editor", nullptr, mainChildren},
        {"edit", nullptr, mainChildren},
        {"menu", nullptr, {"image", "selector", "selecteditem"}},
        {"value", nullptr, kStateKeys},
        {"selector", nullptr, kStateKeys},
        {"tracker", nullptr, {"image", "selector", "valuebutton", "pointer"}},
        {"vtracker", nullptr, {"image", "selector", "valuebutton", "pointer"}},
        {"progressbar", nullptr, {"image", "selector", "valuebutton", "pointer"}},
        {"tabset", nullptr, {"image", "item", "selecteditem"}},
        {"menubar", nullptr, {"image", "item", "selecteditem"}},
        {"selector", "listcontrol", kStateKeys},
        {"selecteditem", "listcontrol", kStateKeys},
        {"vimage", "splitter", kStateKeys},
        {"himage", "splitter", kStateKeys},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.key);
        TreeItem* entry = editor.FindEntry(row.key, row.parent ? editor.FindEntry(row.parent) : nullptr);
        ASSERT_NE(entry, nullptr);
        // Asking for the page makes sure that each entry can build one, even if it was never
        // selected.
        EXPECT_NE(entry->EnsurePage(), nullptr);
        EXPECT_FALSE(entry->HasCheckBox());
        // Without the caption pages a window-type element has only its image (and the menu its two
        // painters); every control painter holds the seven states.
        std::vector<std::string> keys = ChildKeys(*entry);
        // An editor can have caption pages installed, so keys containing "caption" are taken out
        // before the comparison. This is done for window-type sections only; elsewhere a surplus
        // caption would fail the test.
        if (dynamic_cast<MainControlPainterSection*>(entry))
            keys.erase(std::remove_if(keys.begin(), keys.end(),
                                      [](const std::string& k) { return k.find("caption") != std::string::npos; }),
                       keys.end());
        EXPECT_EQ(keys, row.children);
        if (auto* painter = dynamic_cast<ControlPainterSection*>(entry))
        {
            EXPECT_TRUE(painter->showGeometry);
        }
    }
    auto* window = dynamic_cast<MainControlPainterSection*>(editor.FindEntry("window"));
    ASSERT_NE(window, nullptr);
    // The editor keeps a direct pointer to the window's image painter; it has to be the one in the
    // tree, or edits on that page would not reach the background.
    EXPECT_EQ(editor.windowBackground, window->image);

    // A fresh editor's control painters leave nothing but the trackers' overlay switch.
    ZeXMLElement root;
    // All five save into one root, so anything a section leaves behind appears in the same list.
    // Only the tracker does, through its overlay value of 1.
    for (const char* key : {"window", "value", "menu", "tabset", "tracker"})
        editor.FindEntry(key)->Save(ZeString::FromUTF8(world.home.Path()), root);
    EXPECT_EQ(SubItemNames(root), (std::vector<std::string>{"tracker"}));
}
} // namespace
