// ZeSpectralAnalyzer: analysis curves on the clipboard and in CSV files.
#include "hosting/multiband/ZeSpectralAnalyzer.h"

#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZeSpectrumSmootherBank.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
constexpr int32_t kPoints = 1024;
constexpr double kLn20 = 2.995732273553991;
constexpr double kLnStep = 0.0067524489530617175; // ln(1000) / 1023

/// Four decimals; a number below 10^-6 in magnitude is 0.0000 (no "-0.0000").
ZeString Fixed4(double value)
{
    return ZeString::FromDouble(std::fabs(value) < 1e-6 ? 0.0 : value, 4);
}
} // namespace

void ZeSpectralAnalyzer::StoreSpectrumCurve(float* curve, ZeStoreContext& context)
{
    ZeXMLElement& element = *context.element;
    if (context.IsSaving())
    {
        element.SetBuffer(curve, int64_t(kPoints) * 4, false);
        return;
    }
    ZeMemoryStream stream;
    element.GetBufferToStream(stream, false);
    const int64_t bytes = stream.GetSize();
    const int64_t n = bytes / 4;
    if (n < 1)
        return;
    // A count that does not fit an int is no curve of ours.
    if (n > INT32_MAX)
        return;
    std::vector<float> values(static_cast<size_t>(n));
    std::memcpy(values.data(), stream.GetData(), static_cast<size_t>(n) * 4);
    // A level that is no finite number is no analysis of ours: the curve stays as it was, as for a
    // value too short to hold one float.
    if (!std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); }))
        return;
    // Stretched or shrunk along the same axis (point i sits at i / 1023 of the stored curve); a
    // curve of 1024 points is copied as it is.
    ResampleLinear(values.data(), static_cast<int32_t>(n), curve, kPoints);
}

ZeString ZeSpectralAnalyzer::AnalysisCSVText(const float* curve)
{
    float largest = 0.0f;
    for (int32_t i = 0; i < kPoints; ++i)
        largest = i == 0 || curve[i] > largest ? curve[i] : largest;
    const double scale = std::fabs(largest) >= 1e-10 ? 1.0 / largest : 1.0;
    ZeString text;
    for (int32_t i = 0; i < kPoints; ++i)
    {
        const double frequency = std::exp(kLn20 + i * kLnStep);
        const double level = 8.685889 * std::log(std::max(double(static_cast<float>(curve[i] * scale)), 1e-10));
        text.Append(Fixed4(frequency));
        text.AppendChar(u',');
        text.Append(Fixed4(level));
        text.AppendChar(u'\r');
        text.AppendChar(u'\n');
    }
    return text;
}

void ZeSpectralAnalyzer::WriteAnalysisCSV(const ZeString& path, const float* curve)
{
    const std::string utf8 = AnalysisCSVText(curve).ToUTF8();
    // Flags 6 replace through a temporary file in the same folder, renamed over the old one at
    // Close; a failure on the way leaves the old file untouched.
    ZeFileStream file(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
    try
    {
        file.Write(utf8.data(), static_cast<int64_t>(utf8.size()));
        file.Close();
    }
    catch (...)
    {
        file.Abandon();
        throw;
    }
}

void ZeSpectralAnalyzer::SmoothCurve(float* curve) const
{
    // A bank of its own: the views' banks follow their own refreshes and may hold other widths.
    ZeSpectrumSmootherBank bank;
    bank.SetWidths(SmoothingMinWidth, SmoothingWidth);
    bank.shape = SmoothnessEnvelope;
    ZeSpectrumSmootherBank::Arguments arguments;
    arguments.smoothers = &bank.GetSmoothers();
    arguments.allowFFT = false;
    // The views take the FFT form of the wide widths for speed; a curve made once for the user
    // takes the direct sums, which leave no rounding noise far from the curve's peaks.
    bank.ProcessDirect(curve, curve, kPoints, arguments);
}
