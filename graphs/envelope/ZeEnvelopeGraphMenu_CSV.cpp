// ZeEnvelopeGraphMenu: export and import of the envelope's points as CSV text.
#include "graphs/envelope/ZeEnvelopeGraphMenu.h"

#include "controls/ZeCheckBox.h"
#include "controls/panels/ZePanel.h"
#include "core/ZeException.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "core/text/format/ZeFormatter.h"
#include "core/threads/ZeLock.h"
#include "dialogs/ZeMessageDialog.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "graphs/ZeEnvelopeCurve.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "io/ZeFileStream.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace
{
// The largest point file an import reads.
constexpr int64_t kMaxCSVBytes = int64_t(64) << 20;

// Whether the decimal number [p, end) (digits, an optional fraction, an optional exponent) lies
// above 1 in magnitude: the power of ten of its first significant digit plus its exponent is 0 or
// more. Only asked of a number too large or too small for a double, far from 1 either way.
bool AboveOne(const char* p, const char* end) noexcept
{
    int64_t integerDigits = 0;
    int64_t leading = INT64_MIN; // the power of ten of the first digit other than 0
    bool fraction = false;
    int64_t fractionDigits = 0;
    for (; p < end && *p != 'e' && *p != 'E'; ++p)
    {
        if (*p == '.')
        {
            fraction = true;
            continue;
        }
        if (fraction)
            ++fractionDigits;
        else
            ++integerDigits;
        if (leading == INT64_MIN && *p != '0')
            leading = fraction ? -fractionDigits : integerDigits;
    }
    if (leading == INT64_MIN)
        return false;
    if (leading > 0)
        leading = integerDigits - leading; // counted from the first integer digit: its place from the point
    int64_t exponent = 0;
    bool negative = false;
    if (p < end && ++p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    for (; p < end && exponent < 100000; ++p)
        exponent = exponent * 10 + (*p - '0');
    return leading + (negative ? -exponent : exponent) >= 0;
}

// The longest beginning of the text that forms a decimal number, or 0. A number beyond the range of
// a double is infinite (the envelope's range then holds it), one too small for it is 0.
double ParseNumber(std::string text)
{
    std::replace(text.begin(), text.end(), ',', '.');
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i >= text.size() || !((text[i] >= '0' && text[i] <= '9') || text[i] == '.'))
        return 0;
    double value = 0;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        value = AboveOne(text.data() + i, result.ptr) ? HUGE_VAL : 0.0;
    else if (result.ec != std::errc())
        return 0;
    return negative ? -value : value;
}

double Clamp(double v, double minimum, double maximum) noexcept
{
    v = std::min(v, maximum);
    return std::max(v, minimum);
}

void ReportError(ZeControl* menu, const ZeException& e)
{
    ShowErrorBox(menu, ZeContentPtr(e.GetMessage(), 0), ZeString());
}
} // namespace

// [SECTION] The format

std::string ze::envelopecsv::FormatLine(double x, double y)
{
    const auto number = [](double v)
    {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.6f", v);
        std::string text(buffer);
        // A value that rounds to zero is written without a sign.
        if (text == "-0.000000")
            text.erase(0, 1);
        return text;
    };
    return number(x) + ";" + number(y);
}

bool ze::envelopecsv::ParseLine(std::string_view line, double& x, double& y)
{
    size_t separator = line.find(';');
    if (separator == std::string_view::npos)
        separator = line.find(',');
    if (separator == std::string_view::npos)
        separator = line.find('\t');
    if (separator == std::string_view::npos)
        return false;
    x = ParseNumber(std::string(line.substr(0, separator)));
    y = ParseNumber(std::string(line.substr(separator + 1)));
    return true;
}

