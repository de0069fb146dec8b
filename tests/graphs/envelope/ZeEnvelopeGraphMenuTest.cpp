// Tests of the envelope graph menu: its panels by selection, the point properties and actions, the
// grid divisions, the curvature icons, CSV export and import and the expression evaluator.
#include "graphs/envelope/ZeEnvelopeGraphMenu.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/edit/ZeEdit.h"
#include "controls/menus/ZeMenu.h"
#include "controls/values/ZeSelector.h"
#include "core/ZeException.h"
#include "core/numeric/ZeGlobalRandom.h"
#include "core/threads/ZeLock.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "graphs/ZeEnvelopeCurve.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/envelope/ZeGraphExpressionDialog.h"
#include "gui/ZeCaptionButton.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/support/ZeRefusedFileSupport.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
using controlstest::StyledScope;

// A lock that always reports failure to be taken, so a writer that checks the result has to give
// up its change. Unlock has nothing to release. PropertyHandlersWriteEverySelectedPoint puts it
// into the envelope.
class EnvelopeGraphMenuRefusingLock final : public ZeLock
{
public:
    bool Lock(bool, int32_t, bool) override { return false; }
    void Unlock(int32_t) override {}
};

// Holds what a menu needs to open: window, editor, curve and selection. Members are destroyed in
// reverse order, so without the destructor's own steps the curve would go while the editor in the
// window still lists it.
struct MenuFixture
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Host");
    // A plain pointer that the fixture never deletes: the editor is created as a child of the
    // window.
    ZeGraphEditor* editor = nullptr;
    ZeEnvelopeCurve curve;
    // Points into the envelope's own points, so the entries go stale once SetPoints deletes them.
    // The menu receives the address of this array, which is why it is declared before the menu and
    // outlives it.
    ZeArray<ZeEnvelopePoint*> selection;
    std::unique_ptr<ZeEnvelopeGraphMenu> menu;

    MenuFixture()
    {
        editor = new ZeGraphEditor(window.get(), ZeString("Editor"));
        window->SetOverlayControl(editor);
        editor->AddGraph(&curve, true);
    }
    ~MenuFixture()
    {
        // The menu goes first because it was built on the editor, the curve and the selection. The
        // curve is then taken out of the editor while both still exist.
        menu.reset();
        curve.envelope->events[1].ClearPending();
        editor->RemoveAllGraphs(true, false);
    }
    ZeEnvelope& Envelope() { return *curve.envelope; }
    void SetPoints(std::vector<std::pair<double, double>> points, bool fixedEnds)
    {
        // This invalidates the pointers a former Open left in the selection, so Open has to follow
        // before a menu is used again.
        Envelope().DeleteAllPoints();
        for (const auto& [x, y] : points)
            Envelope().AddPoint(ZeEnvelopePoint(x, y, 0));
        if (fixedEnds)
        {
            // The first and last point by index get the flag, so a list of at least one point is
            // needed; with a single point both lines mark the same one.
            Envelope().GetPoint(0).flags |= ZeEnvelopePoint::fixed;
            Envelope().GetPoint(Envelope().GetPointCount() - 1).flags |= ZeEnvelopePoint::fixed;
        }
    }
    /// Builds the menu on the points at the indexes (all when empty).
    ZeEnvelopeGraphMenu& Open(std::vector<int32_t> indexes, bool insert = true)
    {
        // The former menu still refers to this array while it is refilled, but nothing runs it
        // before it is deleted below.
        selection.Clear();
        if (indexes.empty())
            ZeEnvelopeGraphMenu::GetSelection(curve, selection);
        // With no indexes the loop does nothing and the selection is what GetSelection picked from
        // the curve.
        for (int32_t i : indexes)
            selection.Add(&Envelope().GetPoint(i));
        // Without this reset, make_unique would build the new menu while the old one still exists.
        // A reference returned by an earlier Open is dead from here on.
        menu.reset();
        menu = std::make_unique<ZeEnvelopeGraphMenu>(editor, &curve, ZePoint{10, 10}, &selection, insert);
        return *menu;
    }
    std::vector<double> Xs()
    {
        std::vector<double> v;
        for (int32_t i = 0; i < Envelope().GetPointCount(); ++i)
            v.push_back(Envelope().GetPoint(i).x);
        return v;
    }
    std::vector<double> Ys()
    {
        std::vector<double> v;
        for (int32_t i = 0; i < Envelope().GetPointCount(); ++i)
            v.push_back(Envelope().GetPoint(i).y);
        return v;
    }
};

