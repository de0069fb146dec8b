// ZeStepSequencerWindow and its step graph.
#include "graphs/envelope/ZeStepSequencerWindow.h"

#include "bindings/ZeValueBindingSpecial.h"
#include "controls/ZeButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/menus/ZeMenu.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeKnob.h"
#include "core/ZeVariant.h"
#include "core/numeric/ZeGlobalRandom.h"
#include "core/settings/ZeGlobalSettings.h"
#include "core/text/format/ZeFormatter.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/presets/ZePresetBar.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeDrawer.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "drawing/ZeStandardIconNames.h"
#include "graphics/ZeBitmap.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/envelope/ZeEnvelopeGraphMenu.h"
#include "graphs/envelope/ZeEnvelopeWindows_Internal.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlMessage.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "gui/windowing/ZeWindows.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "synthesis/ZeSignalGenerator.h"
#include "synthesis/ZeSignalShapeTables.h"

#include <algorithm>
#include <cmath>

namespace
{
ZeHashedString Key(const char* name)
{
    return ZeHashedString(ZeString::FromUTF8(name));
}

// The colour of the step icons: the background colour (style colour 1) made to stand out on
// itself: a dark one brightened until its largest channel is full, a light one black, black white.
ZeColor StepIconColor(ZeColor background)
{
    // The largest channel alone decides between brightening and black, so a strong single colour
    // such as pure blue counts as light.
    const int32_t m = std::max({background.r, background.g, background.b});
    // Black is answered first because the scaling below divides by m.
    if (m == 0)
        return ZeColor::FromRGBA(255, 255, 255, 255);
    // With (20, 40, 60) m is 60 and the result is (85, 170, 255), the same hue at full strength.
    // From m = 128 on, each channel becomes 0.
    const auto channel = [m](uint8_t v) { return static_cast<uint8_t>(m < 128 ? v * 255 / m : 0); };
    return ZeColor::FromRGBA(channel(background.r), channel(background.g), channel(background.b), 255);
}

// The picture of a step shape: its 32 samples as filled columns under their outline.
ZeBitmap* MakeStepIcon(int32_t type, ZeColor color)
{
    // Ownership passes to the caller; the window's constructor hands the bitmap on to the button's
    // icon with SetOwnedBitmap.
    auto* bitmap = new ZeBitmap(32, 32);
    bitmap->Fill(ZeColor::FromRGBA(color.r, color.g, color.b, 0));
    const float* table = ZeSignalShapeTables::GetStepTable(type);
    ZeDrawerToZeBitmap drawer(bitmap);
    ZeArray<ZePointD> outline;
    outline.Add(ZePointD{0, 31});
    for (int32_t x = 0; x < 32; ++x)
    {
        // Each column reads every 32nd table entry, the last one being entry 992. A sample of 0.5
        // gives s = 15.5: the column fills rows 16 to 31 and the outline passes at 15.5.
        const double s = 31 * std::clamp(static_cast<double>(table[x * 32]), 0.0, 1.0);
        drawer.FillRectangle(ZeRect{x, 31 - static_cast<int32_t>(s), x, 31}, color, BlendMode::Overlay);
        outline.Add(ZePointD{static_cast<double>(x), 31 - s});
    }
    // Together with the first point at (0, 31) this ties both ends of the outline to the bottom
    // row, so a shape that starts or ends high gets vertical sides.
    outline.Add(ZePointD{31, 31});
    drawer.PolyLine(outline, ZePen{color, 1, BlendMode::Overlay}, ZePoint{0, 0});
    return bitmap;
}

int32_t RunForMenu(ZeEnvelopeGraphMenu& menu, int32_t& count, double* values, double minimum, double maximum,
                   double base)
{
    // The window edits count and values in place through the pointers. The values array needs
    // kMaxSteps entries, whatever the count, because the constructor copies all of them for
    // Cancel.
    ZeStepSequencerWindow window(&menu, ZeString("EnvelopeStepSequencerEditor"), ZeString("Step sequencer"), &count,
                                 values, nullptr, nullptr);
    // These come after construction because the constructor runs UpdateAxes, which sets baseValue
    // to 0. Without a generator UpdateAxes leaves minimum and maximum alone.
    window.minimum = minimum;
    window.maximum = maximum;
    window.baseValue = base;
    return window.RunModal();
}
} // namespace

// [SECTION] Step graph

