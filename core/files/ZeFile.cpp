// The path texts of ZeFile.
#include "core/files/ZeFile.h"

#include "core/containers/ZeArray.h"
#include "platform/ZeFileHandle.h"

#include <string>

namespace
{
using Text = std::u16string;

Text ToText(const ZeString& s)
{
    return s.ToUTF16();
}

ZeString FromText(const Text& t)
{
    return ZeString::FromUTF16(std::u16string_view(t));
}

bool IsSeparator(char16_t c) noexcept
{
    return c == u'/' || c == u'\\';
}

// A path is absolute when it starts at the root.
bool IsAbsolute(const Text& path) noexcept
{
    return !path.empty() && path[0] == u'/';
}

// Position of the separator that GetFileName and GetDirectory cut at: the last '\', or failing
// that the last '/'; npos when there is neither.
size_t CutSeparator(const Text& path) noexcept
{
    const size_t back = path.rfind(u'\\');
    return back != Text::npos ? back : path.rfind(u'/');
}

// Starts with "..", followed by '/' or by the end of the text.
bool BeginsWithClimb(const Text& name) noexcept
{
    return name.size() >= 2 && name[0] == u'.' && name[1] == u'.' && (name.size() == 2 || name[2] == u'/');
}

// The folder (ending in '/') already climbs: it ends in "../" whose dots begin it or follow a '/'.
bool FolderClimbs(const Text& folder) noexcept
{
    const size_t n = folder.size();
    if (n < 3 || folder.compare(n - 3, 3, u"../") != 0)
        return false;
    return n == 3 || folder[n - 4] == u'/';
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Path texts

ZeString ZeFile::CombinePath(ZeString folderText, ZeString nameText)
{
    Text folder = ToText(folderText);
    Text name = ToText(nameText);
    if (folder.empty() || (folder.size() == 1 && folder[0] == u'\\'))
        return nameText;
    if (name.empty() || (name.size() == 1 && IsSeparator(name[0])))
        return folderText;
    if (folder.back() != u'/')
        folder.push_back(u'/');
    if (name[0] == u'/')
        name.erase(0, 1);
    // The root folder "/" has nothing to climb out of; the system resolves "/.." to "/".
    while (folder.size() > 1 && BeginsWithClimb(name))
    {
        if (FolderClimbs(folder))
            break;
        name.erase(0, name.size() >= 3 ? 3 : name.size());
        const size_t slash = folder.rfind(u'/', folder.size() - 2);
        if (slash == Text::npos)
            folder.clear();
        else
            folder.resize(slash + 1);
    }
    return FromText(folder + name);
}

ZeString ZeFile::ChangeExtension(ZeString pathText, const ZeString& extension)
{
    Text path = ToText(pathText);
    size_t s = path.rfind(u'\\');
    if (s == Text::npos)
        s = path.rfind(u'/');
    const size_t d = path.rfind(u'.');
    const long long sep = s == Text::npos ? -1 : static_cast<long long>(s);
    const long long dot = d == Text::npos ? -1 : static_cast<long long>(d);
    if (dot < (sep > 0 ? sep : 0))
        path.push_back(u'.');
    else
        path.resize(d + 1);
    return FromText(path + ToText(extension));
}

ZeString ZeFile::GetFullPath(ZeString pathText)
{
    if (pathText.IsEmpty())
        return pathText;
    Text path = ToText(pathText);
    if (!IsAbsolute(path))
        path = ToText(GetCurrentDirectory()) + u'/' + path;
    for (char16_t& c : path)
        if (c == u'\\')
            c = u'/';
    if (!path.empty() && path.back() == u'/')
        path.pop_back();
    return FromText(path);
}

ZeString ZeFile::GetCurrentDirectory()
{
    const std::string current = ZeFileSystem::CurrentDirectory();
    // Without an answer the root stands in, so that a relative path still becomes absolute.
    return GetFullPath(ZeString::FromUTF8(current.empty() ? std::string("/") : current));
}

ZeString ZeFile::MakeRelativePath(const ZeString& pathText, const ZeString& base)
{
    if (pathText.EqualsNoCase(base))
        return ZeString();
    if (base.IsEmpty())
        return pathText;
    // Parts as Split cuts them: an empty text has none and a trailing '/' adds none, so a base
    // written with a trailing separator names the same folder as one without.
    ZeArray<ZeString> pathParts;
    ZeArray<ZeString> baseParts;
    pathText.SplitByChar(u'/', pathParts);
    base.SplitByChar(u'/', baseParts);
    int32_t common = 0;
    while (common < pathParts.Count() && common < baseParts.Count() &&
           pathParts[common].EqualsNoCase(baseParts[common]))
        ++common;
    if (common == 0)
        return pathText;
    ZeString result;
    for (int32_t i = common; i < baseParts.Count(); ++i)
        result = CombinePath(result, "..");
    for (int32_t i = common; i < pathParts.Count(); ++i)
        result = CombinePath(result, pathParts[i]);
    return result;
}

ZeString ZeFile::GetSiblingPath(ZeString path, const ZeString& name)
{
    // A path directly in the root has the root's empty text as its folder, and joining that to the
    // name would give a relative path (a name in the current folder); the sibling stays in the root.
    const Text text = ToText(path);
    if (CutSeparator(text) == 0 && !name.IsEmpty())
        return CombinePath(ZeString("/"), name);
    return CombinePath(GetDirectory(path), name);
}

ZeString ZeFile::GetFileName(const ZeString& pathText)
{
    const Text path = ToText(pathText);
    const size_t cut = CutSeparator(path);
    return cut == Text::npos ? pathText : FromText(path.substr(cut + 1));
}

ZeString ZeFile::GetDirectory(const ZeString& pathText)
{
    const Text path = ToText(pathText);
    const size_t cut = CutSeparator(path);
    return cut == Text::npos ? ZeString() : FromText(path.substr(0, cut));
}

ZeString ZeFile::ResolvePath(const ZeString& path)
{
    const std::u16string text = GetFullPath(path).ToUTF16();
    std::u16string result;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find(u'/', start);
        if (end == std::u16string::npos)
            end = text.size();
        const std::u16string_view part(text.data() + start, end - start);
        if (part == u"..")
        {
            const size_t slash = result.rfind(u'/');
            result.resize(slash == std::u16string::npos ? 0 : slash);
        }
        else if (!part.empty() && part != u".")
        {
            result += u'/';
            result += part;
        }
        start = end + 1;
    }
    // In the uniform form the root folder is the empty text.
    return ZeString::FromUTF16(result);
}
