// ZeTranslationCollector: reading marker calls and their quoted texts out of source files.
#include "io/translations/ZeTranslationCollector.h"

#include "core/files/ZeFile.h"

#include <algorithm>
#include <string>

namespace
{
/// In the order in which they are compared; from index 2 on a call may carry an info text.
const char* const kMarkers[] = {"tr", "trinternal", "tr_", "trinternal_", "trmark", "trmark_"};
// Tied to the order of the table: "tr" and "trinternal" at 0 and 1 take no info text, the four
// after them do. A marker inserted ahead of "tr_" shifts this number.
constexpr int32_t kFirstMarkerWithInfo = 2;

bool IsLetterOrDigit(uint8_t c)
{
    // Setting bit 32 folds capitals onto small letters ('A' 65 becomes 97). Bytes from 128 up stay
    // above 'z', so parts of UTF-8 characters count as neither letter nor digit.
    return (c >= '0' && c <= '9') || ((c | 32) >= 'a' && (c | 32) <= 'z');
}

/// The source file's bytes without NUL and carriage-return bytes, which the scan skips everywhere.
class SourceBytes
{
public:
    explicit SourceBytes(const ZeString& path)
    {
        ZeFileStream file(path, ZeFileStream::kRead);
        char buffer[65536];
        for (;;)
        {
            // Zero and negative results both end the reading. What was read up to then is what
            // gets scanned.
            const int64_t n = file.Read(buffer, sizeof(buffer));
            if (n <= 0)
                break;
            for (int64_t i = 0; i < n; ++i)
                if (buffer[i] != 0 && buffer[i] != '\r')
                    m_bytes.push_back(buffer[i]);
        }
    }
    bool AtEnd(size_t at) const noexcept { return at >= m_bytes.size(); }
    // No bounds check, so callers ask AtEnd first. The conversion to unsigned matters: where char
    // is signed, a byte such as 0xC3 would be negative and pass for a blank in the "<= 32" tests.
    uint8_t operator[](size_t at) const noexcept { return uint8_t(m_bytes[at]); }

private:
    std::string m_bytes;
};

/// Skips blanks (1 to 32) and backslashes; true when a '"' follows (at stands behind it).
bool SkipToCharacter(const SourceBytes& bytes, size_t& at, uint8_t wanted)
{
    for (; !bytes.AtEnd(at); ++at)
    {
        const uint8_t c = bytes[at];
        if (c == wanted)
        {
            ++at;
            return true;
        }
        // Any other byte ends the search with at still on it, so the caller goes on scanning from
        // there and misses nothing. Backslashes are passed over so that a call split by a line
        // continuation is still recognised.
        if (c > 32 && c != '\\')
            return false;
    }
    return false;
}

/// Reads a quoted text (adjacent quoted parts joined) from at; the first byte after it, or 0 when
/// there is no text or the file ends inside it or right after it. at stands behind that byte.
uint8_t ReadStringLiteral(const SourceBytes& bytes, size_t& at, ZeString& text)
{
    text = ZeString();
    if (!SkipToCharacter(bytes, at, '"'))
        return 0;
    for (;;)
    {
        // Inside the quotes.
        for (;;)
        {
            if (bytes.AtEnd(at))
                return 0;
            const uint8_t c = bytes[at++];
            if (c == '"')
                break;
            if (c != '\\')
            {
                text.AppendChar(char16_t(c));
                continue;
            }
            if (bytes.AtEnd(at))
                return 0;
            const uint8_t escaped = bytes[at++];
            // Only these two escapes add a character. After any other one, both the backslash and
            // the byte behind it are left out, so a backslash before a line break joins the two
            // lines.
            if (escaped == '"')
                text.AppendChar(u'"');
            else if (escaped == 'n')
                text.AppendChar(u'\n');
        }
        // Between parts.
        while (!bytes.AtEnd(at) && (bytes[at] <= 32 || bytes[at] == '\\'))
            ++at;
        if (bytes.AtEnd(at))
            return 0;
        // Another quote opens a further part and the outer loop goes on: "ab" "cd") gives abcd and
        // returns the closing bracket, with at behind it.
        const uint8_t next = bytes[at++];
        if (next != '"')
            return next;
    }
}
} // namespace

// Prepares the collector in a fixed order: the tree is loaded or started, the log is opened, the
// language codes are gathered, and then the items are read, because each item is completed with
// those codes. Each known text starts as unused; scanning marks it.
ZeTranslationCollector::ZeTranslationCollector(const ZeString& path)
    : m_path(path)
{
    if (ZeFile::Exists(path, false))
        m_tree.LoadFromFile(path);
    else
        m_tree.SetName("translation");
    ZeString logPath = path;
    logPath.Append(ZeString(".log"));
    m_log.Open(logPath, ZeFileStream::kWrite | ZeFileStream::kCreate);

    m_items = m_tree.FindOrAddSubItem("items");
    ZeXMLElement* languages = m_tree.FindOrAddSubItem("languages");
    ZeXMLSubItemIterator walk;
    walk.Start(*languages, "language");
    while (walk.Next())
        m_codes.push_back(walk.GetCurrent()->GetRequiredAttribute(ZeHashedString("code")).ToString());

    walk.Start(*m_items, "item");
    while (walk.Next())
    {
        ZeXMLElement* item = walk.GetCurrent();
        // A missing "info" is read as an empty text, the same key that AddText uses for markers
        // without info.
        m_known.push_back({item->GetRequiredAttribute(ZeHashedString("original")).ToString(),
                           item->GetAttributeString(ZeHashedString("info"), ZeString()), false});
        // Gives each item an attribute for each language, empty where a translation is missing;
        // existing translations are not touched.
        for (const ZeString& code : m_codes)
            if (!item->FindAttribute(ZeHashedString(code)))
                item->SetAttribute(ZeHashedString(code), ZeVariant(ZeString()));
    }
    // Find does a binary search, so this order and the comparison there must agree: first the
    // original, then the info, both ignoring case. Changing one without the other makes known
    // texts look new.
    std::stable_sort(m_known.begin(), m_known.end(),
                     [](const Known& a, const Known& b)
                     {
                         const int32_t order = a.original.CompareNoCase(0, b.original, 0, 2147483647);
                         return order != 0 ? order < 0 : a.info.CompareNoCase(0, b.info, 0, 2147483647) < 0;
                     });
}

