// ZeTuningDisplay: colours, the single-note and string views, clicks and the settings window.
#include "graphs/tuner/ZeTuningDisplay.h"

#include "core/text/format/ZeValueText.h"
#include "drawing/ZeDrawer.h"
#include "graphics/fonts/ZeFont.h"
#include "graphs/tuner/ZePolyTuningDetector.h"
#include "graphs/tuner/ZeTuningSettingsWindow.h"
#include "gui/ZeControlMessage.h"
#include "gui/ZePopupDocumenter.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr ZeColor kSharp = ZeColor::FromRGBA(63, 100, 127, 255);
constexpr ZeColor kInTune = ZeColor::FromRGBA(63, 127, 75, 255);
constexpr ZeColor kFlat = ZeColor::FromRGBA(127, 64, 64, 255);

// Rounds to the nearest integer, ties to even (the default rounding mode).
int32_t RoundEven(double v) noexcept
{
    return static_cast<int32_t>(std::nearbyint(v));
}

// Clamping first keeps the cast from wrapping: an alpha of 300 gives 255, where the bare cast
// would give 44.
ZeColor WithAlpha(ZeColor c, int32_t alpha) noexcept
{
    c.a = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
    return c;
}

// The own fonts of the display: "Roboto" at the given height and width values.
void SetRoboto(ZeFont& font, double height, double width) noexcept
{
    ZeFontDescription d;
    d.name = ZeString("Roboto");
    d.height = height;
    d.width = width;
    try
    {
        font.SetDescription(d);
    }
    catch (...)
    {
        // A missing face leaves the font as it was; the texts are then skipped.
    }
}

void Text(ZeDrawer& drawer, ZeFont* font, const ZeRect& r, const ZeString& text, uint8_t align, ZeColor color)
{
    // A null font or one without a face draws nothing, so callers can pass either on unchecked.
    if (font && font->HasFace())
        drawer.AlignedTextOut(*font, r, text, align, color, BlendMode::AlphaBlend);
}
} // namespace

ZeTuningDisplay::ZeTuningDisplay(ZeControl* parent, const ZeString& id, ZePolyTuningDetector* polyDetector,
                                 ZeTuningPitchDetector* singleDetector)
    : ZeControl(parent, id)
    , m_polyDetector(polyDetector)
    , m_singleDetector(singleDetector)
    , m_noteFont(std::make_unique<ZeFont>())
    , m_smallFont(std::make_unique<ZeFont>())
    , m_stringFont(std::make_unique<ZeFont>())
{
    controlType = 5;
    fontIndex = 4;
    minimalClientSize = ZeSize{300, 100};
}

ZeTuningDisplay::~ZeTuningDisplay()
{
    // The window must go before the members do. It holds a pointer to this display, and its
    // controls are bound to fields of the settings record. m_settings is declared after
    // m_settingsWindow, so automatic destruction would end the record first and leave the window
    // bound to dead memory.
    if (m_settingsWindow)
        m_settingsWindow->CloseWindow();
    m_settingsWindow.reset();
}

void ZeTuningDisplay::SetSettings(ZeTuningSettings* record)
{
    // Both detectors get the resolved pointer, so a null record makes them share the display's own
    // record instead of each falling back to a private one.
    m_settingsInUse = record ? record : &m_settings;
    m_settingsAssigned = record != nullptr;
    if (m_singleDetector)
        m_singleDetector->AssignSettings(m_settingsInUse);
    if (m_polyDetector)
        m_polyDetector->AssignSettings(m_settingsInUse);
    Invalidate();
}

// With both detectors present, tunerEnabled rules the string view as well. polyTunerEnabled counts
// only when there is no single-note detector.
bool ZeTuningDisplay::ShownTunerEnabled() const noexcept
{
    return m_singleDetector ? m_settingsInUse->tunerEnabled : m_settingsInUse->polyTunerEnabled;
}

