// ZeSignalGeneratorEditor and ZeSignalGeneratorViewer.
//
// [SECTION] Viewer
// [SECTION] Quick-shape icons and shape menu
// [SECTION] Building the editor
// [SECTION] Handlers
// [SECTION] Control operations
#include "graphs/envelope/ZeSignalGeneratorEditor.h"

#include "bindings/ZeValueBindingSpecial.h"
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeControlBuilder.h"
#include "controls/ZeStatic.h"
#include "controls/menus/ZeMenu.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeZoomer.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/settings/ZeGlobalSettings.h"
#include "core/text/format/ZeValueText.h"
#include "dialogs/presets/ZePresetBar.h"
#include "dialogs/presets/ZePresetMenu.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeDrawer.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "drawing/ZeStandardIconNames.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/ZeGraphText_Internal.h"
#include "graphs/envelope/ZeHarmonicsGeneratorWindow.h"
#include "graphs/envelope/ZeSignalGeneratorSettingsWindow.h"
#include "graphs/envelope/ZeSignalShapeEditorWindow.h"
#include "graphs/envelope/ZeStepSequencerWindow.h"
#include "gui/ZeControlMessage.h"
#include "gui/ZePopupDocumenter.h"
#include "gui/layouts/ZeControlFactory.h"
#include "gui/layouts/ZeLayout.h"
#include "io/xml/ZeXMLElement.h"
#include "kernels/ZeOscillatorKernels.h"
#include "platform/ZeWindowMessages.h"
#include "synthesis/ZeShapeBlock.h"
#include "synthesis/ZeSignalGenerator.h"
#include "synthesis/ZeSignalShapeTables.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t kLockExclusive = 1;

// Scales the alpha by numerator / 256. An alpha of 255 with 100 gives 256 * 100 >> 8 = 100, and
// 127 gives 50. The numerator has to stay below 256: with 256, an alpha of 255 would become 256
// and wrap to 0 in the byte.
ZeColor WithAlpha(ZeColor c, int32_t numerator) noexcept
{
    c.a = static_cast<uint8_t>(((c.a + 1) * numerator) >> 8);
    return c;
}

// The shape binding: a position 0..15, snapped to 0.01 (a layout's "step" changes that), whose
// texts are the shape names.
class ZeValueBindingShape final : public ZeValueBindingStepDouble
{
public:
    explicit ZeValueBindingShape(const ZeValueRef<double>& ref)
        : ZeValueBindingStepDouble(ref, 0.0, 15.0, 5.0)
    {
        // The steps are set here because a virtual call made while the base is being constructed
        // does not reach the UpdateSteps override below.
        SetSteps(0.01, 0.1);
    }
    // The fine step stays 0.01 (at most a hundredth of the range) rather than a 4000th of it.
    void UpdateSteps() override
    {
        ZeValueBindingStepDouble::UpdateSteps();
        // For the full range of 15 the limit is 0.15, so 0.01 wins; a range of 0.5 gives a fine
        // step of 0.005. An empty range gives 0, and the steps of the base class then stay.
        const double fine = std::min(0.01, (GetMaximum() - GetMinimum()) * 0.01);
        if (fine > 0.0)
            SetSteps(fine, 10.0 * fine);
    }
    ZeString FormatValue(double value) override { return ZeSignalShapeTables::FormatPosition(value); }
};

// The layout word "signalgeneratorshape": a shape binding on its own storage holding 5.
class ShapeValueCreator final : public ZeControlFactory::ValueTypeCreator
{
public:
    ShapeValueCreator()
        : ValueTypeCreator(ZeString::Borrow("signalgeneratorshape"))
    {
    }
    std::unique_ptr<ZeValueBinding> Create(ZeXMLElement& element) override
    {
        auto binding = std::make_unique<ZeValueBindingShape>(ZeValueRef<double>(5.0));
        // Loading comes after construction, so that what the layout element states replaces the
        // defaults.
        binding->Load(element);
        return binding;
    }
};

// The binding works on the target itself and not on a copy, so the target must outlive the knob.
// Here the targets are fields of the generator's edited settings.
ZeValueBindingDouble* DepthBinding(double* target)
{
    return new ZeValueBindingDouble(ZeValueRef<double>(target), 0.0, 1.0, 0.0);
}

// One period of a quick shape drawn into a 32 x 22 mask as a two-pixel stroke, one pixel in from
// the edges; the columns join, so that the jumps of the rectangle and the saw are drawn too.
void DrawShapeMask(ZeAlphaMask& mask, double (*shape)(double))
{
    mask.SetSize(32, 22);
    // The strokes below set single pixels only, so the rest has to be cleared first.
    mask.Fill(0);
    // Maps columns 1 to 30 to phases 0 to 1, and the values 1 and -1 to rows 2 and 20. With the
    // stroke's second row the picture covers rows 2 to 21 of the 22.
    const auto rowOf = [shape](int32_t x)
    { return static_cast<int32_t>(std::lround(10.5 - 9.0 * shape((x - 1) / 29.0))); };
    // Starting with the first column's own row keeps that column from being joined to something
    // that was not drawn.
    int32_t previous = rowOf(1);
    for (int32_t x = 1; x <= 30; ++x)
    {
        const int32_t row = rowOf(x);
        // Fills from the previous row to the current one. For the rectangle, column 15 is still at
        // phase 14 / 29 and column 16 at 15 / 29, so column 16 is filled from row 2 to row 21 and
        // draws the edge. The clamp keeps GetRow within the mask.
        for (int32_t y = std::min(previous, row); y <= std::max(previous, row) + 1; ++y)
            mask.GetRow(std::clamp(y, 0, 21))[x] = 255;
        previous = row;
    }
}

double SineShape(double t)
{
    return std::sin(2 * 3.14159265358979323846 * t);
}
// Starts at 0, reaches 1 at a quarter and -1 at three quarters, and returns to 0 at the end, so it
// has the same phase as SineShape.
double TriangleShape(double t)
{
    return t < 0.25 ? 4 * t : t < 0.75 ? 2 - 4 * t : 4 * t - 4;
}
double RectangleShape(double t)
{
    return t < 0.5 ? 1 : -1;
}
double SawShape(double t)
{
    return 1 - 2 * t;
}

struct ModeButtonSpec
{
    const char* id;
    const char* text;
    const char* help;
};

constexpr ModeButtonSpec kNormalButton{
    "ModeShape", "Normal",
    "<name>Normal</name> button switches the generator into the normal mode, which lets you edit the shape of the "
    "oscillator. This is especially advantageous for low-frequency oscillators, where the shape matters even though it "
    "doesn't have any physical meaning."};
constexpr ModeButtonSpec kHarmonicsButton{
    "ModeHarmonics", "Harmonics",
    "<name>Harmonics</name> button switches the generator into the harmonics mode, which lets you edit the levels and "
    "phases of individual harmonics. This is especially advantageous for high-frequency oscillators, hence sound "
    "generators."};

// A quick-shape button: its control id and the whole-number position on the 0..15 shape scale that
// it sets.
struct QuickShape
{
    const char* id;
    int32_t shape;
};
// The order must match the masks array in BuildNormalPage, which pairs icons and shapes by index.
// The numbers are positions in the shape knob's list, counted from 0: triangle 1, sine 5,
// rectangle 11, saw 13.
constexpr QuickShape kQuickShapes[] = {{"sin", 5}, {"tri", 1}, {"rect", 11}, {"saw", 13}};
} // namespace

// [SECTION] Viewer