void ZeStepSequenceGraph::GetRange(double& minX, double& maxX, double& minY, double& maxY)
{
    // Step i covers x from i + 1 to i + 2, so 8 steps span 1 to 9.
    minX = 1;
    maxX = *m_window.count + 1;
    minY = m_window.minimum;
    maxY = m_window.maximum;
}

// Without a generator each step is drawn as a bar from the base to its value; with one, the
// rendered waveform takes the place of the bars.
void ZeStepSequenceGraph::Paint(ZeGraphEditor& ed, ZeDrawer& drawer)
{
    UpdateTransform(ed);
    if (m_window.generator != nullptr)
    {
        PaintWave(ed, drawer);
        return;
    }
    const ZeColor color = GetColor(&ed, drawer);
    const ZeColor fill = ZeColor::FromRGBA(color.r, color.g, color.b, color.a / 3);
    // A base outside the shown range is moved to its nearest edge, so the bars grow from the
    // border of the plot.
    const double base = std::clamp(m_window.baseValue, m_window.minimum, m_window.maximum);
    for (int32_t i = 0; i < *m_window.count; ++i)
    {
        const double v = std::clamp(m_window.values[i], m_window.minimum, m_window.maximum);
        // One pixel is taken off at either side, which leaves a gap between neighbouring bars.
        const int32_t x1 = static_cast<int32_t>(std::lround(mapping.PixelX(i + 1))) + 1;
        const int32_t x2 = static_cast<int32_t>(std::lround(mapping.PixelX(i + 2))) - 1;
        const int32_t yValue = static_cast<int32_t>(std::lround(mapping.PixelY(v)));
        const int32_t yBase = static_cast<int32_t>(std::lround(mapping.PixelY(base)));
        // The value can lie below the base, and pixel rows grow downwards, so the two edges are
        // sorted first.
        ZeRect bar{x1, std::min(yValue, yBase), x2, std::max(yValue, yBase)};
        if (ze::detail::ClipRect(bar, ed.plotRect).IsEmpty())
            continue;
        drawer.FillRectangle(ze::detail::ClipRect(bar, ed.plotRect), fill, BlendMode::AlphaBlend);
        // This band of three rows marks the value itself; a step that sits exactly on the base
        // would otherwise hardly show.
        ZeRect top{x1, yValue - 1, x2, yValue + 1};
        drawer.FillRectangle(ze::detail::ClipRect(top, ed.plotRect), color, BlendMode::AlphaBlend);
    }
}

// Draws the generator's output over the whole plot. The vertical placement is computed here from
// the editor's visible range instead of the graph's mapping.
void ZeStepSequenceGraph::PaintWave(ZeGraphEditor& ed, ZeDrawer& drawer)
{
    ZeDrawerStateGuard clip(drawer, ed.plotRect);
    if (clip.IsEmpty())
        return;
    // RenderPreview gets a bare pointer, so the buffer must have its full length before the call.
    wave.resize(kWaveLength);
    m_window.generator->RenderPreview(wave.data());
    const ZeColor color = GetColor(&ed, drawer);
    // A full alpha of 255 becomes (25500 + 100) >> 8 = 100, so the filled area stays lighter than
    // the line on top.
    const ZeColor fill = ZeColor::FromRGBA(color.r, color.g, color.b, static_cast<uint8_t>((color.a * 100 + 100) >> 8));
    const ZeRect& p = ed.plotRect;
    const double viewStart = ed.GetViewYStart();
    const double viewSpan = ed.GetViewYEnd() - viewStart;
    // The start of the view maps to the bottom row p.y2 and its end to p.y1. With a view of 0 to 1
    // and rows 0 to 200, 0.5 lands on row 100.
    const auto pixelY = [&](double normalised) { return p.y2 - (normalised - viewStart) * (p.y2 - p.y1) / viewSpan; };
    // Samples run from -1 to 1 and are drawn at (s + 1) / 2, so 0.5 is the silent level from which
    // the area is filled.
    const int32_t baseline = static_cast<int32_t>(std::nearbyint(pixelY(0.5)));
    const ZeRect visible = drawer.GetClipRect();
    ZeArray<ZePointD> points;
    // The highest sample of each column, so that narrow peaks stay visible.
    int64_t previous = -1;
    for (int32_t c = visible.x1; c <= visible.x2; ++c)
    {
        // The product is formed in 64 bits, and the clamp keeps columns beside the plot on the
        // first or last sample.
        const int64_t index =
            std::clamp<int64_t>(static_cast<int64_t>(c - p.x1) * kWaveLength / (p.x2 - p.x1 + 1), 0, kWaveLength - 1);
        float sample = wave[static_cast<size_t>(index)];
        // If the previous column read sample 10 and this one reads 14, samples 11 to 13 are
        // compared as well. The first column has no predecessor and takes its own sample alone.
        if (previous >= 0)
            for (int64_t i = previous + 1; i < index; ++i)
                sample = std::max(sample, wave[static_cast<size_t>(i)]);
        previous = index;
        const double s = std::clamp(static_cast<double>(sample), -1.0, 1.0);
        points.Add(ZePointD{static_cast<double>(c), pixelY((s + 1) / 2)});
    }
    ZeGraphColorPair colors(fill, fill);
    drawer.PaintHorizontalGraph(points, baseline, colors, BlendMode::AlphaBlend, ZePoint{0, 0});
    drawer.PaintHorizontalPolyLine(points, ZePen{color, ed.ScaleWidth(2), BlendMode::AlphaBlend}, ZePoint{0, 0});
}

