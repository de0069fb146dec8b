// Internals of ZeFile shared with its tests.
#pragma once

#include "core/text/ZeString.h"

namespace ze::detail
{
/// Forgets the cached special folders so that the next GetSpecialPath asks the system again
/// (tests that point HOME or XDG_DATA_HOME elsewhere). Not for use while other threads ask.
void ResetSpecialPathCache() noexcept;

/// Tells the user once per process (again after ResetSpecialPathCache) that a data folder could not
/// be made, with the path and the system's reason that the failure carries.
void ReportUnusableDataFolder(const class ZeException& failure);

/// ZeFile::GetSoftwareInstallationPath with its inputs from the system given: the product's
/// uninstall text (empty when it has no entry) and the program folder. Tests point both at
/// temporary folders.
ZeString FindSoftwareInstallation(const ZeString& keyName, const ZeString& uninstallString,
                                  const ZeString& programRoot);
} // namespace ze::detail
