// The GUI's place in the framework's global teardown.
#pragma once

/// Two hooks of the GUI that the framework's global teardown (ZeFrameworkGlobals::TearDown) calls in
/// turn, the first before the second, after the framework's own members are down. The GUI module
/// installs both; neither has work to do yet, they keep the GUI's slot in the teardown order.
/// Null: not called. Process-wide; set while the framework is not being torn down.
struct ZeGuiTeardownHooks
{
    void (*first)() = nullptr;
    void (*second)() = nullptr;
};

void ZeSetGuiTeardownHooks(const ZeGuiTeardownHooks& hooks) noexcept;
const ZeGuiTeardownHooks& ZeGetGuiTeardownHooks() noexcept;
