// ZePresetMenu: the preset manager's menu of presets, its preset window opener, and the transfer of one
// preset through the clipboard or a file.
#include "dialogs/presets/ZePresetMenu.h"

#include "controls/ZeStatic.h"
#include "controls/ZeStyleConfiguration.h"
#include "controls/menus/ZeMenu.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "core/text/format/ZeFormatter.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "dialogs/presets/ZeOnlinePresetExchange.h"
#include "dialogs/presets/ZePresetBackupDialogs.h"
#include "dialogs/presets/ZePresetBar.h"
#include "dialogs/presets/ZePresetBrowser.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZePopupDocumenter.h"
#include "gui/windowing/ZeClipboard.h"
#include "platform/ZeWindowMessages.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"

#include <exception>
#include <memory>
#include <optional>

namespace
{
// Offers a manager's presets in a pop-up menu or in the preset window, and moves a single preset
// through the clipboard or a file. The two register functions install the callbacks and factories
// that connect the manager, the browser and the style configuration to this code. A chosen menu
// entry comes back as a number, which OnPresetMenuSelect turns into an action on the window
// remembered when the menu was shown. The four transfers need an attached manager with an owner,
// and the owner does the actual saving and loading of the preset.
constexpr int64_t kAddValue = 100000;
// Menu values below kAddValue are preset positions, and the commands start there. The menu limit
// must stay below kAddValue, or a preset's position would be taken for a command.
constexpr int64_t kPresetsValue = 100001;
constexpr int64_t kEditValue = 100002;
constexpr int32_t kMenuLimit = 100;
constexpr uint16_t kFileDialogOptions = 62;

bool IsPreset(const ZeXMLElement& element)
{
    return element.GetName().EqualsNoCase(ZeString("preset"));
}

void ShowError(ZeControl* window, const ZeString& message)
{
    ShowErrorBox(window, ZeContentPtr(message, 24), ZeString());
}

// Runs a transfer: a ZeException answers false quietly, anything else also goes to the debug log.
template <class F> bool Guarded(const char* method, F work)
{
    try
    {
        return work();
    }
    catch (const ZeException&)
    {
        // Callers get the same false for a failure as for work that answered false itself, such as
        // a cancelled dialog.
        return false;
    }
    catch (...)
    {
        ZeLogSystemException(method);
        return false;
    }
}

void ShowFileError(ZeControl* window, const char* pattern, const ZeString& path)
{
    ShowError(window, ZeFormatter(ZeString::FromUTF8(pattern)).AddString(path).GetText());
}

// The file dialog of the transfer: "{name}IO", one file type, the manager's titles.
struct TransferDialog
{
    // The dialog gets a pointer to this list, so it is a member and outlives the dialog. Run adds
    // to it on each call, so an object is meant for one run.
    ZeFileTypeFilterList filters;
    ZeString path;

    bool Run(ZePresetManager& manager, ZeControl* window, bool save)
    {
        filters.Add(manager.GetFileFilterName(), manager.GetFileExtension());
        ZeString title = save ? manager.GetSaveDialogTitle() : manager.GetLoadDialogTitle();
        // A manager without a title of its own gets the plain "Save" or "Load".
        if (title.IsEmpty())
            title = ZeString(save ? "Save" : "Load");
        ZeString name = manager.GetPresetName();
        name.Append(ZeString("IO"));
        ZeFileSelectorWindow dialog(window, name, save, title, &filters, ZeString(), kFileDialogOptions);
        // The path is set only after the dialog was confirmed. Cancelling and an empty path both
        // answer false, so a caller that gets true has a path to work with.
        if (dialog.RunDialog() != 1)
            return false;
        path = dialog.GetFullPath();
        return !path.IsEmpty();
    }
};

// Brings the preset bar in line with the manager: the current preset's name, or the default
// caption when there is none, and buttons enabled only while the manager is attached. The manager
// must already have its presets button, which is used without a check.
void UpdateBar(ZePresetManager& manager)
{
    ZeCaptionButton* presets = manager.GetPresetsButton();
    const ZeString& name = manager.GetCurrentPreset().name;
    ZeContentPtr content(name.IsEmpty() ? manager.GetDefaultCaption() : name, 24);
    content.Edit().SetIcon(kZeIconPresets);
    // A long preset name must not widen the bar: its text asks for no width of its own.
    if (!name.IsEmpty())
        content.Edit().flags |= 0x10;
    presets->content = content;
    const bool enabled = manager.IsAttached();
    presets->SetEnabled(enabled);
    for (ZeCaptionButton* button : manager.GetBarButtons())
        button->SetEnabled(enabled);
    // The button's counterpart in a panel shows the same content. A missing one, or one that is
    // not a ZeStatic, gives null here and is skipped.
    if (auto* panelButton = dynamic_cast<ZeStatic*>(presets->panelButton))
    {
        panelButton->SetContent(content);
        panelButton->RequestRepaint();
    }
}

// Takes over the window and deletes it, so the caller's pointer is dead afterwards. An exception
// while hiding is logged and does not prevent the delete.
void DropWindow(ZeControl* window) noexcept
{
    try
    {
        if (window->flags.visible)
            window->HideWindow();
    }
    catch (...)
    {
        ZeLogSystemException("ZePresetManager::DropPresetWindow");
    }
    delete window;
}

void RelayoutWindow(ZeControl* window)
{
    window->ComputeMinimalSize();
    window->RequestRepaint();
}

// The preset window of every manager is the preset browser, whose backup, restore and online
// exchange buttons run the backup dialogs and the manager's exchange.
ZeControl* MakePresetBrowser(ZePresetManager& manager, ZeControl* parent)
{
    // The caller owns the new window: ShowPresetWindow hands it to the manager, while
    // ZeDocumentPresetWindow deletes it after use.
    return new ZePresetBrowser(&manager, parent);
}

void BrowserRestore(ZePresetManager& manager, ZeControl* window)
{
    // Adapts the argument order: the hook passes the manager first, the restore dialog takes the
    // window first.
    RestoreAllPresets(window, &manager);
}

void BrowserExchange(ZePresetManager& manager, ZeXMLElement* preset, ZeControl* window)
{
    ZeOnlinePresetExchange::ExchangePresets(manager, preset, window);
}

// The colour settings window's colour schemes: the preset bar with names and navigation.
void ColorSchemeButtons(ZePresetManager& presets, ZeControl* panel)
{
    ZePresetBar::CreatePresetButtons(presets, panel, 1, false, true, true);
}
} // namespace