ZeSignalGeneratorViewer::ZeSignalGeneratorViewer(ZeControl* parent, const ZeString& id, ZeSignalGenerator* gen)
    : ZeControl(parent, id)
    , previewTable(previewBuffer + 1)
    , generator(gen)
{
    controlType = 1;
    flags.tabStop = false;
    minimalClientSize.height = 170;
    if (generator != nullptr)
    {
        // Registers repaint handlers with the generator in this viewer's name; the destructor
        // takes them out by the same key.
        InvalidateOnEvent(generator->OnUpdated);
        InvalidateOnEvent(generator->OnHighlight);
    }
}

ZeSignalGeneratorViewer::~ZeSignalGeneratorViewer()
{
    // The generator may live on after the viewer, and a handler left behind would repaint a
    // deleted control.
    if (generator != nullptr)
    {
        generator->OnUpdated.RemoveHandlersOf(this);
        generator->OnHighlight.RemoveHandlersOf(this);
    }
}

int32_t ZeSignalGeneratorViewer::GetContentSize(int32_t& width, int32_t& height)
{
    width = 1;
    height = ScaleHeight(92);
    return 1;
}

// Maps a phase to a pixel column between x1 and x2. A phase above 1 keeps just its fraction: over
// columns 0 to 99, 0.5 gives 50 and 1.25 gives 25.
int32_t ZeSignalGeneratorViewer::HighlightColumn(double u, int32_t x1, int32_t x2) noexcept
{
    const double f = u > 1 ? u - std::floor(u) : u;
    return x1 + static_cast<int32_t>(std::rint((x2 - x1 + 1) * f));
}

// Paints from back to front: the middle line, the filled curve with its outline, the highlight
// column and the depth text. The preview is rendered anew on each paint, so there is no stored
// curve that could become stale.
void ZeSignalGeneratorViewer::PaintContents(ZeDrawer& drawer)
{
    const int32_t x1 = clientRect.x1, y1 = clientRect.y1, x2 = clientRect.x2, y2 = clientRect.y2;
    if (x2 < x1 || y2 < y1 || generator == nullptr)
        return;
    const ZeColor c = drawer.GetStyleColor(1);
    // The names give the opacity in percent: 100 / 256 is about 39 %, 200 / 256 about 78 % and 80
    // / 256 about 31 % of the style colour's own alpha.
    const ZeColor c39 = WithAlpha(c, 100);
    const ZeColor c78 = WithAlpha(c, 200);
    const ZeColor c31 = WithAlpha(c, 80);
    const int32_t ix1 = x1 + 1, iy1 = y1 + 1, ix2 = x2 - 1, iy2 = y2 - 1;
    const int32_t ym = (iy1 + iy2) / 2;
    drawer.Line(ZePoint{ix1 + 4, ym}, ZePoint{ix2 - 4, ym}, ZePen{c31, 1, BlendMode::AlphaBlend});

    {
        // The edited settings are the owner's too (a plug-in's blocks write them under the lock it
        // gave the generator): the preview reads them under the generator's lock, as renders do.
        const ZeLockGuard guard(generator->lock, true, 1);
        generator->RenderPreview(previewTable);
    }
    // Continues the period at both ends: one sample before the start and two after the end.
    // previewTable begins one element into previewBuffer, which makes index -1 valid, so a reader
    // that looks a little past the seam finds the neighbouring period.
    previewBuffer[0] = previewTable[kLength - 1];
    previewTable[kLength] = previewTable[0];
    previewTable[kLength + 1] = previewTable[1];

    // The number of columns from ix1 + 4 to ix2 - 4, both included. For ix1 = 1 and ix2 = 206 that
    // is 198, columns 5 to 202. h is the height of an amplitude of 1 within the same margin of
    // four pixels.
    const int32_t w = ix2 - ix1 - 7;
    const int32_t h = (iy2 - iy1 - 7) / 2;
    // In a viewer too small for a curve, the middle line, highlight and text are still painted.
    if (w > 0 && h > 0)
    {
        // The array is a member and is filled by appending, so the points of the last paint have
        // to go first.
        points.Free();
        // Mode 0 is the plain periodic read of the preview at phases k / W; the other modes bend
        // the phase as the oscillator's transformation of that index does, by the render parameter.
        renderedValues.resize(static_cast<size_t>(w));
        const WavetableOwner table{previewTable};
        // A mode outside the known warps, negative ones included, is drawn as the plain preview.
        const bool warped = renderMode > 0 && renderMode < kShapeWarpCount;
        // Renders w values starting at phase 0 in steps of 1 / w, which is exactly one period over
        // the plot's width.
        if (warped)
            RenderShapeBlock(&table, renderMode, renderedValues.data(), 0.0, 1.0 / w,
                             std::clamp(renderParameter, 0.0, 1.0), 0.0, w, false);
        for (int32_t k = 0; k < w; ++k)
        {
            // The product is formed in 64 bits so that it cannot overflow, and k < w keeps the
            // index below kLength.
            const double v = warped ? renderedValues[static_cast<size_t>(k)]
                                    : previewTable[static_cast<int32_t>(static_cast<int64_t>(k) * kLength / w)];
            // A value of 1 lies 2 * h above the row iy2 - 4 and a value of -1 lies on that row.
            points.Add(ZePointD{static_cast<double>(ix1 + 4 + k), (iy2 - h - 4) - h * v});
        }
        ZeGraphColorPair fill(c39, c39);
        drawer.PaintHorizontalGraph(points, ym, fill, BlendMode::AlphaBlend, ZePoint{0, 0});
        drawer.PaintHorizontalPolyLine(points, ZePen{c78, std::max(1, drawer.ScaleX(3)), BlendMode::AlphaBlend},
                                       ZePoint{0, 0});
    }
    // A negative position means that there is nothing to highlight.
    if (ZeSignalGenerator::GetShowHighlightPosition() && generator->highlightPosition >= 0)
    {
        // Uses the same columns as the curve, so that the mark stands on the phase it belongs to.
        const int32_t x = HighlightColumn(generator->highlightPosition, ix1 + 4, ix2 - 4);
        drawer.FillRectangle(ZeRect{x, iy1, x, iy2}, WithAlpha(c78, 100), BlendMode::AlphaBlend);
    }
    const double depth = generator->edited.Depth;
    // A depth this close to zero counts as none and gets no text.
    if (depth > 1e-8)
        if (ZeFont* font = drawer.GetStyleFont(0))
            drawer.AlignedTextOut(*font, ZeRect{ix1, iy1, ix2, iy2},
                                  ze::detail::Concat({ZeString("Custom sample depth: "), FormatRatioAsPercent(depth)}),
                                  ZeDrawer::kAlignBottom, drawer.GetStyleColor(2), BlendMode::AlphaBlend);
}

