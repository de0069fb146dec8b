// ZeCSVTable: a table of text fields read from separated text (CSV).
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"

#include <cstdint>
#include <memory>

class ZeReadBuffer;
class ZeStream;
class ZeTextCodec;

/// Rows of text fields read from separated text, one separator character per table (',' unless
/// the owner sets another). A quoted field ("...") may hold the separator, doubled quotes (one
/// quote each) and line breaks (each read as one space); every field is trimmed of characters up
/// to U+0020 at both ends, also inside quotes. Owns its rows. One thread at a time.
/// Read throws ZeException "Unfinished CSV entry." (code 0) for a quoted field still open at the
/// end of the text; the rows read before it stay. Failures of the stream pass through.
class ZeCSVTable
{
public:
    using Row = ZeArray<ZeString>;

    ZeCSVTable() = default;
    ZeCSVTable(const ZeCSVTable&) = delete;
    ZeCSVTable& operator=(const ZeCSVTable&) = delete;
    ~ZeCSVTable() = default;

    /// Appends one row per record of the reader's remaining lines; existing rows stay.
    void Read(const ZeTextCodec& codec, ZeReadBuffer& reader);
    /// Read of the stream's remaining bytes as "utf-8" text (a whole file: ZeTextStream::LoadFromFile).
    void Read(ZeStream& stream);

    char16_t GetSeparator() const noexcept { return m_separator; }
    void SetSeparator(char16_t separator) noexcept { m_separator = separator; }

    int32_t GetRowCount() const noexcept { return m_rows.Count(); }
    /// The fields of row index (0 <= index < GetRowCount()).
    const Row& GetRow(int32_t index) const noexcept { return *m_rows[index]; }
    /// Removes every row.
    void Clear() noexcept { m_rows.Clear(); }

private:
    void AddRecord(std::u16string& record);

    ZeArray<std::unique_ptr<Row>> m_rows;
    char16_t m_separator = u',';
};
