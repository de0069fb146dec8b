// The create-product dialog and its results window.
#include "plugin/editors/window/ZeCreateProductWindows.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeControlBuilder.h"
#include "controls/edit/ZeEdit.h"
#include "controls/lists/ZeListBox.h"
#include "controls/lists/ZeListModel.h"
#include "controls/panels/ZePanel.h"
#include "core/ZeException.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/files/ZeDirectorySelectorWindow.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeCaptionButton.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"

namespace
{
constexpr uint8_t kProductTextFlags = 24;
// The control type of a top-level window.
constexpr int32_t kProductWindowType = 2;

struct PanelTexts
{
    const char* name;
    const char* panelHelp;
    const char* folderHelp;
    const char* includeHelp;
    const char* excludeHelp;
};

const PanelTexts kPanelTexts[3] = {
    {"Presets", "<name>Presets panel</name> lets you include global presets of the plugin in the product.",
     "<name>Folder</name> defines preset folder to include. The folder will be replicated at the exact same location "
     "on the computers the product is installed on. If you don't specify a folder, all presets will be included, so "
     "you should use keywords to filter only the relevant ones instead.",
     "<name>Keywords include</name> may contain multiple strings delimited by ';', which need to be present inside "
     "each preset name or folder.",
     "<name>Keywords exclude</name> may contain multiple strings delimited by ';', which must not be present inside "
     "each preset name or folder."},
    {"Devices", "<name>Devices panel</name> lets you include devices in the product.",
     "<name>Folder</name> defines device folder to include. The folder will be replicated at the exact same location "
     "(relative to their device path) on the computers the product is installed on. If you don't specify a folder, "
     "all devices will be included, so you should use keywords to filter only the relevant ones instead.",
     "<name>Keywords include</name> may contain multiple strings delimited by ';', which need to be present inside "
     "each device name or folder.",
     "<name>Keywords exclude</name> may contain multiple strings delimited by ';', which must not be present inside "
     "each device name or folder."},
    {"Samples", "<name>Samples panel</name> lets you include samples & sample banks in the product.",
     "<name>Folder</name> defines sample folder to include. The folder will be replicated at the exact same location "
     "(relative to their sample path) on the computers the product is installed on. If you don't specify a folder, "
     "all files will be included, so you should use keywords to filter only the relevant ones instead.",
     "<name>Keywords include</name> may contain multiple strings delimited by ';', which need to be present inside "
     "each file name or folder.",
     "<name>Keywords exclude</name> may contain multiple strings delimited by ';', which must not be present inside "
     "each file name or folder."},
};

ZeString ProductText(const char* utf8)
{
    return ZeString::FromUTF8(utf8);
}

ZeEdit* AddProductEdit(ZePanel* panel, const char* id, const char* label, const char* help)
{
    auto* edit = new ZeEdit(panel, ProductText(id), ZeString(), false);
    edit->help = ProductText(help);
    // Folders and keywords are shown as typed, never in the style's capitals: a folder name is
    // case-sensitive.
    edit->flags.captionTextOption = false;
    ZeControlBuilder::AddWithLabel(panel, ZeContentPtr(ProductText(label), kProductTextFlags), edit);
    return edit;
}
} // namespace

