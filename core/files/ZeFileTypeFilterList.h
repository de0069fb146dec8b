// ZeFileTypeFilterList: named groups of file extensions for the file dialogs and the file-type tests.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"

#include <cstdint>
#include <memory>

/// Groups of file types, each a display name and its extensions (without dots, sorted ignoring
/// case). A group without extensions accepts every name. The framework's four lists (audio, image,
/// text and neural-amp files) are built before main and never change; the file selection window
/// and the file helpers read them from any thread. A list being built is one thread's.
class ZeFileTypeFilterList
{
public:
    struct Group
    {
        ZeString name;
        ZeArray<ZeString> extensions;
    };

    ZeFileTypeFilterList() = default;
    virtual ~ZeFileTypeFilterList() { Clear(); }
    ZeFileTypeFilterList(const ZeFileTypeFilterList&) = delete;
    ZeFileTypeFilterList& operator=(const ZeFileTypeFilterList&) = delete;

    /// Appends a group; the extension text is split at every ';' and sorted ignoring case (an empty
    /// text gives a group without extensions).
    void Add(const ZeString& name, const ZeString& extensions);
    /// Removes every group.
    void Clear() noexcept { m_groups.Free(); }

    /// True when a group accepts the extension of the file name (the text after the last '.' of
    /// its file-name part), ignoring case.
    bool Accepts(const ZeString& fileName) const;
    /// The first group that holds the extension (ignoring case) or has no extensions; null when
    /// none does.
    const Group* FindGroup(const ZeString& extension) const;

    int32_t GetGroupCount() const noexcept { return m_groups.Count(); }
    const Group& GetGroup(int32_t index) const noexcept { return *m_groups[index]; }

    /// "Audio files": wav, rf64, zaf, aif, aiff, mp3, flac.
    static const ZeFileTypeFilterList& AudioFiles();
    /// "Image files": png, jpg, jpeg, tga, zimg.
    static const ZeFileTypeFilterList& ImageFiles();
    /// "Text files": txt, rtf, doc, pdf.
    static const ZeFileTypeFilterList& TextFiles();
    /// "NeuralAmp files": nam.
    static const ZeFileTypeFilterList& NeuralAmpFiles();

private:
    static bool Holds(const Group& group, const ZeString& extension);

    ZeArray<std::unique_ptr<Group>> m_groups;
};
