// Tests of the control painter section: its page, its stored form as a table of cases, its load,
// "Distribute normal", the horizontal form and the alpha-value presets.
#include "editor/ControlPainterSection.h"

#include "PainterTestWorld.h"
#include "controls/panels/ZePanel.h"
#include "core/ZeVariant.h"
#include "editor/PainterSection.h"
#include "gui/ZeCaptionButton.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using paintertest::World;

// The new section goes straight into world.items, so the returned reference must not be used after
// the world is gone. A test may call this repeatedly on one world; two sections may even share a
// key, which the load test below needs.
ControlPainterSection& MakeControlPainter(World& world, bool showGeometry, const char* key = "image")
{
    auto* section = new ControlPainterSection(ZeString::FromUTF8(key), ZeContentPtr(ZeString("Image"), 24),
                                              world.window, showGeometry);
    world.items.emplace_back(section);
    section->Relink();
    return *section;
}

std::string Attr(const ZeXMLElement& element, const char* name)
{
    return editortest::Attribute(element, name);
}

// The attributes of an element as "name=value" in their order.
std::vector<std::string> ControlPainterSectionAttributes(const ZeXMLElement& element)
{
    // The order is kept because the tests compare whole lists: an attribute that is extra, missing
    // or written in another place fails the comparison.
    std::vector<std::string> all;
    for (const ZeXMLAttribute* a = element.GetFirstAttribute(); a; a = a->GetNext())
        all.push_back(a->GetName().Text().ToUTF8() + "=" + a->GetValue().ToString().ToUTF8());
    return all;
}

// Looks only at the control's own caption buttons and not at those of its children, so a caller
// has to pass the panel that carries the button: the page for "distributenormal", the alpha panel
// for "enablealpha".
bool HasCaptionButton(ZeControl& control, const char* id)
{
    for (ZeCaptionButton* button : control.captionButtons)
        if (button->id.ToUTF8() == id)
            return true;
    return false;
}

