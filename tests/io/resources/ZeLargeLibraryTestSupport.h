// A writer of large resource libraries for the tests: entries stored or compressed, the index, its digest and trailer.
#pragma once

#include "io/ZeBZIP2Stream.h"
#include "io/ZeHashStream.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeZLIBStream.h"
#include "io/resources/ZeLargeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"

#include <cstdint>
#include <string>

/// Lays out a large resource library byte by byte: the entries' stored bytes as they are added,
/// then the index (saved compressed, and compressed once more with flag 2), its MD5 digest, the
/// index size and the flags. Entries are compressed by the flags, as the library reads them.
class ZeTestLargeLibraryWriter
{
public:
    explicit ZeTestLargeLibraryWriter(uint32_t flags, const char* rootName = "files")
        : m_flags(flags)
        , m_index(ZeString::FromUTF8(rootName))
    {
    }

    ZeXMLElement& Index() { return m_index; }

    /// Appends content as the entry of item: "filestart" and "filesize" are set.
    void AddEntry(ZeXMLElement& item, const std::string& content)
    {
        item.SetAttribute("filestart", static_cast<int64_t>(m_data.size()));
        item.SetAttribute("filesize", static_cast<int64_t>(content.size()));
        m_data += Stored(content, (m_flags & ZeLargeResourceLibrary::kCompressedEntries) != 0);
    }

    /// Adds raw bytes to the entry data (no item).
    void AddRaw(const std::string& bytes) { m_data += bytes; }

    /// The finished library.
    std::string Finish() const
    {
        ZeMemoryStream tree;
        m_index.SaveToStream(tree, true);
        const std::string treeBytes = Bytes(tree);
        ZeMD5Stream md5;
        md5.Write(treeBytes.data(), static_cast<int64_t>(treeBytes.size()));
        md5.Finish();
        ZeMemoryStream digest;
        md5.WriteDigest(digest);
        const std::string index =
            (m_flags & ZeLargeResourceLibrary::kCompressedIndex) ? Stored(treeBytes, true) : treeBytes;
        return m_data + index + Bytes(digest) + LE(index.size(), 8) + LE(m_flags, 4);
    }

    static std::string LE(uint64_t value, int count)
    {
        std::string bytes;
        for (int i = 0; i < count; ++i)
            bytes += static_cast<char>(value >> (8 * i));
        return bytes;
    }

private:
    static std::string Bytes(ZeMemoryStream& stream)
    {
        return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
    }

    std::string Stored(const std::string& content, bool compress) const
    {
        if (!compress)
            return content;
        ZeMemoryStream target;
        if (m_flags & ZeLargeResourceLibrary::kBzip2)
        {
            ZeBZIP2Stream bzip2(&target, true, 100);
            bzip2.Write(content.data(), static_cast<int64_t>(content.size()));
            bzip2.Finish();
        }
        else
        {
            ZeZLIBStream zlib;
            zlib.SetScramble((m_flags & ZeLargeResourceLibrary::kScrambled) != 0);
            zlib.Open(&target, true, 100);
            zlib.Write(content.data(), static_cast<int64_t>(content.size()));
            zlib.Finish();
        }
        return Bytes(target);
    }

    uint32_t m_flags;
    ZeXMLElement m_index;
    std::string m_data;
};
