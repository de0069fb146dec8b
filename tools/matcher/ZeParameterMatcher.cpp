// ZeParameterMatcher: signal preparation, the instances and their threads, the search (mutate,
// evaluate, accept) and the reports written for every new best result.
//
// [SECTION] Spectrum analysis
// [SECTION] Settings and records
// [SECTION] Instances, threads and signals
// [SECTION] The search
// [SECTION] Scoring
// [SECTION] Reports
#include "tools/matcher/ZeParameterMatcher.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "core/text/format/ZeFormatter.h"
#include "core/threads/ZeThread.h"
#include "dsp/delays/ZeSampleDelay.h"
#include "dsp/spectral/ZeFFT.h"
#include "io/xml/ZeXMLElement.h"
#include "kernels/ZeGainKernels.h"
#include "kernels/ZeMeasureKernels.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "platform/ZeProcess.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZePluginFactoryRegistry.h"
#include "plugin/core/ZeSpectrumSmootherBank.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace
{
// UniformDraw and Mutate reduce a 32-bit draw modulo this same number before dividing by it. The
// remainder is at most 4294967294, so the quotient stays in 0 to just below 1; a draw of
// 4294967295 wraps to 0.
constexpr double kUniformRange = 4294967295.0;

// One folder for all matchers of the process; while it is empty, GetOutputFolder answers the
// user's temp folder. Workers read it without a lock for every report, so it is to be set while no
// search runs.
ZeString g_outputFolder;

ZeString Text(const char* text)
{
    return ZeString::FromUTF8(text);
}

// The tolerance is absolute, which suits norms between 1 and 20: a norm that picked up a rounding
// error in a saved state still takes its fast path.
bool Near(double a, double b) noexcept
{
    return std::fabs(a - b) < 1e-10;
}

/// |x|^p with the common norms as plain products.
double PowerOf(double x, double p) noexcept
{
    x = std::fabs(x);
    if (Near(p, 2.0))
        return x * x;
    if (Near(p, 1.0))
        return x;
    if (Near(p, 3.0))
        return x * x * x;
    if (Near(p, 4.0))
    {
        const double s = x * x;
        return s * s;
    }
    // Reached by the norms without a product form, for example 2.5.
    return std::pow(x, p);
}

/// The sum of |a[i] - b[i]|^p, through the vector kernel of the norm: the common norms (2, 1, 3
/// and 4) as plain products, any other as powers; every kernel accumulates in double precision.
double SumOfNormedDifferences(const float* a, const float* b, int32_t n, double p) noexcept
{
    // The result is a bare sum: Evaluate divides it by the length and takes the p-th root, so
    // neither may be done here as well.
    if (Near(p, 2.0))
        return sumSquaredDifferencesFloat(a, b, n);
    if (Near(p, 1.0))
        return sumAbsDifferencesWideFloat(a, b, n);
    if (Near(p, 3.0))
        return sumCubedAbsDifferencesFloat(a, b, n);
    if (Near(p, 4.0))
        return sumFourthPowerDifferencesFloat(a, b, n);
    return sumPowerAbsDifferencesFloat(a, b, n, static_cast<float>(p));
}

/// The running maximum of |x| over the window of the filter's size ending at each sample, in place:
/// the filter starts cleared for every channel.
void RunningMaximum(ZeSlidingMaximum& filter, float* x, int32_t n, int32_t window)
{
    filter.Reset(window, true, 0.0);
    // Working in place is possible because each sample is read before its own slot is overwritten,
    // and the filter keeps the history it needs.
    for (int32_t i = 0; i < n; ++i)
        x[i] = filter.Process(std::fabs(x[i]));
}

/// The peak of the normalised cross-correlation of two signals over every lag, through one FFT
/// of each (zero-padded to twice the length, so the products do not wrap).
double PeakCorrelation(const float* o, const float* d, int32_t n)
{
    const double eo = SumOfProducts(o, o, n);
    const double ed = SumOfProducts(d, d, n);
    // A silent signal has no energy to normalise by. Answering 0 avoids the division by zero
    // below, and Evaluate turns it into its worst correlation score.
    if (eo <= 0.0 || ed <= 0.0)
        return 0.0;
    // The next power of two that holds both signals end to end: 1000 samples need 2000 places and
    // get 2048.
    int32_t size = 2;
    while (size < 2 * n)
        size *= 2;
    std::vector<float> a(static_cast<size_t>(size), 0.0f), b(static_cast<size_t>(size), 0.0f);
    std::copy(o, o + n, a.begin());
    std::copy(d, d + n, b.begin());
    ZeFFT fft;
    fft.SetSize(size);
    fft.ForwardInPlace(a.data());
    fft.ForwardInPlace(b.data());
    // Perm order: R0, R(N/2), then (Re, Im) pairs; a x conj(b).
    a[0] *= b[0];
    // The first two slots are the real-valued bins at zero and half the sample rate, so each is a
    // plain product rather than half of a complex one.
    a[1] *= b[1];
    for (int32_t k = 2; k < size; k += 2)
    {
        // Both parts are computed before either is stored, since the imaginary part still needs
        // the old a[k].
        const float re = a[k] * b[k] + a[k + 1] * b[k + 1];
        const float im = a[k + 1] * b[k] - a[k] * b[k + 1];
        a[k] = re;
        a[k + 1] = im;
    }
    fft.InverseInPlace(a.data());
    // The absolute maximum ignores the sign and the lag, so a delayed or polarity-inverted copy
    // correlates as well as an exact one.
    const float peak = maxAbsFloat(a.data(), size);
    // Depending on its set-up the FFT's inverse either divides by the size itself or leaves that
    // to the caller; the factor makes both cases equal.
    const double scale = fft.GetDivideInverse() ? 1.0 : 1.0 / size;
    // Dividing by the root of both energies removes the level: identical signals give 1 (the
    // product sum eo over the root of eo * eo), whatever their gain.
    return peak * scale / std::sqrt(eo * ed);
}

/// A buffer converted to the rate (resampled when it differs) and set to the channel count.
void ConformBuffer(ZeSampleBuffer& buffer, double rate, int32_t channels)
{
    buffer.SetChannelCount(channels);
    // A buffer without a rate is not resampled; it only receives the target rate below. Otherwise
    // one second at 44100 Hz, 44100 samples, becomes 48000 samples at 48000 Hz.
    if (buffer.GetSampleRate() > 0.0 && std::fabs(buffer.GetSampleRate() - rate) >= 1e-10)
    {
        const double length = std::rint(buffer.GetLength() * rate / buffer.GetSampleRate());
        buffer.Resample(static_cast<int32_t>(length), true, false);
    }
    buffer.SetSampleRate(rate);
}
} // namespace

// ---- [SECTION] Spectrum analysis ----------------------------------------------------------------

ZeMatcherSpectrumAnalysis::ZeMatcherSpectrumAnalysis(const ZeMatcherSettings& settings, double sampleRate)
    : m_settings(settings)
    , m_sampleRate(sampleRate)
{
}

ZeMatcherSpectrumAnalysis::~ZeMatcherSpectrumAnalysis() = default;

