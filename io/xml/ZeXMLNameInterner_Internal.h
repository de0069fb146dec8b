// The process-wide tables of shared element and attribute names (ZeXMLNameInterner.cpp).
#pragma once

#include "core/text/ZeHashedString.h"
#include "core/text/ZeString.h"

#include <cstdint>

namespace ze::detail
{
/// The interned text equal to name, kept for the life of the process; null for an empty name or
/// one the table does not take.
const ZeString* InternName(const ZeString& name);
/// The tagged name reference of ZeXMLAttribute: the shared name, else an owned copy (bit 0 set).
uintptr_t AttributeNameFor(const ZeHashedString& name);
} // namespace ze::detail
