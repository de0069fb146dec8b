// Tests of the windows around envelopes: the step sequencer, the custom shape editor, the sample
// level analyser, and the pictures of the envelope editor window and the envelope menu.
#include "controls/ZeButton.h"
#include "controls/menus/ZeMenu.h"
#include "core/ZeException.h"
#include "core/numeric/ZeGlobalRandom.h"
#include "core/settings/ZeGlobalSettings.h"
#include "core/text/format/ZeFormatter.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "drawing/ZeSTMLDocument.h"
#include "drawing/ZeStandardIconNames.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "graphics/ZeBitmap.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/ZeValueGraph.h"
#include "graphs/envelope/ZeADSRVoiceMarker.h"
#include "graphs/envelope/ZeEnvelopeGraph.h"
#include "graphs/envelope/ZeEnvelopeGraphMenu.h"
#include "graphs/envelope/ZeSampleHarmonicAnalyzerWindow.h"
#include "graphs/envelope/ZeSampleLevelAnalyzerWindow.h"
#include "graphs/envelope/ZeSignalShapeEditorWindow.h"
#include "graphs/envelope/ZeStepSequencerWindow.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeControlMessage.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "synthesis/ZeADSR.h"
#include "synthesis/ZeSignalGenerator.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/support/ZeMenuTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace
{
using controlstest::StyledScope;

// [SECTION] Step sequencer

TEST(ZeStepSequencerWindowTest, EnvelopeFormEditsAndCancels)
{
    StyledScope scope;
    // 40 is more than the 32 steps the values array can hold. The window writes through the
    // pointer it is given, so the limit shows up in this local as soon as the constructor returns.
    int32_t count = 40;
    double values[32];
    // Multiples of 1/64 are exact in binary and differ for every step, so the exact comparisons
    // below can tell an untouched or restored value from a random one.
    for (int32_t i = 0; i < 32; ++i)
        values[i] = i / 64.0;
    ZeStepSequencerWindow window(&scope.root, ZeString("EnvelopeStepSequencerEditor"), ZeString("Step sequencer"),
                                 &count, values, nullptr, nullptr);
    EXPECT_EQ(count, 32);
    EXPECT_NE(window.FindControl(ZeString("Count")), nullptr);
    EXPECT_EQ(window.FindControl(ZeString("Quantization")), nullptr);
    EXPECT_EQ(window.FindControl(ZeString("RandomValues")), nullptr);
    EXPECT_EQ(window.FindControl(ZeString("Type0")), nullptr);
    // The axis has one line more than there are steps, because lines mark the edges: 32 steps need
    // 33.
    EXPECT_EQ(window.stepAxis.GetLineCount(), 33);

    // The window reads the count through the caller's pointer, so changing the local is enough to
    // limit the next randomizing to steps 0 to 4. Step 5 is the first one outside and must keep 5
    // / 64 = 0.078125.
    count = 5;
    window.OnRandomValues();
    for (int32_t i = 0; i < 5; ++i)
    {
        EXPECT_GE(values[i], -1.0);
        EXPECT_LE(values[i], 1.0);
    }
    EXPECT_EQ(values[5], 5 / 64.0);
    // Cancelling brings back the limited count of 32, not the 40 first passed in, together with
    // the 32 values as they were when the window was built.
    window.OnCancel();
    EXPECT_EQ(count, 32);
    for (int32_t i = 0; i < 32; ++i)
        EXPECT_EQ(values[i], i / 64.0);
}

// Every edit of a step reaches the window's listeners at once, once, with the window as sender.
TEST(ZeStepSequencerWindowTest, EachStepEditIsOneChangeOfTheWindow)
{
    StyledScope scope;
    int32_t count = 8;
    double values[32] = {};
    // A value away from the base value, so that resetting step 3 is a visible edit.
    values[3] = 0.75;
    ZeStepSequencerWindow window(&scope.root, ZeString("EnvelopeStepSequencerEditor"), ZeString("Step sequencer"),
                                 &count, values, nullptr, nullptr);
    ASSERT_NE(window.editor, nullptr);
    int32_t changes = 0;
    ZeControl* sender = nullptr;
    window.ChangeEvent.AddHandler(&scope.root,
                                  [&](ZeControlEventArgs& args)
                                  {
                                      ++changes;
                                      sender = args.control;
                                  });
    window.graph.ResetStep(*window.editor, 3);
    EXPECT_EQ(values[3], window.baseValue);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(sender, &window);
    // Step 4 already holds 0.0, which is also what a reset gives in this form of the window. The
    // change is still announced: listeners hear of every reset, not just of those that alter the
    // number.
    window.graph.ResetStep(*window.editor, 4);
    EXPECT_EQ(changes, 2);
}

TEST(ZeStepSequencerWindowTest, GeneratorFormQuantizesAndRandomizesShapes)
{
    StyledScope scope;
    ZeSignalGenerator generator;
    // The factory returns a raw pointer that the caller owns. The window works directly on the
    // generator, so it is declared after the generator and is therefore destroyed before it.
    std::unique_ptr<ZeStepSequencerWindow> window(
        ZeStepSequencerWindow::ZeStepSequencerWindow_Generator(&scope.root, &generator));
    EXPECT_EQ(window->id, ZeString("SignalGenerator_StepSequencer"));
    for (const char* id : {"Count", "Quantization", "RandomValues", "RandomShapes", "Type0", "Type36"})
        EXPECT_NE(window->FindControl(ZeString::FromUTF8(id)), nullptr) << id;
    // The two random buttons show the randomize icon beside their captions.
    for (const char* id : {"RandomValues", "RandomShapes"})
    {
        auto* button = dynamic_cast<ZeButton*>(window->FindControl(ZeString::FromUTF8(id)));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->GetContentHandle()->Get()->pictureIndex, kZeIconRandomize) << id;
    }

    // The random state is global to the process. It is saved here and put back after the last
    // random call, so this test neither depends on the others nor shifts their sequences; the seed
    // makes the drawn values repeatable.
    const uint64_t state = ZeGlobalRandom::GetState();
    ZeGlobalRandom::SetState(99);
    // A quantization of n leaves n evenly spaced levels from -1 to 1, a distance of 2 / (n - 1)
    // apart: 2 gives the two ends, 3 adds 0 in the middle. The levels are compared exactly, so the
    // rounding must hit them without error.
    struct Case
    {
        int32_t quantization;
        std::set<double> allowed;
    } cases[] = {{2, {-1.0, 1.0}}, {3, {-1.0, 0.0, 1.0}}};
    generator.stepCount = 16;
    for (const Case& c : cases)
    {
        generator.StepQuantization = c.quantization;
        window->OnRandomValues();
        for (int32_t i = 0; i < 16; ++i)
            EXPECT_EQ(c.allowed.count(generator.edited.stepValues[i]), 1u) << generator.edited.stepValues[i];
    }
    const int32_t typesBefore = generator.stepTypes[5];
    double valuesBefore[32];
    // All 32 values are kept, not just those in use, because randomizing the shapes may change
    // step types but no step value.
    std::copy(generator.edited.stepValues, generator.edited.stepValues + 32, valuesBefore);
    // With five steps in use, step 5 is the first one beyond the count. Its type of 17 must
    // survive the randomizing.
    generator.stepCount = 5;
    generator.stepTypes[5] = 17;
    window->OnRandomShapes();
    EXPECT_EQ(generator.stepTypes[5], 17);
    EXPECT_TRUE(std::equal(valuesBefore, valuesBefore + 32, generator.edited.stepValues));
    ZeGlobalRandom::SetState(state);
    (void)typesBefore;

    // Cancel returns to the state at the time the window was built, here the generator's initial 8
    // steps with type 0. It covers step 5 too, although that step lay outside the count in use
    // when cancelling.
    window->OnCancel();
    EXPECT_EQ(generator.stepCount, 8);
    EXPECT_EQ(generator.stepTypes[5], 0);
    // The field is written directly, which the window cannot notice, so the handler is called by
    // hand. It rebuilds the level axis with one line per allowed level, hence four.
    generator.StepQuantization = 4;
    window->OnQuantizationChanged();
    EXPECT_EQ(window->levelAxis.GetLineCount(), 4);
}

