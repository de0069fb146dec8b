// The companion installer and download manager: its setting, the add-on request file, its
// single-instance start and the add-on requirement questions.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>
#include <vector>

class ZeXMLElement;

/// The companion program's executable (empty by default: there is none, and its requests open the
/// maker's downloads page instead). Process-wide; set at start-up or from the settings, GUI thread.
void ZeSetCompanionProgramPath(const ZeString& path);
ZeString ZeGetCompanionProgramPath();

/// "AddonsInstall.xml" in the "Downloader" folder of the per-user data folder.
ZeString ZeGetAddonRequestPath();
/// The lock file that marks the companion program as running, in the user's runtime folder.
ZeString ZeGetCompanionLockPath();

/// Writes the request file: root "Addon_requirements" with "Requirements" = list without any
/// character of code 32 or less, replacing an old file only once the new one is complete. Throws
/// the file failures.
void ZeWriteAddonRequestFile(const ZeString& list);

/// How a start of the companion program went.
enum class ZeCompanionStart
{
    Started,
    AlreadyRunning,
    /// No program is set: the maker's downloads page was opened instead.
    DownloadsPage,
};

/// Starts the companion program once: with an argument vector (the program alone), detached,
/// holding its lock file, unless the lock is held already. Without a program setting the downloads
/// page opens in the browser. Throws "Could not execute file \"{0}\"." when the start fails.
ZeCompanionStart ZeStartCompanionProgram();

/// The companion's product list: "PRODUCTSX.xml" in the "Downloader" folder of the per-user data
/// folder, beside the request file; false (list untouched) when it is missing or cannot be read.
bool ZeLoadCompanionProductList(ZeXMLElement& list);

/// What the requirement check after a device load decided.
struct ZeAddonRequirementDecision
{
    bool ask = false;
    /// The add-ons to request (spaces removed).
    ZeString addons;
    /// The device's display name (its file name without extension).
    ZeString device;
};

/// The requirement check of a device whose resources are missing: the device's own requirements
/// (else its name), spaces removed, are asked for when the product list knows them or the device
/// named them; a device that only names itself is asked for as "ZeQuillonEssentials" when the first
/// missing path holds that name. Throws "Could not find required attribute (name)." for a list
/// "item" without "name".
ZeAddonRequirementDecision ZeDecideAddonRequirements(const ZeString& deviceName, const ZeString& requirements,
                                                     const std::vector<ZeString>& missing, ZeXMLElement* productList);
/// The question text of the requirement check.
ZeString ZeAddonRequirementQuestion(const ZeAddonRequirementDecision& decision, const ZeString& identifier);
/// The add-ons of the missing-samples notice: "ZeQuillonEssentials", "ZeKestrinEssentials" or both,
/// comma-joined in that order.
ZeString ZeEssentialAddons(bool quillon, bool kestrin);
/// The question text of the missing-samples notice.
ZeString ZeMissingSamplesQuestion(const ZeString& identifier);
