// The CSV table reader: joining records split over lines, cutting them into fields.
#include "core/text/ZeCSVTable.h"

#include "core/ZeException.h"
#include "core/streams/ZeStream.h"
#include "core/text/ZeTextCodec.h"

#include <algorithm>
#include <new>

namespace
{
constexpr char16_t kQuote = u'"';
// A dash that some code pages carry at 0x96; it reads as a plain '-'.
constexpr char16_t kEnDashControl = u'\u0096';

bool HasOddQuotes(const std::u16string& text)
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
        while (HasOddQuotes(record))
        {
            if (!codec.ReadLine(reader, line))
                throw ZeException("", "Unfinished CSV entry.");
            record += u' ';
            record += line.ToUTF16();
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
    size_t j = 0;
    while (j < record.size())
    {
        size_t next;
        if (record[j] == kQuote)
        {
            const size_t start = j + 1;
            size_t k = start;
            for (;;)
            {
                k = record.find(kQuote, k);
                if (k == std::u16string::npos)
                {
                    k = record.size();
                    next = k;
                    break;
                }
                if (k + 1 < record.size() && record[k + 1] == kQuote)
                {
                    record.erase(k, 1);
                    ++k;
                    continue;
                }
                // The character after the closing quote (normally the separator) is skipped.
                next = k + 2;
                break;
            }
            row->Add(Trimmed(record, start, k));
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
