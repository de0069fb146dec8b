// The devices of a plug-in: the device list file, switching between devices with the values each one
// keeps, the host parameter "Device", the device state "ActivePreset", device presets and the side
// settings and images of the current device.
//
// [SECTION] helpers
// [SECTION] the device list
// [SECTION] switching
// [SECTION] paths and decorations
// [SECTION] the device state
// [SECTION] device presets

#include "plugin/core/ZeAudioPlugin.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeModule.h"
#include "core/text/format/ZeFormatter.h"
#include "drawing/ZeContent.h"
#include "graphics/ZeBitmap.h"
#include "io/ZeTextHelpers.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "plugin/core/ZeStoreKey.h"
#include "plugin/core/base/ZeAutomationGuard.h"
#include "plugin/products/ZeProductFiles.h"
#include "plugin/state/ZeAudioPlugin_Internal.h"
#include "plugin/state/ZeDevices.h"
#include "presets/ZePresetManager.h"

#include <algorithm>
#include <cstdint>

using ze::detail::Key;

// [SECTION] helpers --------------------------------------------------------------------------------------

namespace
{
/// The device selector's grid takes at most this many columns: a few more than any screen shows, and far
/// enough from the int range that the selector's cell and row arithmetic cannot overflow.
constexpr int32_t kMaxDeviceColumns = 256;
/// The Easy screen's minimal client size stays within what a screen can show.
constexpr int32_t kMaxEasyScreenExtent = 16384;

bool DevicesIsPartialTree(const ZeStoreContext& context)
{
    return context.element->GetRootFlag() != 0;
}

void DevicesStoreBool(ZeStoreContext& context, const ZeHashedString& key, bool& value, bool defaultValue)
{
    ZeValueParameter::StoreAttribute_Bool(context, key, value, defaultValue);
}

/// The text with every character of code 32 or less removed and only ASCII letters and digits kept.
ZeString DevicesPresetWord(const ZeString& text)
{
    ZeString word;
    for (int32_t i = 0; i < text.Length(); ++i)
    {
        const char16_t c = text[i];
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            word.AppendChar(c);
    }
    return word;
}

/// The confinement error of a device name or a side file's image name that would leave its folder.
[[noreturn]] void DevicesThrowOutside(const ZeString& name)
{
    throw ZeException(ZeString(),
                      ZeFormatter(ZeString("Invalid file contents. The device path \"{0}\" leaves its folder."))
                          .AddString(name)
                          .GetText(),
                      ZeErrorCode::InvalidContent);
}

/// The selector keeps the browser's layout fields in its category record; the stored view state
/// has them as its own fields.
void DevicesViewFromSelector(ZeBrowserViewState& view)
{
    const ZeCategoryState& shown = view.categories;
    view.CollapseTree = shown.CollapseTree != 0;
    view.SelectedTree = shown.SelectedTree;
    view.CollapseCategories = shown.CollapseCategories != 0;
    view.ShowFavourites = shown.ShowFavourites != 0;
    view.ShowImages = shown.ShowImages != 0;
    view.ImageColumns = shown.ImageColumns;
}

void DevicesSelectorFromView(ZeBrowserViewState& view)
{
    ZeCategoryState& shown = view.categories;
    shown.CollapseTree = view.CollapseTree ? 1 : 0;
    shown.SelectedTree = view.SelectedTree;
    shown.CollapseCategories = view.CollapseCategories ? 1 : 0;
    shown.ShowFavourites = view.ShowFavourites ? 1 : 0;
    shown.ShowImages = view.ShowImages ? 1 : 0;
    shown.ImageColumns = view.ImageColumns;
}

bool DevicesIsNumber(const ZeString& text)
{
    return !text.IsEmpty() && text.IsIntegerText();
}
} // namespace

bool DevicesNameStaysInside(const ZeString& name)
{
    if (name.IsEmpty())
        return true;
    if (name[0] == u'/' || name[0] == u'\\')
        return false;
    int32_t start = 0;
    for (int32_t i = 0; i <= name.Length(); ++i)
        if (i == name.Length() || name[i] == u'/' || name[i] == u'\\')
        {
            if (i - start == 2 && name[start] == u'.' && name[start + 1] == u'.')
                return false;
            start = i + 1;
        }
    return true;
}

std::vector<int32_t> ZeParseDeviceNumberList(const ZeString& text)
{
    std::vector<int32_t> numbers;
    ZeString rest = text;
    while (!rest.IsEmpty())
    {
        numbers.push_back(rest.ToInt());
        const int32_t comma = rest.FindChar(u',');
        if (comma < 0)
            break;
        rest = rest.Mid(comma + 1, rest.Length() - comma - 1);
    }
    return numbers;
}

int32_t ZeDeviceAutoColorHue(int32_t k, int32_t n) noexcept
{
    const int32_t hue = (-k * 130) / std::max(n - 1, 1) - 112;
    return ((hue % 256) + 256) % 256;
}

ZeString ZeAudioPlugin::ZeDeviceParameter::GetValueText()
{
    const int32_t count = m_plugin.GetDeviceCount();
    if (count == 0)
        return ZeString();
    return ZeHTMLToTextCopy(m_plugin.GetDeviceRecord(std::clamp(GetValue(), 0, count - 1))->name);
}

ZeString ZeAudioPlugin::ZeDeviceParameter::GetValueTextAt(double position)
{
    const int32_t count = m_plugin.GetDeviceCount();
    if (count == 0)
        return ZeString();
    const int32_t index = static_cast<int32_t>(std::lround(GetMaximum() * position));
    return ZeHTMLToTextCopy(m_plugin.GetDeviceRecord(std::clamp(index, 0, count - 1))->name);
}

