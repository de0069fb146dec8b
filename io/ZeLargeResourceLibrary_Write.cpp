// Large resource libraries: the writer of entries, index, digest and trailer.
#include "io/ZeLargeResourceLibrary.h"

#include "core/ZeException.h"
#include "core/ZeFile.h"
#include "io/ZeFileStream.h"
#include "io/ZeHashStream.h"
#include "io/ZeResourceLibrary_Internal.h"

namespace
{
constexpr int32_t kBestQuality = 100;

// Deflates the whole source into target as one zlib stream.
void Deflate(ZeStream& source, ZeMemoryStream& target)
{
    ZeZLIBStream zlib;
    zlib.Open(&target, true, kBestQuality);
    ZeStream::CopyAll(source, zlib);
    zlib.Finish();
    zlib.Close();
}
} // namespace

void ZeLargeResourceLibrary::AddFiles(const ZeArray<ZeString>& files, ZeXMLElement& index)
{
    for (const ZeString& file : files)
        index.AddSubItem(ZeString("file"))->SetAttribute("path", ZeVariant(file));
}

void ZeLargeResourceLibrary::Write(const ZeString& baseFolder, ZeXMLElement& index, ZeStream& target, uint32_t flags)
{
    if (flags & (kBzip2 | kScrambled))
        throw ZeException("", "Only zlib libraries can be written.", ZeErrorCode::NotImplemented);
    ZeArray<ZeXMLElement*> items;
    index.GetSubItemsRecursive(ZeString("file"), items);
    int64_t offset = 0;
    for (ZeXMLElement* item : items)
    {
        const ZeString path = item->GetRequiredAttribute("path").ToString();
        ze::detail::CheckNameInsideFolder(path, baseFolder);
        ZeFileStream file(ZeFile::CombinePath(baseFolder, path), ZeFileStream::kRead);
        ZeMemoryStream content;
        ZeStream::CopyAll(file, content);
        file.Close();
        content.Seek(0, ZeSeekOrigin::Begin);
        ZeMemoryStream stored;
        if (flags & kCompressedEntries)
            Deflate(content, stored);
        else
            ZeStream::CopyAll(content, stored);
        item->SetAttribute("filestart", ZeVariant(offset));
        item->SetAttribute("filesize", ZeVariant(content.GetSize()));
        if (stored.GetSize() > 0)
            target.Write(stored.GetData(), stored.GetSize());
        offset += stored.GetSize();
    }

    ZeMemoryStream tree;
    index.SaveToStream(tree, true);
    ZeMD5Stream md5;
    if (tree.GetSize() > 0)
        md5.Write(tree.GetData(), tree.GetSize());
    md5.Finish();
    ZeMemoryStream stored;
    tree.Seek(0, ZeSeekOrigin::Begin);
    if (flags & kCompressedIndex)
        Deflate(tree, stored);
    else
        ZeStream::CopyAll(tree, stored);
    if (static_cast<uint64_t>(stored.GetSize()) > kMaxIndexSize)
        ze::detail::ThrowInvalidContent("The index of the resource library is too large.");
    target.Write(stored.GetData(), stored.GetSize());
    md5.WriteDigest(target);
    uint8_t trailer[12];
    ze::detail::WriteLE64(trailer, static_cast<uint64_t>(stored.GetSize()));
    ze::detail::WriteLE32(trailer + 8, flags);
    target.Write(trailer, sizeof trailer);
}