// Lets the user change the value behind draggedValue by dragging, by the wheel, or by a double
// click that sets it to 0. Without such a value these messages go to the base class, and the
// viewer is a plain display.
int32_t ZeSignalGeneratorViewer::OnMessage(ZeControlMessage& message)
{
    // Messages carry window coordinates; this makes the point relative to the viewer, the same
    // system that dragStart uses.
    const ZePoint at{message.x - windowPosition.x, message.y - windowPosition.y};
    // Adds to the value, keeps it within -1..1 and fires the change event. It dereferences
    // draggedValue, so each caller tests the pointer first.
    const auto change = [this](double delta)
    {
        *draggedValue = std::clamp(*draggedValue + delta, -1.0, 1.0);
        FireChangeEvent();
    };
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
        // Cleared before the test, so that an old drag state does not survive when there is no
        // value to drag.
        dragging = false;
        if (draggedValue == nullptr)
            break;
        dragStart = at;
        dragging = true;
        // With the mouse captured, moves outside the viewer still arrive here.
        SetCapture();
        return 1;
    case ZeControlMessage::LeftUp:
        if (draggedValue == nullptr)
            break;
        dragging = false;
        ReleaseCapture();
        return 1;
    case ZeControlMessage::LeftDoubleClick:
        if (draggedValue == nullptr)
            break;
        *draggedValue = 0;
        FireChangeEvent();
        return 1;
    case ZeControlMessage::MouseMove:
    {
        if (!dragging || draggedValue == nullptr)
            break;
        // A drag over the full width changes the value by 1: in a viewer 200 pixels wide, 50
        // pixels to the right add 0.25. The difference counts from the last handled position, not
        // from the start of the drag.
        change(static_cast<double>(at.x - dragStart.x) / (clientRect.x2 - clientRect.x1 + 1));
        if (at.x != dragStart.x || at.y != dragStart.y)
        {
            // Moving the pointer back lets a drag go on past the viewer's and the screen's edges.
            const ZePoint placed = SetCursorPosition(dragStart, at, message.param1 > 0);
            // The next difference has to start where the pointer really ended up, otherwise the
            // repositioning itself would count as movement.
            dragStart = placed;
        }
        return 1;
    }
    case ZeControlMessage::Wheel:
        // A wheel turn with Shift, Ctrl or Alt held is left to the base class.
        if (draggedValue == nullptr || (message.modifiers & (kModifierShift | kModifierControl | kModifierAlt)) != 0)
            break;
        change(0.01 * message.GetWheelSteps());
        return 1;
    // When something else takes the capture, no button release may arrive, so the drag ends here;
    // the base class still gets the message.
    case ZeControlMessage::CaptureLost: dragging = false; break;
    default: break;
    }
    return ZeControl::OnMessage(message);
}

int32_t ZeSignalGeneratorViewer::GetHitTestCode(ZePoint point, ZeObject** cursor)
{
    // Tested first, because draggedValue is set during a drag too and the next test would hide
    // this state.
    if (dragging)
        return 13;
    if (draggedValue != nullptr)
        return 12;
    return ZeControl::GetHitTestCode(point, cursor);
}

// [SECTION] Quick-shape icons and shape menu

ZeBitmap* ZeSignalGeneratorEditor::GetShapeMenuIcon(int32_t i)
{
    // An index outside the shapes gives null, which also protects the array access below.
    if (i < 0 || i >= kShapeCount)
        return nullptr;
    // Each icon is drawn once and then kept. The editor owns the bitmaps and the menu receives
    // plain pointers to them.
    if (shapeMenuIcons[i])
        return shapeMenuIcons[i].get();
    // Setting the lowest bit makes both sizes odd, so that there is a true middle row. With a
    // height of 41 the middle is row 20 and the values 1 and -1 reach rows 0 and 40.
    const int32_t w = ScaleWidth(60) | 1;
    const int32_t h = ScaleHeight(40) | 1;
    const ZeColor menuColor = GetColor(1);
    const ZeColor line = ZeColor::FromRGBA(menuColor.r, menuColor.g, menuColor.b, 255);
    // A quarter of the opacity: an alpha of 255 becomes 64.
    const ZeColor fill = ZeColor::FromRGBA(menuColor.r, menuColor.g, menuColor.b, (menuColor.a + 1) >> 2);
    auto bitmap = std::make_unique<ZeBitmap>(w, h);
    bitmap->Fill(ZeColor::FromRGBA(line.r, line.g, line.b, 0));
    const float* table = ZeSignalShapeTables::GetMorphTable(i);
    ZeDrawerToZeBitmap drawer(bitmap.get());
    const int32_t c = h / 2;
    const double r = (h - 1) * 0.5;
    // One period is 8192 table entries, spread over the width of the picture.
    const double step = 8192.0 / w;
    ZeArray<ZePointD> outline;
    // The outline begins with the table's last sample and ends, one column past the picture, with
    // its first. The curve thus continues periodically at both edges, and a jump at the seam is
    // visible.
    outline.Add(ZePointD{0, c - r * table[8191]});
    for (int32_t x = 0; x < w; ++x)
    {
        // The modulo keeps the rounded index within the table.
        const double y = c - r * table[static_cast<int32_t>(std::rint(x * step)) % 8192];
        const int32_t yi = static_cast<int32_t>(std::rint(y));
        // The curve can lie on either side of the middle row, so the two rows are put in order
        // before the fill.
        drawer.FillRectangle(ZeRect{x, std::min(yi, c), x, std::max(yi, c)}, fill, BlendMode::Overlay);
        outline.Add(ZePointD{static_cast<double>(x), y});
    }
    outline.Add(ZePointD{static_cast<double>(w), c - r * table[0]});
    drawer.PolyLine(outline, ZePen{line, 1, BlendMode::Overlay}, ZePoint{0, 0});
    shapeMenuIcons[i] = std::move(bitmap);
    return shapeMenuIcons[i].get();
}

// Opens the list of shapes; with Ctrl held it sets the phase back to 0 instead. It is reached by a
// double click on the shape knob and a right click on the viewer.
void ZeSignalGeneratorEditor::OnShapeMenu()
{
    if ((GetModifierKeys() & kModifierControl) != 0)
    {
        generator->edited.Phase = 0;
        // The setting's event comes before the refresh, in the same order as for the knobs.
        generator->FireSetting(generator->SettingEvent(ZeSignalGeneratorSetting::Phase));
        StandardRefresh();
        return;
    }
    auto* menu = new ZeMenu(this, ZeString("Menu"));
    menu->columnCount = 4;
    // Registers the menu under this editor; the destructor closes it through the same slot if it
    // is still open.
    ZeMenuOwnerSlot::Hold(this, menu);
    shapeMenu = menu;
    menu->DestroyEvent.AddHandler(this,
                                  [this, menu](ZeControlEventArgs&)
                                  {
                                      // The comparison matters when another menu has been opened
                                      // meanwhile: the late end of the older one must not clear
                                      // the pointer to the newer.
                                      if (shapeMenu == menu)
                                          shapeMenu = nullptr;
                                  });
    for (int32_t i = 0; i < kShapeCount; ++i)
    {
        ZeContentPtr content(ZeString::FromUTF8(ZeSignalShapeTables::GetMorphName(i)), 24);
        content.Edit().SetBitmap(GetShapeMenuIcon(i));
        content.Edit().SetBorder(ZePoint{8, 8});
        content.Edit().arrangement = 3;
        content.Edit().alignment = 25;
        // The item's value is the shape index, which OnShapeChosen receives as the event's code.
        auto* item = new ZeMenuItem(content, i);
        menu->AddItem(item);
    }
    menu->ChosenEvent.AddHandler(this, [this](ZeControlEventArgs& args) { OnShapeChosen(args.code); });
    if (menu->flags.hasNativeWindow)
        menu->ShowAtCursor();
}

void ZeSignalGeneratorEditor::OnShapeChosen(int64_t value)
{
    // Negative codes and codes above 99 are ignored; the remaining ones above the scale end at its
    // last position, so 20 becomes 15.
    if (value < 0 || value > 99)
        return;
    const double shape = std::min<double>(static_cast<double>(value), 15.0);
    if (generator->edited.value != shape)
        generator->edited.value = shape;
    // The value was written past the knob, which therefore has to read it again.
    if (shapeKnob != nullptr)
        shapeKnob->Actualise();
    generator->FireSetting(generator->SettingEvent(ZeSignalGeneratorSetting::Shape));
    StandardRefresh();
}

// [SECTION] Building the editor

