// ZeStringSet: persistent zero-terminated 8-bit copies of texts, packed into fixed pages.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"

#include <cstdint>
#include <memory>

/// Hands out zero-terminated 8-bit copies of texts whose pointers stay valid for the life of the
/// set. Copies are packed into pages of 8192 bytes, so many short identifiers cost no heap call
/// each; pages are never moved or freed before the set. Equal texts are not shared.
/// Owns its pages; the returned pointers are borrowed from the set. Not copyable; one thread at a
/// time. Store throws ZeException "ZeStringSet failure" (code 0) for a text of 8192 characters or
/// more, leaving the set unchanged.
class ZeStringSet
{
public:
    static constexpr int32_t kPageSize = 8192;

    ZeStringSet() noexcept = default;
    ZeStringSet(const ZeStringSet&) = delete;
    ZeStringSet& operator=(const ZeStringSet&) = delete;

    /// A persistent 8-bit copy of the text (characters from 256 up become the low byte of their
    /// base letter). A borrowed program literal needs no copy: its own pointer is returned.
    const char* Store(const ZeString& text);

    int32_t GetPageCount() const noexcept { return m_pages.Count(); }
    /// Bytes used in the current page.
    int32_t GetUsed() const noexcept { return m_used; }

private:
    ZeArray<std::unique_ptr<char[]>> m_pages;
    int32_t m_used = 0;
};