// Builds the FFT, the logarithmic band map and the smoothing kernel in local variables and moves
// them into the members at the end, so an allocation that fails on the way leaves the previous
// tables as they were. Compare answers an empty result until this has succeeded once.
void ZeMatcherSpectrumAnalysis::Setup()
{
    if (m_sampleRate < 1.0)
        return;
    // The setting is an exponent of two: 12 gives 4096 points. The clamp keeps the shift between 2
    // and 65536 points.
    const int32_t size = 1 << std::clamp(m_settings.fftSize, 1, 16);
    const int32_t half = size / 2;
    auto fft = std::make_unique<ZeFFT>();
    fft->SetSize(size);
    // The band map: display bin k of the logarithmic axis lies between two bins of the FFT.
    std::vector<int32_t> index(static_cast<size_t>(half));
    std::vector<double> weight(static_cast<size_t>(half));
    const double binHz = m_sampleRate / (2.0 * half);
    for (int32_t k = 0; k < half; ++k)
    {
        // The axis runs from 20 Hz at the first display bin to 20 kHz at the last, in equal
        // ratios.
        const double f = 20.0 * std::pow(1000.0, double(k) / std::max(1, half - 1));
        // At low sample rates 20 kHz lies above the last bin, so the position stops there. With
        // 48000 Hz and 4096 points a bin is about 11.72 Hz wide: 20 Hz falls at 1.707, stored as
        // index 1 and weight 0.707.
        const double bin = std::min(f / binHz, double(half - 1));
        index[static_cast<size_t>(k)] = static_cast<int32_t>(bin);
        weight[static_cast<size_t>(k)] = bin - static_cast<int32_t>(bin);
    }
    std::vector<double> kernel;
    const double width = size * m_settings.fftSmoothing;
    // Below one bin there is nothing to smooth; the kernel stays empty and Shape skips that stage.
    if (width >= 1.0)
    {
        // The width covers about four standard deviations.
        const double sigma = width / 4.0;
        // Only one side of the symmetric kernel is kept. For 4096 points and a smoothing of 0.1
        // the width is 409.6 bins, sigma 102.4 and r 205, so the kernel has 206 entries, the
        // centre first.
        const int32_t r = std::min(half, static_cast<int32_t>(std::ceil(width / 2.0)));
        for (int32_t j = 0; j <= r; ++j)
            kernel.push_back(std::exp(-0.5 * (j / sigma) * (j / sigma)));
    }
    m_workspace.assign(static_cast<size_t>(size) * kOverlap, 0.0f);
    m_fft = std::move(fft);
    m_mapIndex = std::move(index);
    m_mapWeight = std::move(weight);
    m_kernel = std::move(kernel);
    m_size = size;
    m_half = half;
    // The first bin that Compare counts. For 4096 points, 20 Hz and 48000 Hz the quotient is 1.7,
    // rounded to 2; the clamp leaves at least the last bin to compare.
    m_limitBin = std::clamp(static_cast<int32_t>(std::lround(size * m_settings.fftMinFrequency / m_sampleRate)), 0,
                            std::max(0, half - 1));
    m_frames = 0;
    // The values that the tables were built from, so that IsSetUpFor can tell when the settings
    // have moved away from them.
    m_setupFFTSize = m_settings.fftSize;
    m_setupSmoothing = m_settings.fftSmoothing;
    m_setupMinFrequency = m_settings.fftMinFrequency;
    m_ready = true;
}

// Exact equality is intended: a changed value of any size asks for new tables. The other settings
// used by Shape and Compare, such as the norm and the two logarithm flags, are read at each call
// and need no new set-up.
bool ZeMatcherSpectrumAnalysis::IsSetUpFor(double sampleRate) const noexcept
{
    return m_ready && m_sampleRate == sampleRate && m_setupFFTSize == m_settings.fftSize &&
           m_setupSmoothing == m_settings.fftSmoothing && m_setupMinFrequency == m_settings.fftMinFrequency;
}

// Windows one frame, transforms it in the shared workspace and leaves half the FFT size of
// magnitudes. Input shorter than a frame is filled up with zeros, so n may be below the frame
// size.
void ZeMatcherSpectrumAnalysis::Magnitudes(const float* x, int32_t n, std::vector<double>& magnitudes)
{
    float* frame = m_workspace.data();
    for (int32_t i = 0; i < m_size; ++i)
    {
        // A Hann window: 0 at the first sample and 1 in the middle of the frame. It keeps the
        // frame's cut edges from spreading energy over the whole spectrum.
        const double w = 0.5 - 0.5 * std::cos(2.0 * 3.141592653589793 * i / m_size);
        frame[i] = i < n ? static_cast<float>(x[i] * w) : 0.0f;
    }
    m_fft->ForwardInPlace(frame);
    magnitudes.assign(static_cast<size_t>(m_half), 0.0);
    // Bin 0 is real and stands alone. The slot beside it holds the bin at half the sample rate,
    // which has no place among the m_half magnitudes and is left out.
    magnitudes[0] = std::fabs(frame[0]);
    for (int32_t k = 1; k < m_half; ++k)
        magnitudes[static_cast<size_t>(k)] = std::hypot(frame[2 * k], frame[2 * k + 1]);
}

// Turns raw magnitudes into the curve that is compared, in a fixed order: normalise by the peak,
// compress if asked, remap to the logarithmic axis if asked, then smooth. The smoothing width
// therefore counts display bins when the remap is on.
void ZeMatcherSpectrumAnalysis::Shape(std::vector<double>& m, double theta)
{
    const ZeMatcherSettings& s = m_settings;
    double peak = 0.0;
    for (double v : m)
        peak = std::max(peak, v);
    const double floor = std::pow(10.0, s.fftNormalizeMin / 20.0);
    // The floor keeps a nearly silent frame small instead of raising its noise to full scale, and
    // prevents a division by zero for silence. At -100 dB it is 0.00001.
    const double divisor = std::max(peak, floor);
    for (double& v : m)
    {
        v /= divisor;
        // Maps theta to 0 and the peak to 1 on a logarithmic scale. With theta 0.0001 a value of
        // 0.01 gives log(100) / log(10000) = 0.5; anything below theta counts as 0.
        if (s.logDifference)
            v = std::clamp(std::log(std::max(theta, v) / theta) / -std::log(theta), 0.0, 1.0);
    }
    if (s.logScaleSpectrum)
    {
        // The remap reads from a copy because the bins it needs may already have been overwritten
        // in m.
        m_scratch.assign(m.begin(), m.end());
        for (int32_t k = 0; k < m_half; ++k)
        {
            const int32_t i = m_mapIndex[static_cast<size_t>(k)];
            const double t = m_mapWeight[static_cast<size_t>(k)];
            // Linear interpolation between two neighbouring bins; the upper neighbour stops at the
            // last bin so the read stays inside the array.
            m[static_cast<size_t>(k)] = m_scratch[static_cast<size_t>(i)] * (1.0 - t) +
                                        m_scratch[static_cast<size_t>(std::min(i + 1, m_half - 1))] * t;
        }
    }
    if (m_kernel.size() > 1)
    {
        m_scratch.assign(m.begin(), m.end());
        const int32_t r = static_cast<int32_t>(m_kernel.size()) - 1;
        for (int32_t k = 0; k < m_half; ++k)
        {
            double sum = 0.0, weight = 0.0;
            for (int32_t j = -r; j <= r; ++j)
            {
                const int32_t i = k + j;
                if (i < 0 || i >= m_half)
                    continue;
                const double w = m_kernel[static_cast<size_t>(std::abs(j))];
                sum += m_scratch[static_cast<size_t>(i)] * w;
                // Only the weights that fell inside the spectrum are summed. Dividing by that sum
                // keeps a flat curve flat up to both edges, where part of the kernel is cut off.
                weight += w;
            }
            m[static_cast<size_t>(k)] = weight > 0.0 ? sum / weight : 0.0;
        }
    }
}

