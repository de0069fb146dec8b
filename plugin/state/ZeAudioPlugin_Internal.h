// Helpers shared by the sources of ZeAudioPlugin: settings trees read from text and applied.
#pragma once

#include "core/ZeForward.h"
#include "io/ZeForward.h"

class ZeAudioPlugin;

namespace ze::detail
{
/// Loads an element tree from UTF-8 text in any stored form; a text that does not parse throws
/// the reader's "invalid content" error (code 256) and the element is left empty.
void LoadTreeFromText(ZeXMLElement& tree, const ZeString& text);
/// A parsed snapshot into the eight A-H slots (allSlots) and, when it holds anything, into the
/// plug-in.
void LoadPastedSettings(ZeAudioPlugin& plugin, ZeXMLElement& tree, bool allSlots);
} // namespace ze::detail