// Returns the zero-based step under the pixel, or -1 if there is none.
int32_t ZeStepSequenceGraph::StepAt(ZeGraphEditor& ed, ZePoint pixel)
{
    UpdateTransform(ed);
    // The integer part (towards zero) of the position along the steps; beyond the last is none.
    const double position = mapping.DataX(pixel.x) - 1;
    // The negated comparison also turns away a position that is not a number. With 8 steps, x =
    // 3.7 gives position 2.7 and step 2, while x = 9 gives position 8 and no step.
    if (!(position > -1) || position >= *m_window.count)
        return -1;
    // Without this test the cast would round -0.5 towards zero and hit step 0 from left of the
    // first step.
    return position < 0 ? -1 : static_cast<int32_t>(position);
}

// Stores the value as it comes, so callers bring it into range first. It neither re-renders nor
// repaints; Report has to follow.
void ZeStepSequenceGraph::SetStepValue(int32_t step, double value)
{
    if (step < 0 || step >= ZeStepSequencerWindow::kMaxSteps)
        return;
    // With a shape button selected, an edit also paints that shape onto the step. At -1 no shape
    // is selected and the step keeps its type.
    if (m_window.generator != nullptr && m_window.selectedType >= 0)
    {
        m_window.generator->stepTypes[step] = m_window.selectedType;
        m_window.generator->OnStepType.ExecuteImmediately(ZeSignalGeneratorEventArgs{m_window.generator, step});
    }
    m_window.values[step] = value;
}

// Announces a finished edit. For a generator the window's own handler on this event runs Apply,
// which commits and re-renders; otherwise listeners just learn of the change.
void ZeStepSequenceGraph::Report(ZeGraphEditor& ed, int32_t)
{
    ZeControlEventArgs args;
    args.control = &m_window;
    m_window.SequenceEditedEvent.ExecuteImmediately(args);
    ed.Invalidate();
}

void ZeStepSequenceGraph::ResetStep(ZeGraphEditor& ed, int32_t step)
{
    // The range may exclude the base: with limits 0.2 to 1 and a base of 0 the step is reset to
    // 0.2. A selected shape is applied here too, through SetStepValue.
    SetStepValue(step, std::clamp(m_window.baseValue, m_window.minimum, m_window.maximum));
    Report(ed, step);
}

ZeStepSequenceGraph::~ZeStepSequenceGraph()
{
    // The graph owns the last step menu; its window outlives it (the graph is a member of the
    // window), so the menu leaves a whole parent.
    delete stepMenu;
}

void ZeStepSequenceGraph::ShowStepMenu(ZeGraphEditor&, int32_t step)
{
    // At most one step menu exists at a time; the previous one goes when the next is opened or
    // when the graph is destroyed.
    delete stepMenu;
    auto* menu = new ZeMenu(&m_window, ZeString("Menu"));
    stepMenu = menu;
    menu->AddDefaultValueItems(!m_window.help.IsEmpty());
    // The step index is captured by value, so the reset reaches the step that was clicked,
    // wherever the pointer has gone since.
    menu->ChosenEvent.AddHandler(&m_window,
                                 [this, step](ZeControlEventArgs& args)
                                 {
                                     if (args.code == 1 && m_window.editor != nullptr)
                                         ResetStep(*m_window.editor, step);
                                     else if (args.code == 2 && ZeWindows::s_showControlHelp)
                                         ZeWindows::s_showControlHelp(false, &m_window);
                                 });
    if (menu->flags.hasNativeWindow)
        menu->ShowAtCursor();
}

