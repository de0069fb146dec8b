// ZeWindowStateFile: state file names that stay inside their folder, and their storage.
#include "gui/windowing/ZeWindowStateFile.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/text/ZeString.h"
#include "io/xml/ZeXMLElement.h"

ZeString ZeWindowStateFile::GetFileName(const ZeString& windowId)
{
    bool valid = !windowId.IsEmpty() && !(windowId == ".") && !(windowId == "..");
    for (int32_t i = 0; valid && i < windowId.Length(); ++i)
    {
        const char16_t c = windowId[i];
        valid = c >= 0x20 && c != u'/' && c != u'\\' && c != 0x7F;
    }
    if (!valid)
        throw ZeException(ZeString(), ZeString::Borrow("Invalid window id for a state file."),
                          ZeErrorCode::InvalidContent);
    ZeString name = ZeString::Borrow("Window_");
    name.Append(windowId);
    name.AppendAscii(".winstate", 9);
    return name;
}

ZeString ZeWindowStateFile::GetPath(const ZeString& folder, const ZeString& windowId)
{
    return ZeFile::CombinePath(folder, GetFileName(windowId));
}

bool ZeWindowStateFile::Save(const ZeString& path, ZeXMLElement& state) noexcept
{
    try
    {
        state.SetName(ZeString::Borrow("ControlState"));
        state.SaveToFile(path, true);
        return false;
    }
    catch (...)
    {
        return true;
    }
}

bool ZeWindowStateFile::Load(const ZeString& path, ZeXMLElement& state) noexcept
{
    try
    {
        if (!ZeFile::Exists(path, false))
            return false;
        state.LoadFromFile(path);
        return true;
    }
    catch (...)
    {
        return false;
    }
}
