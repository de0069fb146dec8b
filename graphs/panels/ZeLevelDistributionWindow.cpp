// ZeLevelDistributionWindow and ZeLevelDistributionView.
#include "graphs/panels/ZeLevelDistributionWindow.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/values/ZeKnob.h"
#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeDrawer.h"
#include "dsp/loudness/ZeLevelDistribution.h"
#include "graphics/fonts/ZeFont.h"
#include "graphs/ZeGraphWindows_Internal.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"

#include <algorithm>
#include <cmath>

namespace
{
// Creates the button, puts it in the given layout and returns it, so that the caller can attach a
// click handler or bind its switched state.
ZeButton* AddButton(ZeControl* parent, ZeLayout* layout, const char* id, const char* text, int32_t icon,
                    const char* helpText)
{
    auto* button = new ZeButton(parent, ZeString::FromUTF8(id), ZeContentPtr_LiteralIcon(text, icon, 1, 24));
    button->SetHelp(ZeString::FromUTF8(helpText));
    // The buttons keep their own width, so the knob's caption beside them has room.
    button->layoutRatio.x = 0;
    layout->AddControl(button);
    return button;
}

// Rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3. The value must fit in 32
// bits, as the pixel positions passed here do while they stay near the plot.
int32_t Round(double v) noexcept
{
    return static_cast<int32_t>(std::lround(v));
}

const char* const kWindowHelp =
    "Level distribution graph displays the input level behaviour and can even provide automatic configuration of "
    "the compressor parameters. Whenever you change any of the level detector parameters, this graph becomes "
    "invalid and you should reset it and perform a new analysis.<p>The graph shows a statistical level "
    "distribution. The vertical axis is the input level, which follows your current settings. The horizontal axis "
    "defines the relative occurrence of each level, that is, for how much time the input audio is at each level. "
    "The more that a level value is \"to the right\", the higher is the probability that the input audio at any "
    "moment will have this level. When the input level starts getting analyzed, you will notice how it quickly "
    "represents the dynamic range of the input audio, by shading the area.<p>Dynamic level  (the movable red "
    "vertical line) controls the dynamic range detection threshold. Everything to the right of the threshold is "
    "considered \"highly represented\", and the whole vertical interval is then the actual dynamic range. Dynamic "
    "range describes the range of the commonly-occurring levels in the audio, those to the right of the Dynamic "
    "level. The higher the Dynamic level the lower the dynamic range (and the shaded area) and vice versa. You "
    "will also be able to see how much of the signal falls outside the dynamic range for the selected Dynamic "
    "level.<p>Compressors are used to reduce the dynamic range and make the level variations lower. The idea is "
    "that you let the processor analyze the dynamic range of your material and then select the dynamic range that "
    "you actually want it to have, which will most likely be smaller, and the processor will then set the "
    "compressor <reference>Threshold</reference> and <reference>Ratio</reference> automatically to make that "
    "happen.";

const char* const kAnalyzeHelp =
    "<name>Analyze</name> button enables the analysis. The analyzer ignores silence so you can enable it any time. "
    "Then start playback. For macro-dynamics it is desirable to play the whole song through. For micro-dynamics it "
    "is usually enough to play just some average part of the arrangement. When you have completed the analysis, it "
    "is convenient to disable it to save CPU resources and ensure that the analysis won't be accidentally reset.";

const char* const kResetHelp = "<name>Reset</name> button resets the level distribution analysis.";

const char* const kAutoCompressionHelp =
    "<name>Auto-compression</name> button takes the level distribution analysis and the requested dynamic range "
    "and modifies the compressor parameters such that the output approximates the dynamic range. Note the "
    "compressor can by definition never increase the dynamic range, it can only reduce it.<p>To use this feature, "
    "first enable the analysis, then play your recording, disable the analyser, adjust the <reference>Requested "
    "dynamic range</reference> to your liking and click the button. If you increase the Dynamic level and click "
    "the button, both the compressor <reference>Threshold</reference> will be increased and the "
    "<reference>Ratio</reference> decreased, as less compression is needed. If you increase the "
    "<reference>Requested dynamic range</reference> then only the <reference>Ratio</reference> will be reduced, as "
    "less compression is needed";

const char* const kRequestedRangeHelp =
    "<name>Requested dynamic range</name> defines the output dynamic range that you'd like to achieve after "
    "compression. The dynamic distribution graph displays the actual dynamic range. The compression will reduce "
    "this range making the resulting audio less dynamic.<p><example>For example, let's say that, at a certain "
    "dynamic level, the dynamic range is +22 dB (from -29dB to -7dB). If I set the <reference>Requested dynamic "
    "range</reference> to +11dB I am asking for the audio above the <reference>Threshold</reference> to be "
    "compressed by half. On clicking <reference>Auto compression</reference> the <reference>Threshold</reference> "
    "is set to -29dB and that <reference>Ratio</reference> to 2.00:1.<p>If I set the {red]Requested dynamic "
    "range</reference> to +16.5dB I am asking for the audio above <reference>Threshold</reference> to be "
    "compressed by about 25%. On clicking <reference>Auto compression</reference> the "
    "<reference>Threshold</reference> is set to -29dB and that <reference>Ratio</reference> to 1.31:1. <p>If I set "
    "the {red]Requested dynamic range</reference> to +22dB, no compression is carried out.</example>";
} // namespace

