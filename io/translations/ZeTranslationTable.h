// ZeTranslationTable: the texts of one language, from a translation tree or its compiled form.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"
#include "core/text/locale/ZeTextTranslator.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeStream;
class ZeXMLElement;

/// One translated text: the English original, the info text that tells equal originals apart,
/// and the translation.
struct ZeTranslationEntry
{
    ZeString original;
    ZeString info;
    ZeString translation;
};

/// The translations of one language: 256 buckets chosen by the hashes of original and info, each
/// sorted by (original, info) ignoring case, so that a lookup hashes two texts and bisects one
/// small bucket.
///
/// A translation tree (XML): "languages" with one "language" per language ("code" = two letters),
/// "items" with one "item" per text ("original", optional "info", one attribute per language
/// code). The compiled form: little-endian 32-bit integers; reserved 0, the language count L, L
/// records (two letters, block size), the item count N, the source block size S, the source block
/// (N records of original and info), then one block per language (N translations); every text is
/// its UTF-8 byte count and the bytes.
///
/// Owns its entries. One thread. Throws the tree's required-subitem and required-attribute
/// messages, the stream read error for short input, and "Invalid file contents. The compiled
/// translation is damaged." (code 256) for counts and sizes that the input cannot hold.
class ZeTranslationTable : public ZeTextTranslator
{
public:
    ZeTranslationTable();
    ~ZeTranslationTable() override;
    ZeTranslationTable(const ZeTranslationTable&) = delete;
    ZeTranslationTable& operator=(const ZeTranslationTable&) = delete;

    /// Deletes every entry and chooses the language (an index of ZeLanguageCodes).
    void SetLanguage(int32_t index);
    int32_t GetLanguage() const noexcept { return m_language; }
    int32_t GetCount() const noexcept { return m_count; }

    /// Adds the non-empty translations of the table's language from a translation tree.
    void LoadFromXML(ZeXMLElement& tree);
    /// Adds the non-empty translations of the table's language from a compiled translation,
    /// skipping the blocks of the other languages.
    void LoadFromStream(ZeStream& stream);
    /// The translation of the entry with that original and info (case ignored), else the original.
    ZeString Translate(const ZeString& original, const ZeString& info) const override;

    /// Gives the framework globals their way to the tables (ZeFrameworkGlobals::LoadTranslation and
    /// the language lists). Called once at start-up, before the first load; any later call is harmless.
    static void InstallGlobalHooks() noexcept;

    /// Writes the compiled form of the trees: the languages of the first tree that some item
    /// translates, and the items that have an attribute of at least one of them.
    static void Compile(const ZeArray<ZeXMLElement*>& trees, ZeStream& output);
    /// Appends the language indices of a compiled translation (0 for codes not in the table).
    static void GetLanguagesFromStream(ZeStream& stream, ZeArray<int32_t>& list);
    /// Appends the language indices (above 0) of a translation tree.
    static void GetLanguagesFromXML(ZeXMLElement& tree, ZeArray<int32_t>& list);

    /// The bucket order: original, then info, ignoring case.
    static int32_t CompareEntries(const ZeString& original, const ZeString& info,
                                  const ZeTranslationEntry& entry) noexcept;
    /// HashNoCase(info) XOR HashNoCase(original); its low 8 bits choose the bucket.
    static uint32_t HashEntry(const ZeString& original, const ZeString& info) noexcept;

private:
    using Bucket = std::vector<std::unique_ptr<ZeTranslationEntry>>;

    void Add(const ZeString& original, const ZeString& info, const ZeString& translation);

    std::unique_ptr<Bucket[]> m_buckets;
    int32_t m_count = 0;
    int32_t m_language = 0;
};
