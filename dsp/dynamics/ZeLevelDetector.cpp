// ZeLevelDetector: construction, settings storage, set-up, channel preparation, the smoothing steps
// and the release-time laws. The block and sample processing are in ZeLevelDetector_Process.cpp.
#include "dsp/dynamics/ZeLevelDetector.h"

#include "core/text/search/ZeKeywordSwitch.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <cmath>

namespace
{
// The index is the mode number, and the same order holds in the step tables of
// SelectSmoothingStep, so entries can't be moved alone. StoreMode writes these texts into saved
// settings; a renamed entry would no longer be found on loading, and ParseShapeMode would fall
// back to 3, "Fast".
const char* const kShapeModes[8] = {"Slowest", "Slow",    "Medium", "Fast",
                                    "Fastest", "Extreme", "Custom", "Custom (logarithmic)"};
// The index is the case number in the release-time switch of Setup; 0 is also what an unknown text
// becomes.
const char* const kReleaseTimeModes[6] = {"Manual", "Automatic", "Automatic fast", "Linear 1", "Linear 2", "Opto"};

bool Differs(double value, double reference) noexcept
{
    return std::abs(value - reference) >= 1e-10;
}

// A value within 1e-10 of its default is not written, and on loading a missing attribute sets the
// default rather than keeping the old value. Both directions therefore need the same defaultValue.
// GetAttribute takes no name: it returns what the HasAttribute call just before it found, so
// nothing may come between the two.
void StoreNumber(ZeXMLElement& e, bool saving, const char* key, double& value, double defaultValue)
{
    const ZeHashedString name{ZeString::FromUTF8(key)};
    if (saving)
    {
        if (Differs(value, defaultValue))
            e.SetAttribute(name, ZeVariant(value));
    }
    else
    {
        value = e.HasAttribute(name) ? e.GetAttribute().ToDouble() : defaultValue;
    }
}

void StoreFlag(ZeXMLElement& e, bool saving, const char* key, bool& value, bool defaultValue)
{
    const ZeHashedString name{ZeString::FromUTF8(key)};
    if (saving)
    {
        if (value != defaultValue)
            e.SetAttribute(name, ZeVariant(value));
    }
    else
    {
        value = e.HasAttribute(name) ? e.GetAttribute().ToBool() : defaultValue;
    }
}

// Modes are saved by name, not by number. The parse function has its own fallback for unknown
// texts, while defaultValue covers the missing attribute; for the modes stored here the two agree
// (0 for the release time, 3 for the shapes).
template <class Parse, class Name>
void StoreMode(ZeXMLElement& e, bool saving, const char* key, int32_t& value, int32_t defaultValue, Parse parse,
               Name name)
{
    const ZeHashedString attribute{ZeString::FromUTF8(key)};
    if (saving)
    {
        if (value != defaultValue)
            e.SetAttribute(attribute, ZeVariant(ZeString::FromUTF8(name(value))));
    }
    else
    {
        value = e.HasAttribute(attribute) ? parse(e.GetAttribute().ToString()) : defaultValue;
    }
}

// The counting rule of the release-time laws: true on every 16th call, which resets the counter.
bool CountUpdate(ZeLevelDetectorChannel& ch) noexcept
{
    // Counting from 0, the calls see 0 to 15: fifteen return false and the sixteenth, seeing 15,
    // resets the counter and returns true. The counter lives in the channel, so each channel
    // updates at its own pace.
    const int8_t before = ch.updateCounter;
    ch.updateCounter = static_cast<int8_t>(before + 1);
    if (before < 15 || before > 126)
        return false;
    ch.updateCounter = 0;
    return true;
}
} // namespace

// ---- Settings -------------------------------------------------------------------------------------

void ZeLevelDetectorSettings::SetDefaults() noexcept
{
    attack = 0.001;
    minimumLevel = 0;
    release = 0.01;
    releaseMin = 0;
    autoReleaseSpeed = 0.1;
    threshold = 0.3;
    rmsLength = 0;
    peakHold = 0;
    trueRMS = true;
    trueHold = true;
    limitLevel = false;
    releaseTimeMode = 0;
    attackMode = 3;
    releaseMode = 3;
}