// Sets the step under the pixel to the pixel's height. Returns false and changes nothing if no
// step is hit.
bool ZeStepSequenceGraph::EditAt(ZeGraphEditor& ed, ZePoint pixel)
{
    const int32_t step = StepAt(ed, pixel);
    if (step < 0)
        return false;
    // Rows above or below the plot give the maximum or minimum, so a drag that overshoots
    // vertically still reaches the limits.
    const double y = std::clamp(mapping.DataY(pixel.y), m_window.minimum, m_window.maximum);
    SetStepValue(step, m_window.Quantize(y));
    Report(ed, step);
    return true;
}

// Handles the press as well as each move of a left drag. Without Ctrl the step under the pointer
// is set, so one sweep can draw over many steps.
bool ZeStepSequenceGraph::MoveTo(ZeGraphEditor& ed, PointerState& state, const ZeControlMessage& message, ZePoint pixel,
                                 int32_t pointerId)
{
    if (!(message.modifiers & kModifierControl))
    {
        // The result is ignored on purpose: a drag that leaves the steps still belongs to this
        // graph and goes on when it returns.
        EditAt(ed, pixel);
        return true;
    }
    // Fine: the step under the first move that meets one keeps changing by the vertical motion.
    if (state.lockedStep < 0)
        state.lockedStep = StepAt(ed, pixel);
    if (state.lockedStep < 0)
        return true;
    // Pixel rows grow downwards, so moving up gives a positive delta and raises the value.
    const int32_t delta = lastPosition.y - pixel.y;
    if (delta == 0)
        return true;
    const int32_t step = state.lockedStep;
    // One pixel is a thousandth of the range: between -1 and 1, 10 pixels up add 0.02. Fine
    // changes are clamped but do not pass through Quantize.
    SetStepValue(step, std::clamp(m_window.values[step] + (m_window.maximum - m_window.minimum) * 0.001 * delta,
                                  m_window.minimum, m_window.maximum));
    // A purely relative drag needs a fixed reference point. If the cursor could be put back,
    // lastPosition stays as it is; otherwise it follows the pointer, so the same distance is not
    // counted twice.
    if (pixel != lastPosition)
    {
        // The pointer goes back where it was, so that a fine drag never runs out of screen.
        const bool placed = pointerId == 0 && ed.SetCursorPosition(lastPosition, pixel, true) == lastPosition;
        if (!placed)
            lastPosition = pixel;
    }
    Report(ed, step);
    return true;
}

// Returns 1 for a message the graph has used and 0 for one it leaves to others.
int32_t ZeStepSequenceGraph::OnMessage(ZeGraphEditor& ed, ZeControlMessage& message)
{
    if (*m_window.count < 1)
        return 0;
    // Message coordinates are made relative to the editor's window, as the mapping expects.
    const ZePoint at{message.x - ed.windowPosition.x, message.y - ed.windowPosition.y};
    // Each pointer has its own drag state. Ids beyond the array are clamped and share the last
    // entry.
    PointerState& state = pointers[std::clamp(message.pointerId, 0, kPointerCount - 1)];
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
        state.leftDrag = true;
        // Clearing the locked step makes each new fine drag choose its step afresh.
        state.lockedStep = -1;
        lastPosition = at;
        // The press itself already edits, so a simple click sets a step.
        return MoveTo(ed, state, message, at, message.pointerId) ? 1 : 0;
    case ZeControlMessage::MouseMove:
        return state.leftDrag && MoveTo(ed, state, message, at, message.pointerId) ? 1 : 0;
    case ZeControlMessage::RightDown:
    case ZeControlMessage::RightDoubleClick:
    {
        if (message.code == ZeControlMessage::RightDown)
            state.rightPress = true;
        if (!state.rightPress)
            return 0;
        // A right press beside the steps is still consumed but does nothing more.
        const int32_t step = StepAt(ed, at);
        if (step < 0)
            return 1;
        const bool ctrlOnly =
            (message.modifiers & (kModifierControl | kModifierAlt | kModifierShift)) == kModifierControl;
        // The setting swaps the two gestures. When it is off, Ctrl with the right button resets
        // the step and a plain right click opens the menu; when it is on, it is the other way
        // round.
        if (ctrlOnly != ZeGetGlobalSettings().rightClickDefault)
            ResetStep(ed, step);
        else
            ShowStepMenu(ed, step);
        return 1;
    }
    case ZeControlMessage::LeftUp:
    {
        // The release is claimed only if the matching press began here; the right button follows
        // the same rule.
        const bool was = state.leftDrag;
        state.leftDrag = false;
        return was ? 1 : 0;
    }
    case ZeControlMessage::RightUp:
    {
        const bool was = state.rightPress;
        state.rightPress = false;
        return was ? 1 : 0;
    }
    case ZeControlMessage::FocusLost:
        // The releases may never arrive once the focus is gone, so the drags of all pointers end
        // here. Returning 0 leaves the message to others as well.
        for (PointerState& p : pointers)
            p = PointerState{};
        return 0;
    default: return 0;
    }
}