ZeDeviceRecord* ZeAudioPlugin::GetDeviceRecord(int32_t index) const noexcept
{
    if (index < 0 || index >= GetDeviceCount())
        return nullptr;
    return m_devices[static_cast<size_t>(index)].get();
}

// [SECTION] the device list ------------------------------------------------------------------------------

ZeString ZeAudioPlugin::GetDeviceListPath() const
{
    const ZeString name = m_deviceListName.IsEmpty() ? m_dataFolderName : m_deviceListName;
    return ZeModule::GetRootDataPath_File_Global(ZeString(name).Append(ZeString(".devices")));
}

ZeXMLElement* ZeAudioPlugin::LoadDeviceListFile() const
{
    return ZeXMLElement::LoadCachedFile(GetDeviceListPath());
}

void ZeAudioPlugin::LoadDeviceList()
{
    if (!m_hasDevices)
        return;
    if (!m_startOnEasyScreen)
    {
        m_deviceView.deviceEditMode = true;
        m_deviceView.currentDevice = -1;
    }
    // An editor that exists lets go of the controls of the previous device's multiparameters; the
    // list is read at every initialisation, so it makes no editor of its own.
    if (m_editor != nullptr)
        m_editor->ForgetMultiParameterControls();
    if (!m_deviceList)
    {
        SetupDeviceBrowser();
        return;
    }
    const ZeString path = GetDeviceListPath();
    ZeXMLElement* list = LoadDeviceListFile();
    if (list == nullptr)
    {
        // A missing list switches the devices off silently; a damaged one says why.
        if (ZeFile::FileExists(path, false))
        {
            try
            {
                ZeXMLElement probe;
                probe.LoadFromFile(path);
            }
            catch (const ZeException& e)
            {
                EnsureEditor().ShowErrorMessage(e.GetMessage(), ZeErrorBoxPlace::Free);
            }
        }
        m_hasDevices = false;
        return;
    }
    if (!ReadDeviceList(*list))
        m_hasDevices = false;
}

bool ZeAudioPlugin::ReadDeviceList(ZeXMLElement& list)
{
    const ZeString prefix = list.GetAttributeString(ZeString("NamePrefix"), ZeString());
    const auto readInt = [&](const char* key, int32_t fallback)
    {
        const ZeString k = ZeString::FromLatin1(key);
        return list.HasAttribute(k) ? list.GetAttribute().ToInt() : fallback;
    };
    // The list file is outside input: its sizes are kept to what the selector and the Easy screen can lay out.
    m_editorOptions.deviceMinWidth =
        std::clamp(readInt("MinX", m_editorOptions.deviceMinWidth), 0, kMaxEasyScreenExtent);
    m_editorOptions.deviceMinHeight =
        std::clamp(readInt("MinY", m_editorOptions.deviceMinHeight), 0, kMaxEasyScreenExtent);
    m_editorOptions.deviceColumns = std::clamp(readInt("Columns", 1), 1, kMaxDeviceColumns);
    m_deviceLockSwitch = readInt("LockSwitch", 0) != 0;
    m_editorOptions.swapPanelAndControl = readInt("SwapPanelAndControl", 0) != 0;
    m_defaultDevice = readInt("Default", 0);
    if (m_deviceLockSwitch)
        m_deviceView.deviceShowLocks = false;
    const bool autoColor = readInt("AutoColor", 1) != 0;

    std::vector<std::unique_ptr<ZeDeviceRecord>> devices;
    std::vector<std::unique_ptr<ZeDeviceDirectory>> directories;
    const ZeString presetKey("preset");
    const auto readPresets = [&](const ZeXMLElement& parent)
    {
        for (ZeXMLElement* sub = parent.GetFirstSubItem(); sub != nullptr; sub = sub->GetNext())
        {
            ZeXMLElement& item = *sub;
            if (!item.GetName().EqualsNoCase(presetKey))
                continue;
            if (item.HasAttribute(ZeString("plugin")) && item.GetAttribute().ToString() != m_pluginIdentifier)
                continue;
            auto record = std::make_unique<ZeDeviceRecord>();
            record->name = ZeString(prefix).Append(item.GetAttributeString(ZeString("Name"), ZeString()));
            record->displayText = record->name;
            record->information = item.GetAttributeString(ZeString("Info"), ZeString());
            record->stateText = item.GetValue().ToString();
            devices.push_back(std::move(record));
        }
    };
    const ZeString directoryKey("Directory");
    for (ZeXMLElement* sub = list.GetFirstSubItem(); sub != nullptr; sub = sub->GetNext())
    {
        const ZeXMLElement& item = *sub;
        if (!item.GetName().EqualsNoCase(directoryKey))
            continue;
        auto directory = std::make_unique<ZeDeviceDirectory>();
        directory->name = item.GetAttributeString(ZeString("Name"), ZeString());
        directory->firstDevice = static_cast<int32_t>(devices.size());
        directories.push_back(std::move(directory));
        readPresets(item);
    }
    if (directories.empty())
        readPresets(list);

    if (autoColor)
    {
        // Each group runs from its directory's first device to the next directory's first device.
        const int32_t count = static_cast<int32_t>(devices.size());
        std::vector<int32_t> starts;
        for (const auto& d : directories)
            starts.push_back(d->firstDevice);
        if (starts.empty())
            starts.push_back(0);
        for (size_t g = 0; g < starts.size(); ++g)
        {
            const int32_t begin = starts[g];
            const int32_t end = g + 1 < starts.size() ? starts[g + 1] : count;
            for (int32_t k = 0; begin + k < end; ++k)
            {
                ZeDeviceRecord& record = *devices[static_cast<size_t>(begin + k)];
                ZeColor color = ZeColor::FromRGBA(255, 255, 255, 255);
                color.SetHSV(static_cast<uint8_t>(ZeDeviceAutoColorHue(k, end - begin)), 255, 128);
                record.displayText =
                    ZeFormatter(ZeString("<c color={0}>{1}")).AddString(color.ToHexString()).AddString(record.name);
            }
        }
    }
    if (devices.empty())
        return false;
    m_devices = std::move(devices);
    m_deviceDirectories = std::move(directories);
    const auto listText = [&](const char* name)
    {
        const ZeXMLElement* item = list.FindSubItem(ZeString::FromLatin1(name));
        return item == nullptr ? ZeString() : item->GetValue().ToString();
    };
    m_autoLocks = ZeParseDeviceNumberList(listText("AutoLock"));
    m_alwaysShowLocks = ZeParseDeviceNumberList(listText("AlwaysShowLock"));
    if (m_deviceList && m_deviceParameterSteps >= 1)
    {
        m_deviceParameter.SetupRange_Int(this, ZeString("Device"), ZeString("Device"), ZeString(), 0,
                                         m_deviceParameterSteps, 0);
        m_deviceParameter.OnChange.AddHandlerUnique(this,
                                                    [this](ZeParameterEventArgs&) { SelectDeviceFromSelector(); });
    }
    return true;
}