// The type buttons are radio members: a click selects a step type, a click on another moves the
// choice, a click on the selected one goes back to none.
TEST(ZeStepSequencerWindowTest, ClickingTypeButtonsSelectsAndDeselectsTheType)
{
    StyledScope scope;
    ZeSignalGenerator generator;
    std::unique_ptr<ZeStepSequencerWindow> window(
        ZeStepSequencerWindow::ZeStepSequencerWindow_Generator(&scope.root, &generator));
    // The click points are computed from where the buttons lie, so the window has to be shown
    // before the first click.
    graphstest::ShowHeadless(scope, *window);
    // Sends a press and a release at the button's centre. The assertion inside leaves the lambda
    // and not the test, so a missing button also shows up in the check of the selected type that
    // follows.
    const auto click = [&](const char* id)
    {
        auto* button = dynamic_cast<ZeButton*>(window->FindControl(ZeString::FromUTF8(id)));
        ASSERT_NE(button, nullptr) << id;
        const ZePoint at = graphstest::Centre(*button);
        controlstest::Send(*button, controlstest::Message(ZeControlMessage::LeftDown, at.x, at.y));
        controlstest::Send(*button, controlstest::Message(ZeControlMessage::LeftUp, at.x, at.y));
    };
    // -1 stands for no type selected; the types themselves count from 0, so 0 cannot serve as
    // "none".
    ASSERT_EQ(window->selectedType, -1);
    click("Type3");
    EXPECT_EQ(window->selectedType, 3);
    click("Type0");
    EXPECT_EQ(window->selectedType, 0);
    click("Type0");
    EXPECT_EQ(window->selectedType, -1);
    // Runs what is still queued while the window and its generator exist.
    ZeGlobalEventQueue().Run();
}

// With a generator: applying fires the generator's step events once per step in use, a step set
// with a chosen type fires the type event, the step menu carries its descriptions, and the type
// icons are drawn in the background colour made to stand out.
TEST(ZeStepSequencerWindowTest, GeneratorStepEventsMenuAndIcons)
{
    StyledScope scope;
    ZeSignalGenerator generator;
    std::unique_ptr<ZeStepSequencerWindow> window(
        ZeStepSequencerWindow::ZeStepSequencerWindow_Generator(&scope.root, &generator));
    std::vector<int32_t> valueSteps, typeSteps;
    generator.OnStepValue.AddHandler(window.get(),
                                     [&](ZeSignalGeneratorEventArgs& a) { valueSteps.push_back(a.step); });
    generator.OnStepType.AddHandler(window.get(), [&](ZeSignalGeneratorEventArgs& a) { typeSteps.push_back(a.step); });
    // The count is set after the window was built; Apply reads it from the generator, so each
    // event fires for steps 0 to 4, in ascending order.
    generator.stepCount = 5;
    window->Apply();
    EXPECT_EQ(valueSteps, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(typeSteps, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    // Apply has filled the list, so it is emptied to make the next edits stand alone.
    typeSteps.clear();
    // No type is selected yet, so setting a value leaves the step's type alone. Once type 3 is
    // selected, the same call writes the value and the type together.
    window->graph.SetStepValue(2, 0.5);
    EXPECT_TRUE(typeSteps.empty());
    window->selectedType = 3;
    window->graph.SetStepValue(2, 0.25);
    EXPECT_EQ(typeSteps, (std::vector<int32_t>{2}));
    EXPECT_EQ(generator.stepTypes[2], 3);
    EXPECT_EQ(generator.edited.stepValues[2], 0.25);

    // The step menu: "Default value" and, as the window has help, "Help", each with its description.
    window->graph.ShowStepMenu(*window->editor, 1);
    auto* menu = dynamic_cast<ZeMenu*>(window->graph.stepMenu);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetCount(), 2);
    const auto rowText = [&](int32_t i) { return ZeMenuRowText(*menu, i); };
    EXPECT_NE(rowText(0).find("Default value"), std::string::npos);
    EXPECT_NE(rowText(0).find("Resets the parameter to its default value."), std::string::npos) << rowText(0);
    EXPECT_NE(rowText(1).find("Displays information about the parameter."), std::string::npos) << rowText(1);
    // The menu entries carry values that count from 1, unlike their row index: "Help" in row 1 has
    // the value 2. These values arrive as the code of the chosen event, so a change here also
    // changes what a choice does.
    EXPECT_EQ(menu->GetMenuItem(1)->GetValue(), 2);

    // Icons: every column is filled up to the bottom row, above the shape stays clear.
    const ZeColor background = window->GetColor(1);
    // The brightest channel decides how the icon colour is derived from the background.
    const int32_t m = std::max({background.r, background.g, background.b});
    // Expected icon colour: a black background gives white, a dark one is scaled until its
    // brightest channel is 255, and from 128 upwards the icon is black. For example (64, 32, 0)
    // has m = 64 and gives (255, 127, 0), keeping the hue. Testing for 0 first avoids the division
    // by zero.
    const auto channel = [m](uint8_t v) { return m == 0 ? 255 : m < 128 ? v * 255 / m : 0; };
    // One cell of 34 pixels per type: the 32 pixel icon with a margin of one pixel on every side,
    // over mid grey so that both black and white icons can be seen.
    ZeBitmap sheet(37 * 34, 34);
    sheet.Fill(ZeColor::FromRGBA(128, 128, 128, 255));
    for (int32_t j = 0; j < 37; ++j)
    {
        auto* button =
            dynamic_cast<ZeButton*>(window->FindControl(ZeFormatter(ZeString("Type{0}")).AddInteger(j).GetText()));
        ASSERT_NE(button, nullptr) << j;
        // A button without content yields a null icon here, so the assertion below reports the
        // button's number instead of the test dereferencing null.
        const ZeContentPtr content = button->GetContent(nullptr, ZeSize{});
        auto* icon = dynamic_cast<ZeBitmap*>(content.Get() != nullptr ? content.Get()->GetOwnedPicture() : nullptr);
        ASSERT_NE(icon, nullptr) << j;
        ASSERT_EQ(icon->GetWidth(), 32);
        for (int32_t x = 0; x < 32; ++x)
        {
            // Row 31 is the lowest of the icon. The filled area reaches it in every column, so it
            // has to be opaque whatever the shape above looks like.
            const ZeColor bottom = icon->GetPixel(x, 31);
            // The outline blends over the filled columns, which may round a channel by a few steps.
            ASSERT_EQ(bottom.a, 255) << j << " " << x;
            ASSERT_NEAR(bottom.r, channel(background.r), 4) << j;
            ASSERT_NEAR(bottom.g, channel(background.g), 4) << j;
            ASSERT_NEAR(bottom.b, channel(background.b), 4) << j;
        }
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x)
            {
                const ZeColor c = icon->GetPixel(x, y);
                const uint8_t a = c.a;
                // Blends the pixel over the grey by its alpha, as (c * a + 128 * (255 - a)) / 255:
                // alpha 0 leaves 128 and alpha 255 gives the icon's own colour. The offsets of 1
                // skip the cell's margin, so icon 2 starts at column 2 * 34 + 1 = 69.
                sheet.GetRow(y + 1)[j * 34 + 1 + x] =
                    ZeColor::FromRGBA(static_cast<uint8_t>((c.r * a + 128 * (255 - a)) / 255),
                                      static_cast<uint8_t>((c.g * a + 128 * (255 - a)) / 255),
                                      static_cast<uint8_t>((c.b * a + 128 * (255 - a)) / 255), 255)
                        .ToUInt32();
            }
    }
    // The sheet is written out for looking at and is not compared with anything; the checks are
    // the pixel assertions above.
    sheet.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("step-type-icons.png")));
}

