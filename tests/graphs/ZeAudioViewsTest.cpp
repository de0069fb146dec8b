// Tests of the audio views: the audio layer graph's cached picture, the audio graph editor's axes,
// resolution and shared settings, and the image view with its histograms.
#include "audio/buffer/ZeSampleBuffer.h"
#include "bindings/ZeValueBinding.h"
#include "controls/ZeCheckBox.h"
#include "controls/panels/ZeCollapsiblePanel.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeVariant.h"
#include "graphs/audio/ZeAudioGraphEditor.h"
#include "graphs/audio/ZeAudioLayerGraph.h"
#include "graphs/special/ZeImageHistogramView.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace
{
using controlstest::StyledScope;

// A seeded recording: two channels of a decaying tone with a little noise.
void MakeRecording(ZeSampleBuffer& buffer, double seconds, double rate = 48000.0)
{
    // The product is truncated to whole frames, so 0.25 s at 48000 Hz gives 12000 frames per
    // channel.
    const auto length = static_cast<int32_t>(seconds * rate);
    buffer.SetFormat(2, rate, length, true);
    // The seed is fixed, so each run produces the same samples. It is declared outside the channel
    // loop, so the second channel carries on the sequence and gets different noise from the first.
    uint32_t seed = 12345;
    for (int32_t c = 0; c < 2; ++c)
    {
        float* s = buffer.GetChannel(c);
        for (int32_t i = 0; i < length; ++i)
        {
            // The unsigned product wraps modulo 2^32 by the rules of the language; a signed seed
            // would overflow here.
            seed = seed * 1664525u + 1013904223u;
            // The shift keeps the upper 24 bits, so the quotient lies in 0 up to just under 1 and
            // the noise in -0.5 up to just under 0.5. Scaled by 0.02 below, it adds at most 0.01
            // to the tone.
            const double noise = (seed >> 8) / double(1 << 24) - 0.5;
            // Channel 0 carries 220 Hz and channel 1 carries 330 Hz. The amplitude starts at 0.6
            // and falls by a factor of e^-2 per second, to about 0.08 after one second, so samples
            // stay well inside -1..1.
            s[i] = static_cast<float>(
                0.6 * std::exp(-2.0 * i / rate) * std::sin(2 * 3.14159265 * (220 + 110 * c) * i / rate) + 0.02 * noise);
        }
    }
}

TEST(ZeAudioLayerGraph, PictureIsRenderedOncePerChange)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window(scope.MakeWindow("Audio"));
    window->minimalClientSize = ZeSize{240, 120};
    auto* editor = new ZeGraphEditor(window.get(), ZeString("Editor"));
    window->SetOverlayControl(editor);
    ZeAudioLayerGraph layer;
    editor->AddGraph(&layer, true);
    scope.system.CreateNativeWindow(window.get());
    ZeTestShowWindow(scope.system, *window);

    ZeSampleBuffer buffer;
    MakeRecording(buffer, 0.25);
    layer.SetData(editor, &buffer, ZeBitmapHolder(), true);
    scope.system.Frame(window.get());
    EXPECT_EQ(layer.renderCount, 1);
    EXPECT_EQ(layer.GetPicture().GetWidth(), editor->plotRect.GetWidth());
    // The repaint is requested explicitly, so that an unchanged count means the picture was reused
    // and not merely that there was nothing to paint.
    editor->Invalidate();
    scope.system.Frame(window.get());
    EXPECT_EQ(layer.renderCount, 1) << "a repaint without a change reuses the picture";
    editor->SetViewX(0.25, 0.5);
    scope.system.Frame(window.get());
    EXPECT_EQ(layer.renderCount, 2) << "a zoom renders once";

    layer.layerFlags |= ZeAudioLayerGraph::kSonogram;
    // The new view makes the layer render again with the sonogram flag set. The buffer has 12000
    // frames, so a view end of 1 taken literally would be index 12000, one past the last; the
    // renderer has to stop at 11999.
    editor->SetViewX(0.5, 1.0);
    scope.system.Frame(window.get());
    EXPECT_EQ(layer.sonogramRenderer.endSample, buffer.GetLength() - 1) << "a view end of 1 stops at the last frame";

    // The recording has channels 0 and 1, so 2 is the first index it lacks. The field is written
    // directly, and kDirty is set along with it so that the cached picture is not simply kept.
    layer.channel = 2;
    layer.layerFlags |= ZeAudioLayerGraph::kDirty;
    editor->Invalidate();
    scope.system.Frame(window.get());
    EXPECT_EQ(layer.GetPicture().GetWidth(), 0) << "a channel the buffer lacks paints nothing";
    EXPECT_EQ(ZeAudioLayerGraph::FormatDuration(72000, 48000.0).ToUTF8(), "1.500");
    // The layer is a local declared after the window and so is destroyed before it. It has to
    // leave the editor first, or the editor would outlive a graph it still lists.
    editor->RemoveGraph(&layer, false);
}

