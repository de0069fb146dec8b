// ZeCustomEditorSettingsMenu: the items of a custom editor window's settings menu and the actions
// of its link, size and choice items.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"

#include <cstdint>

class ZeAudioPlugin;
class ZeCustomPlugin;

/// One entry of the settings menu; a separator has id -1.
struct ZeCustomEditorMenuItem
{
    ZeString text;
    int32_t icon = 0;
    int32_t id = -1;
};

/// What the menu shows beyond the custom plug-in's description.
struct ZeCustomEditorMenuContext
{
    /// The maker's web address setting, the plug-in's identifier text and the program's version.
    ZeString webAddress;
    ZeString identifier;
    ZeString version = ZeString("1.0");
    bool defaultSettingsExist = false;
    int32_t gpuEnable = 1;
    bool sleepEffective = false;
    bool sleepOnSilence = true;
    bool sleeping = false;
    bool tabletMode = false;
};

/// Builds the items in their order (ids and icons as the menu shows them) and carries out the link
/// and choice items. GUI thread. Opening addresses goes through the framework's link opener
/// (xdg-open with an argument vector); nothing here throws but allocation.
class ZeCustomEditorSettingsMenu
{
public:
    static constexpr int32_t kUnticked = 92;
    static constexpr int32_t kTicked = 93;

    /// The items for the custom plug-in and the plug-in; switchParameters receives the
    /// multiparameter index of each switch item (id 1000 + k).
    static void BuildItems(ZeCustomPlugin& custom, ZeAudioPlugin& plugin, const ZeCustomEditorMenuContext& context,
                           ZeArray<ZeCustomEditorMenuItem>& items, ZeArray<int32_t>& switchParameters);
    /// "{0}/{1}/version-check?v={2}".
    static ZeString GetVersionCheckAddress(const ZeCustomEditorMenuContext& context);
    /// "{0}/{1}/".
    static ZeString GetWebAddress(const ZeCustomEditorMenuContext& context);
    /// The description's "wwwhelp", else "www", else empty.
    static ZeString GetDocumentationAddress(ZeCustomPlugin& custom);
    /// The description's "www2" (the second web item), else empty.
    static ZeString GetSecondWebAddress(ZeCustomPlugin& custom);
    /// "DefaultSettings.zbl" in the user data folder: what "Set default settings" writes and
    /// "Clear default settings" deletes.
    static ZeString GetDefaultSettingsPath();
    /// The window size for the items 0 to 4 (50, 75, 100, 150 and 200 percent) of a base image of
    /// width x height at the display scale, rounded half to even.
    static void GetWindowSize(int32_t item, int32_t width, int32_t height, double displayScale, int32_t& outWidth,
                              int32_t& outHeight);
    /// Runs the link items (200, 201, 204, 205) and the oversampling choices (2000 + i); false for the
    /// ids this does not carry out.
    static bool Perform(int32_t id, ZeCustomPlugin& custom, const ZeCustomEditorMenuContext& context);
};