// The sample rate and minimumLevel are not stored, so loading leaves them as they are.
void ZeLevelDetectorSettings::Store(ZeStoreContext& context)
{
    ZeXMLElement& e = *context.element;
    const bool saving = context.IsSaving();
    StoreNumber(e, saving, "Attack", attack, 0.001);
    StoreNumber(e, saving, "Release", release, 0.01);
    StoreNumber(e, saving, "ReleaseMin", releaseMin, 0);
    StoreNumber(e, saving, "AutoReleaseSpeed", autoReleaseSpeed, 0.1);
    StoreNumber(e, saving, "Threshold", threshold, 0.3);
    StoreNumber(e, saving, "RMSLength", rmsLength, 0);
    StoreNumber(e, saving, "PeakHold", peakHold, 0);
    StoreFlag(e, saving, "TrueRMS", trueRMS, true);
    StoreFlag(e, saving, "TrueHold", trueHold, false);
    StoreFlag(e, saving, "LimitLevel", limitLevel, false);
    StoreMode(e, saving, "ReleaseTimeMode", releaseTimeMode, 0, &ZeLevelDetector::ParseReleaseTimeMode,
              &ZeLevelDetector::GetReleaseTimeModeName);
    StoreMode(e, saving, "AttackMode", attackMode, 3, &ZeLevelDetector::ParseShapeMode,
              &ZeLevelDetector::GetShapeModeName);
    StoreMode(e, saving, "ReleaseMode", releaseMode, 3, &ZeLevelDetector::ParseShapeMode,
              &ZeLevelDetector::GetShapeModeName);
}

// ---- Sliding maximum ------------------------------------------------------------------------------

void ZeHoldMaximum::Reset(int32_t newLength, bool force)
{
    // The window has at least one value. With an unchanged length and no force the held values
    // stay, so a repeated set-up doesn't interrupt a running hold.
    newLength = std::max(1, newLength);
    if (newLength == length && !force && !values.empty())
        return;
    length = newLength;
    values.assign(static_cast<size_t>(length), 0.0f);
    // The deque never holds more candidates than the window has values.
    int32_t capacity = 2;
    // The capacity is a power of two so that Push can wrap its indices with a mask: a length of 5
    // gives 8, a length of 1 gives 2.
    while (capacity < length + 1)
        capacity *= 2;
    candidates.assign(static_cast<size_t>(capacity), 0);
    Clear();
}

void ZeHoldMaximum::Clear() noexcept
{
    std::fill(values.begin(), values.end(), 0.0f);
    position = 0;
    // Lower than any level, so the first Push replaces the placeholder candidate. That candidate,
    // slot 0, stands for the zeroed window.
    lastValue = -3.4e38f;
    candidateHead = 0;
    candidateCount = values.empty() ? 0 : 1;
    if (!candidates.empty())
        candidates[0] = 0;
}

// Sliding maximum over the last `length` values. The deque holds slots whose values fall from head
// to tail, so the head is the maximum, and each slot enters and leaves once. With length 3,
// pushing 3, 1, 2, 0 returns 3, 3, 3, 2: the 2 removes the 1, and the 0 overwrites the slot of the
// 3, which expires.
float ZeHoldMaximum::Push(float v) noexcept
{
    if (values.empty())
        return v;
    const int32_t mask = static_cast<int32_t>(candidates.size()) - 1;
    values[static_cast<size_t>(position)] = v;
    position = position + 1 == length ? 0 : position + 1;
    // The tail is the value pushed last, so comparing with lastValue is enough to drop it; the
    // loop then drops older candidates that v equals or exceeds, since they can't become the
    // maximum again.
    if (v >= lastValue && candidateCount > 0)
    {
        --candidateCount;
        while (candidateCount > 0 &&
               values[static_cast<size_t>(candidates[(candidateHead + candidateCount - 1) & mask])] <= v)
            --candidateCount;
    }
    lastValue = v;
    // The position has already moved on, so this steps back to the slot just filled. If the head
    // still names that slot, it stands for the value that has left the window and must go before
    // the slot is appended anew.
    const int32_t written = (position - 1 + length) % length;
    if (candidateCount > 0 && candidates[candidateHead] == written)
    {
        candidateHead = (candidateHead + 1) & mask;
        --candidateCount;
    }
    candidates[(candidateHead + candidateCount) & mask] = written;
    ++candidateCount;
    return values[static_cast<size_t>(candidates[candidateHead])];
}

// ---- Channel --------------------------------------------------------------------------------------

