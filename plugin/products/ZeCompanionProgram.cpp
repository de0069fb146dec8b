// The companion program: its request file, its single-instance start and the add-on questions.
#include "plugin/products/ZeCompanionProgram.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/text/format/ZeFormatter.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeInstanceLock.h"
#include "plugin/settings/ZePluginOnline.h"

#include <mutex>
#include <string>

namespace
{
// Finds, starts and feeds the companion program, and decides when a user should be asked to fetch
// missing add-ons. The program path is shared by the process and guarded by a lock; an empty path
// sends a start to the downloads page instead. The request file and the product list share one
// folder, derived from a single path function. ZeDecideAddonRequirements turns a device and its
// missing files into a decision, which ZeAddonRequirementQuestion then puts into words.
std::mutex s_companionLock;
// Read and written under s_companionLock through the two functions below; empty means that no
// program is set.
ZeString s_companionProgram;

ZeString Text(const char* utf8)
{
    return ZeString::FromUTF8(utf8);
}

/// The text without any character of code 32 or less.
ZeString WithoutBlanks(const ZeString& text)
{
    // Commas are above code 32 and stay, so "Pack A, Pack B" becomes "PackA,PackB" and remains a
    // list.
    ZeString result;
    for (int32_t i = 0; i < text.Length(); ++i)
        if (text[i] > u' ')
            result.AppendChar(text[i]);
    return result;
}

} // namespace

void ZeSetCompanionProgramPath(const ZeString& path)
{
    const std::lock_guard<std::mutex> guard(s_companionLock);
    s_companionProgram = path;
}

ZeString ZeGetCompanionProgramPath()
{
    // The copy to return is made while the lock is still held, so a caller never sees a path that
    // is half replaced.
    const std::lock_guard<std::mutex> guard(s_companionLock);
    return s_companionProgram;
}

// ZeLoadCompanionProductList takes its folder from this path, so moving the request file moves the
// place where the product list is looked for.
ZeString ZeGetAddonRequestPath()
{
    return ZeFile::CombinePath(ZeFile::CombinePath(ZeFile::GetSpecialPath(ZeSpecialPath::UserData), Text("Downloader")),
                               Text("AddonsInstall.xml"));
}

ZeString ZeGetCompanionLockPath()
{
    return ZeFile::CombinePath(ZeString::FromUTF8(ZeInstanceLock::RuntimeFolder()),
                               Text("KorvantaProductionZeTrovalinMutexForSingleInstancePC.lock"));
}

void ZeWriteAddonRequestFile(const ZeString& list)
{
    ZeXMLElement root(Text("Addon_requirements"));
    root.SetAttribute(ZeHashedString("Requirements"), WithoutBlanks(list));
    const ZeString path = ZeGetAddonRequestPath();
    // The folder may not exist yet, and the save below needs it.
    ZeFile::CreatePath(ZeFile::GetDirectory(path));
    // Replaced in one step once the new file is complete: a running companion never reads half a
    // request, and a failed write keeps the old one.
    root.SaveXMLToFile(path, false);
}

ZeCompanionStart ZeStartCompanionProgram()
{
    // Taken once, so the test, the start and the error text refer to the same path even if the
    // setting changes meanwhile.
    const ZeString program = ZeGetCompanionProgramPath();
    if (program.IsEmpty())
    {
        ZeOpenPluginWebLink(ZeFormatter(Text("{0}/downloads")).AddString(ZeGetPluginOnlineSettings().webAddress));
        return ZeCompanionStart::DownloadsPage;
    }
    switch (ZeInstanceLock::StartHolding(ZeGetCompanionLockPath().ToUTF8(), {program.ToUTF8()}))
    {
    case ZeInstanceLock::Start::Started: return ZeCompanionStart::Started;
    case ZeInstanceLock::Start::AlreadyRunning: return ZeCompanionStart::AlreadyRunning;
    // Leaves the switch for the throw below; the other two outcomes return directly.
    case ZeInstanceLock::Start::Failed: break;
    }
    throw ZeException("", ZeFormatter(Text("Could not execute file \"{0}\".")).AddString(program));
}

bool ZeLoadCompanionProductList(ZeXMLElement& list)
{
    // The companion keeps its product list where it reads the requests, wherever it is installed.
    const ZeString path = ZeFile::CombinePath(ZeFile::GetDirectory(ZeGetAddonRequestPath()), Text("PRODUCTSX.xml"));
    try
    {
        // Loaded into a separate element first, so a file that fails halfway leaves the caller's
        // list as it was.
        ZeXMLElement loaded;
        loaded.LoadFromFile(path);
        list.Assign(loaded);
        return true;
    }
    catch (const ZeException&)
    {
        return false;
    }
}

