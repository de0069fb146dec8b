// ZeStringSet: persistent zero-terminated 8-bit copies of texts, packed into fixed pages.
#include "core/text/ZeStringSet.h"

#include "core/ZeException.h"
#include "core/text/ZeStringList.h"

const char* ZeStringSet::Store(const ZeString& text)
{
    if (const char* literal = text.LiteralData())
        return literal;
    const int32_t size = text.Length() + 1;
    if (size > kPageSize)
        throw ZeException("", "ZeStringSet failure", ZeErrorCode::General);
    if (m_pages.IsEmpty() || m_used + size > kPageSize)
    {
        // The rest of the old page stays empty.
        std::unique_ptr<char[]> page(new char[kPageSize]);
        m_pages.Add(std::move(page));
        m_used = 0;
    }
    char* copy = m_pages[m_pages.Count() - 1].get() + m_used;
    ze::detail::ToLatin1Bytes(text.Ref(), reinterpret_cast<uint8_t*>(copy));
    copy[text.Length()] = 0;
    m_used += size;
    return copy;
}
