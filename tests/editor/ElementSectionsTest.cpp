// Tests of the caption, button, check box and scroll bar sections: their pages and, as tables of
// cases, the stored form each writes and reads back.
#include "PainterTestWorld.h"
#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBinding_Bool.h"
#include "controls/ZeCheckBox.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSelector.h"
#include "core/ZeVariant.h"
#include "editor/ButtonSections.h"
#include "editor/CaptionSection.h"
#include "editor/ControlPainterSection.h"
#include "editor/KnobPainterItem.h"
#include "editor/PainterSection.h"
#include "editor/ScrollbarSection.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using paintertest::World;

ZeContentPtr Label(const char* text)
{
    return ZeContentPtr(ZeString::FromUTF8(text), 24);
}

// Returns the concrete section type, so callers reach its fields without a cast. The object passed
// in is newly created and is held by world.items from here on.
template <class Section> Section& Keep(World& world, Section* section)
{
    world.items.emplace_back(section);
    section->Relink();
    return *section;
}

// The attributes of an element as "name=value" in their order.
std::vector<std::string> ElementSectionsAttributes(const ZeXMLElement& element)
{
    std::vector<std::string> all;
    for (const ZeXMLAttribute* a = element.GetFirstAttribute(); a; a = a->GetNext())
        all.push_back(a->GetName().Text().ToUTF8() + "=" + a->GetValue().ToString().ToUTF8());
    return all;
}

// Searches depth first: each child is compared before its own descendants, and the first match
// wins if an id occurs twice. The parent itself is never compared, and null means that nothing
// below it has the id.
ZeControl* ElementSectionsFindChild(ZeControl* parent, const char* id)
{
    for (ZeControl* child : parent->children)
    {
        if (child->id.ToUTF8() == id)
            return child;
        if (ZeControl* found = ElementSectionsFindChild(child, id))
            return found;
    }
    return nullptr;
}

// A reference has to refer to something, so an unknown key is recorded as a failure and the first
// binding is returned. The checks that follow then work on that other binding, so read the "no
// binding" message first. The section needs at least one binding.
ZeValueBinding& BindingOf(TreeItem& section, const char* key)
{
    for (ZeValueBinding* binding : section.bindings)
        if (ZeString(binding->GetId()).ToUTF8() == key)
            return *binding;
    ADD_FAILURE() << "no binding " << key;
    return *section.bindings[0];
}

// The definition the section writes into a fresh root.
std::unique_ptr<ZeXMLElement> SaveOf(TreeItem& section, World& world)
{
    // The returned pointer owns the tree. Elements found in it are valid only as long as it lives,
    // so callers keep it in a variable before they look anything up.
    auto root = std::make_unique<ZeXMLElement>();
    root->SetName(ZeString("zestyle"));
    section.Save(ZeString::FromUTF8(world.home.Path()), *root);
    return root;
}

// The change takes the base type so that one table form serves several kinds of section; a change
// that needs a particular field casts down to the type its test creates.
struct StoredCase
{
    const char* name;
    std::function<void(TreeItem&)> change;
    /// The section element's attributes after the change, in order.
    std::vector<std::string> attributes;
};

// Each case on the same section, put back to its defaults afterwards: its own element holds exactly
// the expected attributes, and loading that element into a second section gives the same form back.
void CheckStoredCases(World& world, const std::function<TreeItem&()>& make, const char* elementName,
                      const std::vector<StoredCase>& cases, bool elementKeptWhenEmpty)
{
    // Both sections come from the same factory and so have the same key, without which the second
    // would not find the first one's element. The pair is shared by all cases.
    TreeItem& section = make();
    TreeItem& reread = make();
    for (const StoredCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.change(section);
        auto root = SaveOf(section, world);
        // A missing element is treated as an empty attribute list. It is a failure by itself when
        // the caller says that the element is kept, and in either setting when the case expects
        // attributes.
        ZeXMLElement* own = root->FindSubItem(ZeString::FromUTF8(elementName));
        if (!own)
        {
            EXPECT_FALSE(elementKeptWhenEmpty);
        }
        EXPECT_EQ(own ? ElementSectionsAttributes(*own) : std::vector<std::string>{}, c.attributes);
        ZeResourceLibrary library;
        // The second section is not reset between cases, so each load must also clear what the
        // case before it left behind.
        reread.Load(library, *root);
        auto again = SaveOf(reread, world);
        ZeXMLElement* second = again->FindSubItem(ZeString::FromUTF8(elementName));
        EXPECT_EQ(second ? ElementSectionsAttributes(*second) : std::vector<std::string>{}, c.attributes);
        // Only bound values are put back. A case that changes anything without a binding would
        // leak into the cases after it.
        for (ZeValueBinding* binding : section.bindings)
            binding->ResetToDefault();
    }
}

