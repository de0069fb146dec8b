// The parser of the filter and shaper network language.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

class ZeFilterProcessor;

/// Turns a network text such as "lowpass(800;0.7)highshelf(4000;0.7;-6)" or "p[comb();delay(0.01)]"
/// into a tree of ZeFilterProcessor nodes, each set up from its parameter texts. Keywords ignore
/// case; counts go up to 10 and "#" stands for the channel count; "[...]" holds children; "/* */"
/// are comments and white space is ignored everywhere. A top-level sequence is wrapped in one
/// serial group; a single processor stands alone.
///
/// The caller owns the returned root. Every error is a ZeException (empty context, code 0) with
/// the language's message (a node's set-up error, such as a formula that does not compile, passes
/// through); nothing built so far survives it. Groups nest at most kMaxDepth deep and a text makes
/// at most kMaxNodes nodes. Keeps no state; any thread.
class ZeFilterParser
{
public:
    static constexpr int32_t kMaxDepth = 64;
    static constexpr int32_t kMaxNodes = 100000;

    /// The root, or null when the text holds nothing but comments and white space.
    static ZeFilterProcessor* Parse(ZeString text, int32_t channels);
    /// Parses items from the front of text (consumed in place). With a parent: into the parent until
    /// the text ends or a "]" closes the list; returns null. Without: exactly one item, returned.
    static ZeFilterProcessor* ParseList(ZeString& text, int32_t channels, ZeFilterProcessor* parent, int32_t depth);

    /// A new node of the kind a keyword names (ignoring case; the empty name is a serial group);
    /// null for a name that is no keyword.
    static ZeFilterProcessor* CreateNode(const ZeString& name);
};