// Has to run before a preset window is wanted, since ShowPresetWindow returns without doing
// anything while no factory is set.
void ZeRegisterPresetWindows()
{
    ZePresetWindowHooks hooks;
    hooks.updatePresetBar = &UpdateBar;
    hooks.dropPresetWindow = &DropWindow;
    hooks.relayoutWindow = &RelayoutWindow;
    ZePresetManager::SetWindowHooks(hooks);
    ZePresetManager::SetPresetWindowFactory(&MakePresetBrowser);
    ZePresetBrowser::Hooks browserHooks;
    browserHooks.backup = &BackupAllPresets;
    browserHooks.restore = &BrowserRestore;
    browserHooks.exchange = &BrowserExchange;
    ZePresetBrowser::SetHooks(browserHooks);
}

void ZeRegisterPresetButtonsFactory()
{
    ZeBaseStyleConfiguration::SetPresetButtonsFactory(&ColorSchemeButtons);
}

// [SECTION] The preset menu

bool ZePresetMenu::ShowPresetMenu(ZePresetManager& manager, ZeControl* window, bool withEdit)
{
    // False means that no menu was shown. True says only that it was opened; the choice arrives
    // later through ChosenEvent.
    if (!manager.IsAttached() || !window)
        return false;
    // Comes before both the names and the tree are read, because the loop below pairs the two by
    // position.
    manager.LoadXML();
    ZeArray<ZeString> names;
    manager.CollectPresetNames(window, names, kMenuLimit);
    // A window without a top-level window above it counts as its own.
    ZeControl* top = window->window ? window->window : window;
    auto* menu = new ZeMenu(window, ZeString("Menu"));
    // The top-level window keeps one pop-up menu: an older one is closed and deleted here.
    ZeMenuOwnerSlot::Hold(top, menu);
    // An owner whose pictures stand for its presets lists them as pictures (a preset without one,
    // or that cannot be read, by its name).
    ZePresetObject* owner = manager.GetOwner();
    // Walks the tree in step with the names. With preset A, a folder and preset B at the top
    // level, name 0 meets A, and name 1 skips the folder and meets B. This relies on the names
    // following the order of the top-level presets.
    ZeXMLElement* preset = manager.GetTree().GetFirstSubItem();
    for (int32_t i = 0; i < names.Count(); ++i)
    {
        while (preset != nullptr && !IsPreset(*preset))
            preset = preset->GetNext();
        ZeContentPtr picture;
        if (preset != nullptr && owner != nullptr)
            try
            {
                // Filled only for a compressed preset. The pointer below then refers to this
                // expanded copy, so the copy must live until the picture entry is made; the preset
                // in the tree is not the one described.
                std::optional<ZeXMLElement> expanded;
                ZeXMLElement* described = preset;
                if (preset->FindAttribute("compressed"))
                {
                    ZePresetManager::ExpandPreset(*preset, expanded.emplace());
                    described = &*expanded;
                }
                picture = ZePresetPictureEntry(*owner, *described, window);
            }
            catch (const ZeException&)
            {
            }
        // Both kinds of entry carry the position i as their value, so a choice is handled the same
        // way for pictures and names. After an exception above the picture is still empty and the
        // name is used.
        if (picture.Get() != nullptr)
            menu->AddItem(new ZeMenuItem(picture, i));
        else
            menu->AddMenuItem(names[i], -1, i);
        if (preset != nullptr)
            preset = preset->GetNext();
    }
    // The manager's own entries say what they do on a second line.
    menu->AddItem(new ZeMenuItem(ZeString("Add"), ZeString("Creates a new preset using current settings."), kZeIconAdd,
                                 kAddValue));
    menu->AddItem(new ZeMenuItem(ZeString("Presets"), ZeString("Displays a full presets window."), kZeIconPresets,
                                 kPresetsValue));
    if (withEdit)
        menu->AddItem(new ZeMenuItem(ZeString("Edit"), ZeString("Displays an editor for current settings."),
                                     kZeIconPencil, kEditValue));
    // Kept for OnPresetMenuSelect, which gets the manager and the event but not this window.
    manager.SetMenuWindow(window);
    ZePresetManager* chooser = &manager;
    // The handler holds a plain pointer to the manager, so the manager must still exist when an
    // entry is chosen.
    menu->ChosenEvent.AddHandler(chooser, [chooser](ZeControlEventArgs& args) { OnPresetMenuSelect(*chooser, args); });
    menu->ShowAtCursor();
    return true;
}