// A binary search over the half-open range from low to high. When nothing matches, the result is
// the place where the text belongs: in Close, Open, Save, a search for Quit tries Open (low
// becomes 2), then Save (high becomes 2) and returns 2. The result can equal the number of known
// texts, so test found before using it as an index.
size_t ZeTranslationCollector::Find(const ZeString& original, const ZeString& info, bool& found) const
{
    size_t low = 0;
    size_t high = m_known.size();
    found = false;
    while (low < high)
    {
        const size_t middle = (low + high) / 2;
        int32_t order = original.CompareNoCase(0, m_known[middle].original, 0, 2147483647);
        if (order == 0)
            order = info.CompareNoCase(0, m_known[middle].info, 0, 2147483647);
        if (order == 0)
        {
            found = true;
            return middle;
        }
        if (order > 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

bool ZeTranslationCollector::IsUsed(const ZeString& original, const ZeString& info) const
{
    bool found = false;
    const size_t at = Find(original, info, found);
    // The order of the two tests matters, since for an unknown text the position may lie behind
    // the last element.
    return found && m_known[at].used;
}

void ZeTranslationCollector::AddText(const ZeString& original, const ZeString& info, bool withInfo,
                                     const ZeString& sourcePath)
{
    bool found = false;
    const size_t at = Find(original, info, found);
    if (found)
    {
        // The tree and the log stay unchanged for a known text, so "source" keeps naming the file
        // in which it was first found. Spellings that differ only in case share one record.
        m_known[at].used = true;
        return;
    }
    ZeXMLElement* item = m_items->AddSubItem("item");
    item->SetAttribute(ZeHashedString("original"), ZeVariant(original));
    if (withInfo)
        item->SetAttribute(ZeHashedString("info"), ZeVariant(info));
    item->SetAttribute(ZeHashedString("source"), ZeVariant(sourcePath));
    for (const ZeString& code : m_codes)
        item->SetAttribute(ZeHashedString(code), ZeVariant(ZeString()));
    // Inserting at the position Find returned keeps the list sorted without another sort. In the
    // tree the new item is added separately, so the two orders differ.
    m_known.insert(m_known.begin() + ptrdiff_t(at), Known{original, info, true});

    m_log.WriteLine(ZeString(), false);
    m_log.WriteLine(ZeString::FromUTF8(std::string(51, '-')), false);
    m_log.WriteLine(sourcePath, false);
    m_log.WriteLine(ZeString(), false);
    m_log.WriteLine(original, false);
}

// Reads the file as plain bytes without parsing the language, so a marker call inside a comment
// counts like one in code.
void ZeTranslationCollector::ScanSourceFile(const ZeString& sourcePath)
{
    const SourceBytes bytes(sourcePath);
    size_t at = 0;
    while (!bytes.AtEnd(at))
    {
        // A 't' that starts a word.
        const uint8_t c = bytes[at];
        // The byte before must not be a letter or digit, which rules out the 't' in "str(".
        // Capital 'T' is accepted too, as the names are compared without regard to case.
        if ((c | 32) != 't' || (at > 0 && IsLetterOrDigit(bytes[at - 1])))
        {
            ++at;
            continue;
        }
        // Takes the whole identifier before comparing, so "translate(" is not mistaken for "tr".
        // It also moves at past the word, so each later continue still makes progress.
        std::string identifier;
        while (!bytes.AtEnd(at) && (IsLetterOrDigit(bytes[at]) || bytes[at] == '_'))
            identifier.push_back(char(bytes[at++]));
        int32_t marker = -1;
        for (int32_t m = 0; m < int32_t(std::size(kMarkers)) && marker < 0; ++m)
            if (ZeString::FromUTF8(identifier).EqualsNoCase(ZeString::FromUTF8(kMarkers[m])))
                marker = m;
        if (marker < 0)
            continue;
        if (!SkipToCharacter(bytes, at, '('))
            continue;
        ZeString original;
        uint8_t after = ReadStringLiteral(bytes, at, original);
        // A call such as tr(name), whose argument is not a quoted text, adds nothing. Scanning
        // resumes at the byte that stopped the reader.
        if (after == 0)
            continue;
        ZeString info;
        const bool withInfo = marker >= kFirstMarkerWithInfo;
        if (after == ',' && withInfo)
            ReadStringLiteral(bytes, at, info);
        AddText(original, info, withInfo, sourcePath);
    }
}
