// ZeDriveInfo: the kind, volume name, file system and room of the drive that holds a path.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

/// What kind of medium a drive is.
enum class ZeDriveKind : int32_t
{
    Fixed = 0,
    Removable = 1,
    Remote = 2,
    CDROM = 3,
    RAMDisk = 4,
    Unknown = 5,
};

/// A description of the drive (the mounted file system) that holds a path, read once by the
/// constructor. Fields the system cannot tell stay empty or 0; the kind stays Unknown for an empty
/// or missing path. A value; any thread; never throws (except std::bad_alloc).
class ZeDriveInfo
{
public:
    explicit ZeDriveInfo(const ZeString& path);

    /// The path the caller passed.
    ZeString path;
    /// The volume's label where the system lists one.
    ZeString volumeName;
    /// The file system's type name, such as "ext4".
    ZeString fileSystemName;
    ZeDriveKind kind = ZeDriveKind::Unknown;
    int64_t totalBytes = 0;
    /// Bytes available to the calling user.
    int64_t freeBytes = 0;
};