TEST(ZeAudioGraphEditor, TimeAxisStepsFollowTheDuration)
{
    struct Step
    {
        // Each pair is a duration and the step expected for it. The steps divide their durations
        // into 10 to 30 parts: 0.3 s by 0.02 gives 15, 3000 s by 100 gives 30, and 0.01 s by 0.001
        // gives 10.
        double seconds, step;
    } steps[] = {{0.3, 0.02}, {100.0, 10.0}, {3000.0, 100.0}, {1.0, 0.1}, {0.01, 0.001}};
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.seconds);
        EXPECT_DOUBLE_EQ(ZeAudioGraphEditor::GetTimeStep(s.seconds), s.step);
    }
}

TEST(ZeAudioGraphEditor, HighResolutionSwitchesTheLevelRange)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window(scope.MakeWindow("Audio"));
    window->minimalClientSize = ZeSize{320, 200};
    // No shared settings are passed, yet the editor has a settings object of its own, which is
    // read through editor->settings below.
    auto* editor = new ZeAudioGraphEditor(window.get(), ZeString("Audio"), nullptr, true);
    window->SetOverlayControl(editor);
    scope.system.CreateNativeWindow(window.get());
    ZeTestShowWindow(scope.system, *window);
    ZeSampleBuffer buffer;
    MakeRecording(buffer, 0.3);
    editor->SetData(&buffer, ZeBitmapHolder(), true);
    EXPECT_DOUBLE_EQ(editor->xMaximum, 0.3);
    EXPECT_EQ(editor->xAxis, &editor->timeAxis);
    // The value passed is a position on the axis, not a level: halfway up reads -40 dB here and
    // -60 dB after the switch, as a linear axis reaching 80 and then 120 dB below zero would give.
    EXPECT_EQ(editor->GetYValueText(0.5).ToUTF8(), "-40.00 dB");
    EXPECT_EQ(editor->levelLayer.valueScale, 3);
    EXPECT_EQ(editor->secondAxis, editor->frequencyAxis.get());

    // The cast gives null both when the id is not found and when the control is of another type;
    // the assertion ends the test in either case before the pointer is used.
    auto* box = dynamic_cast<ZeCheckBox*>(window->FindControl(ZeString("dBHighResolution")));
    ASSERT_NE(box, nullptr);
    box->Toggle();
    // The change event is run here directly, since no message loop runs between the toggle and the
    // checks.
    box->ChangeEvent.ExecutePendingEvent();
    EXPECT_TRUE(editor->settings->highResolution);
    EXPECT_EQ(editor->GetYValueText(0.5).ToUTF8(), "-60.00 dB");
    EXPECT_EQ(editor->levelLayer.valueScale, 4);
}