int32_t ZeStepSequenceGraph::GetCursor(ZeGraphEditor& ed, ZePoint)
{
    // Only the first pointer's buttons matter for the cursor shape.
    if (!pointers[0].leftDrag && !pointers[0].rightPress)
        return 0;
    return (ed.GetModifierKeys() & kModifierControl) ? 13 : 6;
}

bool ZeStepSequenceGraph::SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                                     const ZeString& proposedName)
{
    // The base class goes first; if it declines, none of the sequence is written.
    if (!ZePresetObject::SavePreset(preset, presetIndex, parent, alreadyNamed, proposedName))
        return false;
    ZeStoreContext context{ZeStoreContext::kSaving, &preset};
    const int32_t n = *m_window.count;
    preset.SetAttribute(Key("Count"), ZeVariant(n));
    // The value 1 is left out, and LoadPreset reads a missing attribute as 1.
    if (m_window.GetQuantization() != 1)
        preset.SetAttribute(Key("Quantization"), ZeVariant(m_window.GetQuantization()));
    // All kMaxSteps values are saved, including those beyond the current count, whereas the types
    // below are saved for the first n steps only.
    double items[ZeStepSequencerWindow::kMaxSteps];
    std::copy(m_window.values, m_window.values + ZeStepSequencerWindow::kMaxSteps, items);
    context.StoreIndexedDoubles(items, ZeString("Item"), 0);
    if (m_window.generator != nullptr)
        ZeSignalGenerator::StoreIntArray(context, m_window.generator->stepTypes, ZeString("Types"), 0, n, 0);
    return true;
}

bool ZeStepSequenceGraph::LoadPreset(ZeXMLElement& preset, ZeControl*)
{
    // Everything is read into copies first, so that a damaged preset (an item without its value)
    // raises its error before any step has changed.
    ZeStoreContext context{0, &preset};
    // A preset without a count keeps the current number of steps.
    int32_t n = *m_window.count;
    // GetAttribute takes no name and refers to the attribute that HasAttribute has just found, so
    // the two calls belong together. A stored count of 1 becomes 2.
    if (preset.HasAttribute(Key("Count")))
        n = std::clamp(preset.GetAttribute().ToInt(), 2, ZeStepSequencerWindow::kMaxSteps);
    const int32_t q = preset.HasAttribute(Key("Quantization")) ? std::clamp(preset.GetAttribute().ToInt(), 1, 100) : 1;
    double items[ZeStepSequencerWindow::kMaxSteps];
    context.StoreIndexedDoubles(items, ZeString("Item"), 0);
    int32_t types[ZeStepSequencerWindow::kMaxSteps] = {};
    if (m_window.generator != nullptr)
    {
        std::copy(m_window.generator->stepTypes, m_window.generator->stepTypes + ZeStepSequencerWindow::kMaxSteps,
                  types);
        ZeSignalGenerator::StoreIntArray(context, types, ZeString("Types"), 0, n, 0);
    }
    *m_window.count = n;
    *m_window.quantization = q;
    // Presets can hold any number: 1.7 becomes 1, and an infinity or a non-number becomes 0.
    for (int32_t i = 0; i < ZeStepSequencerWindow::kMaxSteps; ++i)
        m_window.values[i] = std::isfinite(items[i]) ? std::clamp(items[i], -1.0, 1.0) : 0.0;
    // Types index the shape tables, so they are limited to existing shapes. Steps from n on keep
    // the types they had.
    if (m_window.generator != nullptr)
        for (int32_t i = 0; i < n; ++i)
            m_window.generator->stepTypes[i] = std::clamp(types[i], 0, ZeSignalShapeTables::kStepCount - 1);
    m_window.Apply();
    m_window.UpdateAxes();
    // The count was changed behind the knob's back through the shared pointer, so the knob has to
    // be repainted.
    if (m_window.countKnob != nullptr)
        m_window.countKnob->Invalidate();
    return true;
}

// [SECTION] Window

