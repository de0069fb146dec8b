// ZePresetExchange: the online preset exchange's request and answer, without windows.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

class ZeFileStream;
class ZeMemoryStream;
class ZeStream;
class ZeXMLElement;

/// What one exchange brought: presets added, presets seen before, and the errors of bad lines
/// (each message followed by a line feed).
struct ZePresetExchangeResult
{
    int32_t added = 0;
    int32_t already = 0;
    ZeString errors;
};

/// The protocol of the online preset exchange: the form fields of the HTTPS POST, the check of
/// the answer's first line, and the import of the answer's preset lines into the "ONLINE
/// EXCHANGE" folder of a preset tree. The windows around it (question, progress, reports) belong
/// to ZeOnlinePresetExchange::ExchangePresets.
///
/// Settings are process-wide and set on the GUI thread (start-up or tests). Failures are
/// ZeExceptions: the transport's (code 513), the size limit, "Invalid datetime format.".
class ZePresetExchange
{
public:
    /// The longest hexadecimal preset text that may be submitted.
    static constexpr int64_t kMaxPresetHexLength = 8388608;
    /// The default cap of an answer's size.
    static constexpr int64_t kDefaultMaxAnswerSize = int64_t(64) << 20;

    /// The current UTC time as "yyyy-mm-dd hh:mm:ss".
    static ZeString GetTimeText();
    /// The preset as stored, deflated XML text, two upper-case hex digits per byte. Throws "Sorry,
    /// your presets exceed the maximum size. ..." beyond kMaxPresetHexLength digits.
    static ZeString EncodePreset(const ZeXMLElement& preset);
    /// Sets "ExchangeIndex" (the time text), "EMail" and "PresetID" on the submitted preset.
    static void MarkSubmitted(ZeXMLElement& preset, const ZeString& timeText, const ZeString& presetID);

    /// Posts the form fields (id, cmd "submit", preset, timestamp, email) to the address (its
    /// port honoured) and puts the answer's body into answer. The peer is verified.
    static void Post(const ZeString& address, const ZeString& presetID, const ZeString& presetHex,
                     const ZeString& timeText, ZeMemoryStream& answer);
    /// The answer's first line, trimmed; ok says whether it is "OK" (any case).
    static ZeString ReadFirstLine(ZeMemoryStream& answer, bool& ok);
    /// Finds or adds "ONLINE EXCHANGE" under the root, reads its "Timestamp" (1980-01-01 when
    /// missing; a bad one throws "Invalid datetime format." before anything changes) and sets it
    /// to timeText, then reads the answer from its start: each trimmed line that is neither empty
    /// nor "OK" is a hex preset tree; newer than the last exchange it is appended (without
    /// "Favourite"), else counted as already downloaded. A bad line adds its message to the
    /// errors and is skipped. The log (may be null) gets each new preset's line.
    static ZePresetExchangeResult Import(ZeXMLElement& tree, ZeMemoryStream& answer, const ZeString& timeText,
                                         ZeStream* log);

    /// Opens (truncating) "OnlinePresetExchangeLog.txt" in the per-user data folder when "DEBUG.xml"
    /// exists there. False, quietly, when there is no "DEBUG.xml" or the log cannot be opened.
    static bool OpenLog(ZeFileStream& log) noexcept;

    /// The e-mail address under which this installation submits (empty by default).
    static void SetUserEMail(const ZeString& address);
    static ZeString GetUserEMail();
    /// A PEM file of trusted authorities in place of the system's (empty: the system's).
    static void SetCertificateAuthorities(const ZeString& path);
    /// The cap of an answer's size; a longer answer fails the transfer.
    static void SetMaxAnswerSize(int64_t bytes) noexcept;
};
