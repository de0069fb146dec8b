// Helpers shared by the meters panel and the audio views: attributes stored only when they differ
// from their defaults, and a lock taken only when there is one.
#pragma once

#include "core/text/ZeString.h"
#include "core/threads/ZeLock.h"

#include <cstdint>
#include <optional>

class ZeXMLElement;

namespace ze::detail
{
/// Saving writes the attribute only when the value differs from the default (doubles: by the
/// tolerance or more); loading takes the attribute, or the default when it is missing.
void StoreAttribute(ZeXMLElement& element, bool saving, const ZeString& name, double& value, double defaultValue,
                    double tolerance);
void StoreAttribute(ZeXMLElement& element, bool saving, const ZeString& name, bool& value, bool defaultValue);
void StoreAttribute(ZeXMLElement& element, bool saving, const ZeString& name, int32_t& value, int32_t defaultValue);

/// Holds the lock, waiting and exclusive, for the scope when there is one; without a lock the work
/// runs unguarded. Throws "Could not acquire lock." when the lock cannot be taken.
class OptionalLockGuard
{
public:
    explicit OptionalLockGuard(ZeLock* lock)
    {
        if (lock)
            m_guard.emplace(*lock, true, 1);
    }

private:
    std::optional<ZeLockGuard> m_guard;
};
} // namespace ze::detail
