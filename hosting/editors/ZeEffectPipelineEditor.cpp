// ZeEffectPipelineEditor: the rows of the FX list, the effect browser, Delete and the menu's
// actions on effects files and the clipboard.
#include "hosting/editors/ZeEffectPipelineEditor.h"

#include "controls/ZeButton.h"
#include "controls/lists/ZeListModel.h"
#include "controls/menus/ZeMenu.h"
#include "core/ZeException.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeClipboard.h"
#include "hosting/ZeAudioPluginWithFX.h"
#include "hosting/ZeEffectPipeline.h"
#include "hosting/editors/ZeProcessorBrowser.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/base/ZeAutomationGuard.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/editors/window/ZeAudioPluginWindow.h"

#include <memory>
#include <vector>

namespace
{
constexpr const char* kCreateFailed = "An attempt to create the plugin failed. You can try to reinstall it.";

ZeString FxText(const char* text)
{
    return ZeString::FromUTF8(text);
}

/// Every change of the FX list: one undo step of the root, the automation counter raised, the set-up
/// locks taken, and the parameter locks' values kept; released in reverse order.
struct ZeEffectChange
{
    explicit ZeEffectChange(ZeAudioPlugin& plugin)
        : edit(plugin, true)
        , locks(&plugin)
    {
    }
    ZeStructuralEdit edit;
    ZeParamLockLoadGuard locks;
};

// The effect name an "effect" element names, after the stored renames.
ZeString StoredEffectName(ZeXMLElement& item)
{
    ZeXMLAttribute* attribute = item.FindAttribute(ZeHashedString("pluginname"));
    if (attribute == nullptr)
        return ZeString();
    ZeString name = attribute->GetValue().ToString();
    const std::vector<ZeString>& renames = ZeEffectPipeline::s_effectRenames;
    for (size_t i = 0; i + 1 < renames.size(); i += 2)
        if (renames[i].CompareNoCase(0, name, 0, 2147483647) == 0)
            return renames[i + 1];
    return name;
}
} // namespace

ZeEffectPipelineEditor::ZeEffectPipelineEditor(ZeAudioPlugin& plugin, ZeControl* parent, const ZeString& id)
    : ZeListBox(parent, id, kWithExtraItem)
    , m_plugin(&plugin)
{
    SetHelp(FxText("<name>FX list</name> contains the list of effects in the pipeline. <p><control>Double click "
                   "on an effect</control> to display its editor. <p><control>Click the plus sign</control> to add "
                   "a new effect. <p><control>Hold alt and click on an effect</control> to delete the effect from "
                   "the pipeline. <p><control>Check/uncheck an effect</control> to toggle the effect's bypass "
                   "state. <p><control>Click and drag</control> an effect up / down to move it, hence changing the "
                   "order of effect processing. <p><control>Click and drag</control> an effect left / right to copy "
                   "effect with its complete settings to other effect pipeline. <p><control>Hold shift and "
                   "drag</control> an effect left / right to move the effect with its complete settings to other "
                   "effect pipeline."));
    // A row's check mark is its effect running (not bypassed); rows are dragged to reorder.
    itemOptions |= kItemChecks;
    listFlags |= kItemMovable | kItemDraggable;
    dragType = FxText("fxmove");
    PressEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnBeginDrag(); });
    CheckChangedEvent.AddHandler(this,
                                 [this](ZeControlEventArgs& args) { OnCheckChanged(static_cast<int32_t>(args.code)); });
    ItemMovedEvent.AddHandler(this, [this](ZeControlEventArgs& args)
                              { OnRowMoved(static_cast<int32_t>(args.code), args.point.x); });
    ClickEvent.AddHandler(this, [this](ZeControlEventArgs& args) { OnClick(args.point); });
    DoubleClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnDoubleClick(); });
    m_timer.TickEvent.AddHandler(this, [this](ZeTimerEventArgs&) { OnTimer(); });
    m_timer.Start(50);
    auto* row = new ZeSideLayout(this, 2);
    ZeContentPtr deleteIcon = ZeContentPtr_LiteralIcon("", kZeIconDelete, 1, 0);
    m_delete = new ZeButton(this, FxText("Delete"), deleteIcon);
    m_delete->SetHelp(FxText("<name><img icon=delete> Delete</name> button deletes the selected effect from the "
                             "effect pipeline."));
    m_delete->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnDeleteEffect(GetSelection()); });
    row->AddControl(m_delete);
    ZeContentPtr menuIcon = ZeContentPtr_LiteralIcon("", kZeIconMenu, 1, 0);
    m_menu = new ZeButton(this, FxText("Menu"), menuIcon);
    m_menu->SetHelp(FxText("<name><img icon=menu> Menu</name> button displays additional functions to "
                           "randomize/load/save effects etc."));
    m_menu->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { ShowMenu(); });
    row->AddControl(m_menu);
    // A small gap below the buttons keeps them off the window's edge.
    auto* spacer = new ZeControl(this, ZeString());
    spacer->minimalClientSize = ZeSize{8, 8};
    (new ZeSideLayout(this, 2))->AddControl(spacer);
    ItemActivatedEvent.AddHandler(this,
                                  [this](ZeControlEventArgs&)
                                  {
                                      if (m_pipeline == nullptr)
                                          return;
                                      if (GetSelection() >= 0 && GetSelection() < m_pipeline->GetEffectCount())
                                          OpenEffectEditor(GetSelection());
                                      else
                                          ShowEffectBrowser();
                                  });
    choosePath = [this](bool saving, ZeString& path)
    {
        ZeFileSelectorWindow window(this, FxText("effectsio"), saving, FxText(saving ? "Save effects" : "Load effects"),
                                    ZeEffectPipeline::s_effectsFileTypes, ZeEffectPipeline::s_effectsFolder, 62);
        if (window.RunDialog() != 1)
            return false;
        path = window.GetFullPath();
        return true;
    };
    Refresh();
}

