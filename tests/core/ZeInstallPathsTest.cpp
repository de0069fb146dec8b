// Tests of the installed-product paths of ZeFile: the installations list and the installation search.
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFile_Internal.h"
#include "tests/core/ZeFileTestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
class ZeInstallPathsTest : public ZeFileServicesTest
{
};

constexpr const char* kNotFound = "Software installation has not been found. Please use the newest installer.";

TEST_F(ZeInstallPathsTest, InstallationsListLiesInTheCommonDataFolder)
{
    ZeTestEnvironment dataHome("XDG_DATA_HOME", P("data").c_str());
    ze::detail::ResetSpecialPathCache();
    EXPECT_EQ(U(ZeFile::GetInstallationsListPath()), P("data/KorvantaProduction/Common/ZeInstallations.dat"));
    ze::detail::ResetSpecialPathCache();
}

TEST_F(ZeInstallPathsTest, InstallationFolderIsMarkedBySetupState)
{
    Write("product/setup.state", "");
    MakeFolder("other");
    Write("other/setup.state.bak", "");
    EXPECT_TRUE(ZeFile::IsInstallationFolder(ZP("product")));
    EXPECT_FALSE(ZeFile::IsInstallationFolder(ZP("other")));
    EXPECT_FALSE(ZeFile::IsInstallationFolder(ZP("missing")));
}

TEST_F(ZeInstallPathsTest, SearchTakesTheFirstInstallationFolderInOrder)
{
    // The program folder of the tests, with the firm's folder in it.
    Write("programs/KorvantaProduction/Vellumar/setup.state", "");
    Write("programs/KorvantaProduction/KorvantaProduction Tone/setup.state", "");
    Write("programs/KorvantaProduction/Tone/setup.state", "");
    Write("programs/KorvantaProduction/Mixer/setup.state", "");
    Write("elsewhere/Mixer/setup.state", "");
    Write("elsewhere/Mixer/uninstall", "");
    Write("unmarked/uninstall", "");
    struct Case
    {
        const char* name;
        const char* keyName;
        std::string uninstallString;
        std::string expected;
    };
    const Case cases[] = {
        {"uninstaller's folder", "Mixer", P("elsewhere/Mixer/uninstall"), P("elsewhere/Mixer")},
        {"uninstaller's folder unmarked", "Mixer", P("unmarked/uninstall"), P("programs/KorvantaProduction/Mixer")},
        {"no entry, key names the folder", "Vellumar", "", P("programs/KorvantaProduction/Vellumar")},
        {"folder with the firm's name wins", "KorvantaProduction Tone", "",
         P("programs/KorvantaProduction/KorvantaProduction Tone")},
        {"firm's name removed", "KorvantaProduction Vellumar", "", P("programs/KorvantaProduction/Vellumar")},
        {"firm's name in any ASCII case", "KORVANTAproduction Vellumar", "", P("programs/KorvantaProduction/Vellumar")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(U(ze::detail::FindSoftwareInstallation(Z(c.keyName), Z(c.uninstallString), ZP("programs"))),
                  c.expected);
    }
}

TEST_F(ZeInstallPathsTest, NothingFoundRaisesTheInstallerMessage)
{
    Write("programs/KorvantaProduction/Other/setup.state", "");
    // The firm's name is only removed with the blank after it.
    Write("programs/KorvantaProduction/Vellumar/setup.state", "");
    for (const char* key : {"Missing", "KorvantaProductionVellumar", ""})
    {
        SCOPED_TRACE(key);
        EXPECT_EQ(MessageOf([&] { ze::detail::FindSoftwareInstallation(Z(key), ZeString(), ZP("programs")); }),
                  kNotFound);
    }
    // Without an uninstall entry the working folder is never taken for the installation.
    Write("work/setup.state", "");
    const ZeString previous = ZeFile::GetCurrentDirectory();
    ZeFile::SetCurrentDirectory(ZP("work"));
    EXPECT_EQ(MessageOf([&] { ze::detail::FindSoftwareInstallation(Z("Missing"), ZeString(), ZP("programs")); }),
              kNotFound);
    ZeFile::SetCurrentDirectory(previous.IsEmpty() ? ZeString("/") : previous);
}

TEST_F(ZeInstallPathsTest, RegistryHasNoEntrySoTheProgramFolderIsSearched)
{
    // The registry is always empty here: a product that is installed nowhere is not found.
    EXPECT_EQ(MessageOf([] { ZeFile::GetSoftwareInstallationPath(Z("ZeInstallPathsTest No Such Product")); }),
              kNotFound);
}
} // namespace