// Step presets: "Count" always, "Quantization" only when not 1, the 32 "Item" values always and
// the types that are not 0; loading reads sub-items too, limits what it reads, and a damaged preset
// changes nothing.
TEST(ZeStepSequencerWindowTest, PresetsRoundTripAndRefuseDamage)
{
    StyledScope scope;
    ZeSignalGenerator generator;
    std::unique_ptr<ZeStepSequencerWindow> window(
        ZeStepSequencerWindow::ZeStepSequencerWindow_Generator(&scope.root, &generator));
    ZeStepSequenceGraph& graph = window->graph;
    // Each setting differs from what a new generator holds, so a field that was not saved or not
    // loaded shows up as a difference in the second generator.
    generator.stepCount = 4;
    generator.StepQuantization = 3;
    generator.edited.stepValues[1] = 0.5;
    generator.stepTypes[2] = 9;
    ZeXMLElement preset;
    ASSERT_TRUE(graph.SavePreset(preset, 0, nullptr, true, ZeString()));
    EXPECT_EQ(preset.GetAttributeString(ZeHashedString(ZeString("Count")), ZeString()), ZeString("4"));
    EXPECT_EQ(preset.GetAttributeString(ZeHashedString(ZeString("Quantization")), ZeString()), ZeString("3"));
    EXPECT_NE(preset.FindAttribute(ZeHashedString(ZeString("Item31"))), nullptr);
    EXPECT_NE(preset.FindAttribute(ZeHashedString(ZeString("Types2"))), nullptr);
    EXPECT_EQ(preset.FindAttribute(ZeHashedString(ZeString("Types0"))), nullptr);

    ZeSignalGenerator other;
    std::unique_ptr<ZeStepSequencerWindow> target(
        ZeStepSequencerWindow::ZeStepSequencerWindow_Generator(&scope.root, &other));
    ZeXMLElement text;
    // The preset goes through its text form instead of being handed over as an element, so the
    // numbers also have to survive being written and parsed. The values are compared exactly
    // afterwards.
    text.LoadFromString(preset.SaveToString());
    ASSERT_TRUE(target->graph.LoadPreset(text, nullptr));
    EXPECT_EQ(other.stepCount, 4);
    EXPECT_EQ(other.StepQuantization, 3);
    for (int32_t i = 0; i < 32; ++i)
        EXPECT_EQ(other.edited.stepValues[i], generator.edited.stepValues[i]) << i;
    EXPECT_EQ(other.stepTypes[2], 9);
    EXPECT_EQ(other.active.stepValues[1], 0.5); // applied

    // Without "Count" the count stays, without "Quantization" it is 1; a value in a sub-item loads,
    // values and types beyond their ranges are limited, a missing value loads as 0.
    ZeXMLElement loose;
    // Here the number is given as text in a "value" attribute of a sub-item, while the next
    // entries are typed attributes on the element itself. The loader has to accept both forms in
    // one preset.
    loose.AddSubItem(ZeString("Item0"))->SetAttribute(ZeHashedString(ZeString("value")), ZeVariant(ZeString("-0.25")));
    loose.SetAttribute(ZeHashedString(ZeString("Item1")), ZeVariant(7.0));
    loose.SetAttribute(ZeHashedString(ZeString("Types3")), ZeVariant(int32_t(500)));
    ASSERT_TRUE(target->graph.LoadPreset(loose, nullptr));
    // The count of 4 is left over from the preset loaded before, so this check depends on the
    // order of the two loads.
    EXPECT_EQ(other.stepCount, 4);
    EXPECT_EQ(other.StepQuantization, 1);
    EXPECT_EQ(other.edited.stepValues[0], -0.25);
    EXPECT_EQ(other.edited.stepValues[1], 1.0);
    EXPECT_EQ(other.edited.stepValues[2], 0.0);
    // The 37 types run from 0 to 36, so 500 is limited to the last one. The type 9 that the
    // earlier preset gave step 2 goes back to 0, because this preset does not name it.
    EXPECT_EQ(other.stepTypes[3], 36);
    EXPECT_EQ(other.stepTypes[2], 0);

    // A sub-item without its value raises the reader's error before anything changed.
    ZeXMLElement damaged;
    // The count and the first value are valid and would be accepted on their own. They show that
    // the loader reads the whole preset before it writes anything: had it stored values as it
    // went, the count would be 9 and step 0 would hold 0.75.
    damaged.SetAttribute(ZeHashedString(ZeString("Count")), ZeVariant(int32_t(9)));
    damaged.SetAttribute(ZeHashedString(ZeString("Item0")), ZeVariant(0.75));
    damaged.AddSubItem(ZeString("Item5"));
    EXPECT_THROW(target->graph.LoadPreset(damaged, nullptr), ZeException);
    EXPECT_EQ(other.stepCount, 4);
    EXPECT_EQ(other.edited.stepValues[0], -0.25);
}