// Compares both signals frame by frame from the sample "from" over m samples and adds up all
// channels, frames and bins. The caller makes the mean from total and count; the peak is the
// largest single difference, without the norm's power.
ZeMatcherSpectrumAnalysis::Result ZeMatcherSpectrumAnalysis::Compare(const ZeSampleBuffer& output,
                                                                     const ZeSampleBuffer& ideal, int32_t from,
                                                                     int32_t m, double theta)
{
    Result result;
    // The count stays 0 here, which Evaluate reads as a difference of 0.
    if (!m_ready)
        return result;
    const int32_t hop = std::max(1, m_size / kOverlap);
    const int32_t channels = std::min(output.GetChannelCount(), ideal.GetChannelCount());
    for (int32_t c = 0; c < channels; ++c)
    {
        const float* o = output.GetChannel(c) + from;
        const float* d = ideal.GetChannel(c) + from;
        // The first frame runs even when the signal is shorter than the FFT; later ones run only
        // when they fit completely, so a remainder shorter than a frame at the end is not
        // compared.
        for (int32_t start = 0; start == 0 || start + m_size <= m; start += hop)
        {
            const int32_t n = std::min(m_size, m - start);
            Magnitudes(o + start, n, m_a);
            Shape(m_a, theta);
            // The ideal goes through the same shaping with a peak of its own, so each pair of
            // frames is compared by spectral form and not by level, as long as both peaks are
            // above the floor.
            Magnitudes(d + start, n, m_b);
            Shape(m_b, theta);
            for (int32_t k = m_limitBin; k < m_half; ++k)
            {
                const double difference = std::fabs(m_a[static_cast<size_t>(k)] - m_b[static_cast<size_t>(k)]);
                result.total += PowerOf(difference, m_settings.norm);
                result.count += 1.0;
                result.peak = std::max(result.peak, difference);
            }
            ++m_frames;
            if (m_size > m)
                break;
        }
    }
    return result;
}

// ---- [SECTION] Settings and records ---------------------------------------------------------------

const char* const ZeMatcherSettings::kLevelCompensationNames[4] = {"None", "Peak level", "Average level",
                                                                   "Powered peak level"};
// The setting's value is the index, and the text is what a saved state holds. Changing a text
// makes states saved with the old one load the lookup's default, and changing the order gives a
// value another meaning.
const char* const ZeMatcherSettings::kComparisonModeNames[4] = {"Peak-level difference", "Peak-level log difference",
                                                                "Spectrum difference", "Correlation"};

ZeMatcherSettings::ZeMatcherSettings()
{
    threads = DefaultThreadCount();
}

// With 8 available processors this gives 7; with a single one it still gives 1, so a search always
// has a worker.
int32_t ZeMatcherSettings::DefaultThreadCount() noexcept
{
    // The cores this process may run on (a taskset or a container's share), not the machine's: one
    // is left for the GUI and the host.
    return std::max(1, ZeProcess::AvailableProcessorCount() - 1);
}

// The upper limit when Threads is loaded: a state saved on a larger machine is cut down to what
// this one offers.
int32_t ZeMatcherSettings::MostThreads() noexcept
{
    return std::max(1, ZeProcess::AvailableProcessorCount());
}

namespace
{
// A choice stored by name; a missing key or an unknown name gives the lookup's default.
void StoreChoice(ZeStoreContext& c, const char* key, int32_t& value, const char* const* names,
                 int32_t (*lookup)(const ZeString&))
{
    const ZeString name = Text(key);
    if (c.IsSaving())
    {
        // The clamp keeps the index within the table, so every table passed here must have four
        // entries.
        c.element->SetAttribute(ZeHashedString(name), ZeVariant(Text(names[std::clamp(value, 0, 3)])));
        return;
    }
    // GetAttribute() takes no key and answers the attribute that HasAttribute has just found, so
    // the two calls must stay together in this order.
    value = lookup(c.element->HasAttribute(ZeHashedString(name)) ? c.element->GetAttribute().ToString() : ZeString());
}

void StoreText(ZeStoreContext& c, const char* key, ZeString& value)
{
    const ZeHashedString name(Text(key));
    if (c.IsSaving())
        c.element->SetAttribute(name, ZeVariant(value));
    else
        value = c.element->HasAttribute(name) ? c.element->GetAttribute().ToString() : ZeString();
}

void StoreDouble(ZeStoreContext& c, const char* key, double& value, double fallback, double low, double high)
{
    ZeValueParameter::StoreAttribute_Double(c, Text(key), value, fallback, low, high);
}

void StoreInt(ZeStoreContext& c, const char* key, int32_t& value, int32_t fallback, int32_t low, int32_t high)
{
    ZeValueParameter::StoreAttribute_Int(c, Text(key), value, fallback);
    // The helper takes no range, so the limits are applied afterwards. This is what holds a loaded
    // FFTSize between 1 and 16 and Threads at 1 or more.
    value = std::clamp(value, low, high);
}
} // namespace

// One function both saves and loads, the context deciding which, so keys, defaults and ranges
// cannot drift apart. The keys are part of the saved format. The seed is not stored: a loaded
// state does not repeat the random sequence of an earlier search.
void ZeMatcherSettings::Store(ZeStoreContext& c)
{
    StoreText(c, "PathDry", pathDry);
    StoreText(c, "PathIdeal", pathIdeal);
    StoreInt(c, "Threads", threads, DefaultThreadCount(), 1, MostThreads());
    StoreInt(c, "AttemptsToConvergence", attemptsToConvergence, 10000, 0, 1000000);
    StoreDouble(c, "RemoveBeginning", removeBeginning, 0.0, 0.0, 60.0);
    StoreDouble(c, "MaxLength", maxLength, 60.0, 0.0, 300.0);
    StoreDouble(c, "IgnoreBeginning", ignoreBeginning, 1.0, 0.0, 60.0);
    StoreDouble(c, "Maximize", maximize, 0.0, 0.0, 1.0);
    StoreChoice(c, "LevelCompensation", levelCompensation, kLevelCompensationNames, NameToLevelMeasure);
    StoreChoice(c, "ComparisonMode", comparisonMode, kComparisonModeNames, NameToDifferenceMeasure);
    ZeValueParameter::StoreAttribute_Bool(c, Text("LogScaleSpectrum"), logScaleSpectrum, true);
    ZeValueParameter::StoreAttribute_Bool(c, Text("LogDifference"), logDifference, false);
    StoreDouble(c, "Norm", norm, 2.0, 1.0, 20.0);
    StoreDouble(c, "Threshold", threshold, -80.0, -120.0, 0.0);
    StoreDouble(c, "Power", power, 1.0, 0.1, 10.0);
    StoreDouble(c, "AverageVsMaximum", averageVsMaximum, 0.0, 0.0, 1.0);
    StoreDouble(c, "FFTNormalizeMin", fftNormalizeMin, -100.0, -200.0, 0.0);
    StoreDouble(c, "FFTSmoothing", fftSmoothing, 0.1, 0.0, 1.0);
    StoreDouble(c, "FFTMinFrequency", fftMinFrequency, 20.0, 20.0, 20000.0);
    StoreInt(c, "FFTSize", fftSize, 12, 1, 16);
}