ZeStepSequencerWindow::ZeStepSequencerWindow(ZeControl* parent, const ZeString& id, const ZeString& caption,
                                             int32_t* stepCount, double* stepValues, ZeSignalGenerator* signalGenerator,
                                             ZeControl* signalGeneratorEditor)
    : ZeControl(ze::detail::DialogRootFor(parent), id)
    , count(stepCount)
    , values(stepValues)
    , generator(signalGenerator)
    , generatorEditor(signalGeneratorEditor)
{
    if (parent)
        module = parent->module;
    controlType = 2;
    InitializeAsWindow(parent, caption);
    flags.saveSubControlState = false;
    SetCaptionType(2);
    captionButtonSet = 8;

    *count = std::clamp(*count, 2, kMaxSteps);
    auto* countBinding = new ZeValueBindingInt(ZeValueRef<int32_t>(count), 2, kMaxSteps);
    // This must come before the binding below is made, since the binding takes the pointer as it
    // is at that moment.
    if (generator != nullptr)
        quantization = &generator->StepQuantization;
    // The value 1 shows as "Off", in line with Quantize, which leaves values alone below 2. The
    // quantization knob receives this binding; without a generator there is no such knob and it is
    // deleted further down.
    auto* quantizationBinding =
        new ZeValueBinding_IntSpecialValue(ZeValueRef<int32_t>(quantization), 1, 100, 1, ZeString("Off"));
    percentAxis.AddPercentLines(-100, 100, 20);

    if (generator != nullptr)
    {
        SequenceEditedEvent.AddHandler(this, [this](ZeControlEventArgs&) { Apply(); });
        // The generator outlives the window, so the destructor has to remove these two
        // subscriptions.
        InvalidateOnEvent(generator->OnChange);
        InvalidateOnEvent(generator->GroupEvent(ZeSignalGeneratorGroup::Steps));
    }
    // The state for Cancel is taken after the count was clamped. The arrays are kept whole,
    // because raising the count later opens further steps to editing.
    savedCount = *count;
    std::copy(values, values + kMaxSteps, savedValues);
    if (generator != nullptr)
        std::copy(generator->stepTypes, generator->stepTypes + kMaxSteps, savedTypes);
    // Every edit of the sequence is a change of the window, with the same record (the window as sender).
    ZeControlEvent::AddForwarder(ChangeEvent, SequenceEditedEvent);

    if (generator != nullptr)
    {
        auto* base = new ZeCaptionButton(ZeString("StepBaseLowest"), ZeContentPtr(ZeString("Base on 0%"), 0), false,
                                         ZeBoolBinding::Outside(&generator->StepBaseLowest));
        AddCaptionButton(base);
        // The switch changes the lower limit of the range, so it takes the same path as a new
        // count: new axes, then a commit.
        base->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnCountChanged(); });
    }

    editor = new ZeGraphEditor(this, ZeString("graph"));
    editor->minimalClientSize = ZeSize{300, 200};
    editor->AddGraph(&graph, true);
    editor->xAxis = &stepAxis;
    SetOverlayControl(editor);

    ZeButton* okButton = nullptr;
    ZeButton* cancel = ZeControlBuilder::AddOkCancelButtons(this, 0, &okButton, ZeContentPtr(), ZeContentPtr());
    // Edits go straight into the caller's data, so Ok needs no handler here, while Cancel has to
    // write the saved state back.
    if (cancel != nullptr)
        cancel->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnCancel(); });

    presets.Setup(&graph, ZeString("ZeStepSequence"), this, ZeString());
    // The preset manager's standard controls: the random button, the preset buttons and the
    // clipboard buttons.
    ZePresetBar::AddRandomButton(presets, this, false, true);
    ZePresetBar::CreatePresetButtons(presets, this, 1, false, true, true);
    ZePresetBar::AddClipboardButtons(presets, this);

    if (generator != nullptr)
    {
        auto* types = new ZePanel(this, ZeString("Types"), false);
        (new ZeSideLayout(this, 0))->AddControl(types);
        auto* grid = new ZeLayoutGrid(types, 4);
        const ZeColor iconColor = StepIconColor(GetColor(1));
        ZeButton* previous = nullptr;
        for (int32_t j = 0; j < ZeSignalShapeTables::kStepCount; ++j)
        {
            ZeContentPtr icon;
            icon.Edit().SetOwnedBitmap(MakeStepIcon(j, iconColor));
            auto* button = new ZeButton(types, ZeFormatter(ZeString("Type{0}")).AddInteger(j).GetText(), icon);
            // A radio member: a click selects the type, a click on the selected one goes back to
            // none, so that clicks into the graph set values only.
            button->switchable = true;
            button->unswitchable = true;
            button->SetRadioGroup(&selectedType);
            button->SetSwitchedValue(j);
            button->SetUnswitchedValue(-1);
            // Each button is linked to the one before it, which chains all the shapes into one
            // radio group.
            if (previous != nullptr)
                previous->SetNextInGroup(button);
            previous = button;
            button->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { Invalidate(); });
            if (j == 0)
                (new ZeSideLayout(types, 2))->AddControl(button);
            else
                grid->AddControl(button);
        }
    }

    new ZeLayoutGrid(this, generator != nullptr ? 4 : 2);
    countKnob = ZeControlBuilder::AddKnobToGrid(this, ZeContentPtr(ZeString("Number of steps"), 0), ZeString("Count"),
                                                countBinding, true);
    countKnob->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnCountChanged(); });
    if (generator != nullptr)
    {
        quantizationKnob = ZeControlBuilder::AddKnobToGrid(this, ZeContentPtr(ZeString("Quantization"), 0),
                                                           ZeString("Quantization"), quantizationBinding, true);
        quantizationKnob->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnQuantizationChanged(); });
        new ZeOccupyBorderLayout(this, 0, 8, 0, 0);
        auto* row = new ZeSideLayout(this, 2);
        const auto randomButton = [&](const char* id, const char* caption)
        {
            auto* button =
                new ZeButton(this, ZeString::FromUTF8(id), ZeContentPtr_LiteralIcon(caption, kZeIconRandomize, 1, 0));
            row->AddControl(button);
            return button;
        };
        randomButton("RandomValues", "Random values")
            ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnRandomValues(); });
        randomButton("RandomShapes", "Random shapes")
            ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnRandomShapes(); });
    }
    else
        delete quantizationBinding;
    // This comes last because it uses the editor made above, gives it its vertical axis and
    // calculates the first mapping.
    UpdateAxes();
}

