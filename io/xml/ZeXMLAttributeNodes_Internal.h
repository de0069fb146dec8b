// Attribute nodes made inline in the readers' loops.
#pragma once

#include "core/containers/ZeShortCopy_Internal.h"
#include "core/text/ZeTextPool.h"
#include "io/xml/ZeXMLElement.h"
#include "io/xml/ZeXMLNodeBlocks_Internal.h"

#include <cstring>

template <ZeXMLAttribute::TextRoom room>
[[gnu::always_inline]] inline ZeXMLAttribute* ZeXMLAttribute::TryNewTextNode(const ZeHashedString* shared,
                                                                             const char* latin1, int32_t length,
                                                                             ZeTextPool& texts) noexcept
{
    // Calls nothing, so that the callers' quick paths save no registers: a text kept inline or
    // copied in two moves into the pool's current block, and a node from the load's arena or the
    // thread's cache.
    // Anything else is left to the general way, before anything was taken.
    constexpr int32_t kTwoMoves = 32; // the most bytes CopyShortBytes moves
    constexpr int32_t kFourMoves = 2 * kTwoMoves;
    const bool inlineText = static_cast<uint32_t>(length) <= static_cast<uint32_t>(ZeVariant::kInlineLatin1);
    if (latin1 == nullptr || (!inlineText && (length > kFourMoves || !texts.Fits(length)))) [[unlikely]]
        return nullptr;
    uintptr_t flags;
    void* const memory = ze::detail::TryLoadNode<ZeXMLAttributePool>(ze::detail::t_localAttributes, flags);
    if (memory == nullptr) [[unlikely]]
        return nullptr;
    const uintptr_t name = reinterpret_cast<uintptr_t>(shared) | flags;
    if (inlineText)
    {
        if constexpr (room == TextRoom::Padded)
        {
            // The text's bytes are read before the node is written: read after, they could be the
            // node's own (a byte read may alias anything) and would wait behind the node's stores.
            char bytes[ZeVariant::kInlineLatin1 + 1];
            std::memcpy(bytes, latin1, sizeof bytes);
            return ::new (memory)
                ZeXMLAttribute(name, [&]() noexcept { return ZeVariant::FromShortLatin1InRoom(bytes, length); });
        }
        else
            return ::new (memory)
                ZeXMLAttribute(name, [&]() noexcept { return ZeVariant::FromShortLatin1(latin1, length); });
    }
    ze::detail::TextPoolBlock* block;
    char* const out = texts.PlaceFitting(length, block);
    // A node carved from the load's arena (the flags say so) counts its text there.
    if ((flags & kInBlock) != 0)
        ze::detail::t_loadArena->CountAttributeText(block);
    if (length > kTwoMoves)
    {
        // The first and the last 32 bytes, overlapping in the middle.
        std::memcpy(out, latin1, kTwoMoves);
        std::memcpy(out + length - kTwoMoves, latin1 + length - kTwoMoves, kTwoMoves);
    }
    else
        ze::detail::CopyShortBytes(out, latin1, static_cast<size_t>(length));
    out[length] = 0;
    return ::new (memory) ZeXMLAttribute(name, [&]() noexcept { return ZeVariant::FromPlaced(out, length, block); });
}

[[gnu::always_inline]] inline ZeXMLAttribute* ZeXMLAttribute::TryNewNodeInRoom(const ZeHashedString* shared,
                                                                               const char* latin1, int32_t length,
                                                                               ZeTextPool& texts) noexcept
{
    return TryNewTextNode<TextRoom::Padded>(shared, latin1, length, texts);
}