void ZeTuningDisplay::Actualise()
{
    if (ShownTunerEnabled())
        Invalidate();
}

void ZeTuningDisplay::OpenSettingsWindow()
{
    if (!m_settingsWindow)
        m_settingsWindow = std::make_unique<ZeTuningSettingsWindow>(this);
    m_settingsWindow->ShowWindow();
}

void ZeTuningDisplay::DocumentationHook(void* argument)
{
    auto* context = static_cast<ZeDocumentationContext*>(argument);
    if (!ZeCanDocumentPopup(context))
        return;
    const auto popup = std::make_unique<ZeTuningSettingsWindow>(this);
    ZeDocumentPopupWindow(*popup, context);
}

int32_t ZeTuningDisplay::OnMessage(ZeControlMessage& message)
{
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
    case ZeControlMessage::LeftDoubleClick:
    {
        // This must pick the same flag as ShownTunerEnabled, or a click would switch a tuner other
        // than the one shown. The reference writes straight into the record in use, which the
        // owner may share. A double click toggles just as a press does, so quick clicking does not
        // lose a step.
        bool& enabled = m_singleDetector ? m_settingsInUse->tunerEnabled : m_settingsInUse->polyTunerEnabled;
        enabled = !enabled;
        // The repaint is requested here because Actualise does nothing once the tuner is off, and
        // the disabled text would not appear.
        Invalidate();
        return 1;
    }
    case ZeControlMessage::RightDown: OpenSettingsWindow(); return 1;
    default: return ZeControl::OnMessage(message);
    }
}

ZeColor ZeTuningDisplay::DeviationStateColor(double d) noexcept
{
    // The comparisons are strict, so exactly 0.02 either way still counts as in tune.
    if (d > 0.02)
        return kSharp;
    if (d < -0.02)
        return kFlat;
    return kInTune;
}

ZeColor ZeTuningDisplay::DeviationColor(double d) noexcept
{
    // The blend weight runs from 0 to 255 and is full from 0.125 semitone on. For d = 0.05 it is
    // 0.4 * 255 = 102.
    const int32_t a = RoundEven(std::min(std::fabs(d) * 8.0, 1.0) * 255.0);
    if (a == 0)
        return kInTune;
    const ZeColor target = d >= 0 ? kSharp : kFlat;
    // The end points return the exact colours because the shift by 8 divides by 256, not 255, and
    // would darken them slightly: 127 would come out as 126.
    if (a == 255)
        return target;
    // The sum equals t * a + g * (255 - a), so it is not negative and the shift is harmless. For d
    // = 0.05 the green channel gives (-27 * 102 + 127 * 255) >> 8 = 115, and the whole colour is
    // (62, 115, 95).
    const auto mix = [a](int32_t t, int32_t g) { return static_cast<uint8_t>(((t - g) * a + g * 255) >> 8); };
    return ZeColor::FromRGBA(mix(target.r, kInTune.r), mix(target.g, kInTune.g), mix(target.b, kInTune.b), 254);
}

int32_t ZeTuningDisplay::CountDetectedStrings() const noexcept
{
    if (!m_polyDetector)
        return 0;
    int32_t count = 0;
    for (int32_t i = 0; i < ZeTuningSettings::kNoteSlots; ++i)
        if (m_settingsInUse->notes[i] >= 0 && m_polyDetector->m_detected[i])
            ++count;
    return count;
}

ZeString ZeTuningDisplay::GetDisabledText() const
{
    if (ShownTunerEnabled())
        return ZeString();
    // With both detectors one switch covers both views, so the text names neither of them.
    if (m_singleDetector && m_polyDetector)
        return ZeString("Disabled");
    return m_polyDetector ? ZeString("PolyTuner Disabled") : ZeString("Tuner Disabled");
}

