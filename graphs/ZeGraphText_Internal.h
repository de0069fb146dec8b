// Text joining shared by the graph sources.
#pragma once

#include "core/text/ZeString.h"

#include <initializer_list>

namespace ze::detail
{
/// The parts one after the other.
inline ZeString Concat(std::initializer_list<ZeString> parts)
{
    ZeString result;
    for (const ZeString& part : parts)
        result.Append(part);
    return result;
}
} // namespace ze::detail
