// "INCLUDEXML" expansion: elements replaced, while a tree loads, by the root of another XML file with text parameters.
#include "io/xml/ZeXMLElement.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/text/codecs/ZeTextCodec.h"
#include "core/text/format/ZeFormatter.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "io/resources/ZeResourceLibrary_Internal.h"
#include "io/xml/ZeLimitedReader_Internal.h"

#include <string>

namespace
{
/// Files included inside included files: deeper chains are refused even where the paths differ
/// (links can make one file appear under many names).
constexpr int32_t kMaxIncludeDepth = 32;
/// The most bytes of an included file, and the most characters of its text after substitution.
constexpr int64_t kMaxIncludeSize = int64_t(1) << 28;

template <size_t L> [[noreturn]] void ThrowInclude(const char (&pattern)[L], const ZeString& text)
{
    ZeFormatter message{ZeString(pattern)};
    message.AddString(text);
    throw ZeException(ZeString(), message, ZeErrorCode::InvalidContent);
}

/// True when src names a file inside the including file's folder: a relative path whose ".."
/// parts never climb above the folder.
bool StaysInsideFolder(const ZeString& src)
{
    const std::u16string text = src.ToUTF16();
    if (text.empty() || text[0] == u'/' || text[0] == u'\\')
        return false;
    int32_t depth = 0;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find_first_of(u"/\\", start);
        if (end == std::u16string::npos)
            end = text.size();
        const std::u16string_view part(text.data() + start, end - start);
        if (part == u"..")
        {
            if (--depth < 0)
                return false;
        }
        else if (!part.empty() && part != u".")
            ++depth;
        start = end + 1;
    }
    return true;
}

/// Replaces every placeholder (ignoring ASCII case) by the value, refusing results beyond the cap.
void Substitute(ZeString& text, const ZeString& placeholder, const ZeString& value)
{
    int64_t count = 0;
    for (int32_t at = text.FindNoCase(placeholder, 0); at >= 0;
         at = text.FindNoCase(placeholder, at + placeholder.Length()))
        ++count;
    if (count == 0)
        return;
    const int64_t length = text.Length() + count * (int64_t(value.Length()) - placeholder.Length());
    if (length > kMaxIncludeSize)
        ThrowInclude("Invalid file contents. The included text grows too large with parameter \"{0}\".", placeholder);
    text.ReplaceAll(placeholder, value, false);
}

/// The whole file as UTF-8 text. The bytes actually read count against the cap, not the size
/// the file reports.
ZeString ReadIncludedText(const ZeString& path)
{
    ZeFileStream file(path, ZeFileStream::kRead);
    ZeFormatter tooLarge{ZeString("Invalid file contents. The included file \"{0}\" is too large.")};
    tooLarge.AddString(path);
    ze::detail::LimitedReader limited(file, kMaxIncludeSize, tooLarge.GetText());
    ZeMemoryStream bytes;
    ZeStream::CopyAll(limited, bytes);
    file.Close();
    return ZeUTF8Codec().DecodeBytes(bytes.GetData(), bytes.GetSize());
}
} // namespace

void ZeXMLElement::LoadFileWithIncludes(const ZeString& path)
{
    ZeFileStream file(path, ZeFileStream::kRead);
    ZeArray<ZeString> chain;
    chain.Add(ZeFile::ResolvePath(path));
    LoadWithIncludes(file, ZeFile::GetDirectory(path), chain);
    file.Close();
}

void ZeXMLElement::LoadWithIncludes(ZeStream& stream, const ZeString& folder)
{
    ZeArray<ZeString> chain;
    LoadWithIncludes(stream, folder, chain);
}