void ZeAudioPlugin::AddDeviceSelectorParameter()
{
    // Only a selector the device list has named and given its steps: without a name its id would be
    // empty, which every lookup takes for the first parameter.
    if (m_deviceList && m_deviceParameter.GetMaximum() > 0 && !m_devices.empty() &&
        !m_deviceParameter.GetNameText().IsEmpty())
        AddParameter(&m_deviceParameter, ZeString());
}

bool ZeAudioPlugin::HasDevices() const noexcept
{
    return m_hasDevices && (!m_deviceList || !m_devices.empty());
}

void ZeAudioPlugin::ApplyAutoLocks()
{
    if (m_multiParameterPart == nullptr)
        return;
    const int32_t count = m_multiParameterPart->GetCount();
    for (const int32_t m : m_autoLocks)
        if (m >= 1 && m <= count)
            m_multiParameterPart->SetItemLockable(m - 1);
}

// [SECTION] switching ------------------------------------------------------------------------------------

void ZeAudioPlugin::CheckMultiParameterBlock(const ZeXMLElement& tree) const
{
    const ZeXMLElement* mp = tree.FindSubItem(ZeString("MP"));
    const int32_t count = GetMultiParameterCount();
    if (mp == nullptr || count == 0)
        return;
    std::vector<double> block(static_cast<size_t>(count));
    mp->GetBuffer(block.data(), static_cast<int64_t>(sizeof(double)) * count, true, 0);
}

void ZeAudioPlugin::SelectDevice(bool withUndo, bool sendAutomation)
{
    if (m_devices.empty() || m_deviceView.currentDevice < 0)
        return;
    m_deviceView.currentDevice = std::min(m_deviceView.currentDevice, GetDeviceCount() - 1);
    ZeDeviceRecord& record = *m_devices[static_cast<size_t>(m_deviceView.currentDevice)];
    // The state is read and checked before anything changes: a damaged device or a short value
    // block loses nothing, not even the values of the device being left, and stores no undo step.
    ZeXMLElement tree;
    ze::detail::LoadTreeFromText(tree, record.stateText);
    CheckMultiParameterBlock(tree);
    tree.RemoveAttribute(ZeString("CurrentPresetIndex"));
    tree.SetAttribute(ZeString("CurrentPresetName"), ZeVariant(ZeString()));
    tree.SetFlags(static_cast<uint8_t>(tree.GetFlags() | ZeXMLElement::kRootFlag));

    m_deviceParameter.SetValue(m_deviceView.currentDevice);
    // An open settings editor shows a multiparameter of the device being left.
    if (m_multiParameterPart != nullptr && GetEditor() != nullptr)
        GetEditor()->CloseItemEditors(*m_multiParameterPart);
    if (ZeDeviceRecord* left = GetDeviceRecord(m_appliedDevice);
        left != nullptr && m_appliedDevice != m_deviceView.currentDevice && m_multiParameterPart != nullptr)
        m_multiParameterPart->KeepItemValues(left->kept);
    m_appliedDevice = m_deviceView.currentDevice;

    m_deviceSwitchRunning = true;
    struct SwitchEnd
    {
        bool& running;
        ~SwitchEnd() { running = false; }
    } switchEnd{m_deviceSwitchRunning};
    if (HasOwnEditorWindow())
        m_editor->RememberEditorSize();
    EnsureEditor().ClearEasyScreen();

    ZeAudioPlugin& root = GetRoot();
    // The settings load stores the one undo step of the switch; without undo it is held off.
    const bool holdUndo = !withUndo;
    if (holdUndo)
        root.m_undoSuspension.fetch_add(1);
    struct UndoHold
    {
        ZeAudioPlugin& root;
        bool held;
        ~UndoHold()
        {
            if (held)
                root.m_undoSuspension.fetch_sub(1);
        }
    } undoHold{root, holdUndo};
    {
        // The parameter lock keeps its values over the whole switch, the kept values included: the
        // bracket of the settings load inside it is an inner one, and the values come back at its end.
        const ZeParamLockLoadGuard lockEnd(this);
        {
            ZeStoreContext context{0, &tree};
            StoreSettings(context, false, true);
        }
        ZeLockGuard pluginLock(root.GetPluginLock(), true, 1);
        ZeLockGuard processLock(root.GetProcessLock(), true, 1);
        if (m_multiParameterPart != nullptr && static_cast<int32_t>(record.kept.size()) == GetMultiParameterCount())
            m_multiParameterPart->RestoreItemValues(record.kept, m_deviceView.deviceAdvanced);
        ApplyAutoLocks();
    }
    m_deviceSwitchRunning = false;
    m_deviceParameter.SetValue(m_deviceView.currentDevice);
    m_currentDeviceName = record.name;
    if (withUndo && m_announceDeviceChanges)
        OnDeviceChanged.Post(ZeGlobalEventQueue(), ZePluginEventArgs{this, m_deviceView.currentDevice});
    if (m_presetManager != nullptr)
        m_presetManager->ClearCurrentPreset();
    // A new device opens on its Easy screen; while that is detached beside the edit view (Ctrl with
    // the edit button), the edit view stays, and the Easy screen's window shows the new device.
    m_deviceView.deviceEditMode = m_deviceDetachRequest;
    SetupDevicePresets(true);
    try
    {
        LoadDeviceDecorations();
    }
    catch (const ZeException& e)
    {
        EnsureEditor().ShowErrorMessage(e.GetMessage(), ZeErrorBoxPlace::OverEditor);
    }
    EnsureEditor().ActualiseDevicePanel(false);
    if (sendAutomation)
        ZeAudioPluginInterface::SendAllAutomation(*this, false);
    FlushParameterReplacementLog(false, ZeString());
}

