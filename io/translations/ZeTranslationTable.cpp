// ZeTranslationTable: loading, looking up and compiling translations.
#include "io/translations/ZeTranslationTable.h"

#include "core/ZeException.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/streams/ZeStream.h"
#include "core/text/locale/ZeLanguageCodes.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"

#include <string>

namespace
{
// Must be a power of two and agree with the mask 255 in Add and Translate: a hash of 0x1234 goes
// to bucket 0x34, number 52. With fewer buckets the mask would reach past the array.
constexpr int32_t kBucketCount = 256;
/// The largest count or size a compiled translation may state.
constexpr uint32_t kMaxCount = 1u << 24;

[[noreturn]] void ThrowDamaged()
{
    throw ZeException("", "Invalid file contents. The compiled translation is damaged.", ZeErrorCode::InvalidContent);
}

// Puts the number together by shifts, lowest byte first, so the result does not depend on the
// machine's byte order: 2C 01 00 00 gives 300.
uint32_t ReadUInt32(ZeStream& stream)
{
    uint8_t bytes[4];
    stream.ReadExactly(bytes, 4);
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void WriteUInt32(ZeStream& stream, uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    stream.Write(bytes, 4);
}

// The length counts UTF-8 bytes, not characters, so it is taken after the conversion. An empty
// text is just a zero length, four bytes; LoadFromStream builds its minimum of eight bytes per
// item on that.
void WriteText(ZeStream& stream, const ZeString& text)
{
    const std::string bytes = text.ToUTF8();
    WriteUInt32(stream, uint32_t(bytes.size()));
    stream.Write(bytes.data(), int64_t(bytes.size()));
}

/// The bytes left in a stream; a size beyond them cannot be right.
int64_t Remaining(ZeStream& stream)
{
    return stream.GetSize() - stream.GetPosition();
}

// Decodes the text straight from the block's memory. That access has no range check of its own, so
// the length is first compared with the bytes left; it does not move the position either, so the
// Seek steps on to the next text.
ZeString ReadText(ZeMemoryStream& block)
{
    const uint32_t length = ReadUInt32(block);
    if (int64_t(length) > Remaining(block))
        ThrowDamaged();
    const char* bytes = reinterpret_cast<const char*>(block.GetData() + block.GetPosition());
    ZeString text = ZeString::FromUTF8(std::string_view(bytes, length));
    block.Seek(int64_t(length), ZeSeekOrigin::Current);
    return text;
}

// The size is tested before the memory is requested, so a damaged number cannot ask for more than
// the stream holds or for more than 2^24 * 64 = 2^30 bytes, a product that still fits 32 bits.
void ReadBlock(ZeStream& stream, uint32_t size, ZeMemoryStream& block)
{
    if (size > kMaxCount * 64u || int64_t(size) > Remaining(stream))
        ThrowDamaged();
    block.SetSize(int64_t(size));
    stream.ReadExactly(block.GetData(), int64_t(size));
    block.Seek(0, ZeSeekOrigin::Begin);
}

// The blocks lie in the order of these records, so a block's offset is the sum of the sizes before
// it.
struct LanguageRecord
{
    char16_t letters[2];
    uint32_t size;
};

void ReadLanguageTable(ZeStream& stream, std::vector<LanguageRecord>& records)
{
    ReadUInt32(stream);
    const uint32_t count = ReadUInt32(stream);
    // A record takes six bytes, two letters and a four-byte size, so a count of 3 needs 18 bytes.
    if (count > kMaxCount || int64_t(count) * 6 > Remaining(stream))
        ThrowDamaged();
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t letters[2];
        stream.ReadExactly(letters, 2);
        records.push_back({{char16_t(letters[0]), char16_t(letters[1])}, ReadUInt32(stream)});
    }
}

ZeString CodeText(const LanguageRecord& record)
{
    ZeString code;
    code.AppendChar(record.letters[0]);
    code.AppendChar(record.letters[1]);
    return code;
}

/// A kept language of Compile: its code and its block.
struct CompiledLanguage
{
    ZeString code;
    ZeMemoryStream block;
};
} // namespace

ZeTranslationTable::ZeTranslationTable()
    : m_buckets(new Bucket[kBucketCount])
{
}

