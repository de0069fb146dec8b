// ZeAutomationGuard, ZeParameterInitDeferGuard and ZeParamLockLoadGuard: scopes that raise a plug-in's
// automation depth, defer its host-parameter rebuild or keep its locked parameters over a load, and
// undo it when they end (normally or by an exception).
#pragma once

#include "plugin/core/ZeAudioPlugin.h"

#include <exception>

/// Raises the plug-in's automation depth by 1 for the scope (automation sent to the host while it
/// is above 0 is the plug-in's own, not the user's). The release decrements it atomically and sets
/// it back to 0 when it went below, so an unbalanced reset elsewhere never leaves it negative. A
/// null plug-in makes an empty guard. The plug-in outlives the guard; released on the opening
/// thread.
class ZeAutomationGuard
{
public:
    explicit ZeAutomationGuard(ZeAudioPluginBase* plugin) noexcept
        : m_plugin(plugin)
    {
        if (m_plugin != nullptr)
            m_plugin->m_automationDepth.fetch_add(1);
    }
    ~ZeAutomationGuard()
    {
        if (m_plugin != nullptr && m_plugin->m_automationDepth.fetch_sub(1) - 1 < 0)
            m_plugin->m_automationDepth.store(0);
    }
    ZeAutomationGuard(const ZeAutomationGuard&) = delete;
    ZeAutomationGuard& operator=(const ZeAutomationGuard&) = delete;

private:
    ZeAudioPluginBase* m_plugin;
};

/// Defers the plug-in's host-parameter rebuild for the scope: the defer flag is saved and set, and
/// the release writes the saved value back. The outermost scope (the flag was clear) then rebuilds
/// the list once (InitializeParameters with notification), so nested work that changes parameters
/// rebuilds it a single time. When the scope ends by an exception only the flag is restored: the
/// rebuild could throw again while the first exception unwinds. A null plug-in makes an empty
/// guard. GUI thread.
class ZeParameterInitDeferGuard
{
public:
    explicit ZeParameterInitDeferGuard(ZeAudioPluginBase* plugin) noexcept
        : m_plugin(plugin)
        , m_exceptions(std::uncaught_exceptions())
    {
        if (m_plugin == nullptr)
            return;
        m_saved = m_plugin->m_deferParameterRebuild;
        m_plugin->m_deferParameterRebuild = true;
    }
    ~ZeParameterInitDeferGuard() noexcept(false)
    {
        if (m_plugin == nullptr)
            return;
        m_plugin->m_deferParameterRebuild = m_saved;
        if (!m_saved && std::uncaught_exceptions() <= m_exceptions)
            m_plugin->InitializeParameters(true);
    }
    ZeParameterInitDeferGuard(const ZeParameterInitDeferGuard&) = delete;
    ZeParameterInitDeferGuard& operator=(const ZeParameterInitDeferGuard&) = delete;

private:
    ZeAudioPluginBase* m_plugin;
    int m_exceptions;
    bool m_saved = false;
};

/// Brackets a settings load under the parameter lock: the locked parameters of the plug-in and,
/// when it is hosted, of its root keep the values they had when the guard was made, over whatever
/// the load gives them (restored first on the plug-in, then on the root). A null plug-in guards
/// nothing. The plug-ins outlive the guard; GUI thread.
class ZeParamLockLoadGuard
{
public:
    explicit ZeParamLockLoadGuard(ZeAudioPlugin* plugin)
        : m_first(plugin)
    {
        if (plugin == nullptr)
            return;
        plugin->ParamLockSaveValues();
        ZeAudioPlugin& root = plugin->GetRoot();
        if (&root == plugin)
            return;
        m_second = &root;
        root.ParamLockSaveValues();
    }
    ~ZeParamLockLoadGuard()
    {
        if (m_first != nullptr)
            m_first->ParamLockRestoreValues();
        if (m_second != nullptr)
            m_second->ParamLockRestoreValues();
    }
    ZeParamLockLoadGuard(const ZeParamLockLoadGuard&) = delete;
    ZeParamLockLoadGuard& operator=(const ZeParamLockLoadGuard&) = delete;

private:
    ZeAudioPlugin* m_first;
    ZeAudioPlugin* m_second = nullptr;
};