TEST(ButtonSection, StoredFormCases)
{
    World world;
    // Each call adds another section to the same world, so the helper gets its pair and the test
    // can ask for a third one that no case has touched.
    auto make = [&world]() -> TreeItem&
    { return Keep(world, new ButtonSection(ZeString("button"), Label("Button"), world.window, true)); };
    const std::vector<StoredCase> cases = {
        {"new", [](TreeItem&) {}, {}},
        {"moved", [](TreeItem& s) { static_cast<ButtonSection&>(s).contentMoveX = 5; }, {"contentmovex=5"}},
        {"both at the ends",
         [](TreeItem& s)
         {
             // Both texts are accepted, as SetText returns true, but the values are limited to the
             // range: -40 becomes -32 and 99 becomes 32.
             EXPECT_TRUE(BindingOf(s, "contentmovex").SetText(ZeString("-40")));
             EXPECT_TRUE(BindingOf(s, "contentmovey").SetText(ZeString("99")));
         },
         {"contentmovex=-32", "contentmovey=32"}},
    };
    // The final true means that a button at its defaults still writes its element, only without
    // attributes.
    CheckStoredCases(world, make, "button", cases, true);

    // The page's knobs and the painter child.
    auto& button = static_cast<ButtonSection&>(make());
    // The cast yields null both for a missing control and for one of another type, so a single
    // check covers presence and kind. The button's page is there without a call to EnsurePage,
    // unlike that of a control painter.
    EXPECT_NE(dynamic_cast<ZeKnob*>(ElementSectionsFindChild(button.page, "contentmovex")), nullptr);
    EXPECT_NE(dynamic_cast<ZeKnob*>(ElementSectionsFindChild(button.page, "contentmovey")), nullptr);
    ASSERT_EQ(button.children.Count(), 1);
    EXPECT_EQ(button.GetChild(0), button.image);
    EXPECT_EQ(button.image->key.ToUTF8(), "image");
    EXPECT_TRUE(button.image->showGeometry);
    // A painter that paints something appears inside the element, before the values.
    button.image->GetStatePainter(0).color = ZeColor::FromRGBA(10, 20, 30, 255);
    // Only the y value is changed, so "contentmovex" is left out. The painter's element and the
    // value are checked separately, as sub-elements and as attributes.
    button.contentMoveY = -3;
    auto root = SaveOf(button, world);
    ZeXMLElement* own = root->FindSubItem(ZeString("button"));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(editortest::SubItemNames(*own), std::vector<std::string>{"image"});
    EXPECT_EQ(ElementSectionsAttributes(*own), std::vector<std::string>{"contentmovey=-3"});
}

TEST(CheckBoxSection, StoredFormCasesAndItsFourPainters)
{
    World world;
    // The check box goes through the same helper as the button, so this factory returns the base
    // type too.
    auto make = [&world]() -> TreeItem&
    { return Keep(world, new CheckBoxSection(ZeString("checkbox"), Label("Checkbox"), world.window)); };
    const std::vector<StoredCase> cases = {
        // The default 2 is what the style takes for a missing key.
        {"new", [](TreeItem&) {}, {}},
        {"none",
         [](TreeItem& s) { EXPECT_TRUE(BindingOf(s, "contentspace").SetText(ZeString("0"))); },
         {"contentspace=0"}},
        {"largest", [](TreeItem& s) { BindingOf(s, "contentspace").SetText(ZeString("40")); }, {"contentspace=32"}},
    };
    CheckStoredCases(world, make, "checkbox", cases, true);

    auto& box = static_cast<CheckBoxSection&>(make());
    EXPECT_EQ(box.contentSpace, 2);
    EXPECT_EQ(box.page->controlType, 3);
    EXPECT_EQ(box.page->caption.ToUTF8(), "Checkbox painter");
    EXPECT_NE(dynamic_cast<ZeKnob*>(ElementSectionsFindChild(box.page, "contentspace")), nullptr);
    EXPECT_EQ(box.presets->GetPresetFileName().ToUTF8(), "ZeVellumar_CheckBox.presets");
    const char* keys[] = {"image", "on", "off", "grayed"};
    const char* labels[] = {"Image", "Image for state On", "Image for state Off", "Image for state Grayed"};
    ASSERT_EQ(box.children.Count(), 4);
    for (int32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(keys[i]);
        auto* painter = dynamic_cast<ControlPainterSection*>(box.GetChild(i));
        // Ends the test if a child is of another type, because the lines below use the pointer.
        ASSERT_NE(painter, nullptr);
        EXPECT_EQ(painter->key.ToUTF8(), keys[i]);
        EXPECT_EQ(painter->content.GetText().ToUTF8(), labels[i]);
        EXPECT_TRUE(painter->showGeometry);
        EXPECT_EQ(painter->children.Count(), 7);
        // The name runs through three levels: for the second painter, "checkbox", "on" and
        // "normal" give "checkboxonnormal".
        EXPECT_EQ(painter->GetStatePainter(0).GetFullName().ToUTF8(), std::string("checkbox") + keys[i] + "normal");
    }
}