// The settings panel: its rows in order, with a separator (an empty 8 by 8 control) before the level
// group and before the sonogram group.
TEST(ZeAudioGraphEditor, TheSettingsPanelGroupsItsRows)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window(scope.MakeWindow("Audio"));
    auto* editor = new ZeAudioGraphEditor(window.get(), ZeString("Audio"), nullptr, true);
    window->SetOverlayControl(editor);
    // This box is only the way into the panel: its parent's children are the rows to be listed. No
    // native window is needed, because the editor's constructor has already built the controls.
    auto* box = window->FindControl(ZeString("ShowWave"));
    ASSERT_NE(box, nullptr);
    std::string order;
    for (ZeControl* c : box->parent->children)
    {
        const std::string id = c->id.ToUTF8();
        // A control without an id that does not match the separator's type and size is skipped, so
        // it does not show up in the order and cannot fail the test.
        if (id.empty() && c->controlType == 0 && c->minimalClientSize == ZeSize{8, 8})
            order += "| ";
        else if (!id.empty())
            order += id + " ";
    }
    // The id Opacity occurs three times, so only its place after a Show box tells which layer it
    // belongs to. Every entry appends a space, hence the one at the end.
    EXPECT_EQ(order, "ShowWave Opacity | ShowdB Opacity dBHighResolution | ShowSonogram Opacity SonogramMin "
                     "SonogramMax ");
}

// The sonogram's level buttons reset to the level range's own defaults (-140 dB and 0 dB), not
// to whatever the settings held when the panel was built.
TEST(ZeAudioGraphEditor, TheSonogramLevelsResetToTheirOwnDefaults)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window(scope.MakeWindow("Audio"));
    ZeAudioGraphSettings shared;
    // Both values differ from the expected defaults and are set before the editor is built. A
    // binding that took its default from the settings at that moment would reset to -90 and -10
    // and fail.
    shared.sonogramMinimum = -90;
    shared.sonogramMaximum = -10;
    auto* editor = new ZeAudioGraphEditor(window.get(), ZeString("Audio"), &shared, true);
    window->SetOverlayControl(editor);
    const struct
    {
        const char* id;
        // These point into the shared settings, so the check after a reset sees whether the
        // button's binding wrote to the caller's object.
        int32_t* value;
        int32_t defaultValue;
    } cases[] = {{"SonogramMin", &shared.sonogramMinimum, -140}, {"SonogramMax", &shared.sonogramMaximum, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        auto* button = dynamic_cast<ZeValueButton*>(window->FindControl(ZeString::FromUTF8(c.id)));
        ASSERT_NE(button, nullptr);
        ZeValueBinding* binding = button->GetBinding(false);
        ASSERT_NE(binding, nullptr);
        EXPECT_FALSE(binding->IsDefault());
        binding->ResetToDefault();
        EXPECT_EQ(*c.value, c.defaultValue);
        EXPECT_TRUE(binding->IsDefault());
    }
}

