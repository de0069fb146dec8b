// ZePluginRenderTest: the render test of a plug-in (a fixed signal, MIDI sequence, random block
// lengths and multiparameter moves rendered twice and compared with a reference), its runs over a
// plug-in's settings files and over every registered plug-in, and the authored test signal.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"

#include <cstdint>

class ZeAudioPlugin;
class ZePluginFactoryRegistry;
class ZeStream;

/// Registered names that a run over every plug-in leaves out, as a product lists them at start-up
/// (or the command line with --skip): whole names compared without regard to case, and prefixes
/// compared with regard to case, for a host product whose instances are registered as its name
/// followed by more. The framework itself names no plug-in here, so by default nothing is left out.
/// A value; GUI thread.
struct ZePluginSkipList
{
    /// Whether a prefix leaves out the name that equals it too, or only longer names.
    enum class PrefixRule
    {
        LongerNamesOnly,
        NameItselfToo,
    };

    ZeArray<ZeString> names;
    ZeArray<ZeString> prefixes;

    bool Skips(const ZeString& name, PrefixRule rule) const;
};

/// The developer render tests. The test folder holds "testsignal.wav" and, per plug-in, a folder
/// named after the plug-in's creation name with its settings files and their reference renderings
/// (the settings file's path + ".wav"). Every operation runs on the GUI thread (or a program's main
/// thread) and holds the plug-in's locks where it processes.
class ZePluginRenderTest
{
public:
    /// The test folder: the setting "RenderTestFolder" of the global settings when set, else the
    /// user data folder's "RenderTests".
    static ZeString GetTestFolder();
    /// Overrides the folder for this process (the command-line driver's --folder; tests).
    static void SetTestFolder(const ZeString& folder);

    /// Renders the plug-in twice and compares both renderings with the reference (the first
    /// rendering becomes the reference when there is none). Answers "" when it passed, else
    /// "Maximum differenece exceeded, chance …%, log : …" or "EXCEPTION: " + the message. The
    /// plug-in's settings are put back whatever happens.
    static ZeString RunRenderTest(ZeAudioPlugin& plugin, const ZeString& referencePath);
    /// "Save test": the current settings rendered twice against "testout.wav" in the temporary
    /// folder; a failure goes to the error box.
    static void SaveRenderTest(ZeAudioPlugin& plugin);
    /// "Test": every "fxp" and "zesettings" file of the plug-in's folder against its reference, with
    /// "log.txt"; answers the summary (one line per failed file). A timing stream receives
    /// prefix;file;load time;load and test time per file.
    static ZeString RunRenderTests(ZeAudioPlugin& plugin, bool show, ZeStream* timing, const ZeString& prefix);
    /// "Test all plugins": the runs of every registered plug-in that has a folder, with
    /// "testallplugins_performance.csv" and, when shown, "testallplugins.txt"; one summary entry per
    /// plug-in (": OK", its failures, or ": MAIN EXCEPTION: " and the message). The current plug-in's
    /// locks are held for the run (none from the command line); with its editor open the dialog
    /// "Testing all plugins" shows the progress over the registered names and the one under test.
    static ZeString RunRenderTestsForAllPlugins(ZeAudioPlugin* current, const ZePluginFactoryRegistry& registry,
                                                bool show);
    /// The plug-ins "Test all plugins" never tests, even with a folder of settings files (a prefix
    /// leaves out its own name too). Empty unless the product or the command line fills it.
    static ZePluginSkipList s_neverTested;

    /// Writes the authored test signal: half a second of 48 kHz stereo, a logarithmic chirp from
    /// 40 Hz to 16 kHz at -12 dBFS over the first quarter second (the right channel a quarter period
    /// ahead), an eighth of a second of seeded noise at -18 dBFS, then silence. Through a temporary
    /// file and a rename.
    static void WriteTestSignal(const ZeString& path);
    /// "testsignal.wav" of the test folder, written when missing; answers its path.
    static ZeString EnsureTestSignal();

    /// The developer "Test" window's buttons "Save test", "Test" and "Test all plugins" (this one
    /// over the registry; nothing without one); other tools do nothing.
    static void RunDeveloperTool(ZeAudioPlugin& plugin, const ZeString& tool, const ZePluginFactoryRegistry* registry);
};
