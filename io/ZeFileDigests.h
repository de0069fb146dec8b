// File digests: the MD5 text of a file and the checksum file of its 1 MiB chunks.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>
#include <functional>

/// The chunk length of checksum files and of verified downloads: 1 MiB.
constexpr int64_t ZeDownloadChunkSize = 1048576;

/// The MD5 of the file as 32 upper-case hexadecimal characters. Reads the file once in 1 MiB
/// pieces. Throws the ZeFileStream failures (257 when it cannot be opened, 256 on read errors).
ZeString ComputeFileMD5(const ZeString& path);
/// The same, telling pieceRead the length of every full 1 MiB piece once it is digested (for a
/// progress display); the last, shorter piece is not told.
ZeString ComputeFileMD5(const ZeString& path, const std::function<void(int64_t)>& pieceRead);

/// ComputeFileMD5, and writes the checksum file path + ".md5" beside it (8-bit text, lines ended
/// by CR LF): the MD5, the size in bytes, an empty line, then the MD5 of every 1 MiB chunk in file
/// order (the last one shorter; none for an empty file). An old checksum file is replaced only once
/// the new one is complete. Returns the file's MD5 text. Throws the ZeFileStream failures.
ZeString CreateMD5File(const ZeString& path);
