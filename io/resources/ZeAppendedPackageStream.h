// ZeAppendedPackageStream and ZeAppendedPackageWriter: a package carried behind the end of another file.
#pragma once

#include "io/ZeFileStream.h"
#include "io/ZeSizeStream.h"

#include <cstdint>

/// Reads a package appended to a file: the host file's bytes, the package (N bytes), the marker
/// "XFSZXFSZ" and N as a 64-bit little-endian number; anything may follow (a signature added
/// later). The stream is a read-only window of exactly the package's bytes, offset 0 being its
/// first byte, over the host file that it keeps open.
///
/// Without a package (no marker in the file's last megabyte, or a marker whose length does not
/// fit before it) the window stays unbound: IsOpen is false and reads give nothing. Thread: one
/// thread at a time. Throws the file stream's errors for a file that cannot be opened or read, and
/// the stream read error when the length behind a final marker is cut off.
class ZeAppendedPackageStream : public ZeSizeStream
{
public:
    /// The marker, "XFSZXFSZ" read as a 64-bit little-endian number.
    static constexpr uint64_t kMarker = 0x5A5346585A534658ULL;
    /// How far back from the end of the file the marker is looked for.
    static constexpr int64_t kSearchSize = 0x100000;

    /// Opens the executable of the module registered under the empty name; unbound without one.
    ZeAppendedPackageStream();
    ZeAppendedPackageStream(const ZeAppendedPackageStream&) = delete;
    ZeAppendedPackageStream& operator=(const ZeAppendedPackageStream&) = delete;
    ~ZeAppendedPackageStream() override;

    /// Finds the package of the file at path and binds the window to it.
    void Open(const ZeString& path);
    /// Refused: the package is read-only (code 1).
    void Write(const void* data, int64_t count) override;

private:
    ZeFileStream m_file;
};

/// Appends a package to a file: Open, write the package through the stream, Close. Close adds the
/// marker and the number of bytes written; nothing is added when nothing was written. Destroying
/// a writer that was not closed keeps what was written, without a trailer.
/// Thread: one thread at a time. Throws the file stream's errors.
class ZeAppendedPackageWriter : public ZeFileStream
{
public:
    ZeAppendedPackageWriter() = default;

    /// Opens the host file for appending (created when missing); its size is the package start.
    void Open(const ZeString& path);
    /// Writes the trailer when bytes were written since Open, then closes the file.
    void Close() override;

private:
    int64_t m_start = 0;
};