TEST(CaptionSection, StoredFormCases)
{
    World world;
    auto make = [&world]() -> TreeItem& {
        return Keep(world, new CaptionSection(ZeString("smallcaption"), Label("Small caption"), world.window, nullptr));
    };
    const std::vector<StoredCase> cases = {
        // Every value at its default: no element at all.
        {"new", [](TreeItem&) {}, {}},
        {"height", [](TreeItem& s) { BindingOf(s, "captionheight").SetText(ZeString("20")); }, {"captionheight=20"}},
        {"font large4",
         [](TreeItem& s)
         {
             // The text is looked up among the font names and the index is kept: "large4" is the
             // last of the eight, hence 7. The stored form uses the name again, not the number.
             EXPECT_TRUE(BindingOf(s, "captionfont").SetText(ZeString("large4")));
             EXPECT_EQ(static_cast<CaptionSection&>(s).captionFont, 7);
         },
         {"captionfont=large4"}},
        {"offset ends",
         [](TreeItem& s)
         {
             // The first text lies one below the range and is limited to -64. The second is
             // exactly the upper end and is taken as it is, so the case saves 64.
             BindingOf(s, "captiontextoffset").SetText(ZeString("-65"));
             EXPECT_EQ(static_cast<CaptionSection&>(s).sizes[CaptionSection::CaptionTextOffset], -64);
             BindingOf(s, "captiontextoffset").SetText(ZeString("64"));
         },
         {"captiontextoffset=64"}},
        {"switches",
         [](TreeItem& s)
         {
             // These changes go straight to the fields. They are still undone after the case,
             // because the reset works through bindings to the same values.
             auto& caption = static_cast<CaptionSection&>(s);
             caption.centerText = 0;
             caption.textColorBlackOrWhite = 0;
             // The borders do not share one default: the top border is written when it is 1 and
             // the left one when it is 0. Index 0 is stored as "resizetopborder" and index 2 as
             // "resizeleftborder".
             caption.resizeBorders[0] = 1;
             caption.resizeBorders[2] = 0;
             caption.backgroundUnderCaption = 1;
             caption.sizes[CaptionSection::ContentRightBorder] = 3;
             caption.sizes[CaptionSection::CaptionTextOffset] = -2;
         },
         // In the order of the table.
         {"captiontextcolorbw=0", "contentrightborder=3", "resizetopborder=1", "resizeleftborder=0",
          "captiontextoffset=-2", "backgroundundercaption=1", "centertext=0"}},
    };
    // The false allows the element to be absent: a caption at its defaults writes none, where a
    // button or check box keeps an empty one.
    CheckStoredCases(world, make, "smallcaption", cases, false);

    auto& caption = static_cast<CaptionSection&>(make());
    EXPECT_FALSE(caption.showGeometry);
    // The page, made on first use, holds the control painter's rows with the caption's below.
    ASSERT_NE(caption.EnsurePage(), nullptr);
    EXPECT_EQ(caption.page->caption.ToUTF8(), "Control painter");
    EXPECT_EQ(ElementSectionsFindChild(caption.page, "borderx"), nullptr);
    EXPECT_EQ(ElementSectionsFindChild(caption.page, "invertclicked"), nullptr);
    for (const char* id : {"captiontextcolorbw", "resizetopborder", "resizebottomborder", "resizeleftborder",
                           "resizerightborder", "backgroundundercaption", "painthighcaption", "centertext"})
        EXPECT_NE(dynamic_cast<ZeCheckBox*>(ElementSectionsFindChild(caption.page, id)), nullptr) << id;
    // Walks the section's own table of sizes, so a row added there is expected on the page without
    // a change to this test.
    for (const CaptionSection::IntRow& row : CaptionSection::kSizes)
        EXPECT_NE(dynamic_cast<ZeKnob*>(ElementSectionsFindChild(caption.page, row.key)), nullptr) << row.key;
    auto* font = dynamic_cast<ZeSelector*>(ElementSectionsFindChild(caption.page, "captionfont"));
    ASSERT_NE(font, nullptr);
    ZeValueBinding& fontBinding = BindingOf(caption, "captionfont");
    // The loop below asks for eight items by index, so a different count ends the test first.
    ASSERT_EQ(fontBinding.GetCount(), 8);
    // The position in this list is the number held in captionFont, so reordering the names would
    // change the meaning of numbers such as the 7 checked above.
    const char* names[] = {"normal", "bold", "italic", "small", "large1", "large2", "large3", "large4"};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(fontBinding.GetItemContent(i).GetText().ToUTF8(), names[i]);
}

