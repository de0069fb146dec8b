// Concat: joins texts into one ZeString (the editor builds keys, ids and paths from parts).
#pragma once

#include "core/text/ZeString.h"

/// The texts one after the other.
template <class... Rest> ZeString Concat(const ZeString& first, const Rest&... rest)
{
    ZeString joined(first);
    (joined.Append(rest), ...);
    return joined;
}
