// Tests of statics, labels, colour boxes, rules and panels: the layout words, sizing from the content,
// the flat looks (the background fill and the drawer's clip), and a window of them painted with the
// built-in style.
#include "controls/ZeStatic.h"

#include "ZeControlsTestSupport.h"
#include "controls/ZeButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/panels/ZePanel.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControlMessage.h"
#include "gui/ZeStyledControlDrawer.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "gui/windowing/ZeWindows.h"
#include "tests/support/ZeTestWindows.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <utility>

namespace
{
using controlstest::StyledScope;

TEST(ZeStatic, LayoutWordsBuildTheirControls)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    ZeXMLElement layout;
    controlstest::Parse(layout, "<window><top>"
                                "<static id=\"s\" text=\"Hello\"/><multilinestatic id=\"m\" text=\"Two lines\"/>"
                                "<label id=\"l\" text=\"Name\"/><panel id=\"p\" caption=\"Frame\"/>"
                                "<container id=\"c\"/><button id=\"b\" text=\"Go\"/></top></window>");
    window->LoadProperties(layout);
    ASSERT_EQ(window->layouts.Count(), 1);
    EXPECT_EQ(window->layouts[0]->controls.Count(), 6);

    auto* s = dynamic_cast<ZeStatic*>(window->FindControl(ZeString("s")));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->controlType, 7);
    EXPECT_EQ(s->contentAlpha, 180);
    EXPECT_EQ(s->layoutRatio.x, 0);
    EXPECT_FALSE(s->flags.tabStop);
    EXPECT_EQ(s->GetContentHandle()->GetText(), ZeString("Hello"));
    EXPECT_EQ(s->GetContentHandle()->Get()->textFlags, 24);

    auto* m = dynamic_cast<ZeStatic*>(window->FindControl(ZeString("m")));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->layoutRatio, (ZePoint{100, 100}));
    EXPECT_EQ(m->GetContentHandle()->Get()->textFlags, 8);

    auto* l = dynamic_cast<ZeLabel*>(window->FindControl(ZeString("l")));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->layoutRatio, (ZePoint{0, 0}));
    EXPECT_EQ(l->layoutPlacement, 1);

    auto* p = dynamic_cast<ZePanel*>(window->FindControl(ZeString("p")));
    auto* c = dynamic_cast<ZePanel*>(window->FindControl(ZeString("c")));
    ASSERT_TRUE(p && c);
    EXPECT_EQ(p->controlType, 3);
    // Every panel is passive: the cursor over it is its parent's.
    EXPECT_TRUE(p->flags.transparent);
    EXPECT_EQ(c->controlType, 0);
    EXPECT_TRUE(c->flags.transparent);
    // Showing the frame of a container keeps it transparent to the mouse.
    c->SetCaptionVisible(true);
    EXPECT_EQ(c->controlType, 3);
    EXPECT_TRUE(c->flags.transparent);

    auto* b = dynamic_cast<ZeButton*>(window->FindControl(ZeString("b")));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->controlType, 8);
    EXPECT_EQ(b->GetContentHandle()->Get()->alignment, 0);
}

TEST(ZeStatic, SizeComesFromTheContentOnlyWhereAsked)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    scope.system.CreateNativeWindow(window.get());
    auto* s = new ZeStatic(window.get(), ZeString("s"), ZeContentPtr(ZeString("Some text"), 24));
    const ZeSize both = s->GetContentMinimalSize(ZeSize{});
    EXPECT_GT(both.width, 20);
    EXPECT_GT(both.height, 5);
    s->sizeFromContent = 0;
    EXPECT_EQ(s->GetContentMinimalSize(ZeSize{}), (ZeSize{0, 0}));
    s->sizeFromContent = 2;
    EXPECT_EQ(s->GetContentMinimalSize(ZeSize{}), (ZeSize{0, both.height}));

    // A label is wider by the style's label spacing, not higher.
    auto* l = new ZeLabel(window.get(), ZeString("l"), ZeContentPtr(ZeString("Some text"), 24), false);
    const ZeSize labelSize = l->GetContentMinimalSize(ZeSize{});
    EXPECT_EQ(labelSize.width, both.width + scope.style->GetStyleValue(7));
    EXPECT_EQ(labelSize.height, both.height);

    // An empty colour box asks for one pixel, so the layout decides its size.
    auto* box = new ZeColorBox(window.get(), ZeString("box"));
    EXPECT_EQ(box->GetContentMinimalSize(ZeSize{}), (ZeSize{1, 1}));
}

