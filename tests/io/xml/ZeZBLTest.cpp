// Tests of the ZBL tree form: exact bytes of small trees, value widths at their boundaries, round
// trips, the reader's rules and the damaged-data table.
#include "core/containers/ZeMemoryBlock.h"
#include "core/streams/ZeStream.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeZLIBStream.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/io/ZeIoTestSupport.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace std::string_literals;

namespace
{
const std::string kZBLMagic("\0ZBL", 4);

std::string ZBLUtf8(const ZeString& s)
{
    return s.ToUTF8();
}

std::string ZBLSaved(const ZeXMLElement& tree, bool compress = false)
{
    ZeMemoryStream memory;
    tree.SaveToStream(memory, compress);
    return std::string(reinterpret_cast<const char*>(memory.GetData()), static_cast<size_t>(memory.GetSize()));
}

void LoadZBL(ZeXMLElement& e, const std::string& bytes)
{
    ZeTestMemoryReader stream(bytes);
    e.LoadZBL(stream);
}

/// Loads the bytes where they are, through a memory stream over them (as the readers borrow it).
void LoadInPlace(ZeXMLElement& e, std::string& bytes)
{
    ZeMemoryStream memory;
    memory.AttachBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    e.LoadFromStream(memory);
}

/// Every from in bytes made to, in place.
void ReplaceAll(std::string& bytes, const std::string& from, const std::string& to)
{
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
        bytes.replace(at, from.size(), to);
}

std::string ZBLHex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char c : bytes)
    {
        if (!text.empty())
            text += ' ';
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

/// The stored bytes of a root "r" with one attribute "v" of the value.
std::string SavedWithAttribute(const ZeVariant& value)
{
    ZeXMLElement root(ZeString("r"));
    root.SetAttribute("v", value);
    return ZBLSaved(root);
}

/// A small tree holding every kind of value, for round trips and the truncation table.
void FillSmallTree(ZeXMLElement& root)
{
    root.SetName(ZeString("root"));
    root.SetAttribute("i8", ZeVariant(int8_t(-5)));
    root.SetAttribute("i16", ZeVariant(int16_t(-300)));
    root.SetAttribute("i32", ZeVariant(int32_t(70000)));
    root.SetAttribute("i64", ZeVariant(int64_t(1) << 40));
    root.SetAttribute("f", ZeVariant(0.25f));
    root.SetAttribute("d", ZeVariant(-2.5));
    root.SetAttribute("latin", ZeVariant(ZeString::FromUTF16(u"caf\u00E9")));
    root.SetAttribute("wide", ZeVariant(ZeString::FromUTF16(u"\u20AC 5")));
    root.SetValue(ZeString("root text"));
    ZeXMLElement* a = root.AddSubItem(ZeString("a"));
    const uint8_t bytes[] = {0, 1, 2, 3, 250};
    a->SetBuffer(bytes, sizeof bytes, false);
    ZeXMLElement* b = a->AddSubItem(ZeString("b"));
    b->SetBuffer(bytes, sizeof bytes, true);
    root.AddSubItem(ZeString("c"))->SetAttribute("x", ZeVariant(true));
}
} // namespace

// ---- Writing --------------------------------------------------------------------------------------

TEST(ZeZBLTest, SmallestTreeIsThirteenBytes)
{
    ZeXMLElement root(ZeString("a"));
    root.SetAttribute("x", ZeVariant(int32_t(5)));
    EXPECT_EQ(ZBLHex(ZBLSaved(root)), "00 5A 42 4C 58 61 00 41 78 00 31 05 7E");
}

TEST(ZeZBLTest, ValueGoesBeforeSubItemsAndEndBytesDifferByLevel)
{
    ZeXMLElement root(ZeString("r"));
    root.SetValue(ZeString("v"));
    root.AddSubItem(ZeString("s"));
    EXPECT_EQ(ZBLSaved(root), kZBLMagic + "Xr\0"
                                          "Vsv\0"
                                          "Xs\0"
                                          "/~"s);
}

TEST(ZeZBLTest, EachValueTypeIsWrittenAtItsNarrowestTag)
{
    ZeVariant compressed;
    const uint8_t bytes[] = {7, 7, 7, 7, 7, 7, 7, 7};
    compressed.SetBuffer(bytes, sizeof bytes, true);
    const ZeMemoryBlock& stored = compressed.GetBufferBlock();
    const std::string storedBytes(reinterpret_cast<const char*>(stored.GetData()),
                                  static_cast<size_t>(stored.GetSize()));
    ZeVariant plain;
    plain.SetBuffer("\x01\x02\x03", 3, false);

    struct Case
    {
        const char* name;
        ZeVariant value;
        std::string payload; // the bytes after "A", "v", 0
    } cases[] = {
        {"int8 5", ZeVariant(int8_t(5)), "1\x05"s},
        {"int64 5", ZeVariant(int64_t(5)), "1\x05"s},
        {"true", ZeVariant(true), "1\x01"s},
        {"127", ZeVariant(int32_t(127)), "1\x7F"s},
        {"128", ZeVariant(int32_t(128)), "2\x80\0"s},
        {"-128", ZeVariant(int32_t(-128)), "1\x80"s},
        {"-129", ZeVariant(int64_t(-129)), "2\x7F\xFF"s},
        {"300", ZeVariant(int32_t(300)), "2\x2C\x01"s},
        {"32767", ZeVariant(int32_t(32767)), "2\xFF\x7F"s},
        {"32768", ZeVariant(int32_t(32768)), "4\0\x80\0\0"s},
        {"-32768", ZeVariant(int32_t(-32768)), "2\0\x80"s},
        {"-32769", ZeVariant(int32_t(-32769)), "4\xFF\x7F\xFF\xFF"s},
        {"70000 as int16 type", ZeVariant(int64_t(70000)), "4\x70\x11\x01\0"s},
        {"int32 max", ZeVariant(int64_t(INT32_MAX)), "4\xFF\xFF\xFF\x7F"s},
        {"int32 max + 1", ZeVariant(int64_t(INT32_MAX) + 1), "8\0\0\0\x80\0\0\0\0"s},
        {"int32 min - 1", ZeVariant(int64_t(INT32_MIN) - 1), "8\xFF\xFF\xFF\x7F\xFF\xFF\xFF\xFF"s},
        {"float 1.5", ZeVariant(1.5f), "f\0\0\xC0\x3F"s},
        {"double 1.5", ZeVariant(1.5), "d\0\0\0\0\0\0\xF8\x3F"s},
        {"empty text", ZeVariant(), "s\0"s},
        {"Latin-1 text", ZeVariant(ZeString::FromUTF16(u"h\u00E9")), "sh\xE9\0"s},
        {"wide text", ZeVariant(ZeString::FromUTF16(u"\u20AC")), "u\x03\0\0\0\xE2\x82\xAC"s},
        {"buffer", plain, "b\x03\0\0\0\x01\x02\x03"s},
        {"compressed buffer", compressed, "z"s + std::string(1, char(storedBytes.size())) + "\0\0\0"s + storedBytes},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZBLHex(SavedWithAttribute(c.value)), ZBLHex(kZBLMagic +
                                                              "Xr\0"
                                                              "Av\0"s +
                                                              c.payload + "~"));
    }
}