ZeLevelDistributionView::ZeLevelDistributionView(ZeLevelDistribution* source)
    : distribution(source)
{
    // The view covers occurrence 0 to 1 across and -80 to 0 dB upwards. GetRange reports the same
    // four numbers, and the window sets its value ranges and level axis to match; change them
    // together, or the curve and the scale no longer agree.
    mapping.minX = 0;
    mapping.maxX = 1;
    mapping.minY = -80;
    mapping.maxY = 0;
}

void ZeLevelDistributionView::GetRange(double& minX, double& maxX, double& minY, double& maxY)
{
    minX = 0;
    maxX = 1;
    minY = -80;
    maxY = 0;
}

void ZeLevelDistributionView::UpdateTransform(ZeGraphEditor& editor)
{
    // Paint calls this on each pass, so the mapping follows the editor's current size and ranges.
    mapping.Update(editor, flags);
}

// Draws the occurrence curve, then, when a dynamic range was found, a shaded band over it and two
// lines of text. Each early return leaves what has been drawn so far: the curve appears even when
// there is no range, and the band even when a font is not usable.
void ZeLevelDistributionView::Paint(ZeGraphEditor& editor, ZeDrawer& drawer)
{
    ZeDrawerStateGuard guard(drawer, editor.plotRect);
    if (guard.IsEmpty() || !distribution)
        return;
    UpdateTransform(editor);
    // Read from the distribution at every paint; the band and texts further down depend on it.
    opacity = static_cast<float>(distribution->viewOpacity);
    double c[ZeLevelDistribution::kCurveSize] = {};
    // Slots 81 and 82 carry the lower and upper level of the dynamic range. The starting values 0
    // and 1 stand for "no range": if ComputeCurve leaves them alone, upper stays at 1, above the 0
    // dB top of the scale, and the test after the curve ends the painting there.
    c[81] = 0;
    c[82] = 1;
    distribution->ComputeCurve(c);
    const ZeColor color = GetColor(&editor, drawer);
    ZeArray<ZePointD> points;
    // Slot k holds the occurrence of level k - 80 dB, so slot 0 is drawn at -80 dB and slot 60 at
    // -20 dB. Occurrence runs across and level runs upwards.
    for (int32_t k = 0; k < ZeLevelDistribution::kBins; ++k)
        points.Add(ZePointD{mapping.PixelX(c[k]), mapping.PixelY(k - 80)});
    drawer.PolyLine(points, ZePen{color, 1, BlendMode::AlphaBlend}, ZePoint{0, 0});
    const double lower = c[81], upper = c[82];
    if (upper > 0)
        return;
    ZeColor a = drawer.GetStyleColor(1);
    const int32_t yUp = Round(mapping.PixelY(upper));
    const int32_t yLow = Round(mapping.PixelY(lower));
    // A lower bound of exactly 0 is still the starting value, or a range with no height below 0
    // dB. The opacity test is written as a negation, so a value that is not a number also ends
    // here. Views at 0.9 or less show just their curve.
    if (lower == 0 || !(opacity > 0.9f))
        return;
    ZeColor band = a;
    const int32_t largest = std::max({a.r, a.g, a.b});
    // Chooses a band colour that contrasts in brightness with the style colour used for the text:
    // a dark colour is scaled up until its largest channel is 255, a bright one becomes black. For
    // (100, 50, 0) the result is (255, 127, 0); for (200, 100, 0) it is (0, 0, 0).
    const int32_t k = largest < 128 ? 255 : 0;
    // Black has no largest channel to divide by, so it is handled apart and gives a white band.
    if (largest == 0)
        band.r = band.g = band.b = static_cast<uint8_t>(k);
    else
    {
        band.r = static_cast<uint8_t>(a.r * k / largest);
        band.g = static_cast<uint8_t>(a.g * k / largest);
        band.b = static_cast<uint8_t>(a.b * k / largest);
    }
    // Scales the style colour's alpha by about 100/256: 255 becomes 100 and 0 stays 0, so the
    // curve remains visible through the band.
    band.a = static_cast<uint8_t>(((a.a + 1) * 100) / 256);
    const ZeRect plot = editor.plotRect;
    // The higher level is the upper edge, because pixel rows grow downwards while levels grow
    // upwards.
    drawer.FillRectangle(ZeRect{plot.x1, yUp, plot.x2, yLow}, band, BlendMode::AlphaBlend);

    ZeFormatter first(ZeString("Dynamic range: {+0.2} dB"));
    // For a range from -29 to -7 dB the first text shows the difference, 22 dB, and the second
    // shows the two ends.
    first.AddDouble(upper - lower);
    ZeFormatter second(ZeString("{0+.2} dB .. {1+.2} dB"));
    second.AddDouble(lower).AddDouble(upper);
    const ZeString t1 = first.GetText();
    const ZeString t2 = second.GetText();
    ZeFont* bigFont = drawer.GetStyleFont(4);
    ZeFont* font = editor.GetFont();
    // Both fonts are needed, since the two lines are measured and placed as one block; if either
    // has no face, neither line is drawn.
    if (!bigFont || !font || !bigFont->HasFace() || !font->HasFace())
        return;
    int32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    bigFont->GetTextExtent(t1, w1, h1);
    font->GetTextExtent(t2, w2, h2);
    const int32_t left = plot.x1 + 5;
    // Centres the two lines in the band but keeps them from starting above the plot. With the band
    // from row 100 to 200 and text heights 20 and 12, the block starts at (200 - 12 - 20 + 100) /
    // 2 = 134.
    const int32_t top = std::max(plot.y1, (yLow - h2 - h1 + yUp) / 2);
    // In a narrow band the text is taller than the band, so the rectangle is extended to hold both
    // lines plus 9 pixels. In the example above the band's edge at 200 wins over 134 + 12 + 20 + 9
    // = 175.
    const int32_t bottom = std::max(yLow, top + h2 + h1 + 9);
    drawer.AlignedTextOut(*bigFont, ZeRect{left, top, plot.x2, bottom}, t1, 0, a, BlendMode::AlphaBlend);
    drawer.AlignedTextOut(*font, ZeRect{left, top + h1, plot.x2, bottom}, t2, 0, a, BlendMode::AlphaBlend);
}

