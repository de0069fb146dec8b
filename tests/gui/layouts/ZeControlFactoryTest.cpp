// Layout files into control trees: the factory's words, the control properties and value types.
#include "gui/layouts/ZeControlFactory.h"

#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBindingEnum.h"
#include "bindings/ZeValueBindingSpecial.h"
#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "gui/ZeControl.h"
#include "gui/layouts/ZeLayout.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/gui/ZeGuiTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{
using guitest::HeadlessScope;

void Parse(ZeXMLElement& e, const char* text)
{
    ZeMemoryStream stream;
    stream.Write(text, static_cast<int64_t>(std::strlen(text)));
    stream.Seek(0, ZeSeekOrigin::Begin);
    e.LoadXML(stream);
}

ZeControl* Find(ZeControl& window, const char* id)
{
    for (ZeControl* c : window.children)
        if (c->id == ZeString::FromLatin1(id))
            return c;
    return nullptr;
}

const char* const kLayoutFile = "<window minclientsizex=\"120\" minclientsizey=\"60\" caption=\"Demo\" "
                                "captiontype=\"none\">"
                                "<top>"
                                "<control id=\"a\" minclientsizex=\"40\" minclientsizey=\"10\"/>"
                                "<Control id=\"b\" minclientsizex=\"25\" minclientsizey=\"12\"/>"
                                "</top>"
                                "<value type=\"int\"/>"
                                "<nosuchword id=\"skipped\"/>"
                                "<display id=\"panel\" clientlayout=\"1\"/>"
                                "</window>";
} // namespace

TEST(ZeControlFactory, WordsMatchWithoutCaseAndUnknownWordsAreAbsent)
{
    ZeControlFactory& f = ZeControlFactory::Get();
    for (const char* word : {"grid", "TOP", "left", "right", "bottom", "corner", "Vertical", "horizontal", "overlay",
                             "occupyborder", "control", "display", "editor"})
        EXPECT_NE(f.FindElementCreator(ZeString::FromLatin1(word)), nullptr) << word;
    EXPECT_EQ(f.FindElementCreator(ZeString("value")), nullptr);
    for (const char* word :
         {"int",          "int32",         "int16",    "int64",   "float",   "double",          "stepdouble",
          "percents",     "panorama",      "pitch",    "timems",  "volume",  "frequencylinear", "frequency",
          "frequencylog", "checkboxstate", "Language", "country", "stdicon", "controltype"})
        EXPECT_NE(f.FindValueTypeCreator(ZeString::FromLatin1(word)), nullptr) << word;
    EXPECT_EQ(f.FindValueTypeCreator(ZeString("nosuchtype")), nullptr);
    EXPECT_EQ(f.GetValueTypeCount(), 15 + 14);
}

TEST(ZeControlFactory, ALayoutFileBuildsTheTreeWithItsRectanglesInEveryStoredForm)
{
    HeadlessScope scope;
    ZeXMLElement xml;
    Parse(xml, kLayoutFile);
    ZeXMLElement stored; // the packed form of the same file
    stored.LoadFromString(xml.SaveToString());

    for (ZeXMLElement* file : {&xml, &stored})
    {
        ZeControl window(&scope.root, ZeString("W"));
        window.LoadProperties(*file);
        ASSERT_EQ(window.children.Count(), 3);
        ASSERT_EQ(window.layouts.Count(), 1);
        ZeControl* a = Find(window, "a");
        ZeControl* b = Find(window, "b");
        ZeControl* panel = Find(window, "panel");
        ASSERT_TRUE(a && b && panel);
        EXPECT_EQ(window.layouts[0]->controls.Count(), 2);
        EXPECT_EQ(window.overlayControl, panel);
        EXPECT_EQ(panel->controlType, 5);
        EXPECT_EQ(window.GetCaption(), ZeString("Demo"));

        window.LayoutWindow();
        EXPECT_EQ(window.size, (ZeSize{120, 60}));
        // The top strip shares the width by the equal ratios and takes the taller minimal height;
        // the client control fills what is left below it.
        EXPECT_EQ(a->position, (ZePoint{0, 0}));
        EXPECT_EQ(a->size, (ZeSize{60, 12}));
        EXPECT_EQ(b->position, (ZePoint{60, 0}));
        EXPECT_EQ(b->size, (ZeSize{60, 12}));
        EXPECT_EQ(panel->position, (ZePoint{0, 12}));
        EXPECT_EQ(panel->size, (ZeSize{120, 48}));
    }
}