TEST(ZeZBLTest, NamesAreWrittenAsUTF8AndAttributeNamesAsFoldedBytes)
{
    ZeXMLElement root(ZeString::FromUTF16(u"Gr\u00F6\u00DFe"));
    root.SetAttribute(ZeHashedString(ZeString::FromUTF16(u"\u00E9\u0106")), ZeVariant(int8_t(1)));
    EXPECT_EQ(ZBLHex(ZBLSaved(root)), ZBLHex(kZBLMagic + "XGr\xC3\xB6\xC3\x9F"
                                                         "e\0"
                                                         "A\xE9"
                                                         "C\0"
                                                         "1\x01~"s));

    // Element names come back decoded; attribute names byte by byte.
    ZeXMLElement loaded;
    LoadZBL(loaded, ZBLSaved(root));
    EXPECT_EQ(ZBLUtf8(loaded.GetName()), "Gr\xC3\xB6\xC3\x9F"
                                         "e");
    EXPECT_EQ(ZBLUtf8(ZeString(loaded.GetFirstAttribute()->GetName().Text())), "\xC3\xA9"
                                                                               "C");
}

// ---- Reading --------------------------------------------------------------------------------------

TEST(ZeZBLTest, ThirteenBytesLoadAsNarrowInteger)
{
    ZeXMLElement e;
    LoadZBL(e, kZBLMagic + "Xa\0Ax\0"
                           "1\x05~"s);
    EXPECT_EQ(ZBLUtf8(e.GetName()), "a");
    ASSERT_EQ(e.GetAttributeCount(), 1);
    EXPECT_EQ(e.GetRequiredAttribute("x").GetType(), ZeVariantType::Int8);
    EXPECT_EQ(e.GetRequiredAttribute("x").ToInt(), 5);
    EXPECT_EQ(e.GetSubItemCount(), 0);
}

TEST(ZeZBLTest, EveryValueKindRoundTrips)
{
    ZeXMLElement tree;
    FillSmallTree(tree);
    ZeXMLElement loaded(ZeString("old"));
    loaded.AddSubItem(ZeString("stale"));
    LoadZBL(loaded, ZBLSaved(tree));
    EXPECT_EQ(loaded.Compare(tree), 0);
    EXPECT_EQ(loaded.GetRequiredAttribute("i64").ToInt64(), int64_t(1) << 40);
    EXPECT_EQ(ZBLUtf8(loaded.GetRequiredAttribute("wide").ToString()), "\xE2\x82\xAC 5");
    // Integers come back at the width they were written with.
    EXPECT_EQ(loaded.GetRequiredAttribute("i32").GetType(), ZeVariantType::Int32);
    EXPECT_EQ(loaded.GetRequiredSubItem(ZeString("c"))->GetRequiredAttribute("x").GetType(), ZeVariantType::Int8);
}

TEST(ZeZBLTest, CompressedBufferKeepsItsFlag)
{
    ZeXMLElement tree(ZeString("r"));
    const std::string bytes(300, 'q');
    tree.SetBuffer(bytes.data(), static_cast<int64_t>(bytes.size()), true);
    ZeXMLElement loaded;
    LoadZBL(loaded, ZBLSaved(tree));
    EXPECT_TRUE(loaded.GetValue().IsCompressed());
    std::string out(bytes.size(), '\0');
    EXPECT_EQ(loaded.GetBuffer(out.data(), static_cast<int64_t>(out.size()), false, 0), 300);
    EXPECT_EQ(out, bytes);
}

TEST(ZeZBLTest, AttributeNamesLoseBlanksAndDuplicatesStay)
{
    ZeXMLElement e;
    LoadZBL(e, kZBLMagic + "Xr\0"
                           "Amy value\0"
                           "1\x01"
                           "Amy\x01value\0"
                           "1\x02"
                           "Amyvalue\0"
                           "1\x03~"s);
    ASSERT_EQ(e.GetAttributeCount(), 3);
    const ZeXMLAttribute* a = e.GetFirstAttribute();
    EXPECT_EQ(ZBLUtf8(ZeString(a->GetName().Text())), "myvalue");
    EXPECT_EQ(a->GetValue().ToInt(), 1);
    // Without a blank nothing is removed, control characters included.
    a = a->GetNext();
    EXPECT_EQ(ZBLUtf8(ZeString(a->GetName().Text())), "my\x01value");
    a = a->GetNext();
    EXPECT_EQ(ZBLUtf8(ZeString(a->GetName().Text())), "myvalue");
    EXPECT_EQ(e.GetRequiredAttribute("myvalue").ToInt(), 1);
}

TEST(ZeZBLTest, DataAfterTheRootEndIsIgnored)
{
    ZeXMLElement e;
    LoadZBL(e, kZBLMagic + "Xa\0~garbage"s);
    EXPECT_EQ(ZBLUtf8(e.GetName()), "a");
}

TEST(ZeZBLTest, DeepestAllowedNestingLoadsAndOneMoreIsRefused)
{
    auto nested = [](int levels)
    {
        std::string body;
        for (int i = 0; i < levels; ++i)
            body += "Xn\0"s;
        for (int i = 1; i < levels; ++i)
            body += "/";
        return kZBLMagic + body + "~";
    };
    ZeXMLElement e;
    LoadZBL(e, nested(ZeXMLElement::kMaxDepth));
    EXPECT_EQ(e.GetSubItemCount(), 1);
    ZeExpectFailure([&] { LoadZBL(e, nested(ZeXMLElement::kMaxDepth + 1)); },
                    "Invalid file contents. The elements are nested too deeply.", 256);
}

TEST(ZeZBLTest, WriterRefusesTreesTheReaderWouldRefuse)
{
    ZeXMLElement root(ZeString("n"));
    ZeXMLElement* leaf = &root;
    for (int i = 1; i < ZeXMLElement::kMaxDepth; ++i)
        leaf = leaf->AddSubItem(ZeString("n"));
    ZeXMLElement loaded;
    LoadZBL(loaded, ZBLSaved(root));
    EXPECT_EQ(loaded.Compare(root), 0);

    leaf->AddSubItem(ZeString("n"));
    ZeMemoryStream memory;
    ZeExpectFailure([&] { root.SaveToStream(memory, false); }, "XML tree is nested too deeply.", 0);
    EXPECT_EQ(memory.GetSize(), 0);
}

