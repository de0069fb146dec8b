// ZeDeviceInfo: the author, address and description texts stored with each device file.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

class ZeXMLElement;
struct ZeStoreContext;

/// Five free texts about a device: who made it, where to reach the author, what it is and what it
/// needs. A plain value, owned by whatever embeds it (a categorizer item, the device save dialog,
/// the plug-in's device state). Stored in the "CategoryItemInfo" sub-element of a device's content.
/// Any thread that owns the value; nothing here throws except on heap exhaustion.
struct ZeDeviceInfo
{
    ZeString Author;
    ZeString WWW;
    ZeString EMail;
    ZeString Info;
    ZeString Requirements;

    /// Loads or saves the record on the context's element (the "CategoryItemInfo" element). Saving
    /// writes an attribute only for a text that is not empty; loading sets every text, a missing
    /// attribute giving the empty text.
    void Store(ZeStoreContext& context);
    /// All five texts become empty.
    void Clear();
    /// Orders two records by Author, WWW, EMail, Requirements, then Info, each ignoring case; 0
    /// when all five are equal.
    static int32_t Compare(const ZeDeviceInfo& a, const ZeDeviceInfo& b) noexcept;
};

/// Finds or adds "CategoryItemInfo" in the element and saves the record into it.
void SaveCategoryItemInfo(const ZeDeviceInfo& info, ZeXMLElement& element);
/// Finds or adds "CategoryItemInfo" in the element and loads the record from it (a missing element
/// is added, empty, and gives five empty texts).
void LoadCategoryItemInfo(ZeDeviceInfo& info, ZeXMLElement& element);
