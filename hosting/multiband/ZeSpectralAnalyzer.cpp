// The spectrum analyzer's settings: initial values, the two-way store and its clamps.
#include "hosting/multiband/ZeSpectralAnalyzer.h"

#include "core/ZeColor.h"
#include "core/ZeException.h"
#include "core/containers/ZeMemoryBlock.h"
#include "core/threads/ZeLock.h"
#include "core/threads/ZeReadWriteLock.h"
#include "dsp/envelopes/ZeEnvelopeFunction.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZeSpectrumSmootherBank.h"
#include "plugin/meters/ZeSpectrumAnalyzer.h"
#include "plugin/parameters/equalizer/ZeBandEqualizer.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// Colours are ARGB with alpha in the top byte, so the first entry is fully transparent and the
// other four are opaque. Store leaves the palette out of a saved state when it equals this one,
// and a load without a Colors element copies it back. Changing an entry here therefore changes how
// such saved states look.
constexpr uint32_t kDefaultPalette[5] = {0x00000000u, 0xFF143C78u, 0xFFBE6E00u, 0xFFFFBE00u, 0xFFFFFFFFu};

// Each scalar setting is one attribute, written only when it differs from the value a load
// assumes for its absent key.
void StoreAnalyzerBool(ZeStoreContext& c, const ZeString& key, bool& value, bool absent)
{
    // A load assigns the value on both of its paths, from the attribute or from absent, so nothing
    // of the settings held before the load survives. The absent value is thus part of the saved
    // format: changing it at a call changes what states without that key mean.
    if (c.IsSaving())
    {
        if (value != absent)
            c.element->SetAttribute(key, ZeVariant(value));
    }
    else if (ZeXMLAttribute* a = c.element->FindAttribute(key))
        value = a->GetValue().ToBool();
    else
        value = absent;
}

void StoreAnalyzerInt(ZeStoreContext& c, const ZeString& key, int32_t& value, int32_t absent)
{
    if (c.IsSaving())
    {
        if (value != absent)
            c.element->SetAttribute(key, ZeVariant(value));
    }
    else if (ZeXMLAttribute* a = c.element->FindAttribute(key))
        value = a->GetValue().ToInt();
    else
        value = absent;
}

void StoreAnalyzerDouble(ZeStoreContext& c, const ZeString& key, double& value, double absent)
{
    if (c.IsSaving())
    {
        // The tolerance stands in for an equality test on floating values. A value that is not a
        // number fails the comparison too, so it is not written and the next load takes the absent
        // value.
        if (std::fabs(value - absent) >= 1e-10)
            c.element->SetAttribute(key, ZeVariant(value));
    }
    else if (ZeXMLAttribute* a = c.element->FindAttribute(key))
        value = a->GetValue().ToDouble();
    else
        value = absent;
}

void StoreAnalyzerFloat(ZeStoreContext& c, const ZeString& key, float& value, float absent)
{
    if (c.IsSaving())
    {
        // Near 1 neighbouring floats lie about 6e-8 apart, so there the tolerance amounts to an
        // exact comparison; it only merges values when absent is close to 0.
        if (std::fabs(value - absent) >= 1e-10f)
            c.element->SetAttribute(key, ZeVariant(value));
    }
    else if (ZeXMLAttribute* a = c.element->FindAttribute(key))
        value = a->GetValue().ToFloat();
    else
        value = absent;
}

// Moves alpha from the front to the back and writes eight upper-case digits: 0xFF143C78 rotates to
// 0x143C78FF and becomes "143C78FF". ParseColor turns that text back into the same value.
ZeString ColorText(uint32_t argb)
{
    // RRGGBBAA.
    const uint32_t rgba = (argb << 8) | (argb >> 24);
    static const char kHex[] = "0123456789ABCDEF";
    // Eight digits and the terminating zero.
    char text[9];
    // The shift runs from 28 down to 0, so the highest four bits come out first.
    for (int32_t i = 0; i < 8; ++i)
        text[i] = kHex[(rgba >> (28 - 4 * i)) & 15];
    text[8] = 0;
    return ZeString::FromUTF8(text);
}