ZeSignalGeneratorEditor::ZeSignalGeneratorEditor(ZeControl* parent, const ZeString& id)
    : ZeControl(parent, id)
{
    controlType = 5;
    // This form owns its generator, for an editor that is created without one, such as by the
    // control factory. The raw pointer is set before Build, which uses it at once.
    ownedGenerator = std::make_unique<ZeSignalGenerator>();
    generator = ownedGenerator.get();
    Build(parent, false);
}

ZeSignalGeneratorEditor::ZeSignalGeneratorEditor(ZeControl* parent, const ZeString& id, ZeSignalGenerator* gen,
                                                 bool compact, ZeSignalGeneratorKnobConnector connector)
    : ZeControl(parent, id)
    , generator(gen)
    , connectOwnerControl(connector)
{
    // Build and the destructor use the generator without testing it, so null is not allowed. It
    // stays the caller's and must outlive the editor.
    ZE_ASSERT(gen != nullptr && "a signal generator editor needs a generator");
    controlType = 5;
    Build(parent, compact);
}

ZeSignalGeneratorEditor::~ZeSignalGeneratorEditor()
{
    // The open shape menu goes while the editor is whole: its destruction handler writes shapeMenu.
    ZeMenuOwnerSlot::Close(this);
    // The windows refer to the generator and to this editor: they go first.
    for (ZeControl* w :
         {static_cast<ZeControl*>(settingsWindow.get()), static_cast<ZeControl*>(customShapeWindow.get()),
          static_cast<ZeControl*>(stepSequencerWindow.get()), static_cast<ZeControl*>(harmonicsWindow.get())})
        if (w)
            w->HideShownWindow();
    settingsWindow.reset();
    customShapeWindow.reset();
    stepSequencerWindow.reset();
    harmonicsWindow.reset();
    // The graph editors are gone already when a parent's DeleteChildren deleted this subtree.
    ZeGraphEditor::ReleaseSlot(this, magnitudesGraph);
    ZeGraphEditor::ReleaseSlot(this, phasesGraph);
    // The generator may belong to the caller and live on, so the handlers that capture this editor
    // have to be taken out of it, its setting groups, its three envelopes and its presets.
    generator->OnChange.RemoveHandlersOf(this);
    for (ZeEvent<ZeSignalGeneratorEventArgs>& group : generator->groupEvents)
        group.RemoveHandlersOf(this);
    for (ZeEnvelope* envelope : {&generator->customShape, &generator->transform, &generator->amplitudeTransform})
        envelope->events[0].RemoveHandlersOf(this);
    if (viewer != nullptr)
        generator->OnHighlight.RemoveHandlersOf(viewer);
    generator->presets.OnPresetLoaded.RemoveHandlersOf(this);
    // The children are deleted here and not left to the base destructor, because they refer to
    // members of this editor: the owned generator, the icon masks, the bar graphs and the harmonic
    // axis. Those members are destroyed before the base destructor runs.
    DeleteChildren(0);
}

// True when the generator has an owner's parameter and its settings are assignable. Changes are
// then only marked here and the owner applies them; see Refresh.
bool ZeSignalGeneratorEditor::OwnerApplies() const noexcept
{
    return generator->ownerParameter != nullptr && generator->Assignable;
}

// Makes a knob on a generator setting and wires it. A change first fires the setting's own event
// and then refreshes the editor.
ZeKnob* ZeSignalGeneratorEditor::AddKnob(ZeControl* panel, const char* id, const char* caption, ZeValueBinding* binding,
                                         const char* help, ZeSignalGeneratorSetting setting)
{
    auto* knob = new ZeKnob(panel, ZeString::FromUTF8(id), binding, true);
    knob->SetCaptionContent(ZeContentPtr(ZeString::FromUTF8(caption), 0));
    knob->SetHelp(ZeString::FromUTF8(help));
    // The setting's own event first, so that an owner's parameter follows before the refresh.
    knob->ChangeEvent.AddHandler(this, [this, setting](ZeControlEventArgs&)
                                 { generator->FireSetting(generator->SettingEvent(setting)); });
    knob->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { StandardRefresh(); });
    // The connector is optional and is called only when the generator has an owner's parameter to
    // connect the knob to.
    if (generator->ownerParameter != nullptr && connectOwnerControl != nullptr)
        connectOwnerControl(generator->ownerParameter, setting, knob);
    return knob;
}

// Builds the whole control in a fixed order: preset bar, mode buttons, the two pages, the harmonic
// axis, and last the generator's handlers and the state of the buttons. The handlers come after
// the pages, so that Actualise finds the controls it updates.
void ZeSignalGeneratorEditor::Build(ZeControl*, bool compact)
{
    flags.tabStop = false;
    DrawShapeMask(sineIcon, &SineShape);
    DrawShapeMask(triangleIcon, &TriangleShape);
    DrawShapeMask(rectangleIcon, &RectangleShape);
    DrawShapeMask(sawIcon, &SawShape);

    ZePresetManager& presets = generator->presets;
    ZePresetBar::AddRandomButton(presets, this, true, true);
    ZePresetBar::CreatePresetButtons(presets, this, 1, false, true, true);
    ZePresetBar::AddClipboardButtons(presets, this);
    presets.OnPresetLoaded.AddHandler(this,
                                      [this](ZePresetEventArgs&)
                                      {
                                          RequestRepaint();
                                          FireChangeEvent();
                                      });

    auto* side = new ZeSideLayout(this, 0);
    for (const ModeButtonSpec* spec : {&kNormalButton, &kHarmonicsButton})
    {
        // The index 0 or 1 is at once the generator's mode, the button's place and the page's
        // place; UpdateModeButtons relies on the three agreeing.
        const int32_t mode = spec == &kNormalButton ? 0 : 1;
        ZeContentPtr text(ZeString::FromUTF8(spec->text), 0);
        text.Edit().fontIndex = 1;
        auto* button = new ZeButton(this, ZeString::FromUTF8(spec->id), text);
        button->switchable = true;
        button->SetHelp(ZeString::FromUTF8(spec->help));
        button->clickEvent.AddHandler(this, [this, mode](ZeControlEventArgs&) { OnModeButton(mode); });
        modeButtons[mode] = button;
        side->AddControl(button);
        // Added while the first button is handled, so that the convert button stands between
        // Normal and Harmonics.
        if (mode == 0)
        {
            ZeContentPtr icon = ZeContentPtr_LiteralIcon(nullptr, kZeIconDown);
            convertButton = new ZeButton(this, ZeString("ConvertToHarmonics"), icon);
            convertButton->layoutRatio.y = 0;
            convertButton->SetHelp(ZeString(
                "<name><img icon=downthick> Convert</name> button converts the current shape into harmonic-based "
                "representation. Please note that since the number of harmonics is limited, the result will not "
                "perfectly resemble the original shape."));
            convertButton->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnConvert(); });
            side->AddControl(convertButton);
        }
    }
    // Both pages share the same area; UpdateModeButtons makes one of them visible.
    auto* overlay = new ZeOverlayLayout(this);
    modePanels[0] = new ZePanel(this, ZeString("ModeNormal"), false);
    modePanels[1] = new ZePanel(this, ZeString("ModeHarmonics"), false);
    modePanels[0]->SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString("F_SignalGenerator_Normal")));
    modePanels[1]->SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString("F_SignalGenerator_Harmonics")));
    overlay->AddControl(modePanels[0]);
    overlay->AddControl(modePanels[1]);
    BuildNormalPage(compact);
    BuildHarmonicsPage();
    // Needs the two graph editors from BuildHarmonicsPage. They were given the axis while it was
    // still empty, and this fills it for the first time.
    RebuildHarmonicAxis();
    generator->OnChange.AddHandler(this, [this](ZeSignalGeneratorEventArgs&) { Actualise(); });
    for (ZeEvent<ZeSignalGeneratorEventArgs>& group : generator->groupEvents)
        group.AddHandler(this, [this](ZeSignalGeneratorEventArgs&) { Actualise(); });
    // Edits of these curves reach the display through their own events, so they need handlers
    // besides those of the generator.
    for (ZeEnvelope* envelope : {&generator->customShape, &generator->transform, &generator->amplitudeTransform})
        envelope->events[0].AddHandler(this, [this](ZeEnvelope*&) { Actualise(); });
    UpdateModeButtons();
}