TEST(ScrollbarSection, BothFormsAndTheirValues)
{
    World world;
    // Returns the concrete type, because this test reads sizes and painters directly and does not
    // use the shared case helper.
    auto make = [&world]() -> ScrollbarSection&
    { return Keep(world, new ScrollbarSection(ZeString("scrollbar"), Label("Scrollbar"), world.window)); };
    ScrollbarSection& bar = make();
    EXPECT_EQ(bar.sizes[ScrollbarSection::ArrowSize], 16);
    EXPECT_EQ(bar.sizes[ScrollbarSection::MinLocatorSize], 8);
    EXPECT_EQ(bar.sizes[ScrollbarSection::ScrollbarSize], 12);
    EXPECT_EQ(bar.page->caption.ToUTF8(), "Scrollbar painter");
    const char* keys[] = {"image", "locator", "imagedark", "locatordark"};
    for (int32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(keys[i]);
        EXPECT_EQ(bar.GetChild(i), bar.painters[i]);
        EXPECT_EQ(bar.painters[i]->key.ToUTF8(), keys[i]);
        // Indices 0 and 2, the two images, show their geometry; the two locators at 1 and 3 do
        // not.
        EXPECT_EQ(bar.painters[i]->showGeometry, i % 2 == 0);
    }
    for (const char* id : {"arrowsize", "minlocatorsize", "scrollbarsize"})
        EXPECT_NE(dynamic_cast<ZeKnob*>(ElementSectionsFindChild(bar.page, id)), nullptr) << id;

    // A new section: both forms, empty.
    auto root = SaveOf(bar, world);
    EXPECT_EQ(editortest::SubItemNames(*root), (std::vector<std::string>{"vscrollbar", "hscrollbar"}));

    // The range ends, and a painter whose width and height change places in the horizontal form.
    BindingOf(bar, "arrowsize").SetText(ZeString("0"));
    BindingOf(bar, "scrollbarsize").SetText(ZeString("70"));
    PainterSection& normal = bar.painters[0]->GetStatePainter(0);
    normal.width = 12;
    normal.height = 30;
    normal.color = ZeColor::FromRGBA(1, 2, 3, 255);
    // Assigning the new tree destroys the previous one, so the elements have to be looked up again
    // from here.
    root = SaveOf(bar, world);
    ZeXMLElement* upright = root->FindSubItem(ZeString("vscrollbar"));
    ZeXMLElement* turned = root->FindSubItem(ZeString("hscrollbar"));
    ASSERT_NE(upright, nullptr);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(ElementSectionsAttributes(*upright), (std::vector<std::string>{"arrowsize=0", "scrollbarsize=64"}));
    // The sizes are the same in both forms; turning concerns the painters only.
    EXPECT_EQ(ElementSectionsAttributes(*turned), (std::vector<std::string>{"arrowsize=0", "scrollbarsize=64"}));
    ZeXMLElement* uprightNormal = upright->FindSubItem(ZeString("image"))->FindSubItem(ZeString("normal"));
    ZeXMLElement* turnedNormal = turned->FindSubItem(ZeString("image"))->FindSubItem(ZeString("normal"));
    ASSERT_NE(uprightNormal, nullptr);
    ASSERT_NE(turnedNormal, nullptr);
    EXPECT_EQ(editortest::Attribute(*uprightNormal, "width"), "12");
    EXPECT_EQ(editortest::Attribute(*uprightNormal, "height"), "30");
    // The 12 by 30 painter is stored as 30 by 12, while the section itself keeps its upright
    // values.
    EXPECT_EQ(editortest::Attribute(*turnedNormal, "width"), "30");
    EXPECT_EQ(editortest::Attribute(*turnedNormal, "height"), "12");
    // The section was saved under two other names, "vscrollbar" and "hscrollbar"; its own key must
    // be unchanged afterwards, since full names are built from it.
    EXPECT_EQ(bar.key.ToUTF8(), "scrollbar");

    // Reading back takes the upright form.
    ScrollbarSection& reread = make();
    ZeResourceLibrary library;
    // The root holds both forms, and the sizes would be the same from either one.
    reread.Load(library, *root);
    EXPECT_EQ(reread.sizes[ScrollbarSection::ArrowSize], 0);
    EXPECT_EQ(reread.sizes[ScrollbarSection::ScrollbarSize], 64);
    EXPECT_EQ(normal.GetFullName().ToUTF8(), "scrollbarimagenormal");
}
} // namespace