// Reads leading hexadecimal digits of either case and ignores whatever follows the first other
// character or the eighth digit. It has no failure result: a text that starts with no digit gives
// opaque black, 0xFF000000.
uint32_t ParseColor(const ZeString& text)
{
    // Eight digits RRGGBBAA, else RRGGBB with alpha 255.
    uint32_t value = 0;
    int32_t digits = 0;
    for (int32_t i = 0; i < text.Length() && digits < 8; ++i)
    {
        const char16_t ch = text[i];
        uint32_t d;
        if (ch >= u'0' && ch <= u'9')
            d = ch - u'0';
        else if (ch >= u'a' && ch <= u'f')
            d = ch - u'a' + 10;
        else if (ch >= u'A' && ch <= u'F')
            d = ch - u'A' + 10;
        else
            break;
        // Eight digits of four bits fill the 32 bits exactly, so the loop's limit also keeps
        // leading digits from being shifted out.
        value = value << 4 | d;
        ++digits;
    }
    // Undoes the rotation of ColorText: "143C78FF" is read as 0x143C78FF, its colour part moves
    // down to 0x00143C78 and its alpha up to 0xFF000000, giving 0xFF143C78.
    if (digits == 8)
        return (value >> 8) | (value << 24);
    return 0xFF000000u | (value & 0xFFFFFFu);
}

/// Saves the colour when it differs from its default; loads it, or the default when absent.
void StoreColor(ZeStoreContext& c, const ZeString& key, uint32_t& value, uint32_t absent, bool always)
{
    if (c.IsSaving())
    {
        // The always flag affects saving only; a load still falls back to absent when the key is
        // missing.
        if (always || value != absent)
            c.element->SetAttribute(key, ZeVariant(ColorText(value)));
    }
    else if (ZeXMLAttribute* a = c.element->FindAttribute(key))
        value = ParseColor(a->GetValue().ToString());
    else
        value = absent;
}

/// Saves the name of the value (always, or only when it is not the list's fallback); loads it through the list's
/// parser, which gives the fallback for an unknown or missing name.
void StoreName(ZeStoreContext& c, const ZeString& key, int32_t& value, const char* const* names, int32_t count,
               int32_t fallback, int32_t (*parse)(const ZeString&), bool always)
{
    if (c.IsSaving())
    {
        // The index is clamped in a copy, so a value outside the list is saved under the nearest
        // name without reading past the table, and the setting itself stays as it is.
        const int32_t index = std::clamp(value, 0, count - 1);
        if (always || index != fallback)
            c.element->SetAttribute(key, ZeVariant(ZeString::FromUTF8(names[index])));
    }
    else
        value = parse(c.element->GetAttributeString(key, ZeString()));
}

/// floor(log2 n) by halving; 0 for n of 1 or less.
int32_t LegacyPower(int32_t n)
{
    // Store uses this to turn a plain size or count into the power the settings hold: 4096 gives
    // 12, 4 gives 2, and a number between two powers rounds down, so 5000 also gives 12.
    uint32_t u = static_cast<uint32_t>(n);
    int32_t power = 0;
    if (n <= 1)
        return 0;
    while (u > 1)
    {
        u >>= 1;
        ++power;
    }
    return power;
}

/// Removes the sub-element again when it ended up holding nothing.
void DropWhenEmpty(ZeXMLElement& parent, ZeXMLElement* element)
{
    // The graph and sonogram parts of Store fetch their elements with FindOrAddSubItem in both
    // directions, so even a load can add an empty one. Removing it here keeps such empty elements
    // out of the tree, and a saved part whose settings all have their absent values takes no
    // space.
    if (element != nullptr && element->GetAttributeCount() == 0 && element->GetSubItemCount() == 0)
        parent.RemoveSubItem(element);
}
} // namespace

// The absent values here are not the initial values of every style. The comparison style starts
// with a Fill of 0.3 and a LineWidth of 2, so both are written on saving, while a load without
// these keys gives 1 for each.
void ZeAnalyzerGraphStyle::Store(ZeStoreContext& context)
{
    StoreAnalyzerFloat(context, ZeString("Fill"), Fill, 1.0f);
    StoreAnalyzerFloat(context, ZeString("Line"), Line, 1.0f);
    StoreAnalyzerInt(context, ZeString("LineWidth"), LineWidth, 1);
    StoreAnalyzerBool(context, ZeString("Peaks"), Peaks, false);
    StoreAnalyzerBool(context, ZeString("ShowColorValues"), ShowColorValues, false);
    StoreAnalyzerBool(context, ZeString("ShowColorValuesFill"), ShowColorValuesFill, false);
    // The colour defaults belong to the single style, so DefaultColor0 and DefaultColor1 must be
    // set before the first Store, as the ZeSpectralAnalyzer constructor does.
    StoreColor(context, ZeString("Color0"), Color0, DefaultColor0, false);
    StoreColor(context, ZeString("Color1"), Color1, DefaultColor1, false);
}

