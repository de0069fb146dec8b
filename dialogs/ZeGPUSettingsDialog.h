// ZeGPUSettingsDialog: the dialog that chooses the GPU drawing mode and the frame rate and saves
// them to "GPU.xml".
#pragma once

#include "controls/ZeCheckBox.h"
#include "gui/ZeControl.h"

#include <cstdint>

class ZeButton;

/// The "GPU settings" window (id "GPU"): three radio-look check boxes for the drawing modes, in
/// the order Full, Basic, Disabled, whose position in their group is the mode's "Enable" value
/// (Disabled 0, Full 1, Basic 2), and the "FPS" knob bound to the global frame rate (10 to 100).
/// Built by ShowGPUSettingsDialog; GUI thread.
class ZeGPUSettingsWindow : public ZeControl
{
public:
    /// A top-level window owned by the owner's window (none for the root), modes checked from the
    /// global "Enable".
    explicit ZeGPUSettingsWindow(ZeControl* owner);
    ~ZeGPUSettingsWindow() override;

    /// The position of the checked box in the group ("Enable" of the choice); -1 for none.
    int32_t GetChosenMode() const;
    /// The box of the mode (0, 1 or 2), null for another value.
    ZeCheckBox* GetModeBox(int32_t mode) const;

    ZeRadioGroup radioGroup;
    ZeButton* closeButton = nullptr;
};

/// What the dialog does once it ended: a new mode is stored as "Enable", saved once and announced
/// with its restart message; else a frame rate other than fpsBefore is saved and announced; else
/// nothing is written. Answers whether anything was saved. The settings are saved through the
/// running ZeWindows (nothing is written without one).
bool ApplyGPUSettingsChoice(ZeControl* parent, int32_t chosenMode, int32_t fpsBefore);

/// Shows the GPU settings modally and applies the choice; true when a setting changed and was
/// saved. A ZeException is shown in an error box and answers false.
bool ShowGPUSettingsDialog(ZeControl* parent);
