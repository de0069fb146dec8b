// Tests of the built-in text table: every help key the product looks up has a text.
#include "core/module/ZeFrameworkGlobals.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <set>
#include <string>

namespace ze::detail
{
// Scans the product's source tree for string literals shaped like help keys and checks that the
// framework gives each one a non-empty text. KeysInProductSources walks the folders and hands each
// file's contents to CollectKeys, which fills one map from key to the file it was first met in.
// The fixture installs the built-in table before it sets the globals up, and the lookups run
// against that state. A second test reads the table directly, up to the entry whose key is null.
extern const ZeBuiltInText kFrameworkTexts[];
}

namespace
{
// Folders of the tree that hold no product code.
const std::set<std::string> kNotProduct = {"tests",  "bench",   "fuzz",        "cmake",     "scripts",
                                           "assets", "Testing", "test-output", "generators"};

// The prefixes of the help keys ("F_Panic", "D_TrueRMS", "FM_Input" ...).
const char* const kKeyPrefixes[] = {"F_", "D_", "I_", "DEV_", "FM_", "FA_", "ZQN_"};

bool IsKeyChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Every string literal of the source that is a whole help key, with the first file that names it.
void CollectKeys(const std::string& text, const std::string& file, std::map<std::string, std::string>& keys)
{
    // Tries each quote as a possible opening one. After a literal that is no key, such as "a b",
    // the search resumes at its closing quote, which fails the same check and is passed over.
    for (size_t quote = text.find('"'); quote != std::string::npos; quote = text.find('"', quote + 1))
    {
        size_t end = quote + 1;
        while (end < text.size() && IsKeyChar(text[end]))
            ++end;
        if (end >= text.size() || text[end] != '"' || end == quote + 1)
            continue;
        const std::string word = text.substr(quote + 1, end - quote - 1);
        // A bare prefix such as "F_" is not a key, so the word must be longer than the prefix.
        // emplace keeps the file already stored when a key turns up again.
        for (const char* prefix : kKeyPrefixes)
            if (word.rfind(prefix, 0) == 0 && word.size() > std::string(prefix).size())
                keys.emplace(word, file);
        // Steps past the closing quote of an accepted word, so that it is not taken for an opening
        // one.
        quote = end;
    }
}

std::map<std::string, std::string> KeysInProductSources()
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> keys;
    const fs::path root(ZE_SOURCE_DIR);
    for (const fs::directory_entry& top : fs::directory_iterator(root))
    {
        const std::string name = top.path().filename().string();
        // Only folders directly under the root are entered; loose files there are not read. Any
        // name starting with "build" is left out, so "build-debug" is too.
        if (!top.is_directory() || name.empty() || name[0] == '.' || name.rfind("build", 0) == 0 ||
            kNotProduct.count(name) != 0)
            continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top.path()))
        {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".inl"))
                continue;
            // Keys named only in this file are not collected, so they do not count as looked up.
            if (entry.path().filename() == "ZeFrameworkTexts.cpp")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            CollectKeys(text, fs::relative(entry.path(), root).string(), keys);
        }
    }
    return keys;
}

class ZeFrameworkTextsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(ZeFrameworkGlobals::IsLive()) << "a previous test left the framework live";
        ZeFrameworkGlobals::SetBuiltInTexts(ze::detail::kFrameworkTexts);
        m_globals.SetUp();
    }
    void TearDown() override { m_globals.TearDown(); }

    ZeFrameworkGlobals m_globals;
};
} // namespace

TEST_F(ZeFrameworkTextsTest, EveryHelpKeyTheProductLooksUpHasAText)
{
    const std::map<std::string, std::string> keys = KeysInProductSources();
    // The scan must see the product: a wrong source folder would pass with nothing to check.
    ASSERT_GT(keys.size(), 50u);
    ASSERT_EQ(keys.count("F_Panic"), 1u);
    // EXPECT rather than ASSERT lets one run list all the keys without a text.
    for (const auto& [key, file] : keys)
        EXPECT_FALSE(m_globals.GetText(ZeString::FromUTF8(key)).IsEmpty()) << key << " (looked up in " << file << ")";
}

TEST_F(ZeFrameworkTextsTest, TableKeysAreUniqueAndTextsNonEmpty)
{
    std::set<std::string> seen;
    for (const ZeBuiltInText* entry = ze::detail::kFrameworkTexts; entry->key; ++entry)
    {
        SCOPED_TRACE(entry->key);
        EXPECT_TRUE(seen.insert(entry->key).second) << "defined twice";
        // Must stay fatal: the next line builds a std::string from the pointer, which is undefined
        // for null.
        ASSERT_NE(entry->text, nullptr);
        EXPECT_GT(std::string(entry->text).size(), 0u);
    }
}
