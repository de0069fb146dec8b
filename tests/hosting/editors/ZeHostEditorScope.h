// The GUI scope of the hosts' editor tests: a GUI module on the headless window system that the
// plug-ins' editors open in.
#pragma once

#include "io/resources/ZeResourceLibrary.h"
#include "tests/controls/ZeStyleModuleScope.h"

/// The style module with the built styles, set as the module every plug-in editor opens in.
struct ZeHostEditorScope : stylescopetest::ModuleScope
{
    ZeHostEditorScope() { ZeAudioPlugin::s_editorModule = &module; }
    ~ZeHostEditorScope() { ZeAudioPlugin::s_editorModule = nullptr; }
};
