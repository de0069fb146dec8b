// The export of a custom GUI project to its output device: the GUI definition beside the device
// file and the images in its hidden data folder, replaced only once every item has been written.
#include "customgui/items/ZeCustomGUI.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/text/format/ZeFormatter.h"
#include "customgui/model/ZeCustomGUIFont.h"
#include "customgui/model/ZeCustomGUIItem.h"
#include "dialogs/ZeMessageDialog.h"
#include "drawing/ZeContent.h"
#include "graphics/codecs/ZeZIMGSettings.h"
#include "gui/windowing/ZeWindows.h"
#include "io/ZeFileStream.h"
#include "io/ZeTextHelpers.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZeAudioPlugin.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
[[noreturn]] void ThrowExport(const char* message)
{
    throw ZeException(ZeString(), ZeString::FromLatin1(message), 0);
}

// A name taken from the project file must name a file of the device folder itself.
bool StaysInFolder(const ZeString& name)
{
    if (name.IsEmpty() || name[0] == u'/' || name == ZeString("..") || name == ZeString("."))
        return false;
    for (int32_t i = 0; i < name.Length(); ++i)
        if (name[i] == u'/' || name[i] == u'\\')
            return false;
    return true;
}

// The first sub-element "tab" whose "name" equals the tab name, appended when there is none.
ZeXMLElement& FindOrAddTab(ZeXMLElement& parent, const ZeString& tabName)
{
    static const ZeString kTab("tab");
    static const ZeHashedString kName("name");
    for (ZeXMLElement* sub = parent.GetFirstSubItem(); sub != nullptr; sub = sub->GetNext())
        if (sub->GetName().EqualsNoCase(kTab) && sub->GetAttributeString(kName, ZeString()).EqualsNoCase(tabName))
            return *sub;
    ZeXMLElement& tab = *parent.AddSubItem(kTab);
    tab.SetAttribute(kName, ZeVariant(tabName));
    return tab;
}

// The bottom row's pixel of median brightness (R + G + B), as the colour below a stretched GUI.
ZeColor TypicalBottomColor(const ZeBitmap& background)
{
    const int32_t width = background.GetWidth();
    if (width <= 0 || background.GetHeight() <= 0)
        return ZeColor();
    std::vector<ZeColor> row(static_cast<size_t>(width));
    for (int32_t x = 0; x < width; ++x)
        row[static_cast<size_t>(x)] = background.GetPixel(x, background.GetHeight() - 1);
    std::sort(row.begin(), row.end(), [](ZeColor a, ZeColor b) { return CompareColorBrightness(a, b) < 0; });
    return row[static_cast<size_t>(width / 2)];
}

// Removes a folder left behind by an earlier export that did not finish.
void DeleteIfPresent(const ZeString& folder)
{
    if (!folder.IsEmpty() && ZeFile::Exists(folder, false))
        ZeFile::DeleteDirectory(folder);
}
} // namespace

ZeString ZeCustomGUI::GetLoadedDeviceName(const ZeAudioPlugin& plugin)
{
    const ZeString device = plugin.GetDeviceTitle();
    return device.IsEmpty() ? ZeHTMLToTextCopy(plugin.GetName()) : device;
}

bool ZeCustomGUI::OutputNamesLoadedDevice(const ZeAudioPlugin& plugin, const ZeString& output)
{
    const ZeString device = GetLoadedDeviceName(plugin);
    if (device.EqualsNoCase(output))
        return true;
    // A loaded device is named by its file: the output names it through its own file or the GUI
    // definition beside it, whatever the extension.
    if (plugin.GetDeviceTitle().IsEmpty())
        return false;
    const ZeString folder = ZeFile::GetDirectory(output);
    const ZeString deviceFolder = ZeFile::GetDirectory(device);
    return folder.EqualsNoCase(deviceFolder) &&
           ZeFile::GetFileNameWithoutExtension(output).EqualsNoCase(ZeFile::GetFileNameWithoutExtension(device));
}

bool ZeCustomGUI::TakesDevicesFromItsOwnList(const ZeAudioPlugin* plugin) noexcept
{
    return plugin != nullptr && plugin->OffersDevices() && plugin->IsDeviceListMode();
}

