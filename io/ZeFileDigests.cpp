// File digests: the MD5 text of a file and the checksum file of its 1 MiB chunks.
#include "io/ZeFileDigests.h"

#include "core/containers/ZeArray.h"
#include "io/ZeFileStream.h"
#include "io/ZeHashStream.h"

#include <string>

namespace
{
struct AlignedBuffer
{
    explicit AlignedBuffer(size_t bytes)
        : data(static_cast<uint8_t*>(ze::detail::AlignedAllocate(bytes)))
    {
    }
    ~AlignedBuffer() { ze::detail::AlignedFree(data); }
    AlignedBuffer(const AlignedBuffer&) = delete;
    AlignedBuffer& operator=(const AlignedBuffer&) = delete;
    uint8_t* data;
};

// Reads the file once, feeding the whole-file digest and, with chunks, one digest per 1 MiB piece.
ZeString DigestFile(ZeFileStream& file, std::string* chunks, const std::function<void(int64_t)>* pieceRead = nullptr)
{
    AlignedBuffer buffer(static_cast<size_t>(ZeDownloadChunkSize));
    ZeMD5Stream whole;
    for (;;)
    {
        // A piece is a full chunk unless the file ends: a short read from the disk is continued.
        int64_t got = 0;
        while (got < ZeDownloadChunkSize)
        {
            const int64_t n = file.Read(buffer.data + got, ZeDownloadChunkSize - got);
            if (n <= 0)
                break;
            got += n;
        }
        if (got == 0)
            break;
        whole.Write(buffer.data, got);
        if (chunks)
        {
            ZeMD5Stream chunk;
            chunk.Write(buffer.data, got);
            chunk.Finish();
            chunks->append(GetDigestText(chunk).ToUTF8());
            chunks->append("\r\n");
        }
        if (got < ZeDownloadChunkSize)
            break;
        if (pieceRead != nullptr && *pieceRead)
            (*pieceRead)(got);
    }
    whole.Finish();
    return GetDigestText(whole);
}
} // namespace

ZeString ComputeFileMD5(const ZeString& path)
{
    ZeFileStream file(path, ZeFileStream::kRead);
    return DigestFile(file, nullptr);
}

ZeString ComputeFileMD5(const ZeString& path, const std::function<void(int64_t)>& pieceRead)
{
    ZeFileStream file(path, ZeFileStream::kRead);
    return DigestFile(file, nullptr, &pieceRead);
}

ZeString CreateMD5File(const ZeString& path)
{
    ZeFileStream file(path, ZeFileStream::kRead);
    std::string chunks;
    const ZeString digest = DigestFile(file, &chunks);
    const int64_t size = file.GetSize();
    file.Close();

    std::string text = digest.ToUTF8();
    text.append("\r\n");
    text.append(std::to_string(size));
    text.append("\r\n\r\n");
    text.append(chunks);

    ZeString checksumPath = path;
    checksumPath.Append(ZeString(".md5"));
    ZeFileStream checksum(checksumPath, ZeFileStream::kWrite | ZeFileStream::kCreate);
    checksum.Write(text.data(), static_cast<int64_t>(text.size()));
    checksum.Close();
    return digest;
}
