// The companion program's launch from the plug-in's windows.
#include "plugin/editors/window/ZeCompanionLaunch.h"

#include "core/ZeException.h"
#include "dialogs/ZeMessageDialog.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControlHelp.h"
#include "plugin/products/ZeCompanionProgram.h"

void ZeWriteAddonRequest(ZeControl* owner, const ZeString& list)
{
    try
    {
        ZeWriteAddonRequestFile(list);
    }
    catch (const ZeException& e)
    {
        ShowErrorBox(owner, ZeContentPtr(e.GetMessage(), 24), ZeString());
    }
}

int32_t ZeRunCompanionProgram(ZeControl* owner, const ZeString& request)
{
    if (!request.IsEmpty())
        ZeWriteAddonRequest(owner, request);
    try
    {
        switch (ZeStartCompanionProgram())
        {
        case ZeCompanionStart::Started: return 1;
        case ZeCompanionStart::DownloadsPage: return 0;
        case ZeCompanionStart::AlreadyRunning: break;
        }
        ZeString message = ZeString::FromUTF8("Another instance of ZeTrovalin is already running!");
        if (!request.IsEmpty())
            message.Append(ZeString::FromUTF8("Requested addons are queued and will be installed automatically."));
        ShowInformationBox(owner, ZeContentPtr(message, 24), ZeString());
    }
    catch (const ZeException& e)
    {
        ShowErrorBox(owner, ZeContentPtr(e.GetMessage(), 24), ZeString());
    }
    return 0;
}