void ZeCustomGUI::Export()
{
    if (settings.output.IsEmpty())
        ThrowExport("Output path has not been defined yet.");
    if (plugin != nullptr)
    {
        const ZeString deviceName = GetLoadedDeviceName(*plugin);
        if (!OutputNamesLoadedDevice(*plugin, settings.output))
        {
            const ZeString question =
                ZeFormatter(
                    ZeString("Output device \"{0}\" isn't the same as loaded device \"{1}\". The export may not "
                             "work correctly if the multiparameters are not properly defined.\n\nAre you sure "
                             "you want to continue?"))
                    .AddString(settings.output)
                    .AddString(deviceName)
                    .GetText();
            if (!AskQuestion(dialogOwner, ZeContentPtr(question, 24), false, ZeString()))
                return;
        }
    }
    ZeWaitCursorGuard waitCursor;
    const ZeString devicePath = ZeFile::CombinePath(deviceFolder, settings.output);
    // A plug-in that lists its devices from its own "Devices" folder may get the GUI of a device
    // that is not there yet.
    if (!StaysInFolder(settings.output) ||
        (!TakesDevicesFromItsOwnList(plugin) && !ZeFile::FileExists(devicePath, true)))
        ThrowExport("The output device doesn't exist.");

    const ZeString definitionPath = ZeFile::ChangeExtension(devicePath, ZeString("xml"));
    const ZeString deviceBase = ZeFile::GetFileNameWithoutExtension(definitionPath);
    ZeString dataFolderName(".");
    dataFolderName.Append(deviceBase);
    const ZeString folder = ZeFile::GetDirectory(definitionPath);
    const ZeString dataFolder = ZeFile::CombinePath(folder, dataFolderName);
    // Everything is written into a working copy of the data folder beside it; the device's own
    // folder and definition change only once every item has been written.
    ZeString workFolder = dataFolder;
    workFolder.Append(ZeString(".export"));
    ZeString oldFolder = dataFolder;
    oldFolder.Append(ZeString(".old"));
    DeleteIfPresent(workFolder);
    if (ZeFile::DirectoryExists(dataFolder, false))
        ZeFile::Copy(dataFolder, workFolder);
    else
        ZeFile::CreatePath(workFolder);

    ZeXMLElement root;
    try
    {
        root.LoadFromFile(definitionPath);
    }
    catch (const ZeException&)
    {
        // A missing or damaged definition starts afresh.
        root.RemoveAllSubItems();
    }
    root.SetName(ZeString("device"));

    ZeXMLElement* targetElement = nullptr;
    if (settings.tabName.EqualsNoCase(ZeString("PLUGIN")))
        targetElement = &FindOrAddTab(root, settings.tabName);
    else
    {
        ZeXMLElement& gui = *root.FindOrAddSubItem(ZeString("GUI"));
        gui.SetAttribute(ZeHashedString("datafolder"), ZeVariant(dataFolderName));
        gui.SetAttribute(ZeHashedString("cache"), ZeVariant(int8_t{0}));
        targetElement = settings.tabName.IsEmpty() ? &gui : &FindOrAddTab(gui, settings.tabName);
    }
    ZeXMLElement& target = *targetElement;
    ZeString backgroundName = settings.prefix;
    backgroundName.Append(deviceBase);
    if (!settings.tabName.IsEmpty())
    {
        backgroundName.Append(ZeString("_"));
        backgroundName.Append(settings.tabName);
    }
    target.RemoveAllSubItems();
    target.SetAttribute(ZeHashedString("Background"), ZeVariant(backgroundName));
    target.SetAttribute(ZeHashedString("BottomStretch"), ZeVariant(settings.bottomStretchSize));
    target.SetAttribute(ZeHashedString("DisabledAlpha"),
                        ZeVariant(static_cast<int32_t>(std::nearbyint(settings.disabledAlpha * 255.0))));
    target.SetAttribute(ZeHashedString("AllowEnlarging"),
                        ZeVariant(int8_t{settings.allowEnlarging ? int8_t{1} : int8_t{0}}));
    target.SetAttribute(ZeHashedString("AllowCentering"),
                        ZeVariant(int8_t{settings.allowCentering ? int8_t{1} : int8_t{0}}));
    if (settings.overrideHeight >= 1)
        target.SetAttribute(ZeHashedString("Height"), ZeVariant(settings.overrideHeight));
    else
        target.RemoveAttribute(ZeHashedString("Height"));

    const int32_t sizeCount = std::clamp(settings.subSizeCount, 1, 4);
    try
    {
        for (int32_t sizeIndex = 1; sizeIndex <= sizeCount; ++sizeIndex)
        {
            RenderBackground(sizeIndex, true);
            for (int32_t i = 0; i < kFontCount; ++i)
                m_fonts[i]->PrepareFonts(settings.subSizeCount, loadErrors);
            for (int32_t i = 0; i < m_items.Count(); ++i)
                if (m_items[i]->GetCheck() != 0)
                    m_items[i]->Export(sizeIndex, workingBackground, target, workFolder);
            ZeZIMGSettings zimg;
            zimg.quality = settings.jpqQuality;
            zimg.forceLossless = false;
            zimg.smallImageRule = false;
            workingBackground.SaveZIMGFile(MakeExportImagePath(workFolder, backgroundName, sizeIndex), zimg);
            if (sizeIndex == 1)
                target.SetAttribute(
                    ZeHashedString("BottomColor"),
                    ZeVariant((settings.bottomFill ? TypicalBottomColor(workingBackground) : settings.bottomColor)
                                  .ToHexString()));
        }
    }
    catch (...)
    {
        // The device keeps the GUI it had: the working copy goes, the definition is not written.
        try
        {
            DeleteIfPresent(workFolder);
        }
        catch (...)
        {
        }
        throw;
    }
    RenderBackground(1, true);

    // Swap the finished folder in, then write the definition that names its images.
    DeleteIfPresent(oldFolder);
    const bool hadFolder = ZeFile::DirectoryExists(dataFolder, false);
    if (hadFolder)
        ZeFile::Rename(dataFolder, oldFolder, false);
    try
    {
        ZeFile::Rename(workFolder, dataFolder, false);
    }
    catch (...)
    {
        if (hadFolder)
            ZeFile::Rename(oldFolder, dataFolder, false);
        throw;
    }
    root.SaveToFile(definitionPath, true);
    if (hadFolder)
        DeleteIfPresent(oldFolder);
}
