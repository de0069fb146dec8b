// ZeTextTransform: how a text-showing control rewrites the text it displays (upper case, line breaks,
// units and decimals removed), and the five keys that store it.
#pragma once

#include "core/text/ZeString.h"

struct ZeStoreContext;

/// The text rewriting of a custom GUI text: kept by the designer's Button and Units items, written
/// into their control elements and read back by the run-time text template, which builds on it.
/// A plain value; any thread. Store throws only what the variant conversions throw.
struct ZeTextTransform
{
    /// Each character of spaceChars becomes a line break.
    bool spaceIsNewLine = false;
    /// Letters a to z become A to Z.
    bool upperCase = false;
    /// The text is cut at its first space.
    bool removeUnits = false;
    /// The part from the first '.' up to the next space is removed.
    bool removeDecimals = false;
    ZeString spaceChars = ZeString(" ");

    /// Saving writes each flag as "1" only when set and "spacechars" only when it differs from one
    /// space (ignoring case); loading gives false and " " for missing keys. Order: "spaceisnewline",
    /// "spacechars", "uppercase", "removeunits", "removedecimals".
    void Store(ZeStoreContext& context);

    /// The text with " # " made one space and "^" a line break, then in turn: upper case, space
    /// characters made line breaks, cut at the first space, decimals removed up to the next space.
    ZeString TransformText(const ZeString& text) const;
};
