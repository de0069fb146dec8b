// The file wrappers shared by the image codecs: read-only loading and replace-only-when-complete saving.
#pragma once

#include "core/ZeStream.h"
#include "core/ZeString.h"
#include "io/ZeFileStream.h"

namespace ze::detail
{

/// Opens path read-only, runs decode on it and closes it (also when decode throws).
template <class Decode> void LoadImageFile(const ZeString& path, Decode&& decode)
{
    ZeFileStream file(path, ZeFileStream::kRead);
    decode(static_cast<ZeStream&>(file));
    file.Close();
}

/// Creates path anew and runs encode on it. The bytes go to a temporary file that replaces path
/// only when encode has finished; when encode throws, the temporary file is removed and path is
/// left as it was (or absent), so a failed save never leaves a half-written image behind.
template <class Encode> void SaveImageFile(const ZeString& path, Encode&& encode)
{
    ZeFileStream file(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
    try
    {
        encode(static_cast<ZeStream&>(file));
    }
    catch (...)
    {
        file.Abandon();
        throw;
    }
    file.Close();
}

} // namespace ze::detail