void ze::envelopecsv::Export(ZeEnvelope& envelope, const ZeString& path)
{
    // Flags 6 write a temporary file beside the target and rename it over the old file on Close,
    // so a failure never leaves the old file deleted or half written.
    ZeFileStream stream(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
    {
        std::optional<ZeLockGuard> guard;
        if (envelope.lock != nullptr)
            guard.emplace(*envelope.lock, true, 0);
        std::string text;
        for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
        {
            const ZeEnvelopePoint& p = envelope.GetPoint(i);
            text += FormatLine(p.x, p.y);
            text += "\r\n";
        }
        stream.Write(text.data(), static_cast<int64_t>(text.size()));
    }
    stream.Close();
}

int32_t ze::envelopecsv::Import(ZeEnvelope& envelope, const ZeString& path, bool replace)
{
    std::vector<char> bytes;
    {
        // A device (endless), a pipe (blocks at opening) or a huge file is refused before opening.
        ZeFileStream::CheckUserFile(path, kMaxCSVBytes);
        ZeFileStream stream(path, ZeFileStream::kRead);
        const int64_t size = stream.GetSize();
        if (size > INT32_MAX)
            throw ZeException(ZeString(), ZeString("The file is too large."), ZeErrorCode::InvalidContent);
        bytes.resize(static_cast<size_t>(size));
        if (size > 0)
            stream.Read(bytes.data(), size);
        stream.Close();
    }
    // Lines end at a line feed or a zero byte; carriage returns are dropped.
    std::vector<ZeEnvelopePoint> points;
    std::string line;
    const auto endLine = [&]
    {
        double x = 0;
        double y = 0;
        if (ParseLine(line, x, y))
            points.emplace_back(x, y, 0.0);
        line.clear();
    };
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        const char c = bytes[i];
        if (c == '\n' || c == '\0')
            endLine();
        else if (c != '\r')
            line += c;
    }
    if (!line.empty())
        endLine();

    std::optional<ZeLockGuard> guard;
    if (envelope.lock != nullptr)
        guard.emplace(*envelope.lock, true, 1);
    // A file without a usable line keeps the envelope as it is, also with "Replace".
    if (replace && !points.empty())
        envelope.DeleteAllPoints();
    for (ZeEnvelopePoint& p : points)
    {
        p.x = Clamp(p.x, envelope.minX, envelope.maxX);
        p.y = Clamp(p.y, envelope.minY, envelope.maxY);
        envelope.AddPoint(p);
    }
    envelope.SortPoints();
    envelope.Changed();
    envelope.AdvanceChangeCounter();
    return static_cast<int32_t>(points.size());
}

// [SECTION] The menu's handlers

void ZeEnvelopeGraphMenu::OnExportCSV()
{
    try
    {
        ZeFileTypeFilterList filters;
        filters.Add(ZeString("CSV files"), ZeString("csv"));
        ZeFileSelectorWindow window(this, ZeString("ImportCSV"), true, ZeString("Export a CSV file"), &filters,
                                    ZeString(), 62);
        if (window.RunDialog() != 1)
            return;
        ze::envelopecsv::Export(*envelope, window.GetFullPath());
    }
    catch (const ZeException& e)
    {
        ReportError(this, e);
    }
}

void ZeEnvelopeGraphMenu::OnImportCSV()
{
    try
    {
        ZeFileTypeFilterList filters;
        filters.Add(ZeString("CSV files"), ZeString("csv;txt"));
        ZeFileSelectorWindow window(this, ZeString("ImportCSV"), false, ZeString("Import a CSV file"), &filters,
                                    ZeString(), 62);
        uint8_t replace = 1;
        if (window.customPanel != nullptr)
        {
            auto* box = new ZeCheckBox(window.customPanel, ZeString("Replace"),
                                       ZeContentPtr(ZeString("Replace existing points"), 0),
                                       ZeCheckStateReference::Outside(&replace));
            box->SetHelp(ZeString("<name>Replace existing points</name> option makes the import replace the existing "
                                  "points. If you switch this off, the new points will be added to the current set of "
                                  "points."));
            (new ZeSideLayout(window.customPanel, 2))->AddControl(box);
        }
        if (window.RunDialog() != 1)
            return;
        const int32_t added = ze::envelopecsv::Import(*envelope, window.GetFullPath(), replace != 0);
        Refresh();
        ShowInformationBox(
            this, ZeContentPtr(ZeFormatter(ZeString("{0} points have been imported.")).AddInteger(added).GetText(), 0),
            ZeString());
    }
    catch (const ZeException& e)
    {
        ReportError(this, e);
    }
}