void ZeLevelDetectorChannel::Clear() noexcept
{
    // The coefficients are zeroed too, and ResetChannel copies the attack coefficient back from
    // the detector. The window lengths are not changed here.
    power = 0;
    level = 0;
    lastLevel = -1.0;
    blockPeak = 0;
    attackCoefficient = 0;
    releaseCoefficient = 0;
    autoReleaseTime = 0;
    updateCounter = 0;
    continuesBlock = false;
    runningLog = 0;
    rmsWindow.Clear();
    holdWindow.Clear();
}

// Settled means no longer falling, or below 1e-5. lastLevel follows the level downwards only: with
// 0.5 noted, a level of 0.4 is noted and returns false, and a second call at 0.4 returns true.
bool ZeLevelDetectorChannel::IsSettled() noexcept
{
    if (level >= lastLevel - 1e-8)
        return true;
    lastLevel = level;
    return level < 1e-5;
}

// ---- Construction and set-up ----------------------------------------------------------------------

ZeLevelDetector::ZeLevelDetector()
{
    ResetShapes();
}

ZeLevelDetector::~ZeLevelDetector() = default;

void ZeLevelDetector::ResetShapes()
{
    for (ZeEnvelope* shape : {&attackShape, &releaseShape})
    {
        shape->DeleteAllPoints();
        shape->minY = 0;
        shape->maxY = 4.0;
        shape->Reset(1.0, 1.0);
    }
}

// One-pole coefficient for a time constant of t samples: the distance to the target shrinks to 1/e
// in t steps. 10 ms at 44100 Hz is 441 samples and gives about 0.9977. A zero time gives 0, which
// makes the smoothing jump straight to its target.
double ZeLevelDetector::Coefficient(double t) noexcept
{
    return std::abs(t) >= 1e-10 ? std::exp(-1.0 / t) : 0.0;
}

// Derives the per-sample values from settings in seconds. Channels hold copies of some of them and
// their window lengths, so ResetChannel has to follow for each channel.
void ZeLevelDetector::Setup(const ZeLevelDetectorSettings& s)
{
    const double fs = s.sampleRate;
    sampleRate = fs;
    attackCoefficient = Coefficient(s.attack * fs);

    minimumLevel = s.minimumLevel;
    double* p = releaseParameters;
    // In seconds here. The release floor is the longest of the attack, 1 ms and releaseMin; modes
    // 1 and 2 turn it into samples further down.
    p[Shortest] = std::max({s.attack, 0.001, s.releaseMin});
    p[Longest] = s.release;
    p[Threshold] = s.threshold;
    p[SampleRate] = fs;

    rmsLengthSamples = s.rmsLength * fs;
    trueRMS = s.trueRMS;
    rmsBypass = std::abs(rmsLengthSamples) < 1e-10;
    if (!rmsBypass && !trueRMS)
    {
        // The two factors add up to 1, so a constant input passes the averaging with its value
        // unchanged. The true RMS uses the channel's window instead, sized in ResetChannel.
        const double g = std::exp(-1.0 / rmsLengthSamples);
        rmsGain = 1.0 - g;
        rmsCoefficient = g;
    }

    const double h = s.peakHold * fs;
    peakCoefficient = Coefficient(h);
    peakSamples = static_cast<int32_t>(std::lround(h));
    // A hold of one sample or less needs no window.
    trueHold = s.trueHold && peakSamples > 1;
    limitLevel = s.limitLevel;

    // Only the custom modes 6 and 7 read the drawn shapes, so the other modes spare the build.
    if (s.attackMode == 6 || s.attackMode == 7)
        attackShapeFunction.Build(attackShape, false, false);
    if (s.releaseMode == 6 || s.releaseMode == 7)
        releaseShapeFunction.Build(releaseShape, false, false);

    // A mode outside the table keeps the step it had, together with its log flag.
    bool log = false;
    if (StepFunction step = SelectSmoothingStep(s.attackMode, true, &log))
    {
        attackStep = step;
        attackUsesLog = log;
    }
    // SelectSmoothingStep only ever sets the flag, so a logarithmic attack would otherwise mark
    // the release as logarithmic too.
    log = false;
    if (StepFunction step = SelectSmoothingStep(s.releaseMode, false, &log))
    {
        releaseStep = step;
        releaseUsesLog = log;
    }

    // The slots RateUp and RateDown change their meaning with the mode, so each law must be paired
    // with the values its own case writes.
    releaseTimeMode = s.releaseTimeMode;
    switch (releaseTimeMode)
    {
    case 0:
        manualReleaseCoefficient = Coefficient(s.release * fs);
        releaseLaw = &ReleaseManual;
        break;
    case 1:
    case 2:
        // These two laws pass their time to Coefficient directly, so the limits must be in
        // samples; the laws of modes 3 to 5 multiply by the rate themselves. The factor 16 makes
        // up for CountUpdate letting one call in 16 through.
        p[Shortest] *= fs;
        p[Longest] *= fs;
        p[RateUp] = 16.0 * s.autoReleaseSpeed;
        p[RateDown] = -16.0 * s.autoReleaseSpeed;
        releaseLaw = releaseTimeMode == 1 ? &ReleaseAutomatic : &ReleaseAutomaticFast;
        break;
    case 3:
        // The reciprocal scales the distance above the threshold so that level 1.0 gives 1; the
        // 1e-10 avoids a division by zero at a threshold of 1.
        p[RateDown] = 1.0 / std::max(1e-10, 1.0 - s.threshold);
        p[RateUp] = std::max(0.0, p[Longest] - p[Shortest]);
        releaseLaw = &ReleaseSquareRoot;
        break;
    case 4:
    case 5:
        if (releaseTimeMode == 5)
        {
            // "Opto": the release range runs the other way, long at low levels.
            const double shortest = p[Shortest];
            // The shortest time was saved first because this slot is now the starting value at the
            // threshold. The slope becomes negative when release is the longer time.
            p[Shortest] = p[Longest];
            p[RateDown] = (shortest - p[Longest]) / std::max(1e-10, 1.0 - s.threshold);
        }
        else
        {
            p[RateDown] = (p[Longest] - p[Shortest]) / std::max(1e-10, 1.0 - s.threshold);
        }
        releaseLaw = std::abs(s.threshold) < 1e-10 ? &ReleaseLevelScaled : &ReleaseLevelDependent;
        break;
    default: break;
    }
}