// Unlike StoreColor it writes all five colours, default or not, and a load keeps the present
// colour for a missing key. Store decides whether the map is written at all.
void StoreColorMap(uint32_t (&colors)[5], ZeStoreContext& context)
{
    for (int32_t i = 0; i < 5; ++i)
    {
        ZeString key("Color");
        key.Append(ZeString::FromInteger(i));
        if (context.IsSaving())
            context.element->SetAttribute(key, ZeVariant(ColorText(colors[i])));
        else if (ZeXMLAttribute* a = context.element->FindAttribute(key))
            colors[i] = ParseColor(a->GetValue().ToString());
    }
}

// ---- the listening filter ----

ZeAnalyzerListening::ZeAnalyzerListening() = default;

// Copies nothing on purpose of the type: the filter and its lock have one owner, and the listening
// state goes with them. The copy starts without a filter and not listening, so settings that hold
// this object can still be copied.
ZeAnalyzerListening::ZeAnalyzerListening(const ZeAnalyzerListening&)
    : ZeAnalyzerListening()
{
}

// Assigning settings leaves the target's own filter and its listening state alone, so a Process
// call that is using that filter is not disturbed.
ZeAnalyzerListening& ZeAnalyzerListening::operator=(const ZeAnalyzerListening&) noexcept
{
    return *this;
}

ZeAnalyzerListening::~ZeAnalyzerListening() = default;

// Builds the filter on first use, tunes it from a position given in 0 to 1 on both axes, and only
// then lets Process see it. Further calls retune the same filter object.
void ZeAnalyzerListening::Listen(double x, double y, double rate, int32_t channels)
{
    // Written as a negated comparison so that a rate that is not a number is refused along with
    // rates below 1.
    if (!(rate >= 1.0))
        return;
    channels = std::clamp(channels, 1, ZeBandEqualizer::kMaxChannels);
    if (m_equalizer == nullptr)
    {
        // The lock comes first because the filter is handed a plain pointer to it; this object
        // owns both.
        m_lock = std::make_unique<ZeReadWriteLock>();
        m_equalizer = std::make_unique<ZeFilterBandAnalyzer>();
        m_equalizer->lock = m_lock.get();
    }
    ZeFilterBandAnalyzer& eq = *m_equalizer;
    // Preparing is needed only when the rate or the channel count changes, so moving the listening
    // point at a steady format merely sets new values. The guard ends with this block, before
    // Setup runs.
    if (eq.sampleRate != rate || eq.channelCount != channels)
    {
        ZeLockGuard guard(m_lock.get(), true, 1);
        eq.Prepare(rate, channels);
    }
    eq.singleFilterMode = true;
    // Equal steps of x are equal frequency ratios over three decades: 0 gives 20 Hz, 0.5 about 632
    // Hz and 1 gives 20 kHz.
    eq.singleFilterFrequency = 20.0 * std::pow(1000.0, std::clamp(x, 0.0, 1.0));
    eq.singleFilterWidth = std::clamp(y, 0.0, 1.0);
    eq.Setup();
    // The pointer is stored before the flag, both with release order. A Process call that reads
    // the flag as true therefore also finds the pointer and the set-up filter behind it.
    m_published.store(&eq, std::memory_order_release);
    m_listening.store(true, std::memory_order_release);
}

void ZeAnalyzerListening::Stop()
{
    // The exchange lets only the call that really ends the listening go on; repeated calls return
    // here. The flag falls before the filter is changed, so later Process calls leave at once. The
    // filter stays alive and published, since a Process call already past the flag may still be
    // using it, and the next Listen reuses it.
    if (!m_listening.exchange(false, std::memory_order_acq_rel) || m_equalizer == nullptr)
        return;
    m_equalizer->singleFilterMode = false;
    m_equalizer->Setup();
}