bool ZeAudioPlugin::SetCurrentDevice(const ZeString& nameOrNumber, bool apply)
{
    if (nameOrNumber.IsEmpty())
    {
        DetachDevice();
        return true;
    }
    int32_t index = -1;
    const int32_t count = GetDeviceCount();
    if (DevicesIsNumber(nameOrNumber))
    {
        // Summed in 64 bits and held to 10^9 after each digit, so a number of any length stays in range.
        int64_t value = 0;
        const int32_t start = nameOrNumber[0] == u'-' ? 1 : 0;
        for (int32_t i = start; i < nameOrNumber.Length() && nameOrNumber[i] >= u'0' && nameOrNumber[i] <= u'9'; ++i)
            value = std::min<int64_t>(value * 10 + (nameOrNumber[i] - u'0'), 1000000000);
        if (start == 1)
            value = -value;
        index = static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::max(count - 1, 0)));
        if (count == 0)
            return false;
        m_currentDeviceName = m_devices[static_cast<size_t>(index)]->name;
    }
    else
    {
        m_currentDeviceName = nameOrNumber;
        for (int32_t i = 0; i < count && index < 0; ++i)
        {
            const ZeString& name = m_devices[static_cast<size_t>(i)]->name;
            if (name.EqualsNoCase(nameOrNumber) || ZeHTMLToTextCopy(name).EqualsNoCase(nameOrNumber))
                index = i;
        }
        if (index < 0)
            return false;
    }
    m_deviceView.currentDevice = index;
    m_deviceParameter.SetValue(index);
    if (apply)
        SelectDevice(false, true);
    return true;
}

void ZeAudioPlugin::DetachDevice()
{
    m_deviceSideSettings.Clear();
    m_currentDeviceName = ZeString();
    m_deviceView.currentDevice = -1;
    m_deviceParameter.SetValue(-1);
    EnsureEditor().ActualiseDevicePanel(false);
}

ZeDeviceBrowserState& ZeAudioPlugin::GetDeviceBrowserState()
{
    if (m_deviceBrowserState == nullptr)
        m_deviceBrowserState = std::make_unique<ZeDeviceBrowserState>();
    return *m_deviceBrowserState;
}

void ZeAudioPlugin::SetupDeviceBrowser()
{
    // By default the folder that products install the plug-in's devices into (named by the identifier
    // products carry), so that installed devices show in the browser; the machine-wide copy of it
    // becomes the user's on first use.
    const ZeString& identifier = m_pluginIdentifier.IsEmpty() ? m_dataFolderName : m_pluginIdentifier;
    if (m_deviceBrowserFolder.IsEmpty() && !identifier.IsEmpty())
    {
        try
        {
            m_deviceBrowserFolder = GetDevicesFolder(identifier, true);
        }
        catch (const ZeException&)
        {
            // A folder that cannot be copied or made lists no device; exporting one then reports why.
        }
    }
    ZeCategorizer& categorizer = GetDeviceBrowserState().categorizer;
    categorizer.SetFolder(m_deviceBrowserFolder);
    categorizer.SetDefaultExtensions(m_deviceExtensions.IsEmpty() ? ZeString("device") : m_deviceExtensions);
    categorizer.SetKeyText(m_deviceKeyText.IsEmpty() ? m_pluginIdentifier : m_deviceKeyText);
    categorizer.SetVersion(ZeString("1"));
    if (m_deviceBrowserFolder.IsEmpty())
        return;
    try
    {
        ZeFile::CreatePath(m_deviceBrowserFolder);
    }
    catch (const ZeException&)
    {
        // A folder that cannot be made lists no device; exporting one then reports why.
    }
    categorizer.LoadCache();
    categorizer.LoadFavourites();
}