ZeStepSequencerWindow* ZeStepSequencerWindow::ZeStepSequencerWindow_Generator(ZeControl* editor,
                                                                              ZeSignalGenerator* generator)
{
    // The window works directly on the generator's step count and edited step values, so the
    // generator must stay alive as long as the window does.
    auto* window =
        new ZeStepSequencerWindow(editor, ZeString("SignalGenerator_StepSequencer"), ZeString("Step sequencer"),
                                  &generator->stepCount, generator->edited.stepValues, generator, editor);
    window->SetHelp(ZeString(
        "<name>Signal generator step sequencer editor</name> controls the step sequencer shape. You can have various "
        "numbers of steps each with a different value and shape. Note that for classic rectangular shapes the output "
        "can be very rough, hence it may be worth considering using <reference>Smoothness</reference> parameter to "
        "smooth out the resulting shape. This will use additional CPU power of course, but that should be negligible "
        "unless you modulate any of the signal generator parameters."));
    return window;
}

ZeStepSequencerWindow::~ZeStepSequencerWindow()
{
    if (generator != nullptr)
    {
        generator->OnChange.RemoveHandlersOf(this);
        generator->GroupEvent(ZeSignalGeneratorGroup::Steps).RemoveHandlersOf(this);
    }
    // The graph and the axes are members and are destroyed before the ZeControl base, so the
    // editor gives up its pointers to them here.
    editor->RemoveAllGraphs(true, false);
    editor->xAxis = nullptr;
    editor->firstAxis = nullptr;
}

double ZeStepSequencerWindow::Quantize(double value) const noexcept
{
    const int32_t q = *quantization;
    // A single level would make q - 1 zero, and the formula below divides by it.
    if (q < 2)
        return value;
    // The levels lie evenly from the lowest shown value to the top.
    const double t = (value - minimum) / (maximum - minimum);
    // With 5 levels between -1 and 1, a value of 0.3 gives t = 0.65; 2.6 rounds to level 3 and the
    // result is 0.5.
    return minimum + std::nearbyint(t * (q - 1)) / (q - 1) * (maximum - minimum);
}

