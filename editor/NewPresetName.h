// NewPresetName: the name question and the stored form of the editor's pictured section presets.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

class TreeItem;
class ZeBitmap;
class ZeControl;
class ZeXMLElement;

/// The name proposed for a new preset: "Preset {0}" with the number as passed (4 gives "Preset 4").
ZeString ProposeNewPresetName(int32_t presetIndex);

/// Asks for the name of a new preset in the one-line edit dialog over the owner (may be null), with
/// the prompt "Enter name of the new preset" and the proposal to edit. With noQuestion set no
/// dialog is shown and the proposal is taken. Answers false, name untouched, when the user cancels.
/// GUI thread.
bool AskNewPresetName(ZeControl* owner, int32_t presetIndex, bool noQuestion, ZeString& name);

/// Writes a named section preset: the section's tree state without a selected entry, the text
/// attribute "name" and, when the picture has a size, the picture as a TGA file in the element's
/// uncompressed buffer value. The picture (may be null) stays the caller's.
void StoreNamedPreset(TreeItem& section, ZeXMLElement& preset, const ZeString& name, ZeBitmap* picture);

/// Reads what StoreNamedPreset wrote for the preset list: the name ("" when missing) and the
/// picture (emptied when the preset has none). Throws ZeException for a picture that cannot be
/// decoded.
void ReadNamedPreset(const ZeXMLElement& preset, ZeString& name, ZeBitmap& picture);
