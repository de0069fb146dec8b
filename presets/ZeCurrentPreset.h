// ZeCurrentPreset: which preset is loaded into a preset-holding object, kept in its preset and state files.
#pragma once

#include "core/text/ZeString.h"

struct ZeStoreContext;

/// The name and id of the loaded preset. The id may be made of parts joined by '~', the last part
/// being the name, "Folder~Sub~Name", or "~" and a position. A value member of its owner (a preset
/// manager, a preset-holding window or plug-in); GUI thread.
struct ZeCurrentPreset
{
    ZeString name;
    ZeString id;

    /// Saves the id as "CurrentPresetID" (nothing for an empty id); loads the id, and the name from
    /// "CurrentPresetName" or else from the id's last '~' part. Missing attributes give empty texts.
    void Store(ZeStoreContext& context);
};
