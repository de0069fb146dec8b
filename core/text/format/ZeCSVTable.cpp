// The CSV table reader: joining records split over lines, cutting them into fields.
#include "core/text/format/ZeCSVTable.h"

#include "core/ZeException.h"
#include "core/streams/ZeStream.h"
#include "core/text/codecs/ZeTextCodec.h"

#include <algorithm>
#include <new>
#include <string_view>

namespace
{
constexpr char16_t kQuote = u'"';
// A dash that some code pages carry at 0x96; it reads as a plain '-'.
constexpr char16_t kEnDashControl = u'\u0096';

bool HasOddQuotes(std::u16string_view text)
{
    return std::count(text.begin(), text.end(), kQuote) % 2 != 0;
}

ZeString Trimmed(const std::u16string& text, size_t start, size_t end)
{
    while (start < end && text[start] <= u' ')
        ++start;
    while (end > start && text[end - 1] <= u' ')
        --end;
    return ZeString::FromUTF16(std::u16string_view(text.data() + start, end - start));
}
} // namespace

void ZeCSVTable::Read(const ZeTextCodec& codec, ZeReadBuffer& reader)
{
    ZeString line;
    while (codec.ReadLine(reader, line))
    {
        std::u16string record = line.ToUTF16();
        // The parity of the joined record is the parity so far and that of the new line: counting
        // only the new line keeps a damaged file with one open quote linear instead of quadratic.
        bool open = HasOddQuotes(record);
        while (open)
        {
            if (!codec.ReadLine(reader, line))
                throw ZeException("", "Unfinished CSV entry.");
            const std::u16string next = line.ToUTF16();
            record += u' ';
            record += next;
            open = open != HasOddQuotes(next);
        }
        AddRecord(record);
    }
}

void ZeCSVTable::Read(ZeStream& stream)
{
    const ZeTextCodec& codec = ZeTextCodec::GetCodec("utf-8");
    codec.ReadHeader(stream);
    ZeReadBuffer reader(stream);
    try
    {
        Read(codec, reader);
    }
    catch (const std::bad_alloc&)
    {
        // A line or a table too large for memory is damaged input, as for the other readers.
        throw ZeException("", "Invalid file contents. The table does not fit into memory.",
                          ZeErrorCode::InvalidContent);
    }
}

void ZeCSVTable::AddRecord(std::u16string& record)
{
    std::replace(record.begin(), record.end(), kEnDashControl, u'-');
    auto row = std::make_unique<Row>();
    std::u16string field;
    size_t j = 0;
    while (j < record.size())
    {
        size_t next;
        if (record[j] == kQuote)
        {
            // The field's text is gathered apart from the record, each doubled quote as one, so
            // that a field of many doubled quotes costs one pass instead of one shift per pair.
            field.clear();
            size_t k = j + 1;
            for (;;)
            {
                const size_t quote = record.find(kQuote, k);
                if (quote == std::u16string::npos)
                {
                    field.append(record, k, std::u16string::npos);
                    next = record.size();
                    break;
                }
                field.append(record, k, quote - k);
                if (quote + 1 < record.size() && record[quote + 1] == kQuote)
                {
                    field.push_back(kQuote);
                    k = quote + 2;
                    continue;
                }
                // The character after the closing quote (normally the separator) is skipped.
                next = quote + 2;
                break;
            }
            row->Add(Trimmed(field, 0, field.size()));
        }
        else
        {
            size_t end = record.find(m_separator, j);
            if (end == std::u16string::npos)
            {
                end = record.size();
                next = end;
            }
            else
                next = end + 1;
            row->Add(Trimmed(record, j, end));
        }
        j = next;
    }
    row->ShrinkToFit();
    m_rows.Add(std::move(row));
}
