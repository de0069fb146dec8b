// The README's worked example plug-in ("ExampleGain"), registered by name.
#pragma once

class ZePluginFactoryRegistry;

/// Registers "ExampleGain": a gain of 0..100 % (default 50 %) in a group "Output" with an enable switch.
void RegisterExamplePlugins(ZePluginFactoryRegistry& registry);
