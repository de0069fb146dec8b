// The interface of a translation table and the hooks through which the core reaches the tables.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>
#include <memory>

class ZeXMLElement;
template <class T> class ZeArray;

/// A table of translated texts of one language (the stream subsystem's ZeTranslationTable).
class ZeTextTranslator
{
public:
    virtual ~ZeTextTranslator() = default;
    /// The translation of the text with that info text, else the original.
    virtual ZeString Translate(const ZeString& original, const ZeString& info) const = 0;
};

/// How the globals reach the translation tables, which belong to the stream subsystem above the
/// core. The subsystem installs them (ZeTranslationTable::InstallGlobalHooks); with none installed
/// no table is ever made and the language lists hold English only.
struct ZeTranslationHooks
{
    /// A new table of the language, filled from the compiled translation in the block when size > 0.
    std::unique_ptr<ZeTextTranslator> (*fromCompiled)(int32_t language, const void* block, int64_t size) = nullptr;
    /// A new table of the language, filled from a translation tree.
    std::unique_ptr<ZeTextTranslator> (*fromXML)(ZeXMLElement& tree, int32_t language) = nullptr;
    /// Appends the languages of a compiled translation.
    void (*languagesOfCompiled)(const void* block, int64_t size, ZeArray<int32_t>& list) = nullptr;
    /// Appends the languages of a translation tree.
    void (*languagesOfXML)(ZeXMLElement& tree, ZeArray<int32_t>& list) = nullptr;
};
