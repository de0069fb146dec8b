// ZeGUIDataInstaller: puts the packed starter data of the custom GUI designer into the templates folder.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

/// The build packs the custom GUI designer's starter data, the six template collections with their
/// images and the stock images (folder "Images"), into "Data/GUI.zerf" beside the program; each
/// resource's id is its path inside the templates folder (ZeTemplateCollection::GetTemplatesFolder).
/// The installer writes every packed file that the folder lacks. It never replaces or deletes a file
/// that is there, so the user's own collections, images and edits stay, and a user may add files of
/// their own beside the packed ones.
///
/// The whole package is read and checked before the first file is written: a package that is no
/// regular file or is larger than kMaxPackageBytes, a damaged one, one whose ids leave the folder
/// (by their text, or through a link already in the folder), or one whose files inflate past
/// kMaxFileBytes each or kMaxTotalBytes together raises "Invalid file contents. ..." (or the
/// resource library's errors) and writes nothing. Each file goes to a temporary sibling that is
/// renamed to its name only when complete and only when no file of that name has appeared meanwhile.
///
/// GUI thread; static state without a lock.
class ZeGUIDataInstaller
{
public:
    ZeGUIDataInstaller() = delete;

    /// The largest package read, and what its files may inflate to, one and all together: the
    /// starter data stays far below them.
    static constexpr int64_t kMaxPackageBytes = int64_t{256} << 20;
    static constexpr int64_t kMaxFileBytes = int64_t{64} << 20;
    static constexpr int64_t kMaxTotalBytes = int64_t{256} << 20;

    /// Once per process (later calls return at once): installs from GetPackagePath into the
    /// templates folder. A program without a package installs nothing. Throws Install's errors.
    static void EnsureInstalled();
    /// Installs every file of the package that the folder lacks; returns the number written.
    static int32_t Install(const ZeString& packagePath, const ZeString& folder);
    /// "Data/GUI.zerf" in the running program's folder, or the override.
    static ZeString GetPackagePath();
    /// Replaces the package path (empty: back to the program's) and lets EnsureInstalled run again.
    static void SetPackagePathOverride(const ZeString& path);
};