// Needs a finished Setup. Setting the owner is essential for the custom shapes, whose steps reach
// the shape functions through it. The windows may allocate here.
void ZeLevelDetector::ResetChannel(ZeLevelDetectorChannel& channel)
{
    channel.updateCounter = 0;
    channel.owner = this;
    channel.attackCoefficient = attackCoefficient;
    if (!rmsBypass && trueRMS)
        channel.rmsWindow.SetLength(rmsLengthSamples);
    // One more than the hold length, so the window spans the current value and the peakSamples
    // before it.
    if (trueHold)
        channel.holdWindow.Reset(peakSamples + 1, false);
    if (releaseTimeMode == 0)
        channel.releaseCoefficient = manualReleaseCoefficient;
    else if (releaseTimeMode == 1 || releaseTimeMode == 2)
        channel.autoReleaseTime = 0;
}

// Applies the single channel's test to a group and stops at the first channel still falling; the
// channels after it keep their noted level until a later call.
bool ZeLevelDetector::IsSettled(int32_t count, ZeLevelDetectorChannel* const* channels) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        ZeLevelDetectorChannel& ch = *channels[i];
        if (ch.level < ch.lastLevel - 1e-8)
        {
            ch.lastLevel = ch.level;
            if (ch.level >= 1e-5)
                return false;
        }
    }
    return true;
}

// ---- Mode texts -----------------------------------------------------------------------------------

int32_t ZeLevelDetector::ParseShapeMode(const ZeString& text)
{
    static ZeKeywordSwitch<8> s_switch(kShapeModes);
    const int32_t index = s_switch.Find(text);
    return index < 0 ? 3 : index;
}

int32_t ZeLevelDetector::ParseReleaseTimeMode(const ZeString& text)
{
    static ZeKeywordSwitch<6> s_switch(kReleaseTimeModes);
    const int32_t index = s_switch.Find(text);
    return index < 0 ? 0 : index;
}

const char* ZeLevelDetector::GetShapeModeName(int32_t mode) noexcept
{
    return mode >= 0 && mode < 8 ? kShapeModes[mode] : kShapeModes[3];
}

const char* ZeLevelDetector::GetReleaseTimeModeName(int32_t mode) noexcept
{
    return mode >= 0 && mode < 6 ? kReleaseTimeModes[mode] : kReleaseTimeModes[0];
}

// An unbuilt function counts as 1, which makes the custom steps behave almost exactly like the
// plain step of the same domain.
double ZeLevelDetector::EvaluateShape(ZeEnvelopeFunction& f, double x) noexcept
{
    if (f.segments.Count() == 0)
        return 1.0;
    f.SeekBack(x);
    return f.GetValue(x);
}