TEST(ZeZBLTest, WriterRefusesNamesWithAZeroByte)
{
    // A zero would end the name early and leave a stream that no reader accepts.
    struct Case
    {
        const char* name;
        std::u16string element;
        std::u16string attribute;
    } cases[] = {
        {"element name", std::u16string(u"a\0b", 3), u"x"},
        {"attribute name", u"a", std::u16string(u"x\0y", 3)},
        {"attribute name folding to a zero byte", u"a", u"x\u4E00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement root(ZeString::FromUTF16(c.element));
        root.AddSubItem(ZeString("sub"))
            ->SetAttribute(ZeHashedString(ZeString::FromUTF16(c.attribute)), ZeVariant(int8_t(1)));
        ZeMemoryStream memory;
        ZeExpectFailure([&] { root.SaveToStream(memory, false); }, "ZBL names cannot hold a zero character.", 0);
        EXPECT_EQ(memory.GetSize(), 0);
    }
}

TEST(ZeZBLTest, DamagedDataIsRefusedWithItsMessage)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty", "", "Not an ZBL file."},
        {"short magic", "\0ZB"s, "Not an ZBL file."},
        {"wrong magic",
         "\0ZBX"
         "Xa\0~"s,
         "Not an ZBL file."},
        {"XML text", "<a/>", "Not an ZBL file."},
        {"magic alone", kZBLMagic, "Data range not available."},
        {"no root end", kZBLMagic + "Xa\0"s, "Data range not available."},
        {"slash at root level", kZBLMagic + "Xa\0/"s, "Incorrect ZBL ending."},
        {"slash first", kZBLMagic + "/~"s, "Incorrect ZBL ending."},
        {"tilde with open sub-item", kZBLMagic + "Xa\0Xb\0~"s, "Unexpected ZBL end."},
        {"tilde first", kZBLMagic + "~"s, "Unexpected ZBL end."},
        {"unknown command", kZBLMagic + "Xa\0Q~"s, "Incorrect ZBL command identifier."},
        {"unknown value type", kZBLMagic + "Xa\0Ax\0q~"s, "Unknown variant type."},
        {"unterminated element name", kZBLMagic + "Xabc"s, "Not a terminated string for GetStringLength."},
        {"unterminated attribute name", kZBLMagic + "Xa\0Axy"s, "Not a terminated string for GetStringLength."},
        {"attribute before element",
         kZBLMagic + "Ax\0"
                     "1\x05~"s,
         "Invalid file contents. ZBL attribute outside of any element."},
        {"value before element", kZBLMagic + "V1\x05~"s, "Invalid file contents. ZBL value outside of any element."},
        {"value type missing", kZBLMagic + "Xa\0V"s, "Data range not available."},
        {"unterminated text", kZBLMagic + "Xa\0Vsabc"s, "Not a terminated string for GetStringLength."},
        {"unterminated attribute text", kZBLMagic + "Xa\0Ab\0sabc"s, "Not a terminated string for GetStringLength."},
        {"huge text count",
         kZBLMagic + "Xa\0Vu\xFF\xFF\xFF\x7F"
                     "abc~"s,
         "Data range not available."},
        {"negative text count",
         kZBLMagic + "Xa\0Vu\xFF\xFF\xFF\xFF"
                     "abc~"s,
         "Data range not available."},
        {"huge buffer size",
         kZBLMagic + "Xa\0Vb\xFF\xFF\xFF\x7F"
                     "abc~"s,
         "Data range not available."},
        {"negative buffer size", kZBLMagic + "Xa\0Vz\xF0\xFF\xFF\xFF~"s, "Data range not available."},
        {"huge wide buffer size", kZBLMagic + "Xa\0VB\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F~"s, "Data range not available."},
        {"negative wide buffer size", kZBLMagic + "Xa\0VZ\0\0\0\0\0\0\0\x80~"s, "Data range not available."},
        {"short double", kZBLMagic + "Xa\0Vd\0\0\0"s, "Data range not available."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement e;
        ZeExpectFailure([&] { LoadZBL(e, c.bytes); }, c.message, 256);
    }
}

TEST(ZeZBLTest, AValueReadAgainReplacesTheFormerAndAFailedOneKeepsIt)
{
    // Values are read into the element's or the new attribute's own variant. A second value of an
    // element replaces the first whatever their kinds; a value that fails to read leaves what was
    // loaded before it, and its attribute is not added.
    const std::string longText(40, 't');
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* value;
    } cases[] = {
        {"long text, then a number", kZBLMagic + "Xa\0Vs"s + longText + "\0V4\x05\0\0\0~"s, "5"},
        {"number, then a long text", kZBLMagic + "Xa\0V4\x05\0\0\0Vs"s + longText + "\0~"s, longText.c_str()},
        {"double, then a small number", kZBLMagic + "Xa\0Vd\0\0\0\0\0\0\x04\x40V1\x07~"s, "7"},
        {"number, then a buffer", kZBLMagic + "Xa\0V1\x07Vb\x02\0\0\0xy~"s, "xy"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement e;
        LoadZBL(e, c.bytes);
        const ZeVariant& value = e.GetValue();
        if (std::string(c.name).find("buffer") != std::string::npos)
        {
            char bytes[2] = {};
            ASSERT_EQ(e.GetBuffer(bytes, 2, false, 0), 2);
            EXPECT_EQ(std::string(bytes, 2), c.value);
        }
        else
            EXPECT_EQ(ZBLUtf8(value.ToString()), c.value);
    }

    ZeXMLElement e;
    ZeExpectFailure([&] { LoadZBL(e, kZBLMagic + "Xa\0Vs"s + longText + "\0V4\x01"s); }, "Data range not available.",
                    256);
    EXPECT_EQ(ZBLUtf8(e.GetValue().ToString()), longText);
    ZeXMLElement f;
    ZeExpectFailure(
        [&]
        {
            LoadZBL(f, kZBLMagic + "Xa\0Ab\0d\0\0\0\0\0\0\x04\x40"
                                   "Ac\0"
                                   "8\x01\0"s);
        },
        "Data range not available.", 256);
    ASSERT_EQ(f.GetAttributeCount(), 1);
    EXPECT_EQ(f.GetFirstAttribute()->GetValue().ToDouble(), 2.5);
}

TEST(ZeZBLTest, EveryTruncationOfASmallTreeIsRefused)
{
    ZeXMLElement tree;
    FillSmallTree(tree);
    const std::string whole = ZBLSaved(tree);
    for (size_t n = 0; n < whole.size(); ++n)
    {
        SCOPED_TRACE(n);
        ZeXMLElement e;
        try
        {
            LoadZBL(e, whole.substr(0, n));
            ADD_FAILURE() << "a truncated tree loaded";
        }
        catch (const ZeException& ex)
        {
            EXPECT_EQ(ex.GetCode(), 256);
        }
        // The form-detecting loader refuses it too.
        ZeTestMemoryReader stream(whole.substr(0, n));
        try
        {
            e.LoadFromStream(stream);
            ADD_FAILURE() << "a truncated tree loaded";
        }
        catch (const ZeException& ex)
        {
            EXPECT_EQ(ex.GetCode(), 256);
        }
    }
}

TEST(ZeZBLTest, SlashAtTheLoadedElementsLevelStaysInside)
{
    // Loading into a sub-item of another tree: a "/" at the loaded element's own level is
    // damage, not a way into the outer tree.
    ZeXMLElement outer(ZeString("outer"));
    ZeXMLElement* inner = outer.AddSubItem(ZeString("inner"));
    ZeExpectFailure([&] { LoadZBL(*inner, kZBLMagic + "Xa\0/Xb\0~"s); }, "Incorrect ZBL ending.", 256);
    EXPECT_EQ(outer.GetSubItemCount(), 1);
    EXPECT_EQ(inner->GetSubItemCount(), 0);
}