void ZeAnalyzerListening::Process(float* const* channels, int32_t channelCount, int32_t frames) noexcept
{
    // The acquire loads here pair with the release stores in Listen. While nothing is listened to,
    // the buffers are left untouched.
    if (!m_listening.load(std::memory_order_acquire))
        return;
    if (ZeFilterBandAnalyzer* eq = m_published.load(std::memory_order_acquire))
        eq->Process(channels, channelCount, frames);
}

// ---- the settings ----

ZeSpectralAnalyzer::ZeSpectralAnalyzer()
{
    const uint32_t colors[5][2] = {{0xFF000F25u, 0xFF00347Fu},
                                   {0xFF051D00u, 0xFF1B7F00u},
                                   {0xFF280000u, 0xFFBF0000u},
                                   {0xFF281400u, 0xFFBF5000u},
                                   {0xFF051D00u, 0xFF1B7F00u}};
    for (int32_t i = 0; i < 5; ++i)
    {
        // Each colour is set together with its default, so an unchanged colour equals the default
        // that StoreColor compares with and is not written.
        GraphStyles[i].Color0 = GraphStyles[i].DefaultColor0 = colors[i][0];
        GraphStyles[i].Color1 = GraphStyles[i].DefaultColor1 = colors[i][1];
    }
    GraphStyles[0].Peaks = true;
    GraphStyles[0].ShowColorValues = true;
    // Styles 0 to 4 belong to the five graphs; index 5 is the style of the comparison curve, which
    // Store handles apart from them.
    ZeAnalyzerGraphStyle& comparison = GraphStyles[5];
    comparison.Fill = 0.3f;
    comparison.LineWidth = 2;
    comparison.Color0 = comparison.Color1 = comparison.DefaultColor0 = comparison.DefaultColor1 = 0xFFBF0000u;
    // The prefiltering curve runs over log10 of 20 Hz to 20 kHz, in dB from -80 to +20.
    PrefilterEnvelope.minX = std::log10(20.0);
    // Positions on this envelope are logarithms, about 1.301 to 4.301, not frequencies in hertz.
    // RenderPrefilter samples between these same limits.
    PrefilterEnvelope.maxX = std::log10(20000.0);
    PrefilterEnvelope.minY = -80.0;
    PrefilterEnvelope.maxY = 20.0;
    PrefilterEnvelope.Reset(0.0, 0.0);
    SmoothnessEnvelope.Reset(1.0, 0.0);
    // A new analyzer smooths by its default smoothness at once, not only after its first load.
    SetupSmoothing();
}

int32_t ZeSpectralAnalyzer::GetOfferedSourceCount() const noexcept
{
    const bool input = (CapabilityFlags & 0x04) != 0;
    const bool side = (CapabilityFlags & 0x02) != 0;
    // Both inputs offer sources 0 to 5, one alone 0 to 2. With neither the count is 0, which Clamp
    // and Store turn into source 0.
    return input && side ? 6 : input || side ? 3 : 0;
}

