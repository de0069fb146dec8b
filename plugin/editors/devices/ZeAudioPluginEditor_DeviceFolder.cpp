// The device-folder side of the plug-in editor: the device browser over the device categorizer, the
// scroller with the image button, loading the chosen device, exporting the current settings as a new
// device and storing a screenshot as a device's preview image.
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include "controls/ZeButton.h"
#include "controls/panels/ZeCollapsiblePanel.h"
#include "controls/panels/ZeScroller.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/text/format/ZeFormatter.h"
#include "dialogs/ZeMessageDialog.h"
#include "dialogs/presets/ZeCategorizerItemSelector.h"
#include "dialogs/presets/ZeDeviceSaveDialog.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/window/ZeCompanionLaunch.h"
#include "plugin/state/ZeDevices.h"
#include "presets/ZePresetManager.h"

#include <algorithm>
#include <memory>

// Keeps the device browser, the plugin's current device and the device files in step. Picking an
// item loads that device; exporting goes the other way, writing the current settings to a file,
// reloading the categorizer and selecting the new entry. The browser's data lives in the plugin's
// device browser state, and the selector works on pointers into it. Methods that need the selector
// return at once while m_deviceBrowser is null.
std::function<int32_t(ZeControl& dialog)> ZeAudioPluginEditor::s_deviceSaveDialogShown;

namespace
{
constexpr uint8_t kPlainText = 24;

constexpr char kRandomizeHelp[] = "<name><img icon=Randomize> Randomize</name> button selectes a random sound by first "
                                  "selecting a random device and then its random preset.";

constexpr char kImageHelp[] =
    "<name><img icon=eye> Image</name> button stores the current screenshot as image for the device in the device "
    "list. Useful for device designers. By default it resizes the image of the device (only custom part if "
    "possible) making it as wide as possible. Hold <control>ctrl</control> to make it center the entire visible "
    "region instead. If you encounter an incorrect screenshot position under some DAW, try detaching the plugin "
    "window in the DAW.";

constexpr char kScreenshotRefused[] = "Can't make screenshot in current DAW due to its restrictions, try another DAW.";

// Depth-first search that tests the control itself before its children and returns the first
// match; a null control or an unknown id gives null.
ZeControl* DeviceFolderFind(ZeControl* control, const char* id)
{
    if (control == nullptr)
        return nullptr;
    if (control->id == ZeString::FromLatin1(id))
        return control;
    for (ZeControl* child : control->children)
        if (ZeControl* found = DeviceFolderFind(child, id))
            return found;
    return nullptr;
}

/// The control's rectangle in its window's coordinates.
ZeRect DeviceFolderWindowRect(const ZeControl& control)
{
    // A control at 40, 60 with a size of 300 x 200 gives 40, 60, 340, 260.
    return ZeRect{control.windowPosition.x, control.windowPosition.y, control.windowPosition.x + control.size.width,
                  control.windowPosition.y + control.size.height};
}

bool DeviceFolderAsk(ZeControl* owner, const char* key, bool yesRecommended)
{
    return AskQuestion(owner, ZeContentPtr(ZeFrameworkGlobals::Get().GetText(ZeString::FromLatin1(key)), kPlainText),
                       yesRecommended, ZeString());
}

void DeviceFolderError(ZeControl* owner, const ZeString& message)
{
    ShowErrorBox(owner, ZeContentPtr(message, kPlainText), ZeString());
}
} // namespace

void ZeAudioPluginEditor::CreateDeviceBrowser(ZeControl* panel)
{
    ZeDeviceBrowserState& browser = m_plugin.GetDeviceBrowserState();
    if (m_plugin.GetInputBusCount() == 0)
    {
        // An instrument offers its addons from the companion installer.
        auto* install =
            new ZeButton(panel, ZeString("Install"), ZeContentPtr(ZeString("Download & Install addons"), kPlainText));
        install->minimalClientSize.height = 28;
        install->colorize = ZeColor::FromRGBA(0, 127, 27, 255);
        install->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                       { ZeRunCompanionProgram(GetEditorWindow(), ZeString()); });
        ZeSideLayout::ZeSideLayout_Top(panel)->AddControl(install);
    }
    auto* selector =
        new ZeCategorizerItemSelector(panel, ZeString("Selector"), &browser.categorizer, &browser.view.categories,
                                      &browser.device.categories, !m_plugin.GetEditorOptions().deviceBrowserAtLeft);
    selector->controlType = 4;
    m_deviceBrowser = selector;
    panel->SetOverlayControl(selector);
    selector->SelectionEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnDeviceItemSelected(); });
    // Randomize picks a device (loaded through the selection), then one of its presets.
    selector->RandomizeEvent.AddHandler(this, [this](ZeControlEventArgs&) { m_plugin.SelectRandomDevicePreset(); });
    if (m_plugin.GetEditorOptions().deviceRandomizeHelp)
        if (ZeControl* randomize = DeviceFolderFind(selector, "Randomize"))
            randomize->SetHelp(ZeString::FromLatin1(kRandomizeHelp));
    // Comes last, so that the new selector starts on the plugin's current device.
    ActualiseDeviceBrowser(false);
}