bool ZeTuningDisplay::ShowsStrings() const noexcept
{
    // kSingleOnly wins over the other flags. Without a single-note detector the panel then stays
    // empty, as PaintContents has nothing else to draw.
    if (!m_polyDetector || (displayFlags & kSingleOnly))
        return false;
    // At least five detected strings are needed, so a record with four or fewer notes in use stays
    // on the single-note view. Without a single-note detector the flag has no effect and the
    // strings are shown.
    if ((displayFlags & kAutoSwitch) && m_singleDetector)
        return CountDetectedStrings() > 4;
    return true;
}

void ZeTuningDisplay::PaintContents(ZeDrawer& drawer)
{
    const ZeRect r = clientRect;
    if (!m_singleDetector && !m_polyDetector)
        return;
    if (!ShownTunerEnabled())
    {
        const ZeColor t = drawer.GetStyleColor(1);
        // Scales the text's alpha by 80/256. Adding 1 first makes a full alpha of 255 give exactly
        // 80.
        Text(drawer, drawer.GetStyleFont(0), r, GetDisabledText(), 25, WithAlpha(t, ((t.a + 1) * 80) >> 8));
        return;
    }
    if (ShowsStrings())
        PaintStrings(drawer, r);
    else if (m_singleDetector)
        PaintSingle(drawer, r);
}

void ZeTuningDisplay::PaintSingle(ZeDrawer& drawer, const ZeRect& r)
{
    double f = 0.0, d = 0.0;
    ZeString note;
    // Nothing at all is painted without a note: either no frequency is detected or the base
    // frequency names no note.
    if (!m_singleDetector->GetNote(f, d, note))
        return;
    const int32_t w = r.x2 - r.x1;
    ZeFont* noteFont;
    ZeFont* smallFont;
    if (displayFlags & kOwnFonts)
    {
        SetRoboto(*m_noteFont, 0, -(w + 1) / 4);
        SetRoboto(*m_smallFont, 0, -(w + 1) / 8);
        noteFont = m_noteFont.get();
        smallFont = m_smallFont.get();
    }
    else
    {
        noteFont = drawer.GetStyleFont((displayFlags & kSmallerFonts) ? 5 : 7);
        smallFont = drawer.GetStyleFont((displayFlags & kSmallerFonts) ? 4 : 6);
    }
    const ZeColor t = drawer.GetStyleColor(1);
    const int32_t cents = RoundEven(d * 100.0);
    // Used below as the alpha of the side tint. It grows by 1 per thousandth of a semitone and
    // saturates at 0.255, so d = 0.1 gives 100 and d = 0.3 gives 255.
    const int32_t intensity = std::clamp(RoundEven(d * 1000.0), -255, 255);
    const int32_t cx = (r.x1 + r.x2) / 2;
    const int32_t cy = (r.y1 + r.y2) / 2;
    // The half width of the centre marker stays at least 1, so the marker keeps one column even at
    // a tiny scale.
    const int32_t m = std::max(1, drawer.ScaleX(5));
    // The deviation lies within half a semitone, so the bar can fill about one side of the marker.
    // With w = 300, m = 5 and d = 0.1 it is 291 * 0.1, rounded to 29; for a rectangle starting at
    // 0 it runs from 155 to 184.
    const int32_t bar = RoundEven((w - 2 * m + 1) * d);

    drawer.Rectangle(ZeRect{r.x1, cy, r.x2, r.y2}, ZeColor::FromRGBA(0, 0, 0, 100), BlendMode::AlphaBlend);
    if (bar > 0)
        drawer.FillRectangle(ZeRect{cx + m, cy, cx + m + bar, r.y2}, WithAlpha(DeviationStateColor(d), 240),
                             BlendMode::AlphaBlend);
    else if (bar < 0)
        drawer.FillRectangle(ZeRect{cx - m + bar, cy, cx - m, r.y2}, WithAlpha(DeviationStateColor(d), 240),
                             BlendMode::AlphaBlend);
    drawer.FillRectangle(ZeRect{cx - m + 1, cy, cx + m - 1, r.y2}, ZeColor::FromRGBA(0, 0, 0, 255),
                         BlendMode::AlphaBlend);

    // "ok" covers deviations that round to 0 cents. The sign is written separately and the number
    // appended as an absolute value, so -7 does not get two signs.
    ZeString centsText = cents == 0 ? ZeString("ok") : cents > 0 ? ZeString("+") : ZeString("-");
    if (cents != 0)
        centsText.Append(ZeString::FromInteger(std::abs(cents)));
    ZeString frequencyText = ZeString::FromDouble(f, 1);
    frequencyText.Append(ZeString(" Hz"));
    const int32_t third = (w + 1) / 3;
    const int32_t twoFifths = (2 * w + 2) / 5;
    const ZeColor gradient = DeviationColor(d);
    const int32_t noteWidth = noteFont && noteFont->HasFace() ? noteFont->GetTextWidth(note) : 0;
    const int32_t frequencyWidth = smallFont && smallFont->HasFace() ? smallFont->GetTextWidth(frequencyText) : 0;
    // If the note or the frequency needs about two fifths of the width, three texts would collide.
    // The frequency and the side tints are then dropped, leaving the note on the left and the
    // cents on the right. At w = 300 the limit is 120 and the side fields are 100 wide.
    if (noteWidth > twoFifths || frequencyWidth >= twoFifths)
    {
        Text(drawer, noteFont, ZeRect{r.x1, r.y1, cx, cy}, note, 25, gradient);
        Text(drawer, noteFont, ZeRect{cx, r.y1, r.x2, cy}, centsText, 25, gradient);
        return;
    }
    Text(drawer, noteFont, ZeRect{r.x1, r.y1, r.x2, cy}, note, 25, gradient);
    const ZeRect left{r.x1, r.y1, r.x1 + third, cy};
    // Flat tints the left field and sharp the right one, matching the direction of the bar.
    // Negative cents imply a negative intensity, so negating it gives a valid alpha: d = -0.12
    // tints with 120.
    if (cents < 0)
        drawer.FillRectangle(left, WithAlpha(kFlat, -intensity), BlendMode::AlphaBlend);
    Text(drawer, smallFont, left, centsText, 25, t);
    const ZeRect right{r.x2 - third, r.y1, r.x2, cy};
    if (cents > 0)
        drawer.FillRectangle(right, WithAlpha(kSharp, intensity), BlendMode::AlphaBlend);
    Text(drawer, smallFont, right, frequencyText, 9, t);
}