// ---- Smoothing steps ------------------------------------------------------------------------------

ZeLevelDetector::StepFunction ZeLevelDetector::SelectSmoothingStep(int32_t mode, bool attack, bool* usesLog) noexcept
{
    struct Entry
    {
        StepFunction step;
        bool log;
    };
    // The log flag must match the step: the logarithmic steps work on the last two arguments, the
    // state and its target as logarithms, which the others ignore. The tables differ because a
    // curve that rises quickly falls slowly.
    static constexpr Entry kAttack[8] = {
        {&SmoothLog, true},           {&SmoothRoot, false},           {&SmoothLogRiseAdaptive, true},
        {&SmoothLinear, false},       {&SmoothPower, false},          {&SmoothLogRiseFast, true},
        {&SmoothEnvelopeRise, false}, {&SmoothLogEnvelopeRise, true},
    };
    static constexpr Entry kRelease[8] = {
        {&SmoothPower, false},        {&SmoothLinear, false},         {&SmoothRoot, false},
        {&SmoothLog, true},           {&SmoothLogFallAdaptive, true}, {&SmoothLogFallSquared, true},
        {&SmoothEnvelopeFall, false}, {&SmoothLogEnvelopeFall, true},
    };
    if (mode < 0 || mode > 7)
        return nullptr;
    const Entry& e = attack ? kAttack[mode] : kRelease[mode];
    if (e.log && usesLog)
        *usesLog = true;
    return e.step;
}

// In the linear-domain steps a is the previous value, b the target and c the share of the distance
// that remains; c = 0 gives b.
double ZeLevelDetector::SmoothLinear(ZeLevelDetectorChannel&, double a, double b, double c, double, double*) noexcept
{
    return b + c * (a - b);
}

// Blends the squares. With c = 0.9 a fall from 1 to 0 reaches 0.949 in one step and a rise from 0
// to 1 reaches 0.316, against 0.9 and 0.1 for the linear step.
double ZeLevelDetector::SmoothPower(ZeLevelDetectorChannel&, double a, double b, double c, double, double*) noexcept
{
    return std::sqrt(c * (a * a - b * b) + b * b);
}

double ZeLevelDetector::SmoothRoot(ZeLevelDetectorChannel&, double a, double b, double c, double, double*) noexcept
{
    const double r = std::sqrt(b) + c * (std::sqrt(a) - std::sqrt(b));
    return r * r;
}

namespace
{
double ShapeFactor(ZeEnvelopeFunction& f, double x, double c) noexcept
{
    // The shape scales the speed by its square, so a value of 2 moves four times as fast. The
    // small addend keeps the level moving where the shape is 0, and the limit of 1 stops it from
    // passing its target.
    const double v = ZeLevelDetector::EvaluateShape(f, x);
    return std::min(1.0, (v * v + 1e-10) * (1.0 - c));
}

double LogStep(double k, double d, double* s) noexcept
{
    // Moves the logarithmic state by the share k towards d and returns it as a linear level. From
    // 1.0 towards 0.01 with k = 0.1, the state goes from 0 to -0.46 and the level to 0.63.
    const double v = *s - k * *s + k * d;
    *s = v;
    return std::exp(v);
}
} // namespace

double ZeLevelDetector::SmoothEnvelopeRise(ZeLevelDetectorChannel& ch, double a, double b, double c, double,
                                           double*) noexcept
{
    return a + (b - a) * ShapeFactor(ch.owner->attackShapeFunction, b - a, c);
}

double ZeLevelDetector::SmoothEnvelopeFall(ZeLevelDetectorChannel& ch, double a, double b, double c, double,
                                           double*) noexcept
{
    return a - (a - b) * ShapeFactor(ch.owner->releaseShapeFunction, a - b, c);
}

double ZeLevelDetector::SmoothLog(ZeLevelDetectorChannel&, double, double, double c, double d, double* s) noexcept
{
    return LogStep(1.0 - c, d, s);
}

double ZeLevelDetector::SmoothLogRiseAdaptive(ZeLevelDetectorChannel&, double a, double b, double c, double d,
                                              double* s) noexcept
{
    // Larger jumps move faster: a distance of 0.6 speeds the step up 1.5 times, a distance near 0
    // slows it to 0.9.
    return LogStep(std::min(1.0, ((b - a) + 0.9) * (1.0 - c)), d, s);
}

