// The parser of the modulation and reverb network language.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

class ZeAlgorithmNode;

/// Turns a network text such as "comb(0.7;37);allpass(0.5;5)", "p[4comb;2allpass]" or "#delay(10)"
/// into a tree of nodes. Keywords and short forms ignore case; counts go up to 100 and "#" stands
/// for the channel count; "[...]" holds children; "(...)" is handed whole to the node.
///
/// The caller owns the returned root. Every error is a ZeException (empty context, code 0) with
/// the language's message; nothing built so far survives it. A text that would nest deeper than
/// kMaxDepth groups or build more than kMaxNodes nodes is refused before any node is made.
/// Keeps no state; any thread.
class ZeAlgorithmParser
{
public:
    static constexpr int32_t kMaxDepth = 64;
    static constexpr int32_t kMaxNodes = 100000;

    /// The root, or null when the text holds nothing but white space.
    static ZeAlgorithmNode* Parse(ZeString text, int32_t channels);
    /// Parses items from the front of text (consumed in place). With a parent: into the parent until
    /// the text ends or a "]" closes the list; returns null. Without: exactly one item, returned.
    static ZeAlgorithmNode* ParseList(ZeString& text, int32_t channels, ZeAlgorithmNode* parent);

    /// A new node of the kind a keyword names (ignoring case; the empty name is a serial group);
    /// null for a name that is no keyword. Throws for a keyword whose kind this build lacks.
    static ZeAlgorithmNode* CreateNode(const ZeString& name);

    /// A random network text of one group at a nesting depth (0 at the top), drawn from the global
    /// random state: at most 20 items in all (counted in *counter, shared by the nested calls), at
    /// most three levels of nesting below the top; x selects the cross-channel forms. Every text it
    /// writes parses. Not thread-safe with other users of the global random state.
    static ZeString GenerateRandom(int32_t depth, bool x, int32_t* counter);
};