void ZeDynamicLevelGraph::GetValueText(ZeString& text, ZeGraphEditor& editor, double value)
{
    (void)editor;
    ZeFormatter f(ZeString("Dynamic level {0.0}%"));
    // The value is a fraction, so 0.25 is shown as 25 percent.
    f.AddDouble(value * 100.0);
    text = f.GetText();
}

// Builds a graph editor that works directly on the analyzer: the line, the Analyze button and the
// knob all point at its fields. The analyzer must therefore not be null and must outlive the
// window; the owner may be null.
ZeLevelDistributionWindow::ZeLevelDistributionWindow(ZeControl* owner, const ZeString& name,
                                                     ZeLevelDistributionAnalyzer* source)
    : ZeGraphEditor(ze::detail::WindowRootFor(owner), name)
    , analyzer(source)
{
    InitializeAsWindow(owner ? owner->window : nullptr, ZeString("Level distribution"));
    // The window asks for a repaint on every tick, because nothing here tells it when the
    // analyzer's data has changed.
    repaintTimer.TickEvent.AddHandler(this, [this](ZeTimerEventArgs&) { Invalidate(); });
    levelAxis = std::make_unique<ZeGraphAxis>();
    levelAxis->Build(-80, 0, 10, ZeString("dB"));
    // The base class gets a plain pointer, while the window's unique_ptr keeps ownership of the
    // axis.
    firstAxis = levelAxis.get();
    SetValueRanges(0, 1, -80, 0);

    dynamicLevel.name = ZeString("Dynamic level");
    dynamicLevel.customColor = ZeColor::FromRGBA(220, 40, 40, 255);
    // The line edits the analyzer's value in place, so dragging it needs no handler to pass the
    // new value on.
    dynamicLevel.value = &analyzer->dynamicLevel;
    dynamicLevel.flags &= static_cast<uint8_t>(~ZeGraph::kShowName);
    AddGraph(&dynamicLevel, false);
    for (ZeLevelDistribution* d : analyzer->distributions)
    {
        // Each view is held by a unique_ptr, so its address stays the same when the vector grows,
        // and the pointer given to AddGraph remains valid.
        views.push_back(std::make_unique<ZeLevelDistributionView>(d));
        AddGraph(views.back().get(), false);
    }
    flagsA &= static_cast<uint8_t>(~0x40);
    repaintTimer.Start(250);
    SetHelp(ZeString::FromUTF8(kWindowHelp));

    auto* buttons = new ZeSideLayout(this, 2);
    auto* analyze = AddButton(this, buttons, "Analyze", "Analyze", 47, kAnalyzeHelp);
    analyze->switchable = true;
    // The switch writes the analyzer's flag itself, which is why this button has no click handler,
    // unlike the two that follow.
    analyze->BindSwitched(&analyzer->enabled);
    AddButton(this, buttons, "Reset", "Reset", 116, kResetHelp)
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnReset(); });
    AddButton(this, buttons, "AutoCompression", "Auto-compression", 113, kAutoCompressionHelp)
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnAutoCompression(); });

    // Bound to the analyzer's own field, so AutoCompress can use the knob's setting without it
    // being handed over. The 80 dB limit equals the full height of the level scale.
    auto* range = new ZeValueBindingDouble(ZeValueRef<double>(&analyzer->requestedRange), 0.0, 80.0, 15.0);
    range->SetFormat(ZeString("{+0.2} dB"));
    ZeKnob* knob = ZeControlBuilder::AddKnobToGrid(this, ZeContentPtr(ZeString("Requested dynamic range"), 24),
                                                   ZeString("RequestedRange"), range, true);
    knob->SetHelp(ZeString::FromUTF8(kRequestedRangeHelp));
}

// Takes every added graph out of the base editor before the members are destroyed. The views and
// the line are members and go before the ZeGraphEditor base does, which would otherwise be left
// with pointers to destroyed graphs.
ZeLevelDistributionWindow::~ZeLevelDistributionWindow()
{
    // The timer is stopped first, so no tick asks for a repaint while the graphs are being
    // removed.
    repaintTimer.Stop();
    for (auto& view : views)
        ForgetGraph(view.get());
    ForgetGraph(&dynamicLevel);
}

void ZeLevelDistributionWindow::OnReset()
{
    analyzer->Reset();
    // Shows the cleared state right away, without waiting for the next timer tick.
    Invalidate();
}

// A ZeException from the analyzer is shown to the user as a message box instead of leaving the
// click handler. Exceptions of other types are not caught here and pass on to the caller.
void ZeLevelDistributionWindow::OnAutoCompression()
{
    try
    {
        analyzer->AutoCompress();
    }
    catch (const ZeException& e)
    {
        ShowErrorBox(this, ZeContentPtr(e.GetMessage(), 24), ZeString());
    }
}