// Returns the scroller's container, where the caller puts the device editors panel; the scroller
// itself is kept in m_deviceScroller. Without device presets it gets neither scroll flag.
ZeControl* ZeAudioPluginEditor::CreateDeviceScroller(ZeControl* parent)
{
    auto* scroller =
        new ZeScroller(parent, ZeString("Scroller"),
                       m_plugin.HasDevicePresets() ? ZeScroller::kHorizontal | ZeScroller::kVertical : 0, 2);
    scroller->minimalClientSize.height = m_plugin.GetEditorOptions().deviceMinHeight;
    m_deviceScroller = scroller;
    // Only device-folder mode has the browser whose selected item StoreDeviceImage writes to.
    if (!m_plugin.UsesDeviceList())
    {
        ZeContentPtr eye = ZeContentPtr_LiteralIcon("", kZeIconEye, 1, kPlainText);
        auto* image = new ZeCaptionButton(ZeString("Image"), eye, false, ZeBoolBinding());
        image->SetHelp(ZeString::FromLatin1(kImageHelp));
        image->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { StoreDeviceImage(); });
        scroller->AddCaptionButton(image);
    }
    return scroller->container;
}

void ZeAudioPluginEditor::ActualiseDeviceBrowser(bool rebuild)
{
    if (m_deviceBrowser == nullptr)
        return;
    // After a rescan the entries point to deleted items: they go before anything repaints.
    if (rebuild)
        m_deviceBrowser->ClearList();
    else
        m_deviceBrowser->Actualise();
    // Runs after either branch, and selects by name because pointers to the old items do not
    // survive a rescan.
    m_deviceBrowser->SelectItemByName(m_plugin.GetCurrentDeviceName(), true);
}

void ZeAudioPluginEditor::OnDeviceItemSelected()
{
    if (m_deviceBrowser == nullptr)
        return;
    m_plugin.LoadDevice(m_deviceBrowser->GetSelectedItemName(), true);
    // The member is read afresh after the load, so a browser that went away during it is not
    // touched.
    if (m_deviceBrowser == nullptr)
        return;
    ZeCategorizer& categorizer = m_plugin.GetDeviceBrowserState().categorizer;
    // CountPresets is reached only with an item selected; the list is rebuilt and the cache
    // written only when it returns true.
    if (ZeCategorizerItem* item = m_deviceBrowser->GetSelectedItem();
        item != nullptr && categorizer.CountPresets(*item))
    {
        m_deviceBrowser->RebuildAndRepaint();
        categorizer.SaveCache();
    }
}