void ZePresetMenu::OnPresetMenuSelect(ZePresetManager& manager, ZeControlEventArgs& args)
{
    ZeControl* window = manager.GetMenuWindow();
    // The event system would swallow a failure silently; the user is told instead.
    try
    {
        const int64_t value = args.code;
        // Value 3 is the fourth top-level preset, matching the numbering given in ShowPresetMenu.
        // A value that is neither a position nor one of the three commands does nothing.
        if (value >= 0 && value < kAddValue)
            manager.ApplyPreset(*manager.GetTopLevelPreset(static_cast<int32_t>(value)), window);
        else if (value == kAddValue)
            manager.AddPreset(window, ZeString());
        else if (value == kPresetsValue)
            ShowPresetWindow(manager, window, false);
        else if (value == kEditValue)
        {
            // Editing is not done here: a record naming the manager as sender is posted to the
            // global event queue for the handlers of OnEditRequest.
            ZePresetEventArgs record;
            record.sender = &manager;
            manager.OnEditRequest.Post(ZeGlobalEventQueue(), record);
        }
    }
    catch (const ZeException& e)
    {
        ShowError(window, e.GetMessage());
    }
}

void ZePresetMenu::OnPresetsMenuClick(ZePresetManager& manager, ZeControlEventArgs& args)
{
    // The menu opened from this button leaves out the Edit entry.
    ShowPresetMenu(manager, args.GetControl(), false);
}

void ZePresetMenu::OnPresetsClick(ZePresetManager& manager, ZeControlEventArgs& args)
{
    if (!manager.IsAttached())
        return;
    ZeControl* control = args.GetControl();
    // A preset file the window cannot show (a folder without its name) is reported, not dropped
    // by the event system.
    try
    {
        // A click with Control held applies a random preset instead of opening the window. Without
        // a control there are no modifier keys to ask for, and the window is opened with a null
        // parent.
        if (control && (control->GetModifierKeys() & kModifierControl))
            manager.SelectRandomPreset(control);
        else
            ShowPresetWindow(manager, control, false);
    }
    catch (const ZeException& e)
    {
        ShowError(control, e.GetMessage());
    }
}

// [SECTION] The preset window

void ZeDocumentPresetWindow(ZePresetManager& manager, ZeCaptionButtonDocumentArgs& args)
{
    // The conditions are tested first, so that no window is built when it cannot be documented.
    const ZePresetWindowFactory factory = ZePresetManager::GetPresetWindowFactory();
    if (!factory || !ZeCanDocumentPopup(args.context) || !manager.IsAttached())
        return;
    // This window exists only to be documented. It is not handed to the manager and is deleted at
    // the end of the function, so a preset window that is already open is not replaced.
    const std::unique_ptr<ZeControl> popup(factory(manager, args.control));
    if (popup)
        ZeDocumentPopupWindow(*popup, args.context);
}