bool ZeAudioPlugin::LoadDevice(const ZeString& name, bool withUndo)
{
    const ZeString path = ZeFile::CombinePath(m_deviceBrowserFolder, name);
    if (name.IsEmpty() || m_deviceBrowserFolder.IsEmpty() || !ZeFile::FileExists(path, false))
        return false;
    ZeDeviceBrowserState& browser = GetDeviceBrowserState();
    ZeCategorizer& categorizer = browser.categorizer;
    ZeXMLElement tree;
    try
    {
        // The name comes from the browser or a stored state: it must stay inside the folder. The
        // file is read and checked before anything changes, so a damaged one loses nothing.
        if (!DevicesNameStaysInside(name))
            DevicesThrowOutside(name);
        categorizer.LoadItemFile(name, tree);
        CheckMultiParameterBlock(tree);
    }
    catch (const ZeException& e)
    {
        EnsureEditor().ShowErrorMessage(e.GetMessage(), ZeErrorBoxPlace::OverEditor);
        return false;
    }
    categorizer.MarkUsed(name);
    tree.SetFlags(static_cast<uint8_t>(tree.GetFlags() | ZeXMLElement::kRootFlag));
    const auto readRecords = [&]
    {
        LoadCategoryItemInfo(browser.info, tree);
        categorizer.LoadCategoryState(browser.device.categories, tree);
    };
    if (HasOwnEditorWindow())
        m_editor->RememberEditorSize();
    EnsureEditor().ClearEasyScreen();
    m_deviceLoadRunning = true;
    ZeAudioPlugin& root = GetRoot();
    const bool holdUndo = !withUndo;
    if (holdUndo)
        root.m_undoSuspension.fetch_add(1);
    bool loaded = true;
    {
        struct LoadEnd
        {
            ZeAudioPlugin& root;
            bool& running;
            bool held;
            ~LoadEnd()
            {
                running = false;
                if (held)
                    root.m_undoSuspension.fetch_sub(1);
            }
        } end{root, m_deviceLoadRunning, holdUndo};
        try
        {
            readRecords();
            m_currentDeviceName = name;
            ZeStoreContext context{0, &tree};
            StoreSettings(context, false, true);
            m_currentDeviceName = name;
            ZeLockGuard pluginLock(root.GetPluginLock(), true, 1);
            ZeLockGuard processLock(root.GetProcessLock(), true, 1);
            ApplyAutoLocks();
            // The settings load may have replaced the records: the device file's own win.
            readRecords();
        }
        catch (const ZeException& e)
        {
            EnsureEditor().ShowErrorMessage(e.GetMessage(), ZeErrorBoxPlace::OverEditor);
            loaded = false;
        }
    }
    EnsureEditor().ActualiseDeviceBrowser(false);
    if (m_presetManager != nullptr)
        m_presetManager->ClearCurrentPreset();
    SetupDevicePresets(true);
    try
    {
        LoadDeviceDecorations();
    }
    catch (const ZeException& e)
    {
        EnsureEditor().ShowErrorMessage(e.GetMessage(), ZeErrorBoxPlace::OverEditor);
    }
    EnsureEditor().ActualiseDevicePanel(false);
    ZeAudioPluginInterface::SendAllAutomation(*this, false);
    OnDeviceLoaded();
    NotifyValuesChanged();
    return loaded;
}

void ZeAudioPlugin::MakeDeviceContent(ZeXMLElement& content)
{
    if (m_multiParameterPart != nullptr)
        m_multiParameterPart->ResetItemsToDefaults();
    content.SetName(ZeString("ActivePreset"));
    {
        ZeStoreContext context{ZeStoreContext::kSaving, &content};
        Store(context);
    }
    // The plug-in's own device state is not part of a device.
    content.RemoveSubItems(ZeString("ActivePreset"));
}

void ZeAudioPlugin::SaveDevice(const ZeString& name)
{
    if (name.IsEmpty() || !DevicesNameStaysInside(name))
        DevicesThrowOutside(name);
    ZeDeviceBrowserState& browser = GetDeviceBrowserState();
    ZeXMLElement content;
    MakeDeviceContent(content);
    browser.categorizer.StoreItem(name, browser.device.categories, browser.info, content);
    m_currentDeviceName = name;
}

void ZeAudioPlugin::ResetDeviceInfo()
{
    m_currentDeviceName = ZeString();
    ZeDeviceBrowserState& browser = GetDeviceBrowserState();
    browser.info.Clear();
    // Every field of both records back to its default, as loading them from an empty element gives.
    browser.view = ZeBrowserViewState();
    browser.device = ZeBrowserViewState();
    if (!m_deviceBrowserFolder.IsEmpty())
        browser.categorizer.LoadCache();
    EnsureEditor().ActualiseDeviceBrowser(true);
    SetupDevicePresets(true);
    try
    {
        LoadDeviceDecorations();
    }
    catch (const ZeException& e)
    {
        EnsureEditor().ShowErrorMessage(e.GetMessage(), ZeErrorBoxPlace::OverEditor);
    }
    EnsureEditor().ActualiseDevicePanel(false);
}

void ZeAudioPlugin::OnDeviceSelectorChanged(int32_t value)
{
    m_deviceView.currentDevice = value;
    SetBypass(false);
    m_deviceParameter.SetValue(m_deviceView.currentDevice);
    m_deviceParameter.NotifyChange(true, false, false);
    SelectDevice(true, true);
}

void ZeAudioPlugin::SelectDefaultDevice(bool fromList)
{
    if (!m_startOnEasyScreen)
        return;
    m_deviceView.deviceEditMode = false;
    // The device list's "Default" names the first device, kept within the devices.
    const int32_t index =
        m_deviceList && fromList ? std::clamp(m_defaultDevice, 0, std::max(0, GetDeviceCount() - 1)) : 0;
    m_deviceParameter.SetValue(index);
    m_deviceView.currentDevice = index;
    SelectDevice(false, true);
}

void ZeAudioPlugin::SelectDeviceFromSelector()
{
    if (m_deviceSwitchRunning)
        return;
    const int32_t count = GetDeviceCount();
    if (count > 0)
    {
        const int32_t index = std::clamp(m_deviceParameter.GetValue(), 0, count - 1);
        if (m_deviceView.currentDevice >= 0 && index != m_deviceView.currentDevice)
        {
            m_deviceView.currentDevice = index;
            SelectDevice(true, true);
        }
    }
    // The multiparameters above a hosted plug-in may target what its device has just changed:
    // each ancestor pushes its values down again, also when the plug-in offers no device.
    for (ZeAudioPlugin* ancestor = m_parent; ancestor != nullptr; ancestor = ancestor->m_parent)
        if (ancestor->m_multiParameterPart != nullptr)
            ancestor->m_multiParameterPart->ReapplyItems();
}

