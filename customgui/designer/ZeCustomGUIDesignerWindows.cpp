// The designer windows of single project objects: a text style's settings window and the loading
// of an Image item's picture through the file selection.
#include "bindings/ZeValueBinding.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeControlBuilder.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "core/module/ZeModuleRegistry.h"
#include "core/text/format/ZeFormatter.h"
#include "customgui/items/ZeCustomGUI.h"
#include "customgui/model/ZeCustomGUIDisplayItems.h"
#include "customgui/model/ZeCustomGUIFont.h"
#include "dialogs/files/ZeFileSelector.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "dialogs/presets/ZePresetBar.h"
#include "graphs/special/ZeFontSelector.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeGuiModule.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "presets/ZePresetManager.h"

#include <algorithm>

namespace
{
ZeContentPtr Caption(const char* text)
{
    return ZeContentPtr(ZeString::FromLatin1(text), 24);
}

// The root window control that the designer's top-level windows are made under: the project's,
// else the window module's. Throws "No window system." without either.
ZeControl* RootWindowFor(const ZeCustomGUI* project)
{
    // The project's own root comes first. The dynamic_cast gives null for a module of another type
    // just as for none, so the one test below covers both before the root window is asked for.
    if (project != nullptr && project->windowRoot != nullptr)
        return project->windowRoot;
    auto* module = dynamic_cast<ZeWindowsModule*>(ZeModuleFind(ZeString()));
    if (module == nullptr || module->GetRootWindow() == nullptr)
        throw ZeException(ZeString(), ZeString("No window system."), 0);
    return module->GetRootWindow();
}

// A two-state box stores only 0 and 1, a bool's own representations: it binds the bool's byte.
ZeCheckStateReference BoolState(bool& value) noexcept
{
    return ZeCheckStateReference::Outside(reinterpret_cast<uint8_t*>(&value));
}
} // namespace

// ---- the text style's settings window ----

void ZeCustomGUIFont::RaiseChanged()
{
    // The arguments carry this style's address, so a handler can act on the style that changed
    // without capturing it. The designer's handler in BuildFonts uses args.font to prepare that
    // style's fonts again and then rerenders.
    ZeCustomGUIFontEventArgs args;
    args.font = this;
    changedEvent.ExecuteImmediately(args);
}

// Compares the flag the list was last filled with against the style's own flag, so a call without
// a real change costs nothing. This lets both the check box and RefreshSettingsWindow call it
// freely. It does not raise the changed event, because the flag decides which faces are offered
// and leaves the chosen face alone.
void ZeCustomGUIFont::OnGlobalFontsToggled()
{
    if (m_fontList == nullptr || m_fontList->includeAll == includeGlobalFonts)
        return;
    m_fontList->includeAll = includeGlobalFonts;
    m_fontList->Fill();
    // Filling builds the entries anew, so the current face has to be selected again afterwards.
    m_fontList->SelectByText(face, false);
}

// Brings a window that is already built in line with the style's fields. Before the first
// ShowSettingsWindow there is nothing to update, since the window reads the fields when it is
// built.
void ZeCustomGUIFont::RefreshSettingsWindow()
{
    if (!m_settingsWindow)
        return;
    OnGlobalFontsToggled();
    // OnGlobalFontsToggled returns early when the flag is unchanged, so the face is selected here
    // as well; otherwise a change of the face alone would not reach the list.
    if (m_fontList != nullptr)
        m_fontList->SelectByText(face, false);
    m_settingsWindow->Invalidate();
}

