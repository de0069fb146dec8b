// Shared internals of the file dialogs.
#include "dialogs/files/ZeFileDialogs_Internal.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "drawing/ZeFileIcons.h"
#include "graphics/ZeBitmap.h"

namespace
{
// A folder picture larger than this is not decoded for a list row.
constexpr int64_t kMaxFolderPictureBytes = 256 * 1024;

// The nearest ".directoryicon" at or above the folder, as the icon service looks for it.
bool FolderPictureTooLarge(const ZeString& path)
{
    // A path that is not an existing folder skips the size check, so plain files go straight on to
    // the icon service.
    if (!ZeFile::DirectoryExists(path, false))
        return false;
    for (ZeString folder = path; !folder.IsEmpty(); folder = ZeFile::GetDirectory(folder))
    {
        const ZeString iconPath = ZeFile::CombinePath(folder, ZeString::Borrow(".directoryicon"));
        // The first picture found on the way up decides, whatever lies higher. A size of exactly
        // 262144 bytes still passes.
        if (ZeFile::FileExists(iconPath, false))
            return ZeFile::GetFileSize(iconPath) > kMaxFolderPictureBytes;
    }
    return false;
}
bool IsDigit(char16_t c) noexcept
{
    return c >= u'0' && c <= u'9';
}
} // namespace

