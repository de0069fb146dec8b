// ZeCustomGUI: the designer's custom GUI project; here its re-attaching of item targets by their
// text IDs.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>
#include <functional>

class ZeAudioPlugin;
class ZeMultiParameter;

/// The designer's project and canvas. GUI thread.
class ZeCustomGUI
{
public:
    /// Moves an item's target index to the multiparameter whose full name equals the target ID
    /// (without regard to case), appending one line per change to report. An index below 0 is
    /// left alone; an index that no multiparameter has counts as a failed lookup. attached (may be
    /// empty) is the item's target-changed operation.
    static void RemapTarget(ZeAudioPlugin& plugin, int32_t& index, ZeString& id, const ZeString& itemName,
                            const std::function<void(ZeMultiParameter&)>& attached, ZeString& report);
};
