// ZeModularBanksWindow: building the banks window of a module.
#include "hosting/editors/ZeModularBanksWindow.h"

#include "bindings/ZeValueBinding.h"
#include "controls/edit/ZeEdit.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueButton.h"
#include "hosting/editors/ZeModuleBanksEditor.h"
#include "hosting/editors/ZePluginPanel.h"
#include "modulation/editors/ZeEditorRows.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"

namespace
{
ZeString BanksText(const char* text)
{
    return ZeString::FromUTF8(text);
}

/// The number of banks: one bank means banks are off.
class BankCountBinding final : public ZeValueBindingInt
{
public:
    using ZeValueBindingInt::ZeValueBindingInt;

protected:
    // Only the shown text changes: the bound number stays 1 while the button reads "Off". From 2
    // upwards the base class formats the value.
    ZeString FormatValue(int32_t value) override
    {
        return value <= 1 ? BanksText("Off") : ZeValueBindingInt::FormatValue(value);
    }
};
} // namespace

// The order matters here. The count's change handler calls Refresh, which uses m_banks without a
// null check, and m_banks is made near the end, so nothing before that point may fire the count
// button's change event.
ZeModularBanksWindow::ZeModularBanksWindow(ZeAudioPluginModular& owner, ZeAudioPluginModular::Module& module)
    : ZeControl(ZePluginPanel::WindowRootOf(owner), BanksText("ModularBanks"))
    , m_module(&module)
{
    ZeString caption = BanksText("Banks - ");
    caption.Append(module.Name);
    controlType = 2;
    InitializeAsWindow(ZeAudioPluginEditor::Of(owner).GetEditorWindow(), caption);
    SetCaption(caption, 2);
    minimalClientSize.width = 300;
    SetHelp(BanksText("<name>Banks</name> let you store multiple settings of the module accessible via the bank index, "
                      "which can be attached to a multiparameter for example. Note that changing banks involves "
                      "loading the module settings, which needs to be performed in a background thread, hence it is "
                      "highly NOT recommended to automate/modulate it."));
    // Runs before any control reads the module, and again after each change of the count, so the
    // controls are filled from a module that has already handled its BankCount.
    module.UpdateBankCount(false);

    m_count =
        ZeAddRow(this, "Number of banks",
                 new ZeValueButton(this, BanksText("BankCount"),
                                   new BankCountBinding(ZeValueRef<int32_t>(&module.BankCount), 1, 128, 1), true));
    m_count->SetHelp(BanksText("<name>Number of banks</name> controls the total number of banks available."));
    // The module handles the new count first, then the list and the fields are read again, then
    // the window repaints. Refreshing before UpdateBankCount would read the banks as they were for
    // the old count.
    m_count->ChangeEvent.AddHandler(this,
                                    [this](ZeControlEventArgs&)
                                    {
                                        m_module->UpdateBankCount(false);
                                        Refresh();
                                        Invalidate();
                                    });

    ZePanel* bottom = ZeAddSidePanel(this, "Bottom", nullptr, 3);
    auto* mps = ZeAddRow(bottom, "MPs to update", new ZeEdit(bottom, BanksText("BankUpdateMP"), ZeString(), false));
    // The edit is built on an empty string and then pointed at the module's own BankUpdateMP, so
    // UpdateLines has to follow for the edit to take up the new text. The pointer is another
    // reason why the window must close before the module goes.
    mps->text = &module.BankUpdateMP;
    mps->UpdateLines();
    mps->SetHelp(BanksText("<name>MPs to update</name> solves a complex situation you may encounter when working with "
                           "module banks. You simply write a comma ',' delimited list of multiparameters you want to "
                           "invoke after a bank load. For example specifying '2,3' would make the plugin process MPs 2 "
                           "and 3 every time a bank is loaded."));
    // The range of 0 to 100 does not depend on how deeply this module is nested, so a level above
    // the highest parent can be entered and stored.
    ZeAddRow(bottom, "MPs to update level",
             new ZeSwitcher(bottom, BanksText("BankUpdateLevel"),
                            new ZeValueBindingInt(ZeValueRef<int32_t>(&module.BankUpdateLevel), 0, 100, 0), true, true))
        ->SetHelp(BanksText("<name>MPs to update level</name> controls which module the multiparameter update is "
                            "performed in. 0 means this module, 1 the module one level above, and so on; a level above "
                            "the highest parent uses the highest one."));

    m_banks = new ZeModuleBanksEditor(this, module);
    m_banks->saveLoadOnChange = true;
    SetOverlayControl(m_banks);
    Refresh();
}

// Deletes neither the module nor the controls, which are held by raw pointers.
ZeModularBanksWindow::~ZeModularBanksWindow() = default;

// Needs m_banks, so the constructor calls it last. The bank list takes over the module's state
// before the child controls are told to read their values again.
void ZeModularBanksWindow::Refresh()
{
    m_banks->Refresh();
    ActualiseControls(children);
}
