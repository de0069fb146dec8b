// File-type filter lists and the framework's four built-in lists.
#include "core/files/ZeFileTypeFilterList.h"

#include "core/files/ZeFile.h"
#include "core/files/ZeFileTypeAcceptor.h"

namespace
{
// The extension of a file name: the text after the last '.' of its file-name part.
ZeString ExtensionOf(const ZeString& path)
{
    // Taking the file-name part first keeps a dot in a folder name from counting: "v1.2/readme"
    // has no extension.
    const ZeString name = ZeFile::GetFileName(path);
    const int32_t dot = name.ReverseFindChar(u'.', name.Length());
    // A name without a dot gives an empty extension, so a group with no extensions of its own
    // still accepts the file.
    return dot < 0 ? ZeString() : name.Mid(dot + 1, name.Length());
}

std::unique_ptr<ZeFileTypeFilterList> MakeList(const ZeString& name, const ZeString& extensions)
{
    auto list = std::make_unique<ZeFileTypeFilterList>();
    list->Add(name, extensions);
    return list;
}

// Built during static initialisation, before main, as the file dialogs expect them.
[[maybe_unused]] const ZeFileTypeFilterList& s_audio = ZeFileTypeFilterList::AudioFiles();
// Binding the reference calls the accessor, which builds its list on the first call, so code that
// asks for a list earlier during static initialisation still gets a complete one.
[[maybe_unused]] const ZeFileTypeFilterList& s_image = ZeFileTypeFilterList::ImageFiles();
[[maybe_unused]] const ZeFileTypeFilterList& s_text = ZeFileTypeFilterList::TextFiles();
[[maybe_unused]] const ZeFileTypeFilterList& s_neuralAmp = ZeFileTypeFilterList::NeuralAmpFiles();
} // namespace

void ZeFileTypeFilterList::Add(const ZeString& name, const ZeString& extensions)
{
    // Each group has its own heap object, so a pointer from FindGroup or a reference from GetGroup
    // stays valid when m_groups grows, until Clear or the list's destruction.
    auto group = std::make_unique<Group>();
    group->name = name;
    // An empty text must leave the array empty, because Holds takes an empty array to mean that
    // the group accepts everything.
    if (!extensions.IsEmpty())
    {
        extensions.SplitByChar(u';', group->extensions);
        // Holds searches with this same comparer. Sorting with another one would make its binary
        // search miss extensions that are present.
        group->extensions.Sort(ZeCompareNoCase());
    }
    m_groups.Add(std::move(group));
}

bool ZeFileTypeFilterList::Holds(const Group& group, const ZeString& extension)
{
    // The emptiness test comes first because a search of an empty array finds nothing. With the
    // audio list sorted as aif, aiff, flac, mp3, rf64, wav, zaf, the extension "WAV" is found at
    // index 5.
    return group.extensions.IsEmpty() || group.extensions.BinarySearch(extension, ZeCompareNoCase()) >= 0;
}

bool ZeFileTypeFilterList::Accepts(const ZeString& fileName) const
{
    const ZeString extension = ExtensionOf(fileName);
    for (const std::unique_ptr<Group>& group : m_groups)
        if (Holds(*group, extension))
            return true;
    return false;
}

// Groups are tried in the order they were added, so a group without extensions hides all groups
// added after it.
const ZeFileTypeFilterList::Group* ZeFileTypeFilterList::FindGroup(const ZeString& extension) const
{
    for (const std::unique_ptr<Group>& group : m_groups)
        if (Holds(*group, extension))
            return group.get();
    return nullptr;
}

const ZeFileTypeFilterList& ZeFileTypeFilterList::AudioFiles()
{
    // The language runs the initialiser of a local static once, even when several threads make the
    // first call together.
    static const std::unique_ptr<ZeFileTypeFilterList> list = MakeList("Audio files", "wav;rf64;zaf;aif;aiff;mp3;flac");
    return *list;
}

const ZeFileTypeFilterList& ZeFileTypeFilterList::ImageFiles()
{
    static const std::unique_ptr<ZeFileTypeFilterList> list = MakeList("Image files", "png;jpg;jpeg;tga;zimg");
    return *list;
}

const ZeFileTypeFilterList& ZeFileTypeFilterList::TextFiles()
{
    static const std::unique_ptr<ZeFileTypeFilterList> list = MakeList("Text files", "txt;rtf;doc;pdf");
    return *list;
}

const ZeFileTypeFilterList& ZeFileTypeFilterList::NeuralAmpFiles()
{
    static const std::unique_ptr<ZeFileTypeFilterList> list = MakeList("NeuralAmp files", "nam");
    return *list;
}

bool ze::detail::ZeFileTypeAcceptor::Accept(const ZeString& name)
{
    // A list without groups has to be caught here: Accepts would find no matching group in it and
    // refuse every name.
    if (!m_filter || m_filter->GetGroupCount() == 0)
        return true;
    return m_filter->Accepts(name);
}
