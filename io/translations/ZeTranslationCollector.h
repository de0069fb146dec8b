// ZeTranslationCollector: keeps a translation tree up to date with the texts that source files mark.
#pragma once

#include "core/text/ZeString.h"
#include "io/ZeFileStream.h"
#include "io/xml/ZeXMLElement.h"

#include <vector>

/// Opens a translation tree file (or starts a tree named "translation"), scans source files for
/// calls of the marker names "tr", "trinternal", "tr_", "trinternal_", "trmark" and "trmark_"
/// (case ignored; the last four may carry an info text as second argument), and adds every text
/// the tree does not know yet as a new "item" with empty translations for all the tree's
/// languages, writing five lines per new text to the log file beside the tree (its path with
/// ".log" appended). Saving the tree is the caller's (GetTree).
///
/// One thread. Throws the tree's required-attribute message for a "language" without "code" or
/// an "item" without "original", the file streams' errors for files that cannot be opened.
class ZeTranslationCollector
{
public:
    explicit ZeTranslationCollector(const ZeString& path);
    ZeTranslationCollector(const ZeTranslationCollector&) = delete;
    ZeTranslationCollector& operator=(const ZeTranslationCollector&) = delete;

    /// Adds the marked texts of one source file.
    void ScanSourceFile(const ZeString& sourcePath);

    ZeXMLElement& GetTree() noexcept { return m_tree; }
    /// True when the text was found by a scan (or added by one).
    bool IsUsed(const ZeString& original, const ZeString& info) const;

private:
    struct Known
    {
        ZeString original;
        ZeString info;
        bool used = false;
    };

    /// The place of (original, info) in the sorted list, and whether it is there.
    size_t Find(const ZeString& original, const ZeString& info, bool& found) const;
    void AddText(const ZeString& original, const ZeString& info, bool withInfo, const ZeString& sourcePath);

    ZeString m_path;
    ZeFileStream m_log;
    ZeXMLElement m_tree;
    ZeXMLElement* m_items = nullptr;
    std::vector<ZeString> m_codes;
    std::vector<Known> m_known;
};
