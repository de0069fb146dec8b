// Internals of ZeFile shared with its tests.
#pragma once

#include "core/ZeString.h"

namespace ze::detail
{
/// Forgets the cached special folders so that the next GetSpecialPath asks the system again
/// (tests that point HOME or XDG_DATA_HOME elsewhere). Not for use while other threads ask.
void ResetSpecialPathCache() noexcept;

/// ZeFile::GetSoftwareInstallationPath with its inputs from the system given: the product's
/// uninstall text (empty when it has no entry) and the program folder. Tests point both at
/// temporary folders.
ZeString FindSoftwareInstallation(const ZeString& keyName, const ZeString& uninstallString,
                                  const ZeString& programRoot);
} // namespace ze::detail
