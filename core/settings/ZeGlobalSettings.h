// ZeGlobalSettings: the process-wide behaviour switches stored in "GPU.xml".
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

/// The framework's machine-wide switches. The values live in one process-wide record that the
/// whole framework reads directly; `ZeWindows` loads them from "GPU.xml" when it is constructed and
/// `ZeWindows::SaveSettings` writes them back. GUI thread.
struct ZeGlobalSettings
{
    static constexpr int32_t kMinimalFps = 10;
    static constexpr int32_t kMaximalFps = 100;

    /// "Enable", the user's stored GPU choice (0 software, 1 full, 2 basic). Windows ask GetGpuMode.
    int32_t enable = 1;
    /// Set for the rest of the process when an OpenGL context could not be made: new windows draw
    /// in software while `enable` keeps the stored choice, so a later save writes it back unchanged.
    bool gpuFailed = false;
    bool hdpi = true;
    int32_t fps = 40;
    bool enablePluginKeyboardInput = true;
    bool enableScrollingWithoutCtrl = false;
    bool forwardPluginKeyboardInput = true;
    bool pluginSleepOnSilence = true;
    bool checkForUpdates = true;
    bool saturationAntialiasing = true;
    int32_t samplePreloadingLength = 1;
    int32_t sampleMaxMemory = 10000;
    bool sampleMinimizeSize = true;
    bool disableZBL = false;
    int32_t parallelLoadingThreads = 4;
    ZeString sampleRoot;
    bool tabletMode = false;
    bool usePerformanceCores = true;
    bool colorize = true;
    bool colorizePanels = true;
    bool defaultCollapsePluginToolbar = true;
    bool silenceWhenBusy = false;
    bool rightClickDefault = false;
    bool storeResampledFiles = true;

    // Start-up flags: read by the `ZeWindows` constructor, never written.
    int32_t doc = 0;
    bool compatibilityCheck = false;
    bool secretFeatures = false;
    bool testFeatures = false;
    bool toolbarAlways = false;
    /// "DocumentationFolder": where documentation runs write while "TestFeatures" is set; empty
    /// gives the per-user data folder's "Documentations/HTML".
    ZeString documentationFolder;
    /// "RenderTestFolder": the developers' render-test material (empty: the tools' default).
    ZeString renderTestFolder;

    /// The GPU mode windows are made with: the stored choice, or 0 after a failed context.
    int32_t GetGpuMode() const noexcept { return gpuFailed ? 0 : enable; }
    /// The frame timer's period: 1000 / FPS milliseconds.
    int32_t GetFramePeriod() const noexcept { return 1000 / (fps > 0 ? fps : 40); }
    /// The default "SampleRoot": the framework's default samples folder (ZeDefaultSamplesFolder).
    static ZeString GetDefaultSampleRoot();
};

/// The process's settings (defaults until a file is read).
ZeGlobalSettings& ZeGetGlobalSettings() noexcept;
/// Writes the record back to "GPU.xml" through the saver the window system installed (nothing
/// without one: no window system runs). GUI thread.
void ZeSaveGlobalSettings();
/// The window system's saver of the record (null: none).
void ZeSetGlobalSettingsSaver(void (*saver)());
