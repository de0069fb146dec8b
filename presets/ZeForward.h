// Forward declarations of the preset types.
#pragma once

#include "io/ZeForward.h"

class ZePresetManager;
class ZePresetObject;
struct ZeCurrentPreset;
struct ZePresetEventArgs;
struct ZePresetDialogHooks;
class ZePresetBackup;