ZeCreateProductWindow::ZeCreateProductWindow(ZeControl* owner, const ZeString& devicesFolder,
                                             const ZeString& sampleRoot)
    : ZeControl(ze::detail::DialogRootFor(owner), ZeString::FromUTF8("CreateProduct"))
{
    controlType = kProductWindowType;
    InitializeAsWindow(owner, ProductText("Create a product"));
    minimalClientSize.width = 600;
    ZeProductChoices::Group* groups[3] = {&choices.presets, &choices.devices, &choices.samples};
    for (int32_t i = 0; i < 3; ++i)
    {
        const PanelTexts& texts = kPanelTexts[i];
        auto* panel = ZePanel::ZePanel_Caption(this, ProductText(texts.name), ProductText(texts.name), 2);
        (new ZeSideLayout(this, 2))->AddControl(panel);
        panel->help = ProductText(texts.panelHelp);
        ZeContentPtr enable = ZeContentPtr_LiteralIcon("Enable", kZeIconEnable, 1, kProductTextFlags);
        panel->AddCaptionButton(
            ZeCaptionButton::ZeCaptionButton_Enable(ZeBoolBinding::Outside(&groups[i]->enabled), panel, false, enable));
        new ZeLayoutGrid(panel, 2);
        if (i == 0)
            folders[i] = AddProductEdit(panel, "Folder", "Folder", texts.folderHelp);
        else
        {
            auto* selector = new ZePathSelector(panel, ProductText("Folder"), i == 1 ? devicesFolder : sampleRoot);
            selector->help = ProductText(texts.folderHelp);
            if (selector->edit)
                selector->edit->flags.captionTextOption = false;
            ZeControlBuilder::AddWithLabel(panel, ZeContentPtr(ProductText("Folder"), kProductTextFlags), selector);
            folders[i] = selector;
        }
        includes[i] = AddProductEdit(panel, "KeywordsInclude", "Keywords include", texts.includeHelp);
        excludes[i] = AddProductEdit(panel, "KeywordsExclude", "Keywords exclude", texts.excludeHelp);
        panels[i] = panel;
    }
    ZeControlBuilder::AddOkCancelButtons(this, 0, nullptr, ZeContentPtr(), ZeContentPtr());
}

void ZeCreateProductWindow::ReadChoices()
{
    ZeProductChoices::Group* groups[3] = {&choices.presets, &choices.devices, &choices.samples};
    for (int32_t i = 0; i < 3; ++i)
    {
        groups[i]->folder =
            i == 0 ? static_cast<ZeEdit*>(folders[i])->GetText() : static_cast<ZePathSelector*>(folders[i])->GetPath();
        groups[i]->keywordsInclude = includes[i]->GetText();
        groups[i]->keywordsExclude = excludes[i]->GetText();
    }
}

ZeCreateProductResultsWindow::ZeCreateProductResultsWindow(ZeControl* owner)
    : ZeControl(ze::detail::DialogRootFor(owner), ZeString::FromUTF8("CreateProductResults"))
{
    controlType = kProductWindowType;
    InitializeAsWindow(owner, ProductText("Create a product"));
    minimalClientSize.width = 600;
    flags.saveSubControlState = false;
    ZeControlBuilder::AddOkCancelButtons(this, 0, nullptr, ZeContentPtr(), ZeContentPtr());
}

ZeListBox* ZeCreateProductResultsWindow::AddFileList(ZeControl* parent, const ZeString& caption, bool checkBoxes,
                                                     const ZeArray<ZeString>& files)
{
    if (files.Count() == 0)
        return nullptr;
    auto* panel = ZePanel::ZePanel_Caption(parent, caption, caption, 2);
    (new ZeSideLayout(parent, 2))->AddControl(panel);
    auto* list = new ZeListBox(panel, ProductText("List"));
    // File paths as they are on the disk, not in the style's capitals.
    list->flags.captionTextOption = false;
    if (checkBoxes)
        list->itemOptions = static_cast<uint8_t>(list->itemOptions | ZeListControl::kItemChecks);
    for (int32_t i = 0; i < files.Count(); ++i)
        list->AddText(files[i])->SetCheck(1);
    list->minVisibleRows = 16;
    panel->SetOverlayControl(list);
    return list;
}

void ZeCreateProductResultsWindow::KeepCheckedFiles(ZeArray<ZeString>& files, ZeListBox* list)
{
    if (!list)
        return;
    const ZeListBoxModel& items = list->GetItems();
    if (items.GetCount() > files.Count())
        throw ZeException("", ProductText("Index out of range."));
    for (int32_t i = items.GetCount() - 1; i >= 0; --i)
        if ((items.GetItem(i)->GetCheck() & 3) == 0)
            files.RemoveAt(i, false, false);
    files.ShrinkToFit();
}