// The three layers render at once on threads of their own; each renders once per change, to the
// same pixels as in an editor that shows that layer alone.
TEST(ZeAudioGraphEditor, LayersRenderTogetherAsTheyWouldAlone)
{
    StyledScope scope;
    ZeSampleBuffer buffer;
    MakeRecording(buffer, 2.0);
    std::unique_ptr<ZeControl> windows[2];
    ZeAudioGraphEditor* editors[2] = {};
    for (int32_t i = 0; i < 2; ++i)
    {
        windows[i] = scope.MakeWindow(i == 0 ? "Together" : "Alone");
        windows[i]->minimalClientSize = ZeSize{320, 200};
        editors[i] = new ZeAudioGraphEditor(windows[i].get(), ZeString("Audio"), nullptr, false);
        // The waveform is not switched on here: the first editor relies on showWaveform being on
        // by default, as its waveform layer is expected to render once.
        editors[i]->settings->showLevel = true;
        editors[i]->settings->showSonogram = true;
        windows[i]->SetOverlayControl(editors[i]);
        scope.system.CreateNativeWindow(windows[i].get());
        ZeTestShowWindow(scope.system, *windows[i]);
        editors[i]->SetData(&buffer, ZeBitmapHolder(), true);
        // Both editors get the same buffer, client size and view, without which the pixel
        // comparison below would mean nothing.
        editors[i]->SetViewX(0.2, 0.6);
    }
    ZeAudioGraphEditor& together = *editors[0];
    // Only the first window is framed here, with all three layers on. The second window's Frame
    // calls come in the loop, once two of its layers are off.
    scope.system.Frame(windows[0].get());
    ZeAudioGraphEditor& alone = *editors[1];
    // Both arrays list the layers in the same order, so one index picks the matching pair and also
    // the flag to switch on.
    ZeAudioLayerGraph* const mine[] = {&together.waveformLayer, &together.levelLayer, &together.sonogramLayer};
    ZeAudioLayerGraph* const theirs[] = {&alone.waveformLayer, &alone.levelLayer, &alone.sonogramLayer};
    for (int32_t layer = 0; layer < 3; ++layer)
    {
        SCOPED_TRACE(layer);
        alone.settings->showWaveform = layer == 0;
        alone.settings->showLevel = layer == 1;
        alone.settings->showSonogram = layer == 2;
        alone.Invalidate();
        scope.system.Frame(windows[1].get());
        EXPECT_EQ(mine[layer]->renderCount, 1);
        EXPECT_EQ(theirs[layer]->renderCount, 1);
        const ZeBitmap& a = mine[layer]->GetPicture();
        const ZeBitmap& b = theirs[layer]->GetPicture();
        // Comparing with the plot's width rules out two empty pictures passing as equal. The size
        // assertions also keep the loops below within both bitmaps.
        ASSERT_EQ(a.GetWidth(), together.plotRect.GetWidth());
        ASSERT_EQ(b.GetWidth(), a.GetWidth());
        ASSERT_EQ(b.GetHeight(), a.GetHeight());
        // Differences are counted first and checked once, so a mismatch gives one failure instead
        // of one per pixel.
        int32_t differing = 0;
        for (int32_t y = 0; y < a.GetHeight(); ++y)
            for (int32_t x = 0; x < a.GetWidth(); ++x)
                differing += a.GetPixel(x, y) != b.GetPixel(x, y);
        EXPECT_EQ(differing, 0);
    }
    for (ZeAudioGraphEditor* e : editors)
        e->SetData(nullptr, ZeBitmapHolder(), true);
}

TEST(ZeAudioGraphEditor, SharedSettingsAndVerticalOrientation)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window(scope.MakeWindow("Audio"));
    ZeAudioGraphSettings shared;
    auto* first = new ZeAudioGraphEditor(window.get(), ZeString("First"), &shared, true);
    auto* second = new ZeAudioGraphEditor(window.get(), ZeString("Second"), &shared, false);
    // The two editors form a closed ring, first to second and back to first, over one settings
    // object.
    first->ringNext = second;
    second->ringNext = first;
    auto* box = dynamic_cast<ZeCheckBox*>(first->FindControl(ZeString("ShowdB")));
    ASSERT_NE(box, nullptr);
    box->Toggle();
    box->ChangeEvent.ExecutePendingEvent();
    EXPECT_TRUE(second->settings->showLevel);

    ZeSampleBuffer buffer;
    MakeRecording(buffer, 2.5);
    // The flag is set before SetData, after which time runs along y: the time axis is the first
    // axis and the 2.5 s duration becomes yMaximum, where the horizontal editor has it in
    // xMaximum.
    second->editorFlags |= ZeAudioGraphEditor::kVerticalFlag;
    second->SetData(&buffer, ZeBitmapHolder(), true);
    EXPECT_EQ(second->firstAxis, &second->timeAxis);
    EXPECT_DOUBLE_EQ(second->yMaximum, 2.5);
    EXPECT_EQ(second->flagsB & ZeGraphEditor::kB_SecondAxisShown, 0);
    EXPECT_TRUE(second->waveformLayer.layerFlags & ZeAudioLayerGraph::kVertical);

    ZeXMLElement saved(ZeString("Audio"));
    ZeStoreContext save{ZeStoreContext::kSaving, &saved};
    ZeAudioGraphSettings defaults;
    defaults.Store(save);
    // A new settings object has a sonogram opacity of 0.5, but a missing attribute loads as 1.0,
    // so 0.5 has to be written. Values equal to their stored defaults are left out.
    EXPECT_EQ(saved.GetAttributeCount(), 1) << "only the sonogram opacity differs from its stored default";
    EXPECT_EQ(saved.GetAttributeString(ZeHashedString(ZeString("AlphaSonogram")), ZeString()).ToUTF8(), "0.5");
    ZeStoreContext load{0, &saved};
    ZeAudioGraphSettings loaded;
    // 0.9 is neither the saved value nor the stored default, so the final check passes only if
    // loading really took the attribute.
    loaded.sonogramOpacity = 0.9;
    loaded.Store(load);
    EXPECT_DOUBLE_EQ(loaded.sonogramOpacity, 0.5);
}