using controlstest::PaintAlone;

TEST(ZeStatic, FlatLooksFollowTheirSettings)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    const ZeColor grey = ZeColor::FromRGBA(100, 100, 100, 255);

    // A colour box with an explicit colour fills inside its inset.
    auto* box = new ZeColorBox(window.get(), ZeString("box"));
    box->color = ZeColor::FromRGBA(0, 0, 255, 255);
    box->inset = 2;
    ZeBitmap b = PaintAlone(*box, ZeSize{8, 6}, grey);
    EXPECT_EQ(b.GetPixel(0, 0), grey);
    EXPECT_EQ(b.GetPixel(1, 3), grey);
    EXPECT_GT(b.GetPixel(3, 3).b, grey.b);
    EXPECT_LT(b.GetPixel(3, 3).r, grey.r);

    // A rule whose title is wider than the control draws no rule at all and does not paint
    // outside itself.
    auto* rule = new ZeColoredStatic(window.get(), ZeString("rule"),
                                     ZeContentPtr(ZeString("A title far wider than the rule"), 24));
    rule->color = ZeColor::FromRGBA(255, 0, 0, 255);
    EXPECT_NO_THROW(PaintAlone(*rule, ZeSize{20, 10}, grey));
    auto* plain = new ZeColoredStatic(window.get(), ZeString("plain"), ZeContentPtr());
    plain->color = ZeColor::FromRGBA(255, 0, 0, 255);
    ZeBitmap r = PaintAlone(*plain, ZeSize{20, 9}, grey);
    EXPECT_EQ(r.GetPixel(0, 0), grey);

    // A framed panel in toggle mode switches on the first press and off on the second.
    auto* framed = new ZeFramedPanel(window.get(), ZeString("f"), false);
    framed->toggleMode = true;
    ZeControlMessage press;
    press.code = ZeControlMessage::LeftDown;
    framed->OnMessage(press);
    EXPECT_TRUE(framed->selected);
    EXPECT_EQ(framed->fillAlpha, 55);
    EXPECT_EQ(framed->fillColorIndex, 3);
    framed->OnMessage(press);
    EXPECT_FALSE(framed->selected);
    EXPECT_EQ(framed->fillAlpha, 16);
    EXPECT_EQ(framed->fillColorIndex, 1);
    EXPECT_EQ(framed->borderAlpha, 0);
}

TEST(ZeStatic, ARuleBesideATitleFollowsTheFontsVerticalShift)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    const ZeColor grey = ZeColor::FromRGBA(100, 100, 100, 255);
    auto* rule = new ZeColoredStatic(window.get(), ZeString("rule"), ZeContentPtr(ZeString("Title"), 24));
    rule->color = ZeColor::FromRGBA(255, 0, 0, 255);
    // The first row of the rule at the left end, where no title text lies.
    auto ruleTop = [&]()
    {
        const ZeBitmap b = PaintAlone(*rule, ZeSize{160, 24}, grey);
        for (int32_t y = 0; y < b.GetHeight(); ++y)
            if (b.GetPixel(2, y) != grey)
                return y;
        return -1;
    };
    const int32_t level = ruleTop();
    ASSERT_GE(level, 0);
    for (int32_t i = 0; i < 8; ++i)
        scope.style->GetFont(i, nullptr)->SetVerticalShift(3);
    EXPECT_EQ(ruleTop(), level + 3);
    // Without a title the rule stays centred whatever the font.
    auto* plain = new ZeColoredStatic(window.get(), ZeString("plain"), ZeContentPtr());
    plain->color = rule->color;
    const ZeBitmap b = PaintAlone(*plain, ZeSize{160, 24}, grey);
    EXPECT_NE(b.GetPixel(2, (0 + 23 - 1) / 2), grey);
}

ZeControl* g_staticHelpMenuFor = nullptr;

// Sends a right release to the control with the help menu caught; the answer, and whether the menu
// opened for the control.
std::pair<int32_t, bool> RightReleaseOpensHelp(ZeControl& control)
{
    auto* previous = ZeWindows::s_showHelpMenu;
    ZeWindows::s_showHelpMenu = [](ZeControl* shown) { g_staticHelpMenuFor = shown; };
    ZeControlMessage right;
    right.code = ZeControlMessage::RightUp;
    const int32_t handled = control.OnMessage(right);
    ZeWindows::s_showHelpMenu = previous;
    const bool opened = g_staticHelpMenuFor == &control;
    g_staticHelpMenuFor = nullptr;
    return {handled, opened};
}