// [SECTION] ADSR voice marker

// The marker stands at the voice's share of its length through the graph's mapping; a voice that
// reaches its end, or never started, is marked finished and not drawn again.
TEST(ZeADSRVoiceMarkerTest, FollowsTheVoiceAndStopsAtItsEnd)
{
    // With these numbers the marker's column is 10 + 100 * position / end.
    ZeGraphMapping mapping;
    mapping.xOffset = 0;
    mapping.xScale = 100;
    mapping.xOrigin = 10;
    ZeBitmap bitmap(120, 20);
    ZeDrawerToZeBitmap drawer(&bitmap);
    const ZeColor red = ZeColor::FromRGBA(255, 0, 0, 255);
    // Collects the columns that are red in both row 5 and row 15, so a single stray pixel does not
    // count as a marker; it takes a line that runs down the bitmap.
    const auto markedColumns = [&]
    {
        std::vector<int32_t> columns;
        for (int32_t x = 0; x < 120; ++x)
            if (bitmap.GetPixel(x, 5) == red && bitmap.GetPixel(x, 15) == red)
                columns.push_back(x);
        return columns;
    };
    // The voices end at 2. Position 1 is half of that and falls on column 10 + 50 = 60. Position 2
    // already counts as finished, so the end itself is excluded, and the huge negative position is
    // that of a voice that never started.
    struct Case
    {
        double position;
        std::vector<int32_t> columns;
        bool finished;
    } cases[] = {{0, {10}, false}, {1, {60}, false}, {2, {}, true}, {-1e50, {}, true}};
    for (const Case& c : cases)
    {
        bitmap.Fill(ZeColor::FromRGBA(0, 0, 0, 255));
        ZeADSRVoice voice;
        voice.position = c.position;
        voice.end = 2;
        ZePaintADSRVoiceMarker(voice, mapping, drawer, ZeRect{0, 19, 0, 0}, red);
        EXPECT_EQ(markedColumns(), c.columns) << c.position;
        EXPECT_EQ(voice.finished, c.finished) << c.position;
        // A finished voice is not drawn, wherever it stands.
        voice.finished = true;
        // Position 1 would be drawn at column 60 if the voice were still running, so an empty
        // bitmap here can come only from the finished flag.
        voice.position = 1;
        bitmap.Fill(ZeColor::FromRGBA(0, 0, 0, 255));
        ZePaintADSRVoiceMarker(voice, mapping, drawer, ZeRect{0, 0, 0, 19}, red);
        EXPECT_TRUE(markedColumns().empty());
    }
}

// The editor's paint draws another thread's voices at the same place, ties to even, but only reads
// them: a voice that has not started, or has ended, stays as it is.
TEST(ZeADSRVoiceMarkerTest, PlayingVoicesAreDrawnButNeverMarked)
{
    ZeGraphMapping mapping;
    mapping.xOffset = 0;
    mapping.xScale = 100;
    mapping.xOrigin = 10;
    ZeBitmap bitmap(120, 20);
    ZeDrawerToZeBitmap drawer(&bitmap);
    const ZeColor red = ZeColor::FromRGBA(255, 0, 0, 255);
    // The two fractional positions test the rounding of halves. 1.25 of 2 gives 10 + 62.5 = 72.5,
    // which goes to the even 72 where rounding up would give 73; 0.75 gives 47.5, which goes to 48
    // where cutting off would give 47.
    struct Case
    {
        double position;
        bool drawn;
        int32_t column;
    } cases[] = {{0, true, 10}, {1, true, 60}, {1.25, true, 72}, {0.75, true, 48}, {2, false, -1}, {-1e50, false, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.position);
        bitmap.Fill(ZeColor::FromRGBA(0, 0, 0, 255));
        ZeADSRVoice voice;
        voice.position = c.position;
        voice.end = 2;
        // The return value tells whether the marker was drawn. It replaces the finished flag as
        // the way to report a voice outside its length, because the voice may belong to another
        // thread and must not be written.
        EXPECT_EQ(ZeDrawADSRVoiceMarker(voice, mapping, drawer, ZeRect{0, 19, 0, 0}, red), c.drawn);
        EXPECT_FALSE(voice.finished);
        // Compares every column, so a second marker would fail as well. The -1 of the cases
        // without a marker matches no column.
        for (int32_t x = 0; x < 120; ++x)
            EXPECT_EQ(bitmap.GetPixel(x, 10) == red, x == c.column) << x;
    }
}

TEST(ZeStepSequencerWindowTest, MenuRunnerIsInstalled)
{
    // The hooks are static and shared by the whole process, so their present values are kept and
    // put back at the end.
    const auto menuHook = ZeEnvelopeCurve::s_menuHook;
    const auto steps = ZeEnvelopeGraphMenu::s_stepSequencerRunner;
    const auto analyser = ZeEnvelopeGraphMenu::s_analyserRunner;
    ZeRegisterEnvelopeGraph();
    // These are EXPECT and not ASSERT checks on purpose of control flow: a failed ASSERT would
    // leave the test before the hooks are restored.
    EXPECT_NE(ZeEnvelopeCurve::s_menuHook, nullptr);
    EXPECT_NE(ZeEnvelopeGraphMenu::s_stepSequencerRunner, nullptr);
    EXPECT_NE(ZeEnvelopeGraphMenu::s_analyserRunner, nullptr);
    // The hooks open modal windows; the other tests run without them.
    ZeEnvelopeCurve::s_menuHook = menuHook;
    ZeEnvelopeGraphMenu::s_stepSequencerRunner = steps;
    ZeEnvelopeGraphMenu::s_analyserRunner = analyser;
}

// [SECTION] Custom shape editor

TEST(ZeSignalShapeEditorWindowTest, PeriodAxisUnlessBandLimited)
{
    StyledScope scope;
    // The generator is declared outside the inner block, so the first window is gone before the
    // flag changes and a second window is built on the same generator.
    ZeSignalGenerator generator;
    {
        ZeSignalShapeEditorWindow window(&scope.root, &generator);
        EXPECT_EQ(window.id, ZeString("SignalGenerator_EnvelopeEditor"));
        EXPECT_EQ(window.GetCaption(), ZeString("Edit the signal shape"));
        EXPECT_EQ(window.curve->envelope, &generator.customShape);
        EXPECT_EQ(window.presets.GetPresetName(), ZeString("ZeOscillatorCustomShape"));
        EXPECT_EQ(window.editor->xAxis, &window.periodAxis);
        ASSERT_EQ(window.periodAxis.GetLineCount(), 17);
        EXPECT_EQ(window.periodAxis.GetLine(1).label.GetText(), ZeString("1.2"));
        EXPECT_DOUBLE_EQ(window.periodAxis.GetLine(4).position, 0.25);
        EXPECT_EQ(window.editor->GetXValueText(0.5), ZeString("3.00"));
    }
    generator.bandLimited = true;
    ZeSignalShapeEditorWindow window(&scope.root, &generator);
    EXPECT_EQ(window.editor->xAxis, &window.axisX);
    // Clears what is pending on the shape's event while the generator that holds the shape still
    // exists.
    generator.customShape.events[1].ClearPending();
}