// Settings read from a damaged file stay in their ranges: opacities 0..1 (a text that is no number
// gives the default), sonogram levels in the ranges of their buttons.
TEST(ZeAudioGraphSettings, LoadedValuesStayInTheirRanges)
{
    struct Case
    {
        const char* name;
        const char* key;
        const char* text;
        // Each case stores a single attribute; the other expected values are the defaults for
        // missing ones: 0.5, 1.0, -140 and 0.
        double waveformOpacity, sonogramOpacity;
        int32_t minimum, maximum;
    };
    // Finite numbers are limited to the nearest end of their range: -200..-1 for the floor and
    // -200..0 for the ceiling, each on its own. Infinity is not limited but treated as no number,
    // so "inf" gives the default 0.5 and not 1.
    const Case cases[] = {
        {"in range", "AlphaWave", "0.25", 0.25, 1.0, -140, 0},
        {"opacity above 1", "AlphaWave", "7", 1.0, 1.0, -140, 0},
        {"negative opacity", "AlphaSonogram", "-3", 0.5, 0.0, -140, 0},
        {"opacity not a number", "AlphaSonogram", "nan", 0.5, 1.0, -140, 0},
        {"opacity infinite", "AlphaWave", "inf", 0.5, 1.0, -140, 0},
        {"floor above -1", "ResolutionSonogramMin", "20", 0.5, 1.0, -1, 0},
        {"floor far below", "ResolutionSonogramMin", "-100000", 0.5, 1.0, -200, 0},
        {"ceiling above 0", "ResolutionSonogramMax", "40", 0.5, 1.0, -140, 0},
        {"ceiling far below", "ResolutionSonogramMax", "-999", 0.5, 1.0, -140, -200},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement stored(ZeString("Audio"));
        stored.SetAttribute(ZeHashedString(ZeString::FromUTF8(c.key)), ZeVariant(ZeString::FromUTF8(c.text)));
        ZeStoreContext load{0, &stored};
        ZeAudioGraphSettings loaded;
        loaded.Store(load);
        EXPECT_DOUBLE_EQ(loaded.waveformOpacity, c.waveformOpacity);
        EXPECT_DOUBLE_EQ(loaded.sonogramOpacity, c.sonogramOpacity);
        EXPECT_EQ(loaded.sonogramMinimum, c.minimum);
        EXPECT_EQ(loaded.sonogramMaximum, c.maximum);
    }
}

