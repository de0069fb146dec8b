// ZeCurrentPreset: which preset is loaded into a preset-holding object, kept in its preset and state files.
#pragma once

#include "core/ZeString.h"

struct ZeStoreContext;

/// The name and id of the loaded preset. The id may be made of parts joined by '~', the last part
/// being the name. A value member of its owner; GUI thread.
class ZeCurrentPreset
{
public:
    ZeString name;
    ZeString id;

    /// Saves the id as "CurrentPresetID" (nothing for an empty id); loads the id, and the name from
    /// "CurrentPresetName" or else from the id's last '~' part. Missing attributes give empty texts.
    void Store(ZeStoreContext& context);
};
