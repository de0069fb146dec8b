// ZeKeyboard: the on-screen keyboard that types into an edit box, and its button lines.
#pragma once

#include "controls/ZeCheckBox.h"
#include "gui/ZeControl.h"

#include <cstdint>
#include <memory>

class ZeAlphaMask;
class ZeButton;
class ZeCharacterFilter;
class ZeEdit;
class ZeLayout;
class ZePanel;

/// A control of push buttons that types into an edit box without a physical keyboard: letter rows
/// with a space bar, a number block, Backspace and Delete (Tab and Enter for multi-line targets)
/// and a collapsible "Symbols" panel with symbol rows and the capitalisation choice. The blocks
/// shown follow the target's character filter. A key sends the input messages a physical key would
/// (character, or key down and key up) to `target` and then `targetEdit`, so the edit applies its
/// own filter, limit and rules.
///
/// Ownership: the buttons, panels and layouts are children; `target`, `targetEdit` and the filter
/// are not owned. A keyboard that is an edit's keyboard window tells the edit when it goes. GUI thread.
class ZeKeyboard : public ZeControl
{
public:
    /// filter null: every block. multiLine adds Tab and Enter and gives the edit the free space.
    ZeKeyboard(ZeControl* parent, const ZeString& id, const ZeCharacterFilter* filter, bool multiLine);
    ~ZeKeyboard() override;

    /// The click of a character key or the space bar: the character, capitalised by the mode.
    void OnCharacterKey(ZeControlEventArgs& args);
    /// The click of Backspace, Delete, Tab or Enter: key down and key up.
    void OnSpecialKey(ZeControlEventArgs& args);
    /// The character a key sends after capitalisation (Auto Caps reads the target edit's text).
    char16_t Capitalise(char16_t c) const;
    /// A row of one-character buttons under parent (added to its last layout); a character the
    /// filter rejects gets a disabled button. Answers the row.
    ZePanel* AddButtonLine(ZeControl* parent, const ZeString& characters, const ZeCharacterFilter* filter,
                           int32_t leftIndent, int32_t rightIndent);
    /// The first key button (breadth first, below within or else the keyboard) whose key value is
    /// the value, or null. Delete's value 46 is also the point's character.
    ZeButton* FindKeyButton(int32_t value, const ZeControl* within = nullptr) const;
    /// The key value a key button keeps (its tag-0 slot), or -1.
    static int32_t GetKeyValue(const ZeControl* button) noexcept;
    /// The parent a keyboard window is made under: the root of the owner's module.
    static ZeControl* WindowRoot(const ZeControl* owner);

    bool autoCaps = true;
    bool capsLock = false;
    ZeRadioGroup capsGroup;
    std::unique_ptr<ZeAlphaMask> enterIcon;
    std::unique_ptr<ZeAlphaMask> backspaceIcon;
    ZeLayout* editLayout = nullptr;
    ZeLayout* closeLayout = nullptr;
    ZeControl* target = nullptr;
    ZeEdit* targetEdit = nullptr;
    /// The edit whose keyboard window this is, or null.
    ZeEdit* owningEdit = nullptr;
    /// The filter's key-block flags (23 without a filter).
    uint8_t filterKind = 23;
    bool multiLine = false;

private:
    void SendToTargets(ZeControlMessage& message);
    ZeControlMessage MakeMessage(int32_t code) const;
    void OnCapsChanged(ZeControlEventArgs& args);
    ZeControl* AddSpacer(ZeControl* parent);
    ZeButton* AddSpecialKey(ZePanel* panel, const char* id, const char* caption, ZeAlphaMask* icon, int32_t key);
};