void ZeSignalGeneratorEditor::BuildNormalPage(bool compact)
{
    ZePanel* page = modePanels[0];
    auto* trackers = new ZePanel(page, ZeString("Trackers"), false);
    (new ZeSideLayout(page, 2))->AddControl(trackers);
    auto* trackersLayout = new ZeSideLayout(trackers, 2);

    auto* shapePanel = new ZePanel(trackers, ZeString("Shape"), false);
    trackersLayout->AddControl(shapePanel);
    auto* quick = new ZeSideLayout(shapePanel, 3);
    // The binding refers to the edited shape value itself. Code that writes the value directly,
    // such as OnQuickShape, must therefore call Actualise on the knob afterwards.
    shapeKnob = AddKnob(
        shapePanel, "Shape", "Shape", new ZeValueBindingShape(ZeValueRef<double>(&generator->edited.value)),
        "<name>Shape</name> controls the main shape used by the signal generator. There are several predefined "
        "shapes: exponential, triangle, sine power 8, sine power 4, sine square, sine, harmonics, more harmonics, "
        "disharmonics, sine square root, sine 4 root, rectangle, rect-saw, saw, noise and mess. You can choose any "
        "of them or interpolate between any 2 adjacent shapes using this control.",
        ZeSignalGeneratorSetting::Shape);
    shapeKnob->layoutPlacement = 4;
    // Text entry is off, and a double click opens the shape menu.
    shapeKnob->valueFlags.textEntry = false;
    shapeKnob->DoubleClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnShapeMenu(); });
    shapePanel->SetOverlayControl(shapeKnob);
    // Paired by index with kQuickShapes, so both lists must keep the same order and length.
    ZeAlphaMask* masks[] = {&sineIcon, &triangleIcon, &rectangleIcon, &sawIcon};
    for (int32_t i = 0; i < 4; ++i)
    {
        ZeContentPtr icon;
        icon.Edit().SetTintedBitmap(masks[i], 0);
        auto* button = new ZeButton(shapePanel, ZeString::FromUTF8(kQuickShapes[i].id), icon);
        // Room for the whole picture: a fitted picture is never enlarged, only shrunk.
        button->minimalClientSize = ZeSize{32, 22};
        const int32_t shape = kQuickShapes[i].shape;
        button->clickEvent.AddHandler(this, [this, shape](ZeControlEventArgs&) { OnQuickShape(shape); });
        quick->AddControl(button);
    }

    // In compact form the rows go straight into the tracker panel below the shape; otherwise they
    // get a container of their own. The code that follows uses rows and rowsLayout and need not
    // tell the two apart.
    ZeControl* rows = trackers;
    ZeSideLayout* rowsLayout = trackersLayout;
    if (!compact)
    {
        auto* container = new ZePanel(trackers, ZeString(), false);
        container->layoutRatio.x = 0;
        trackersLayout->AddControl(container);
        rows = container;
        rowsLayout = new ZeSideLayout(container, 2);
    }
    const auto row = [&](const char* id)
    {
        auto* panel = new ZePanel(rows, ZeString::FromUTF8(id), false);
        rowsLayout->AddControl(panel);
        return panel;
    };
    // Adds the edit button to a row. The customShape flag selects both the window that a click
    // toggles and the kind of pop-up that is documented. The click handler outlives this method,
    // so it captures the flag by value.
    const auto editButton = [this](ZePanel* panel, int32_t icon, bool customShape, const char* help)
    {
        const PopupKind kind = customShape ? PopupKind::CustomShape : PopupKind::StepSequencer;
        ZeContentPtr content = ZeContentPtr_LiteralIcon("Edit", icon, 1, 0);
        auto* button = new ZeButton(panel, ZeString("edit"), content);
        button->SetHelp(ZeString::FromUTF8(help));
        button->clickEvent.AddHandler(this,
                                      [this, customShape](ZeControlEventArgs&)
                                      {
                                          if (customShape)
                                              ToggleCustomShapeWindow();
                                          else
                                              ToggleStepSequencerWindow();
                                      });
        AddPopupDocumentation(button, kind);
        (new ZeSideLayout(panel, 3))->AddControl(button);
    };

    ZePanel* custom = row("Custom");
    customKnob = AddKnob(custom, "CustomShapeDepth", "Custom", DepthBinding(&generator->edited.EnvelopeDepth),
                         "<name>Custom</name> controls the amount of the custom shape that is blended into the main "
                         "shape.",
                         ZeSignalGeneratorSetting::Custom);
    custom->SetOverlayControl(customKnob);
    editButton(custom, kZeIconGraph, true, "<name><img icon=graph> Edit</name> button shows the custom shape editor.");

    ZePanel* step = row("Step");
    stepKnob = AddKnob(step, "StepDepth", "Step", DepthBinding(&generator->edited.StepDepth),
                       "<name>Step</name> controls the amount of the step sequencer shape that is blended into the "
                       "main shape (which has already been blended with the custom shape).",
                       ZeSignalGeneratorSetting::Step);
    step->SetOverlayControl(stepKnob);
    editButton(step, kZeIconStepSequencer, false,
               "<name><img icon=analyse> Edit</name> button shows the step sequencer editor.");

    // Has no window to edit, so it stands in the rows directly, without a panel for an extra
    // button.
    smoothKnob = AddKnob(rows, "Smooth", "Smooth", DepthBinding(&generator->edited.Smoothness),
                         "<name>Smooth</name> controls the amount of smoothing. Many shapes, especially those produced "
                         "by the step sequencer, have rough jagged edges, which may be advantageous, but when used to "
                         "modulate certain parameters, the output may be clicking or causing other artifacts. "
                         "Smoothness helps it by smoothing the whole signal shape out and removing these rough "
                         "edges.",
                         ZeSignalGeneratorSetting::Smooth);
    smoothKnob->layoutPlacement = 4;
    rowsLayout->AddControl(smoothKnob);

    ZePanel* advanced = row("Advanced");
    advancedButton = new ZeButton(advanced, ZeString("Advanced"), ZeContentPtr(ZeString("Advanced"), 0));
    advancedButton->SetHelp(ZeString(
        "<name>Advanced</name> button displays an additional window with more advanced settings for post-processing "
        "the signal shape, such as harmonics or custom transformations."));
    advancedButton->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { ToggleSettingsWindow(); });
    AddPopupDocumentation(advancedButton, PopupKind::Settings);
    advanced->SetOverlayControl(advancedButton);
    auto* advancedRow = new ZeSideLayout(advanced, 3);
    AddPresetButtons(advanced, advancedRow);

    viewer = new ZeSignalGeneratorViewer(page, ZeString("Viewer"), generator);
    // Giving the viewer a value is what turns on its dragging, wheel and double click; here they
    // move the phase.
    viewer->draggedValue = &generator->edited.Phase;
    // As with the knobs, the phase's event is fired first and the refresh follows in the next
    // handler.
    viewer->ChangeEvent.AddHandler(this,
                                   [this](ZeControlEventArgs&) {
                                       generator->FireSetting(generator->SettingEvent(ZeSignalGeneratorSetting::Phase));
                                   });
    viewer->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { StandardRefresh(); });
    viewer->RightClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnShapeMenu(); });
    page->SetOverlayControl(viewer);
}