// [SECTION] Sample level analyser

ZeSampleBuffer MakeSample(double rate, std::initializer_list<float> levels, int32_t samplesPerLevel)
{
    // Builds one section per level in which the samples alternate between plus and minus half the
    // level. The peak is therefore the same anywhere inside a section, and the factor 0.5 means
    // that the expected levels come out only if the analysis scales by the loudest section.
    ZeSampleBuffer b;
    b.SetFormat(2, rate, static_cast<int32_t>(levels.size()) * samplesPerLevel, true);
    float* data = b.GetChannel(0);
    int32_t i = 0;
    for (float level : levels)
        for (int32_t k = 0; k < samplesPerLevel; ++k, ++i)
            data[i] = (k % 2 ? -level : level) * 0.5f;
    // A lone full-scale sample in the second channel, louder than anything in the first. If it
    // were counted, the first point would become the loudest and the expected levels would no
    // longer hold.
    b.GetChannel(1)[0] = 1.0f;
    return b;
}

TEST(ZeSampleLevelAnalyzerTest, ConvertsLevelsIntoPoints)
{
    ZeEnvelope e;
    // Ten samples at 1000 Hz are 10 ms, exactly one analysis step of 0.01 s per level. Analysing
    // up to 0.03 s takes in the first three levels and leaves out the 0.4.
    const ZeSampleBuffer sample = MakeSample(1000, {0.2f, 1.0f, 0.6f, 0.4f}, 10);
    ZeSampleLevelAnalyzerWindow::ConvertLevels(e, sample, 0, 0.03, 0.01);
    ASSERT_EQ(e.GetPointCount(), 3);
    EXPECT_DOUBLE_EQ(e.GetPoint(0).x, 0.0);
    // Positions are shares of the analysed stretch and not seconds: the second point is at 0.01 /
    // 0.03 = 1/3.
    EXPECT_NEAR(e.GetPoint(1).x, 1.0 / 3, 1e-12);
    EXPECT_NEAR(e.GetPoint(0).y, 0.2, 1e-6);
    // The loudest level is divided by itself and gives 1 almost exactly, while its neighbours
    // carry the rounding of the float samples and need the wider tolerance.
    EXPECT_NEAR(e.GetPoint(1).y, 1.0, 1e-12);
    EXPECT_NEAR(e.GetPoint(2).y, 0.6, 1e-6);

    // The end beyond the duration stops at the last sample; start at or after end adds nothing.
    ZeSampleLevelAnalyzerWindow::ConvertLevels(e, sample, 0, 1, 0.01);
    // The sample lasts 0.04 s, which makes four points. That it is four and not seven shows that a
    // conversion replaces the earlier points; in the same way the empty range below leaves none.
    EXPECT_EQ(e.GetPointCount(), 4);
    ZeSampleLevelAnalyzerWindow::ConvertLevels(e, sample, 0.03, 0.02, 0.01);
    EXPECT_EQ(e.GetPointCount(), 0);

    // Silence gives points at MinY.
    e.minY = -1;
    // 4800 samples at 48000 Hz last 0.1 s and give ten points. There is no peak to scale by, and
    // the lower limit of -1 tells a level at the bottom of the range from a plain 0.
    const ZeSampleBuffer silent = MakeSample(48000, {0.0f}, 4800);
    ZeSampleLevelAnalyzerWindow::ConvertLevels(e, silent, 0, 1, 0.01);
    ASSERT_EQ(e.GetPointCount(), 10);
    EXPECT_EQ(e.GetPoint(9).y, -1.0);
}

TEST(ZeSampleLevelAnalyzerTest, WindowWaitsForASample)
{
    StyledScope scope;
    ZeEnvelopeCurve curve;
    curve.envelope->AddPoint(ZeEnvelopePoint(0, 0.5, 0));
    ZeSampleLevelAnalyzerWindow window(&scope.root, &curve);
    EXPECT_EQ(window.id, ZeString("SampleLevelAnalyzer"));
    EXPECT_FALSE(window.graphEditor->flags.visible);
    window.detail = 0.02;
    // Without a sample Analyse returns with the envelope untouched, so the point added above is
    // still there.
    window.Analyse();
    EXPECT_EQ(curve.envelope->GetPointCount(), 1);
    // Assigning the sample directly takes the place of loading a file, so UpdateGraph has to be
    // called by hand to show the graph. The 40 samples last 0.04 s, and a detail of 0.02 s turns
    // them into two points.
    window.sample = MakeSample(1000, {0.5f, 1.0f}, 20);
    window.UpdateGraph();
    EXPECT_TRUE(window.graphEditor->flags.visible);
    window.Analyse();
    EXPECT_EQ(curve.envelope->GetPointCount(), 2);
    curve.envelope->events[1].ClearPending();
}

// A file that loads while its conversion fails: the failure is shown in an error box, and the
// loaded sample is still shown with its duration on the markers.
TEST(ZeSampleLevelAnalyzerTest, AFailedConversionStillShowsTheLoadedSample)
{
    StyledScope scope;
    const std::string file = scope.home.Path() + "/level.wav";
    // Two levels of 250 samples at 1000 Hz make a file of 0.5 s, the duration expected on the end
    // marker below.
    MakeSample(1000, {0.5f, 1.0f}, 250).SaveWAVE(ZeString::FromUTF8(file), ZeString());
    ZeEnvelopeCurve curve;
    curve.envelope->AddPoint(ZeEnvelopePoint(0, 0.5, 0));
    graphstest::RefusingLock refusing;
    // The lock goes in after the point was added, so just the conversion meets the refusal. The
    // lock object is destroyed before the curve, which is why the pointer is set back to null
    // further down.
    curve.envelope->lock = &refusing;
    ZeSampleLevelAnalyzerWindow window(&scope.root, &curve);
    graphstest::ShowHeadless(scope, window);
    std::vector<std::string> errors;
    const auto previousHook = GetHelpHooks().showErrorBox;
    // Replaces the error box with a list, so that no box waits for an answer. The hook is global
    // and refers to a local, so it must be put back before the test returns.
    GetHelpHooks().showErrorBox = [&errors](ZeControl*, const ZeContentPtr& message, const ZeString&)
    { errors.push_back(message.GetText().ToUTF8()); };
    // Answers the file dialog as soon as it is shown, by entering the path and accepting it.
    // Without this nobody would choose a file.
    ZeGetFileSelectorWindowHooks().windowShown = [&](ZeFileSelectorWindow* selector)
    {
        selector->SetFullFilePath(ZeString::FromUTF8(file), false);
        selector->ConfirmAndAccept(1);
    };
    auto* load = dynamic_cast<ZeButton*>(window.FindControl(ZeString("File")));
    ASSERT_NE(load, nullptr);
    load->Click();
    // The queue has to run while both hooks are still in place, since they refer to the path and
    // the error list of this test.
    ZeGlobalEventQueue().Run();
    ZeGetFileSelectorWindowHooks().windowShown = nullptr;
    GetHelpHooks().showErrorBox = previousHook;
    curve.envelope->lock = nullptr;

    EXPECT_EQ(window.fileName.ToUTF8(), file);
    // Comparing the whole list also checks that the failure is reported once and not repeated.
    EXPECT_EQ(errors, std::vector<std::string>{"Could not acquire lock."});
    EXPECT_TRUE(window.graphEditor->flags.visible);
    EXPECT_DOUBLE_EQ(window.endMarker.mapping.maxX, 0.5);
    // The refused conversion must leave the envelope as it was, with its single point.
    EXPECT_EQ(curve.envelope->GetPointCount(), 1);
    curve.envelope->events[1].ClearPending();
    ZeGlobalEventQueue().Run();
}

