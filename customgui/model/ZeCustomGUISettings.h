// ZeCustomGUISettings: the settings record of a custom GUI project (designer state, global
// opacities and export settings).
#pragma once

#include "core/ZeColor.h"
#include "core/text/ZeString.h"

#include <cstdint>

struct ZeStoreContext;

/// The project settings stored as attributes of the project element, each written only when it
/// differs from its default (the texts when not empty). The Store clamps nothing; the ranges are
/// the designer's. A value record of the project; GUI thread.
struct ZeCustomGUISettings
{
    bool creatorCollapsed = false;
    bool settingsCollapsed = false;
    bool settingsAdvancedCollapsed = true;
    bool fontsCollapsed = false;
    int32_t blurRadius = 16;
    double globalShadows = 1.0;
    double globalKnobBorders = 1.0;
    double globalText = 1.0;
    int32_t bottomStretchSize = 1;
    int32_t overrideHeight = 0;
    bool bottomFill = true;
    bool allowEnlarging = true;
    bool allowCentering = false;
    ZeColor bottomColor = ZeColor::FromRGBA(0, 0, 0, 255);
    int32_t snap = 10;
    double gridAlpha = 0.0;
    double disabledAlpha = 0.12;
    double jpqQuality = 0.85;
    int32_t subSizeCount = 4;
    ZeString output;
    ZeString tabName;
    ZeString prefix;
    double animate = 0.01;

    /// Loads or saves the keys in their order; a missing key gives its default.
    void Store(ZeStoreContext& context);
};