// There is one value per entry of the matcher's m_learn list, in the same order; a negative count
// gives an empty record.
ZeMachineLearningResult::ZeMachineLearningResult(int32_t valueCount)
    : values(static_cast<size_t>(std::max(0, valueCount)), 0.0)
{
}

// ---- [SECTION] Instances, threads and signals ------------------------------------------------------

/// One extra instance: the plug-in made through the factory and the matcher that drives it. The
/// matcher goes first (its thread joined), then the plug-in.
struct ZeParameterMatcher::Clone
{
    // The matcher keeps a reference to this plug-in, which must therefore outlive it.
    std::unique_ptr<ZeAudioPlugin> plugin;
    std::unique_ptr<ZeParameterMatcher> matcher;
    ~Clone()
    {
        // Joins the worker while the plug-in is still complete; otherwise an iteration could be
        // processing audio during the shutdown below.
        if (matcher)
            matcher->Stop();
        matcher.reset();
        // Torn down before it goes, as a host ends a plug-in.
        if (plugin)
            plugin->ShutdownPlugin();
        plugin.reset();
    }
};

ZeParameterMatcher::ZeParameterMatcher(ZeAudioPlugin& plugin)
    : m_plugin(plugin)
    , m_log(std::make_shared<ZeMatcherLog>())
    , m_runningMaximum(std::make_unique<ZeSlidingMaximum>())
{
    // Subscribed first, so it runs before the window's handler: the next iteration may post again.
    ProgressEvent.AddHandler(this, [this](ZeParameterMatcher*&) { m_progressPending.store(false); });
    CollectParameters();
}

ZeParameterMatcher::~ZeParameterMatcher()
{
    // The worker's body and the progress handler both capture this object, so the thread must have
    // ended before any member goes.
    Stop();
}

ZeString ZeParameterMatcher::GetOutputFolder()
{
    if (!g_outputFolder.IsEmpty())
        return g_outputFolder;
    return ZeFile::GetSpecialPath(ZeSpecialPath::UserTemp);
}

void ZeParameterMatcher::SetOutputFolder(const ZeString& folder)
{
    g_outputFolder = folder;
}

// The pointers are borrowed and stay valid only until the next Stop or Start, which both destroy
// the clones.
std::vector<ZeParameterMatcher*> ZeParameterMatcher::GetCloneMatchers() const
{
    std::vector<ZeParameterMatcher*> matchers;
    for (const std::unique_ptr<Clone>& clone : m_clones)
        matchers.push_back(clone->matcher.get());
    return matchers;
}

// Rebuilds the list of candidates and resets the search state that depends on it: m_chosen is an
// index into m_learn and would point to another parameter after a rebuild.
void ZeParameterMatcher::CollectParameters()
{
    m_chosen = -1;
    m_step = 0.0;
    m_shrinking = m_success = false;
    m_evaluations = 0;
    m_learn.clear();
    for (int32_t i = 0; i < m_plugin.GetMultiParameterCount(); ++i)
    {
        ZeMultiParameter* multi = ZePluginModulation(m_plugin).GetMultiParameter(i);
        // MachineLearningEnable is not tested here but at each use. Switching a parameter on or
        // off during a search therefore shifts no index, and the records keep matching m_learn.
        if (multi && !multi->Name.IsEmpty() && multi->GUIRandomizable)
            m_learn.push_back(multi);
    }
}

bool ZeParameterMatcher::IsLearned(const ZeMultiParameter& multi) const noexcept
{
    return multi.MachineLearningEnable;
}

// These modes have no useful small step, so Mutate draws them a new value instead of nudging them.
bool ZeParameterMatcher::IsSwitch(const ZeMultiParameter& multi) noexcept
{
    return multi.Mode == ZeMultiParameter::kSwitch || multi.Mode == ZeMultiParameter::kTrigger;
}

void ZeParameterMatcher::PrepareSignals()
{
    const double rate = m_plugin.GetSampleRate();
    const int32_t channels = std::max(1, m_plugin.GetHostChannelCount());
    // Both files are read before anything of the matcher changes.
    ZeSampleBuffer ideal, dry;
    ideal.LoadFile(settings.pathIdeal);
    ideal.SetChannelCount(channels);
    // Without a dry file the input is a single unit impulse in the format of the ideal, which
    // makes the ideal the impulse response that the plug-in should reproduce.
    if (settings.pathDry.IsEmpty())
    {
        dry.SetFormat(ideal.GetChannelCount(), ideal.GetSampleRate(), ideal.GetLength(), true);
        if (ideal.GetLength() > 0)
            for (int32_t c = 0; c < dry.GetChannelCount(); ++c)
                dry.GetChannel(c)[0] = 1.0f;
    }
    else
        dry.LoadFile(settings.pathDry);
    // Both signals reach the plug-in's rate before any trimming, because all lengths below are
    // counted in samples at that rate.
    ConformBuffer(ideal, rate, channels);
    ConformBuffer(dry, rate, channels);
    const int32_t common = std::min(ideal.GetLength(), dry.GetLength());
    ideal.SetLength(common, true, false);
    dry.SetLength(common, true, false);
    // Half a second at 48000 Hz removes 24000 samples. The limit to the common length lets a long
    // setting empty both signals, which Evaluate handles, but never remove more than there is.
    const int32_t removed = std::min(common, static_cast<int32_t>(rate * settings.removeBeginning));
    if (removed > 0)
    {
        ideal.RemoveFromStart(removed);
        dry.RemoveFromStart(removed);
    }
    const int32_t longer = std::max(ideal.GetLength(), dry.GetLength());
    const double limit = std::floor(rate * settings.maxLength);
    // The minimum is taken in double precision before the conversion, so a large rate times length
    // cannot overflow the integer. At 48000 Hz and 60 seconds the limit is 2880000 samples.
    const int32_t m = static_cast<int32_t>(std::min<double>(limit, longer));
    ideal.SetLength(m, true, false);
    dry.SetLength(m, true, false);
    // Gives the output buffer the format and length of the dry signal; this must come before the
    // swap below, which takes the contents of dry away.
    m_output.CopyFrom(dry);
    m_maximizeWindow = static_cast<int32_t>(std::lround(rate * settings.maximize));
    // The ideal is replaced by its running maximum once, here. Evaluate does the same to each
    // output with the same window, so that both sides of the comparison are envelopes. A window of
    // 0 or 1 sample changes neither.
    if (m_maximizeWindow > 1)
        for (int32_t c = 0; c < ideal.GetChannelCount(); ++c)
            RunningMaximum(*m_runningMaximum, ideal.GetChannel(c), ideal.GetLength(), m_maximizeWindow);
    m_dry.Swap(dry);
    m_ideal.Swap(ideal);
}