namespace
{
// The attributes of the element whose names are among the keys, in their order.
std::vector<std::string> AttributesAmong(const ZeXMLElement& element, const std::vector<std::string>& keys)
{
    // The result follows the order of the element, not that of the keys. Including "=" in the
    // comparison stops a key from picking longer names: "font" would not match "fontlabel=normal".
    std::vector<std::string> picked;
    for (const std::string& a : ElementSectionsAttributes(element))
        for (const std::string& key : keys)
            if (a.rfind(key + "=", 0) == 0)
                picked.push_back(a);
    return picked;
}

// The attributes the case table looks at. Others are filtered out, such as "selectoroverlay",
// which a new knob writes and which would otherwise have to be repeated in every row.
const std::vector<std::string> kKnobKeys = {"selectorratio",
                                            "baseangle",
                                            "centertext",
                                            "enabled",
                                            "enablemultiimage",
                                            "hascenterimage",
                                            "hasarc",
                                            "hasbackground",
                                            "enablerotation",
                                            "valuebuttonoffsetx",
                                            "valuebuttonoffsety",
                                            "fontlabel",
                                            "fontunits",
                                            "uppercasename",
                                            "valuealpha",
                                            "valuelightness",
                                            "labelcolorizewithsaturation",
                                            "unitscolorizewithbrightness",
                                            "labelcolorizationalgorithm",
                                            "labelchangecolortomain0"};

TEST(KnobPainterItem, StoredFormCases)
{
    World world;
    struct Case
    {
        const char* name;
        bool rotator;
        std::function<void(KnobPainterItem&)> change;
        std::vector<std::string> attributes;
    };
    // The label font is written unless it equals the default of its kind: index 1, "bold", for a
    // knob and index 4, "large1", for a rotator. Rows about other values set that index so that
    // "fontlabel" drops out of their expected list.
    const std::vector<Case> cases = {
        // The label font starts at "normal" while its default is "bold" or "large1".
        {"new knob", false, [](KnobPainterItem&) {}, {"fontlabel=normal"}},
        {"new rotator", true, [](KnobPainterItem&) {}, {"fontlabel=normal"}},
        {"knob large1",
         false,
         [](KnobPainterItem& k) { BindingOf(k, "fontlabel").SetText(ZeString("large1")); },
         {"fontlabel=large1"}},
        {"rotator large1", true, [](KnobPainterItem& k) { BindingOf(k, "fontlabel").SetText(ZeString("large1")); }, {}},
        {"centre text off",
         true,
         [](KnobPainterItem& k)
         {
             k.centerText = 0;
             k.fontLabel = 4;
         },
         {"centertext=0"}},
        {"offset y",
         false,
         [](KnobPainterItem& k)
         {
             BindingOf(k, "valuebuttonoffsety").SetText(ZeString("-5"));
             k.fontLabel = 1;
         },
         {"valuebuttonoffsety=-5"}},
        {"angle and ratio ends",
         false,
         [](KnobPainterItem& k)
         {
             // The angle 7 is limited to 6.283185307, a full turn in radians. The ratio is entered
             // as a percentage and stored as a fraction, so the text "100" becomes 1.
             BindingOf(k, "baseangle").SetText(ZeString("7"));
             BindingOf(k, "selectorratio").SetText(ZeString("100"));
             k.fontLabel = 1;
         },
         {"selectorratio=1", "baseangle=6.283185307"}},
        {"colorize records",
         false,
         [](KnobPainterItem& k)
         {
             // The label's attributes come before those of the units, and in the element's order,
             // not the order of these lines. The algorithm is held as a number but stored by its
             // name.
             k.fontLabel = 1;
             k.labelColorize.withSaturation = 0;
             k.labelColorize.algorithm = 2;
             k.labelColorize.changeToMain[0] = 40;
             k.unitsColorize.withBrightness = 0;
         },
         {"labelchangecolortomain0=40", "labelcolorizewithsaturation=0",
          "labelcolorizationalgorithm=Brightness only saturated", "unitscolorizewithbrightness=0"}},
    };
    // One knob and one rotator, put back to their first values after each case.
    KnobPainterItem* entries[2] = {
        &Keep(world, new KnobPainterItem(ZeString("knob"), Label("Knob"), world.window, false)),
        &Keep(world, new KnobPainterItem(ZeString("rotator"), Label("Rotator"), world.window, true))};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        KnobPainterItem& knob = *entries[c.rotator ? 1 : 0];
        c.change(knob);
        auto root = SaveOf(knob, world);
        ZeXMLElement* own = root->FindSubItem(knob.key);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(AttributesAmong(*own, kKnobKeys), c.attributes);
        // Read back into the other entry of its kind, the same form comes out.
        KnobPainterItem& reread = *entries[c.rotator ? 0 : 1];
        // A copy, since the next line overwrites the key. Load and Save both go by the key, so the
        // reading entry borrows the name under which the element was written.
        const ZeString readKey = reread.key;
        reread.key = knob.key;
        ZeResourceLibrary library;
        reread.Load(library, *root);
        auto again = SaveOf(reread, world);
        // Given back only after the second save, which still needs the borrowed name. The next
        // case may use this entry as its subject and would otherwise save it under the wrong key.
        reread.key = readKey;
        // The label font's default differs between the two kinds.
        std::vector<std::string> withoutFont;
        // The font is left out of the comparison: "large1" read into a knob would be written,
        // while the rotator it came from writes nothing for it.
        for (const std::string& key : kKnobKeys)
            if (key != "fontlabel")
                withoutFont.push_back(key);
        EXPECT_EQ(AttributesAmong(*again->FindSubItem(knob.key), withoutFont), AttributesAmong(*own, withoutFont));
        // Both entries are put back, as loading changed the second one as well.
        for (KnobPainterItem* entry : entries)
        {
            for (ZeValueBinding* binding : entry->bindings)
                binding->ResetToDefault();
            // Must follow the resets above. Those give the font the default of its kind, but a new
            // entry starts at 0, "normal", and the first two cases expect exactly that to be
            // written.
            entry->fontLabel = 0;
            for (ColorizeSettings* record : {&entry->labelColorize, &entry->unitsColorize})
            {
                record->withSaturation = 1;
                record->withSaturation2 = 0;
                record->withBrightness = 1;
                record->algorithm = 0;
            }
        }
    }
    // A new knob's painters write nothing while their "Normal" painters paint nothing.
    EXPECT_EQ(entries[0]->children.Count(), 6);
}