ZeTranslationTable::~ZeTranslationTable() = default;

// Both loaders read m_language and add to what is already there, so this comes before a load; two
// loads without it in between merge their texts.
void ZeTranslationTable::SetLanguage(int32_t index)
{
    for (int32_t i = 0; i < kBucketCount; ++i)
        m_buckets[i].clear();
    m_count = 0;
    m_language = index;
}

// Hashing without case matches CompareEntries: pairs that differ only in case must fall into one
// bucket, or Translate would search the wrong one. Different pairs that share a bucket are told
// apart by the comparison.
uint32_t ZeTranslationTable::HashEntry(const ZeString& original, const ZeString& info) noexcept
{
    return info.HashNoCase() ^ original.HashNoCase();
}

int32_t ZeTranslationTable::CompareEntries(const ZeString& original, const ZeString& info,
                                           const ZeTranslationEntry& entry) noexcept
{
    const int32_t byOriginal = original.CompareNoCase(0, entry.original, 0, 2147483647);
    return byOriginal != 0 ? byOriginal : info.CompareNoCase(0, entry.info, 0, 2147483647);
}

// Keeps the bucket sorted, as the bisection in Translate needs. An equal pair is not replaced:
// both entries stay and both count.
void ZeTranslationTable::Add(const ZeString& original, const ZeString& info, const ZeString& translation)
{
    Bucket& bucket = m_buckets[HashEntry(original, info) & 255];
    auto entry = std::make_unique<ZeTranslationEntry>(ZeTranslationEntry{original, info, translation});
    size_t at = bucket.size();
    if (bucket.size() < 8)
    {
        for (size_t i = 0; i < bucket.size(); ++i)
            if (CompareEntries(original, info, *bucket[i]) <= 0)
            {
                at = i;
                break;
            }
    }
    else if (CompareEntries(original, info, *bucket.back()) >= 0)
    {
        at = bucket.size();
    }
    else if (CompareEntries(original, info, *bucket.front()) <= 0)
    {
        at = 0;
    }
    else
    {
        // The range from low up to but without high shrinks to the first entry not smaller than
        // the new one. With eight entries and a new text that belongs before index 5, middle 4
        // gives low 5, middle 6 gives high 6, middle 5 gives high 5, and the place is 5.
        size_t low = 0;
        size_t high = bucket.size();
        while (low < high)
        {
            const size_t middle = (low + high) / 2;
            if (CompareEntries(original, info, *bucket[middle]) > 0)
                low = middle + 1;
            else
                high = middle;
        }
        at = low;
    }
    bucket.insert(bucket.begin() + ptrdiff_t(at), std::move(entry));
    ++m_count;
}

// Uses the same hash, mask and order as Add, so a change to one of them must be made in both. An
// empty bucket skips the loop, and a miss returns the original in the caller's own spelling.
ZeString ZeTranslationTable::Translate(const ZeString& original, const ZeString& info) const
{
    const Bucket& bucket = m_buckets[HashEntry(original, info) & 255];
    size_t low = 0;
    size_t high = bucket.size();
    while (low < high)
    {
        const size_t middle = (low + high) / 2;
        const int32_t order = CompareEntries(original, info, *bucket[middle]);
        if (order == 0)
            return bucket[middle]->translation;
        if (order > 0)
            low = middle + 1;
        else
            high = middle;
    }
    return original;
}

void ZeTranslationTable::LoadFromXML(ZeXMLElement& tree)
{
    const char* letters = ZeLanguageCodes::GetCode(m_language);
    if (!letters)
        return;
    const ZeString code = ZeString::FromLatin1(letters, 2);
    ZeXMLSubItemIterator languages;
    languages.Start(*tree.GetRequiredSubItem("languages"), "language");
    while (languages.Next())
    {
        if (languages.GetCurrent()->GetRequiredAttribute(ZeHashedString("code")).ToString() != code)
            continue;
        const ZeHashedString codeName(code);
        ZeXMLSubItemIterator items;
        items.Start(*tree.GetRequiredSubItem("items"), "item");
        while (items.Next())
        {
            ZeXMLElement* item = items.GetCurrent();
            // The attribute is required here: an item that lacks it ends the load with an
            // exception, and the items added before it stay. An empty one is skipped, so Translate
            // falls back to the original.
            const ZeString translation = item->GetRequiredAttribute(codeName).ToString();
            if (!translation.IsEmpty())
                Add(item->GetRequiredAttribute(ZeHashedString("original")).ToString(),
                    item->GetAttributeString(ZeHashedString("info"), ZeString()), translation);
        }
        return;
    }
}