void ZeParameterMatcher::Prepare()
{
    // Must come first: the size of the record below is the length of the list collected here.
    CollectParameters();
    PrepareSignals();
    // The report folder is made here, before any worker runs: workers that made it at once on their
    // first result could fail against each other and lose that result's files.
    try
    {
        ZeFile::CreatePath(GetOutputFolder());
    }
    catch (const ZeException&)
    {
        // Each report tries again; the files never stop the search.
    }
    m_results.clear();
    // Record 0 belongs to this instance; Start appends one mirror for each clone behind it.
    m_results.push_back(std::make_unique<ZeMachineLearningResult>(static_cast<int32_t>(m_learn.size())));
    // A given seed makes the sequence of draws repeatable. Zero stands for "none given": the
    // global generator is then moved on by one step, so that the next search does not begin from
    // the same state.
    if (settings.seed != 0)
        m_random = settings.seed & ZeRandom::kMask;
    else
    {
        ZeRandom::Next();
        m_random = ZeRandom::GetState();
    }
}

void ZeParameterMatcher::Start()
{
    // The old workers must be joined before Prepare replaces the signals, the records and the
    // parameter list that they use.
    Stop();
    Prepare();
    // The setting counts this instance too: 4 threads make 3 clones and this matcher's own worker.
    if (settings.threads > 1)
    {
        if (!m_factory)
            throw ZeException(ZeString(), Text("No plugin factory to create other instances."));
        ZeXMLElement state(Text("Settings"));
        ZeStoreContext saving{ZeStoreContext::kSaving, &state};
        // The state is saved once and loaded into each clone, so all instances begin with the same
        // parameter values.
        m_plugin.Store(saving);
        const uint64_t base = m_random;
        for (int32_t i = 1; i < settings.threads; ++i)
        {
            auto clone = std::make_unique<Clone>();
            clone->plugin = m_factory->CreatePluginForHost(m_plugin.GetName(), nullptr);
            if (!clone->plugin)
                throw ZeException(
                    ZeString(), ZeFormatter(Text("Plugin '{0}' could not be created.")).AddString(m_plugin.GetName()));
            ZeAudioPlugin& other = *clone->plugin;
            other.SetName(m_plugin.GetName());
            other.InitializePlugin();
            other.SetSampleRate(m_plugin.GetSampleRate());
            other.SetHostChannelCount(m_plugin.GetHostChannelCount());
            ZeStoreContext loading{0, &state};
            other.Store(loading);
            // Comes last, when the rate, the channel count and the loaded state are all in place
            // for the plug-in to prepare itself with.
            other.Setup();
            // Appended in the order of the clones, which gives clone k the record k + 1 that
            // GatherResults relies on.
            m_results.push_back(std::make_unique<ZeMachineLearningResult>(static_cast<int32_t>(m_learn.size())));
            clone->matcher = std::make_unique<ZeParameterMatcher>(other);
            ZeParameterMatcher& matcher = *clone->matcher;
            matcher.settings = settings;
            // Without this each clone's own Start would create further clones.
            matcher.settings.threads = 1;
            // Every instance has a state of its own, derived from the first one's.
            uint64_t seed = ZeRandom::Step(base ^ (static_cast<uint64_t>(i) * 0x9E3779B97F4Bull)) & ZeRandom::kMask;
            // A seed of 0 would make the clone draw its state from the global generator, so it is
            // replaced by 1.
            matcher.settings.seed = seed != 0 ? seed : 1;
            matcher.m_log = m_log;
            // The number appears in the log lines and in the report file names, where it keeps the
            // instances from overwriting each other's files.
            matcher.m_instance = i + 1;
            matcher.m_factory = m_factory;
            // The clone is owned by the list before it starts, so that if its Start throws, the
            // next Stop still finds it and ends it.
            m_clones.push_back(std::move(clone));
            matcher.Start();
        }
    }
    // This instance's worker starts after all the clones, so m_clones and m_results no longer grow
    // once its iterations run.
    m_thread = std::make_unique<ZeThread>();
    m_thread->SetBody([this] { return RunLoop(); });
    m_thread->SetPriority(4);
    m_thread->Start();
}

// Ends the clones first, each joining its own thread, then this instance's worker. Calling it with
// nothing running does nothing. The records stay, so RestoreBest still works afterwards; the
// mirrors keep what the last GatherResults copied.
void ZeParameterMatcher::Stop()
{
    for (std::unique_ptr<Clone>& clone : m_clones)
        clone.reset();
    m_clones.clear();
    if (m_thread)
    {
        m_thread->RequestStop();
        // Waits for the current iteration to finish. The caller must hold neither of the plug-in's
        // locks, since the worker may be waiting for them in Step and would never end, and it
        // cannot be the worker itself.
        m_thread->Stop(ZeThread::kInfinite);
        m_thread.reset();
    }
}

// Tells only about this instance's own worker, not about those of the clones.
bool ZeParameterMatcher::IsRunning() const noexcept
{
    return m_thread && m_thread->GetState() == ZeThread::kStarted;
}

int32_t ZeParameterMatcher::RunLoop()
{
    try
    {
        // The request is looked at between iterations, so a stop takes as long as the evaluation
        // that is under way.
        while (!m_thread->IsStopRequested())
        {
            // Step has just released the plug-in's locks; yielding gives other threads a chance to
            // take them before the next iteration does.
            std::this_thread::yield();
            Step();
        }
    }
    catch (const ZeException& failure)
    {
        // The worker ends; its last words go to the log that the window shows.
        ZeLockGuard guard(m_log->lock, true, 1);
        const ZeString line = ZeFormatter(Text("INSTANCE {0} STOPPED: {1}\n"))
                                  .AddInteger(m_instance)
                                  .AddString(failure.GetMessage())
                                  .GetText();
        m_log->text.Append(line);
        // The callback runs on the worker's thread with the log's lock held. It must not wait for
        // another thread that needs this lock.
        if (m_log->changed)
            m_log->changed(line);
        return -1;
    }
    return 0;
}

void ZeParameterMatcher::Step()
{
    // Both locks, the plug-in lock first as every thread takes them: the host's blocks of the same
    // plug-in then skip at their try of it, rather than wait for the process lock, or hold it while
    // this iteration's own block is refused.
    ZeLockGuard locked(m_plugin.GetPluginLock(), true, 1);
    ZeLockGuard processing(m_plugin.GetProcessLock(), true, 1);
    // The order carries the search: Mutate builds on what the previous Accept decided, Evaluate
    // scores the values now in the plug-in, and Accept reads these same values back. Holding both
    // locks throughout keeps others that take them from changing the plug-in in between.
    Mutate();
    ZeString description;
    const double score = Evaluate(description);
    Accept(score, description);
    // At most one progress event is under way: further iterations find the flag set and post
    // nothing until the handler clears it. The event queue is thus not flooded by fast iterations.
    // If the post fails the flag is cleared at once, so the next iteration tries again.
    if (!m_progressPending.exchange(true))
        if (!ProgressEvent.Post(this))
            m_progressPending.store(false);
}

