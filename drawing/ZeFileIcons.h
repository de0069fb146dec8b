// ZeFileIcons: the built-in 32 x 32 pictures of files and folders, drawn by the blend kernels, and the
// picture shown beside a path.
#pragma once

#include "core/ZeForward.h"

#include <cstdint>

class ZeBitmap;

/// The roles of the built-in file and folder pictures.
enum class ZeFileIconKind : int32_t
{
    ProfileFolder,
    DocumentsFolder,
    DownloadsFolder,
    DesktopFolder,
    Folder,
    AudioFile,
    ImageFile,
    TextFile,
    File,
};

/// The nine built-in pictures of files and folders, and the choice of a path's picture among them and
/// the folders' own pictures (GetFileIcon). The nine are authored as code: simple folder and page
/// shapes with an emblem, drawn with the kernels into transparent 32 x 32 bitmaps, so that the
/// program carries no picture data and building a picture cannot fail (beyond memory).
///
/// Get draws each picture once, on first use, and keeps it until the process ends: callers share
/// it and neither change nor delete it. GUI thread only (the cache takes no lock). Paint draws into
/// a bitmap of the caller's and may run on any thread.
struct ZeFileIcons
{
    ZeFileIcons() = delete;

    static constexpr int32_t kSize = 32;
    static constexpr int32_t kKindCount = 9;
    /// The factor the pictures are shown smaller by (they are drawn at twice their shown size).
    static constexpr uint8_t kResolution = 2;

    /// Makes bitmap the picture of the kind: 32 x 32, true colour, transparent around the shape,
    /// resolution factor 2. Throws std::bad_alloc when memory runs out.
    static void Paint(ZeFileIconKind kind, ZeBitmap& bitmap);
    /// The shared picture of the kind.
    static ZeBitmap* Get(ZeFileIconKind kind);
    /// The picture shown beside path in folder trees and file lists: a folder's ".directoryicon"
    /// (PNG) or the nearest one above it, the special folders' own pictures, the shared folder
    /// picture, or a file picture by the group of the extension. Every picture is made once and
    /// lives until the process ends; callers neither change nor delete it. GUI thread only (no
    /// lock). A ".directoryicon" that cannot be decoded throws the PNG reader's exception.
    static ZeBitmap* GetFileIcon(const ZeString& path);
};