// The window is built on the first call and kept by the style; later calls only show and activate
// it. The controls are bound to the style's own fields by address, so they edit the style directly
// and there is no separate step that applies the values.
void ZeCustomGUIFont::ShowSettingsWindow(ZeControl* asking)
{
    if (!m_settingsWindow)
    {
        // An asking control inside a window, such as the style's button in the designer, makes
        // that window the owner of this one.
        ZeControl* ownerWindow = asking != nullptr && !asking->IsWindow() ? asking->window : nullptr;
        auto window = std::make_unique<ZeControl>(RootWindowFor(owner), ZeString("CustomGUIDesigner_Font"));
        ZeString caption("Font ");
        caption.Append(styleName);
        window->InitializeAsWindow(ownerWindow, caption);
        ZeControl* w = window.get();
        // The preset bar: Random, the preset selector, and Copy and Paste.
        m_presets = std::make_unique<ZePresetManager>();
        m_presets->Setup(this, ZeString("CustomGUIDesigner_Font"), w, ZeString());
        ZePresetBar::CreateControls(*m_presets, w, 0, false);

        new ZeLayoutGrid(w, 2);
        // The knob runs from 1 to 1000 with 20 as its reset value. Unlike Width, where 0 stands
        // for automatic, a height of 0 cannot be set here.
        ZeControl* heightKnob = ZeControlBuilder::AddKnobToGrid(
            w, Caption("Height"), ZeString("Height"),
            new ZeValueBindingDouble(ZeValueRef<double>(&height), 1.0, 1000.0, 20.0), true);
        heightKnob->SetHelp(ZeString("<name>Height</name> controls the font height."));

        new ZeLayoutGrid(w, 4);
        struct Field
        {
            // The id serves twice: as the control's name and as the visible caption beside it.
            const char* id;
            // Allocated in the table and handed to exactly one button in the loop below; the table
            // itself never frees it.
            ZeValueBinding* binding;
            const char* help;
        };
        const Field fields[] = {
            {"Width", new ZeValueBindingDouble(ZeValueRef<double>(&width), 0.0, 1000.0, 0.0),
             "<name>Width</name> controls the font width. Keep it 0 for 'automatic'."},
            {"Space", new ZeValueBindingDouble(ZeValueRef<double>(&spaceBetweenChars), -32.0, 32.0, 0.0),
             "<name>Space</name> lets you increase or decrease the spacing between characters."},
            {"Vertical shift", new ZeValueBindingInt(ZeValueRef<int32_t>(&verticalShift), -32, 32, 0),
             "<name>Vertical shift</name> moves the text upwards or downwards."},
            {"Vertical space", new ZeValueBindingInt(ZeValueRef<int32_t>(&verticalSpace), -32, 32, 0),
             "<name>Vertical space</name> lets you increase or decrease the vertical spacing between multiple "
             "lines of text."},
        };
        // Collects the controls whose change alters the look of the text, so that one loop can
        // connect them all to RaiseChanged. The global fonts box stays out because it only refills
        // the list, and the list raises the event itself after storing the face.
        ZeArray<ZeControl*> forwarded;
        forwarded.Add(heightKnob);
        for (const Field& field : fields)
        {
            ZeValueButton* button =
                ZeControlBuilder::AddValueButton(w, ZeString::FromLatin1(field.id), field.binding, true);
            button->SetHelp(ZeString::FromLatin1(field.help));
            ZeControlBuilder::AddWithLabel(w, Caption(field.id), button);
            forwarded.Add(button);
        }

        auto* row = ZeSideLayout::ZeSideLayout_Top(w);
        auto* boldBox = new ZeCheckBox(w, ZeString("Bold"), Caption("Bold"), BoolState(bold));
        auto* italicBox = new ZeCheckBox(w, ZeString("Italic"), Caption("Italic"), BoolState(italic));
        auto* globalBox = new ZeCheckBox(w, ZeString("EnableGlobalFonts"), Caption("Enable global fonts"),
                                         BoolState(includeGlobalFonts));
        for (ZeControl* box :
             {static_cast<ZeControl*>(boldBox), static_cast<ZeControl*>(italicBox), static_cast<ZeControl*>(globalBox)})
            row->AddControl(box);
        forwarded.Add(boldBox);
        forwarded.Add(italicBox);

        // The list gets the flag's present value, which OnGlobalFontsToggled later compares with
        // the field to see whether a refill is due.
        m_fontList = new ZeFontListBox(w, ZeString("FontList"), includeGlobalFonts);
        m_fontList->minimalClientSize = ZeSize{200, 8 * 24};
        m_fontList->SetHelp(ZeString("<name>Font list</name> displays all 'font faces' available for this font."));
        m_fontList->Fill();
        // Selected after Fill, when the entries exist, and before the selection handler is added
        // below, so building the window does not report a change of face.
        m_fontList->SelectByText(face, false);
        w->SetOverlayControl(m_fontList);

        for (ZeControl* control : forwarded)
            control->ChangeEvent.AddHandler(w, [this](ZeControlEventArgs&) { RaiseChanged(); });
        globalBox->ChangeEvent.AddHandler(w, [this](ZeControlEventArgs&) { OnGlobalFontsToggled(); });
        m_fontList->SelectionChangedEvent.AddHandler(w,
                                                     [this](ZeControlEventArgs&)
                                                     {
                                                         // The face is stored before the event is raised,
                                                         // because the handlers prepare the fonts from the
                                                         // style's fields and would otherwise still use the
                                                         // old face.
                                                         face = m_fontList->GetSelectedName();
                                                         RaiseChanged();
                                                     });
        // Handed over only once complete. An exception while building destroys the local window
        // and leaves this pointer empty, so the next call builds again.
        m_settingsWindow = std::move(window);
    }
    m_settingsWindow->ShowWindow();
    m_settingsWindow->ActivateWindow();
}

