// Appended packages: finding the trailer behind a host file's bytes, and writing it.
#include "io/resources/ZeAppendedPackageStream.h"

#include "core/module/ZeModule.h"
#include "core/module/ZeModuleRegistry.h"
#include "io/resources/ZeResourceLibrary_Internal.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace
{
// The trailer is the marker followed by the package length, eight bytes each, so the length starts
// kMarkerSize bytes after the marker does.
constexpr int64_t kMarkerSize = 8;
constexpr int64_t kTrailerSize = 16;
} // namespace

ZeAppendedPackageStream::ZeAppendedPackageStream()
{
    if (ZeModule* module = ZeModuleFind(ZeString()))
        if (!module->GetExecutablePath().IsEmpty())
            Open(module->GetExecutablePath());
}

ZeAppendedPackageStream::~ZeAppendedPackageStream()
{
    // m_file is destroyed after this body but before the ZeSizeStream base, so the window lets go
    // of it here while it still exists.
    Release();
}

void ZeAppendedPackageStream::Open(const ZeString& path)
{
    // The window goes first because it reads through m_file. If no package is found below, it
    // stays released even when an earlier Open had bound it.
    Release();
    m_file.Close();
    m_file.Open(path, ZeFileStream::kRead);
    const int64_t end = m_file.GetSize();

    int64_t markerAt = -1;
    uint64_t length = 0;
    uint8_t bytes[kMarkerSize];
    if (end >= kTrailerSize)
    {
        // With a file of 1000 bytes the marker is expected at 984 and the length at 992.
        m_file.Seek(end - kTrailerSize, ZeSeekOrigin::Begin);
        m_file.ReadExactly(bytes, kMarkerSize);
        if (ze::detail::ReadLE64(bytes) == kMarker)
        {
            m_file.ReadExactly(bytes, kMarkerSize);
            length = ze::detail::ReadLE64(bytes);
            markerAt = end - kTrailerSize;
        }
    }
    if (markerAt < 0)
    {
        // Bytes appended after the trailer hide it from the first look: search the last megabyte
        // (the whole file when it is shorter) backwards for the last marker.
        const int64_t from = std::max<int64_t>(0, end - kSearchSize);
        m_file.Seek(from, ZeSeekOrigin::Begin);
        const auto buffer = std::make_unique<uint8_t[]>(static_cast<size_t>(end - from));
        const int64_t count = m_file.Read(buffer.get(), end - from);
        // The first offset is the last one where a whole trailer fits, so the length read below
        // stays within the bytes read. With fewer than 16 bytes the offset starts negative and the
        // loop never runs.
        for (int64_t offset = count - kTrailerSize; offset >= 0; --offset)
        {
            if (ze::detail::ReadLE64(buffer.get() + offset) == kMarker)
            {
                markerAt = from + offset;
                length = ze::detail::ReadLE64(buffer.get() + offset + kMarkerSize);
                break;
            }
        }
    }
    // The length comes from the file: a package cannot begin before the file does.
    if (markerAt < 0 || length > static_cast<uint64_t>(markerAt))
        return;
    // A marker at 984 with length 200 puts the package at 784 to 983. Length 0 also passes the
    // check and gives an empty window.
    m_file.Seek(markerAt - static_cast<int64_t>(length), ZeSeekOrigin::Begin);
    Attach(&m_file, static_cast<int64_t>(length), true, false);
}

void ZeAppendedPackageStream::Write(const void* data, int64_t count)
{
    // Goes past ZeSizeStream's version straight to the one in ZeStream.
    ZeStream::Write(data, count);
}

// ---------------------------------------------------------------------------------------------
// Writer

void ZeAppendedPackageWriter::Open(const ZeString& path)
{
    OpenAppend(path);
    // Taken after opening, so bytes already in the file, including an earlier package and its
    // trailer, count as host bytes.
    m_start = GetSize();
}

void ZeAppendedPackageWriter::Close()
{
    if (IsOpen())
    {
        const int64_t end = GetSize();
        if (end > m_start)
        {
            uint8_t trailer[kTrailerSize];
            ze::detail::WriteLE64(trailer, ZeAppendedPackageStream::kMarker);
            ze::detail::WriteLE64(trailer + kMarkerSize, static_cast<uint64_t>(end - m_start));
            // The caller may have moved the position, and the trailer must directly follow the
            // package. With m_start 1000 and end 1200 it stores length 200 and the file grows to
            // 1216 bytes.
            Seek(0, ZeSeekOrigin::End);
            ZeFileStream::Write(trailer, kTrailerSize);
        }
    }
    ZeFileStream::Close();
}
