// ZeTemplateRuntime: the default services of the template controls.
#include "templates/ZeTemplateRuntime.h"

#include "platform/ZeClock.h"

namespace
{
// Supplies the template controls with a clock and the right-click setting: GetCurrent falls back
// to the built-in default while no runtime is installed, and SetCurrent hands back the previous
// pointer, null included, so a caller can restore it.
ZeTemplateRuntime g_defaultRuntime;
ZeTemplateRuntime* g_currentRuntime = nullptr;
} // namespace

int64_t ZeTemplateRuntime::GetTimeMilliseconds()
{
    return static_cast<int64_t>(ZeClock::MonotonicMilliseconds());
}

bool ZeTemplateRuntime::IsRightClickDefault()
{
    return false;
}

ZeTemplateRuntime& ZeTemplateRuntime::GetCurrent() noexcept
{
    return g_currentRuntime != nullptr ? *g_currentRuntime : g_defaultRuntime;
}

ZeTemplateRuntime* ZeTemplateRuntime::SetCurrent(ZeTemplateRuntime* runtime) noexcept
{
    ZeTemplateRuntime* previous = g_currentRuntime;
    g_currentRuntime = runtime;
    return previous;
}
