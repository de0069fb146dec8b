// The multi-effect host's editor: the globals (the generic editor) and a tab page per module.
#include "hosting/ZeAudioPluginMulti.h"

#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeTabSet.h"
#include "core/ZeException.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeCaptionButton.h"
#include "gui/layouts/ZeLayout.h"
#include "hosting/editors/ZeHostedPluginEditors.h"
#include "hosting/editors/ZeHostingEditors_Internal.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include <algorithm>

void ZeAudioPluginMultiEditor::BuildPluginEditor(ZeControl* client)
{
    // The module tabs take the lower part; the globals (the generic editor) fill the rest above.
    ZeSideLayout* below = ZeSideLayout::ZeSideLayout_Bottom(client);
    ZeAudioPluginEditor::BuildPluginEditor(client);
    auto* tabs = new ZePanel(client, ZeString("PluginTabs"), false);
    tabs->flags.transparent = true;
    m_tabsPanel = tabs;
    m_pages.clear();
    m_tabSet = new ZeTabSet(tabs, ZeString("PluginTabs"), false);
    m_tabSet->SetHelp(ZeString("<name>Tab selector</name> switches between subsections."));
    m_tabSet->fontIndex = 4;
    // Tabs in a row along the top, or in a column on the left.
    if (m_plugin.HorizontalTabs)
    {
        m_tabSet->minimalClientSize.height = 100;
        ZeSideLayout::ZeSideLayout_Top(tabs)->AddControl(m_tabSet);
    }
    else
    {
        m_tabSet->options |= ZeTabSet::kVertical;
        m_tabSet->minimalClientSize.width = 100;
        ZeSideLayout::ZeSideLayout_Left(tabs)->AddControl(m_tabSet);
    }
    auto* pages = new ZePanel(tabs, ZeString("PluginTabsPanel"), true);
    pages->SetCaptionVisible(false);
    pages->flags.transparent = true;
    auto* overlay = new ZeOverlayLayout(pages);
    tabs->SetOverlayControl(pages);

    for (int32_t i = 0; i < m_plugin.GetSubPluginCount(); ++i)
    {
        ZeAudioPluginMulti::Module& module = m_plugin.GetModule(i);
        auto* page = new ZePanel(pages, module.Caption, true);
        page->SetCaption(module.Caption, 2);
        overlay->AddControl(page);
        ZeTabItem* tab = m_tabSet->AddTab(ZeContentPtr(module.Caption, ze::detail::kCaptionContentOption), page, 0);
        tab->enableFlag = &module.PluginEnabled;
        // The module's editor is one page of the tab list.
        module.GetPlugin().SetListedInHost(true);
        ZeAudioPluginEditor::Of(module.GetPlugin()).BuildEmbeddedEditor(page);
        ZeContentPtr icon = ZeContentPtr_LiteralIcon(nullptr, kZeIconEnable);
        auto* enable =
            new ZeCaptionButton(ZeString("Enable"), icon, false, ZeBoolBinding::Outside(&module.PluginEnabled));
        enable->switchable = true;
        page->InsertCaptionButton(0, enable);
        page->flags.active = module.PluginEnabled;
        m_pages.push_back(page);
        enable->ChangeEvent.AddHandler(this,
                                       [this, page](ZeControlEventArgs&)
                                       {
                                           const auto found = std::find(m_pages.begin(), m_pages.end(), page);
                                           const auto i = static_cast<int32_t>(found - m_pages.begin());
                                           if (found == m_pages.end() || i >= m_plugin.GetSubPluginCount())
                                               return;
                                           ZeAudioPluginMulti::Module& changed = m_plugin.GetModule(i);
                                           page->flags.active = changed.PluginEnabled;
                                           page->ComputeMinimalSize();
                                           m_plugin.SetModuleEnabled(i, changed.PluginEnabled);
                                           if (m_tabsPanel != nullptr)
                                               m_tabsPanel->RequestRepaint();
                                       });
    }
    m_tabSet->TabEnableEvent.AddHandler(this,
                                        [this](ZeControlEventArgs& args)
                                        {
                                            const auto index = static_cast<int32_t>(args.code);
                                            if (index >= 0 && index < m_plugin.GetSubPluginCount())
                                                m_plugin.SetModuleEnabled(index,
                                                                          m_plugin.GetModule(index).PluginEnabled);
                                        });
    m_tabOrderMap.assign(m_plugin.TabOrder.begin(), m_plugin.TabOrder.end());
    m_tabSet->orderMap = &m_tabOrderMap;
    m_tabSet->BindSelection(&m_plugin.SelectedPlugin);
    m_tabSet->SetSelection(m_plugin.SelectedPlugin, false);
    // A dragged tab reorders the processing; the audio thread sees the copy under the second set-up lock.
    m_tabSet->ReorderEvent.AddHandler(this,
                                      [this](ZeControlEventArgs&)
                                      {
                                          for (int32_t p = 0; p < m_plugin.TabOrder.Count(); ++p)
                                              if (p < static_cast<int32_t>(m_tabOrderMap.size()))
                                                  m_plugin.TabOrder[p] = m_tabOrderMap[static_cast<size_t>(p)];
                                          m_plugin.ApplyTabOrder();
                                      });
    below->AddControl(tabs);
}

void ZeAudioPluginMultiEditor::DestroyEditorContents()
{
    ZeLockGuard lock(m_plugin.GetEditorLock(), true, 1);
    ZeAudioPluginEditor::DestroyEditorContents();
    m_tabsPanel = nullptr;
    m_tabSet = nullptr;
    m_pages.clear();
    for (int32_t i = 0; i < m_plugin.GetSubPluginCount(); ++i)
        ZeAudioPluginEditor::Of(m_plugin.GetModule(i).GetPlugin()).RemoveEmbeddedEditor();
}