// A knob writes the selector painter's own values first, in their order, and its own after them.
TEST(KnobPainterItem, TheSelectorValuesComeBeforeTheKnobValues)
{
    World world;
    auto& knob = Keep(world, new KnobPainterItem(ZeString("knob"), Label("Knob"), world.window, false));
    // The order of these assignments does not matter. The list below holds the complete
    // attributes, unfiltered, so an unexpected extra value fails too; "fontlabel=normal" is in it
    // because the starting font is not the knob's default.
    knob.valueBorderSize = 1;
    knob.enableValueButton = 1;
    knob.selectorOverlay = 1;
    knob.centerText = 0;
    knob.valueButtonOffsetX = 3;
    auto root = SaveOf(knob, world);
    ZeXMLElement* own = root->FindSubItem(knob.key);
    ASSERT_NE(own, nullptr);
    const std::vector<std::string> want = {"valuebordersize=1", "enablevaluebutton=1",  "selectoroverlay=1",
                                           "centertext=0",      "valuebuttonoffsetx=3", "fontlabel=normal"};
    EXPECT_EQ(ElementSectionsAttributes(*own), want);
}

TEST(KnobPainterItem, ThePage)
{
    World world;
    auto& knob = Keep(world, new KnobPainterItem(ZeString("knob"), Label("Knob"), world.window, false));
    EXPECT_EQ(knob.page->caption.ToUTF8(), "Selector control painter");
    // This is the knob form; the check pins that it has no pointer, while the centre image below
    // is its fourth child.
    EXPECT_EQ(knob.pointer, nullptr);
    EXPECT_EQ(knob.children.Count(), 6);
    EXPECT_EQ(knob.GetChild(3), knob.centerImage);
    EXPECT_FALSE(knob.centerImage->showGeometry);
    for (const char* id : {"selectorratio", "baseangle", "valuebuttonoffsetx", "valuebuttonoffsety"})
        EXPECT_NE(dynamic_cast<ZeKnob*>(ElementSectionsFindChild(knob.page, id)), nullptr) << id;
    for (const char* id : {"fontlabel", "fontunits"})
        EXPECT_NE(dynamic_cast<ZeSelector*>(ElementSectionsFindChild(knob.page, id)), nullptr) << id;
    for (const char* id : {"centertext", "enabled", "enablemultiimage", "hascenterimage", "hasarc", "hasbackground",
                           "enablerotation", "uppercasename"})
        EXPECT_NE(dynamic_cast<ZeCheckBox*>(ElementSectionsFindChild(knob.page, id)), nullptr) << id;
    // These controls are checked for presence only, whatever their type, whereas the loops above
    // also require a knob, a selector or a check box.
    for (const char* id :
         {"Label", "Units", "valuealpha", "valuelightness", "labelchangecolortomain0", "unitschangecolortomain0"})
        EXPECT_NE(ElementSectionsFindChild(knob.page, id), nullptr) << id;
    // The binding shows its fraction as a percentage with one decimal, so a starting ratio of 0.5
    // reads "50.0%".
    EXPECT_EQ(BindingOf(knob, "selectorratio").GetText().ToUTF8(), "50.0%");

    // "Selector overlays image" starts ticked and is written while ticked: the style reads a missing
    // key as no overlay.
    auto root = SaveOf(knob, world);
    EXPECT_EQ(AttributesAmong(*root->FindSubItem(knob.key), {"selectoroverlay"}),
              std::vector<std::string>{"selectoroverlay=1"});
    // The opposite of the usual rule: the starting value is written and the other one is left out,
    // so switching the overlay off gives no key at all instead of a 0.
    knob.selectorOverlay = 0;
    root = SaveOf(knob, world);
    EXPECT_TRUE(AttributesAmong(*root->FindSubItem(knob.key), {"selectoroverlay"}).empty());
}

