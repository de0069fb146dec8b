// ZeMicroTuning: equal temperament and the TUN file reader.
#include "audio/midi/ZeMicroTuning.h"

#include "core/containers/ZeArray.h"
#include "io/ZeFileStream.h"

#include <cmath>

namespace
{
enum class Section
{
    None,
    Notes,
    ExactNotes,
};

// Applies the lines to the table, which the caller has set to equal temperament.
void ApplyLines(const ZeArray<ZeString>& lines, double* frequencies)
{
    Section section = Section::None;
    double baseFrequency = ZeMicroTuning::kNote0Frequency;
    for (const ZeString& raw : lines)
    {
        ZeString line = raw;
        line.Trim();
        if (line.IsEmpty() || line[0] == u';')
            continue;
        if (line[0] == u'[')
        {
            const ZeString name = line.Mid(1, line.Length() - 2);
            if (name.EqualsNoCase(ZeString("Tuning")))
                section = Section::Notes;
            else if (name.EqualsNoCase(ZeString("Exact Tuning")))
                section = Section::ExactNotes;
            else
                section = Section::None;
            continue;
        }
        if (section == Section::None)
            continue;
        const int32_t equals = line.FindChar(u'=');
        if (equals < 0)
            continue;
        ZeString key = line.Mid(0, equals);
        key.Trim();
        ZeString valueText = line.Mid(equals + 1, line.Length() - equals - 1);
        valueText.Trim();
        const double value = valueText.ToDouble();
        if (key.EqualsNoCase(ZeString("basefreq")))
        {
            baseFrequency = value;
            continue;
        }
        if (key.Length() > 5 && key.Mid(0, 5).EqualsNoCase(ZeString("note ")))
        {
            int32_t used = 0;
            const int32_t note = key.Mid(5, key.Length() - 5).ToInt(10, &used);
            if (used == 0 || note < 0 || note >= ZeMicroTuning::kNoteCount)
                continue;
            // A value past any frequency (an overflowing cents value or base) would hand the
            // oscillators an infinite pitch; such a line is malformed and the note keeps its value.
            const double frequency = baseFrequency * std::exp(value * std::log(2.0) / 1200.0);
            if (std::isfinite(frequency))
                frequencies[note] = frequency;
        }
    }
}

void SplitLines(const ZeString& text, ZeArray<ZeString>& lines)
{
    int32_t start = 0;
    while (start <= text.Length())
    {
        int32_t end = text.FindChar(u'\n', start);
        if (end < 0)
            end = text.Length();
        lines.Add(text.Mid(start, end - start));
        start = end + 1;
    }
}
} // namespace

ZeMicroTuning::ZeMicroTuning() noexcept
{
    SetDefault();
}

double ZeMicroTuning::EqualTemperament(int32_t note) noexcept
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

void ZeMicroTuning::SetDefault() noexcept
{
    for (int32_t n = 0; n < kNoteCount; ++n)
        m_frequencies[n] = EqualTemperament(n);
    m_custom = false;
}

void ZeMicroTuning::Load(const ZeString& path)
{
    // The whole file is read before the table changes, so that a file that cannot be opened or read
    // leaves the tuning in use as it was.
    ZeArray<ZeString> lines;
    {
        // A tuning is a page of text: a device, a pipe or a huge file is refused before opening.
        ZeFileStream::CheckUserFile(path, kMaxFileBytes);
        ZeFileStream file(path, ZeFileStream::kRead);
        ZeString line;
        while (file.ReadLine(line, false))
            lines.Add(line);
    }
    SetDefault();
    ApplyLines(lines, m_frequencies);
    m_custom = true;
}

void ZeMicroTuning::LoadFromText(const ZeString& text)
{
    ZeArray<ZeString> lines;
    SplitLines(text, lines);
    SetDefault();
    ApplyLines(lines, m_frequencies);
    m_custom = true;
}

bool (*ZeMicroTuning::s_loadFromDialog)(ZeMicroTuning&, ZeControl*) = nullptr;

bool ZeMicroTuning::LoadFromDialog(ZeControl* parent)
{
    return s_loadFromDialog != nullptr && s_loadFromDialog(*this, parent);
}