void ZeXMLElement::LoadWithIncludes(ZeStream& stream, const ZeString& folder, ZeArray<ZeString>& chain)
{
    LoadFromStream(stream);

    ZeXMLTreeIterator walk(*this);
    while (walk.Next())
    {
        ZeXMLElement& include = *walk.GetCurrent();
        if (!include.GetName().EqualsNoCase(ZeString("INCLUDEXML")))
            continue;

        const ZeString src = include.GetRequiredAttribute("src").ToString();
        if (!StaysInsideFolder(src))
            ThrowInclude(
                "Invalid file contents. The included file \"{0}\" is outside the folder of the including file.", src);
        // Resolved as text: the system would fail on a ".." after a folder that does not exist.
        const ZeString fullPath = ZeFile::ResolvePath(ZeFile::CombinePath(folder, src));
        for (int32_t i = 0; i < chain.Count(); ++i)
            if (chain[i] == fullPath)
                ThrowInclude("Invalid file contents. The XML file \"{0}\" includes itself.", fullPath);
        if (chain.Count() >= kMaxIncludeDepth)
            ThrowInclude("Invalid file contents. XML includes are nested too deeply at \"{0}\".", fullPath);

        // The text of src is not enough: a link inside the folder may lead out of it, and a
        // device or pipe would be read without end or never answer.
        switch (ze::detail::ClassifyStoredFile(fullPath, folder))
        {
        case ze::detail::StoredFileKind::Outside:
            ThrowInclude(
                "Invalid file contents. The included file \"{0}\" is outside the folder of the including file.", src);
        case ze::detail::StoredFileKind::NotRegular:
            ThrowInclude("Invalid file contents. The included file \"{0}\" is not a regular file.", src);
        case ze::detail::StoredFileKind::Missing:
        case ze::detail::StoredFileKind::Regular: break;
        }
        ZeString text = ReadIncludedText(fullPath);
        for (ZeXMLElement& parameter : include.m_subItems)
        {
            if (!parameter.GetName().EqualsNoCase(ZeString("INCLUDEXMLPARAM")))
                continue;
            const ZeString name = parameter.GetRequiredAttribute("name").ToString();
            const ZeString value = parameter.GetRequiredAttribute("value").ToString();
            ZeString placeholder("{{");
            placeholder.Append(name);
            placeholder.AppendAscii("}}", 2);
            Substitute(text, placeholder, value);
            ZeString lowerPlaceholder("{{_");
            lowerPlaceholder.Append(name);
            lowerPlaceholder.AppendAscii("_}}", 3);
            ZeString lowerValue = value;
            lowerValue.MakeLower();
            Substitute(text, lowerPlaceholder, lowerValue);
        }

        std::string utf8 = text.ToUTF8();
        ZeMemoryStream source;
        source.AttachBuffer(utf8.data(), static_cast<int64_t>(utf8.size()));
        ZeXMLElement included;
        chain.Add(fullPath);
        included.LoadWithIncludes(source, ZeFile::GetDirectory(fullPath), chain);
        chain.RemoveAt(chain.Count() - 1, false, false);

        include.TakeIncludedRoot(included);
        walk.RestartSubItems();
    }
}

void ZeXMLElement::TakeIncludedRoot(ZeXMLElement& included)
{
    CopyNameFrom(included);
    RemoveSubItems(ZeString("INCLUDEXMLPARAM"));
    for (const ZeXMLAttribute& a : included.m_attributes)
        if (FindAttribute(a.GetName()) == nullptr)
            AppendAttribute(ZeXMLAttribute::CloneNode(a));

    // The included root's sub-items go first, then this element's own; the included root is
    // discarded afterwards, so its sub-items move instead of being copied.
    ZeXMLElementList own = std::move(m_subItems);
    while (ZeXMLElement* e = included.m_subItems.GetHead())
    {
        included.m_subItems.Remove(e, true);
        e->m_parent = nullptr;
        AppendSubItem(e);
    }
    included.m_subItemCache = nullptr;
    while (ZeXMLElement* e = own.GetHead())
    {
        own.Remove(e, true);
        e->m_parent = nullptr;
        AppendSubItem(e);
    }
}