// The knob-frames mark: the "Normal" image of "image" and of "imagecenter" is a strip of positions,
// written in the knob-strip form; every other image of the knob stays a plain picture.
TEST(KnobPainterItem, TheNormalImageAndCentreImageAreWrittenAsKnobFrames)
{
    World world;
    auto& knob = Keep(world, new KnobPainterItem(ZeString("knob"), Label("Knob"), world.window, false));
    // Eight equal frames of 16 x 16 code best as frame deltas ("knobcompression" 1).
    ZeBitmap strip(16, 16 * 8);
    // The colour depends on y % 16 and x, so row 16 repeats row 0 and all eight frames are
    // identical. The product wraps at 32 bits and the shift clears its top byte, which the
    // constant then fills to make the pixel opaque.
    for (int32_t y = 0; y < strip.GetHeight(); ++y)
        for (int32_t x = 0; x < 16; ++x)
            strip.GetRow(y)[x] = 0xFF000000u | static_cast<uint32_t>(((y % 16) * 16 + x) * 2654435761u >> 8);
    // The size is that of the whole strip, 16 by 128, and not that of one frame.
    BackgroundImageInfo information;
    information.width = 16;
    information.height = 16 * 8;
    struct Case
    {
        ControlPainterSection* painter;
        int32_t state;
        const char* compression;
    };
    // The rows vary the painter and the state separately: state 2 of "image" shows that the mark
    // belongs to "Normal" alone, and the selector and the background show that not every "Normal"
    // painter has it.
    const Case cases[] = {{knob.image, 0, "1"},
                          {knob.centerImage, 0, "1"},
                          {knob.image, 2, "<none>"},
                          {knob.selector, 0, "<none>"},
                          {knob.backgroundImage, 0, "<none>"}};
    for (const Case& c : cases)
    {
        PainterSection& painter = c.painter->GetStatePainter(c.state);
        painter.imageOn = true;
        // The page has to be made first, as the image is handed over through the painter's image
        // editor on the next line.
        painter.EnsurePage();
        painter.imageEditor->SetImage(strip, information);
        // State 2 starts unticked and would not be written without this, leaving no image element
        // to check.
        c.painter->statePages[c.state]->SetCheckState(1);
    }
    // Saved once after all five images are in place, so the marked and unmarked images are checked
    // in the same tree.
    auto root = SaveOf(knob, world);
    ZeXMLElement* own = root->FindSubItem(knob.key);
    ASSERT_NE(own, nullptr);
    for (const Case& c : cases)
    {
        const PainterSection& painter = c.painter->GetStatePainter(c.state);
        SCOPED_TRACE(c.painter->key.ToUTF8() + "/" + painter.key.ToUTF8());
        // Checks the painter's mark as well as the stored attribute below, so a failure shows
        // whether the mark or the writing is at fault. The conversion to std::string makes this
        // compare text and not pointers.
        EXPECT_EQ(painter.knobFrames, std::string(c.compression) != "<none>");
        ZeXMLElement* set = own->FindSubItem(c.painter->key);
        // Each step passes a null on, so a missing set or state is reported by the ASSERT below
        // and is not dereferenced.
        ZeXMLElement* state = set ? set->FindSubItem(painter.key) : nullptr;
        ZeXMLElement* image = state ? state->FindSubItem(ZeString("image")) : nullptr;
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(editortest::Attribute(*image, "knobcompression"), c.compression);
    }
}
} // namespace