// [SECTION] Pictures

TEST(ZeEnvelopeWindowsPicture, EditorWindowAndMenu)
{
    StyledScope scope;
    ZeEnvelope envelope;
    const double points[][2] = {{0, 0.1}, {0.3, 0.8}, {0.55, 0.35}, {0.8, 0.9}, {1, 0.2}};
    for (const auto& p : points)
        envelope.AddPoint(ZeEnvelopePoint(p[0], p[1], 0));
    envelope.GetPoint(0).flags |= ZeEnvelopePoint::fixed;
    envelope.GetPoint(4).flags |= ZeEnvelopePoint::fixed;
    envelope.GetPoint(1).type = 8;
    // The flags and the type were written straight into the points, which the envelope cannot
    // notice, so the change is announced by hand before the window is built.
    envelope.Changed();
    ZeEnvelopeEditorWindow window(&scope.root, ZeString("EnvelopeEditor"), ZeString("Envelope"), &envelope);
    window.style = scope.style.get();
    if (!window.flags.hasNativeWindow)
        scope.system.CreateNativeWindow(&window);
    ZeTestShowWindow(scope.system, window);
    // The order matters: style and native window first, then showing, then one frame to paint. The
    // back buffer holds the picture only after that frame.
    scope.system.Frame(&window);
    ZeBitmap* shot = scope.system.GetBackBuffer(&window);
    ASSERT_NE(shot, nullptr);
    graphstest::ExpectStoredPicture(*shot, "envelope-editor-window.png");

    // The menu is given the address of this array, and the array holds the address of a point
    // inside the envelope. Both are declared before the menu and so outlive it.
    ZeArray<ZeEnvelopePoint*> selection;
    selection.Add(&envelope.GetPoint(1));
    ZeEnvelopeGraphMenu menu(window.editor, window.curve, ZePoint{20, 20}, &selection, true);
    menu.style = scope.style.get();
    if (!menu.flags.hasNativeWindow)
        scope.system.CreateNativeWindow(&menu);
    ZeTestShowWindow(scope.system, menu);
    scope.system.Frame(&menu);
    ZeBitmap* menuShot = scope.system.GetBackBuffer(&menu);
    ASSERT_NE(menuShot, nullptr);
    graphstest::ExpectStoredPicture(*menuShot, "envelope-menu.png");
    envelope.events[1].ClearPending();
}
} // namespace