ZeAddonRequirementDecision ZeDecideAddonRequirements(const ZeString& deviceName, const ZeString& requirements,
                                                     const std::vector<ZeString>& missing, ZeXMLElement* productList)
{
    ZeAddonRequirementDecision decision;
    decision.device = ZeFile::GetFileNameWithoutExtension(deviceName);
    // Noted before the text is replaced or compacted, because a device that states its
    // requirements is asked about even when the product list does not know them.
    const bool named = !requirements.IsEmpty();
    ZeString addons = named ? requirements : decision.device;
    // Neither requirements nor a device name: the decision keeps its default, which is not to ask.
    if (addons.IsEmpty())
        return decision;
    // Removes the space character alone; other blanks go later, when the request file is written.
    // "My Pack" is compared and requested as "MyPack".
    ZeString compact;
    for (int32_t i = 0; i < addons.Length(); ++i)
        if (addons[i] != u' ')
            compact.AppendChar(addons[i]);
    addons = compact;

    bool found = false;
    // Without a product list nothing counts as found, and the decision rests on the stated
    // requirements or the essentials name. The walk ends at the first match.
    if (productList)
        for (ZeXMLElement* item = productList->GetFirstSubItem(); item && !found; item = item->GetNext())
        {
            if (item->GetName() != Text("item"))
                continue;
            const ZeString name = item->GetRequiredAttribute(ZeHashedString("name")).ToString();
            // The whole text is compared, so a requirement of "A,B" matches an item of exactly
            // that name, not the items "A" and "B".
            found = name.EqualsNoCase(addons) ||
                    item->GetAttributeString(ZeHashedString("name2"), ZeString()).EqualsNoCase(addons);
        }
    const ZeString essentials = Text("ZeQuillonEssentials");
    if (found || named)
        decision.ask = true;
    else
    {
        // Looks at the first missing path alone. A device "Foo" missing
        // "ZeQuillonEssentials/a.wav" turns into a request for the essentials; with another first
        // path it stays "Foo" and no question follows.
        if (!missing.empty() && missing.front().FindNoCase(essentials) >= 0)
            addons = essentials;
        decision.ask = addons.EqualsNoCase(essentials);
    }
    // Filled in even when ask is false, so callers must test ask and not whether this text is
    // empty.
    decision.addons = addons;
    return decision;
}

ZeString ZeAddonRequirementQuestion(const ZeAddonRequirementDecision& decision, const ZeString& identifier)
{
    // The values are numbered in the order they are added, so the device is passed twice, as {0}
    // and {3}; moving an AddString call would change what the text says.
    return ZeFormatter(
               Text("<p singleline=1>The {0} device requires following addons : <b>{1}</b><p><p singleline=1>Do you "
                    "want to launch <cgreen>ZeTrovalin</cgreen> to download the missing samples?<p "
                    "singleline=1>Clicking Ignore will hide this dialog for this plugin instance.<p><p "
                    "singleline=1><i>Note: After installation, reload the {3} instrument in {2}.</i><p>"))
        .AddString(decision.device)
        .AddString(decision.addons)
        .AddString(identifier)
        .AddString(decision.device)
        .GetText();
}

ZeString ZeEssentialAddons(bool quillon, bool kestrin)
{
    ZeString addons = quillon ? Text("ZeQuillonEssentials") : ZeString();
    if (kestrin)
    {
        // The comma goes in just between two names: one flag gives a single name, no flag an empty
        // text.
        if (!addons.IsEmpty())
            addons.AppendChar(u',');
        addons.Append(Text("ZeKestrinEssentials"));
    }
    return addons;
}

ZeString ZeMissingSamplesQuestion(const ZeString& identifier)
{
    return ZeFormatter(Text("<p singleline=1><b>{0}</b> plugin has detected that essential addon(s) with samples are "
                            "missing.<p>This will open <cgreen>ZeTrovalin</cgreen> to install them.<p><p "
                            "singleline=1>Do you want to launch <cgreen>ZeTrovalin</cgreen> to download the missing "
                            "samples?<p><p singleline=1><i>Note: After installation, reload the {1} plugin in your "
                            "DAW.</i><p>"))
        .AddString(identifier)
        .AddString(identifier)
        .GetText();
}