TEST(ZeControlFactory, ControlPropertiesFromAttributes)
{
    HeadlessScope scope;
    struct Case
    {
        const char* name;
        const char* element;
        int32_t controlType;
        int32_t placement;
        int32_t font;
    } cases[] = {
        {"no attributes", "<control/>", 4, 1, 0},
        {"knob in any case", "<control controltype=\"Knob\"/>", 14, 1, 0},
        {"empty control type", "<control controltype=\"\"/>", 2, 1, 0},
        {"unknown control type", "<control controltype=\"widget\"/>", 2, 1, 0},
        {"place-holder placement", "<control layoutplacement=\"xxx\"/>", 4, 7, 0},
        {"unknown placement", "<control layoutplacement=\"top\"/>", 4, 0, 0},
        {"left,bottom", "<control layoutplacement=\"LEFT,BOTTOM\"/>", 4, 9, 0},
        {"font", "<control font=\"LARGE4\"/>", 4, 1, 7},
        {"unknown font", "<control font=\"huge\"/>", 4, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeControl window(&scope.root, ZeString("W"));
        ZeXMLElement e;
        Parse(e, c.element);
        window.LoadProperties(e);
        EXPECT_EQ(window.controlType, c.controlType);
        EXPECT_EQ(window.layoutPlacement, c.placement);
        EXPECT_EQ(window.fontIndex, c.font);
        EXPECT_EQ(window.id, ZeString("W"));
    }

    ZeControl w(&scope.root, ZeString("W"));
    w.captionButtonSet = 0;
    ZeXMLElement e;
    Parse(e, "<control id=\"x\" posx=\"3\" posy=\"4\" sizex=\"50\" sizey=\"60\" colorize=\"FF0000\" "
             "layoutratiox=\"7\" layoutborderx=\"2\" tabstop=\"0\" caption=\"Hi\" captiontype=\"tiny\" "
             "collapsable=\"1\" autosavestate=\"0\" movetoscreencenter=\"0\"/>");
    w.LoadProperties(e);
    EXPECT_EQ(w.id, ZeString("x"));
    EXPECT_EQ(w.position, (ZePoint{3, 4}));
    EXPECT_EQ(w.size, (ZeSize{50, 60}));
    EXPECT_EQ(w.colorize, ZeColor::FromRGBA(255, 0, 0, 255));
    EXPECT_EQ(w.layoutRatio.x, 7);
    EXPECT_EQ(w.layoutBorder.x, 2);
    EXPECT_FALSE(w.flags.tabStop);
    EXPECT_EQ(w.GetCaption(), ZeString("Hi"));
    EXPECT_TRUE(w.flags.collapsable);
    EXPECT_FALSE(w.flags.autoSaveState);
    EXPECT_FALSE(w.flags.moveToScreenCenter);
    EXPECT_NE(w.captionButtonSet & 8, 0); // "showhelp" absent sets the Help bit

    ZeXMLElement half;
    Parse(half, "<control colorize=\"FF000080\"/>");
    w.LoadProperties(half);
    EXPECT_EQ(w.colorize, ZeColor::FromRGBA(255, 0, 0, 128));

    // Lengths past the range of layout lengths (a damaged file) are held at its ends, so that the
    // sums made of them stay inside 32 bits.
    ZeXMLElement huge;
    Parse(huge, "<control posx=\"-99999999999\" posy=\"2147483647\" sizex=\"1000001\" sizey=\"-5\" "
                "minclientsizex=\"169999999999999990\" minclientsizey=\"-2147483648\" layoutborderx=\"3000000\" "
                "layoutbordery=\"999999\"/>");
    w.LoadProperties(huge);
    EXPECT_EQ(w.position, (ZePoint{-1000000, 1000000}));
    EXPECT_EQ(w.size, (ZeSize{1000000, -5}));
    EXPECT_EQ(w.minimalClientSize, (ZeSize{1000000, -1000000}));
    EXPECT_EQ(w.layoutBorder, (ZePoint{1000000, 999999}));
}

TEST(ZeControlFactory, TheLastClientLayoutChildBecomesTheOverlayControl)
{
    HeadlessScope scope;
    ZeControl window(&scope.root, ZeString("W"));
    ZeXMLElement e;
    Parse(e, "<window><control id=\"one\" clientlayout=\"1\"/><control id=\"two\" clientlayout=\"1\"/></window>");
    window.LoadProperties(e);
    ZeControl* one = Find(window, "one");
    ZeControl* two = Find(window, "two");
    EXPECT_EQ(window.overlayControl, two);
    EXPECT_FALSE(one->flags.layoutManaged);
    EXPECT_TRUE(two->flags.layoutManaged);
}

TEST(ZeControlFactory, ValueTypesFromElements)
{
    struct Case
    {
        const char* name;
        const char* element;
        double position; // GetNormalized after creation
        const char* text;
    } cases[] = {
        {"volume", "<value type=\"volume\" value=\"0.5\"/>", 0.5, nullptr},
        {"percents", "<value type=\"Percents\" value=\"0.25\"/>", 0.25, "25.0%"},
        {"panorama", "<value type=\"panorama\"/>", 0.5, "center"},
        {"pitch", "<value type=\"pitch\"/>", 0.5, "0"},
        {"language", "<value type=\"language\"/>", 31.0 / 141.0, "English"},
        {"checkbox", "<value type=\"checkboxstate\" value=\"GRAYED\"/>", 1.0, "grayed"},
        {"int with a format", "<value type=\"int\" max=\"10\" value=\"4\" format=\"{0} x\"/>", 0.4, "4 x"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement e;
        Parse(e, c.element);
        std::unique_ptr<ZeValueBinding> b = ZeControl::CreateValueBinding(e);
        ASSERT_NE(b, nullptr);
        EXPECT_NEAR(b->GetNormalized(), c.position, 1e-12);
        if (c.text != nullptr)
        {
            EXPECT_EQ(b->GetText(), ZeString::FromLatin1(c.text));
        }
    }

    ZeXMLElement freq;
    Parse(freq, "<value type=\"frequency\"/>");
    auto log = ZeControl::CreateValueBinding(freq);
    auto* f = dynamic_cast<ZeValueBindingFrequencyLog*>(log.get());
    ASSERT_NE(f, nullptr);
    EXPECT_DOUBLE_EQ(f->GetValue(), 20.0);
    EXPECT_DOUBLE_EQ(f->GetDefault(), 0.0);
    EXPECT_NEAR(f->NormalizedToValue(0.5), 632.4555, 1e-3);
    f->SetValue(1000.0);
    f->ResetToDefault();
    EXPECT_DOUBLE_EQ(f->GetValue(), 20.0);

    ZeXMLElement linear;
    Parse(linear, "<value type=\"frequencylinear\"/>");
    auto lin = ZeControl::CreateValueBinding(linear);
    auto* l = dynamic_cast<ZeValueBindingFrequency*>(lin.get());
    ASSERT_NE(l, nullptr);
    EXPECT_DOUBLE_EQ(l->GetValue(), 1000.0);
    EXPECT_NEAR(l->GetFineStep(), 4.995, 1e-12);
    EXPECT_NEAR(l->GetCoarseStep(), 49.95, 1e-12);

    ZeXMLElement wide;
    Parse(wide, "<value type=\"int\" min=\"0\" max=\"1000\"/>");
    auto i = ZeControl::CreateValueBinding(wide);
    EXPECT_TRUE(i->IsDiscrete());
    auto* ib = dynamic_cast<ZeValueBindingInt*>(i.get());
    EXPECT_EQ(ib->GetFineStep(), 1);
    EXPECT_EQ(ib->GetCoarseStep(), 10);

    ZeXMLElement step;
    Parse(step, "<value type=\"stepdouble\" step=\"0.25\" value=\"0.3\"/>");
    auto s = ZeControl::CreateValueBinding(step);
    s->Validate();
    EXPECT_DOUBLE_EQ(dynamic_cast<ZeValueBindingStepDouble*>(s.get())->GetValue(), 0.25);
}

TEST(ZeControlFactory, BadValueElementsGiveTheElementsOwnErrorOrNothing)
{
    ZeXMLElement untyped;
    Parse(untyped, "<value value=\"1\"/>");
    try
    {
        ZeControl::CreateValueBinding(untyped);
        FAIL() << "no error for a value without a type";
    }
    catch (const ZeException& error)
    {
        EXPECT_EQ(error.GetMessage(), ZeString("Could not find required attribute (type)."));
    }
    ZeXMLElement unknown;
    Parse(unknown, "<value type=\"quaternion\"/>");
    EXPECT_EQ(ZeControl::CreateValueBinding(unknown), nullptr);
}

// Layout ratios past the range of layout lengths (a damaged file) are held at its end, so that the
// weight total of a strip stays inside 32 bits: equal huge ratios still share the space equally.
TEST(ZeControlFactory, HugeLayoutRatiosStillShareTheStripByTheirWeights)
{
    HeadlessScope scope;
    for (const char* word : {"horizontal", "top"})
    {
        SCOPED_TRACE(word);
        const std::string strip(word);
        const std::string cell = "<control layoutratiox=\"2147483647\" minclientsizex=\"10\" minclientsizey=\"10\" ";
        const std::string text = "<window minclientsizex=\"300\" minclientsizey=\"20\"><" + strip + ">" + cell +
                                 "id=\"a\"/>" + cell + "id=\"b\"/>" + cell + "id=\"c\"/></" + strip + "></window>";
        ZeXMLElement e;
        Parse(e, text.c_str());
        ZeControl window(&scope.root, ZeString("W"));
        window.LoadProperties(e);
        EXPECT_EQ(Find(window, "a")->layoutRatio.x, 1000000);
        window.LayoutWindow();
        int32_t x = 0;
        for (const char* id : {"a", "b", "c"})
        {
            SCOPED_TRACE(id);
            const ZeControl* c = Find(window, id);
            EXPECT_EQ(c->position.x, x);
            EXPECT_EQ(c->size.width, 100);
            x += 100;
        }
    }
}