void ZeAudioPlugin::ReloadDevice()
{
    if (ZeDeviceRecord* record = GetDeviceRecord(m_deviceView.currentDevice))
        std::vector<double>().swap(record->kept);
    SelectDevice(true, true);
}

// [SECTION] paths and decorations ------------------------------------------------------------------------

ZeString ZeAudioPlugin::GetDeviceFolder() const
{
    if (!m_deviceList)
        return m_deviceBrowserFolder;
    const ZeString folder =
        ZeModule::GetRootDataPath_File_Global(ZeString(m_dataFolderName).Append(ZeString("Devices")));
    return ZeFile::DirectoryExists(folder, false) && !m_dataFolderName.IsEmpty() ? folder : ZeString();
}

ZeString ZeAudioPlugin::GetDeviceTitle() const
{
    return ZeHTMLToTextCopy(m_currentDeviceName);
}

ZeString ZeAudioPlugin::GetDevicePath() const
{
    if (m_currentDeviceName.IsEmpty())
        return ZeString();
    const ZeString folder = GetDeviceFolder();
    const ZeString title = GetDeviceTitle();
    // A name from a list or a stored state never reaches outside the device folder.
    if (folder.IsEmpty() || !DevicesNameStaysInside(title))
        return ZeString();
    return ZeFile::CombinePath(folder, title);
}

bool ZeAudioPlugin::DeviceHasGUI() const
{
    return m_deviceSideSettings.FindSubItem(ZeString("GUI")) != nullptr;
}

void ZeAudioPlugin::LoadDeviceDecorations()
{
    const ZeString path = GetDevicePath();
    m_deviceBanner.reset();
    m_deviceBackground.reset();
    m_deviceSideSettings.Clear();
    if (path.IsEmpty())
    {
        // A name from a list or a stored state that would leave the device folder is refused.
        if (!DevicesNameStaysInside(GetDeviceTitle()))
            DevicesThrowOutside(GetDeviceTitle());
        return;
    }
    const ZeString folder = GetDeviceFolder();
    const auto loadImage = [&](const ZeString& file)
    {
        auto bitmap = std::make_unique<ZeBitmap>();
        bitmap->Load(file);
        return bitmap;
    };
    const ZeString side = ZeFile::ChangeExtension(path, ZeString("xml"));
    if (ZeFile::FileExists(side, false))
    {
        ZeXMLElement settings;
        settings.LoadFromFile(side);
        m_deviceSideSettings.Assign(settings);
        const ZeString banner("banner");
        const ZeString background("background");
        if (settings.HasAttribute(banner))
        {
            const ZeString name = settings.GetAttribute().ToString();
            if (!DevicesNameStaysInside(name))
                DevicesThrowOutside(name);
            m_deviceBanner = loadImage(ZeFile::CombinePath(folder, name));
        }
        if (settings.HasAttribute(background))
        {
            const ZeString name = settings.GetAttribute().ToString();
            if (!DevicesNameStaysInside(name))
                DevicesThrowOutside(name);
            m_deviceBackground = loadImage(ZeFile::CombinePath(folder, name));
            const ZeString opacity("backgroundopacity");
            m_deviceBackgroundOpacity = settings.HasAttribute(opacity)
                                            ? static_cast<uint8_t>(std::clamp(settings.GetAttribute().ToInt(), 0, 255))
                                            : static_cast<uint8_t>(255);
        }
    }
    if (m_deviceBanner == nullptr || m_deviceBanner->GetWidth() <= 0 || m_deviceBanner->GetHeight() <= 0)
    {
        ZeString image = ZeFile::ChangeExtension(path, ZeString("jpg"));
        if (!ZeFile::FileExists(image, false))
            image = ZeFile::ChangeExtension(path, ZeString("png"));
        if (ZeFile::FileExists(image, false))
            m_deviceBanner = loadImage(image);
    }
}

// [SECTION] the device state -----------------------------------------------------------------------------