void ZeSpectralAnalyzer::Clamp() noexcept
{
    // The ranges the settings editor offers; a value from a damaged state is brought into them
    // so that it never indexes past a name or mapping table nor sizes an absurd analysis.
    const int32_t sources = GetOfferedSourceCount();
    // Without sources the upper limit would be -1, below the lower one, which std::clamp does not
    // allow, so that case is decided first.
    Source = sources == 0 ? 0 : std::clamp(Source, 0, sources - 1);
    ViewType = std::clamp(ViewType, 0, 2);
    ResolutiondB = std::clamp(ResolutiondB, -180, -30);
    FFTSizePow = std::clamp(FFTSizePow, 10, 18);
    OverlapPow = std::clamp(OverlapPow, 0, 12);
    AnalyzerChannelMode = std::clamp(AnalyzerChannelMode, 0, 3);
    WindowType = std::clamp(WindowType, 0, 8);
    // std::clamp passes on a value that is not a number, hence the test before it. Infinities also
    // take the fallback 0 rather than the nearer limit.
    auto unit = [](double& v) { v = std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    unit(PeakDetection);
    unit(Deharmonize);
    unit(Decay);
    unit(TimeResolution);
    unit(MinSmoothness);
    unit(PrefilterDepth);
    // The display's tilt, gain and peak threshold in decibels: a value past the editor's range
    // would turn the shown curve into infinities and no-numbers.
    auto decibels = [](double& v, double lo, double hi, double fallback)
    { v = std::isfinite(v) ? std::clamp(v, lo, hi) : fallback; };
    decibels(Slope, -9.0, 9.0, 3.0);
    decibels(Gain, -48.0, 48.0, 0.0);
    decibels(PeakDetectionThreshold, -100.0, 0.0, -40.0);
    Smoothness = std::isfinite(Smoothness) ? std::clamp(Smoothness, 0.0, 0.2) : 0.05;
    AverageLength = std::isfinite(AverageLength) ? std::clamp(AverageLength, 0.0, 60.0) : 0.3;
    // The zoom keeps a start below 1 and an end above it, as the views' own view range does; a
    // value that is not a number counts as absent.
    auto start = [](double& v) { v = std::isfinite(v) ? std::clamp(v, 0.0, 0.9999999999) : 0.0; };
    auto end = [](double& v, double from) { v = std::isfinite(v) ? std::clamp(v, from + 1e-10, 1.0) : 1.0; };
    // Each start must be settled before its end, which is clamped against it. A stored range from
    // 0.8 to 0.3 keeps its start and gets an end just above 0.8, so the width never becomes zero
    // or negative.
    start(ViewMinX);
    end(ViewMaxX, ViewMinX);
    start(ViewMinY);
    end(ViewMaxY, ViewMinY);
    auto alpha = [](float& v) { v = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; };
    alpha(Alpha);
    alpha(SonogramAlpha);
    alpha(RainbowAlpha);
    // The graph looks as their panel offers them: opacities 0 to 1 and line widths 1 to 10 pixels.
    for (ZeAnalyzerGraphStyle& style : GraphStyles)
    {
        alpha(style.Fill);
        alpha(style.Line);
        style.LineWidth = std::clamp(style.LineWidth, 1, 10);
    }
}

// The widths are derived from Smoothness and MinSmoothness, so this must run after either changes.
// A Smoothness of 0.01 gives 10.24, and a MinSmoothness of 0.5 then makes the lower width 5.12.
void ZeSpectralAnalyzer::SetupSmoothing()
{
    // Both widths change under one hold of Lock, so a reader that holds it too gets a matching
    // pair.
    ZeLockGuard guard(Lock, true, 1);
    SmoothingWidth = std::min(1024.0 * Smoothness, 1024.0);
    SmoothingMinWidth = SmoothingWidth * MinSmoothness;
}

// Samples the curve at 1024 evenly spaced positions and turns decibels into linear factors. When
// it returns false the array has not been written and must not be read; ConfigureEngine then
// passes null instead.
bool ZeSpectralAnalyzer::RenderPrefilter(float (&gains)[1024]) const
{
    // The negated comparison also catches a depth that is not a number. A curve that is zero
    // throughout would give a factor of 1 everywhere, so it counts as no weighting.
    if (!(PrefilterDepth > 1e-10) || PrefilterEnvelope.GetPointCount() == 0 || PrefilterEnvelope.IsConstant(0.0))
        return false;
    ZeEnvelopeFunction curve;
    curve.Build(PrefilterEnvelope, false, false);
    const double start = PrefilterEnvelope.minX;
    // 1024 points span 1023 steps, which puts the last one on maxX.
    const double step = (PrefilterEnvelope.maxX - start) / 1023.0;
    // The constant is ln(10)/20, so the exponential equals 10^(dB/20). Depth scales the decibels,
    // not the factor: -20 dB gives 0.1 at depth 1 and about 0.316 at depth 0.5.
    for (int32_t j = 0; j < 1024; ++j)
        gains[j] =
            static_cast<float>(std::exp(curve.GetValue(start + j * step) * PrefilterDepth * 0.11512925464970228));
    return true;
}

// These three are plain assignments kept apart from ConfigureEngine, which calls this too, so they
// can be passed on without touching the FFT size, the averaging or the listed channels.
void ZeSpectralAnalyzer::ApplyLiveSettings(ZeSpectrumAnalyzer& engine) const noexcept
{
    engine.peakDetection = PeakDetection;
    engine.peakDetectionThreshold = PeakDetectionThreshold;
    engine.deharmonize = Deharmonize;
}

void ZeSpectralAnalyzer::ConfigureEngine(ZeSpectrumAnalyzer& engine) const
{
    engine.spectrumActive = Enabled;
    engine.freeze = Freeze;
    engine.enableWhenHidden = EnableWhenHidden;
    engine.source = Source;
    engine.channelMode = AnalyzerChannelMode;
    engine.inputAvailable = (CapabilityFlags & 0x04) != 0;
    engine.sideChainAvailable = (CapabilityFlags & 0x02) != 0;
    // The engine's FFT sizes end at 2^16.
    engine.fftOrder = SuperResolution ? 11 : std::clamp(FFTSizePow, 6, 16);
    engine.superResolution = SuperResolution;
    // The overlap is 1 - 2^-OverlapPow: 0 gives none, 2 gives 0.75 and 12 about 0.9998. It never
    // reaches 1, which would leave no step between blocks.
    engine.overlap = 1.0 - std::ldexp(1.0, -std::clamp(OverlapPow, 0, 12));
    // AverageLength may be 0, so the engine gets at least 0.01.
    engine.averagingTime = std::max(0.01, AverageLength);
    // Each graph shows one averaging kind; the sonogram reads the first. An analyzer switched off
    // keeps only what its sonogram needs.
    for (int32_t kind = 0; kind < ZeSpectrumAnalyzer::kKinds; ++kind)
        engine.kindEnabled[kind] = (Enabled && GraphEnabled[kind]) || (kind == 0 && SonogramEnabled);
    engine.logAveraging = LogAveraging;
    engine.windowType = WindowType;
    engine.timeResolution = TimeResolution;
    ApplyLiveSettings(engine);
    float gains[1024];
    engine.SetDisplayWeighting(RenderPrefilter(gains) ? gains : nullptr);
    // The engine's listed channels become those of the list, one index each from the first
    // listed index on; a channel that stays listed keeps its averages until the set-up.
    const int32_t listed =
        std::min(static_cast<int32_t>(ListedChannels.size()), ZeSpectrumAnalyzer::kMaxListedChannels);
    // Runs over every slot the engine has, not just the listed ones, so that channels left from a
    // longer list are removed.
    for (int32_t slot = 0; slot < ZeSpectrumAnalyzer::kMaxListedChannels; ++slot)
    {
        const int32_t channel = ZeSpectrumAnalyzer::kMainChannels + slot;
        if (slot >= listed)
        {
            engine.UnlistChannel(channel);
            continue;
        }
        const ListedChannel& wanted = ListedChannels[size_t(slot)];
        // Any value other than 1 counts as 0, and the comparison with the engine below uses this
        // reduced value.
        const int32_t follows = wanted.Follows == 1 ? 1 : 0;
        // A channel that follows something else now is taken off the list and added anew by the
        // next test, whereas a changed kind mask is set in place.
        if (engine.IsListedChannel(channel) && engine.GetChannelFollows(channel) != follows)
            engine.UnlistChannel(channel);
        // ListChannel is given no index, which is why the slots are walked upwards: those below
        // have been dealt with before this one is listed.
        if (!engine.IsListedChannel(channel))
            engine.ListChannel(wanted.KindMask, follows);
        else if (engine.GetChannelKindMask(channel) != wanted.KindMask)
            engine.SetChannelKindMask(channel, wanted.KindMask);
    }
}

// One sequence of calls serves both directions, so each key and its absent value stand in a single
// place. Order matters where a later key overrides an earlier one, and a load ends with Clamp and
// SetupSmoothing because the values read before that are unchecked.
void ZeSpectralAnalyzer::Store(ZeStoreContext& context)
{
    ZeStoreContext& c = context;
    ZeXMLElement& element = *c.element;
    const bool saving = c.IsSaving();
    StoreAnalyzerBool(c, ZeString("Enabled"), Enabled, true);
    StoreAnalyzerInt(c, ZeString("Source"), Source, 3);
    // The absent value 3 would lie outside an empty list of sources.
    if (GetOfferedSourceCount() == 0)
        Source = 0;
    StoreAnalyzerDouble(c, ZeString("Slope"), Slope, 3.0);
    StoreAnalyzerDouble(c, ZeString("Gain"), Gain, 0.0);
    StoreAnalyzerDouble(c, ZeString("Deharmonize"), Deharmonize, 0.0);
    StoreAnalyzerDouble(c, ZeString("Decay"), Decay, 0.0);
    StoreName(c, ZeString("AnalyzerChannelMode"), AnalyzerChannelMode, kAnalyzerChannelModeNames, 4, 2,
              ParseAnalyzerChannelMode, false);
    StoreAnalyzerBool(c, ZeString("Normalize"), Normalize, true);
    StoreAnalyzerBool(c, ZeString("NormalizeAbove0"), NormalizeAbove0, true);
    StoreAnalyzerBool(c, ZeString("Freeze"), Freeze, false);
    StoreAnalyzerBool(c, ZeString("SuperResolution"), SuperResolution, false);
    StoreAnalyzerInt(c, ZeString("ViewType"), ViewType, 0);
    StoreAnalyzerFloat(c, ZeString("Alpha"), Alpha, DefaultAlpha);
    StoreAnalyzerDouble(c, ZeString("AverageLength"), AverageLength, 0.3);
    StoreAnalyzerDouble(c, ZeString("Smoothness"), Smoothness, 0.01);
    StoreAnalyzerDouble(c, ZeString("MinSmoothness"), MinSmoothness, 1.0);
    StoreAnalyzerDouble(c, ZeString("TimeResolution"), TimeResolution, 0.0);
    StoreAnalyzerDouble(c, ZeString("PeakDetection"), PeakDetection, 0.0);
    StoreAnalyzerDouble(c, ZeString("PeakDetectionThreshold"), PeakDetectionThreshold, -40.0);
    StoreAnalyzerBool(c, ZeString("MaximizedSmoothing"), MaximizedSmoothing, false);
    StoreAnalyzerBool(c, ZeString("LogAveraging"), LogAveraging, true);
    StoreAnalyzerBool(c, ZeString("EnableWhenHidden"), EnableWhenHidden, false);
    StoreAnalyzerBool(c, ZeString("UsePeakMax"), UsePeakMax, true);
    StoreAnalyzerBool(c, ZeString("RainbowEnabled"), RainbowEnabled, false);
    StoreAnalyzerFloat(c, ZeString("RainbowAlpha"), RainbowAlpha, 0.6f);
    // A load without one of the sub-elements reads it as empty, so that its settings take their
    // defaults as absent attributes do, and the loaded tree is left as it came.
    ZeXMLElement absent(ZeString("absent"));
    // The returned context refers to an element of the tree or to the local absent element, so it
    // must not be kept beyond this call. Only saving adds missing elements here.
    const auto part = [&](const char* name)
    {
        const ZeString key = ZeString::FromUTF8(name);
        ZeXMLElement* found = saving ? element.FindOrAddSubItem(key) : element.FindSubItem(key);
        return c.Sub(found != nullptr ? found : &absent);
    };
    {
        ZeStoreContext sub = part("SmoothnessEnv");
        SmoothnessEnvelope.Store(sub, false);
    }
    // An envelope without points would leave no curve, so it gets the same shape as in the
    // constructor; the prefiltering curve is treated alike further down.
    if (!saving && SmoothnessEnvelope.GetPointCount() == 0)
        SmoothnessEnvelope.Reset(1.0, 0.0);
    {
        ZeStoreContext sub = part("Zoom");
        StoreAnalyzerDouble(sub, ZeString("MinX"), ViewMinX, 0.0);
        StoreAnalyzerDouble(sub, ZeString("MaxX"), ViewMaxX, 1.0);
        StoreAnalyzerDouble(sub, ZeString("MinY"), ViewMinY, 0.0);
        StoreAnalyzerDouble(sub, ZeString("MaxY"), ViewMaxY, 1.0);
        StoreAnalyzerBool(sub, ZeString("LX"), ViewLX, false);
        StoreAnalyzerBool(sub, ZeString("LY"), ViewLY, false);
    }
    StoreAnalyzerInt(c, ZeString("ResolutiondB"), ResolutiondB, -60);
    StoreAnalyzerInt(c, ZeString("FFTSizePow"), FFTSizePow, 12);
    StoreAnalyzerInt(c, ZeString("OverlapPow"), OverlapPow, 2);
    // FFTSize and Overlap hold the plain number instead of its power and are read after the power
    // keys, so they win when both are present. An FFTSize of 8192 gives 13, and an Overlap of 4
    // gives 2.
    if (!saving)
    {
        if (ZeXMLAttribute* a = element.FindAttribute(ZeString("FFTSize")))
            FFTSizePow = LegacyPower(a->GetValue().ToInt());
        if (ZeXMLAttribute* a = element.FindAttribute(ZeString("Overlap")))
            OverlapPow = LegacyPower(a->GetValue().ToInt());
    }
    StoreName(c, ZeString("WindowType"), WindowType, kWindowTypeNames, 9, 2, ParseWindowType, true);
    StoreColor(c, ZeString("AxisColor"), AxisColor, 0, true);
    StoreColor(c, ZeString("GridColor"), GridColor, 0, true);
    {
        ZeStoreContext sub = part("Prefiltering");
        PrefilterEnvelope.Store(sub, false);
        StoreAnalyzerDouble(sub, ZeString("Depth"), PrefilterDepth, 1.0);
    }
    if (!saving && PrefilterEnvelope.GetPointCount() == 0)
        PrefilterEnvelope.Reset(0.0, 0.0);
    bool anyGraph = false;
    for (int32_t i = 0; i < 5; ++i)
    {
        ZeString name("AP");
        name.Append(ZeString::FromInteger(i));
        ZeXMLElement* graph = element.FindOrAddSubItem(name);
        ZeStoreContext sub = c.Sub(graph);
        StoreAnalyzerBool(sub, ZeString("Enabled"), GraphEnabled[i], false);
        GraphStyles[i].Store(sub);
        anyGraph = anyGraph || GraphEnabled[i];
        DropWhenEmpty(element, graph);
    }
    // A load that turned on none of the five graphs shows the first one.
    if (!saving && !anyGraph)
        GraphEnabled[0] = true;
    StoreAnalyzerBool(c, ZeString("ComparisonEnable"), ComparisonEnable, false);
    // When present, ShowComparison overrides ComparisonEnable. It must be read before the test
    // below, which decides whether the curve is loaded.
    if (!saving)
        if (ZeXMLAttribute* a = element.FindAttribute(ZeString("ShowComparison")))
            ComparisonEnable = a->GetValue().ToBool();
    // While the comparison is off neither its curve nor its style is saved, and a load leaves both
    // as they were.
    if (ComparisonEnable)
    {
        // The curve is the element's buffer, however the tree holds it (bytes, packed bytes or
        // BASE64 text of a text-form file); without the element the curve stays and the style
        // takes its defaults.
        ZeStoreContext sub = part("Comparison");
        StoreSpectrumCurve(ComparisonCurve, sub);
        GraphStyles[5].Store(sub);
    }
    ZeXMLElement* sonogram = element.FindOrAddSubItem(ZeString("Sonogram"));
    {
        ZeStoreContext sub = c.Sub(sonogram);
        StoreAnalyzerBool(sub, ZeString("Enabled"), SonogramEnabled, false);
        StoreAnalyzerFloat(sub, ZeString("Alpha"), SonogramAlpha, 1.0f);
    }
    DropWhenEmpty(element, sonogram);
    if (saving)
    {
        // The palette is saved whole or not at all: one changed colour writes all five.
        if (!std::equal(SonogramPalette, SonogramPalette + 5, kDefaultPalette))
        {
            ZeStoreContext sub = c.Sub(element.FindOrAddSubItem(ZeString("Colors")));
            StoreColorMap(SonogramPalette, sub);
        }
    }
    else if (ZeXMLElement* colors = element.FindSubItem(ZeString("Colors")))
    {
        ZeStoreContext sub = c.Sub(colors);
        StoreColorMap(SonogramPalette, sub);
    }
    else
        std::copy(kDefaultPalette, kDefaultPalette + 5, SonogramPalette);
    if (!saving)
    {
        // Clamp must come first, since the smoothing widths are computed from the limited values.
        // A stored Smoothness of 5 becomes 0.2 and gives a width of 204.8 instead of 1024.
        Clamp();
        SetupSmoothing();
    }
}