// Returns -1, 0 or 1. Zero does not mean identical text: "a007" and "A7" compare equal, so a
// caller that needs distinct names must compare them exactly as well.
int32_t ZeCompareNatural(const ZeString& a, const ZeString& b) noexcept
{
    const int32_t na = a.Length();
    const int32_t nb = b.Length();
    int32_t i = 0;
    int32_t j = 0;
    while (i < na && j < nb)
    {
        // Both sides must be at a digit. A digit facing any other character is compared as an
        // ordinary character below.
        if (IsDigit(a[i]) && IsDigit(b[j]))
        {
            // Digit runs by value: leading zeros skipped, then the longer run is the larger,
            // then the digits in order.
            int32_t si = i;
            int32_t sj = j;
            while (si < na && a[si] == u'0')
                ++si;
            while (sj < nb && b[sj] == u'0')
                ++sj;
            int32_t ei = si;
            int32_t ej = sj;
            while (ei < na && IsDigit(a[ei]))
                ++ei;
            while (ej < nb && IsDigit(b[ej]))
                ++ej;
            // With leading zeros gone, more digits means a larger number: "file10" against "file9"
            // compares 2 digits with 1 and returns 1. A run of zeros has length 0 and sorts below
            // every other number. Nothing is converted to an integer, so long runs cannot
            // overflow.
            if (ei - si != ej - sj)
                return (ei - si) < (ej - sj) ? -1 : 1;
            for (int32_t k = 0; k < ei - si; ++k)
                if (a[si + k] != b[sj + k])
                    return a[si + k] < b[sj + k] ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        const char16_t x = a[i];
        const char16_t y = b[j];
        if (x != y && x < 0x80 && y < 0x80)
        {
            // Plain ASCII letters and signs: case folded here, without the accent tables.
            const char16_t fx = x >= u'A' && x <= u'Z' ? static_cast<char16_t>(x + 32) : x;
            const char16_t fy = y >= u'A' && y <= u'Z' ? static_cast<char16_t>(y + 32) : y;
            if (fx != fy)
                return a.CompareNoCase(i, b, j, 1) < 0 ? -1 : 1;
        }
        else if (x != y)
        {
            const int32_t c = a.CompareNoCase(i, b, j, 1);
            if (c != 0)
                return c < 0 ? -1 : 1;
        }
        ++i;
        ++j;
    }
    // Everything compared so far was equal, so the text with characters left over sorts last:
    // "abc" comes before "abcd".
    if (i < na)
        return 1;
    return j < nb ? -1 : 0;
}

// Builds a key whose plain code unit order puts numbers in order of value, so a sort can fold each
// name once instead of at every comparison.
std::u16string ZeNaturalSortKey(const ZeString& name)
{
    std::u16string key;
    const int32_t n = name.Length();
    key.reserve(static_cast<size_t>(n) + 4);
    for (int32_t i = 0; i < n;)
    {
        char16_t c = name[i];
        if (IsDigit(c))
        {
            int32_t start = i;
            while (start < n && name[start] == u'0')
                ++start;
            int32_t end = start;
            while (end < n && IsDigit(name[end]))
                ++end;
            key.push_back(u'0');
            // The digit count goes before the digits so that shorter numbers sort first: "9"
            // becomes '0', 2, '9' and "10" becomes '0', 3, '1', '0'. Adding 1 keeps the count of
            // an all-zero run from being a null character.
            key.push_back(static_cast<char16_t>(end - start + 1));
            for (int32_t k = start; k < end; ++k)
                key.push_back(name[k]);
            i = end;
            continue;
        }
        // Accents are folded before the case step, so a plain capital that comes out of the
        // folding is lowered too.
        if (c >= 192)
            c = FoldDiacritic(c);
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
        key.push_back(c);
        ++i;
    }
    return key;
}

bool ZeIsSameOrBelowPath(const ZeString& path, const ZeString& folder) noexcept
{
    const int32_t n = folder.Length();
    if (path.Length() < n || path.CompareNoCase(0, folder, 0, n) != 0)
        return false;
    // The character after the prefix must be a separator, otherwise "/home/anna" would count as
    // below "/home/ann". The length test comes first and keeps the index inside the path.
    return path.Length() == n || path[n] == u'/';
}

// Null stands for both an oversized folder picture and a failed look-up, so callers must be ready
// to show no icon. The size is checked first because the icon service would otherwise load the
// picture.
ZeBitmap* ze::detail::SafeFileIcon(const ZeString& path) noexcept
{
    try
    {
        if (FolderPictureTooLarge(path))
            return nullptr;
        return ZeFileIcons::GetFileIcon(path);
    }
    catch (...)
    {
        // An exception leaving a noexcept function would end the program, so every kind is caught
        // here.
        return nullptr;
    }
}

ZeString ze::detail::StripExtension(const ZeString& name)
{
    int32_t start = 0;
    // The search for a dot stops at the last separator, so a dot in a folder name is not taken for
    // an extension: "/a.b/c" stays whole, while "/a.b/c.txt" becomes "/a.b/c".
    for (int32_t i = name.Length() - 1; i >= 0; --i)
        if (name[i] == u'/' || name[i] == u'\\')
        {
            start = i + 1;
            break;
        }
    for (int32_t i = name.Length() - 1; i >= start; --i)
        if (name[i] == u'.')
            return name.Mid(0, i);
    return name;
}

// Works in one pass over the input, so the ampersands it writes are not escaped again: "a<b" gives
// "a&lt;b". Quotes are left as they are.
ZeString ze::detail::EscapeSTML(const ZeString& text)
{
    ZeString out;
    for (int32_t i = 0; i < text.Length(); ++i)
    {
        const char16_t c = text[i];
        if (c == u'<')
            out.AppendAscii("&lt;", 4);
        else if (c == u'>')
            out.AppendAscii("&gt;", 4);
        else if (c == u'&')
            out.AppendAscii("&amp;", 5);
        else
            out.AppendChar(c);
    }
    return out;
}

ZeString ze::detail::STMLToPlainText(const ZeString& text)
{
    ZeString out;
    const int32_t n = text.Length();
    for (int32_t i = 0; i < n; ++i)
    {
        const char16_t c = text[i];
        if (c == u'<')
        {
            // A tag that is never closed runs to the end of the text, and everything from its
            // opening bracket on is dropped.
            int32_t end = i;
            while (end < n && text[end] != u'>')
                ++end;
            // A paragraph starts a new line (once); every other tag leaves no text.
            if (end > i + 1 && (text[i + 1] == u'p' || text[i + 1] == u'P') && (i + 2 == end || text[i + 2] == u' ') &&
                out.Length() > 0 && out[out.Length() - 1] != u'\n')
                out.AppendChar(u'\n');
            // Leaves the index on the closing bracket, which the loop's own increment then steps
            // over.
            i = end;
            continue;
        }
        if (c == u'&')
        {
            struct Entity
            {
                const char* name;
                char16_t value;
            };
            static constexpr Entity kEntities[] = {{"&lt;", u'<'}, {"&gt;", u'>'}, {"&amp;", u'&'}, {"&quot;", u'"'}};
            bool matched = false;
            for (const Entity& e : kEntities)
            {
                const ZeString name = ZeString::FromUTF8(e.name);
                if (i + name.Length() <= n && text.Mid(i, name.Length()) == name)
                {
                    out.AppendChar(e.value);
                    // Moves to the entity's last character, so decoded text is not read again:
                    // "&amp;lt;" gives "&lt;" and not "<".
                    i += name.Length() - 1;
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
        }
        // An ampersand that starts none of the four entities is kept as typed.
        out.AppendChar(c);
    }
    return out;
}

ZeContentPtr ze::detail::STMLContent(const ZeString& text)
{
    ZeContentPtr content;
    try
    {
        content.Edit().SetSTMLText(text);
        // The plain form is what a box shown without the rich text (the platform's) reads.
        content.Edit().text = STMLToPlainText(text);
    }
    catch (const ZeException&)
    {
        // When the markup is rejected, the content is rebuilt from the raw text, tags included, so
        // the caller still has something to show. Other exception types pass through to the
        // caller.
        content = ZeContentPtr(text, 24);
    }
    return content;
}