void ZeTuningDisplay::PaintStrings(ZeDrawer& drawer, const ZeRect& r)
{
    const ZeTuningSettings& s = *m_settingsInUse;
    int32_t k = 0;
    for (int32_t i = 0; i < ZeTuningSettings::kNoteSlots; ++i)
        if (s.notes[i] >= 0)
            ++k;
    // Leaving here also protects the divisions by k below.
    if (k == 0)
        return;
    const bool columns = (displayFlags & kColumns) != 0;
    const int32_t w = r.x2 - r.x1;
    ZeFont* font;
    if (displayFlags & kOwnFonts)
    {
        if (columns)
            SetRoboto(*m_stringFont, 0, -((w + 1) / k));
        else
            SetRoboto(*m_stringFont, -RoundEven(((r.y2 - r.y1 + 1) / k) * 0.8), 0);
        font = m_stringFont.get();
    }
    else
        font = GetFont();
    // The gap keeps the middle of a cell free for the note name; the sharp and flat bars start at
    // its two edges. It is measured with "XX" and not the real names, so the bars of the different
    // strings line up. Without a usable font it stays 0.
    int32_t gap = 0;
    if (font && font->HasFace())
    {
        int32_t tw = 0, th = 0;
        font->GetTextExtent(ZeString("XX"), tw, th);
        gap = columns ? (3 * th + 1) / 2 : tw;
    }
    const int32_t n = ScaleWidth(2);
    const ZeColor t = drawer.GetStyleColor(1);
    const uint8_t savedState = drawer.GetPaintState();

    // Dividing what is left by the cells still to come spreads the remainder without a hole at the
    // end: 301 over 6 cells gives 50 five times and then 51. Rows start at the bottom edge and go
    // up, so the first slot in use is the lowest.
    int32_t extentLeft = columns ? w + 1 : r.y2 - r.y1 + 1;
    int32_t countLeft = k;
    int32_t start = columns ? r.x1 : r.y2;
    for (int32_t i = 0; i < ZeTuningSettings::kNoteSlots; ++i)
    {
        const int32_t note = s.notes[i];
        if (note < 0)
            continue;
        // countLeft is at least 1 here because k was counted with the same test as this loop.
        const int32_t p = extentLeft / countLeft;
        extentLeft -= p;
        --countLeft;
        ZeRect cell =
            columns ? ZeRect{start + n, r.y1, start + p - n, r.y2} : ZeRect{r.x1, start - p + n, r.x2, start - n};
        start = columns ? start + p : start - p;

        ZeColor slot;
        // The hue depends on the slot, not on the position, so emptying a slot does not recolour
        // the others. Slot 1 gets 208; for slot 6 the product 282 wraps to 26 and gives 229.
        slot.SetHSV(static_cast<uint8_t>(255 - ((47 * i) % 256)), 128, 128);
        slot.a = 255;
        // The paint state is changed for AdjustColor alone and restored before anything is drawn.
        drawer.SetPaintState(128);
        slot = drawer.AdjustColor(slot);
        drawer.SetPaintState(savedState);

        const ZeString name = FormatNoteName(note);
        if (!m_polyDetector->m_detected[i])
        {
            Text(drawer, font, cell, name, 25, WithAlpha(t, ((t.a + 1) * 30) >> 8));
            continue;
        }
        const double deviation = m_polyDetector->m_deviation[i];
        if (std::fabs(deviation) >= 0.01)
        {
            // Less than a cent draws no bar, and a quarter semitone fills it: a deviation of 0.1
            // gives 0.4.
            const double sd = std::clamp(deviation * 4.0, -1.0, 1.0);
            ZeRect barRect = cell;
            if (columns)
            {
                if (sd >= 0)
                {
                    // Sharp bars grow up from the gap, flat ones down. The edges are inclusive,
                    // hence the corrections by 1. For a cell from 0 to 100, a gap of 20 and sd =
                    // 0.4, u is 40 and the length 41 * 0.4, rounded to 16, so the bar covers 25 to
                    // 40.
                    const int32_t u = (r.y1 + r.y2 - gap) / 2;
                    const int32_t len = RoundEven((u - cell.y1 + 1) * sd);
                    barRect.y1 = u - len + 1;
                    barRect.y2 = u;
                }
                else
                {
                    const int32_t u = (r.y1 + r.y2 + gap) / 2;
                    const int32_t len = RoundEven((cell.y2 - u + 1) * -sd);
                    barRect.y1 = u;
                    barRect.y2 = u + len - 1;
                }
            }
            else if (sd >= 0)
            {
                // Rows use the same arithmetic sideways: sharp grows to the right, flat to the
                // left.
                const int32_t u = (r.x1 + r.x2 + gap) / 2;
                const int32_t len = RoundEven((r.x2 - u + 1) * sd);
                barRect.x1 = u;
                barRect.x2 = u + len - 1;
            }
            else
            {
                const int32_t u = (r.x1 + r.x2 - gap) / 2;
                const int32_t len = RoundEven((u - r.x1 + 1) * -sd);
                barRect.x1 = u - len + 1;
                barRect.x2 = u;
            }
            drawer.FillRectangle(barRect, slot, BlendMode::AlphaBlend);
        }
        // Drawn after the bar so that the name stays on top.
        Text(drawer, font, cell, name, 25, slot);
    }
}