void ZeAudioPlugin::StoreDevices(ZeStoreContext& context, bool apply)
{
    if (!m_hasDevices)
        return;
    const int32_t remembered = m_deviceView.currentDevice;
    const bool saving = context.IsSaving();
    const ZeString activeName("ActivePreset");
    const ZeString presetsName("APPreset");
    ZeXMLElement* active = context.element->FindSubItem(activeName);
    if (m_deviceList)
    {
        if (!saving && active == nullptr)
        {
            // A state without the device part opens the editing view; the device stays.
            m_deviceView.deviceEditMode = true;
        }
        else
        {
            active = context.element->FindOrAddSubItem(activeName);
            ZeStoreContext sub = context.Sub(active);
            // The view switches follow only trees that are not partial (not presets).
            if (saving || !DevicesIsPartialTree(context))
            {
                DevicesStoreBool(sub, Key<"Edit">(), m_deviceView.deviceEditMode, !m_startOnEasyScreen);
                DevicesStoreBool(sub, Key<"DeviceMetersCollapsed">(), m_deviceView.deviceMetersCollapsed, false);
                DevicesStoreBool(sub, Key<"DeviceSelectorCollapsed">(), m_deviceView.deviceSelectorCollapsed, false);
                if (m_deviceLockSwitch)
                    DevicesStoreBool(sub, Key<"ShowLocks">(), m_deviceView.deviceShowLocks, false);
                DevicesStoreBool(sub, Key<"Continuous">(), m_deviceView.deviceContinuous, false);
                DevicesStoreBool(sub, Key<"Advanced">(), m_deviceView.deviceAdvanced, false);
            }
            const ZeHashedString& nameKey = Key<"CurrentActivePresetName">();
            if (saving)
            {
                active->SetAttribute(nameKey, ZeVariant(m_currentDeviceName));
            }
            else
            {
                // A preset for a device view without multiparameters in use opens the editing view.
                if (DevicesIsPartialTree(context) && !m_deviceView.deviceEditMode &&
                    (m_multiParameterPart == nullptr ? !m_hasMultiParameters : !m_multiParameterPart->HasNamedItem()))
                    m_deviceView.deviceEditMode = true;
                if (!m_deviceSwitchRunning)
                {
                    m_deviceView.currentDevice = -1;
                    m_appliedDevice = -1;
                    if (active->HasAttribute(nameKey))
                    {
                        const ZeString name = active->GetAttribute().ToString();
                        // A name behind a colour tag of an older list finds the device by its plain name.
                        const int32_t tag = name.FindChar(u'>');
                        if (!SetCurrentDevice(name, false) && tag >= 0)
                            SetCurrentDevice(name.Mid(tag + 1, name.Length() - tag - 1), false);
                    }
                    else
                    {
                        m_currentDeviceName = ZeString();
                        m_deviceView.currentDevice = -1;
                        m_deviceParameter.SetValue(m_deviceParameter.GetMaximum());
                    }
                }
            }
        }
    }
    else
    {
        StoreDeviceFolderState(context, active);
    }
    if (!saving)
    {
        try
        {
            LoadDeviceDecorations();
        }
        catch (const ZeException& e)
        {
            // A device whose images are damaged still loads; the editor says what failed.
            if (HasOwnEditorWindow())
                EnsureEditor().ShowErrorMessage(e.GetMessage(), ZeErrorBoxPlace::OverEditor);
        }
    }
    if (m_deviceParameter.GetName(false).IsEmpty() && m_deviceView.currentDevice >= 0)
        m_deviceParameter.SetValue(m_deviceView.currentDevice);
    if (apply && m_deviceView.currentDevice != remembered)
        SelectDevice(false, false);
    if (m_deviceList && m_devicePresets && (saving || active != nullptr))
    {
        StoreDevicePresetRecord(context, *context.element->FindOrAddSubItem(activeName));
        SetupDevicePresets(false);
    }
}

void ZeAudioPlugin::StoreDevicePresetRecord(ZeStoreContext& context, ZeXMLElement& active)
{
    const ZeString presetsName("APPreset");
    ZeCurrentPreset& current = GetDevicePresetManager().GetCurrentPreset();
    if (context.IsSaving())
    {
        ZeXMLElement* presets = active.FindOrAddSubItem(presetsName);
        ZeStoreContext sub = context.Sub(presets);
        current.Store(sub);
        if (!current.name.IsEmpty())
            presets->SetAttribute(ZeString("CurrentPresetName"), ZeVariant(current.name));
    }
    else if (ZeXMLElement* presets = active.FindSubItem(presetsName))
    {
        ZeStoreContext sub = context.Sub(presets);
        current.Store(sub);
    }
}

void ZeAudioPlugin::StoreDeviceFolderState(ZeStoreContext& context, ZeXMLElement* active)
{
    const bool saving = context.IsSaving();
    ZeDeviceBrowserState& browser = GetDeviceBrowserState();
    ZeCategorizer& categorizer = browser.categorizer;
    if (saving || active != nullptr)
    {
        active = context.element->FindOrAddSubItem(ZeString("ActivePreset"));
        ZeStoreContext sub = context.Sub(active);
        const ZeHashedString& edit = Key<"Edit">();
        if (saving || !DevicesIsPartialTree(context))
        {
            if (saving)
                active->SetAttribute(edit, ZeVariant(m_deviceView.deviceEditMode));
            else if (active->HasAttribute(edit))
                m_deviceView.deviceEditMode = active->GetAttribute().ToBool();
            DevicesStoreBool(sub, Key<"DeviceMetersCollapsed">(), m_deviceView.deviceMetersCollapsed, false);
            DevicesStoreBool(sub, Key<"DeviceSelectorCollapsed">(), m_deviceView.deviceSelectorCollapsed, false);
        }
        const ZeString infoName("CategoryItemInfo");
        if (saving)
            SaveCategoryItemInfo(browser.info, *active);
        else if (active->FindSubItem(infoName) != nullptr)
            LoadCategoryItemInfo(browser.info, *active);
        else
            browser.info.Clear();
        // The browser's own fields follow the selector's copy in its category record.
        DevicesViewFromSelector(browser.view);
        categorizer.StoreViewState(browser.view, sub);
        if (!saving)
            DevicesSelectorFromView(browser.view);
        ZeXMLElement* current =
            saving ? active->FindOrAddSubItem(ZeString("Current")) : active->FindSubItem(ZeString("Current"));
        const ZeString nameKey("Name");
        if (current != nullptr)
        {
            if (saving && !m_currentDeviceName.IsEmpty())
                current->SetAttribute(nameKey, ZeVariant(m_currentDeviceName));
            else if (!saving && current->HasAttribute(nameKey))
                m_currentDeviceName = current->GetAttribute().ToString();
            ZeStoreContext currentContext = context.Sub(current);
            categorizer.StoreViewState(browser.device, currentContext);
        }
        // A device that moved to another sub-folder is found again by its file name.
        if (!m_currentDeviceName.IsEmpty())
            categorizer.ResolveItemName(m_currentDeviceName);
        if (m_devicePresets)
            StoreDevicePresetRecord(context, *active);
    }
    if (saving)
        return;
    if (ZeCategorizerItem* item = categorizer.FindItem(m_currentDeviceName))
    {
        try
        {
            categorizer.EnsureItemInfo(*item);
        }
        catch (const ZeException&)
        {
            // A device file that cannot be read any more still leaves the stored state loaded;
            // loading the device itself reports it.
        }
    }
    SetupDevicePresets(false);
    // A device file's own load runs the hook once, when it is done.
    if (!m_deviceLoadRunning)
        OnDeviceLoaded();
}

