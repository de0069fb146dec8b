// ZeAudioPlugin: small helpers that look through the chain of parents.
#include "plugin/core/ZeAudioPlugin.h"

ZeString ZeAudioPlugin::GetParameterNameFromRoot(int32_t hostIndex)
{
    ZeAudioPlugin& root = GetRoot();
    if (&root == this)
        return GetParameterName(hostIndex, true);
    const Parameter* record = GetRecord(hostIndex);
    if (record == nullptr)
        return ZeString();
    const int32_t rootIndex = root.FindParameterObject(record->parameter);
    return rootIndex >= 0 ? root.GetParameterName(rootIndex, true) : ZeString();
}
