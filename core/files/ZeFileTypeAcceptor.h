// ZeFileTypeAcceptor: the filter that keeps the names of a listing a file-type filter list accepts.
#pragma once

#include "core/files/ZeFileFinder.h"

class ZeFileTypeFilterList;

namespace ze::detail
{
/// Lets a listing keep the names a filter list accepts (a group without extensions takes all). The
/// filter list is the caller's and must outlive the acceptor; a null list accepts every name.
class ZeFileTypeAcceptor : public ZeFileFilter
{
public:
    explicit ZeFileTypeAcceptor(const ZeFileTypeFilterList* filter) noexcept
        : m_filter(filter)
    {
    }
    bool Accept(const ZeString& name) override;

private:
    const ZeFileTypeFilterList* m_filter;
};
} // namespace ze::detail