TEST(ZeZBLTest, CompressedLoadFallsBackToPlainAndCapsInflating)
{
    ZeXMLElement tree;
    FillSmallTree(tree);
    for (bool compress : {false, true})
    {
        SCOPED_TRACE(compress);
        ZeTestMemoryReader stream("prefix"s + ZBLSaved(tree, compress));
        stream.Seek(6, ZeSeekOrigin::Begin);
        ZeXMLElement loaded;
        loaded.LoadZBLCompressed(stream);
        EXPECT_EQ(loaded.Compare(tree), 0);
    }

    // Damaged compressed data reports the plain attempt's failure.
    std::string damaged = ZBLSaved(tree, true);
    damaged.resize(damaged.size() / 2);
    ZeXMLElement e;
    ZeTestMemoryReader stream(damaged);
    ZeExpectFailure([&] { e.LoadZBLCompressed(stream); }, "Not an ZBL file.", 256);

    // A tree that inflates beyond the cap is refused even though its data is sound.
    ZeXMLElement big(ZeString("big"));
    const std::string filler(4000, 'f');
    big.SetValue(ZeString::FromLatin1(filler.c_str()));
    const std::string packed = ZBLSaved(big, true);
    ZeTestMemoryReader small(packed);
    ZeExpectFailure([&] { e.LoadZBLCompressed(small, 1000); }, "Not an ZBL file.", 256);
    ZeTestMemoryReader enough(packed);
    e.LoadZBLCompressed(enough, 5000);
    EXPECT_EQ(e.Compare(big), 0);
}

namespace
{
/// The process's mapped address space in bytes, from /proc.
int64_t MappedBytes()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return -1;
    char line[256];
    long long kilobytes = -1;
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::sscanf(line, "VmSize: %lld kB", &kilobytes) == 1)
            break;
    std::fclose(status);
    return kilobytes < 0 ? -1 : kilobytes * 1024;
}

/// Loads the compressed bytes with the cap under an address-space limit of what the process maps
/// now plus headroom; exit code 0 for the reader's own failure (code 256), 1 for std::bad_alloc,
/// 2 for anything else.
[[noreturn]] [[maybe_unused]] void LoadUnderLimit(ZeMemoryStream& packed, int64_t cap, int64_t headroom)
{
    const int64_t mapped = MappedBytes();
    if (mapped < 0)
        _exit(3);
    const rlimit limit = {static_cast<rlim_t>(mapped + headroom), static_cast<rlim_t>(mapped + headroom)};
    setrlimit(RLIMIT_AS, &limit);
    try
    {
        ZeMemoryStream stream;
        stream.AttachBuffer(packed.GetData(), packed.GetSize());
        ZeXMLElement e;
        e.LoadZBLCompressed(stream, cap);
    }
    catch (const ZeException& e)
    {
        _exit(e.GetCode() == 256 ? 0 : 2);
    }
    catch (const std::bad_alloc&)
    {
        _exit(1);
    }
    _exit(2);
}
} // namespace