namespace
{
// [SECTION] Sample harmonic analyser

// A sum of harmonics of f0 with the given amplitudes.
ZeSampleBuffer MakeTone(double rate, double f0, std::initializer_list<double> amplitudes, int32_t length)
{
    // Adds up a * sin(2 pi * f0 * h * i / rate) for h = 1, 2, 3 and so on, then halves the sum to
    // leave headroom: amplitudes 1, 0.5 and 0.25 stay within 0.875.
    ZeSampleBuffer b;
    b.SetFormat(1, rate, length, true);
    float* data = b.GetChannel(0);
    for (int32_t i = 0; i < length; ++i)
    {
        double v = 0;
        int32_t h = 1;
        // The harmonic number advances with every amplitude, zeros included, so a zero skips a
        // harmonic: {1.0, 0.3, 0.0, 0.2} sounds harmonics 1, 2 and 4.
        for (double a : amplitudes)
            v += a * std::sin(2 * 3.141592653589793 * f0 * h++ * i / rate);
        data[i] = static_cast<float>(v * 0.5);
    }
    return b;
}

TEST(ZeSampleHarmonicAnalyzerTest, FindsThePartialsOfATone)
{
    const ZeSampleBuffer tone = MakeTone(44100, 441, {1.0, 0.5, 0.25}, 44100);
    ZeHarmonicAnalysisSettings s;
    double fundamental = 0;
    std::vector<ZePartial> partials;
    ZeSampleHarmonicAnalyzerWindow::AnalysePartials(tone, 0.1, s, fundamental, partials);
    // The estimate may be 3 percent off, about 13 Hz here. The ratios below are relative to the
    // estimated fundamental and have tolerances of their own.
    EXPECT_NEAR(fundamental, 441, 441 * 0.03);
    // An ASSERT, because the next checks index the first three partials.
    ASSERT_GE(partials.size(), 3u);
    // By level, loudest first: the fundamental, then harmonics 2 and 3.
    EXPECT_TRUE(partials[0].fundamental);
    EXPECT_NEAR(partials[0].ratio, 1.0, 0.02);
    EXPECT_NEAR(partials[1].ratio, 2.0, 0.05);
    EXPECT_NEAR(partials[2].ratio, 3.0, 0.05);
    // Levels are relative to the loudest partial. The second harmonic has an amplitude of 0.25 in
    // the samples, but half that of the fundamental, hence 0.5.
    EXPECT_NEAR(partials[1].level, 0.5, 0.1);
    for (size_t i = 1; i < partials.size(); ++i)
        EXPECT_LE(partials[i].level, partials[i - 1].level + 1e-10);

    s.sortByFrequency = true;
    ZeSampleHarmonicAnalyzerWindow::AnalysePartials(tone, 0.1, s, fundamental, partials);
    for (size_t i = 1; i < partials.size(); ++i)
        EXPECT_GE(partials[i].ratio, partials[i - 1].ratio - 1e-10);

    // A short sample is analysed once, zero-padded; silence finds no fundamental and keeps the last one.
    const ZeSampleBuffer silence = MakeTone(44100, 441, {0.0}, 1000);
    fundamental = 123;
    ZeSampleHarmonicAnalyzerWindow::AnalysePartials(silence, 0, s, fundamental, partials);
    EXPECT_EQ(fundamental, 123);
}

TEST(ZeSampleHarmonicAnalyzerTest, LevelsOfATwoToneSampleKeepTheirBits)
{
    // Two tones over several blocks: the averaged levels of the partials found are pinned bit for bit.
    ZeSampleBuffer tone = MakeTone(44100, 441, {1.0, 0.3, 0.0, 0.2}, 30000);
    // Adds a tone of 0.7 radians per sample, about 4913 Hz or 11.14 times 441 Hz, so it falls
    // between the harmonics. Together with harmonics 1, 2 and 4 that makes four tones, as many as
    // the levels counted below.
    float* data = tone.GetChannel(0);
    for (int32_t i = 0; i < 30000; ++i)
        data[i] += static_cast<float>(0.1 * std::sin(0.7 * i));
    ZeHarmonicAnalysisSettings s;
    // The digest covers the levels in sequence, so their order is part of the pinned result.
    s.sortByFrequency = true;
    double fundamental = 0;
    std::vector<ZePartial> partials;
    ZeSampleHarmonicAnalyzerWindow::AnalysePartials(tone, 0.05, s, fundamental, partials);
    std::vector<double> levels;
    for (const ZePartial& p : partials)
        levels.push_back(p.level);
    // Hashes the raw bytes of the doubles. Merely adding in a different order can alter the last
    // bit of a level and so the digest, even where the printed numbers look the same.
    const std::string digest =
        ZeTestDigest(std::string(reinterpret_cast<const char*>(levels.data()), levels.size() * sizeof(double)));
    EXPECT_EQ(levels.size(), 4u);
    EXPECT_EQ(digest, "2c9c4be311c47781");
}

TEST(ZeSampleHarmonicAnalyzerTest, DefaultsCover7680Samples)
{
    // 4096 + 7 x 512 samples from the position: a tone that starts later is not seen.
    struct Case
    {
        // Everything before this sample is silenced. A tone from 7680 on begins just behind the
        // last sample analysed, while one from 7000 on leaves 680 samples of it inside the last
        // blocks.
        int32_t toneStart;
        bool found;
    } cases[] = {{7680, false}, {7000, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.toneStart);
        ZeSampleBuffer b = MakeTone(44100, 441, {1.0}, 20000);
        std::fill(b.GetChannel(0), b.GetChannel(0) + c.toneStart, 0.0f);
        double fundamental = 0;
        std::vector<ZePartial> partials;
        ZeSampleHarmonicAnalyzerWindow::AnalysePartials(b, 0, ZeHarmonicAnalysisSettings(), fundamental, partials);
        EXPECT_EQ(!partials.empty(), c.found);
    }
}

TEST(ZeSampleHarmonicAnalyzerTest, WindowWaitsForASample)
{
    StyledScope scope;
    ZeSampleHarmonicAnalyzerWindow window(&scope.root, nullptr);
    EXPECT_EQ(window.id, ZeString("SampleHarmonicAnalyzer"));
    EXPECT_EQ(window.GetCaption(), ZeString("Analyse harmonics from a sample"));
    for (const char* id : {"File", "Threshold", "FFTSize", "Iterations", "SortByFrequency", "ExpectInharmonic"})
        EXPECT_NE(window.FindControl(ZeString::FromUTF8(id)), nullptr) << id;
    EXPECT_FALSE(window.sampleEditor->flags.visible);
    // Without a sample the analysis does nothing and leaves the list of partials empty.
    window.Analyse();
    EXPECT_TRUE(window.partials.empty());
    // Set directly in place of loading a file, so UpdateGraphs is called by hand. 20000 samples
    // are more than the 7680 that the default settings cover.
    window.sample = MakeTone(44100, 441, {1.0, 0.5}, 20000);
    window.UpdateGraphs();
    EXPECT_TRUE(window.spectrumEditor->flags.visible);
    window.Analyse();
    EXPECT_FALSE(window.partials.empty());
}
} // namespace