void ZeAudioPlugin::ActualiseDevicesAfterLoading()
{
    if (!m_hasDevices || m_deviceLoadRunning || !HasOwnEditorWindow())
        return;
    EnsureEditor().ActualiseDevicePanel(false);
    if (!m_deviceList)
        EnsureEditor().ActualiseDeviceBrowser(false);
}

// [SECTION] device presets -------------------------------------------------------------------------------

ZePresetManager& ZeAudioPlugin::GetDevicePresetManager()
{
    if (m_devicePresetManager == nullptr)
    {
        m_devicePresetManager = std::make_unique<ZePresetManager>();
        m_devicePresetObject = std::make_unique<ZeDevicePresetManagerBase>();
        m_devicePresetObject->m_owner = this;
    }
    return *m_devicePresetManager;
}

void ZeAudioPlugin::SelectRandomDevicePreset()
{
    GetDevicePresetManager().SelectRandomPreset(EnsureEditor().GetDeviceEditors());
}

ZeString ZeAudioPlugin::GetDevicePresetName() const
{
    if (m_deviceList)
        return m_deviceView.currentDevice >= 0
                   ? ZeString(m_presetPrefix).Append(ZeString("_")).Append(DevicesPresetWord(m_currentDeviceName))
                   : ZeString();
    if (m_currentDeviceName.IsEmpty() || GetDeviceFolder().IsEmpty())
        return ZeString();
    return ZeString("Device_").Append(DevicesPresetWord(ZeFile::GetFileNameWithoutExtension(m_currentDeviceName)));
}

void ZeAudioPlugin::SetupDevicePresets(bool reset)
{
    if (!m_devicePresets)
        return;
    ZePresetManager& manager = GetDevicePresetManager();
    const ZeString name = GetDevicePresetName();
    ZeString file;
    if (!m_deviceList && !name.IsEmpty())
        file = ZeFile::ChangeExtension(GetDevicePath(), ZeString("presets"));
    const bool attached = !name.IsEmpty() && (m_deviceList || !file.IsEmpty());
    manager.Setup(m_devicePresetObject.get(), attached ? name : ZeString(),
                  attached ? EnsureEditor().GetDeviceEditors() : nullptr, attached ? file : ZeString());
    if (!attached || reset)
        manager.GetCurrentPreset() = ZeCurrentPreset();
}

bool ZeDevicePresetManagerBase::SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent,
                                           bool alreadyNamed, const ZeString& proposedName)
{
    if (!ZePresetObject::SavePreset(preset, presetIndex, parent, alreadyNamed, proposedName))
        return false;
    if (m_owner == nullptr)
        return true;
    ZeStoreContext context{1, &preset};
    if (const ZePluginPartMaker* maker = ZeAudioPlugin::GetPartMaker())
        maker->StoreMultiParameterPreset(*m_owner, context, false);
    m_owner->StoreArpeggiator(context);
    return true;
}

bool ZeDevicePresetManagerBase::LoadPreset(ZeXMLElement& preset, ZeControl* /*window*/)
{
    if (m_owner == nullptr)
        return false;
    ZeAudioPlugin& plugin = *m_owner;
    // A short value block is refused before an undo step is stored or anything loads.
    plugin.CheckMultiParameterBlock(preset);
    ZeAudioPlugin& root = plugin.GetRoot();
    bool undoRaised = false;
    if (root.m_undoSuspension.load() <= 0 && ZeAudioPluginBase::s_globalUndoSuspension.load() < 1)
    {
        root.UndoStoreSettings(false);
        root.m_undoSuspension.fetch_add(1);
        undoRaised = true;
    }
    struct UndoEnd
    {
        ZeAudioPlugin& root;
        bool raised;
        ~UndoEnd()
        {
            if (raised)
                root.m_undoSuspension.fetch_sub(1);
        }
    } undoEnd{root, undoRaised};
    // A load: what the multiparameters move is the plug-in's own automation, not the user's edit.
    const ZeAutomationGuard loading(&plugin);
    ZeLockGuard pluginLock(root.GetPluginLock(), true, 1);
    ZeLockGuard processLock(root.GetProcessLock(), true, 1);
    // The parameter lock keeps its values over the load, the host plug-in's lock too.
    const ZeParamLockLoadGuard lockEnd(&plugin);
    ZeStoreContext context{0, &preset};
    if (const ZePluginPartMaker* maker = ZeAudioPlugin::GetPartMaker())
        maker->StoreMultiParameterPreset(plugin, context, false);
    plugin.StoreArpeggiator(context);
    return true;
}

void ZeAudioPlugin::ActualiseAfterChange()
{
    // The steps first: the rebuilt Easy screen and the host read them.
    if (m_multiParameterPart != nullptr)
        m_multiParameterPart->UpdateItemSteps(m_deviceView.deviceContinuous);
    EnsureEditor().ActualiseDevicePanel(false);
    // The host sees the parameter list of the plug-in at the top (a hosted plug-in's names are in
    // it); it is told only when a name changed.
    GetRoot().ActualiseParameterNames(false);
    if (m_multiParameterPart != nullptr)
    {
        // The part's open windows (the multiparameter manager) show every row again.
        EnsureEditor().ActualisePartWindows(*m_multiParameterPart);
        m_multiParameterPart->ActualiseItemsAfterChange();
    }
    // Edited links and expressions are compiled again against the multiparameters as they are now.
    RecompileMultiParameterLinks();
}

void ZeAudioPlugin::SetDeviceBanner(std::unique_ptr<ZeBitmap> banner) noexcept
{
    m_deviceBanner = std::move(banner);
}