TEST(ZeZBLTest, InflatingStopsAtTheCapWithinItsMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space, so an address-space limit cannot be set";
#else
    // A sound ZBL opening followed by 160 MiB of zeros, inflating far beyond a 96 MiB cap.
    constexpr int64_t kMiB = int64_t(1) << 20;
    ZeMemoryStream packed;
    {
        ZeZLIBStream zlib;
        zlib.Open(&packed, true, 11);
        zlib.Write(kZBLMagic.data(), 4);
        zlib.Write("Xa\0", 3);
        const std::string zeros(static_cast<size_t>(kMiB), '\0');
        for (int i = 0; i < 160; ++i)
            zlib.Write(zeros.data(), kMiB);
        zlib.Finish();
        zlib.Close();
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The data is refused with the reader's error while memory stays near the cap...
    EXPECT_EXIT(LoadUnderLimit(packed, 96 * kMiB, 120 * kMiB), testing::ExitedWithCode(0), "");
    // ...and running out of memory below the cap is that same kind of failure, not std::bad_alloc.
    EXPECT_EXIT(LoadUnderLimit(packed, 96 * kMiB, 40 * kMiB), testing::ExitedWithCode(0), "");
#endif
}

TEST(ZeZBLTest, NamesOfEveryLengthAndManyOfOneLengthLoadBack)
{
    // Names up to seven bytes are read with one word, longer ones by their bytes; many names of
    // one length share table slots. Each must come back as written, in memory and from a stream.
    ZeXMLElement tree(ZeString("t"));
    for (int length = 1; length <= 12; ++length)
    {
        const std::string name(static_cast<size_t>(length), static_cast<char>('a' + length));
        ZeXMLElement* e = tree.AddSubItem(ZeString::FromLatin1(name.c_str()));
        e->SetAttribute(ZeHashedString(ZeString::FromLatin1(name.c_str())), ZeVariant(int32_t(length)));
    }
    for (int i = 0; i < 300; ++i)
    {
        const std::string name = "n" + std::to_string(i);
        ZeXMLElement* e = tree.AddSubItem(ZeString::FromLatin1(name.c_str()));
        e->SetAttribute(ZeHashedString(ZeString::FromLatin1(("a" + name).c_str())), ZeVariant(int32_t(i)));
        e->SetAttribute("x", ZeVariant(int8_t(1)));
    }
    // Non-ASCII names of seven bytes and fewer decode as UTF-8 like the longer ones.
    tree.AddSubItem(ZeString::FromUTF16(u"Gr\u00F6\u00DFe"))->AddSubItem(ZeString::FromUTF16(u"\u20AC\u20AC"));
    tree.AddSubItem(ZeString::FromUTF16(u"Gr\u00F6\u00DFere"));
    std::string bytes = ZBLSaved(tree);
    ZeXMLElement loaded;
    LoadZBL(loaded, bytes);
    EXPECT_EQ(loaded.Compare(tree), 0);
    EXPECT_EQ(ZBLSaved(loaded), bytes);
    ZeMemoryStream memory;
    memory.AttachBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    ZeXMLElement fromMemory;
    fromMemory.LoadFromStream(memory);
    EXPECT_EQ(ZBLSaved(fromMemory), bytes);
    EXPECT_EQ(
        ZBLUtf8(fromMemory.GetRequiredSubItem(ZeString::FromUTF16(u"Gr\u00F6\u00DFe"))->GetFirstSubItem()->GetName()),
        "\xE2\x82\xAC\xE2\x82\xAC");
}

TEST(ZeZBLTest, NamesKeptFromLoadToLoadNeverStandForOthers)
{
    // A thread keeps its decoded names from one load to the next. Data changed in place between
    // loads, at the same address, must still give its own names: a long name whose first and last
    // bytes stay the same, a short name, and an attribute name that loses its blank.
    const std::string longA = "long_name_" + std::string(20, 'a') + "_end_of_it";
    const std::string longB = "long_name_" + std::string(20, 'b') + "_end_of_it";
    ZeXMLElement tree(ZeString("root"));
    ZeXMLElement* e = tree.AddSubItem(ZeString::FromLatin1(longA.c_str()));
    e->SetAttribute(ZeHashedString(ZeString::FromLatin1(longA.c_str())), ZeVariant(int8_t(1)));
    e->AddSubItem(ZeString("abc"))->SetAttribute("xyz", ZeVariant(int8_t(2)));
    std::string bytes = ZBLSaved(tree);
    ZeXMLElement first;
    LoadInPlace(first, bytes);
    EXPECT_EQ(first.Compare(tree), 0);

    std::string changed = bytes;
    ReplaceAll(changed, longA, longB);
    changed.replace(changed.find("abc"), 3, "abd");
    changed.replace(changed.find("xyz"), 3, "x z");
    bytes.replace(0, bytes.size(), changed); // the same block, other names
    ZeXMLElement second;
    LoadInPlace(second, bytes);
    const ZeXMLElement* b = second.GetFirstSubItem();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(ZBLUtf8(b->GetName()), longB);
    ASSERT_EQ(b->GetAttributeCount(), 1);
    EXPECT_EQ(ZBLUtf8(b->GetAttributeList().begin()->GetName().Text()), longB);
    ASSERT_NE(b->GetFirstSubItem(), nullptr);
    EXPECT_EQ(ZBLUtf8(b->GetFirstSubItem()->GetName()), "abd");
    EXPECT_EQ(ZBLUtf8(b->GetFirstSubItem()->GetAttributeList().begin()->GetName().Text()), "xz");
    // The first tree keeps its names.
    EXPECT_EQ(first.Compare(tree), 0);
}

TEST(ZeZBLTest, LongNamesChangedInTheMiddleBetweenLoadsAreReadAgain)
{
    // Names of 16 bytes and fewer are kept from load to load by keys that tell all their bytes;
    // longer ones are told by their first and last eight bytes and their bytes in the data. The
    // same block, changed only in a name's middle between loads, gives its new names, whatever
    // the earlier load held: names of 8 to 24 bytes, as elements and as attributes, and a load
    // of only short names between.
    for (size_t length = 8; length <= 24; ++length)
    {
        SCOPED_TRACE(length);
        std::string name(length, 'n');
        name[0] = 'a';
        std::string changed = name;
        changed[length / 2] = 'm';
        ZeXMLElement tree(ZeString("root"));
        tree.AddSubItem(ZeString::FromLatin1(name.c_str()))
            ->SetAttribute(ZeHashedString(ZeString::FromLatin1(name.c_str())), ZeVariant(int8_t(1)));
        std::string bytes = ZBLSaved(tree);
        const std::string original = bytes;
        for (int round = 0; round < 3; ++round)
        {
            bytes = original; // the same block
            if (round != 1)
                ReplaceAll(bytes, name, changed);
            ZeXMLElement loaded;
            LoadInPlace(loaded, bytes);
            const ZeXMLElement* e = loaded.GetFirstSubItem();
            ASSERT_NE(e, nullptr);
            const std::string expected = round != 1 ? changed : name;
            EXPECT_EQ(ZBLUtf8(e->GetName()), expected);
            ASSERT_EQ(e->GetAttributeCount(), 1);
            EXPECT_EQ(ZBLUtf8(e->GetAttributeList().begin()->GetName().Text()), expected);
            // A load of short names only, in between.
            ZeXMLElement small;
            LoadZBL(small, kZBLMagic + "Xr\0Aa\0"
                                       "1\x01~"s);
        }
    }
}

TEST(ZeZBLTest, NamesGuessedFromTheLastOrderAreCheckedWhole)
{
    // Names are first compared with the name that followed the previous one last time. A tree that
    // teaches an order, then trees that break it by a name that is a prefix or an extension of the
    // guess, differs in its last byte, or is empty, must each load as written.
    const std::vector<std::vector<const char*>> orders = {
        {"value", "id", "abcdefg", ""}, {"valu", "ids", "abcdefh", "a"}, {"values", "i", "abcdef", ""},
        {"", "id", "abcdefg", "value"}, {"value", "id", "abcdefg", ""},
    };
    for (size_t round = 0; round < 2; ++round)
        for (const std::vector<const char*>& order : orders)
        {
            SCOPED_TRACE(order[0]);
            ZeXMLElement tree(ZeString("g"));
            for (int i = 0; i < 3; ++i)
            {
                ZeXMLElement* e = tree.AddSubItem(ZeString::FromLatin1(i == 1 ? order[1] : order[2]));
                for (const char* name : order)
                    e->SetAttribute(ZeHashedString(ZeString::FromLatin1(name)), ZeVariant(int32_t(i)));
            }
            const std::string bytes = ZBLSaved(tree);
            ZeXMLElement loaded;
            LoadZBL(loaded, bytes);
            EXPECT_EQ(loaded.Compare(tree), 0);
            EXPECT_EQ(ZBLSaved(loaded), bytes);
        }
    // A guessed name right at the end of the data, with fewer than eight bytes left, and the same
    // name cut short there.
    for (int i = 0; i < 2; ++i)
    {
        ZeXMLElement e;
        LoadZBL(e, kZBLMagic + "Xab\0~"s);
        EXPECT_EQ(ZBLUtf8(e.GetName()), "ab");
        LoadZBL(e, kZBLMagic + "Xab\0Xab\0/~"s);
        EXPECT_EQ(ZBLUtf8(e.GetFirstSubItem()->GetName()), "ab");
        ZeExpectFailure([&] { LoadZBL(e, kZBLMagic + "Xab"s); }, "Not a terminated string for GetStringLength.", 256);
        ZeExpectFailure([&] { LoadZBL(e, kZBLMagic + "Xab\0Xa"s); }, "Not a terminated string for GetStringLength.",
                        256);
    }
}

TEST(ZeZBLTest, ElementsAndAttributesInBrokenOrdersLoadAsWritten)
{
    // Names are guessed from the order of the last ones, from load to load. Trees that teach an
    // order, then break it: an attribute left out or moved, an element and an attribute of the same
    // bytes, names of six, seven and eight bytes, nested sub-items, and values of every kind
    // between them. Each loads as written, in every order of loading.
    struct Entry
    {
        const char* element;
        std::vector<const char*> attributes;
        const char* inner; // a sub-item of that name, with one of its own; null: none
    };
    const std::vector<std::vector<Entry>> trees = {
        {{"entry", {"name", "value"}, nullptr},
         {"entry", {"name", "value"}, nullptr},
         {"entry", {"name", "value"}, nullptr}},
        {{"entry", {"name", "value"}, nullptr}, {"entry", {"value", "name"}, nullptr}, {"entry", {"name"}, nullptr}},
        {{"entry", {"name", "value"}, "entry"},
         {"name", {"entry", "value"}, nullptr},
         {"entry", {}, "name"},
         {"entry", {}, "value"}},
        {{"abcdef", {"abcdef", "abcdefg"}, nullptr},
         {"abcdef", {"abcdef", "abcdefg"}, "abcdef"},
         {"abcdefg", {"abcdef"}, nullptr}},
        {{"abcdefg", {"abcdefg", "abcdef"}, nullptr}, {"abcdef", {"abcdefg"}, nullptr}, {"abcdef", {"abcde"}, nullptr}},
        {{"abcdef", {"abcdef", "abcdefgh"}, nullptr},
         {"abcdef", {"abcdefgh", "abcdefg"}, "abcdefgh"},
         {"abcdefg", {"abcdef"}, "abcdefgh"}},
    };
    std::vector<std::string> saved;
    std::vector<ZeXMLElement> made(trees.size());
    for (size_t t = 0; t < trees.size(); ++t)
    {
        made[t].SetName(ZeString("r"));
        int serial = 0;
        for (const Entry& entry : trees[t])
        {
            ZeXMLElement* e = made[t].AddSubItem(ZeString::FromLatin1(entry.element));
            for (const char* name : entry.attributes)
            {
                ++serial;
                const ZeHashedString key(ZeString::FromLatin1(name));
                if (serial % 3 == 0)
                    e->SetAttribute(key, ZeVariant(int32_t(serial)));
                else if (serial % 3 == 1)
                    e->SetAttribute(key, ZeVariant(ZeString::FromLatin1(std::string(size_t(serial), 'v').c_str())));
                else
                    e->SetAttribute(key, ZeVariant(serial * 0.5));
            }
            if (entry.inner != nullptr)
            {
                ZeXMLElement* inner = e->AddSubItem(ZeString::FromLatin1(entry.inner));
                inner->SetValue(ZeString("inner"));
                inner->AddSubItem(ZeString::FromLatin1(entry.inner));
            }
        }
        saved.push_back(ZBLSaved(made[t]));
    }
    for (int round = 0; round < 2; ++round)
        for (size_t k = 0; k < trees.size() * trees.size(); ++k)
        {
            // Every tree after every other.
            const size_t t = (k / trees.size() + round * (k % trees.size())) % trees.size();
            SCOPED_TRACE(testing::Message() << "tree " << t << " round " << round);
            ZeXMLElement loaded;
            LoadZBL(loaded, saved[t]);
            EXPECT_EQ(loaded.Compare(made[t]), 0);
            EXPECT_EQ(ZBLSaved(loaded), saved[t]);
        }

    // Sub-items and attributes of a learnt order close to the end of the data, and cut short there.
    for (int i = 0; i < 2; ++i)
    {
        ZeXMLElement e;
        LoadZBL(e, kZBLMagic + "Xr\0Xe\0Aa\0"
                               "1\x01/Xe\0Aa\0"
                               "1\x02/~"s);
        ASSERT_EQ(e.GetSubItemCount(), 2);
        EXPECT_EQ(e.GetLastSubItem()->GetRequiredAttribute("a").ToInt(), 2);
        LoadZBL(e, kZBLMagic + "Xr\0Xe\0/Xe\0/~"s);
        EXPECT_EQ(e.GetSubItemCount(), 2);
        ZeExpectFailure([&] { LoadZBL(e, kZBLMagic + "Xr\0Xe\0/Xe"s); }, "Not a terminated string for GetStringLength.",
                        256);
        ZeExpectFailure(
            [&]
            {
                LoadZBL(e, kZBLMagic + "Xr\0Xe\0Aa\0"
                                       "1\x01/Xe\0Aa\0"
                                       "1"s);
            },
            "Data range not available.", 256);
        ZeExpectFailure(
            [&]
            {
                LoadZBL(e, kZBLMagic + "Xr\0Xe\0Aa\0"
                                       "1\x01/Xe\0Aa\0"
                                       "4\x01\0"s);
            },
            "Data range not available.", 256);
    }
}

TEST(ZeZBLTest, HandMadeNamesNearTheEndAndWithBlanks)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* element;
        const char* attribute; // null: no attribute
    } cases[] = {
        {"empty element name", kZBLMagic + "X\0~"s, "", nullptr},
        {"empty attribute name",
         kZBLMagic + "Xa\0A\0"
                     "1\x05~"s,
         "a", ""},
        {"seven bytes, then the end", kZBLMagic + "Xabcdefg\0~"s, "abcdefg", nullptr},
        {"eight bytes, then the end", kZBLMagic + "Xabcdefgh\0~"s, "abcdefgh", nullptr},
        {"short name with a blank",
         kZBLMagic + "Xa\0Ab c\0"
                     "1\x05~"s,
         "a", "bc"},
        {"short name with a control character",
         kZBLMagic + "Xa\0Ab\x01\0"
                     "1\x05~"s,
         "a", "b\x01"},
        {"high bytes",
         kZBLMagic + "Xa\0A\xE9t\xE9\0"
                     "1\x05~"s,
         "a", "\xC3\xA9t\xC3\xA9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement e;
        LoadZBL(e, c.bytes);
        EXPECT_EQ(ZBLUtf8(e.GetName()), c.element);
        if (c.attribute == nullptr)
            EXPECT_EQ(e.GetAttributeCount(), 0);
        else
        {
            ASSERT_EQ(e.GetAttributeCount(), 1);
            EXPECT_EQ(ZBLUtf8(ZeString(e.GetFirstAttribute()->GetName().Text())), c.attribute);
            EXPECT_EQ(e.GetFirstAttribute()->GetValue().ToInt(), 5);
        }
    }
    // A name whose zero is missing, however short the rest of the data.
    for (const std::string& tail : {"X"s, "Xa"s, "Xabcdefg"s, "Xabcdefgh"s, "Xa\0Ab"s, "Xa\0Abcdefghij"s})
    {
        SCOPED_TRACE(tail);
        ZeXMLElement e;
        ZeExpectFailure([&] { LoadZBL(e, kZBLMagic + tail); }, "Not a terminated string for GetStringLength.", 256);
    }
}