TEST(ControlPainterSection, ANewControlPainterAndItsPage)
{
    World world;
    ControlPainterSection& section = MakeControlPainter(world, true);
    EXPECT_FALSE(section.HasCheckBox());
    EXPECT_FALSE(section.IsOpen());
    ASSERT_EQ(section.children.Count(), 7);
    const char* keys[] = {"normal", "focused", "hl", "focusedhl", "clicked", "clickedhl", "disabled"};
    const char* labels[] = {
        "Normal", "Focused", "Highlighted", "Focused highlighted", "Clicked", "Clicked highlighted", "Disabled"};
    // Index 0 is the exception among the seven: "normal" has no check box, yet reports check state
    // 1 and counts as an own painter from the start. The other six have a box and start unticked.
    for (int32_t i = 0; i < 7; ++i)
    {
        SCOPED_TRACE(keys[i]);
        TreeItem* child = section.GetChild(i);
        EXPECT_EQ(child, &section.GetStatePainter(i));
        EXPECT_EQ(child->key.ToUTF8(), keys[i]);
        EXPECT_EQ(child->content.GetText().ToUTF8(), labels[i]);
        EXPECT_EQ(child->HasCheckBox(), i != 0);
        EXPECT_EQ(child->GetCheckState(), i == 0 ? 1 : 0);
        EXPECT_EQ(section.HasOwnPainter(i), i == 0);
        // The full name is the section's key followed by the state's key with nothing between
        // them, so state 2 gives "imagehl".
        EXPECT_EQ(child->GetFullName().ToUTF8(), std::string("image") + keys[i]);
    }
    // The state sections: children in order, each linked behind the one before.
    EXPECT_EQ(section.GetStateSectionCount(), 7);
    EXPECT_EQ(section.GetChild(0)->previousSibling, nullptr) << "the first has no sibling before it";
    EXPECT_EQ(section.GetChild(0)->nextSibling, section.GetChild(1));
    EXPECT_EQ(section.GetChild(6)->nextSibling, nullptr);
    EXPECT_EQ(section.GetChild(6)->previousSibling, section.GetChild(5));
    for (int32_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ(section.GetChild(i)->parent, &section);
        EXPECT_EQ(section.GetChild(i)->depth, section.depth + 1);
    }
    EXPECT_FALSE(section.enableAlpha);
    EXPECT_EQ(section.invertClicked, 0);
    EXPECT_EQ(section.GetGeometry(ControlPainterSection::BorderX), 2);
    EXPECT_EQ(section.GetGeometry(ControlPainterSection::BorderY), 2);
    EXPECT_EQ(section.GetGeometry(ControlPainterSection::DefLayoutBorderY), 0);

    // The page is made on first use, with the current values.
    EXPECT_TRUE(section.IsPageDeferred());
    // This has to come before the checks below, which go through page, presets and alphaPanel.
    // Being an ASSERT, it ends the test here if no page results.
    ASSERT_NE(section.EnsurePage(), nullptr);
    EXPECT_EQ(section.page->GetCaption().ToUTF8(), "Control painter");
    EXPECT_TRUE(HasCaptionButton(*section.page, "distributenormal"));
    EXPECT_EQ(section.presets->GetPresetFileName().ToUTF8(), "ZeVellumar_ZeControlPainter.presets");
    EXPECT_EQ(section.alphaPresets->GetPresetFileName().ToUTF8(), "ZeVellumar_Alpha.presets");
    ASSERT_NE(section.alphaPanel, nullptr);
    EXPECT_EQ(section.alphaPanel->GetCaption().ToUTF8(), "Alpha values");
    EXPECT_TRUE(HasCaptionButton(*section.alphaPanel, "enablealpha"));
    for (const char* id : {"normalalpha", "focusedalpha", "hlalpha", "focusedhlalpha", "clickedalpha", "clickedhlalpha",
                           "disabledalpha", "borderx", "bordery", "contentoffsetx", "contentoffsety",
                           "deflayoutborderx", "deflayoutbordery", "invertclicked"})
        EXPECT_NE(section.page->FindControl(ZeString::FromUTF8(id)), nullptr) << id;

    // Without geometry the page loses the border, offset and layout rows and also "invertclicked",
    // while the alpha rows stay.
    ControlPainterSection& plain = MakeControlPainter(world, false, "selector");
    ASSERT_NE(plain.EnsurePage(), nullptr);
    for (const char* id : {"borderx", "contentoffsety", "deflayoutbordery", "invertclicked"})
        EXPECT_EQ(plain.page->FindControl(ZeString::FromUTF8(id)), nullptr) << id;
    EXPECT_NE(plain.page->FindControl(ZeString("disabledalpha")), nullptr);
    // The alpha rows are on this page, and still the section's own binding list is empty; code
    // that walks bindings will not meet the alphas here.
    EXPECT_EQ(plain.bindings.Count(), 0);
}