void ZeTranslationTable::LoadFromStream(ZeStream& stream)
{
    const char* letters = ZeLanguageCodes::GetCode(m_language);
    std::vector<LanguageRecord> records;
    ReadLanguageTable(stream, records);
    // Adds up the blocks ahead of the chosen one: with sizes 100, 40 and 70 and the third chosen,
    // 140 bytes are skipped. 64 bits keep the sum of many 32-bit sizes from wrapping.
    int64_t skip = 0;
    const LanguageRecord* chosen = nullptr;
    for (const LanguageRecord& record : records)
    {
        // The cast to uint8_t matters where char is signed: the record's letters were widened from
        // unsigned bytes.
        if (letters && record.letters[0] == char16_t(uint8_t(letters[0])) &&
            record.letters[1] == char16_t(uint8_t(letters[1])))
        {
            chosen = &record;
            break;
        }
        skip += record.size;
    }
    // Without a block for the language nothing is added, and the stream stays just behind the
    // language table.
    if (!chosen || chosen->size == 0)
        return;
    const uint32_t count = ReadUInt32(stream);
    const uint32_t sourceSize = ReadUInt32(stream);
    // Every item takes at least two length fields in the source block.
    if (count > kMaxCount || uint64_t(count) * 8 > sourceSize)
        ThrowDamaged();
    ZeMemoryStream source;
    ReadBlock(stream, sourceSize, source);
    if (skip > Remaining(stream))
        ThrowDamaged();
    stream.Seek(skip, ZeSeekOrigin::Current);
    ZeMemoryStream language;
    ReadBlock(stream, chosen->size, language);
    // Item i has its texts at the same rank in both blocks, so all three are read before the test
    // for an empty translation; skipping a read would pair later originals with the wrong
    // translations.
    for (uint32_t i = 0; i < count; ++i)
    {
        const ZeString original = ReadText(source);
        const ZeString info = ReadText(source);
        const ZeString translation = ReadText(language);
        if (!translation.IsEmpty())
            Add(original, info, translation);
    }
}

// The languages are picked first, because the pass over the items needs the full list to give each
// item a text in every block. The blocks are built in memory because their sizes come before them
// in the output.
void ZeTranslationTable::Compile(const ZeArray<ZeXMLElement*>& trees, ZeStream& output)
{
    std::vector<std::unique_ptr<CompiledLanguage>> languages;
    if (trees.Count() > 0)
    {
        ZeXMLSubItemIterator walk;
        walk.Start(*trees[0]->GetRequiredSubItem("languages"), "language");
        while (walk.Next())
        {
            const ZeString code = walk.GetCurrent()->GetRequiredAttribute(ZeHashedString("code")).ToString();
            if (ZeLanguageCodes::FindCode(code) < 1)
                continue;
            const ZeHashedString name(code);
            bool used = false;
            for (int32_t t = 0; t < trees.Count() && !used; ++t)
            {
                ZeXMLSubItemIterator items;
                items.Start(*trees[t]->GetRequiredSubItem("items"), "item");
                while (!used && items.Next())
                {
                    const ZeXMLAttribute* attribute = items.GetCurrent()->FindAttribute(name);
                    used = attribute && !attribute->GetValue().ToString().IsEmpty();
                }
            }
            if (used)
            {
                auto language = std::make_unique<CompiledLanguage>();
                language->code = code;
                languages.push_back(std::move(language));
            }
        }
    }

    ZeMemoryStream source;
    uint32_t count = 0;
    for (int32_t t = 0; t < trees.Count(); ++t)
    {
        ZeXMLSubItemIterator items;
        items.Start(*trees[t]->GetRequiredSubItem("items"), "item");
        while (items.Next())
        {
            ZeXMLElement* item = items.GetCurrent();
            // The attribute's presence counts here, not its text: an item whose translations are
            // all empty is still written.
            bool hasAny = false;
            for (const auto& language : languages)
                hasAny = hasAny || item->FindAttribute(ZeHashedString(language->code)) != nullptr;
            if (!hasAny)
                continue;
            WriteText(source, item->GetRequiredAttribute(ZeHashedString("original")).ToString());
            WriteText(source, item->GetAttributeString(ZeHashedString("info"), ZeString()));
            // A missing attribute is written as an empty text, so that each block holds exactly
            // count texts in the order of the source block.
            for (const auto& language : languages)
                WriteText(language->block, item->GetAttributeString(ZeHashedString(language->code), ZeString()));
            ++count;
        }
    }

    // With no tree or no kept language the output is four zero integers, 16 bytes.
    WriteUInt32(output, 0);
    WriteUInt32(output, uint32_t(languages.size()));
    for (const auto& language : languages)
    {
        const uint8_t letters[2] = {uint8_t(language->code[0]), uint8_t(language->code[1])};
        output.Write(letters, 2);
        WriteUInt32(output, uint32_t(language->block.GetSize()));
    }
    WriteUInt32(output, count);
    WriteUInt32(output, uint32_t(source.GetSize()));
    output.Write(source.GetData(), source.GetSize());
    for (const auto& language : languages)
        output.Write(language->block.GetData(), language->block.GetSize());
}