namespace
{
// Lays a window out on the headless system and paints it.
ZeBitmap* PaintWindow(StyledScope& scope, ZeControl& window)
{
    // The style and the native window must be there before the window is shown, and the frame must
    // have run before the back buffer is read. The result may be null, so callers assert on it,
    // and they do not free it.
    window.style = scope.style.get();
    if (!window.flags.hasNativeWindow)
        scope.system.CreateNativeWindow(&window);
    ZeTestShowWindow(scope.system, window);
    scope.system.Frame(&window);
    return scope.system.GetBackBuffer(&window);
}

TEST(ZeEnvelopeWindowsPicture, StepSequencerAndLevelAnalyser)
{
    StyledScope scope;
    int32_t count = 6;
    // The six steps in use mix both signs, zero and full level; the remaining 26 values are
    // zero-initialized.
    double values[32] = {0.5, -0.25, 1.0, 0.0, -0.75, 0.25};
    ZeStepSequencerWindow steps(&scope.root, ZeString("EnvelopeStepSequencerEditor"), ZeString("Step sequencer"),
                                &count, values, nullptr, nullptr);
    ZeBitmap* shot = PaintWindow(scope, steps);
    ASSERT_NE(shot, nullptr);
    graphstest::ExpectStoredPicture(*shot, "step-sequencer-window.png");

    ZeEnvelopeCurve curve;
    ZeSampleLevelAnalyzerWindow analyser(&scope.root, &curve);
    analyser.sample = MakeSample(1000, {0.2f, 1.0f, 0.6f, 0.4f, 0.8f}, 200);
    // The sample lasts 5 * 200 / 1000 = 1 s, so an end of 0.8 lies inside it. It is set before
    // UpdateGraph so that the picture includes it.
    analyser.end = 0.8;
    analyser.UpdateGraph();
    ZeBitmap* analyserShot = PaintWindow(scope, analyser);
    ASSERT_NE(analyserShot, nullptr);
    graphstest::ExpectStoredPicture(*analyserShot, "sample-level-analyzer.png");
    curve.envelope->events[1].ClearPending();
}

// The step graph: a press sets the step at once and a drag follows; Ctrl drags finely and stays on
// the first step it meets; the right button resets a step or opens its menu.
TEST(ZeStepSequencerWindowTest, GraphDragsFineStepsAndRightClicks)
{
    StyledScope scope;
    int32_t count = 4;
    double values[32] = {};
    ZeStepSequencerWindow window(&scope.root, ZeString("EnvelopeStepSequencerEditor"), ZeString("Step sequencer"),
                                 &count, values, nullptr, nullptr);
    ASSERT_NE(PaintWindow(scope, window), nullptr);
    ZeGraphEditor& ed = *window.editor;
    ZeStepSequenceGraph& graph = window.graph;
    // The helper below turns steps and values into pixels through the graph's mapping, so the
    // mapping has to match the painted layout first.
    graph.UpdateTransform(ed);
    // Step s covers s + 1 to s + 2 on the axis, so its centre is s + 1.5: step 1 is at 2.5, and -1
    // gives 0.5, a place before the first step. Rounding to whole pixels is why the values set by
    // the mouse are checked with a tolerance of 0.03.
    const auto at = [&](double step, double value)
    {
        return ZePoint{static_cast<int32_t>(std::lround(graph.mapping.PixelX(step + 1.5))),
                       static_cast<int32_t>(std::lround(graph.mapping.PixelY(value)))};
    };
    // Moves a point of the editor to window coordinates by adding the editor's position, as the
    // message expects. The result is 1 if the graph used the message and 0 if not.
    const auto send = [&](int32_t code, ZePoint p, uint8_t modifiers = 0)
    {
        ZeControlMessage m;
        m.code = code;
        m.x = p.x + ed.windowPosition.x;
        m.y = p.y + ed.windowPosition.y;
        m.modifiers = modifiers;
        return graph.OnMessage(ed, m);
    };

    // Moving without a press is not taken and changes nothing.
    EXPECT_EQ(send(ZeControlMessage::MouseMove, at(1, 0.5)), 0);
    EXPECT_EQ(values[1], 0.0);
    EXPECT_EQ(graph.GetCursor(ed, ZePoint{}), 0);
    EXPECT_EQ(send(ZeControlMessage::LeftDown, at(1, 0.5)), 1);
    EXPECT_NEAR(values[1], 0.5, 0.03);
    EXPECT_EQ(graph.GetCursor(ed, ZePoint{}), 6);
    // A plain drag sets the step that is now under the pointer, here step 2, and not the one where
    // the press began.
    EXPECT_EQ(send(ZeControlMessage::MouseMove, at(2, -0.5)), 1);
    EXPECT_NEAR(values[2], -0.5, 0.03);
    EXPECT_EQ(send(ZeControlMessage::LeftUp, at(2, -0.5)), 1);
    // The first release ended the drag, so a second one has no press to belong to and is not
    // taken.
    EXPECT_EQ(send(ZeControlMessage::LeftUp, at(2, -0.5)), 0);
    EXPECT_EQ(graph.GetCursor(ed, ZePoint{}), 0);

    // Fine: a press outside every step changes nothing; the first step met keeps changing.
    const ZePoint outside = at(-1, 0);
    EXPECT_EQ(send(ZeControlMessage::LeftDown, outside, kModifierControl), 1);
    EXPECT_EQ(values[3], 0.0);
    // Fine dragging adds a thousandth of the range of 2 for each pixel upwards, so 10 pixels give
    // 0.02 whatever the height of the plot. Step 3 is the first step the pointer meets and is now
    // the one being edited.
    send(ZeControlMessage::MouseMove, ZePoint{at(3, 0).x, outside.y - 10}, kModifierControl);
    EXPECT_NEAR(values[3], 2 * 0.001 * 10, 1e-12);
    // The pointer is now over step 0, yet the further 10 pixels still go to step 3 and step 0
    // keeps its 0.0.
    send(ZeControlMessage::MouseMove, ZePoint{at(0, 0).x, outside.y - 20}, kModifierControl);
    EXPECT_GT(values[3], 0.02 + 1e-12);
    EXPECT_EQ(values[0], 0.0);
    send(ZeControlMessage::LeftUp, outside);

    // Ctrl + right click resets the step, a plain one opens the step menu; the global setting swaps them.
    EXPECT_EQ(send(ZeControlMessage::RightDown, at(1, 0), kModifierControl), 1);
    // The reset happens on the press. The release that follows is taken once, as the end of that
    // press, and a second one is not.
    EXPECT_EQ(values[1], 0.0);
    EXPECT_EQ(send(ZeControlMessage::RightUp, at(1, 0)), 1);
    EXPECT_EQ(send(ZeControlMessage::RightUp, at(1, 0)), 0);
    // A value other than the default, to show that opening the menu alone does not reset the step.
    values[2] = 0.75;
    EXPECT_EQ(send(ZeControlMessage::RightDown, at(2, 0)), 1);
    auto* menu = dynamic_cast<ZeMenu*>(graph.stepMenu);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(values[2], 0.75);
    ZeControlEventArgs choice;
    // Code 1 is the value of the "Default value" entry. The event is executed immediately and not
    // queued, so the step can be checked right after the call.
    choice.code = 1;
    menu->ChosenEvent.ExecuteImmediately(choice);
    EXPECT_EQ(values[2], 0.0);
    // Ends the right press that opened the menu before the next one starts.
    send(ZeControlMessage::RightUp, at(2, 0));
    values[2] = 0.75;
    ZeGetGlobalSettings().rightClickDefault = true;
    send(ZeControlMessage::RightDown, at(2, 0));
    // The setting is global, so it is switched back directly after the one press that needs it.
    ZeGetGlobalSettings().rightClickDefault = false;
    EXPECT_EQ(values[2], 0.0);
    // Losing the focus forgets every pointer.
    send(ZeControlMessage::FocusLost, at(2, 0));
    // The last right press was never released. Losing the focus has dropped it, so the late
    // release is not taken.
    EXPECT_EQ(send(ZeControlMessage::RightUp, at(2, 0)), 0);
}

// With a generator the step graph draws the generator's edited shape, filled from the middle.
TEST(ZeStepSequencerWindowTest, GeneratorGraphDrawsTheEditedShape)
{
    StyledScope scope;
    ZeSignalGenerator generator;
    std::unique_ptr<ZeStepSequencerWindow> window(
        ZeStepSequencerWindow::ZeStepSequencerWindow_Generator(&scope.root, &generator));
    ZeBitmap* shot = PaintWindow(scope, *window);
    ASSERT_NE(shot, nullptr);
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("step-sequencer-generator.png")));
    // Painting fills the graph's wave buffer. Its length is checked first, and the preview below
    // is rendered into a buffer of that same length.
    ASSERT_EQ(window->graph.wave.size(), static_cast<size_t>(ZeStepSequenceGraph::kWaveLength));
    std::vector<float> expected(ZeStepSequenceGraph::kWaveLength);
    generator.RenderPreview(expected.data());
    // Compared without tolerance: the graph must show exactly what the generator renders for its
    // edited state.
    EXPECT_EQ(window->graph.wave, expected);
    // The curve leaves the middle row of the plot somewhere.
    const ZeRect& plot = window->editor->plotRect;
    const ZePoint origin = window->editor->windowPosition;
    std::set<uint32_t> colours;
    for (int32_t y = plot.y1; y < plot.y2; y += 3)
        colours.insert(shot->GetPixel(origin.x + (plot.x1 + plot.x2) / 2, origin.y + y).ToUInt32());
    // The plot rectangle is relative to the editor, so the editor's position is added to read the
    // window's picture. Sampling one column through the middle must give more than two colours,
    // more than a plain background with a single line colour would.
    EXPECT_GT(colours.size(), 2u);
}
} // namespace
