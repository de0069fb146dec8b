// Helpers shared by the sources of ZeAudioPlugin: settings trees read from text and applied, and the
// replacement log's nesting scope.
#pragma once

#include "core/ZeForward.h"
#include "io/ZeForward.h"

class ZeAudioPlugin;
struct ZePluginSharedState;

/// The scope of one store over the replacement log of a chain of plug-ins (the record they share):
/// the outermost scope empties the log when it opens; the release steps the nesting counter back.
/// Not owning; GUI or host state thread, released on the thread that opened it.
class ZeReplacementLogGuard
{
public:
    explicit ZeReplacementLogGuard(ZePluginSharedState& state);
    ~ZeReplacementLogGuard() { Release(); }
    ZeReplacementLogGuard(const ZeReplacementLogGuard&) = delete;
    ZeReplacementLogGuard& operator=(const ZeReplacementLogGuard&) = delete;
    /// Steps the counter back once (later calls and the destructor do nothing); true when this was
    /// the outermost scope.
    bool Release() noexcept;

private:
    ZePluginSharedState* m_state;
};

namespace ze::detail
{
/// Loads an element tree from UTF-8 text in any stored form; a text that does not parse throws
/// the reader's "invalid content" error (code 256) and the element is left empty.
void LoadTreeFromText(ZeXMLElement& tree, const ZeString& text);
/// A parsed snapshot into the eight A-H slots (allSlots) and, when it holds anything, into the
/// plug-in.
void LoadPastedSettings(ZeAudioPlugin& plugin, ZeXMLElement& tree, bool allSlots);
} // namespace ze::detail
