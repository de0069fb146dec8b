// ZeModulationEditor: the modulation source selector, its apply step that keeps the rows compact,
// and the source settings window.
#include "plugin/editors/modulation/ZeModulationEditor.h"

#include "controls/ZeButton.h"
#include "controls/ZeRepeaterButton.h"
#include "controls/ZeStatic.h"
#include "controls/panels/ZePanel.h"
#include "core/text/format/ZeFormatter.h"
#include "core/threads/ZeLock.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "dsp/envelopes/ZeEnvelopeFunction.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZePopupWindow.h"
#include "plugin/editors/modulation/ZeModulationSourceDrag.h"
#include "plugin/editors/window/ZePluginEditorKit.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/modulation/ZeModulatorSet.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"

#include <algorithm>

namespace
{
using Source = ZeParameterModulation::Source;

/// The slot takes the other's place: cleared first, so that a source without a shape leaves none
/// behind from the one it replaces.
void CopySlot(Source& to, const Source& from)
{
    to.Clear();
    to.CopyFrom(from);
}

/// The group of a source: the one its set filed it under, else its group name without the trailing
/// " - " and source name.
ZeString GroupText(const ZeModulationSource& source)
{
    if (!source.GetGroupText().IsEmpty())
        return source.GetGroupText();
    const ZeString& group = source.GetGroupName();
    ZeString suffix(" - ");
    suffix.Append(source.GetName());
    const int32_t head = group.Length() - suffix.Length();
    if (head >= 0 && group.Mid(head, suffix.Length()) == suffix)
        return group.Mid(0, head);
    return group;
}

ZeContentPtr LargeText(const ZeString& text)
{
    ZeContentPtr content(text, 24);
    content.Edit().fontIndex = 4;
    return content;
}
} // namespace

ZeString ZeModulationEditor::SourceItemText(const ZeString& name, int32_t uses)
{
    if (uses <= 0)
        return name;
    return ZeFormatter(ZeString("<cgreen>{0} <i>(used {1}x)")).AddString(name).AddInteger(uses).GetText();
}

void ZeModulationEditor::OpenSourceSelector(int32_t column, int32_t row)
{
    m_selectorColumn = column;
    m_selectorRow = row;
    ZeModulatorSet* set = m_modulation->GetModulatorSet();
    if (set == nullptr)
        return;
    set->UpdateActiveModulators();
    const int32_t n = set->GetCount();
    ZeControl* anchor = sourceButtons[row][column];

    m_selector.reset();
    auto popup = std::make_unique<ZePopupWindow>(anchor, ZeString("SelectSource"));
    popup->SetCaption(ZeString("Select modulation source"), 2);
    auto* groups = new ZeSideLayout(popup.get(), 0);
    auto* off = new ZeButton(popup.get(), ZeString("Off"), LargeText(ZeString("Off")));
    off->minimalSize.width = std::max(off->minimalSize.width, 40);
    off->SetClickTarget(popup.get(), n);
    groups->AddControl(off);

    ZePanel* group = nullptr;
    ZeSideLayout* column_ = nullptr;
    ZeString lastGroup;
    for (int32_t i = 0; i < n; ++i)
    {
        ZeModulationSource* source = set->GetSource(i);
        const ZeString groupText = GroupText(*source);
        if (group == nullptr || !(groupText == lastGroup))
        {
            group = new ZePanel(popup.get(), groupText, false);
            groups->AddControl(group);
            column_ = new ZeSideLayout(group, 2);
            column_->AddControl(new ZeStatic(group, ZeString("Group"), LargeText(groupText)));
            lastGroup = groupText;
        }
        const int32_t uses = source->GetUseCount();
        ZeContentPtr caption(ZeString(), 24);
        if (uses > 0)
            caption.Edit().SetSTMLText(SourceItemText(source->GetName(), uses));
        else
            caption = ZeContentPtr(source->GetName(), 24);
        auto* item = new ZeButton(group, ZeString::FromInteger(i), caption);
        item->SetHelp(source->GetDescription());
        // A setting read only at note start can take only a source whose value is known then.
        item->SetEnabled(m_modulation->OffersSource(*source));
        item->SetClickTarget(popup.get(), i);
        column_->AddControl(item);
    }
    popup->ItemChosenEvent.AddHandler(this,
                                      [this](ZeControlEventArgs& args)
                                      {
                                          const int32_t value = static_cast<int32_t>(args.code);
                                          RunAction([this, value] { ApplySource(value); });
                                      });
    m_selector = std::move(popup);
    m_selector->ShowAtCursor();
}

