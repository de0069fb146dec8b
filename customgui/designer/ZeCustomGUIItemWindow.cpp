// The item settings window: the item's own builders, the item presets and the caption commands.
#include "customgui/designer/ZeCustomGUIItemWindow.h"

#include "customgui/designer/ZeCustomGUIItemPanels.h"
#include "customgui/items/ZeCustomGUI.h"
#include "customgui/model/ZeCustomGUIItem.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/presets/ZePresetBar.h"
#include "gui/ZeCaptionButton.h"
#include "presets/ZePresetManager.h"

ZeCustomGUIItemWindow::ZeCustomGUIItemWindow(ZeCustomGUI& designer, ZeCustomGUIItem& item, ZeControl* ownerWindow)
    : ZeControl(ze::detail::DialogRootFor(ownerWindow), ZeString("CustomGUIDesigner_ItemSettings"))
    , m_designer(designer)
    , m_item(item)
    , m_presets(std::make_unique<ZePresetManager>())
{
    InitializeAsWindow(ownerWindow, item.typeName);
    SetCaptionType(2);
    // The editors' four-column grids need this much room for their switchers' texts; the caption's
    // buttons no longer widen the window since they fold into its overflow menu.
    minimalClientSize.width = kMinimalWidth;
    // Every control of the window shows a field of its item: a state saved from the window of
    // another item (texts, open panels, pages) must not be laid over them. Only the window's place
    // and size are kept.
    flags.saveSubControlState = false;

    m_item.CreateSettingsPanel(*this);
    m_item.CreateFlagSwitches(*this);
    m_item.CreateEditor(*this);

    m_item.changedEvent.AddHandler(this, [this](ZeCustomGUIItemEventArgs&) { OnItemChanged(); });
    m_item.editedEvent.AddHandler(this, [this](ZeCustomGUIItemEventArgs&) { OnItemEdited(); });

    m_item.AddToAllButton(*this, 0);
    auto* invert =
        new ZeCaptionButton(ZeString("Invert"), ZeContentPtr(ZeString("Invert"), 24), false, ZeBoolBinding());
    invert->SetHelp(ZeString("<name>Invert</name> button inverts the colors of this control."));
    invert->ClickEvent.AddHandler(invert, [this](ZeControlEventArgs&) { OnInvert(); });
    AddCaptionButton(invert);

    ZeString presetName("CustomGUIDesigner_");
    presetName.Append(m_item.typeName);
    m_presets->Setup(&m_item, presetName, this, ZeString());
    m_presets->SetCurrentPresetRecord(&m_item.itemPreset);
    const int32_t before = captionButtons.Count();
    ZePresetBar::CreatePresetButtons(*m_presets, this, 1, false, true, true);
    ZePresetBar::AddClipboardButtons(*m_presets, this);
    ze::detail::LetCaptionButtonsOverflow(*this, before);
    m_presets->OnPresetLoaded.AddHandler(this, [this](ZePresetEventArgs&) { OnItemChanged(); });

    SetCaption(m_item.typeName, 2);
}

ZeCustomGUIItemWindow::~ZeCustomGUIItemWindow()
{
    m_item.ReleaseSettingsControls();
    m_presets.reset();
}

void ZeCustomGUIItemWindow::OnItemChanged()
{
    if (m_designer.itemSettingsWindow.get() == this)
        Invalidate();
    m_designer.SetSize(1);
}

void ZeCustomGUIItemWindow::OnItemEdited()
{
    SetCaption(m_item.typeName, 2);
    m_item.AfterEdit();
}

void ZeCustomGUIItemWindow::OnInvert()
{
    m_item.InvertColors();
    OnItemChanged();
}
