// ZeTemplateRuntime: what the custom GUI run-time supplies to the template controls besides their
// elements, images, bindings and scale factors.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

/// An object whose text a template control shows instead of its binding's value text (set by the
/// run-time; not owned by the control).
class ZeTemplateTextProvider
{
public:
    virtual ~ZeTemplateTextProvider() = default;
    virtual ZeString GetText() = 0;
};

/// The run-time's services to the template controls: the millisecond clock of flashes and the global
/// "RightClickDefault" setting. The default answers the monotonic clock and false; the run-time (and
/// tests) install their own with SetCurrent. GUI thread only.
class ZeTemplateRuntime
{
public:
    virtual ~ZeTemplateRuntime() = default;

    /// Milliseconds of a clock that never goes back.
    virtual int64_t GetTimeMilliseconds();
    /// Whether a right click without Ctrl resets a control to its default.
    virtual bool IsRightClickDefault();

    /// The installed services (never null: the default when none is installed).
    static ZeTemplateRuntime& GetCurrent() noexcept;
    /// Installs services (not owned; null reinstalls the default) and answers the previous ones.
    static ZeTemplateRuntime* SetCurrent(ZeTemplateRuntime* runtime) noexcept;
};
