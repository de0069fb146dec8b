// The special controls: registration of their layout words and the colour picker window.
#pragma once

#include "core/ZeColor.h"

class ZeColorEditor;
class ZeColorSelectButton;

/// The colour picker window: a `ZeColorEditor` "ColorEditor" with "Ok" and "Cancel" in a modal window
/// captioned "Select a color". Each change shows at once in the button's colour; answers true with
/// the editor's colour on Ok, false otherwise. Installed as the colour-select buttons' picker by
/// ZeRegisterSpecialControls.
bool ZeRunColorPicker(ZeColorSelectButton* button, ZeColor& color);

/// Called with the open picker's editor just before it runs modally (tests drive it from here);
/// answers the previous hook.
using ZeColorPickerOpenedHook = void (*)(ZeColorEditor& editor);
ZeColorPickerOpenedHook ZeSetColorPickerOpenedHook(ZeColorPickerOpenedHook hook) noexcept;

/// Registers "coloreditor" and the other special controls and installs the picker. Idempotent.
void ZeRegisterSpecialControls();