TEST(ZeStatic, AFramedPanelLeavesOtherMessagesToTheControlBase)
{
    // Only a left press is the panel's own; a right click on a panel with help opens its help menu.
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    auto* framed = new ZeFramedPanel(window.get(), ZeString("f"), true);
    framed->SetHelp(ZeString("Groups the filter settings."));
    EXPECT_EQ(RightReleaseOpensHelp(*framed), std::make_pair(1, true));
    EXPECT_FALSE(framed->selected);
}

TEST(ZeStatic, AFramedPanelLeavesItsCursorToItsParentWithOrWithoutHelp)
{
    // Only a panel without the Help button uses its parent's help; both leave the pointer's
    // answer to the parent, here a caption area.
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    auto* holder = new ZePanel(window.get(), ZeString("holder"), true);
    holder->flags.captionArea = true;
    for (const bool withHelp : {false, true})
    {
        SCOPED_TRACE(withHelp);
        auto* framed = new ZeFramedPanel(holder, ZeString("f"), withHelp);
        EXPECT_EQ(framed->GetHitTestCode(ZePoint{1, 1}, nullptr), 4);
        EXPECT_EQ(framed->flags.useParentHelp, !withHelp);
    }
}

// A gradient display keeps only the left press for itself (and passes it on); a right click on one
// with help opens its help menu, and its pointer answer outside the clickable state is the control
// base's, as is a plain colour box's.
TEST(ZeStatic, GradientsAndColourBoxesLeaveTheRestToTheControlBase)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    auto* gradient = new ZeGradientDisplay(window.get(), ZeString("g"), ZeContentPtr());
    gradient->SetHelp(ZeString("Shows the level range."));
    EXPECT_EQ(RightReleaseOpensHelp(*gradient), std::make_pair(1, true));
    ZeControlMessage left;
    left.code = ZeControlMessage::LeftDown;
    EXPECT_EQ(gradient->OnMessage(left), 0);

    // In a caption area the control base answers the caption's code.
    auto* box = new ZeColorBox(window.get(), ZeString("box"));
    gradient->flags.captionArea = true;
    box->flags.captionArea = true;
    struct Case
    {
        const char* name;
        ZeControl* control;
        int32_t expected;
    };
    const Case cases[] = {{"passive gradient", gradient, 4}, {"plain box", box, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.control->GetHitTestCode(ZePoint{1, 1}, nullptr), c.expected);
    }
}

TEST(ZeStatic, AWindowOfStandardControlsPaintsWithTheBuiltInStyle)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    ZeXMLElement layout;
    controlstest::Parse(
        layout, "<window caption=\"Controls\" captiontype=\"normal\" minclientsizex=\"260\"><top>"
                "<panel id=\"p\" caption=\"Panel\" captiontype=\"small\" layoutborderx=\"6\" layoutbordery=\"6\">"
                "<vertical><static text=\"A static text\"/><label text=\"A label\"/></vertical></panel>"
                "<container><horizontal><button id=\"a\" text=\"Button\"/>"
                "<button id=\"b\" text=\"Switched\" switchable=\"1\" switched=\"1\"/></horizontal></container>"
                "</top></window>");
    window->LoadProperties(layout);
    scope.system.CreateNativeWindow(window.get());
    ZeTestShowWindow(scope.system, *window);
    scope.system.Frame(window.get());
    ZeBitmap* shot = scope.system.GetBackBuffer(window.get());
    ASSERT_NE(shot, nullptr);
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("controls-window.png")));
    // The style painted the window: its pixels are not all the back buffer's black.
    int32_t black = 0;
    for (int32_t y = 0; y < shot->GetHeight(); ++y)
        for (int32_t x = 0; x < shot->GetWidth(); ++x)
            black += shot->GetPixel(x, y).r == 0 && shot->GetPixel(x, y).g == 0 && shot->GetPixel(x, y).b == 0;
    EXPECT_LT(black, shot->GetWidth() * shot->GetHeight() / 4);
    // The switched button looks pressed, the other does not.
    auto* a = dynamic_cast<ZeButton*>(window->FindControl(ZeString("a")));
    auto* b = dynamic_cast<ZeButton*>(window->FindControl(ZeString("b")));
    EXPECT_EQ(a->GetPaintState() & 8, 0);
    EXPECT_NE(b->GetPaintState() & 8, 0);
}
} // namespace