TEST(ZeZBLTest, TextsCloseToTheEndLoadAndUnterminatedOnesAreRefused)
{
    // The zero search reads whole blocks where the data holds them: a text ending at every
    // distance from the data's end, as an attribute and as a value, and the same text without its
    // zero. Bytes after the zero that look like text are not taken into it.
    for (int length = 0; length <= 40; ++length)
    {
        SCOPED_TRACE(length);
        std::string text;
        for (int i = 0; i < length; ++i)
            text.push_back(static_cast<char>(i % 3 == 2 ? 0xF0 + i % 16 : 'a' + i % 26));
        const std::string records[] = {"Ab\0s"s + text, "Vs"s + text};
        for (const std::string& record : records)
        {
            SCOPED_TRACE(record.substr(0, 2));
            const std::string head = kZBLMagic + "Xa\0"s + record;
            for (const std::string& tail : {"\0~"s, "\0~zzzz"s, "\0~"s + std::string(40, 'z')})
            {
                ZeXMLElement e;
                LoadZBL(e, head + tail);
                const ZeVariant& value = record[0] == 'A' ? e.GetRequiredAttribute("b") : e.GetValue();
                EXPECT_EQ(ZBLUtf8(value.ToString()), ZBLUtf8(ZeString::FromLatin1(text.data(), length)));
                EXPECT_EQ(e.GetAttributeCount(), record[0] == 'A' ? 1 : 0);
            }
            ZeXMLElement e;
            ZeExpectFailure([&] { LoadZBL(e, head); }, "Not a terminated string for GetStringLength.", 256);
            ZeExpectFailure([&] { LoadZBL(e, head + "~"); }, "Not a terminated string for GetStringLength.", 256);
            EXPECT_EQ(e.GetAttributeCount(), 0);
        }
    }
}