// Adds the preset and randomize buttons, used on both pages. Their handlers are registered for the
// preset manager and capture just its pointer, so the buttons must go before the generator that
// holds it; the editor's destructor sees to that by deleting its children itself.
void ZeSignalGeneratorEditor::AddPresetButtons(ZeControl* parent, ZeSideLayout* layout)
{
    ZeContentPtr presetsIcon = ZeContentPtr_LiteralIcon(nullptr, kZeIconPresets);
    auto* presetsButton = new ZeButton(parent, ZeString("Presets"), presetsIcon);
    ZePresetManager* presets = &generator->presets;
    presetsButton->clickEvent.AddHandler(presets, [presets](ZeControlEventArgs& args)
                                         { ZePresetMenu::OnPresetsClick(*presets, args); });
    layout->AddControl(presetsButton);
    ZeContentPtr randomIcon = ZeContentPtr_LiteralIcon(nullptr, kZeIconRandomize);
    auto* randomButton = new ZeButton(parent, ZeString("Randomize"), randomIcon);
    randomButton->clickEvent.AddHandler(presets, [presets](ZeControlEventArgs&) { presets->RunRandomizer(); });
    layout->AddControl(randomButton);
}

void ZeSignalGeneratorEditor::SetupGraph(ZeGraphEditor* graph, ZeBarGraph& source, const char* caption,
                                         ZeEvent<ZeSignalGeneratorEventArgs>& changed)
{
    // Hides the vertical zoomer where there is one; the plot area is worked out again afterwards
    // because the zoomer took part of it.
    if (graph->zoomerY != nullptr)
        graph->zoomerY->SetVisible(false);
    graph->UpdatePlotArea();
    graph->controlType = 1;
    // Both graphs and the harmonics button refer to the same count in the generator, so a new
    // count needs no copying.
    source.count = &generator->harmonicsCount;
    graph->AddGraph(&source, true);
    graph->xAxis = &harmonicAxis;
    auto* name =
        ZeStatic::ZeStatic_Caption(graph, ZeString("GraphName"), ZeContentPtr(ZeString::FromUTF8(caption), 0), false);
    (new ZeSideLayout(graph, 0))->AddControl(name);
    // Both graphs zoom together, and the zoom is stored with the generator.
    graph->BindViewRange(&generator->viewMinX, &generator->viewMaxX, &generator->viewMinY, &generator->viewMaxY,
                         &generator->viewLockX, &generator->viewLockY);
    // The event names the bar (the harmonic's index), so that an owner's parameter of it follows.
    source.ValueEvent.AddHandler(this, [this, &changed](ZeControlEventArgs& args)
                                 { generator->FireSetting(changed, static_cast<int32_t>(args.code)); });
    // Registered second, so that the owner's parameter has followed the bar before GraphRefresh
    // applies or marks the change.
    source.ValueEvent.AddHandler(this, [this](ZeControlEventArgs&) { GraphRefresh(); });
}

void ZeSignalGeneratorEditor::BuildHarmonicsPage()
{
    ZePanel* page = modePanels[1];
    auto* left = new ZeSideLayout(page, 0);
    // The count runs from 1 to the spectrum's capacity and has 32 as its default. It is bound to
    // the generator's own field, so OnHarmonicCountChanged already finds the new number there.
    auto* count = new ZeValueButton(
        page, ZeString("Harmonics"),
        new ZeValueBindingInt(ZeValueRef<int32_t>(&generator->harmonicsCount), 1, ZeHarmonicSpectrum::kCount, 32),
        true);
    ZeLabel* label = ZeControlBuilder::AddWithLabel(page, ZeContentPtr(ZeString("Harmonics"), 0), count);
    if (label != nullptr)
    {
        label->StretchHorizontally();
        left->AddControl(label);
    }
    count->layoutBorder.x = 8;
    count->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnHarmonicCountChanged(); });
    left->AddControl(count);
    auto* spacer = new ZeControl(page, ZeString("spacer"));
    spacer->controlType = 0;
    spacer->minimalClientSize = ZeSize{8, 8};
    // A ratio of 0 keeps the spacer at its minimal size instead of letting it share the free room.
    spacer->layoutRatio = ZePoint{0, 0};
    left->AddControl(spacer);
    auto* generatorButton = new ZeButton(page, ZeString("Generator"), ZeContentPtr(ZeString("Generator"), 0));
    generatorButton->minimalClientSize.width = 32;
    generatorButton->SetHelp(ZeString(
        "<name>Generator</name> button shows a powerful harmonics generator, which can create unlimited number of "
        "various timbres and even analyze a sample and extract harmonics from it."));
    generatorButton->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { ToggleHarmonicsWindow(); });
    AddPopupDocumentation(generatorButton, PopupKind::HarmonicsGenerator);
    left->AddControl(generatorButton);
    ZeContentPtr randomIcon = ZeContentPtr_LiteralIcon(nullptr, kZeIconRandomize);
    auto* random = new ZeButton(page, ZeString("Random"), randomIcon);
    random->SetHelp(ZeString(
        "<name><img icon=randomize> Randomize</name> button selects random parameters for the harmonics generator, so "
        "you can use it to get a random sound character instantly. Hold <control>Ctrl</control> to slightly modify "
        "existing generator settings instead of completely changing them."));
    // The Ctrl key is read at the moment of the click and selects the slight variation.
    random->clickEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                  { OnRandomHarmonics((GetModifierKeys() & kModifierControl) != 0); });
    left->AddControl(random);
    auto* presetPanel = new ZePanel(page, ZeString(), false);
    presetPanel->layoutRatio.y = 0;
    left->AddControl(presetPanel);
    AddPresetButtons(presetPanel, new ZeSideLayout(presetPanel, 2));

    auto* line = new ZeLineLayout(page, 1);
    (new ZeGraphEditor(page, ZeString("Magnitudes")))->KeepSlot(this, magnitudesGraph);
    magnitudesGraph->SetHelp(ZeString(
        "<name>Magnitudes graph</name> contains the levels of the individual harmonics. The highlighted bars are "
        "octaves, thus the 1st, 2nd, 4th, 8th harmonic etc."));
    // The bars work directly on the generator's edited spectrum, so an edit needs no copying back,
    // just the events and the refresh that SetupGraph connects.
    magnitudesSource.values = generator->editedSpectrum.magnitudes;
    SetupGraph(magnitudesGraph, magnitudesSource, "Level", generator->OnMagnitudesChanged);
    line->AddControl(magnitudesGraph);
    (new ZeGraphEditor(page, ZeString("Phases")))->KeepSlot(this, phasesGraph);
    phasesGraph->SetHelp(
        ZeString("<name>Phases graph</name> contains the phases of the individual harmonics. The highlighted bars are "
                 "octaves, thus the 1st, 2nd, 4th, 8th harmonic etc."));
    phasesSource.values = generator->editedSpectrum.phases;
    SetupGraph(phasesGraph, phasesSource, "Phase", generator->OnPhasesChanged);
    line->AddControl(phasesGraph);
    // Has to come last, since both graph editors must exist before their views can be linked.
    phasesGraph->LinkViews(magnitudesGraph);
}

// [SECTION] Handlers

void ZeSignalGeneratorEditor::Refresh(bool markOnly)
{
    // With markOnly the generator is just flagged as changed and the owner does the applying.
    // Otherwise the edited settings are applied first, so that Update works from the new ones.
    // Both ways end with a repaint and the change event.
    if (markOnly)
        generator->SetChanged();
    else
    {
        generator->ApplySettings();
        generator->Update();
    }
    Invalidate();
    FireChangeEvent();
}