TEST(ZeValueBinding_Bool, TextFormDefaultAndStoredForm)
{
    uint8_t state = 0;
    // The binding works on the caller's byte, and its default is true. Creating it does not write
    // that default: the byte stays 0, so the binding starts away from its default.
    ZeValueBinding_Bool binding(&state, true);
    EXPECT_EQ(state, 0);
    EXPECT_FALSE(binding.IsDefault());
    EXPECT_EQ(binding.GetValueString().ToUTF8(), "0");
    struct Case
    {
        const char* text;
        bool value;
    };
    // The text is not read as a number: "yes" counts as on, and "07" as off although its value is
    // not zero.
    for (const Case& c : {Case{"1", true}, Case{"0", false}, Case{"yes", true}, Case{"", false}, Case{"07", false}})
    {
        SCOPED_TRACE(c.text);
        binding.SetText(ZeString::FromUTF8(c.text));
        EXPECT_EQ(binding.GetValue(), c.value);
    }
    // A third check state counts as on, and the binding says it rewrote the byte; a valid byte is
    // left unmarked.
    binding.changed = false;
    state = 1;
    binding.Validate();
    EXPECT_FALSE(binding.changed);
    state = 2;
    binding.Validate();
    EXPECT_EQ(state, 1);
    EXPECT_TRUE(binding.changed);
    binding.SetId(ZeString("flag"));
    ZeXMLElement element;
    ZeStoreContext save;
    // This flag sets the direction of Store. The load context further down leaves it out, and the
    // same call then reads from the element.
    save.flags = ZeStoreContext::kSaving;
    save.element = &element;
    binding.Store(save);
    // The byte is 1 after validation, which equals the default, so nothing is written. Once the
    // value is false it differs from the default and is stored as "0".
    EXPECT_EQ(element.GetAttributeCount(), 0);
    binding.SetValue(false);
    binding.Store(save);
    EXPECT_EQ(editortest::Attribute(element, "flag"), "0");
    ZeValueBinding_Bool own(false);
    own.SetId(ZeString("flag"));
    ZeStoreContext load;
    load.element = &element;
    // Set to true first, so that the false at the end can only have come from the stored "0". The
    // default of this binding is false as well and would hide a load that did nothing.
    own.SetValue(true);
    own.Store(load);
    EXPECT_FALSE(own.GetValue());
}
