// Shared internals of the hosting plug-ins' editors: the rename question and the caption option.
#pragma once

#include <cstdint>

class ZeControl;

namespace ze::detail
{
/// The question before a module is renamed, over owner (the hosts' editors); true on Yes
/// (hosting/editors/ZeModuleListPanel.cpp).
bool ConfirmModuleRename(ZeControl* owner);

/// What a host's editor does when one of its sub-plug-ins goes (null: all of them). With all gone,
/// every external editor closes and the panel empties; otherwise the editors of each module that
/// hosted plugin close (closeModule). Host is the list or modular host, Panel its plug-in panel.
template <class Host, class Externals, class Panel, class Plugin, class CloseModule>
void CloseEditorsOfRemovedPlugin(const Plugin* plugin, const Host& host, Externals& externals, Panel* panel,
                                 CloseModule&& closeModule)
{
    if (plugin == nullptr)
    {
        externals.Clear();
        if (panel != nullptr)
            panel->ShowPlugin(nullptr, false);
        return;
    }
    for (int32_t i = 0; i < host.GetModuleCount(); ++i)
        if (host.GetModule(i).GetPluginPointer() == plugin)
            closeModule(host.GetModule(i));
}

/// The content option that shows a text as a caption (tabs and caption buttons of the editors).
inline constexpr uint8_t kCaptionContentOption = 24;
} // namespace ze::detail
