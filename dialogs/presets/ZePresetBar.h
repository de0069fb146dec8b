// ZePresetBar: a preset manager's caption buttons in an editor window, and the same as ordinary buttons;
// ZePresetCaptionButton, the bar's "Presets" button, which tells its manager when it goes.
#pragma once

#include "core/ZeEvent.h"
#include "gui/ZeCaptionButton.h"

#include <cstdint>

class ZeButton;
class ZeLayout;
class ZePresetCaptionButton;
class ZePresetManager;

/// The options of ZePresetBar::CreatePresetPanelButtons.
struct ZePresetPanelButtonOptions
{
    /// "Presets" opens the preset menu instead of the preset window.
    bool menuMode = false;
    /// "Presets" shows the default caption beside its icon.
    bool withText = false;
};

/// The preset bar of a preset manager: caption buttons in a window's caption that load, step
/// through, randomise, create, copy, paste, load and save presets. The window's caption owns the
/// buttons; the manager keeps pointers to them (its bar buttons and "Presets" button) and forgets
/// them when "Presets" goes. The buttons' clicks act on the manager; a failure they meet is shown
/// in the error box at the button. GUI thread.
class ZePresetBar
{
public:
    ZePresetBar() = delete;

    /// "Presets" (156), with navigation "Previous" (157) and "Next" (158), with random "Random"
    /// (159), with navigation and a shown name "Save" (160, only with the secret features) and
    /// "Create" (161), in the window's caption. Answers the "Presets" button.
    static ZeCaptionButton* CreatePresetButtons(ZePresetManager& manager, ZeControl* window, int32_t showName,
                                                bool menuMode, bool withRandom, bool withNavigation);
    /// The randomizer's "Random" button (166); its click runs the randomizer only with withHandler.
    static ZeCaptionButton* AddRandomButton(ZePresetManager& manager, ZeControl* window, bool withText,
                                            bool withHandler);
    /// "Copy" and "Paste" (165).
    static void AddClipboardButtons(ZePresetManager& manager, ZeControl* window);
    /// "Load" and "Save" (176).
    static void AddFileButtons(ZePresetManager& manager, ZeControl* window);
    /// The randomizer's "Random" (its text or its icon, with its handler), CreatePresetButtons with
    /// (showName, menu mode off, random, navigation), then "Copy" and "Paste".
    static void CreateControls(ZePresetManager& manager, ZeControl* window, int32_t showName, bool randomWithText);
    /// The whole bar: CreateControls, then "Load" and "Save".
    static void CreateControlsWithFiles(ZePresetManager& manager, ZeControl* window, int32_t showName,
                                        bool randomWithText);
    /// "Presets", "Previous", "Next" and "Random" as ordinary buttons in a layout (parent: the
    /// manager's window when null). They are not part of the bar. Answers "Presets".
    static ZeButton* CreatePresetPanelButtons(ZePresetManager& manager, ZeLayout* layout, ZeControl* parent,
                                              bool noStretch, const ZePresetPanelButtonOptions& options);
};

/// The argument record of the "Presets" button's destruction event.
struct ZePresetCaptionButtonArgs
{
    int64_t first = 0;
    ZePresetCaptionButton* button = nullptr;
    int64_t third = 0;
};

/// The "Presets" caption button of a preset bar. The window's caption owns it like any caption
/// button; the preset manager that made it keeps a pointer to it and learns of its destruction
/// through DestroyEvent, run at once (with 0, the button, 0) before anything of the button goes.
/// GUI thread.
class ZePresetCaptionButton : public ZeCaptionButton
{
public:
    ZePresetCaptionButton(const ZeString& id, const ZeContentPtr& content, ZeControl* owningControl);
    ~ZePresetCaptionButton() override;

    /// The control whose caption shows the button (not owned).
    ZeControl* owningControl = nullptr;
    ZeEvent<ZePresetCaptionButtonArgs> DestroyEvent;
};