// ---- the Image item's picture file ----

namespace
{
// The image dialogs of an item open over its settings window, or over the designer without one.
ZeControl* ImageDialogOwner(ZeCustomGUI* project) noexcept
{
    if (project == nullptr)
        return nullptr;
    return project->itemSettingsWindow != nullptr ? project->itemSettingsWindow.get() : project->designerWindow;
}
} // namespace

// Serves both the live preview and the final choice. A file that fails to load throws before the
// size is touched, so width and height keep their values; the change is announced in either case.
void ZeCustomGUIImageItem::LoadImageFile(const ZeString& path)
{
    try
    {
        image.Load(path);
        if (changeSizeWhenLoading)
        {
            width = image.GetWidth();
            height = image.GetHeight();
            // Each side is limited on its own, so the proportions can change: a 2000 x 500 picture
            // on a 1400 x 1000 background makes the item 1400 x 500. Without a background the
            // limit is skipped, as it would shrink the item to nothing.
            if (owner != nullptr && owner->background.GetWidth() > 0)
            {
                width = std::min(width, owner->background.GetWidth());
                height = std::min(height, owner->background.GetHeight());
            }
        }
    }
    catch (const ZeException&)
    {
        ShowErrorBox(ImageDialogOwner(owner),
                     ZeContentPtr(ZeFormatter(ZeString("Error loading file \"{0}\".")).AddString(path).GetText(), 24),
                     ZeString());
    }
    NotifyChanged();
}

void ZeCustomGUIImageItem::AskImageFile(bool stock)
{
    const ZeString folder = stock ? GetStockImageFolder() : ZeString();
    // The dialog's name differs between stock and own pictures, and the appended image id tells
    // items with different ids apart.
    ZeString name = ZeString::FromLatin1(stock ? "CustomGUIDesigner_LoadStockImage" : "CustomGUIDesigner_LoadImage");
    name.Append(imageId);
    ZeFileSelectorWindow selector(ImageDialogOwner(owner), name, false,
                                  ZeString::FromLatin1(stock ? "Load stock image" : "Load image"),
                                  &ZeFileTypeFilterList::ImageFiles(), folder, 190);
    // Live preview: every file the user passes over is shown in the item at once.
    selector.selector->FileClicked.AddHandler(&selector, [this, &selector](ZeControlEventArgs&)
                                              { LoadImageFile(selector.GetFullPath()); });
    // Loads once more on confirmation, which also covers a path that no FileClicked event has
    // reported.
    if (selector.RunDialog() == 1)
        LoadImageFile(selector.GetFullPath());
}