// Brings both axes, the lower limit and the mapping in line with the count, the quantization and
// the base setting. It has to run after any of these changes.
void ZeStepSequencerWindow::UpdateAxes()
{
    stepAxis.Clear();
    // Four steps give lines at 0, 0.25, 0.5 and 0.75, labelled 1 to 4, and an unlabelled end line
    // at 1.
    for (int32_t v = 1; v <= *count + 1; ++v)
        stepAxis.AddLine(v <= *count ? ZeFormatter(ZeString("{0}")).AddInteger(v).GetText() : ZeString(),
                         static_cast<double>(v - 1) / *count, 0);
    baseValue = 0;
    const bool lowest = generator != nullptr && generator->StepBaseLowest;
    // Only a generator dictates the lower limit here; otherwise the limits chosen by whoever
    // opened the window remain.
    if (generator != nullptr)
        minimum = lowest ? 0 : -1;
    const int32_t q = *quantization;
    if (q >= 2)
    {
        levelAxis.Clear();
        // Five levels are numbered 0 to 4 at 0, 0.25, 0.5, 0.75 and 1, the same positions to which
        // Quantize rounds.
        for (int32_t i = 0; i < q; ++i)
            levelAxis.AddLine(ZeFormatter(ZeString("{0}")).AddInteger(i).GetText(), static_cast<double>(i) / (q - 1),
                              0);
        editor->firstAxis = &levelAxis;
    }
    else
    {
        percentAxis.Clear();
        percentAxis.AddPercentLines(lowest ? 0 : -100, 100, 20);
        editor->firstAxis = &percentAxis;
    }
    // GetRange depends on the count and the limits, so the mapping is renewed before the repaint.
    graph.UpdateTransform(*editor);
    editor->Invalidate();
}

// The common end of every change to the sequence. The generator is committed and updated first, so
// that handlers of the step events and of the change event find it in its new state.
void ZeStepSequencerWindow::Apply()
{
    if (generator != nullptr)
    {
        generator->ApplySettings();
        generator->Update();
        // Both events are sent for each step in use, whichever of them changed, since callers do
        // not say what they altered.
        for (int32_t i = 0; i < *count; ++i)
        {
            generator->OnStepValue.ExecuteImmediately(ZeSignalGeneratorEventArgs{generator, i});
            generator->OnStepType.ExecuteImmediately(ZeSignalGeneratorEventArgs{generator, i});
        }
    }
    FireChangeEvent();
    editor->Invalidate();
}

void ZeStepSequencerWindow::OnCountChanged()
{
    UpdateAxes();
    Apply();
}

void ZeStepSequencerWindow::OnQuantizationChanged()
{
    // A new quantization alters the level axis and later edits only. Existing values stay where
    // they are, so there is nothing to commit.
    UpdateAxes();
    editor->Invalidate();
}

void ZeStepSequencerWindow::OnRandomValues()
{
    const int32_t q = *quantization;
    for (int32_t i = 0; i < *count; ++i)
    {
        // The remainder lies between 0 and 4294967294; the factors below scale it to a range of 0
        // to just under 1, or of -1 to just under 1.
        const uint32_t u = ZeGlobalRandom::Next() % 4294967295u;
        if (q >= 2)
        {
            // With q = 5, n is a whole number from 0 to 4 and the stored value is one of -1, -0.5,
            // 0, 0.5 and 1.
            const double n = std::nearbyint(u * 2.3283064370807974e-10 * (q - 1));
            values[i] = static_cast<float>(static_cast<float>(2 * n * (1.0 / (q - 1))) - 1.0f);
        }
        else
            values[i] = static_cast<float>(u * 4.656612874161595e-10 - 1);
    }
    Apply();
}

void ZeStepSequencerWindow::OnRandomShapes()
{
    if (generator == nullptr)
        return;
    // The low 16 bits of the random number are dropped, and the remainder picks one of the
    // kStepCount shapes.
    for (int32_t i = 0; i < *count; ++i)
        generator->stepTypes[i] =
            static_cast<int32_t>((ZeGlobalRandom::Step() >> 16) % ZeSignalShapeTables::kStepCount);
    Apply();
}

void ZeStepSequencerWindow::OnCancel()
{
    *count = savedCount;
    // The edits were already live, so the old values go back through the same pointer, and Apply
    // then re-renders the generator and tells the listeners.
    std::copy(savedValues, savedValues + kMaxSteps, values);
    if (generator != nullptr)
        std::copy(savedTypes, savedTypes + kMaxSteps, generator->stepTypes);
    Apply();
}

void ZeStepSequencerWindow::Register()
{
    // RunForMenu is local to this source, so the envelope menu reaches it only through this
    // pointer. Register has to run before the menu can open the step sequencer.
    ZeEnvelopeGraphMenu::s_stepSequencerRunner = &RunForMenu;
}