// The refresh after an ordinary setting: marks when the owner applies the settings, and applies
// and renders here in all other cases.
void ZeSignalGeneratorEditor::StandardRefresh()
{
    Refresh(OwnerApplies());
}

void ZeSignalGeneratorEditor::GraphRefresh()
{
    // A band-limited generator's owner rebuilds its ladder itself; any other renders here.
    Refresh(OwnerApplies() && generator->bandLimited);
}

void ZeSignalGeneratorEditor::OnModeButton(int32_t mode)
{
    // Anything other than 1 selects the normal mode. A mode change is applied here directly,
    // whether or not an owner applies the other settings.
    generator->Mode = mode == 1 ? ZeSignalGenerator::Harmonics : ZeSignalGenerator::Normal;
    generator->ApplySettings();
    generator->Update();
    UpdateModeButtons();
    RequestRepaint();
    FireChangeEvent();
}

void ZeSignalGeneratorEditor::OnConvert()
{
    // The conversion can change the generator's mode, so the buttons and pages are set again from
    // it.
    generator->ConvertToHarmonics();
    UpdateModeButtons();
    RequestRepaint();
    FireChangeEvent();
}

void ZeSignalGeneratorEditor::OnQuickShape(int32_t shape)
{
    generator->edited.value = shape;
    // With an owner's parameter the new shape is not applied here; the setting event below passes
    // it on. Without one nobody else would do it, so the editor applies and renders at once.
    if (generator->ownerParameter == nullptr)
    {
        generator->ApplySettings();
        generator->Update();
    }
    // The knob was bypassed by the direct write and has to show the new position.
    if (shapeKnob != nullptr)
        shapeKnob->Actualise();
    Invalidate();
    generator->FireSetting(generator->SettingEvent(ZeSignalGeneratorSetting::Shape));
    FireChangeEvent();
}

void ZeSignalGeneratorEditor::OnHarmonicCountChanged()
{
    generator->ApplySettings();
    generator->Update();
    // The lines stand at fractions of the count, so a new count moves every one of them except the
    // outermost two.
    RebuildHarmonicAxis();
    Invalidate();
    FireChangeEvent();
}

void ZeSignalGeneratorEditor::OnRandomHarmonics(bool slightly)
{
    // The steps build on each other: first the harmonic generator's parameters change, by an
    // amount of 0.1 for a slight variation or 1 for a full one, then the spectrum is computed from
    // them into the edited settings, and then it is applied and announced.
    generator->RandomizeHarmonicGenerator(slightly ? 0.1 : 1.0);
    generator->GenerateHarmonics(generator->editedSpectrum);
    generator->ApplySettings();
    generator->SetHarmonicsChanged();
    Invalidate();
    FireChangeEvent();
}

void ZeSignalGeneratorEditor::RunPresetRandomizer()
{
    generator->presets.RunRandomizer();
}

// Brings buttons and pages in line with the generator's mode. It reads the mode and changes
// nothing in the generator, so it may be called at any time; the null tests cover calls made
// before the controls exist.
void ZeSignalGeneratorEditor::UpdateModeButtons()
{
    for (int32_t i = 0; i < 2; ++i)
    {
        if (modeButtons[i] != nullptr)
            modeButtons[i]->SetSwitched(generator->Mode == i);
        if (modePanels[i] != nullptr)
            modePanels[i]->SetVisible(generator->Mode == i);
    }
    // Converting makes sense from the normal shape only, so the button is disabled in harmonics
    // mode.
    if (convertButton != nullptr)
        convertButton->SetEnabled(generator->Mode == 0);
}

void ZeSignalGeneratorEditor::RebuildHarmonicAxis()
{
    // The graphs are detached from the axis while its lines are replaced and get it back once it
    // is complete.
    for (ZeGraphEditor* graph : {magnitudesGraph, phasesGraph})
        if (graph != nullptr)
            graph->xAxis = nullptr;
    harmonicAxis.Clear();
    // At least 1, so that the division below is never by zero.
    const int32_t n = std::max(1, generator->harmonicsCount);
    {
        ZeLockGuard guard(harmonicAxis.lock, true, kLockExclusive);
        // Makes n + 1 lines, from 0 to n, over the axis range 0 to 1: with 32 harmonics the line
        // labelled 8 stands at 0.25.
        for (int32_t i = 0; i <= n; ++i)
            harmonicAxis.AddLine(ZeString::FromInteger(i), static_cast<double>(i) / n, 0);
    }
    for (ZeGraphEditor* graph : {magnitudesGraph, phasesGraph})
        if (graph != nullptr)
        {
            graph->xAxis = &harmonicAxis;
            graph->Invalidate();
        }
    Invalidate();
}

// Chooses how the viewer bends the phase of its preview. It affects the picture only and leaves
// the generator alone.
void ZeSignalGeneratorEditor::SetViewerRenderOptions(int32_t mode, double parameter)
{
    if (viewer == nullptr)
        return;
    // Without a real difference there is no repaint, so the method can be called repeatedly at
    // little cost. The tolerance absorbs rounding in the parameter.
    if (viewer->renderMode == mode && std::fabs(viewer->renderParameter - parameter) < 1e-10)
        return;
    viewer->renderMode = mode;
    viewer->renderParameter = parameter;
    viewer->Invalidate();
}

ZeCheckBox* ZeSignalGeneratorEditor::AddAssignableCheckBox()
{
    // Both layouts go first, so that the box takes its row before the pages.
    new ZeOccupyBorderLayout(this, 0, 0, 0, 8);
    // A new layout is appended at the end; this moves it to the front.
    layouts.Move(layouts.Count() - 1, 0);
    auto* box = new ZeCheckBox(this, ZeString(), ZeContentPtr(ZeString("Assignable advanced shape parameters"), 24));
    // Bound to the flag itself, so the box follows a preset or a state that sets it.
    box->SetState(ZeCheckStateReference::Outside(reinterpret_cast<uint8_t*>(&generator->Assignable)));
    (new ZeSideLayout(this, 3))->AddControl(box);
    // The box's own layout goes to the front last, so it ends up before the border layout, and
    // both stand before the layouts made in Build.
    layouts.Move(layouts.Count() - 1, 0);
    box->SetHelp(ZeString(
        "<name>Assignable advanced shape parameters</name> allows you to assign advanced parameters such as step "
        "sequencer values to other subsystems such as multiparameters or modulators. By default it is disabled, which "
        "removes all the relevant parameters to save valuable resources."));
    return box;
}

// The secondary windows: a shown window is hidden; the custom shape and step sequencer editors are
// then deleted and made anew on the next opening, the other two are kept.
template <class Window> bool ZeSignalGeneratorEditor::HideIfShown(std::unique_ptr<Window>& window)
{
    // Returns true only if a window was really on screen and has been hidden here. A window that
    // exists but is hidden gives false, which tells ToggleWindow to show it.
    if (!window)
        return false;
    const ZeRect r = window->GetWindowRect();
    // Visible means having a rectangle that is not empty and being visible along with all parents.
    if (r.x2 >= r.x1 && r.y2 >= r.y1 && window->IsVisibleWithParents(true))
    {
        window->HideWindow();
        return true;
    }
    return false;
}

