// ZeScreenshotGenerator: the screenshot series of a plug-in's editor (every configured style and
// screen, from the developers' list "screenshots.xml") and the runs over all plug-ins that make
// screenshots or documentation.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>
#include <functional>

class ZeAudioPlugin;
class ZeControl;
class ZePluginFactoryRegistry;
class ZeXMLElement;

/// The screenshot series and the batch runs. GUI thread, with the plug-in's editor open (the
/// series rebuilds it for every picture). The module's style configuration is put back when a
/// series ends; the list and the test loop live at developer paths that are settings. A series
/// shows its own errors (error box over the editor); the batch runs collect one result line per
/// registered plug-in.
class ZeScreenshotGenerator
{
public:
    /// The series for one plug-in: one configuration per style and settings set of the plug-in's
    /// entry (entry null: read from the list), the easy and the edit screen as the entry says,
    /// each saved as "SCREENSHOTS/<output><NN>.png" of the per-user data folder (NN from 00).
    /// Answers the number of pictures saved.
    static int32_t GeneratePluginScreenshots(ZeAudioPlugin& plugin, const ZeString& outputName, bool allStyles,
                                             bool doubleSize, bool processAudio, ZeXMLElement* entry);
    /// Prepares the plug-in for a picture set: "" its default set-up, "$..." its settings as a text
    /// tree, else the device (or device preset) of that name. Throws "Device '{0}' has not been
    /// found." with the text.
    static void ApplyScreenshotSettings(ZeAudioPlugin& plugin, const ZeString& text);
    /// "Screenshots all plugins": every registered plug-in with an entry made, set up at 48 kHz,
    /// shown and photographed. Answers the result lines (": OK", ": No settings found",
    /// "MAIN EXCEPTION: " + message), shown at the end with the title "Generating finished with
    /// following results" over current's editor. "SecretFeatures" asks first.
    static ZeString GenerateAllPluginScreenshots(ZeAudioPlugin& current, const ZePluginFactoryRegistry& registry,
                                                 bool allStyles, bool doubleSize);
    /// What writes the documentation of an editor window in the documentation runs; empty:
    /// ZeDocumentationGenerator::Run, which shows the page and makes the PDF (tests and the driver
    /// write the page alone).
    using DocumentWriter = std::function<void(ZeControl& editor)>;
    /// "Documentation all plugins": the same run, documenting each plug-in's editor with the
    /// settings set marked "Doc" (else the last set, else the entry).
    static ZeString DocumentAllPlugins(ZeAudioPlugin& current, const ZePluginFactoryRegistry& registry,
                                       const DocumentWriter& writeDocument = {});
    /// "Documentation": the editor's documentation at double size (the test loop played on every
    /// documented window when the loop exists).
    static void DocumentPlugin(ZeAudioPlugin& plugin, const DocumentWriter& writeDocument = {});

    /// The list: the setting's path when set (s_listPath), else "screenshots.xml" in the per-user
    /// data folder. The test loop: "loop.wav" in the render-test folder.
    static ZeString GetListPath();
    static ZeString s_listPath;
    /// The output folder ("SCREENSHOTS" in the per-user data folder).
    static ZeString GetOutputFolder();
    /// How many 20 ms waits the editor gets to settle before a picture without audio (100: two
    /// seconds); tests lower it.
    static int32_t s_settleSteps;
};