TEST(ZeZBLTest, ParsingStartsAtTheOffsetAndAStartOutsideTheDataIsRefused)
{
    // Records after some other bytes are parsed from their offset; an offset before the data or
    // past its end reads nothing and is refused like data that ends too early.
    std::string bytes = "junk"s + "Xa\0Ab\0sxyz\0~"s;
    ZeMemoryBlock data;
    data.Attach(bytes.data(), static_cast<int64_t>(bytes.size()));
    ZeXMLElement e;
    e.ParseZBL(data, 4);
    EXPECT_EQ(ZBLUtf8(e.GetName()), "a");
    EXPECT_EQ(ZBLUtf8(e.GetRequiredAttribute("b").ToString()), "xyz");
    for (const int64_t offset : {int64_t(-1), int64_t(-4), static_cast<int64_t>(bytes.size()),
                                 static_cast<int64_t>(bytes.size()) + 1, INT64_MAX, INT64_MIN})
    {
        SCOPED_TRACE(offset);
        ZeXMLElement f;
        ZeExpectFailure([&] { f.ParseZBL(data, offset); }, "Data range not available.", 256);
        EXPECT_EQ(f.GetAttributeCount(), 0);
    }
}

TEST(ZeZBLTest, TextsOfEveryLengthAndExactNumberBitsLoadBack)
{
    // Texts around the word steps of the zero search, the last one right before the end.
    ZeXMLElement tree(ZeString("t"));
    for (int length = 0; length <= 80; ++length)
    {
        std::string text;
        for (int i = 0; i < length; ++i)
            text.push_back(static_cast<char>(i % 2 ? 0x80 + i : 'a' + i % 26));
        tree.AddSubItem(ZeString("s"))->SetValue(ZeVariant::FromLatin1(text.data(), int32_t(text.size())));
        tree.SetAttribute("last", ZeVariant::FromLatin1(text.data(), int32_t(text.size())));
    }
    ZeXMLElement loaded;
    LoadZBL(loaded, ZBLSaved(tree));
    EXPECT_EQ(loaded.Compare(tree), 0);
    EXPECT_EQ(ZBLSaved(loaded), ZBLSaved(tree));

    // Numbers keep their exact bits and widths, NaN payloads and negative zeros included.
    const std::string values = "Ai\0"
                               "1\x80"
                               "Aj\0"
                               "2\x01\x80"
                               "Ak\0"
                               "4\x01\0\0\x80"
                               "Al\0"
                               "8\x01\0\0\0\0\0\0\x80"
                               "Af\0"
                               "f\x01\0\xA0\x7F"
                               "Ag\0"
                               "f\0\0\0\x80"
                               "Ad\0"
                               "d\x01\0\0\0\0\0\xF4\x7F"
                               "Ae\0"
                               "d\0\0\0\0\0\0\0\x80"s;
    const std::string bytes = kZBLMagic + "Xr\0"s + values + "~";
    ZeXMLElement numbers;
    LoadZBL(numbers, bytes);
    EXPECT_EQ(ZBLHex(ZBLSaved(numbers)), ZBLHex(bytes));
    EXPECT_EQ(numbers.GetRequiredAttribute("i").ToInt(), -128);
    EXPECT_EQ(numbers.GetRequiredAttribute("j").ToInt(), -32767);
    EXPECT_EQ(numbers.GetRequiredAttribute("k").ToInt64(), -2147483647);
    EXPECT_EQ(numbers.GetRequiredAttribute("l").ToInt64(), INT64_MIN + 1);
    EXPECT_EQ(numbers.GetRequiredAttribute("k").GetType(), ZeVariantType::Int32);
    EXPECT_EQ(numbers.GetRequiredAttribute("l").GetType(), ZeVariantType::Int64);
    // Each number cut short anywhere is refused.
    for (size_t cut = 1; cut < values.size(); ++cut)
    {
        SCOPED_TRACE(cut);
        ZeXMLElement e;
        try
        {
            LoadZBL(e, kZBLMagic + "Xr\0"s + values.substr(0, cut));
            ADD_FAILURE() << "a cut tree loaded";
        }
        catch (const ZeException& ex)
        {
            EXPECT_EQ(ex.GetCode(), 256);
        }
    }
}

namespace
{
// The records of a tree written node by node through the names' and values' own binary writers.
void WriteRecordsByNode(const ZeXMLElement& e, ZeWriteBuffer& out, int depth)
{
    out.Write("X", 1);
    e.GetName().WriteUTF8(out, true);
    for (const ZeXMLAttribute& a : e.GetAttributeList())
    {
        out.Write("A", 1);
        a.GetName().Text().WriteLatin1(out, true);
        a.GetValue().WriteBinary(out);
    }
    if (!e.GetValue().IsEmpty())
    {
        out.Write("V", 1);
        e.GetValue().WriteBinary(out);
    }
    for (const ZeXMLElement& s : e.GetSubItemList())
        WriteRecordsByNode(s, out, depth + 1);
    out.Write(depth == 0 ? "~" : "/", 1);
}
} // namespace

TEST(ZeZBLTest, WriterGivesTheBytesOfTheNodesOwnWriters)
{
    // Texts narrow and wide, below and beyond 256, around the writer's piece sizes; names long and
    // short, many of them; a tree of several pieces.
    ZeXMLElement tree(ZeString("tree"));
    const std::u16string texts[] = {
        u"",
        u"plain",
        u"caf\u00e9 \u00ff",
        u"\u20ac wide",
        u"\U0001F600",
        std::u16string(32766, u'a'),
        std::u16string(32767, u'\u00e9'),
        std::u16string(32768, u'b'),
        std::u16string(40000, u'c') + u"\u0100",
        std::u16string(70000, u'd'),
    };
    for (const std::u16string& t : texts)
    {
        ZeXMLElement* e = tree.AddSubItem(ZeString("t"));
        e->SetValue(ZeVariant(ZeString::FromUTF16(t)));
        e->SetAttribute("a", ZeVariant(ZeString::FromUTF16(t)));
        std::string bytes;
        if (ZeUnitsAsLatin1(t, bytes))
            e->SetAttribute("n", ZeVariant::FromLatin1(bytes.data(), int32_t(bytes.size())));
    }
    const std::string longName(70, 'L');
    for (int i = 0; i < 3000; ++i)
    {
        const std::string name = (i % 5 == 0 ? longName : std::string()) + "e" + std::to_string(i % 200);
        ZeXMLElement* e = tree.AddSubItem(ZeString::FromLatin1(name.c_str()));
        e->SetAttribute(ZeHashedString(ZeString::FromLatin1(("a" + std::to_string(i % 90)).c_str())),
                        ZeVariant(int64_t(1) << (i % 64)));
        e->SetAttribute("neg", ZeVariant(int32_t(-i * 977)));
        e->SetAttribute("f", ZeVariant(float(i) / 7.0f));
        e->SetAttribute("d", ZeVariant(-double(i) / 3.0));
        e->SetAttribute(ZeHashedString(ZeString::FromUTF16(u"\u00e9t\u00e9")), ZeVariant(i % 2 == 0));
        e->AddSubItem(ZeString::FromUTF16(u"Gr\u00f6\u00dfe"))->SetValue(ZeVariant(int16_t(i)));
    }
    const uint8_t bytes[] = {1, 0, 2};
    tree.AddSubItem(ZeString("buf"))->SetBuffer(bytes, sizeof bytes, false);
    tree.AddSubItem(ZeString("zip"))->SetBuffer(bytes, sizeof bytes, true);

    ZeMemoryStream expected;
    {
        ZeWriteBuffer out(expected, 1024);
        out.Write(kZBLMagic.data(), 4);
        WriteRecordsByNode(tree, out, 0);
        out.Flush();
    }
    const std::string saved = ZBLSaved(tree);
    ASSERT_EQ(saved.size(), static_cast<size_t>(expected.GetSize()));
    EXPECT_TRUE(std::memcmp(saved.data(), expected.GetData(), saved.size()) == 0);
    ZeXMLElement loaded;
    LoadZBL(loaded, saved);
    EXPECT_EQ(loaded.Compare(tree), 0);
}