// ---- [SECTION] The search --------------------------------------------------------------------------

uint32_t ZeParameterMatcher::NextDraw() noexcept
{
    // Each matcher advances a state of its own, so workers need no lock here and do not disturb
    // each other's sequence.
    m_random = ZeRandom::Step(m_random);
    // Uses bits 16 to 47 of the state and drops the lowest 16.
    return static_cast<uint32_t>(m_random >> 16);
}

double ZeParameterMatcher::UniformDraw() noexcept
{
    return (NextDraw() % 4294967295u) / kUniformRange;
}

// All of the search's parameter changes go through here. The clamp to the parameter's own range
// comes last, so the value read back can differ from the one asked for; Accept therefore stores
// GetValue and not the request.
void ZeParameterMatcher::SetLearnedValue(ZeMultiParameter& multi, double value)
{
    // The whole signal is one run, so the value applies at once (no smoothing towards it).
    multi.Value.SetValue(std::clamp(value, multi.Value.GetMinimum(), multi.Value.GetMaximum()));
    multi.ApplyValue(false, true);
}

void ZeParameterMatcher::RandomizeAll()
{
    // The draw is cut to the parameter's range and not scaled into it: with a range of 0.2 to 0.8
    // a draw of 0.1 becomes 0.2. Parameters that are not learned keep their values and use up no
    // draw.
    for (ZeMultiParameter* multi : m_learn)
        if (IsLearned(*multi))
            SetLearnedValue(*multi,
                            std::max(std::min(UniformDraw(), multi->Value.GetMaximum()), multi->Value.GetMinimum()));
}

void ZeParameterMatcher::RestoreBest(int32_t index)
{
    if (index < 0 || index >= GetResultCount())
        return;
    ZeMachineLearningResult& record = GetResult(index);
    std::vector<double> values;
    {
        // The values are copied under the lock and applied after it is released, so the instance
        // that writes this record is not held up while parameters change.
        ZeLockGuard guard(record.lock, true, 1);
        values = record.values;
    }
    // Both lengths are checked, so a record that is shorter than the list leaves the remaining
    // parameters untouched.
    for (size_t i = 0; i < m_learn.size() && i < values.size(); ++i)
        if (IsLearned(*m_learn[i]))
            SetLearnedValue(*m_learn[i], values[i]);
}

// Chooses the next candidate by phase: first the values as they are, then fully random ones until
// attemptsToConvergence evaluations are done, then small changes around the best. Once a single
// parameter has been chosen it is followed until Accept clears m_chosen.
void ZeParameterMatcher::Mutate()
{
    const int32_t evaluations = m_evaluations.load(std::memory_order_relaxed);
    // The first evaluation scores the plug-in's current values unchanged, so the user's own
    // setting is the first result to beat.
    if (evaluations == 0 || m_learn.empty())
        return;
    if (evaluations < settings.attemptsToConvergence)
    {
        RandomizeAll();
        return;
    }
    // Read without the lock because record 0 is written only by this same worker, in Accept.
    const std::vector<double>& best = GetResult(0).values;
    if (m_chosen >= 0)
    {
        // The factor is positive, so the direction stays: a step of 0.0005 grows to 0.0006 and
        // 0.00072 while scores improve, and shrinks by a fifth each time after the first miss.
        m_step *= m_shrinking ? 0.8 : 1.2;
        ZeMultiParameter& multi = *m_learn[static_cast<size_t>(m_chosen)];
        // The step is added to the current value, not to the best one, so successive steps
        // accumulate.
        SetLearnedValue(multi, std::clamp(multi.GetValue() + m_step, 0.0, 1.0));
        return;
    }
    const uint32_t x1 = NextDraw();
    const int32_t count = static_cast<int32_t>(m_learn.size());
    // True for 15 of the 16 values of the low four bits: usually one parameter is tried, and now
    // and then all of them together.
    if ((x1 & 0xF) != 0)
    {
        int32_t chosen = static_cast<int32_t>(NextDraw() % static_cast<uint32_t>(count));
        int32_t looked = 0;
        // Walks on from the drawn position, wrapping at the end, to the next learned parameter.
        // The count of looks ends the walk when none is enabled; the values then stay as they are.
        while (looked < count && !IsLearned(*m_learn[static_cast<size_t>(chosen)]))
        {
            chosen = (chosen + 1) % count;
            ++looked;
        }
        if (looked == count)
            return;
        m_shrinking = m_success = false;
        // A first step between -0.001 and just below 0.001; its sign sets the direction for the
        // whole run.
        m_step = 0.002 * UniformDraw() - 0.001;
        ZeMultiParameter& multi = *m_learn[static_cast<size_t>(chosen)];
        if (IsSwitch(multi))
        {
            SetLearnedValue(multi, UniformDraw());
            // There is no direction to follow for a switch, so the next iteration chooses again.
            m_chosen = -1;
            return;
        }
        m_chosen = chosen;
        // Every learned parameter returns to the best result first, so that the score shows the
        // effect of the chosen one alone.
        RestoreBest(0);
        SetLearnedValue(multi, std::clamp(best[static_cast<size_t>(chosen)] + m_step, 0.0, 1.0));
        return;
    }
    // One amplitude serves the whole pass, and each parameter takes a random part of it. With
    // amplitude 0.0008 and unit 0.25 the change is 0.0008 * -0.5 = -0.0004, so a best value of 0.5
    // becomes 0.4996.
    const double amplitude = 0.002 * UniformDraw() - 0.001;
    for (int32_t i = 0; i < count; ++i)
    {
        ZeMultiParameter& multi = *m_learn[static_cast<size_t>(i)];
        if (!IsLearned(multi))
            continue;
        const uint32_t w = NextDraw();
        if (IsSwitch(multi))
        {
            // A switch gets a new value in one of four cases and otherwise keeps its current one.
            if ((w & 3) == 0)
                SetLearnedValue(multi, UniformDraw());
            continue;
        }
        const double unit = (w % 4294967295u) / kUniformRange;
        SetLearnedValue(multi, std::clamp(best[static_cast<size_t>(i)] + amplitude * (2.0 * unit - 1.0), 0.0, 1.0));
    }
}