ZeEffectPipelineEditor::~ZeEffectPipelineEditor()
{
    m_browser.reset();
}

void ZeEffectPipelineEditor::SetPipeline(ZeEffectPipeline* pipeline)
{
    m_pipeline = pipeline;
    Refresh();
}

void ZeEffectPipelineEditor::Refresh()
{
    SubscribeEffects();
    RefreshRows();
}

void ZeEffectPipelineEditor::SubscribeEffects()
{
    if (m_pipeline == nullptr)
        return;
    for (int32_t i = 0; i < m_pipeline->GetEffectCount(); ++i)
    {
        auto& changed = m_pipeline->GetEffect(i).GetBypassParameter().OnChange;
        // Taken off first, so that subscribing again adds nothing twice.
        changed.RemoveHandlersOf(this);
        changed.AddHandler(this, [this](ZeParameterEventArgs&) { RefreshRows(); });
    }
}

void ZeEffectPipelineEditor::RefreshRows()
{
    ClearItems();
    if (m_pipeline != nullptr)
        for (int32_t i = 0; i < m_pipeline->GetEffectCount(); ++i)
            AddText(m_pipeline->GetEffectName(i))->SetCheck(m_pipeline->GetEffect(i).IsBypassed() ? 0 : 1);
    Invalidate();
}

void ZeEffectPipelineEditor::OnTimer()
{
    // The effects are no sub-plug-in records of their host: their displays update from here.
    if (m_pipeline != nullptr)
        for (int32_t i = 0; i < m_pipeline->GetEffectCount(); ++i)
            m_pipeline->GetEffect(i).ProcessUpdate();
}

void ZeEffectPipelineEditor::OnCheckChanged(int32_t row)
{
    if (m_pipeline == nullptr || row < 0 || row >= m_pipeline->GetEffectCount())
        return;
    ZeListItem* item = GetItem(row);
    const bool bypass = item != nullptr && item->GetCheck() == 0;
    if (m_pipeline->GetEffect(row).IsBypassed() != bypass)
        m_pipeline->GetEffect(row).SetBypass(bypass);
}