double ZeLevelDetector::SmoothLogFallAdaptive(ZeLevelDetectorChannel&, double a, double b, double c, double d,
                                              double* s) noexcept
{
    return LogStep(std::min(1.0, ((a - b) + 0.9) * (1.0 - c)), d, s);
}

double ZeLevelDetector::SmoothLogRiseFast(ZeLevelDetectorChannel&, double a, double b, double c, double d,
                                          double* s) noexcept
{
    return LogStep(std::min(1.0, (4.0 * (b - a) + 0.9) * (1.0 - c)), d, s);
}

double ZeLevelDetector::SmoothLogFallSquared(ZeLevelDetectorChannel&, double a, double b, double c, double d,
                                             double* s) noexcept
{
    // At a distance of 0.6 this is 1.96, so the step is 3.84 times as fast; the minimum of 0.9
    // leaves 0.81 for small distances.
    const double t = std::max(0.9, 2.1 * (a - b) + 0.7);
    return LogStep(std::min(1.0, t * t * (1.0 - c)), d, s);
}

double ZeLevelDetector::SmoothLogEnvelopeRise(ZeLevelDetectorChannel& ch, double a, double b, double c, double d,
                                              double* s) noexcept
{
    return LogStep(ShapeFactor(ch.owner->attackShapeFunction, b - a, c), d, s);
}

double ZeLevelDetector::SmoothLogEnvelopeFall(ZeLevelDetectorChannel& ch, double a, double b, double c, double d,
                                              double* s) noexcept
{
    return LogStep(ShapeFactor(ch.owner->releaseShapeFunction, a - b, c), d, s);
}

// ---- Release-time laws ----------------------------------------------------------------------------

double ZeLevelDetector::ReleaseAutomatic(const double* p, ZeLevelDetectorChannel& ch, double r, double b) noexcept
{
    // Between updates r comes back unchanged, so the coefficient holds for 16 calls. The other
    // laws below do the same.
    if (!CountUpdate(ch))
        return r;
    double t = ch.autoReleaseTime;
    // Loud passages lengthen the release towards the longest, quiet ones shorten it towards the
    // shortest, in proportion to the distance from the threshold.
    if (b > p[Threshold])
        t = std::min(p[Longest], t + p[RateUp] * (b - p[Threshold]));
    else
        t = std::max(p[Shortest], t - p[RateUp] * (p[Threshold] - b));
    ch.autoReleaseTime = t;
    return Coefficient(t);
}

double ZeLevelDetector::ReleaseAutomaticFast(const double* p, ZeLevelDetectorChannel& ch, double r, double b) noexcept
{
    if (!CountUpdate(ch))
        return r;
    double t = ch.autoReleaseTime;
    if (b > p[Threshold])
        t = std::min(p[Longest], t + p[RateUp]);
    else
        t = std::max(p[Shortest], t + p[RateDown]);
    ch.autoReleaseTime = t;
    return Coefficient(t);
}

double ZeLevelDetector::ReleaseSquareRoot(const double* p, ZeLevelDetectorChannel& ch, double r, double b) noexcept
{
    if (!CountUpdate(ch))
        return r;
    double t = p[Shortest];
    // With a threshold of 0.3, a level of 0.475 is a quarter of the way to 1.0, and its root adds
    // half of the release range.
    if (b > p[Threshold])
        t += p[RateUp] * std::sqrt((b - p[Threshold]) * p[RateDown]);
    return Coefficient(t * p[SampleRate]);
}

double ZeLevelDetector::ReleaseLevelDependent(const double* p, ZeLevelDetectorChannel& ch, double r, double b) noexcept
{
    if (!CountUpdate(ch))
        return r;
    double t = p[Shortest];
    if (b > p[Threshold])
        t += std::min(b - p[Threshold], 1.0) * p[RateDown];
    // The falling slope of mode 5 can pass zero. With 0.01 s at the threshold 0.3, 0.001 s at
    // level 1.0 and a level of 1.3, the sum is about -0.0029 s, which the minimum turns into 0.1
    // ms.
    return Coefficient(std::max(t, 1e-4) * p[SampleRate]);
}

double ZeLevelDetector::ReleaseLevelScaled(const double* p, ZeLevelDetectorChannel& ch, double r, double b) noexcept
{
    if (!CountUpdate(ch))
        return r;
    // Used for a threshold of 0, where the level itself sets the place in the range. Capping it at
    // 1 keeps the time between the two ends, so no minimum is needed.
    return Coefficient((std::min(b, 1.0) * p[RateDown] + p[Shortest]) * p[SampleRate]);
}
