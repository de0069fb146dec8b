// ZeInstallModulationParts: installs the modulation library, its model parts and their editors, for
// every plug-in of the process.
#pragma once

/// Installs the modulation library's part maker for every plug-in of the process, so that
/// ZeAudioPlugin::CreateModulators builds a ZeModulatorBank (and the multiparameters, the MIDI
/// controllers, the arpeggiator and the parameter lock their parts), and the editors' hooks that
/// the model reaches: the plug-in editor (ZeInstallPluginEditors), the mapping report, the auto-gain's display, the
/// error box of the multiparameter list, the menu actions, the MIDI settings window, the arpeggiator's editor and the
/// parameter-lock button, and the parts' editor sides (their s_editorHooks: the modulators panel and windows, the
/// multiparameter rows, menu and windows, the arpeggiator's and the lock's windows, the MIDI controllers' window), the
/// modulators' meters and the sources' settings panels. Without it the model stays headless: those members make no
/// control and open no window. Call it once at start, before any plug-in is set up (a host adapter's or program's
/// entry); calling it again changes nothing.
void ZeInstallModulationParts() noexcept;