// Counts the evaluation, keeps the values if the score beats the record, and steers the run of a
// chosen parameter: growing while it improves, shrinking after the first miss, then given up.
// Answers whether there is a new best.
bool ZeParameterMatcher::Accept(double score, const ZeString& description)
{
    // Relaxed order is enough, as the counter publishes no other data.
    m_evaluations.fetch_add(1, std::memory_order_relaxed);
    ZeMachineLearningResult& record = GetResult(0);
    {
        ZeLockGuard guard(record.lock, true, 1);
        // Under the lock because GatherResults may read this record from another thread.
        ++record.iterations;
    }
    // Written as a negation so that a score that is not a number counts as a miss. An equal score
    // is a miss too, so the earlier result stays.
    if (!(score < record.bestDifference))
    {
        if (m_shrinking)
        {
            // The run ends when the step has become too small to matter: from 0.0005 this takes
            // eight reductions, to about 0.000084.
            if (std::fabs(m_step) < 0.0001)
            {
                m_step = 0.0;
                m_chosen = -1;
            }
        }
        else if (m_success)
            m_shrinking = true;
        else
        {
            // The very first step did not help, so the parameter is dropped and Mutate chooses
            // anew.
            m_step = 0.0;
            m_chosen = -1;
        }
        return false;
    }
    {
        // Values, score and text change under one lock, so a reader never sees the values of one
        // result with the score of another.
        ZeLockGuard guard(record.lock, true, 1);
        // Stores every listed parameter, also those not learned, to keep the indices equal to
        // those of m_learn.
        for (size_t i = 0; i < m_learn.size(); ++i)
            record.values[i] = m_learn[i]->GetValue();
        record.bestDifference = score;
        record.text = description;
    }
    m_success = true;
    // Must follow the scoring: it leaves the difference signal in m_output, which holds the
    // plug-in's output again only after the next ProcessDry.
    WriteResultFiles();
    WriteLog(score, description);
    return true;
}

// Copies each clone's own record into this matcher's mirror of it. The two lists have no lock of
// their own, so this belongs on the thread that calls Start and Stop.
void ZeParameterMatcher::GatherResults()
{
    for (size_t k = 0; k < m_clones.size(); ++k)
    {
        ZeParameterMatcher* matcher = m_clones[k]->matcher.get();
        // Record 0 is this instance's own, hence the offset of one; a clone that has no record yet
        // is passed over.
        if (!matcher || matcher->GetResultCount() == 0 || k + 1 >= m_results.size())
            continue;
        ZeMachineLearningResult& own = matcher->GetResult(0);
        ZeMachineLearningResult& mirror = *m_results[k + 1];
        ZeLockGuard guard(own.lock, true, 1);
        ZeLockGuard mirrorGuard(mirror.lock, true, 1);
        mirror.values = own.values;
        mirror.bestDifference = own.bestDifference;
        mirror.text = own.text;
        mirror.iterations = own.iterations;
    }
}

// ---- [SECTION] Scoring -----------------------------------------------------------------------------

void ZeParameterMatcher::ProcessDry()
{
    const int32_t length = m_output.GetLength();
    const int32_t channels = m_output.GetChannelCount();
    const int32_t stride = std::max(1, m_plugin.GetStride());
    const int32_t inSlots = stride * std::max(1, m_plugin.GetInputBusCount());
    const int32_t outSlots = stride * std::max(1, m_plugin.GetOutputBusCount());
    // One spare channel serves all surplus outputs, since nobody reads it; it has at least one
    // sample so that its pointer is valid.
    m_scratchOut.resize(static_cast<size_t>(std::max(length, 1)));
    std::vector<float*> inputs(static_cast<size_t>(inSlots)), outputs(static_cast<size_t>(outSlots));
    // Every bus reads the dry channel of its index (the last one beyond them); outputs past the buffer's channels go
    // to scratch.
    for (int32_t s = 0; s < inSlots; ++s)
        inputs[static_cast<size_t>(s)] = m_dry.GetChannel(std::min(s % stride, channels - 1));
    // With a stride of 2, two buses each way and stereo buffers, the input slots read channels 0,
    // 1, 0, 1, while output slots 0 and 1 are kept and 2 and 3 go to scratch.
    for (int32_t s = 0; s < outSlots; ++s)
        outputs[static_cast<size_t>(s)] = s < channels ? m_output.GetChannel(s) : m_scratchOut.data();
    // The whole signal is one block; the plug-in itself cuts it at the longest block its set-up prepared, as it does
    // for any host.
    ZeAudioTimeInfo time;
    m_plugin.ProcessBlock(inputs.data(), outputs.data(), length, time);
}