namespace
{
TEST(ZeStatic, VerticalTextShowsAtTheNextMeasurementTurnedAQuarter)
{
    controlstest::StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    scope.system.CreateNativeWindow(window.get());
    auto* s = new ZeStatic(window.get(), ZeString("s"), ZeContentPtr(ZeString("Wide text"), 24));
    const ZeSize flat = s->GetContentMinimalSize(ZeSize{});
    s->SetVerticalText(ZeString("Wide text"), true);
    // Nothing changes until the next measurement renders the mask and shows it.
    EXPECT_EQ(s->GetContentHandle()->GetText(), ZeString("Wide text"));
    const ZeSize turned = s->GetContentMinimalSize(ZeSize{});
    EXPECT_GT(turned.height, turned.width);
    EXPECT_GT(turned.height, flat.height);
    EXPECT_TRUE(s->GetContentHandle()->GetText().IsEmpty());
    // A later content replaces the mask until a style change renders the text again.
    s->SetContent(ZeContentPtr(ZeString("Flat"), 24));
    EXPECT_EQ(s->GetContentHandle()->GetText(), ZeString("Flat"));
    EXPECT_EQ(s->GetContentMinimalSize(ZeSize{}).height, flat.height);
    s->ReleaseStyleResources();
    EXPECT_GT(s->GetContentMinimalSize(ZeSize{}).height, flat.height);
}
} // namespace

// A control added with a label: the parent's last layout (a new two-column grid when it has none)
// takes the label "<id>Label" and then the control, on one row; the control stretches, the label not.
TEST(ZeStatic, AddWithLabelPutsALabelAndTheControlOnOneRow)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    auto* gain = new ZeButton(window.get(), ZeString("Gain"), ZeContentPtr(ZeString("0 dB"), 24));
    gain->layoutRatio = {0, 0};
    ZeControl* label = ZeControlBuilder::AddWithLabel(window.get(), ZeContentPtr(ZeString("Gain:"), 24), gain);
    auto* gainLabel = dynamic_cast<ZeLabel*>(label);
    ASSERT_NE(gainLabel, nullptr);
    EXPECT_EQ(gainLabel->id, ZeString("GainLabel"));
    EXPECT_EQ(gainLabel->parent, window.get());
    EXPECT_EQ(gainLabel->GetContentHandle()->GetText(), ZeString("Gain:"));
    EXPECT_EQ(gainLabel->layoutRatio.x, 0);
    EXPECT_EQ(gainLabel->layoutRatio.y, 0);
    EXPECT_EQ(gain->layoutRatio.x, 100);
    EXPECT_EQ(gain->label, label);

    ASSERT_EQ(window->layouts.Count(), 1);
    auto* grid = dynamic_cast<ZeLayoutGrid*>(window->layouts[0]);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetColumns(), 2);
    EXPECT_EQ(grid->GetCell(0, 0), label);
    EXPECT_EQ(grid->GetCell(1, 0), gain);

    // A second pair goes to the same grid, on the next row.
    auto* mix = new ZeButton(window.get(), ZeString("Mix"), ZeContentPtr(ZeString("50 %"), 24));
    ZeControl* mixLabel = ZeControlBuilder::AddWithLabel(window.get(), ZeContentPtr(ZeString("Mix:"), 24), mix);
    ASSERT_EQ(window->layouts.Count(), 1);
    EXPECT_EQ(mixLabel->id, ZeString("MixLabel"));
    EXPECT_EQ(grid->GetCell(0, 1), mixLabel);
    EXPECT_EQ(grid->GetCell(1, 1), mix);

    // A parent with a layout of its own keeps it: the pair joins that layout.
    auto* panel = new ZePanel(window.get(), ZeString("P"), false);
    auto* side = new ZeSideLayout(panel, 2);
    auto* name = new ZeButton(panel, ZeString("Name"), ZeContentPtr(ZeString("x"), 24));
    ZeControl* nameLabel = ZeControlBuilder::AddWithLabel(panel, ZeContentPtr(ZeString("Name:"), 24), name);
    ASSERT_EQ(panel->layouts.Count(), 1);
    ASSERT_EQ(side->controls.Count(), 2);
    EXPECT_EQ(side->controls[0], nameLabel);
    EXPECT_EQ(side->controls[1], name);

    // Deleting the label leaves no dangling link behind.
    delete label;
    EXPECT_EQ(gain->label, nullptr);
}