void ZeEffectPipelineEditor::OnClick(ZePoint point)
{
    if (m_pipeline == nullptr)
        return;
    const int32_t row = GetSelection();
    if (row < 0 || row >= m_pipeline->GetEffectCount())
    {
        // The plus row opens the browser only for a click inside it.
        if (row >= 0 && GetItemRect(row).Contains(point.x, point.y))
            ShowEffectBrowser();
        return;
    }
    const uint8_t modifiers = GetModifierKeys();
    if ((modifiers & kModifierAlt) != 0)
        OnDeleteEffect(row);
    else if ((modifiers & kModifierShift) != 0)
    {
        ZeAudioPlugin& effect = m_pipeline->GetEffect(row);
        effect.SetBypass(!effect.IsBypassed());
        Refresh();
    }
}

void ZeEffectPipelineEditor::OnDoubleClick()
{
    if (m_pipeline == nullptr)
        return;
    const int32_t row = GetSelection();
    if (row >= 0 && row < m_pipeline->GetEffectCount())
        OpenEffectEditor(row);
    else
        ShowEffectBrowser();
}

void ZeEffectPipelineEditor::OnBeginDrag()
{
    m_dragRow = -1;
    m_dragMode = 0;
    if (m_pipeline == nullptr)
        return;
    const int32_t row = GetSelection();
    if (row < 0 || row >= m_pipeline->GetEffectCount())
        return;
    m_dragRow = row;
    m_dragMode = (GetModifierKeys() & kModifierShift) != 0 ? 2 : 1;
}

bool ZeEffectPipelineEditor::DragOver(ZeControl* source, const ZeString& text, ZePoint /*point*/)
{
    const auto* from = dynamic_cast<const ZeEffectPipelineEditor*>(source);
    return from != nullptr && from != this && m_pipeline != nullptr &&
           text.CompareNoCase(0, FxText("fxmove"), 0, 2147483647) == 0;
}

bool ZeEffectPipelineEditor::Drop(ZeControl* source, const ZeString& text, ZePoint point)
{
    auto* from = dynamic_cast<ZeEffectPipelineEditor*>(source);
    if (!DragOver(source, text, point) || from->m_pipeline == nullptr || from->m_pipeline->GetEffectCount() == 0)
        return false;
    ZeEffectPipeline& sourcePipeline = *from->m_pipeline;
    const int32_t row = from->m_dragRow;
    const int32_t mode = from->m_dragMode;
    from->m_dragRow = -1;
    from->m_dragMode = 0;
    if (row < 0 || row >= sourcePipeline.GetEffectCount() || (mode != 1 && mode != 2))
        return true;
    {
        const ZeEffectChange change(*m_plugin);
        ZeXMLElement root{ZeString("drumeffects")};
        ZeStoreContext save{ZeStoreContext::kSaving, &root};
        sourcePipeline.StoreEffect(save, sourcePipeline.GetEffect(row));
        m_pipeline->SetupEffects();
        // A move takes the effect out of its list under that list's host lock.
        if (mode == 2)
            sourcePipeline.DeleteEffect(row);
        ZeStoreContext load{0, &root};
        m_pipeline->Store(load, false);
        sourcePipeline.OnEffectsChanged();
    }
    Refresh();
    from->Refresh();
    return true;
}

void ZeEffectPipelineEditor::OnRowMoved(int32_t from, int32_t to)
{
    if (m_pipeline == nullptr || from == to)
        return;
    {
        // The processing order changes with the rows: under the locks, as one undo step.
        const ZeEffectChange change(*m_plugin);
        m_pipeline->MoveEffect(from, to);
        m_pipeline->OnEffectsChanged();
    }
    Refresh();
    SelectIndex(std::clamp(to, 0, m_pipeline->GetEffectCount() - 1), false);
}

void ZeEffectPipelineEditor::ShowEffectBrowser()
{
    if (m_pipeline == nullptr)
        return;
    const ZePluginFactoryRegistry& registry = ZeEffectPipeline::GetEffectRegistry();
    std::vector<ZeProcessorBrowser::Entry> entries;
    for (int32_t i = 0; i < registry.GetCount(); ++i)
        entries.push_back(ZeProcessorBrowser::Entry{registry.GetCategory(i), registry.GetName(i)});
    const int32_t perRow = (static_cast<int32_t>(entries.size()) + 1) / 2;
    m_browser.reset();
    m_browser = std::make_unique<ZeProcessorBrowser>(this, std::move(entries), perRow, false, AcceptAnyBrowserEntry);
    m_browser->ItemChosenEvent.AddHandler(this, [this](ZeControlEventArgs& args) { OnEffectChosen(args.code); });
    m_browser->ShowAtCursor();
}