void ZeTranslationTable::GetLanguagesFromStream(ZeStream& stream, ZeArray<int32_t>& list)
{
    std::vector<LanguageRecord> records;
    ReadLanguageTable(stream, records);
    // Adds one index per record, even for an unknown code, so the added indices keep the record
    // order without gaps.
    for (const LanguageRecord& record : records)
    {
        const int32_t index = ZeLanguageCodes::FindCode(CodeText(record));
        list.Add(index < 0 ? 0 : index);
    }
}

void ZeTranslationTable::GetLanguagesFromXML(ZeXMLElement& tree, ZeArray<int32_t>& list)
{
    ZeXMLSubItemIterator walk;
    walk.Start(*tree.GetRequiredSubItem("languages"), "language");
    while (walk.Next())
    {
        const int32_t index =
            ZeLanguageCodes::FindCode(walk.GetCurrent()->GetRequiredAttribute(ZeHashedString("code")).ToString());
        if (index > 0)
            list.Add(index);
    }
}

// ---------------------------------------------------------------------------------------------
// The global table's hooks

namespace
{
/// The built-in block is only read; a memory stream borrows it.
void AttachBlock(ZeMemoryStream& memory, const void* block, int64_t size)
{
    memory.AttachBuffer(const_cast<void*>(block), size);
}

std::unique_ptr<ZeTextTranslator> TableFromCompiled(int32_t language, const void* block, int64_t size)
{
    auto table = std::make_unique<ZeTranslationTable>();
    table->SetLanguage(language);
    // A null or empty block gives an empty table, which returns each text untranslated.
    if (block && size > 0)
    {
        ZeMemoryStream memory;
        AttachBlock(memory, block, size);
        table->LoadFromStream(memory);
    }
    return table;
}

std::unique_ptr<ZeTextTranslator> TableFromXML(ZeXMLElement& tree, int32_t language)
{
    auto table = std::make_unique<ZeTranslationTable>();
    table->SetLanguage(language);
    table->LoadFromXML(tree);
    return table;
}

void LanguagesOfCompiled(const void* block, int64_t size, ZeArray<int32_t>& list)
{
    ZeMemoryStream memory;
    AttachBlock(memory, block, size);
    ZeTranslationTable::GetLanguagesFromStream(memory, list);
}
} // namespace

void ZeTranslationTable::InstallGlobalHooks() noexcept
{
    ZeTranslationHooks hooks;
    hooks.fromCompiled = &TableFromCompiled;
    hooks.fromXML = &TableFromXML;
    hooks.languagesOfCompiled = &LanguagesOfCompiled;
    hooks.languagesOfXML = &ZeTranslationTable::GetLanguagesFromXML;
    ZeFrameworkGlobals::SetTranslationHooks(hooks);
}
