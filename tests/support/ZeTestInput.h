// ZeTestInput: pointer and keyboard input for the end-to-end tests, made by the X server itself.
#pragma once

#include <string>

/// Runs a script of input actions on the display named by DISPLAY through the XTest extension, in a
/// small program of its own (so the test process keeps Xlib on its GUI thread), and waits for it: the
/// server treats each event as coming from the real pointer or keyboard, so it goes to the window
/// under the pointer or with the keyboard focus when the server handles it, never to a window
/// looked up beforehand (which may be gone by then). The script uses xdotool's words:
///   mousemove X Y · mousemove_relative [--] DX DY · click [--repeat N] [--delay MS] BUTTON ·
///   mousedown BUTTON · mouseup BUTTON · key [--repeat N] [--delay MS] KEY... · keydown KEY ·
///   keyup KEY · type [--delay MS] TEXT · sleep SECONDS
/// KEY is a key name ("Return", "BackSpace", "a") with modifiers joined by '+' ("ctrl+a"); TEXT is
/// UTF-8, quoted with '…' when it holds spaces; letters missing from the keyboard map are mapped
/// onto a spare key while they are typed. Returns false, with the reason in `error` when given, for
/// a display that cannot be opened, a server without XTest, or a word or key it does not know.
bool ZeTestInput(const std::string& script, std::string* error = nullptr);

/// Runs the script without waiting, so that the calling GUI thread keeps pumping while the input
/// arrives. Failures are printed to stderr.
void ZeTestInputLater(const std::string& script);