// A panel without caption does not catch the pointer (its children still do); a panel with one, and
// the splitter built on a caption-less panel, do.
TEST(ZeStatic, OnlyAPanelWithoutCaptionLetsThePointerThrough)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    auto* framed = new ZePanel(window.get(), ZeString("Framed"), true);
    auto* plain = new ZePanel(window.get(), ZeString("Plain"), false);
    EXPECT_FALSE(framed->flags.mouseTransparent);
    EXPECT_TRUE(plain->flags.mouseTransparent);
    plain->SetCaptionVisible(true);
    EXPECT_EQ(plain->controlType, 3);
    EXPECT_TRUE(plain->flags.mouseTransparent);
    ZeXMLElement layout;
    controlstest::Parse(layout, "<window><top><container id=\"c\"/><panel id=\"p\"/></top></window>");
    window->LoadProperties(layout);
    EXPECT_TRUE(window->FindControl(ZeString("c"))->flags.mouseTransparent);
    EXPECT_FALSE(window->FindControl(ZeString("p"))->flags.mouseTransparent);
}

TEST(ZeStatic, AWhiteBorderedContentIsTheControlsOwnCopy)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("WhiteBordered");
    const ZeContentPtr shared(ZeString("Shared"), 24);
    auto* s = new ZeStatic(window.get(), ZeString("s"), shared);
    ASSERT_EQ(s->GetContentHandle()->Get(), shared.Get());
    s->SetWhiteBorderedContent();
    const ZeContent* own = s->GetContentHandle()->Get();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared.Get()) << "a shared content is copied first";
    EXPECT_EQ(shared.Get()->textColorIndex, 0) << "the shared one keeps its colour";
    EXPECT_EQ(own->text, ZeString("Shared"));
    EXPECT_EQ(own->textColorIndex, -1);
    EXPECT_EQ(own->textColor, ZeColor::FromRGBA(255, 255, 255, 255));
    EXPECT_EQ(own->borderX, 5);
    EXPECT_EQ(own->borderY, 5);
    // A control without content gets an empty one.
    auto* empty = new ZeStatic(window.get(), ZeString("e"), ZeContentPtr());
    empty->SetWhiteBorderedContent();
    ASSERT_NE(empty->GetContentHandle()->Get(), nullptr);
    EXPECT_EQ(empty->GetContentHandle()->Get()->borderX, 5);
}

// A flat static (type 1) paints only its content unless its background-fill flag is set; then the
// whole control is filled with its colour made contrasting (its brightest component 255, or black
// or white). A drawer whose clip does not meet the control gets nothing painted and keeps its clip.
TEST(ZeStatic, AFlatStaticFillsOnlyWhenAskedAndPaintsNothingOutsideTheClip)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    const ZeColor grey = ZeColor::FromRGBA(100, 100, 100, 255);
    auto* flat = new ZeStatic(window.get(), ZeString("flat"), ZeContentPtr());
    flat->SetButtonLook(false);
    ASSERT_EQ(flat->controlType, 1);

    ZeBitmap plain = controlstest::PaintAlone(*flat, ZeSize{12, 8}, grey);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 12; ++x)
            ASSERT_EQ(plain.GetPixel(x, y), grey) << x << "," << y;

    flat->flags.fillBackground = true;
    ZeBitmap filled = controlstest::PaintAlone(*flat, ZeSize{12, 8}, grey);
    const ZeColor fill = filled.GetPixel(0, 0);
    EXPECT_NE(fill, grey);
    const int32_t brightest = std::max({fill.r, fill.g, fill.b});
    EXPECT_TRUE(brightest == 255 || brightest == 0) << "not a contrasting colour";
    EXPECT_EQ(filled.GetPixel(11, 7), fill) << "the whole control is filled";

    // A caption painted through a drawer clipped away from the control.
    auto* caption = new ZeStatic(window.get(), ZeString("caption"), ZeContentPtr(ZeString("Text"), 24));
    caption->size = ZeSize{40, 16};
    caption->clipRect = ZeRect{0, 0, 39, 15};
    ZeBitmap target(80, 40);
    target.Fill(grey);
    ZeStyledControlDrawer drawer(caption, caption->GetPaintState());
    drawer.SetTarget(&target);
    const ZeRect away{50, 20, 79, 39};
    drawer.SetClipRect(away);
    caption->PaintContents(drawer);
    EXPECT_EQ(drawer.GetClipRect(), away);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 80; ++x)
            ASSERT_EQ(target.GetPixel(x, y), grey) << x << "," << y;
}
