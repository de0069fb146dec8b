// ZeTabParameter: the parameter that starts a tab page of the editor layout; its value is the
// selected page, stored with the plug-in so that the editor reopens on it.
#pragma once

#include "plugin/parameters/ZeParameter.h"

#include <cstdint>

/// A tab page marker (kind 8) with the selected page, which the editor's tab set shows (and follows
/// at every change of the parameter); the switch parameter or byte that a tab shows is borrowed.
class ZeTabParameter : public ZeValueParameter
{
public:
    // TabFlags bits.
    static constexpr uint8_t kOverlay = 0x01;
    static constexpr uint8_t kPageHelpToParent = 0x02;
    static constexpr uint8_t kNewSet = 0x04;
    static constexpr uint8_t kFitAllButtons = 0x08;
    static constexpr uint8_t kSetOption5 = 0x10;
    static constexpr uint8_t kRandomButtons = 0x20;

    int32_t GetKind() const override { return 8; }
    /// Nothing to reset: the group reset leaves it alone.
    void ResetToDefault() override {}

    /// Names the parameter; the flags become help-to-parent, fit-all, option 5 and random buttons;
    /// the first page is selected.
    void Setup(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName, const ZeString& help,
               int32_t font);
    /// The selected page under the reference text followed by "Tab": written when forced or above 0,
    /// read as 0 when missing. Never for a short name that is empty or "~".
    void Store(ZeStoreContext& context, bool force) override;
    /// The selected page under a key of the caller's (written when above 0, 0 when missing).
    void StoreSelection(ZeStoreContext& context, const ZeString& key);
    /// StoreSelection under the short name, or the name when there is none.
    void StoreSelectionByName(ZeStoreContext& context);

    int32_t SelectedTab = 0;
    uint8_t TabFlags = 0;
    int32_t TabFont = 0;
    /// The group or switch parameter whose on/off value the page's tab shows (a click on it is a
    /// change of that parameter made through its control), else SwitchValue when there is one.
    ZeParameter* SwitchParameter = nullptr;
    /// A flag the tab shows as its switch (the owner's; it must outlive the tab set).
    bool* SwitchValue = nullptr;
};