// Opens or closes one of the secondary windows. With Keep, the first call makes and shows it, the
// second hides it and the third shows the same window again. With Recreate, the second call also
// deletes it, so the third makes a new one.
template <class Window, class Make>
void ZeSignalGeneratorEditor::ToggleWindow(std::unique_ptr<Window>& window, WindowReuse reuse, Make make)
{
    if (HideIfShown(window))
    {
        if (reuse == WindowReuse::Recreate)
            window.reset();
        return;
    }
    // Reached when a window to be recreated still exists but is not shown, for example because it
    // was closed by other means than this toggle. It is dropped so that the new one starts from
    // the generator's present state.
    if (reuse == WindowReuse::Recreate && window)
    {
        window->HideWindow();
        window.reset();
    }
    if (!window)
    {
        window.reset(make());
        // Added together with the window and not on each showing, otherwise a kept window would
        // refresh several times per change.
        window->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { StandardRefresh(); });
    }
    window->ShowWindow();
}

void ZeSignalGeneratorEditor::ToggleSettingsWindow()
{
    // The function that makes the window is called only if there is none to show again.
    ToggleWindow(settingsWindow, WindowReuse::Keep,
                 [this] { return new ZeSignalGeneratorSettingsWindow(this, generator); });
}

void ZeSignalGeneratorEditor::ToggleHarmonicsWindow()
{
    ToggleWindow(harmonicsWindow, WindowReuse::Keep,
                 [this] { return new ZeHarmonicsGeneratorWindow(this, generator); });
}

void ZeSignalGeneratorEditor::ToggleCustomShapeWindow()
{
    ToggleWindow(customShapeWindow, WindowReuse::Recreate,
                 [this] { return new ZeSignalShapeEditorWindow(this, generator); });
}

void ZeSignalGeneratorEditor::ToggleStepSequencerWindow()
{
    ToggleWindow(stepSequencerWindow, WindowReuse::Recreate,
                 [this] { return ZeStepSequencerWindow::ZeStepSequencerWindow_Generator(this, generator); });
}

// Lets the documentation describe the pop-up behind a button. The pop-up itself is not created
// until the documentation event arrives.
void ZeSignalGeneratorEditor::AddPopupDocumentation(ZeButton* button, PopupKind kind)
{
    // With "Doc" 2 the documentation leaves the pop-ups out.
    if (ZeGetGlobalSettings().doc == 2)
        return;
    button->DocumentationEvent.AddHandler(this, [this, kind](ZeButtonDocumentArgs& args)
                                          { DocumentPopup(kind, args.context); });
}

void ZeSignalGeneratorEditor::DocumentPopup(PopupKind kind, ZeDocumentationContext* context)
{
    if (!ZeCanDocumentPopup(context))
        return;
    // A temporary window of the same kind, never the one the user may have open.
    std::unique_ptr<ZeControl> popup;
    // Each case has to set popup, as it is dereferenced after the switch. The unique_ptr deletes
    // the temporary window at the end, also when documenting throws.
    switch (kind)
    {
    case PopupKind::Settings: popup.reset(new ZeSignalGeneratorSettingsWindow(this, generator)); break;
    case PopupKind::HarmonicsGenerator: popup.reset(new ZeHarmonicsGeneratorWindow(this, generator)); break;
    case PopupKind::CustomShape: popup.reset(new ZeSignalShapeEditorWindow(this, generator)); break;
    case PopupKind::StepSequencer:
        popup.reset(ZeStepSequencerWindow::ZeStepSequencerWindow_Generator(this, generator));
        break;
    }
    ZeDocumentPopupWindow(*popup, context);
}

// The hook passes its argument untyped; it has to be a ZeDocumentationContext.
void ZeSignalGeneratorEditor::DocumentationHook(void* argument)
{
    DocumentPopups(static_cast<ZeDocumentationContext*>(argument));
}

void ZeSignalGeneratorEditor::DocumentPopups(ZeDocumentationContext* context)
{
    if (ZeGetGlobalSettings().doc == 2 || !ZeCanDocumentWindow(context) || modePanels[1] == nullptr)
        return;
    // Switches to the harmonics page, with content made from the current shape, because a hidden
    // page could not be documented as it looks in use.
    generator->ConvertToHarmonics();
    Actualise();
    UpdateModeButtons();
    // Shared by the normal and the failing way out, so that the editor does not remain on the
    // harmonics page after an exception.
    const auto backToNormal = [this]
    {
        generator->Mode = ZeSignalGenerator::Normal;
        Actualise();
        UpdateModeButtons();
    };
    try
    {
        ZeDocumentWindow(*modePanels[1], context, ZeString("#"), 1, 0);
    }
    catch (...)
    {
        backToNormal();
        // Passes the same exception on to the caller once the mode is restored.
        throw;
    }
    backToNormal();
}

// [SECTION] Control operations

void ZeSignalGeneratorEditor::UpdateClipRect()
{
    // The pages' visibility and the preset bar are settled before the base class works on the clip
    // rectangles; the knobs are read again afterwards.
    UpdateModeButtons();
    generator->presets.UpdatePresetBar();
    ZeControl::UpdateClipRect();
    Actualise();
}

// Brings the display in line with the generator, as the handler of its events. It neither applies
// settings nor fires the change event, so answering an event here does not start another refresh.
void ZeSignalGeneratorEditor::Actualise()
{
    ZeControl::Invalidate();
    for (ZeKnob* knob : {shapeKnob, customKnob, stepKnob, smoothKnob})
        if (knob != nullptr)
            knob->Actualise();
    ZeControl::Invalidate();
    UpdateModeButtons();
}

void ZeSignalGeneratorEditor::GetHelp(ZeXMLElement& element) const
{
    ZeString text = help;
    // The general text is added only to a help text of the control's own; without one the
    // attribute stays empty.
    if (!text.IsEmpty())
        text = ze::detail::Concat({text, ZeFrameworkGlobals::Get().GetText(ZeString("F_SignalGenerator"))});
    element.SetAttribute(ZeHashedString(ZeString("info")), ZeVariant(text));
}

void ZeSignalGeneratorEditor::ResetState()
{
    ZeControl::ResetState();
    // The reset comes before the three assignments, which would otherwise be overwritten. They
    // give the edited settings audible starting depths in place of those that the reset leaves.
    generator->Reset(true);
    generator->edited.EnvelopeDepth = 0.25;
    generator->edited.StepDepth = 0.25;
    generator->edited.Smoothness = 0.5;
}

bool ZeSignalGeneratorEditor::SaveState(ZeXMLElement& element)
{
    const bool saved = ZeControl::SaveState(element);
    // An editor that is itself the window stores its generator only when the flag asks for the
    // state of sub-controls; inside another window it always does. LoadState uses the same
    // condition, so that both agree on whether the item is there.
    if (window != this || flags.saveSubControlState)
    {
        ZeStoreContext context{ZeStoreContext::kSaving, element.FindOrAddSubItem(ZeString("value"))};
        generator->Store(context);
    }
    return saved;
}

void ZeSignalGeneratorEditor::LoadState(ZeXMLElement& element)
{
    ZeControl::LoadState(element);
    if (window != this || flags.saveSubControlState)
    {
        // Without the saving flag the same Store call reads the settings from the item.
        // FindOrAddSubItem means that an element without the item is handled like one with an
        // empty item.
        ZeStoreContext context{0, element.FindOrAddSubItem(ZeString("value"))};
        generator->Store(context);
        // Loading fills the edited settings, which take effect once they are applied and rendered.
        generator->ApplySettings();
        generator->Update();
    }
}

void ZeSignalGeneratorEditor::Register()
{
    ZeControlFactory& factory = ZeControlFactory::Get();
    // Makes repeated calls harmless. The test for the editor's element stands for the value type
    // as well, since both are registered together.
    if (factory.FindElementCreator(ZeString("signalgeneratoreditor")) != nullptr)
        return;
    factory.RegisterControl<ZeSignalGeneratorEditor>("signalgeneratoreditor");
    factory.RegisterValueType(std::make_unique<ShapeValueCreator>());
}