void ZeEffectPipelineEditor::OnEffectChosen(int64_t value)
{
    const ZePluginFactoryRegistry& registry = ZeEffectPipeline::GetEffectRegistry();
    if (m_pipeline == nullptr || value < ZeProcessorBrowser::kFirstEntryChoice ||
        value - ZeProcessorBrowser::kFirstEntryChoice >= registry.GetCount())
        return;
    const ZeString name = registry.GetName(static_cast<int32_t>(value - ZeProcessorBrowser::kFirstEntryChoice));
    ZeAudioPlugin* effect = nullptr;
    {
        const ZeEffectChange change(*m_plugin);
        effect = m_pipeline->CreateEffect(name, m_pipeline->GetEffectCount());
        if (effect != nullptr)
            m_pipeline->OnEffectsChanged();
    }
    Refresh();
    if (effect == nullptr)
    {
        ShowErrorBox(this, ZeContentPtr(FxText(kCreateFailed), 24), ZeString());
        return;
    }
    SelectIndex(m_pipeline->GetEffectCount() - 1, true);
    OpenEffectEditor(m_pipeline->GetEffectCount() - 1);
}

void ZeEffectPipelineEditor::ShowMenu()
{
    if (m_pipeline == nullptr)
        return;
    struct Entry
    {
        const char* caption;
        int32_t icon;
        int32_t value;
    };
    static const Entry kEntries[] = {{"Save", kZeIconSave, kSave},
                                     {"Load", kZeIconLoad, kLoad},
                                     {"Copy", kZeIconClipboardCopy, kCopy},
                                     {"Paste", kZeIconClipboardPaste, kPaste},
                                     {"Paste add", kZeIconClipboardPaste, kPasteAdd},
                                     {nullptr, 0, 0},
                                     {"Randomize", kZeIconRandomize, kRandomize},
                                     {"Add random", kZeIconRandomize, kAddRandom},
                                     {"Randomize all", kZeIconRandomize, kRandomizeAll}};
    auto menu = std::make_unique<ZeMenu>(m_menu, FxText("Menu"));
    for (const Entry& entry : kEntries)
    {
        if (entry.caption == nullptr)
            menu->AddSeparator();
        else
            menu->AddItem(new ZeMenuItem(FxText(entry.caption), entry.icon, entry.value, false));
    }
    menu->ChosenEvent.AddHandler(this, [this](ZeControlEventArgs& args) { OnMenu(static_cast<int32_t>(args.code)); });
    ZeMenu* shown = menu.get();
    ZeMenuOwnerSlot::Hold(m_menu, menu.release());
    if (shown->flags.hasNativeWindow)
        shown->ShowAtCursor();
}

void ZeEffectPipelineEditor::OpenEffectEditor(int32_t row)
{
    if (m_pipeline == nullptr || row < 0 || row >= m_pipeline->GetEffectCount())
        return;
    ZeAudioPlugin& effect = m_pipeline->GetEffect(row);
    ZeString title = GetCaption();
    if (const int32_t lineBreak = title.FindChar(u'\n'); lineBreak >= 0)
        title = title.Mid(0, lineBreak).Append(ZeString(" ")).Append(title.Mid(lineBreak + 1, title.Length()));
    if (!title.IsEmpty())
        title.Append(ZeString(" : "));
    title.Append(m_pipeline->GetEffectName(row));
    try
    {
        effect.ShowEditor();
    }
    catch (const ZeException& error)
    {
        ShowErrorBox(this, ZeContentPtr(error.GetMessage(), 24), ZeString());
        return;
    }
    if (ZeControl* window = ZeAudioPluginEditor::Of(effect).GetPluginWindow())
    {
        window->SetCaption(title, window->captionType);
        window->RequestRepaint();
    }
}