TEST(ZeImageHistogramView, PicturesAreFittedAndHistogramsFollow)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window(scope.MakeWindow("Image"));
    auto* view = new ZeImageHistogramView(window.get(), ZeString("View"), true);
    window->SetOverlayControl(view);
    scope.system.CreateNativeWindow(window.get());
    ZeTestShowWindow(scope.system, *window);
    struct Fit
    {
        const char* name;
        int32_t width, height;
        // Rectangles include their last row and column, so 0..299 is 300 pixels. The 100 by 50
        // image starts at (300 - 100) / 2 = 100 and (300 - 50) / 2 = 125. The 150 by 600 image is
        // halved to 75 by 300, and its left edge of 112.5 becomes 112.
        ZeRect expected;
    } fits[] = {
        {"fits: copied 1:1 and centred", 100, 50, ZeRect{100, 125, 199, 174}},
        {"too wide: scaled down", 600, 300, ZeRect{0, 75, 299, 224}},
        {"too tall: scaled down", 150, 600, ZeRect{112, 0, 186, 299}},
    };
    for (const Fit& f : fits)
    {
        SCOPED_TRACE(f.name);
        ZeBitmap image(f.width, f.height);
        view->image = &image;
        EXPECT_EQ(view->GetImageRect(ZeRect{0, 0, 299, 299}), f.expected);
        // The view holds a plain pointer to a bitmap that dies at the end of this pass, so it is
        // cleared first.
        view->image = nullptr;
    }

    ZeBitmap picture(4, 1);
    // The largest component here is 0x30. The next three pixels each have 0x80 in a different
    // component, so the count of 3 at 0x80 holds only if all of red, green and blue are
    // considered.
    picture.GetRow(0)[0] = 0xFF102030u;
    picture.GetRow(0)[1] = 0xFF800000u;
    picture.GetRow(0)[2] = 0xFF000080u;
    picture.GetRow(0)[3] = 0xFF008000u;
    view->SetImage(&picture);
    ASSERT_NE(view->valuePanel->histogram, nullptr);
    EXPECT_EQ(view->valuePanel->histogram, &view->histograms.value);
    EXPECT_EQ(view->histograms.value.counts[0x80], 3) << "value is the largest of red, green and blue";
    EXPECT_EQ(view->histograms.value.counts[0x30], 1);

    // A histogram fills its panel's client area and leaves the caption strip above it alone.
    ZeHistogramPanel& blue = *view->bluePanel;
    // With no strip above the client area, the check for zero changed caption pixels would pass
    // without testing anything.
    ASSERT_GT(blue.clientRect.y1, 0) << "the panel has a caption strip";
    const ZeSize panelSize = blue.size;
    const ZeColor background = ZeColor::FromRGBA(10, 20, 30, 255);
    // The panel is painted twice on the same background, with and without its histogram, so the
    // pixels that differ are those the histogram accounts for. The pointer is put back afterwards.
    const ZeBitmap with = controlstest::PaintAlone(blue, panelSize, background);
    const ZeHistogramChannel* shown = blue.histogram;
    blue.histogram = nullptr;
    const ZeBitmap without = controlstest::PaintAlone(blue, panelSize, background);
    blue.histogram = shown;
    int32_t captionChanged = 0, clientChanged = 0;
    // The conditional picks which counter to raise: rows above the client area count as caption,
    // the rest as client.
    for (int32_t y = 0; y < panelSize.height; ++y)
        for (int32_t x = 0; x < panelSize.width; ++x)
            if (with.GetPixel(x, y) != without.GetPixel(x, y))
                ++(y < blue.clientRect.y1 ? captionChanged : clientChanged);
    EXPECT_EQ(captionChanged, 0);
    EXPECT_GT(clientChanged, 0);

    view->SetImage(nullptr);
    EXPECT_EQ(view->valuePanel->histogram, nullptr);
    EXPECT_EQ(view->bluePanel->histogram, nullptr);

    ZeImageHistogramView plain(window.get(), ZeString("Plain"), false);
    // For a view built without histogram panels, asking to show them must not create any, so
    // valuePanel stays null.
    plain.SetShowHistograms(true);
    EXPECT_EQ(plain.valuePanel, nullptr);
    // The parentheses around the expected size are required: the preprocessor would otherwise
    // split the macro's arguments at the comma inside the braces.
    EXPECT_EQ(plain.GetContentMinimalSize(ZeSize{}), (ZeSize{300, 300}));
}
} // namespace