// The button of the menu showing the text, or null.
ZeButton* FindButton(ZeControl& control, const char* text)
{
    // Searches depth first: a child is compared before its own subtree, and the first match wins.
    // A child that is no button fails the cast, which skips the text comparison, but its children
    // are still searched.
    for (ZeControl* child : control.children)
    {
        if (auto* b = dynamic_cast<ZeButton*>(child); b && b->GetContentHandle()->GetText() == ZeString::FromUTF8(text))
            return b;
        if (ZeButton* inner = FindButton(*child, text))
            return inner;
    }
    return nullptr;
}

void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected)
{
    // The assertion leaves only this helper, not the calling test. It also keeps the loop from
    // reading past the shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-12) << "at " << i;
}

std::string TempPath(const char* name)
{
    return controlstest::OutputPath(name);
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are on file before the
    // caller goes on. Binary mode keeps line ends as given, and old contents are cut off.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path)
{
    // Binary mode lets the tests compare "\r\n" byte for byte. A file that does not open yields an
    // empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// [SECTION] Panels by selection

TEST(ZeEnvelopeGraphMenuTest, PanelsFollowTheSelection)
{
    // The same five points are opened with one, two, three and all of them selected, as the
    // caption and some buttons depend on the number. Type 5 on point 1 differs from the type new
    // points get, so the selector's value must come from the point.
    MenuFixture f;
    f.SetPoints({{0, 0}, {0.25, 0.5}, {0.5, 0.2}, {0.75, 0.9}, {1, 1}}, true);
    f.Envelope().GetPoint(1).type = 5;

    ZeEnvelopeGraphMenu& one = f.Open({1});
    EXPECT_EQ(one.id, ZeString("EnvelopeMenu"));
    EXPECT_EQ(one.GetCaption(), ZeString("Point properties"));
    EXPECT_EQ(one.panels.Count(), 2);
    ASSERT_NE(one.curvatureSelector, nullptr);
    EXPECT_EQ(one.curvatureType, 5);
    EXPECT_EQ(FindButton(one, "Distribute points"), nullptr);
    EXPECT_NE(FindButton(one, "Clear points"), nullptr);

    ZeEnvelopeGraphMenu& two = f.Open({1, 2});
    EXPECT_EQ(two.GetCaption(), ZeString("Properties of 2 points"));
    for (const char* text : {"Clear points", "Randomize", "Mirror X", "Mirror Y", "Export CSV", "Import CSV",
                             "Expression evaluator", "Analyse audio", "Step sequencer", "Insert points"})
        EXPECT_NE(FindButton(two, text), nullptr) << text;
    // Two points have nothing between them to space out; the button shows up with the third, as
    // the next menu checks.
    EXPECT_EQ(FindButton(two, "Distribute points"), nullptr);

    // The false argument takes away "Insert points" alone; the selection size still decides on
    // "Distribute points".
    ZeEnvelopeGraphMenu& three = f.Open({1, 2, 3}, false);
    EXPECT_NE(FindButton(three, "Distribute points"), nullptr);
    EXPECT_EQ(FindButton(three, "Insert points"), nullptr);

    ZeEnvelopeGraphMenu& all = f.Open({});
    EXPECT_EQ(all.GetCaption(), ZeString("Properties of all points"));
    EXPECT_TRUE(all.lockedBox->IsChecked() == false);
}

TEST(ZeEnvelopeGraphMenuTest, LimitsAndBellsDisableControls)
{
    // With two points and both limits at 2, one more point or one fewer would break a limit, so
    // both buttons are disabled while their panel stays enabled.
    MenuFixture f;
    f.SetPoints({{0, 0}, {1, 1}}, true);
    f.curve.maximumPoints = 2;
    f.curve.minimumPoints = 2;
    ZeEnvelopeGraphMenu& m = f.Open({0});
    EXPECT_FALSE(FindButton(m, "Insert points")->flags.enabled);
    EXPECT_FALSE(FindButton(m, "Clear points")->flags.enabled);
    EXPECT_TRUE(m.panels[0]->flags.enabled);

    f.Envelope().kind = ZeEnvelope::Bells;
    ZeEnvelopeGraphMenu& bells = f.Open({0});
    EXPECT_FALSE(bells.panels[0]->flags.enabled);
    EXPECT_FALSE(bells.panels[1]->flags.enabled);
    // The kind changes under an open menu, and OnGlobalChange has to enable the panels again
    // without the menu being rebuilt.
    f.Envelope().kind = ZeEnvelope::Normal;
    bells.OnGlobalChange();
    EXPECT_TRUE(bells.panels[0]->flags.enabled);
    EXPECT_TRUE(bells.panels[1]->flags.enabled);
}

// [SECTION] Point properties and grid

TEST(ZeEnvelopeGraphMenuTest, PropertyHandlersWriteEverySelectedPoint)
{
    // Points 1 and 2 are selected and point 0 is the control: it must keep type 1. Point 2 is a
    // fixed end, which still accepts a new type and smoothing.
    MenuFixture f;
    f.SetPoints({{0, 0}, {0.5, 0.5}, {1, 1}}, true);
    f.Envelope().GetPoint(1).curvature = 0.3;
    f.Envelope().GetPoint(1).smoothX1 = 0.1;
    ZeEnvelopeGraphMenu& m = f.Open({1, 2});
    m.curvatureType = 9;
    m.OnCurvatureChange();
    EXPECT_EQ(f.Envelope().GetPoint(1).type, 9);
    EXPECT_EQ(f.Envelope().GetPoint(2).type, 9);
    EXPECT_EQ(f.Envelope().GetPoint(0).type, 1);
    m.OnClearCurvature();
    EXPECT_EQ(f.Envelope().GetPoint(1).curvature, 0.0);
    m.OnClearSmoothing();
    EXPECT_EQ(f.Envelope().GetPoint(1).smoothX1, 0.0);
    // No handler is called here; switching the button, like toggling the box below, has to reach
    // the points through its own event.
    m.fasterSmoothingButton->SetSwitched(true);
    EXPECT_EQ(f.Envelope().GetPoint(2).smoothingType, 1);
    m.lockedBox->Toggle();
    EXPECT_TRUE(f.Envelope().GetPoint(1).Has(ZeEnvelopePoint::locked));

    // A lock that cannot be taken drops the change silently.
    EnvelopeGraphMenuRefusingLock refusing;
    f.Envelope().lock = &refusing;
    m.curvatureType = 2;
    // The event runs at once, so the refused change has already been tried when the type is
    // compared. Type 9 from above must survive, not the 2 just chosen.
    m.curvatureSelector->ChangeEvent.ExecuteImmediately(ZeControlEventArgs{});
    EXPECT_EQ(f.Envelope().GetPoint(1).type, 9);
    // The refusing lock is a local declared after the fixture and dies before it, so the envelope
    // must let go of it here or the fixture's destructor would work with a dangling pointer.
    f.Envelope().lock = nullptr;
}

TEST(ZeEnvelopeGraphMenuTest, GridDivisions)
{
    // In both grid calls the first argument names the axis: 0 writes overrideUnitsX and 1 writes
    // overrideUnitsY.
    MenuFixture f;
    f.SetPoints({{0, 0}, {1, 1}}, true);
    ZeEnvelopeGraphMenu& m = f.Open({});
    f.Envelope().overrideUnitsX = 5;
    m.OnGridButton(0);
    auto* popup = dynamic_cast<ZeMenu*>(m.gridPopup);
    ASSERT_NE(popup, nullptr);
    // An entry's index is not its value: the 15 entries end at 16, so the last one, index 14,
    // carries 16.
    EXPECT_EQ(popup->GetCount(), 15);
    EXPECT_EQ(popup->GetMenuItem(0)->GetValue(), 0);
    EXPECT_EQ(popup->GetMenuItem(14)->GetValue(), 16);
    // The second call may replace the popup, so the pointer taken above is not used after this
    // line.
    m.OnGridButton(1);
    EXPECT_NE(m.gridPopup, nullptr);
    m.OnGridSelected(0, 0);
    EXPECT_EQ(f.Envelope().overrideUnitsX, 0);
    m.OnGridSelected(1, 3);
    EXPECT_EQ(f.Envelope().overrideUnitsY, 3);
    // A choice of 2 is stored as 0. It follows the 3 on purpose, since a 0 left from the start
    // would prove nothing.
    m.OnGridSelected(1, 2);
    EXPECT_EQ(f.Envelope().overrideUnitsY, 0);
}

// [SECTION] Point actions

TEST(ZeEnvelopeGraphMenuTest, DistributeSpacesTheSelection)
{
    // The outer points stay at 0 and 1, and the two between them get equal gaps of (1 - 0) / 3, so
    // 0.1 becomes 1/3 and 0.15 becomes 2/3.
    MenuFixture f;
    f.SetPoints({{0, 0.5}, {0.1, 0.5}, {0.15, 0.5}, {1, 0.5}}, true);
    f.Open({}).OnDistribute();
    ExpectNear(f.Xs(), {0, 1.0 / 3, 2.0 / 3, 1});
}

TEST(ZeEnvelopeGraphMenuTest, RandomizeMovesFreePointsByAtMostATenth)
{
    // The menu is opened on point 1 alone, yet points 0, 1 and 2 are all expected to move; the
    // permanent point 3 is the one that holds still. At 0.05, point 2 lies closer to the lower
    // limit than the largest move, so the range checks below matter for it.
    MenuFixture f;
    f.SetPoints({{0, 0.5}, {0.3, 0.5}, {0.6, 0.05}, {1, 0.95}}, false);
    f.Envelope().GetPoint(3).flags |= ZeEnvelopePoint::permanent;
    // The generator is shared by the whole process. A fixed state makes the count of moved points
    // repeatable, and restoring the old state keeps the other tests independent of this one.
    const uint64_t state = ZeGlobalRandom::GetState();
    ZeGlobalRandom::SetState(12345);
    f.Open({1}).OnRandomize();
    ZeGlobalRandom::SetState(state);
    const std::vector<double> ys = f.Ys();
    const double before[] = {0.5, 0.5, 0.05, 0.95};
    int moved = 0;
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_LE(std::fabs(ys[i] - before[i]), 0.1 + 1e-12);
        EXPECT_GE(ys[i], 0.0);
        EXPECT_LE(ys[i], 1.0);
        // The comparison counts as 0 or 1, so the sum is the number of points whose y changed.
        moved += ys[i] != before[i];
    }
    EXPECT_EQ(ys[3], 0.95);
    EXPECT_EQ(moved, 3);
}

TEST(ZeEnvelopeGraphMenuTest, MirrorXAndY)
{
    // With the range from 0 to 1, x becomes 1 - x and the order turns round: 0.25 goes to 0.75,
    // and the y values read 0.9, 0.5, 0.2 from the left.
    MenuFixture f;
    f.SetPoints({{0, 0.2}, {0.25, 0.5}, {1, 0.9}}, true);
    f.Open({}).OnInvertX();
    ExpectNear(f.Xs(), {0, 0.75, 1});
    ExpectNear(f.Ys(), {0.9, 0.5, 0.2});

    // The points leave room at both sides to show that the axis range is mirrored and not the
    // selection's own span: 0.7, 0.2, 0.1 become 0.3, 0.8, 0.9, while mirroring within 0.1 to 0.7
    // would give 0.1, 0.6, 0.7.
    f.SetPoints({{0.1, 0.1}, {0.2, 0.2}, {0.7, 0.3}}, false);
    ZeEnvelopePoint* middle = &f.Envelope().GetPoint(1);
    f.Open({}).OnInvertX();
    // The middle point must still be the same object: mirroring rearranges the points and does not
    // make new ones.
    EXPECT_EQ(&f.Envelope().GetPoint(1), middle);
    ExpectNear(f.Xs(), {0.3, 0.8, 0.9});
    ExpectNear(f.Ys(), {0.3, 0.2, 0.1});

    // With a range of -1 to 1 the mirror line is 0, so 0.25 becomes -0.25. The permanent point
    // keeps its 0.5.
    f.Envelope().minY = -1;
    f.SetPoints({{0, 0.25}, {1, 0.5}}, false);
    f.Envelope().GetPoint(1).flags |= ZeEnvelopePoint::permanent;
    f.Open({}).OnInvertY();
    ExpectNear(f.Ys(), {-0.25, 0.5});
}

TEST(ZeEnvelopeGraphMenuTest, ClearPointsKeepsFixedPoints)
{
    // The second pass starts with nothing but fixed points and must leave them alone.
    MenuFixture f;
    f.SetPoints({{0, 0}, {0.3, 0.5}, {0.6, 0.2}, {1, 1}}, true);
    f.Open({}).OnClearPoints();
    ExpectNear(f.Xs(), {0, 1});
    f.Open({}).OnClearPoints();
    ExpectNear(f.Xs(), {0, 1});
}

TEST(ZeEnvelopeGraphMenuTest, StepSequenceBecomesStairs)
{
    // Four values make five points at x = i / 4. The last value is repeated at x = 1, as the
    // fourth step would otherwise have no right end. Type 8 is the one whose icon CurvatureIcons
    // checks as stairs.
    MenuFixture f;
    f.SetPoints({{0, 0}, {0.5, 0.5}, {1, 1}}, true);
    const double values[] = {0.1, 0.2, 0.3, 0.4};
    f.Open({}).ApplyStepSequence(4, values);
    ExpectNear(f.Xs(), {0, 0.25, 0.5, 0.75, 1});
    ExpectNear(f.Ys(), {0.1, 0.2, 0.3, 0.4, 0.4});
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(f.Envelope().GetPoint(i).type, 8);
    EXPECT_TRUE(f.Envelope().GetPoint(0).Has(ZeEnvelopePoint::fixed));
    EXPECT_TRUE(f.Envelope().GetPoint(4).Has(ZeEnvelopePoint::fixed));
    EXPECT_FALSE(f.Envelope().GetPoint(2).Has(ZeEnvelopePoint::fixed));

    // The window's runner: a cancelled run keeps the points and the edited steps stay with the curve;
    // a confirmed one makes the stairs.
    const auto saved = ZeEnvelopeGraphMenu::s_stepSequencerRunner;
    // Static, so that the lambda can read it without a capture. 2 stands for a cancelled run and 1
    // for a confirmed one.
    static int32_t s_result = 2;
    ZeEnvelopeGraphMenu::s_stepSequencerRunner =
        [](ZeEnvelopeGraphMenu&, int32_t& count, double* v, double minimum, double maximum, double base)
    {
        EXPECT_EQ(count, 8);
        EXPECT_EQ(minimum, 0.0);
        EXPECT_EQ(maximum, 1.0);
        EXPECT_EQ(base, 0.0);
        // Count and values are both input and output: the runner is handed the current steps and
        // edits them in place.
        count = 2;
        v[0] = 0.6;
        v[1] = 0.3;
        return s_result;
    };
    f.Open({}).OnStepSequencer();
    EXPECT_EQ(f.curve.stepCount, 2);
    EXPECT_EQ(f.Envelope().GetPointCount(), 5);
    // The cancelled run left 2 here, but the runner expects to be entered with 8.
    f.curve.stepCount = 8;
    s_result = 1;
    f.Open({}).OnStepSequencer();
    // The two steps 0.6 and 0.3 give three points, the last value being repeated at the end.
    ExpectNear(f.Ys(), {0.6, 0.3, 0.3});
    ZeEnvelopeGraphMenu::s_stepSequencerRunner = saved;
}

// The option boxes report at once through the curve; the step sequencer starts from the base value;
// the documentation gets the menu of the selection.
TEST(ZeEnvelopeGraphMenuTest, OptionsBaseValueAndDocumentation)
{
    MenuFixture f;
    f.SetPoints({{0, 0}, {0.5, 0.5}, {1, 1}}, true);
    int immediate = 0;
    f.Envelope().events[0].AddHandler(f.window.get(), [&](ZeEnvelope*&) { ++immediate; });
    // An empty handler gives a queued event a receiver, so the unchanged pending count checked
    // below means something.
    f.Envelope().events[1].AddHandler(f.window.get(), [](ZeEnvelope*&) {});
    ZeEnvelopeGraphMenu& menu = f.Open({1});
    ASSERT_FALSE(menu.snapXBox->IsChecked());
    menu.snapXBox->Toggle();
    // Clears the flag while the box stays checked, so ApplyOptions has to write it again from the
    // box.
    f.Envelope().snapToGridX = false;
    const int32_t counter = f.Envelope().changeCounter;
    const int before = immediate;
    const int32_t pending = f.Envelope().events[1].GetPendingCount();
    menu.ApplyOptions();
    EXPECT_TRUE(f.Envelope().snapToGridX);
    // The counter wraps from INT32_MAX to 0, since a signed overflow would be undefined.
    EXPECT_EQ(f.Envelope().changeCounter, counter == INT32_MAX ? 0 : counter + 1);
    EXPECT_EQ(immediate, before + 1);
    EXPECT_EQ(f.Envelope().events[1].GetPendingCount(), pending);

    const auto saved = ZeEnvelopeGraphMenu::s_stepSequencerRunner;
    ZeEnvelopeGraphMenu::s_stepSequencerRunner =
        [](ZeEnvelopeGraphMenu&, int32_t&, double* v, double, double, double base)
    {
        // The base arrives as the double 0.1, while the steps were stored as float. 0.1f widened
        // to double is not equal to 0.1, hence the casts. Index 31 shows that steps beyond the
        // count in use are filled too.
        EXPECT_EQ(base, 0.1);
        EXPECT_EQ(v[0], static_cast<double>(0.1f));
        EXPECT_EQ(v[31], static_cast<double>(0.1f));
        return 2;
    };
    f.Envelope().baseValue = 0.1;
    f.Open({}).OnStepSequencer();
    ZeEnvelopeGraphMenu::s_stepSequencerRunner = saved;

    const auto documenter = ZeEnvelopeGraphMenu::s_popupDocumenter;
    // Static for the same reason as s_result: the documenter below has no captures.
    static std::string s_documented;
    ZeEnvelopeGraphMenu::s_popupDocumenter = [](ZeControl& popup, void*, const ZeString&, int32_t level)
    {
        auto& documented = static_cast<ZeEnvelopeGraphMenu&>(popup);
        s_documented =
            popup.id.ToUTF8() + " " + std::to_string(documented.selection->Count()) + " " + std::to_string(level);
    };
    // One flagged point gives a selection of 1; after DeselectAll the menu falls back to all 3
    // points.
    f.Envelope().GetPoint(1).flags |= ZeEnvelopePoint::selected;
    f.curve.Document(*f.editor, nullptr);
    EXPECT_EQ(s_documented, "EnvelopeMenu 1 1");
    f.Envelope().DeselectAll();
    f.curve.Document(*f.editor, nullptr);
    EXPECT_EQ(s_documented, "EnvelopeMenu 3 1");
    ZeEnvelopeGraphMenu::s_popupDocumenter = documenter;
    f.Envelope().events[1].ClearPending();
}

// [SECTION] Curvature icons

TEST(ZeEnvelopeGraphMenuTest, CurvatureIcons)
{
    ZeAlphaMask masks[13];
    for (int32_t i = 0; i < 13; ++i)
    {
        ZeEnvelopeGraphMenu::DrawCurvatureIcon(masks[i], i);
        EXPECT_EQ(masks[i].GetWidth(), 48);
        EXPECT_EQ(masks[i].GetHeight(), 48);
    }
    // Stairs: horizontal runs at 31.14 and 17.28, vertical ones at 13.5, 24 and 34.5.
    const ZeAlphaMask& stairs = masks[8];
    // Each probe sits on a single stroke: column 18 lies between the verticals at 13.5 and 24,
    // column 29 between 24 and 34.5. The pixel (18, 40) is below the lower run and must stay
    // empty.
    EXPECT_GT(stairs.GetValue(18, 31), 0);
    EXPECT_GT(stairs.GetValue(29, 17), 0);
    EXPECT_GT(stairs.GetValue(13, 38), 0);
    EXPECT_EQ(stairs.GetValue(18, 40), 0);
    // The handle disc of "Mode 1" sits on the curve at k = 21: (24, 45 - 42 x 0.25).
    EXPECT_EQ(masks[0].GetValue(24, 34), 255);
    // The samples stop at x = 44 for the sampled types.
    EXPECT_EQ(masks[6].GetValue(46, 3), 0);

    // The corner is about 5.7 pixels from the centre, well outside the radius of 2.
    ZeAlphaMask disc(9, 9);
    disc.Fill(0);
    disc.FillCircle(ZePoint{4, 4}, 2, 255);
    EXPECT_EQ(disc.GetValue(4, 4), 255);
    EXPECT_EQ(disc.GetValue(0, 0), 0);
    // A circle around x = 20 with radius 2 starts at 18, past the last column, 8. The fill of 7
    // instead of 0 would also reveal pixels that were cleared by mistake.
    ZeAlphaMask outside(9, 9);
    outside.Fill(7);
    outside.FillCircle(ZePoint{20, 4}, 2, 255);
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 9; ++x)
            ASSERT_EQ(outside.GetValue(x, y), 7);

    // Puts the 13 icons side by side in a picture to look at; nothing is asserted on it. Pixel
    // column 5 of icon 2 lands at 2 * 48 + 5 = 101.
    ZeBitmap sheet(13 * 48, 48);
    for (int32_t i = 0; i < 13; ++i)
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 48; ++x)
            {
                const uint8_t v = masks[i].GetValue(x, y);
                sheet.GetRow(y)[i * 48 + x] = ZeColor::FromRGBA(v, v, v, 255).ToUInt32();
            }
    sheet.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("envelope_curvature_icons.png")));
}