// Runs the dry signal through the plug-in and answers its distance from the ideal; lower is
// better. Each call measures a freshly rendered output, so it may overwrite m_output with
// envelopes and gain.
double ZeParameterMatcher::Evaluate(ZeString& description)
{
    int32_t length = std::max(m_dry.GetLength(), m_ideal.GetLength());
    const bool spectrum = settings.comparisonMode == ZeMatcherSettings::kSpectrumDifference;
    if (spectrum)
        length = std::max(length, 1 << std::clamp(settings.fftSize, 1, 16));
    // The buffers only grow, to a common length that in spectrum mode holds at least one FFT
    // frame. After the first evaluation there is normally nothing left to extend.
    for (ZeSampleBuffer* buffer : {&m_dry, &m_ideal, &m_output})
        if (buffer->GetLength() < length)
            buffer->SetLength(length, true, false);
    const int32_t channels = std::min(m_output.GetChannelCount(), m_ideal.GetChannelCount());
    if (length <= 0 || channels <= 0)
    {
        description = Text("best 0\nmax diff 0\npeak diff 0");
        return 0.0;
    }
    m_plugin.Setup();
    m_plugin.UpdateLatency();
    ProcessDry();
    // Matches what PrepareSignals did to the ideal; it must come before the levels are measured,
    // so that the gain is found on envelopes as well.
    if (m_maximizeWindow > 1)
        for (int32_t c = 0; c < m_output.GetChannelCount(); ++c)
            RunningMaximum(*m_runningMaximum, m_output.GetChannel(c), length, m_maximizeWindow);

    const double rate = m_plugin.GetSampleRate();
    // The skipped beginning is still processed, only not scored. The clamp leaves at least one
    // sample, so the divisions by m are valid: 24000 samples with one second ignored at 48000 Hz
    // give from = 23999 and m = 1.
    const int32_t from = std::clamp(static_cast<int32_t>(rate * settings.ignoreBeginning), 0, length - 1);
    const int32_t m = length - from;
    const float* o0 = m_output.GetChannel(0) + from;
    const float* d0 = m_ideal.GetChannel(0) + from;

    // Level compensation, measured on the first channel.
    double gain = 1.0;
    switch (settings.levelCompensation)
    {
    case ZeMatcherSettings::kPeakLevel:
        // An ideal peak of 0.5 against an output peak of 0.25 gives a gain of 2. The lower bound
        // on the divisor keeps a silent output from causing a division by zero.
        gain = maxAbsFloat(d0, m) / std::max(0.00001, double(maxAbsFloat(o0, m)));
        break;
    case ZeMatcherSettings::kAverageLevel: gain = sumAbsFloat(d0, m) / std::max(0.00001, sumAbsFloat(o0, m)); break;
    case ZeMatcherSettings::kPoweredPeakLevel:
    {
        // |o x o| is the square: the one product kernel gives both sums.
        const double g1 = sumAbsProductsWideFloat(d0, o0, m) / std::max(1e-10, sumAbsProductsWideFloat(o0, o0, m));
        const double g2 = std::max(0.00001, sumAbsFloat(d0, m)) / std::max(0.00001, sumAbsFloat(o0, m));
        // Takes whichever gain changes the level less, measured as a ratio: of g1 = 4 and g2 = 0.5
        // the second wins, since halving is a smaller change than quadrupling.
        gain = std::fabs(std::log(g2)) < std::fabs(std::log(g1)) ? g2 : g1;
        break;
    }
    default: break;
    }
    if (settings.levelCompensation != ZeMatcherSettings::kNoCompensation)
        for (int32_t c = 0; c < m_output.GetChannelCount(); ++c)
        {
            // The gain of the first channel goes to all channels, which keeps their balance. It is
            // written into m_output, so the saved files hold the compensated signal from this
            // position on.
            float* o = m_output.GetChannel(c) + from;
            applyGainRampFloat(o, o, m, gain, 0.0);
        }

    const double p = settings.norm;
    // The worst channel decides, so a good match on one side cannot hide a bad one on the other.
    // It is computed in every mode because the description reports it.
    double plain = 0.0;
    for (int32_t c = 0; c < channels; ++c)
        plain =
            std::max(plain, SumOfNormedDifferences(m_output.GetChannel(c) + from, m_ideal.GetChannel(c) + from, m, p));
    // The threshold is in decibels: -80 gives 0.0001. Amplitudes below it are treated as equal to
    // it by the logarithmic measures.
    const double theta = std::pow(10.0, settings.threshold / 20.0);
    double mode = plain;
    double maximum = 0.0;
    bool maximumSet = false;
    switch (settings.comparisonMode)
    {
    case ZeMatcherSettings::kPeakLevelLogDifference:
        mode = 0.0;
        for (int32_t c = 0; c < channels; ++c)
            mode =
                std::max(mode, double(LogSpectralDistance(m_output.GetChannel(c) + from, m_ideal.GetChannel(c) + from,
                                                          m, p, theta, settings.power)));
        break;
    case ZeMatcherSettings::kSpectrumDifference:
    {
        // Made again only when the rate or the analysis settings moved.
        if (!m_spectrum || !m_spectrum->IsSetUpFor(rate))
        {
            m_spectrum = std::make_unique<ZeMatcherSpectrumAnalysis>(settings, rate);
            m_spectrum->Setup();
        }
        const ZeMatcherSpectrumAnalysis::Result r = m_spectrum->Compare(m_output, m_ideal, from, m, theta);
        mode = r.count < 1.0 ? 0.0 : r.total / r.count;
        maximum = r.peak;
        // The spectral peak takes the place of the sample-by-sample maximum computed further down.
        maximumSet = true;
        break;
    }
    case ZeMatcherSettings::kCorrelation:
    {
        double k = 0.0;
        for (int32_t c = 0; c < channels; ++c)
            k = std::max(k, PeakCorrelation(m_output.GetChannel(c) + from, m_ideal.GetChannel(c) + from, m));
        // Inverted so that lower is better here too: full correlation gives 1, none gives
        // 10000000000 through the lower bound.
        mode = 1.0 / std::max(1e-10, k);
        break;
    }
    default: break;
    }
    // The p-norm mean: with p = 2, a sum of 4 over 100 samples gives the root of 0.04, which is
    // 0.2.
    const double average = std::pow(mode / m, 1.0 / p);
    // Reported after "peak diff" in all modes: the normed mean of the plain sample differences on
    // the worst channel.
    const double worst = std::pow(plain / m, 1.0 / p);
    if (!maximumSet)
    {
        if (settings.comparisonMode == ZeMatcherSettings::kPeakLevelLogDifference)
        {
            // The largest logarithmic ratio on the first channel, in natural logarithms: 0.1
            // against 0.01 counts 2.303. With both sides held at theta or above, silence gives no
            // infinite value.
            for (int32_t i = 0; i < m; ++i)
                maximum = std::max(maximum, std::fabs(std::log(std::max(theta, double(std::fabs(o0[i]))) /
                                                               std::max(theta, double(std::fabs(d0[i]))))));
        }
        else
            maximum = maxAbsDifferenceFloat(o0, d0, m);
    }
    const double weight = settings.averageVsMaximum;
    // A weight of 0 uses the average alone and 1 the maximum alone; 0.25 with an average of 0.2
    // and a maximum of 0.6 gives 0.15 + 0.15 = 0.3.
    const double score = (1.0 - weight) * average + weight * maximum;
    description = ZeFormatter(Text("best {0}\nmax diff {1}\npeak diff {2}"))
                      .AddDouble(score)
                      .AddDouble(maximum)
                      .AddDouble(worst)
                      .GetText();
    return score;
}

// ---- [SECTION] Reports -----------------------------------------------------------------------------

void ZeParameterMatcher::WriteResultFiles()
{
    try
    {
        // The names depend only on the instance, so each better result replaces the files of the
        // one before.
        const ZeString folder = GetOutputFolder();
        ZeFile::CreatePath(folder);
        const auto path = [&](const char* pattern)
        { return ZeFile::CombinePath(folder, ZeFormatter(Text(pattern)).AddInteger(m_instance).GetText()); };
        m_output.SaveWAVE(path("ML_{0;02}_out.wav"), ZeString());
        m_ideal.SaveWAVE(path("ML_{0;02}_ideal.wav"), ZeString());
        for (int32_t c = 0; c < std::min(m_output.GetChannelCount(), m_ideal.GetChannelCount()); ++c)
        {
            float* o = m_output.GetChannel(c);
            const float* d = m_ideal.GetChannel(c);
            const int32_t n = std::min(m_output.GetLength(), m_ideal.GetLength());
            // The difference is made in place to save a buffer, which is why the output file has
            // to be written before this loop.
            for (int32_t i = 0; i < n; ++i)
                o[i] -= d[i];
        }
        m_output.SaveWAVE(path("ML_{0;02}_diff.wav"), ZeString());
    }
    catch (const ZeException&)
    {
        // The files are for looking at; a full disk never stops the search.
    }
}

void ZeParameterMatcher::WriteLog(double score, const ZeString& description)
{
    ZeString lines = Text("------------------------------------");
    lines.Append(Text("\n"));
    lines.Append(ZeFormatter(Text("NEW RESULT FROM INSTANCE {0} OF LEVEL {1.10}"))
                     .AddInteger(m_instance)
                     .AddDouble(score)
                     .GetText());
    lines.Append(Text("\n")).Append(description).Append(Text("\n"));
    // Lists each learned parameter with its raw value and its displayed text, so that a result can
    // be set again by hand.
    for (ZeMultiParameter* multi : m_learn)
        if (IsLearned(*multi))
            lines.Append(ZeFormatter(Text("    {0} = {1} ({2})\n"))
                             .AddString(multi->Name)
                             .AddDouble(multi->GetValue())
                             .AddString(multi->Value.GetValueText())
                             .GetText());
    // The text is complete before the lock is taken, so the other instances that share this log
    // wait only for the append and the callback. Both happen under one lock, which keeps the
    // callback's order equal to that of the text.
    ZeLockGuard guard(m_log->lock, true, 1);
    m_log->text.Append(lines);
    if (m_log->changed)
        m_log->changed(lines);
}
