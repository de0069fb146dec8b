// The module editor panel of the modular plug-in: its banks button and banks window.
#include "hosting/editors/ZeModularPluginPanel.h"

#include "drawing/ZeContent.h"
#include "gui/ZeCaptionButton.h"
#include "hosting/ZeAudioPluginModular.h"
#include "hosting/editors/ZeHostedPluginEditors.h"
#include "hosting/editors/ZeModularBanksWindow.h"

// The plug-in is kept as a plain pointer, so it must outlive the panel. No module is shown until
// SetModule is called, and until then OpenBanksWindow returns null.
ZeModularPluginPanel::ZeModularPluginPanel(ZeAudioPluginModular& owner, ZeControl* parent, const ZeString& id,
                                           bool captionMode)
    : ZePluginPanel(parent, id, captionMode)
    , m_owner(&owner)
{
}

ZeModularPluginPanel::~ZeModularPluginPanel()
{
    CloseBanksWindow();
}

void ZeModularPluginPanel::AddBanksButton()
{
    const ZeString id("Banks");
    // The id guards against duplicates: a repeated call finds the button in the caption and adds
    // nothing.
    for (int32_t i = 0; i < captionButtons.Count(); ++i)
        if (captionButtons[i]->id == id)
            return;
    auto* banks = new ZeCaptionButton(id, ZeContentPtr(id, 0), false, {});
    banks->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                 { ZeAudioPluginModularEditor::Of(*m_owner).OnBanksButton(*this); });
    AddCaptionButton(banks);
}

ZeModularBanksWindow* ZeModularPluginPanel::OpenBanksWindow()
{
    // Closing comes before the check, so a call without a module or root window still removes the
    // old window and then returns null.
    CloseBanksWindow();
    if (m_module == nullptr || ZePluginPanel::WindowRootOf(*m_owner) == nullptr)
        return nullptr;
    m_banksWindow = std::make_unique<ZeModularBanksWindow>(*m_owner, *m_module);
    m_banksWindow->ComputeMinimalSize();
    m_banksWindow->ShowWindow();
    return m_banksWindow.get();
}

void ZeModularPluginPanel::CloseBanksWindow() noexcept
{
    if (m_banksWindow == nullptr)
        return;
    // CloseWindow needs the object alive, so the pointer is reset only afterwards.
    m_banksWindow->CloseWindow();
    m_banksWindow.reset();
}
