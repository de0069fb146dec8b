// ZeCustomGUISettings: storing the project settings record.
#include "customgui/model/ZeCustomGUISettings.h"

#include "customgui/model/ZeCustomGUIKeys_Internal.h"

void ZeCustomGUISettings::Store(ZeStoreContext& context)
{
    ze::detail::ZeCustomGUIKeys keys(context);
    // The reals are factors and opacities that every item and the export apply: a damaged project
    // reads them within the ranges the designer offers (one that is no number as its default).
    keys.Bool("CreatorCollapsed", creatorCollapsed, false);
    keys.Bool("SettingsCollapsed", settingsCollapsed, false);
    keys.Bool("SettingsAdvancedCollapsed", settingsAdvancedCollapsed, true);
    keys.Bool("FontsCollapsed", fontsCollapsed, false);
    keys.Length("BlurRadius", blurRadius, 16);
    keys.RealWithin("GlobalShadows", globalShadows, 1.0, 0.0, 2.0);
    keys.RealWithin("GlobalKnobBorders", globalKnobBorders, 1.0, 0.0, 2.0);
    keys.RealWithin("GlobalText", globalText, 1.0, 0.0, 2.0);
    keys.Length("BottomStretchSize", bottomStretchSize, 1);
    keys.Length("OverrideHeight", overrideHeight, 0);
    keys.Bool("BottomFill", bottomFill, true);
    keys.Bool("AllowEnlarging", allowEnlarging, true);
    keys.Bool("AllowCentering", allowCentering, false);
    keys.Color("BottomColor", bottomColor, ZeColor::FromRGBA(0, 0, 0, 255));
    keys.Length("Snap", snap, 10);
    keys.RealWithin("GridAlpha", gridAlpha, 0.0, 0.0, 1.0);
    keys.RealWithin("DisabledAlpha", disabledAlpha, 0.12, 0.0, 1.0);
    keys.RealWithin("JPQQuality", jpqQuality, 0.85, 0.0, 1.0);
    keys.Int("SubSizeCount", subSizeCount, 4);
    keys.Text("Output", output, ZeString());
    keys.Text("TabName", tabName, ZeString());
    keys.Text("Prefix", prefix, ZeString());
    keys.RealWithin("Animate", animate, 0.01, 0.0, 1.0);
}