// [SECTION] CSV

TEST(ZeEnvelopeGraphMenuTest, CsvLinesAsWritten)
{
    // Six decimals and a semicolon. A value that rounds to zero loses its minus sign, so
    // -0.0000004 is written as 0.000000, while -0.0000006 rounds to -0.000001 and keeps it.
    EXPECT_EQ(ze::envelopecsv::FormatLine(0, 0.25), "0.000000;0.250000");
    EXPECT_EQ(ze::envelopecsv::FormatLine(1, -0.5), "1.000000;-0.500000");
    EXPECT_EQ(ze::envelopecsv::FormatLine(0.0000004, -0.0000004), "0.000000;0.000000");
    EXPECT_EQ(ze::envelopecsv::FormatLine(-0.0000006, 0), "-0.000001;0.000000");
}

TEST(ZeEnvelopeGraphMenuTest, CsvLinesAsRead)
{
    // A comma is a decimal sign when a semicolon separates the fields, but the separator when
    // nothing else does. A line without any separator fails; a field without a number reads as 0,
    // and text after a number is ignored. The range applies to the whole number, not its exponent:
    // 0.001e312 is 1e309 and too large.
    struct Case
    {
        const char* line;
        bool parsed;
        double x;
        double y;
    } cases[] = {
        {"0.275;0.2", true, 0.275, 0.2},
        {"0,438;0,5", true, 0.438, 0.5},
        {"0.775\t0.67", true, 0.775, 0.67},
        {"0.5,0.25", true, 0.5, 0.25},
        {"x;y", true, 0, 0},
        {"abc", false, 0, 0},
        {";", true, 0, 0},
        {" -1.5e-1 ; +2E1xyz", true, -0.15, 20},
        {"nan;inf", true, 0, 0},
        // Beyond the range of a double: infinite, for the envelope's range to clamp; below it: 0.
        {"1e999;-2.5E+400x", true, HUGE_VAL, -HUGE_VAL},
        {"1e-999;-0.00012e-400", true, 0, 0},
        {"0.001e312;1000e-330", true, HUGE_VAL, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // No case yields -9, so a value the parser left untouched would show.
        double x = -9;
        double y = -9;
        EXPECT_EQ(ze::envelopecsv::ParseLine(c.line, x, y), c.parsed);
        if (c.parsed)
        {
            EXPECT_DOUBLE_EQ(x, c.x);
            EXPECT_DOUBLE_EQ(y, c.y);
        }
    }
}

TEST(ZeEnvelopeGraphMenuTest, CsvRoundTripAndImportCases)
{
    // Type 7, curvature 0.4 and the fixed ends are set to show what a file of x and y alone loses:
    // after the import the type is 1, the curvature 0 and the flag gone. The x of 0.3333333333
    // comes back as 0.333333.
    ZeEnvelope e;
    e.AddPoint(ZeEnvelopePoint(0, 0, 0)).flags |= ZeEnvelopePoint::fixed;
    e.AddPoint(ZeEnvelopePoint(0.3333333333, 0.7, 0.4)).type = 7;
    e.AddPoint(ZeEnvelopePoint(1, 1, 0)).flags |= ZeEnvelopePoint::fixed;
    const std::string path = TempPath("envelope_points.csv");
    ze::envelopecsv::Export(e, ZeString::FromUTF8(path.c_str()));
    EXPECT_EQ(ReadFile(path), "0.000000;0.000000\r\n0.333333;0.700000\r\n1.000000;1.000000\r\n");

    EXPECT_EQ(ze::envelopecsv::Import(e, ZeString::FromUTF8(path.c_str()), true), 3);
    ASSERT_EQ(e.GetPointCount(), 3);
    EXPECT_DOUBLE_EQ(e.GetPoint(1).x, 0.333333);
    EXPECT_EQ(e.GetPoint(1).type, 1);
    EXPECT_EQ(e.GetPoint(1).curvature, 0.0);
    EXPECT_FALSE(e.GetPoint(0).Has(ZeEnvelopePoint::fixed));

    // Clamped, counted, added between the existing points by x.
    WriteFile(path, "0.5;2.5\nabc\nx;y\n");
    // Two of the three lines count: "x;y" reads as a point at (0, 0) and "abc" is skipped. The
    // order by x is then 0, 0, 0.333333, 0.5, 1, which puts the new point at index 3 with its y of
    // 2.5 clamped to 1.
    EXPECT_EQ(ze::envelopecsv::Import(e, ZeString::FromUTF8(path.c_str()), false), 2);
    ASSERT_EQ(e.GetPointCount(), 5);
    EXPECT_DOUBLE_EQ(e.GetPoint(3).x, 0.5);
    EXPECT_DOUBLE_EQ(e.GetPoint(3).y, 1.0);

    // A file without a usable line keeps the points, also with "Replace".
    WriteFile(path, "header only\r\n");
    EXPECT_EQ(ze::envelopecsv::Import(e, ZeString::FromUTF8(path.c_str()), true), 0);
    EXPECT_EQ(e.GetPointCount(), 5);

    // A file that cannot be read raises the stream's error and changes nothing.
    EXPECT_THROW(ze::envelopecsv::Import(e, ZeString::FromUTF8((path + ".missing").c_str()), true), ZeException);
    EXPECT_EQ(e.GetPointCount(), 5);

    // Export over an existing file replaces it whole.
    WriteFile(path, std::string(1000, 'z'));
    ze::envelopecsv::Export(e, ZeString::FromUTF8(path.c_str()));
    EXPECT_EQ(ReadFile(path).find('z'), std::string::npos);
}

// [SECTION] Expressions

TEST(ZeEnvelopeGraphMenuTest, ExpressionsRebuildThePoints)
{
    // A count of n spreads the points over x = i / (n - 1). With 11 points, "2*x" gives 0.4 at
    // index 2 and reaches 1 at index 5; larger results are clamped to 1.
    ZeEnvelope e;
    ZeEvaluateEnvelopeExpression(e, ZeString("x"), 16);
    ASSERT_EQ(e.GetPointCount(), 16);
    for (int32_t i = 0; i < 16; ++i)
    {
        EXPECT_NEAR(e.GetPoint(i).x, i / 15.0, 1e-12);
        EXPECT_NEAR(e.GetPoint(i).y, i / 15.0, 1e-12);
    }
    ZeEvaluateEnvelopeExpression(e, ZeString("2*x"), 11);
    ASSERT_EQ(e.GetPointCount(), 11);
    EXPECT_NEAR(e.GetPoint(2).y, 0.4, 1e-12);
    for (int32_t i = 5; i < 11; ++i)
        EXPECT_EQ(e.GetPoint(i).y, 1.0);
    EXPECT_THROW(ZeEvaluateEnvelopeExpression(e, ZeString("sin("), 16), ZeException);
    // The broken expression must fail before the old points are touched.
    EXPECT_EQ(e.GetPointCount(), 11);
    ZeEvaluateEnvelopeExpression(e, ZeString("sin(x)"), 2);
    ASSERT_EQ(e.GetPointCount(), 2);
    EXPECT_EQ(e.GetPoint(0).x, 0.0);
    EXPECT_EQ(e.GetPoint(1).x, 1.0);
}

TEST(ZeEnvelopeGraphMenuTest, ExpressionDialogFollowsTextAndCount)
{
    // The first change runs before the test has entered a text, and the two points stay although
    // the count is 16. Later calls evaluate the text with the current count.
    MenuFixture f;
    f.SetPoints({{0, 0}, {1, 1}}, true);
    ZeGraphExpressionDialog dialog(f.window.get(), &f.curve);
    EXPECT_EQ(dialog.id, ZeString("GraphExpression"));
    EXPECT_EQ(dialog.count, 16);
    dialog.OnExpressionChange();
    EXPECT_EQ(f.Envelope().GetPointCount(), 2);
    dialog.editor->SetText(ZeString("x*x"));
    dialog.OnExpressionChange();
    EXPECT_EQ(f.Envelope().GetPointCount(), 16);
    dialog.count = 4;
    dialog.OnExpressionChange();
    EXPECT_EQ(f.Envelope().GetPointCount(), 4);
    dialog.editor->SetText(ZeString("sin("));
    // The evaluator throws on this text, as the test above shows; the dialog must not let the
    // exception out, and the 4 points stay.
    dialog.OnExpressionChange();
    EXPECT_EQ(f.Envelope().GetPointCount(), 4);
}
} // namespace