void ZeModulationEditor::ApplySource(int32_t value)
{
    if (m_selectorColumn < 0 || m_selectorRow < 0)
        return;
    ZeModulatorSet* set = m_modulation->GetModulatorSet();
    ApplySourceChoice(*m_modulation, m_selectorColumn, m_selectorRow, value, set != nullptr ? set->GetCount() : 0);
    if (set != nullptr)
        set->UpdateActiveModulators();
    Refresh();
}

void ZeModulationEditor::ApplySourceChoice(ZeParameterModulation& m, int32_t c, int32_t r, int32_t value,
                                           int32_t sourceCount)
{
    if (c < 0 || c >= kColumns || r < 0 || r >= kRows)
        return;
    if (value >= 0 && value < sourceCount)
    {
        m.GetSource(r, c).index = value;
        m.SetSourceCount(r, std::max(m.GetSourceCount(r), c + 1));
        m.count = std::max(m.count, r + 1);
        return;
    }
    // "Off" on a slot past the row's sources (the free one the editor offers next) is already off:
    // nothing moves, and no source of the row is lost.
    const int32_t k = m.GetSourceCount(r);
    if (k <= 0 || c >= k)
        return;
    // The sources right of the removed one move left; the last used slot is cleared.
    const int32_t left = k - 1;
    m.SetSourceCount(r, left);
    for (int32_t j = c; j < left; ++j)
        CopySlot(m.GetSource(r, j), m.GetSource(r, j + 1));
    m.GetSource(r, left).Clear();
    if (left > 0 || m.count <= 0)
        return;
    // The row is empty: the rows below move up and the last used one is cleared.
    m.count -= 1;
    for (int32_t i = r; i < m.count; ++i)
    {
        const int32_t below = m.GetSourceCount(i + 1);
        m.SetSourceCount(i, below);
        for (int32_t j = 0; j < below; ++j)
            CopySlot(m.GetSource(i, j), m.GetSource(i + 1, j));
        for (int32_t j = below; j < kColumns; ++j)
            m.GetSource(i, j).Clear();
    }
    m.SetSourceCount(m.count, 0);
    for (int32_t j = 0; j < kColumns; ++j)
        m.GetSource(m.count, j).Clear();
}

std::unique_ptr<ZeControl> ZeModulationEditor::CreateSourceSettingsWindow(ZeControl* owner, ZeModulationSource& source)
{
    auto window = std::make_unique<ZeControl>(ze::detail::DialogRootFor(owner), ZeString("ModulationSource"));
    if (owner != nullptr)
        window->module = owner->module;
    window->controlType = 2;
    window->InitializeAsWindow(owner, source.GetName());
    ZeControl* panel = ZePluginEditorKit::Get().CreateSettingsPanel(source, window.get());
    if (panel == nullptr)
        return nullptr;
    // A strip along the top with the handle a user drags onto a parameter of the plug-in's window to
    // modulate it by this source; the panel takes the rest.
    const ZeModulatorSet* set = source.GetSet();
    for (int32_t i = 0; set != nullptr && i < set->GetCount(); ++i)
        if (set->GetSource(i) == &source)
        {
            auto* handle = new ZeDragSourceButton(window.get(), ZeString("DragSource"),
                                                  ZeContentPtr(ZeString("Drag onto a parameter to modulate it"), 0));
            handle->dragText = ZeModulationSourceDragText(i);
            handle->Register();
            handle->flags.resizableHeight = false;
            ZeSideLayout::ZeSideLayout_Top(window.get())->AddControl(handle);
            break;
        }
    (new ZeLineLayout(window.get(), 1))->AddControl(panel);
    return window;
}
