// Attribute nodes made inline in the readers' loops.
#pragma once

#include "io/xml/ZeXMLElement.h"
#include "io/xml/ZeXMLNodeBlocks_Internal.h"

[[gnu::always_inline]] inline ZeXMLAttribute*
ZeXMLAttribute::TryNewShortNodeInRoom(const ZeHashedString* shared, const char* latin1, int32_t length) noexcept
{
    uintptr_t flags;
    void* const memory = ze::detail::TryLoadNode<ZeXMLAttributePool>(ze::detail::t_localAttributes, flags);
    if (memory == nullptr) [[unlikely]]
        return nullptr;
    return ::new (memory) ZeXMLAttribute(reinterpret_cast<uintptr_t>(shared) | flags,
                                         [&]() noexcept { return ZeVariant::FromShortLatin1InRoom(latin1, length); });
}
