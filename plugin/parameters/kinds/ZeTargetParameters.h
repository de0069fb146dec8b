// Parameters that show the value texts of another parameter: the target value of a parameter link
// and the locked log-frequency parameter.
#pragma once

#include "core/threads/ZeLock.h"
#include "plugin/parameters/ZeParameter.h"

#include <cstdint>

class ZeValueBinding_LockedLogFrequency;

/// A link's target value (0..1) whose texts are those of the plug-in parameter it points at: the
/// host parameter whose index an int of the owner names, else the value as a percentage. A text
/// request that comes back into the parameter (a link pointing at itself) gets the empty text. The
/// plug-in and the index are borrowed and must outlive the parameter. GUI thread.
class ZeLinkTargetParameter : public ZeDoubleParameter
{
public:
    ZeLinkTargetParameter();

    void SetTargetSource(ZeAudioPluginBase* plugin, const int32_t* index) noexcept
    {
        m_plugin = plugin;
        m_index = index;
    }
    /// The parameter the index names when the plug-in and the index exist and 0 <= index < the
    /// plug-in's host-parameter count; else none.
    ZeParameter* GetTargetParameter() const noexcept;

private:
    ZeAudioPluginBase* m_plugin = nullptr;
    const int32_t* m_index = nullptr;
};

/// A frequency held as its base-10 logarithm (log10 20 .. log10 20000) whose texts are made under
/// the parameter's own lock: 10 to the power of the value as a frequency, or the texts of a target
/// binding once one is set (borrowed). A text asked for while another thread holds the lock waits
/// for it.
class ZeLockedLogFrequencyParameter : public ZeDoubleParameter
{
public:
    ZeLockedLogFrequencyParameter();

    void SetTarget(ZeValueBinding* target) noexcept;
    ZeValueBinding* GetTarget() const noexcept;
    /// The lock the texts are made under; whoever changes the target holds it.
    ZeLock& GetLock() noexcept { return m_lock; }

private:
    ZeCriticalSectionLock m_lock;
    ZeValueBinding_LockedLogFrequency* m_logBinding = nullptr;
};