void ZeEffectPipelineEditor::OnDeleteEffect(int32_t row)
{
    if (m_pipeline == nullptr || row < 0 || row >= m_pipeline->GetEffectCount())
        return;
    try
    {
        const ZeEffectChange change(*m_plugin);
        // The pipeline removes what is not marked: every other effect is marked for the removal,
        // and the user's marks are put back afterwards.
        std::vector<bool> marks;
        for (int32_t i = 0; i < m_pipeline->GetEffectCount(); ++i)
            if (i != row)
                marks.push_back(m_pipeline->IsMarked(i));
        m_pipeline->SetAllMarked(true);
        m_pipeline->SetMarked(row, false);
        m_pipeline->RemoveUnmarked();
        for (int32_t i = 0; i < m_pipeline->GetEffectCount(); ++i)
            m_pipeline->SetMarked(i, marks[static_cast<size_t>(i)]);
        m_pipeline->OnEffectsChanged();
    }
    catch (const ZeException&)
    {
        // A busy lock leaves the list as it was; the failure goes to the log, not to a box.
        ZeLogSystemException("ZeEffectPipelineEditor::OnDeleteEffect");
    }
    Refresh();
}

void ZeEffectPipelineEditor::CheckEffectList(ZeXMLElement& list)
{
    ZeArray<ZeXMLElement*> items;
    list.GetSubItems(ZeString("effect"), items);
    const ZePluginFactoryRegistry& registry = ZeEffectPipeline::GetEffectRegistry();
    for (ZeXMLElement* item : items)
    {
        const ZeString name = StoredEffectName(*item);
        bool known = !name.IsEmpty();
        if (known)
        {
            try
            {
                known = registry.CreatePlugin(name, ZePluginCreationContext{}) != nullptr;
            }
            catch (const ZeException&)
            {
                known = false;
            }
        }
        if (!known)
            throw ZeException(ZeString("ZeEffectPipelineEditor::CheckEffectList"), FxText(kCreateFailed));
    }
}

void ZeEffectPipelineEditor::LoadList(ZeXMLElement& list, bool clear)
{
    CheckEffectList(list);
    const ZeEffectChange change(*m_plugin);
    ZeStoreContext load{0, &list};
    m_pipeline->Store(load, clear);
    m_pipeline->OnEffectsChanged();
}

void ZeEffectPipelineEditor::OnMenu(int32_t value)
{
    if (m_pipeline == nullptr)
        return;
    try
    {
        switch (value)
        {
        case kSave:
        {
            ZeString path;
            if (!choosePath || !choosePath(true, path))
                break;
            ZeXMLElement root{ZeString("Effects")};
            ZeStoreContext save{ZeStoreContext::kSaving, &root};
            m_pipeline->Store(save, false);
            // Written beside the target and renamed over it: a failed save keeps the old file.
            root.SaveToFile(path, true);
            break;
        }
        case kLoad:
        {
            ZeString path;
            if (!choosePath || !choosePath(false, path))
                break;
            ZeXMLElement root;
            root.LoadFromFile(path);
            LoadList(root, true);
            break;
        }
        case kCopy:
        {
            ZeXMLElement root{ZeString("drumeffects")};
            ZeStoreContext save{ZeStoreContext::kSaving, &root};
            m_pipeline->Store(save, false);
            ZeClipboard::SetXML(root, true);
            break;
        }
        case kPaste:
        case kPasteAdd:
        {
            ZeXMLElement root;
            ZeClipboard::GetXML(root);
            LoadList(root, value == kPaste);
            break;
        }
        case kRandomize:
        case kAddRandom:
        case kRandomizeAll:
        {
            const ZeEffectChange change(*m_plugin);
            if (value == kRandomize)
                m_pipeline->Clear();
            else if (value == kRandomizeAll)
                m_pipeline->RemoveUnmarked();
            m_pipeline->AddRandomEffects();
            m_pipeline->OnEffectsChanged();
            break;
        }
        default: break;
        }
    }
    catch (const ZeException& failure)
    {
        ShowErrorBox(this, ZeContentPtr(failure.GetMessage(), 24), ZeString());
    }
    Refresh();
}