TEST(ControlPainterSection, StoredForm)
{
    // One row of the table: edit is applied to a new section, which is then saved, and the
    // remaining fields describe what must be found under the root.
    struct Case
    {
        const char* name;
        bool showGeometry;
        std::function<void(ControlPainterSection&)> edit;
        // The attributes of the "image" element and the names of its sub-elements; no element at
        // all when both are empty and present is false.
        bool present;
        std::vector<std::string> attributes;
        std::vector<std::string> subElements;
    };
    const Case cases[] = {
        {"a new control painter leaves no element", true, [](ControlPainterSection&) {}, false, {}, {}},
        {"alphas on, all at 255", true, [](ControlPainterSection& s) { s.enableAlpha = true; }, false, {}, {}},
        {"alphas on writes those not 255",
         true,
         [](ControlPainterSection& s)
         {
             // The index picks the state: 1 is written as "focusedalpha" and 6 as "disabledalpha".
             // The five alphas still at 255 are left out, and so is the switch itself, since no
             // "enablealpha" is expected.
             s.enableAlpha = true;
             s.alphaValues[1] = 100;
             s.alphaValues[6] = 0;
         },
         true,
         {"focusedalpha=100", "disabledalpha=0"},
         {}},
        {"alphas off writes none", true, [](ControlPainterSection& s) { s.alphaValues[1] = 100; }, false, {}, {}},
        {"invert colors when clicked",
         true,
         [](ControlPainterSection& s) { s.invertClicked = 1; },
         true,
         {"invertclicked=1"},
         {}},
        {"geometry away from its defaults",
         true,
         [](ControlPainterSection& s)
         {
             // Only the two changed values appear; a border of 2 would be left out as the default.
             // Negative offsets are stored with their sign.
             s.geometry[ControlPainterSection::BorderX] = 5;
             s.geometry[ControlPainterSection::ContentOffsetY] = -3;
         },
         true,
         {"borderx=5", "contentoffsety=-3"},
         {}},
        {"geometry without show geometry",
         false,
         [](ControlPainterSection& s) { s.geometry[ControlPainterSection::BorderX] = 5; },
         false,
         {},
         {}},
        {"normal painter with a width",
         true,
         [](ControlPainterSection& s) { s.GetStatePainter(0).width = 10; },
         true,
         {},
         {"normal"}},
        {"an unticked state writes nothing",
         true,
         [](ControlPainterSection& s) { s.GetStatePainter(2).width = 10; },
         false,
         {},
         {}},
        {"a ticked state writes its painter",
         true,
         [](ControlPainterSection& s)
         {
             // A tick alone is not enough. State 2 is ticked and has a width, so "hl" is written;
             // state 5 is ticked but still at its defaults, so "clickedhl" does not appear.
             s.GetStatePainter(2).width = 10;
             s.GetStatePainter(2).SetCheckState(1);
             s.GetStatePainter(5).SetCheckState(1);
         },
         true,
         {},
         {"hl"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own world and section, so no edit carries over into the next row.
        World world;
        ControlPainterSection& section = MakeControlPainter(world, c.showGeometry);
        c.edit(section);
        ZeXMLElement root;
        root.SetName(ZeString("zestyle"));
        section.Save(ZeString::FromUTF8(world.home.Path()), root);
        ZeXMLElement* image = root.FindSubItem(ZeString("image"));
        // A mismatch here leaves the whole test, so the rows after it are not run; the mismatches
        // reported with EXPECT below let the loop go on.
        ASSERT_EQ(image != nullptr, c.present);
        EXPECT_EQ(root.GetSubItemCount(), c.present ? 1 : 0);
        if (!image)
            continue;
        EXPECT_EQ(ControlPainterSectionAttributes(*image), c.attributes);
        EXPECT_EQ(editortest::SubItemNames(*image), c.subElements);
    }
}

TEST(ControlPainterSection, LoadIsTheInverseOfSave)
{
    World world;
    ControlPainterSection& source = MakeControlPainter(world, true);
    // The stored form has no attribute for this switch. The target can only learn it from an alpha
    // that is present, which is why one alpha is also moved away from 255.
    source.enableAlpha = true;
    source.alphaValues[3] = 77;
    source.invertClicked = 1;
    source.geometry[ControlPainterSection::DefLayoutBorderX] = 4;
    source.GetStatePainter(0).width = 9;
    // The tick is likewise stored only through the presence of the state's element. The height of
    // 6 gives state 4 something to write; without it the tick would be lost on the way.
    source.GetStatePainter(4).SetCheckState(1);
    source.GetStatePainter(4).height = 6;
    ZeXMLElement root;
    source.Save(ZeString::FromUTF8(world.home.Path()), root);

    // Both sections use the default key "image", so the target finds the element the source wrote.
    ControlPainterSection& target = MakeControlPainter(world, true);
    // A tick that the stored form does not contain: loading has to remove it, not just add the
    // ticks it finds.
    target.GetStatePainter(2).SetCheckState(1);
    ZeResourceLibrary library;
    target.Load(library, root);
    EXPECT_TRUE(target.enableAlpha);
    EXPECT_EQ(target.alphaValues[3], 77);
    EXPECT_EQ(target.alphaValues[0], 255);
    EXPECT_EQ(target.invertClicked, 1);
    EXPECT_EQ(target.geometry[ControlPainterSection::DefLayoutBorderX], 4);
    EXPECT_EQ(target.geometry[ControlPainterSection::BorderX], 2);
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(target.GetStatePainter(i).GetCheckState(), i == 0 || i == 4 ? 1 : 0) << i;

    // A definition without the element gives the defaults back.
    ZeXMLElement empty;
    // The target still holds 77, the inversion and the tick of state 4 from the first load, so a
    // load that skipped missing elements would fail here.
    target.Load(library, empty);
    EXPECT_EQ(target.alphaValues[3], 255);
    EXPECT_EQ(target.invertClicked, 0);
    EXPECT_EQ(target.GetStatePainter(4).GetCheckState(), 0);
}

TEST(ControlPainterSection, DistributeNormalTicksEveryStateWithTheSettingsOfNormal)
{
    World world;
    ControlPainterSection& section = MakeControlPainter(world, true);
    PainterSection& normal = section.GetStatePainter(0);
    // The values are edited on the painters' pages.
    normal.EnsurePage();
    // State 3 gets a page and a width of 99 of its own, so the distribution has to overwrite a
    // state that was already edited and not merely fill untouched ones.
    section.GetStatePainter(3).EnsurePage();
    normal.width = 14;
    normal.cornerSize = 3;
    normal.op = 12;
    normal.color = ZeColor::FromRGBA(10, 20, 30, 255);
    section.GetStatePainter(3).width = 99;
    section.DistributeNormal();
    // The loop starts at 0 to show as well that "normal" keeps its own values as the source of the
    // copy.
    for (int32_t i = 0; i < 7; ++i)
    {
        SCOPED_TRACE(i);
        PainterSection& state = section.GetStatePainter(i);
        EXPECT_EQ(state.GetCheckState(), 1);
        EXPECT_EQ(state.width, 14);
        EXPECT_EQ(state.cornerSize, 3);
        EXPECT_EQ(state.op, 12);
        EXPECT_EQ(state.color.ToUInt32(), normal.color.ToUInt32());
    }
    ZeXMLElement root;
    section.Save(ZeString::FromUTF8(world.home.Path()), root);
    ASSERT_NE(root.FindSubItem(ZeString("image")), nullptr);
    // All seven are written because each state is now both ticked and away from its defaults, for
    // instance with a width of 14.
    EXPECT_EQ(editortest::SubItemNames(*root.FindSubItem(ZeString("image"))),
              (std::vector<std::string>{"normal", "focused", "hl", "focusedhl", "clicked", "clickedhl", "disabled"}));
}

TEST(ControlPainterSection, TheHorizontalFormExchangesWidthAndHeight)
{
    World world;
    ControlPainterSection& section = MakeControlPainter(world, true, "locator");
    section.GetStatePainter(0).width = 10;
    section.GetStatePainter(0).height = 4;
    // Without the tick the state would not be written at all, and there would be no "focused"
    // element to examine.
    section.GetStatePainter(1).SetCheckState(1);
    section.GetStatePainter(1).width = 7;
    ZeXMLElement root;
    section.SaveTransposed(ZeString::FromUTF8(world.home.Path()), root);
    ZeXMLElement* locator = root.FindSubItem(ZeString("locator"));
    ASSERT_NE(locator, nullptr);
    ZeXMLElement* normal = locator->FindSubItem(ZeString("normal"));
    ZeXMLElement* focused = locator->FindSubItem(ZeString("focused"));
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(Attr(*normal, "width"), "4");
    EXPECT_EQ(Attr(*normal, "height"), "10");
    // Width 7 became the height, and the untouched height became the width. That one is at its
    // default and is therefore left out.
    EXPECT_EQ(Attr(*focused, "width"), "<none>");
    EXPECT_EQ(Attr(*focused, "height"), "7");

    // The turned painter always names its operation, so a control painter at its defaults keeps
    // its "normal" painter in the horizontal form.
    ControlPainterSection& plain = MakeControlPainter(world, true, "imagedark");
    // A fresh root, so that "locator" from the first half cannot show up in the list of names.
    ZeXMLElement other;
    plain.SaveTransposed(ZeString::FromUTF8(world.home.Path()), other);
    ASSERT_EQ(editortest::SubItemNames(other), std::vector<std::string>{"imagedark"});
    ZeXMLElement* dark = other.FindSubItem(ZeString("imagedark"));
    EXPECT_EQ(editortest::SubItemNames(*dark), std::vector<std::string>{"normal"});
    EXPECT_EQ(ControlPainterSectionAttributes(*dark->FindSubItem(ZeString("normal"))),
              std::vector<std::string>{"op=AlphaBlend"});
}

// The alpha-value presets carry the seven alphas and "enablealpha" only: loading one leaves the
// painters and the geometry as they are.
TEST(ControlPainterSection, AlphaPresetsStoreAndRestoreOnlyTheAlphas)
{
    World world;
    ControlPainterSection& section = MakeControlPainter(world, true);
    section.enableAlpha = true;
    section.alphaValues[2] = 128;
    section.alphaValues[6] = 40;
    section.GetStatePainter(0).width = 20;
    // The alpha presets have an owner object separate from the section. Saving through the section
    // instead would bring in the painters, which the count of zero sub-elements below rules out.
    ZePresetObject* owner = section.alphaPresets->GetOwner();
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(owner, static_cast<ZePresetObject*>(&section));
    ZeXMLElement preset;
    preset.SetName(ZeString("preset"));
    ASSERT_TRUE(owner->SavePreset(preset, 0, world.window, true, ZeString()));
    EXPECT_EQ(preset.GetSubItemCount(), 0);
    // Unlike the section's stored form, a preset does write "enablealpha", after the alphas.
    // Alphas at 255 are left out here too.
    EXPECT_EQ(ControlPainterSectionAttributes(preset),
              (std::vector<std::string>{"name=Preset 0", "hlalpha=128", "disabledalpha=40", "enablealpha=1"}));

    section.enableAlpha = false;
    section.alphaValues[2] = 255;
    // Alpha 0 is not in the preset, so loading must put it back to 255 instead of leaving the 10.
    // The width, tick and border changed below must survive the same load.
    section.alphaValues[0] = 10;
    section.GetStatePainter(0).width = 33;
    section.GetStatePainter(1).SetCheckState(1);
    section.geometry[ControlPainterSection::BorderX] = 9;
    ASSERT_TRUE(owner->LoadPreset(preset, world.window));
    EXPECT_TRUE(section.enableAlpha);
    EXPECT_EQ(section.alphaValues[0], 255);
    EXPECT_EQ(section.alphaValues[2], 128);
    EXPECT_EQ(section.alphaValues[6], 40);
    EXPECT_EQ(section.GetStatePainter(0).width, 33);
    EXPECT_EQ(section.GetStatePainter(1).GetCheckState(), 1);
    EXPECT_EQ(section.geometry[ControlPainterSection::BorderX], 9);

    // The whole control painter's presets carry the painters.
    EXPECT_EQ(section.presets->GetOwner(), static_cast<ZePresetObject*>(&section));
}

TEST(ControlPainterSection, PaintAlphaFollowsEnableAlpha)
{
    World world;
    ControlPainterSection& section = MakeControlPainter(world, false);
    // The value is set while the switch is off: it is kept but has no effect, and 255 is returned
    // until enableAlpha is set.
    section.alphaValues[4] = 60;
    EXPECT_EQ(section.GetPaintAlpha(4), 255);
    section.enableAlpha = true;
    EXPECT_EQ(section.GetPaintAlpha(4), 60);
    EXPECT_EQ(section.GetPaintAlpha(0), 255);
}
} // namespace