// With noQuestions the dialog is built but not shown: its initial values, with the current
// device's file name, are used as they stand, and both questions are skipped. Errors still open a
// box.
void ZeAudioPluginEditor::ExportDevice(bool noQuestions)
{
    ZeControl* owner = GetEditorContainer();
    ZeDeviceBrowserState& browser = m_plugin.GetDeviceBrowserState();
    ZeCategorizer& categorizer = browser.categorizer;
    int32_t editableCategory = -1;
    int32_t editableFlag = -1;
    const bool hasEditable = categorizer.FindFlag(ZeString("Editable"), &editableCategory, &editableFlag);
    try
    {
        if (!noQuestions && !DeviceFolderAsk(owner, hasEditable ? "DEV_ExportEditable" : "DEV_Export", true))
            return;
        auto dialog = std::make_unique<ZeDeviceSaveDialog>(owner, ZeString("SaveDevice"), ZeString("Export device"),
                                                           &categorizer, &browser.device.categories, &browser.info,
                                                           ZeFile::GetFileName(m_plugin.GetCurrentDeviceName()));
        if (!noQuestions)
        {
            // The hook may answer in the user's place: 0 lets the modal dialog run, 1 goes on with
            // the export without it, and another value ends the export.
            const int32_t answered = s_deviceSaveDialogShown ? s_deviceSaveDialogShown(*dialog) : 0;
            if ((answered != 0 ? answered : dialog->RunModal()) != 1)
                return;
        }
        // The file name typed by the user names a file of the chosen sub-folder, never one outside it.
        const ZeString fileName = dialog->GetFileName();
        // A separator is refused even where the path would stay inside the folder, so "Bass/Sub"
        // throws. The exception lands in the catch below and is shown as an error box.
        if (!DevicesNameStaysInside(fileName) || fileName.FindChar(u'/') >= 0 || fileName.FindChar(u'\\') >= 0)
            throw ZeException(ZeString(),
                              ZeFormatter(ZeString("The device name \"{0}\" leaves the device folder."))
                                  .AddString(fileName)
                                  .GetText(),
                              ZeErrorCode::InvalidContent);
        // Stored before the next question, so the dialog's information stays in the browser state
        // even when the user answers no there.
        browser.info = dialog->GetInfoCopy();
        // Each category has a 64-bit mask with one bit per flag: flag 3 is tested with the value
        // 8. The 1 is widened first, because shifting a 32-bit int by 32 or more is undefined. The
        // question comes only when the bit is clear, and hasEditable is tested first because both
        // indices are -1 until a flag is found.
        if (hasEditable && !noQuestions &&
            (browser.device.categories.include[editableCategory] & (uint64_t(1) << editableFlag)) == 0 &&
            !DeviceFolderAsk(owner, "DEV_Noneditable", false))
            return;
        ZeXMLElement tree;
        m_plugin.MakeDeviceContent(tree);
        const ZeString saved = dialog->SaveDevice(tree);
        // An empty name ends the export with the current device name unchanged.
        if (saved.IsEmpty())
            return;
        // The name is set first because ActualiseDeviceBrowser selects by it. The cache is loaded
        // again before the list is told to drop its entries, and the presets and decorations of
        // the new device are in place before the panel is rebuilt from them.
        m_plugin.SetCurrentDeviceName(saved);
        categorizer.LoadCache();
        ActualiseDeviceBrowser(true);
        m_plugin.SetupDevicePresets(true);
        m_plugin.LoadDeviceDecorations();
        ActualiseDevicePanel(false);
    }
    catch (const ZeException& e)
    {
        DeviceFolderError(owner, e.GetMessage());
    }
}

void ZeAudioPluginEditor::StoreDeviceImage()
{
    if (m_deviceBrowser == nullptr || m_deviceEditors == nullptr)
        return;
    ZeCategorizerItem* item = m_deviceBrowser->GetSelectedItem();
    if (item == nullptr)
        return;
    ZeControl* owner = GetEditorContainer();
    try
    {
        ZeBitmap shot;
        ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
        ZeControl* window = m_deviceEditors->window;
        // The null tests come first, so the capture runs only with a window system and a window. A
        // capture that fails or comes back empty ends in the same message.
        if (system == nullptr || window == nullptr || !system->CaptureWindow(window, shot) || shot.GetWidth() <= 0 ||
            shot.GetHeight() <= 0)
        {
            DeviceFolderError(owner, ZeString::FromLatin1(kScreenshotRefused));
            return;
        }
        // The device's (first) custom GUI page when it has one, else the whole Easy screen.
        ZeRect rect = DeviceFolderWindowRect(m_customPartControl != nullptr ? *m_customPartControl : *m_deviceEditors);
        // The rectangle is in the coordinates of the window that was captured, so it is applied to
        // the shot without conversion.
        shot.Crop(rect);
        // Cropping can leave nothing, for example when the page has no size yet.
        if (shot.GetWidth() <= 0 || shot.GetHeight() <= 0)
        {
            DeviceFolderError(owner, ZeString("There is no device at the moment."));
            return;
        }
        // Without an owner there is no control to ask for the keys, and centre is false.
        const bool centre = owner != nullptr && (owner->GetModifierKeys() & kModifierControl) != 0;
        m_plugin.GetDeviceBrowserState().categorizer.MakeItemImage(*item, shot, centre);
        m_deviceBrowser->RebuildAndRepaint();
        RepaintEditor();
    }
    catch (const ZeException&)
    {
        // The exception's own text is dropped for the fixed message, unlike in ExportDevice.
        DeviceFolderError(owner, ZeString::FromLatin1(kScreenshotRefused));
    }
}