TEST(ZeZBLTest, LoadedElementNamesAreSharedOrOwnedAndLinked)
{
    // Names the intern table takes are shared by every element of that name; longer ones are
    // each element's own, so renaming or destroying one leaves the others as they were.
    const ZeString longName = ZeString::FromLatin1(std::string(200, 'q').c_str());
    ZeXMLElement tree(ZeString("r"));
    for (int i = 0; i < 3; ++i)
    {
        tree.AddSubItem(ZeString("item"))->AddSubItem(longName);
        tree.AddSubItem(longName)->SetValue(ZeVariant(int32_t(i)));
    }
    const std::string bytes = ZBLSaved(tree);
    ZeXMLElement loaded;
    LoadZBL(loaded, bytes);
    ASSERT_EQ(loaded.Compare(tree), 0);

    const ZeXMLElement made(ZeString("item"));
    std::vector<ZeXMLElement*> items;
    std::vector<ZeXMLElement*> longs;
    for (ZeXMLElement* e = loaded.GetFirstSubItem(); e != nullptr; e = e->GetNext())
    {
        EXPECT_EQ(e->GetParent(), &loaded);
        (e->GetName() == longName ? longs : items).push_back(e);
        for (ZeXMLElement* s = e->GetFirstSubItem(); s != nullptr; s = s->GetNext())
        {
            EXPECT_EQ(s->GetParent(), e);
            longs.push_back(s);
        }
    }
    ASSERT_EQ(items.size(), 3u);
    ASSERT_EQ(longs.size(), 6u);
    for (const ZeXMLElement* e : items)
        EXPECT_EQ(&e->GetName(), &made.GetName());
    EXPECT_NE(&longs[0]->GetName(), &longs[1]->GetName());

    longs[0]->SetName(ZeString("renamed"));
    items[0]->SetName(ZeString("other"));
    EXPECT_EQ(longs[1]->GetName(), longName);
    EXPECT_EQ(ZBLUtf8(items[1]->GetName()), "item");
    loaded.RemoveSubItem(loaded.GetLastSubItem());
    EXPECT_EQ(loaded.GetSubItemCount(), 5);
    EXPECT_EQ(longs[2]->GetName(), longName);
    // Sub-items added in code after a load join the loaded lists like any other.
    loaded.AddSubItem(ZeString("item"))->AddSubItem(longName);
    EXPECT_EQ(loaded.GetLastSubItem()->GetFirstSubItem()->GetParent(), loaded.GetLastSubItem());
    EXPECT_EQ(loaded.GetSubItemCount(), 6);
}

TEST(ZeZBLTest, LoadedAttributesKeepTheirOrderNamesAndLinks)
{
    // Text attributes are built and linked in one step, the others through the node's own value:
    // mixed in one element, with shared names and with names too long to be shared, each must come
    // back in order, linked both ways, and renamed or removed without touching the others.
    const ZeString longName = ZeString::FromLatin1(std::string(200, 'k').c_str());
    ZeXMLElement tree(ZeString("r"));
    ZeXMLElement* e = tree.AddSubItem(ZeString("entry"));
    e->AppendAttribute(new ZeXMLAttribute(ZeHashedString(ZeString("name")), ZeVariant(ZeString("first"))));
    e->AppendAttribute(new ZeXMLAttribute(ZeHashedString(longName),
                                          ZeVariant(ZeString("long text value, longer than any short one"))));
    e->AppendAttribute(new ZeXMLAttribute(ZeHashedString(ZeString("n")), ZeVariant(int32_t(7))));
    e->AppendAttribute(new ZeXMLAttribute(ZeHashedString(longName), ZeVariant(ZeString(""))));
    e->AppendAttribute(new ZeXMLAttribute(ZeHashedString(ZeString("name")), ZeVariant(ZeString("second"))));
    const std::string bytes = ZBLSaved(tree);

    ZeXMLElement loaded;
    LoadZBL(loaded, bytes);
    ASSERT_EQ(ZBLSaved(loaded), bytes);
    ZeXMLElement& entry = *loaded.GetFirstSubItem();
    const ZeXMLAttributeList& list = entry.GetAttributeList();
    ASSERT_EQ(list.GetCount(), 5);
    const char* const expected[] = {"first", "long text value, longer than any short one", "7", "", "second"};
    int i = 0;
    const ZeXMLAttribute* previous = nullptr;
    for (const ZeXMLAttribute* a = list.GetHead(); a != nullptr; a = a->GetNext(), ++i)
    {
        EXPECT_EQ(a->GetPrev(), previous);
        EXPECT_EQ(ZBLUtf8(a->GetValue().ToString()), expected[i]) << i;
        previous = a;
    }
    EXPECT_EQ(list.GetTail(), previous);
    EXPECT_EQ(i, 5);

    // The cache finds the first of a name; the long names are each attribute's own.
    ASSERT_TRUE(entry.HasAttribute(ZeHashedString(ZeString("name"))));
    EXPECT_EQ(ZBLUtf8(entry.GetAttribute().ToString()), "first");
    ZeXMLAttribute* firstLong = list.GetHead()->GetNext();
    ZeXMLAttribute* secondLong = firstLong->GetNext()->GetNext();
    EXPECT_NE(&firstLong->GetName(), &secondLong->GetName());
    firstLong->SetName(ZeString("renamed"));
    EXPECT_EQ(secondLong->GetName().Text(), longName);
    entry.RemoveAttribute(ZeHashedString(ZeString("name")));
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(ZBLUtf8(list.GetTail()->GetValue().ToString()), "second");
    // Attributes added in code after a load join the loaded list like any other.
    entry.SetAttribute("added", ZeVariant(int32_t(1)));
    EXPECT_EQ(list.GetTail()->GetPrev()->GetName().Text(), ZeString("name"));
}
