// Conversion of a control's help text (STML with help tags) into an HTML fragment.
#pragma once

#include "core/ZeString.h"

/// The help text as an HTML fragment for the generated documentation: each help tag ("<name>",
/// "<shortcut>", "<value>", ... matched ignoring ASCII case, bare forms only) becomes a span whose
/// class is the tag's name, "<p>" a line break ("</p>" is dropped), the level and header tags
/// headings. Everything else is text: '&', '<', '>', '"' and '\'' are escaped (an entity reference
/// such as "&lt;" is kept), so that no other tag of the help text, known to STML or not, reaches the
/// page as markup. Any thread; no failure of its own.
ZeString HelpTextToHTML(ZeString text);