// Works as a switch: a call while the preset window is visible closes it, otherwise a new one is
// created and shown.
void ZePresetMenu::ShowPresetWindow(ZePresetManager& manager, ZeControl* window, bool modal)
{
    if (ZeControl* shown = manager.GetPresetWindow())
    {
        const ZeSize size = shown->size;
        // A window that is hidden or has no area does not count as open. The call then goes on to
        // create a new one instead of closing something the user cannot see.
        if (size.width > 0 && size.height > 0 && shown->IsVisibleWithParents(true))
        {
            manager.DropPresetWindow();
            return;
        }
    }
    const ZePresetWindowFactory factory = ZePresetManager::GetPresetWindowFactory();
    if (!factory)
        return;
    ZeControl* created = factory(manager, window);
    if (!created)
        return;
    // Handed over before it is shown, so the manager already knows the window while it opens and
    // the next call can find and close it.
    manager.AdoptPresetWindow(created);
    const ZeControl* top = window ? (window->window ? window->window : window) : nullptr;
    // A window opened from a modal one becomes modal as well, even if the caller did not ask for
    // it. With a null window only the caller's wish counts.
    if (modal || (top && top->flags.modal))
        created->ShowModalNonBlocking();
    else
        created->ShowWindow();
}

// [SECTION] Clipboard

bool ZePresetMenu::ClipboardCopy(ZePresetManager& manager, ZeControl* window)
{
    ZePresetObject* owner = manager.GetOwner();
    if (!manager.IsAttached() || !owner)
        return false;
    return Guarded("ZePresetManager::ClipboardCopy",
                   [&]
                   {
                       ZeXMLElement element;
                       element.SetName(manager.GetPresetName());
                       owner->SavePreset(element, 0, window, true, ZeString());
                       // Holding Alt while copying turns the second argument of SetXML to false.
                       // Without a window Alt counts as not pressed.
                       const bool plainText = window && (window->GetModifierKeys() & kModifierAlt);
                       ZeClipboard::SetXML(element, !plainText);
                       return true;
                   });
}

// The counterpart of ClipboardCopy: it gives the element the same name before the clipboard is
// read into it, then lets the owner load it.
bool ZePresetMenu::ClipboardPaste(ZePresetManager& manager, ZeControl* window)
{
    ZePresetObject* owner = manager.GetOwner();
    if (!manager.IsAttached() || !owner)
        return false;
    return Guarded("ZePresetManager::ClipboardPaste",
                   [&]
                   {
                       ZeXMLElement element;
                       element.SetName(manager.GetPresetName());
                       ZeClipboard::GetXML(element);
                       const bool result = owner->LoadPreset(element, window);
                       // Listeners are told only after the owner accepted the preset, so a refused
                       // one leaves no notification behind.
                       if (result)
                           manager.NotifyPresetLoaded();
                       return result;
                   });
}

// [SECTION] Files

bool ZePresetMenu::FileSave(ZePresetManager& manager, ZeControl* window)
{
    // Without an owner there is nothing that could write the preset, so the dialog is not even
    // opened.
    ZePresetObject* owner = manager.GetOwner();
    if (!manager.IsAttached() || !owner)
        return false;
    return Guarded("ZePresetManager::FileSave",
                   [&]
                   {
                       TransferDialog dialog;
                       if (!dialog.Run(manager, window, true))
                           return false;
                       // The inner try block is there for the message: it knows the path and names
                       // it to the user. Exceptions of other types pass on to Guarded, which logs
                       // them. A cancelled dialog has returned before this and shows no error.
                       try
                       {
                           ZeXMLElement element;
                           element.SetName(manager.GetPresetName());
                           // The owner is given the file's bare name, so a path ending in
                           // "Warm.ext" passes "Warm".
                           owner->SavePreset(element, 0, window, true,
                                             ZeFile::GetFileNameWithoutExtension(dialog.path));
                           // The file is written only after the owner has filled the element. If
                           // SavePreset throws, a file already at that path is left as it was.
                           element.SaveXMLToFile(dialog.path, false);
                           return true;
                       }
                       catch (const ZeException&)
                       {
                           ShowFileError(window, "Error saving file \"{0}\".", dialog.path);
                           return false;
                       }
                   });
}

// Three ways lead to false: a cancelled dialog and a preset the owner refuses, both without a
// message, and a ZeException while loading, which is shown with the path.
bool ZePresetMenu::FileLoad(ZePresetManager& manager, ZeControl* window)
{
    ZePresetObject* owner = manager.GetOwner();
    if (!manager.IsAttached() || !owner)
        return false;
    return Guarded("ZePresetManager::FileLoad",
                   [&]
                   {
                       TransferDialog dialog;
                       if (!dialog.Run(manager, window, false))
                           return false;
                       try
                       {
                           // Loading from the file refuses, before it opens anything, what is not a
                           // regular file of a sane size: a named pipe would block the GUI for ever.
                           ZeXMLElement element;
                           element.LoadFromFile(dialog.path);
                           if (!owner->LoadPreset(element, window))
                               return false;
                           // Reached only after a successful load. An exception from the
                           // notification itself is also reported as an error loading the file,
                           // since it is inside the same try block.
                           manager.NotifyPresetLoaded();
                           return true;
                       }
                       catch (const ZeException&)
                       {
                           ShowFileError(window, "Error loading file \"{0}\".", dialog.path);
                           return false;
                       }
                   });
}
