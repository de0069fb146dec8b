// Conversion of a control's help text (STML with help tags) into an HTML fragment.
#pragma once

#include "core/text/ZeString.h"

/// The help text as an HTML fragment for the generated documentation: each help tag ("<name>",
/// "<shortcut>", "<value>", ... matched ignoring ASCII case, bare forms only) becomes a span whose
/// class is the tag's name, "<p>" a line break ("</p>" is dropped), the level and header tags
/// headings. Everything else of the text is left as it is: other tags, tags with attributes and
/// special characters are the caller's business (see EscapeHelpTextForHTML). Any thread; no failure
/// of its own.
ZeString HelpTextToHTML(ZeString text);

/// The help text with every character that HTML would read as markup escaped ('&', '<', '>', '"',
/// '\'' become entity references; a reference already written, such as "&lt;", is kept), except the
/// bare help tags that HelpTextToHTML converts. HelpTextToHTML of the result is a fragment in which
/// no other tag of the help text, known to STML or not, reaches a page as markup. Any thread.
ZeString EscapeHelpTextForHTML(const ZeString& text);

/// The help text without its icon tags: every "<img icon" (ASCII case ignored) up to and including
/// the next ">" is removed; an unclosed tag is removed to the end. Where the text after a removed
/// tag (blanks and control characters skipped) does not start with A to Z or a digit, "This" is
/// put in the tag's place. Any thread.
ZeString RemoveHelpIcons(const ZeString& text);
