// ZeFile: where the framework's products are installed: the common installations list and the search
// for a product's installation folder.
#include "core/files/ZeFile.h"

#include "core/ZeException.h"
#include "core/files/ZeFile_Internal.h"

namespace
{
// The folder that the framework's products are installed under, inside the program folder, and the
// firm's name as it leads the names of uninstall entries.
constexpr char kFirmFolder[] = "KorvantaProduction";
constexpr char kFirmPrefix[] = "KorvantaProduction ";

// The text of the product's uninstall entry ("UninstallString"). Installers on this system write no
// registry: it is always empty, so there is never an entry to read and the text stays empty.
ZeString ReadUninstallString(const ZeString& /*keyName*/)
{
    return ZeString();
}
} // namespace

ZeString ZeFile::GetInstallationsListPath()
{
    return CombinePath(GetSpecialPath(ZeSpecialPath::CommonData), "ZeInstallations.dat");
}

bool ZeFile::IsInstallationFolder(const ZeString& folder)
{
    return Exists(CombinePath(folder, "setup.state"), true);
}

ZeString ZeFile::GetSoftwareInstallationPath(const ZeString& keyName)
{
    return ze::detail::FindSoftwareInstallation(keyName, ReadUninstallString(keyName),
                                                GetSpecialPath(ZeSpecialPath::ProgramRoot));
}

ZeString ze::detail::FindSoftwareInstallation(const ZeString& keyName, const ZeString& uninstallString,
                                              const ZeString& programRoot)
{
    // The uninstaller lies in the installation folder. Without an entry there is no candidate: an
    // empty one would name "setup.state" in whatever the working folder happens to be.
    if (!uninstallString.IsEmpty())
    {
        const ZeString candidate = ZeFile::GetDirectory(ZeFile::GetFullPath(uninstallString));
        if (!candidate.IsEmpty() && ZeFile::IsInstallationFolder(candidate))
            return candidate;
    }

    ZeString candidate = ZeFile::CombinePath(ZeFile::CombinePath(programRoot, kFirmFolder), keyName);
    if (ZeFile::IsInstallationFolder(candidate))
        return candidate;

    // An entry named after the firm and the product ("KorvantaProduction Foo") leads to the product's
    // own folder under the firm's ("KorvantaProduction/Foo").
    candidate.ReplaceAll(ZeString(kFirmPrefix), ZeString(), false);
    if (ZeFile::IsInstallationFolder(candidate))
        return candidate;

    throw ZeException("", "Software installation has not been found. Please use the newest installer.");
}
