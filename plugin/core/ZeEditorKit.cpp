// ZeEditorKit: the program's installed kit.
#include "plugin/core/ZeEditorKit.h"

#include <atomic>

namespace
{
// Install writes this pointer and GetInstalled reads it; null means no kit is installed.
std::atomic<const ZeEditorKit*> s_installedKit{nullptr};
}

void ZeEditorKit::Install(const ZeEditorKit* kit) noexcept
{
    s_installedKit.store(kit, std::memory_order_release);
    // The store comes first, so code reached from OnInstall already gets this kit from
    // GetInstalled.
    if (kit != nullptr)
        kit->OnInstall();
}

const ZeEditorKit* ZeEditorKit::GetInstalled() noexcept
{
    return s_installedKit.load(std::memory_order_acquire);
}
