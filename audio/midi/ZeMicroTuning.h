// ZeMicroTuning: the frequencies of the 128 MIDI notes, equal temperament or loaded from a TUN file.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

class ZeControl;

/// Maps MIDI notes 0 to 127 to frequencies in Hz. Starts as equal temperament (note 69 = 440 Hz) and
/// can be replaced by a micro-tuning file in the TUN text format ("[Tuning]" and "[Exact Tuning]"
/// sections with "note N = cents" lines above a "basefreq"). A value, one thread.
class ZeMicroTuning
{
public:
    static constexpr int32_t kNoteCount = 128;
    /// The frequency of equal-temperament note 0, where every file's base frequency starts.
    static constexpr double kNote0Frequency = 8.175798915643707;
    /// The largest TUN file Load reads (a tuning is a few kilobytes of text).
    static constexpr int64_t kMaxFileBytes = int64_t(4) << 20;

    ZeMicroTuning() noexcept;

    /// Equal temperament again; custom becomes false.
    void SetDefault() noexcept;
    /// Loads a TUN file. Notes the file does not name keep their equal-temperament value, and custom
    /// becomes true. A file that cannot be opened or read raises the file stream's error and leaves
    /// the current table as it was; so does one that is no regular file or is over kMaxFileBytes.
    void Load(const ZeString& path);
    /// Applies the text of a TUN file (lines separated by line feeds) as Load does.
    void LoadFromText(const ZeString& text);

    /// Lets the user choose a TUN file in the file selection window ("MicroTuning", titled "Load a
    /// micro-tuning file", opened at the machine-wide "Data/Tuning" folder) and loads it; a file
    /// that fails to load is reported in an error box over the parent. True after a load. The
    /// window belongs to the dialogs layer, which installs it; without it nothing opens (false).
    bool LoadFromDialog(ZeControl* parent);
    /// The dialog behind LoadFromDialog, installed by the standard dialogs.
    static bool (*s_loadFromDialog)(ZeMicroTuning& tuning, ZeControl* parent);

    double GetFrequency(int32_t note) const noexcept { return m_frequencies[note & 127]; }
    const double* GetFrequencies() const noexcept { return m_frequencies; }
    bool IsCustom() const noexcept { return m_custom; }

    /// 440 x 2^((note - 69) / 12).
    static double EqualTemperament(int32_t note) noexcept;

private:
    double m_frequencies[kNoteCount];
    bool m_custom = false;
};