// Three paths that must be refused before their contents are read as points: an endless device
// behind a link, a pipe without a writer and a file one byte over the limit.
TEST(ZeEnvelopeGraphMenuTest, CsvImportRefusesADeviceAPipeAndAHugeFile)
{
    // Each import runs in a child with a 10 s alarm: a pipe would block its opening for ever.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string zero = TempPath("envelope_zero.csv");
    // The "threadsafe" style runs this test again from its start in each child, while the parent's
    // files still exist. Without the removals, creating the link and the pipe would fail there.
    std::filesystem::remove(zero);
    std::filesystem::create_symlink("/dev/zero", zero);
    const std::string pipe = TempPath("envelope_pipe.csv");
    std::filesystem::remove(pipe);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string huge = TempPath("envelope_huge.csv");
    WriteFile(huge, "0;0\n");
    // The limit is 64 << 20 = 67108864 bytes. The file starts with a valid line, so its size is
    // the one reason to refuse it.
    std::filesystem::resize_file(huge, (64 << 20) + 1);
    ZeEnvelope e;
    e.AddPoint(ZeEnvelopePoint(0, 0, 0));
    // Imports with "Replace" set into an envelope of one point; the count must still be 1
    // afterwards, so a refusal may not clear the points first.
    const auto refused = [&e](const std::string& path, const std::string& message)
    {
        ze::test::ExitRefusedWithin([&] { ze::envelopecsv::Import(e, ZeString::FromUTF8(path.c_str()), true); },
                                    message, [&] { return e.GetPointCount() == 1; });
    };
    EXPECT_EXIT(refused(zero, "Invalid file contents. \"" + zero + "\" is not a regular file."),
                testing::ExitedWithCode(0), "");
    EXPECT_EXIT(refused(pipe, "Invalid file contents. \"" + pipe + "\" is not a regular file."),
                testing::ExitedWithCode(0), "");
    EXPECT_EXIT(refused(huge, "Invalid file contents. \"" + huge + "\" is larger than 67108864 bytes."),
                testing::ExitedWithCode(0), "");
    // Removing the link leaves its target alone, as remove does not follow symbolic links.
    std::filesystem::remove(zero);
    std::filesystem::remove(pipe);
    std::filesystem::remove(huge);
}
