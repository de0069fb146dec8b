// The network language: tree shapes, keywords, counts, the error texts and the size limits.
#include "networks/algorithms/ZeAlgorithmParser.h"

#include "core/ZeException.h"
#include "networks/algorithms/ZeAlgorithmDelay.h"
#include "networks/algorithms/ZeAlgorithmFDN4.h"
#include "networks/algorithms/ZeAlgorithmNetwork.h"
#include "networks/algorithms/ZeAlgorithmSerial.h"

#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace
{

// Takes ownership of the raw pointer the parser returns, so each tree is freed when the caller's
// variable goes away or is assigned anew. The channel count matters for '#', which stands for that
// many copies.
std::unique_ptr<ZeAlgorithmNode> AlgorithmParserParse(const char* text, int32_t channels = 2)
{
    return std::unique_ptr<ZeAlgorithmNode>(ZeAlgorithmParser::Parse(ZeString::FromUTF8(text), channels));
}

std::string Utf8(const ZeString& s)
{
    // Narrows each character to one byte, which is right for ASCII only. The messages and texts
    // compared here are plain ASCII, so nothing is lost.
    std::string out;
    for (int32_t i = 0; i < s.Length(); ++i)
        out.push_back(static_cast<char>(s[i]));
    return out;
}

// The message of the error a text raises, or "" when it parses.
std::string ErrorOf(const char* text, int32_t channels = 2)
{
    try
    {
        // The tree is dropped at once, since only the raised error is of interest.
        AlgorithmParserParse(text, channels);
    }
    catch (const ZeException& e)
    {
        // EXPECT and not ASSERT, because a fatal assertion returns void and cannot stand in a
        // function that returns a string.
        EXPECT_EQ(e.GetCode(), 0);
        return Utf8(e.GetMessage());
    }
    return "";
}

ZeAlgorithmSerial* AsSerial(ZeAlgorithmNode* node)
{
    // Gives null for a node that is no serial group. A parallel group passes as well, and the
    // tests rely on that to count its children.
    return dynamic_cast<ZeAlgorithmSerial*>(node);
}

} // namespace

TEST(ZeAlgorithmParser, EmptyAndWhiteSpaceGiveNoTree)
{
    EXPECT_EQ(AlgorithmParserParse(""), nullptr);
    EXPECT_EQ(AlgorithmParserParse(" \t\r\n "), nullptr);
    // A lone closing bracket ends the list before anything is read, so there is no tree, whereas
    // "]comb" further down does give a serial group with one child.
    EXPECT_EQ(AlgorithmParserParse("]"), nullptr);
}

TEST(ZeAlgorithmParser, SingleProcessorStandsAlone)
{
    for (const char* text : {"comb", "COMB", "Comb", "c", " c o m b "})
    {
        auto root = AlgorithmParserParse(text);
        ASSERT_NE(root, nullptr) << text;
        // typeid compares the exact dynamic type, so a class derived from ZeAlgorithmComb would
        // not pass. It needs a real object, hence the null check before it.
        EXPECT_EQ(typeid(*root), typeid(ZeAlgorithmComb)) << text;
    }
}

TEST(ZeAlgorithmParser, SequencesAreWrappedInOneSerialGroup)
{
    struct Case
    {
        const char* text;
        int32_t channels;
        int32_t children;
    };
    // The same "#comb" gives two children for 2 channels and none for 0, yet the wrapping group
    // exists either way. "100comb" sits on the highest count accepted; 101 is refused in the error
    // table below.
    for (const Case& c : {Case{"comb;allpass", 2, 2}, Case{"2comb", 2, 2}, Case{"[comb]", 2, 1}, Case{"[]", 2, 0},
                          Case{"#comb", 2, 2}, Case{"#comb", 0, 0}, Case{"comb]allpass", 2, 1}, Case{"]comb", 2, 1},
                          Case{"100comb", 2, 100}, Case{"c o m b ; a l l p a s s", 2, 2}})
    {
        auto root = AlgorithmParserParse(c.text, c.channels);
        ASSERT_NE(root, nullptr) << c.text;
        ASSERT_EQ(typeid(*root), typeid(ZeAlgorithmSerial)) << c.text;
        EXPECT_EQ(AsSerial(root.get())->GetChildCount(), c.children) << c.text;
    }
}

TEST(ZeAlgorithmParser, GroupsAndCopies)
{
    // The group is never closed: the end of the text closes it without an error, and both children
    // are kept.
    auto root = AlgorithmParserParse("p[comb;allpass");
    ASSERT_EQ(typeid(*root), typeid(ZeAlgorithmParallel));
    EXPECT_EQ(AsSerial(root.get())->GetChildCount(), 2);

    // Three groups, each with its own comb and allpass; the text after "]" is read once.
    root = AlgorithmParserParse("s[3[comb;allpass];delay]");
    // Points into the tree that root owns. It dangles as soon as root is assigned again, so it has
    // to be fetched anew after each parse.
    auto* outer = AsSerial(root.get());
    // Three copies of the group plus the delay make four children.
    ASSERT_EQ(outer->GetChildCount(), 4);
    for (int32_t i = 0; i < 3; ++i)
    {
        auto* group = AsSerial(outer->GetChild(i));
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->GetChildCount(), 2);
        EXPECT_EQ(typeid(*group->GetChild(0)), typeid(ZeAlgorithmComb));
        EXPECT_EQ(typeid(*group->GetChild(1)), typeid(ZeAlgorithmAllpass));
    }
    // Copies must be separate nodes, not one node entered several times.
    EXPECT_NE(outer->GetChild(0), outer->GetChild(1));
    EXPECT_EQ(typeid(*outer->GetChild(3)), typeid(ZeAlgorithmDelay));

    // A count of 0 makes nothing; the group that follows is an unnamed serial group of its own.
    root = AlgorithmParserParse("s[0comb[delay]]");
    outer = AsSerial(root.get());
    ASSERT_EQ(outer->GetChildCount(), 1);
    EXPECT_EQ(typeid(*outer->GetChild(0)), typeid(ZeAlgorithmSerial));

    // An empty group adds no child, so a comb accepts it, while "comb[allpass]" is an error
    // because a comb takes no subprocessors.
    root = AlgorithmParserParse("comb[]");
    EXPECT_EQ(typeid(*root), typeid(ZeAlgorithmComb));
}

TEST(ZeAlgorithmParser, KeywordsMakeTheirKinds)
{
    struct Case
    {
        const char* text;
        // A reference, because std::type_info cannot be copied. The objects that typeid refers to
        // live until the program ends.
        const std::type_info& kind;
    };
    const Case cases[] = {
        {"s", typeid(ZeAlgorithmSerial)},        {"parallel", typeid(ZeAlgorithmParallel)},
        {"PW", typeid(ZeAlgorithmParallelW)},    {"bypass", typeid(ZeAlgorithmBypass)},
        {"st", typeid(ZeAlgorithmSerialTap)},    {"serialtapw", typeid(ZeAlgorithmSerialTapW)},
        {"cb", typeid(ZeAlgorithmCombB)},        {"xcomba", typeid(ZeAlgorithmXCombA)},
        {"xb", typeid(ZeAlgorithmXCombB)},       {"combn", typeid(ZeAlgorithmCombN)},
        {"cnb", typeid(ZeAlgorithmCombNB)},      {"xn", typeid(ZeAlgorithmXCombN)},
        {"xcombnb", typeid(ZeAlgorithmXCombNB)}, {"cni", typeid(ZeAlgorithmCombNI)},
        {"xni", typeid(ZeAlgorithmXCombNI)},     {"a", typeid(ZeAlgorithmAllpass)},
        {"an", typeid(ZeAlgorithmAllpassN)},     {"d", typeid(ZeAlgorithmDelay)},
        {"r", typeid(ZeAlgorithmReverb)},        {"reverbd", typeid(ZeAlgorithmReverbD)},
        {"rp", typeid(ZeAlgorithmReverbP)},      {"rpd", typeid(ZeAlgorithmReverbPD)},
        {"fdn4", typeid(ZeAlgorithmFDN4)},       {"FDN4D", typeid(ZeAlgorithmFDN4D)},
        {"xfdn4", typeid(ZeAlgorithmXFDN4)},     {"xfdn4d", typeid(ZeAlgorithmXFDN4D)},
        {"mul", typeid(ZeAlgorithmMul)},
    };
    for (const Case& c : cases)
    {
        auto root = AlgorithmParserParse(c.text);
        ASSERT_NE(root, nullptr) << c.text;
        EXPECT_EQ(typeid(*root), c.kind) << c.text;
    }
}

TEST(ZeAlgorithmParser, ParametersAreHandedWholeToTheNode)
{
    // Spaces are dropped even inside numbers, and a comma works as the decimal sign: "0 , 5" is
    // read as 0.5 and "3 0" as 30 milliseconds, which the node reports as 0.03 seconds.
    auto root = AlgorithmParserParse("comb ( 0 , 5 ; 3 0 )");
    auto* comb = dynamic_cast<ZeAlgorithmComb*>(root.get());
    ASSERT_NE(comb, nullptr);
    EXPECT_FLOAT_EQ(comb->GetCoefficient(), 0.5f);
    EXPECT_FLOAT_EQ(comb->GetDelayTime(), 0.03f);
    // Nested brackets stay in the text: "a(b)c" reads as 0 and sets the scaling.
    root = AlgorithmParserParse("comb(a(b)c)");
    comb = dynamic_cast<ZeAlgorithmComb*>(root.get());
    ASSERT_NE(comb, nullptr);
    EXPECT_TRUE(comb->IsFeedbackScaling());
    EXPECT_FALSE(comb->IsCoefficientGiven());
}

TEST(ZeAlgorithmParser, ErrorTextsWordForWord)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // The quoted part is mostly the text left where reading stopped: "comb(1)(2)" stops at "(2)".
    // In "comb(1;(2)" the single ')' closes the inner bracket, so the outer one stays open. The
    // count of twenty nines does not fit into 64 bits and must still be reported as too large
    // instead of wrapping to a small number. An unnamed group is reported with an empty name.
    const Case cases[] = {
        {"comb2", "Unknown processor 'comb2'."},
        {"p[comb;zzz]", "Unknown processor 'zzz'."},
        {"101comb", "Count above 100 cannot be accepted."},
        {"99999999999999999999comb", "Count above 100 cannot be accepted."},
        {"comb[allpass]", "Could not add 'allpass', parent doesn't accept subprocessors."},
        {"comb[[delay]]", "Could not add '', parent doesn't accept subprocessors."},
        {"comb(", "Ending parameter bracket ')' is missing at ''."},
        {"comb(1;(2)", "Ending parameter bracket ')' is missing at '1;(2)'."},
        {"comb;3", "Unexpected end of the algorithm."},
        {"comb;3)x", "Incorrect algorithm definition at ')x'."},
        {"comb(1)(2)", "Incorrect algorithm definition at '(2)'."},
        {";2comb", "Incorrect algorithm - multiply without parent processor."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(c.text), c.message) << c.text;
    EXPECT_EQ(ErrorOf("100comb"), "");
    EXPECT_EQ(ErrorOf("comb(a(b)c)"), "");
}

TEST(ZeAlgorithmParser, TextsAskingForTooMuchAreRefusedFirst)
{
    // 10^8 nodes and a stack-deep nesting are refused before any node is made.
    EXPECT_EQ(ErrorOf("100[100[100[100[comb]]]]"),
              "The algorithm would create more than 100000 processors; it cannot be accepted.");
    // '#' counts with the channel number: 100 channels on three levels ask for 100 * 100 * 100 =
    // 1000000 combs.
    EXPECT_EQ(ErrorOf("#[#[#[comb]]]", 100),
              "The algorithm would create more than 100000 processors; it cannot be accepted.");
    // One level past the limit. The brackets are not closed either, but the depth is what gets
    // reported.
    std::string deep(65, '[');
    EXPECT_EQ(ErrorOf(deep.c_str()), "Nesting deeper than 64 levels cannot be accepted.");
    std::string huge(100000, '[');
    EXPECT_EQ(ErrorOf(huge.c_str()), "Nesting deeper than 64 levels cannot be accepted.");
    // Exactly 64 levels, the deepest nesting still accepted.
    std::string fine = std::string(64, '[') + "comb" + std::string(64, ']');
    EXPECT_EQ(ErrorOf(fine.c_str()), "");
    // Brackets inside parameters are no nesting.
    std::string inParameters = "comb(" + std::string(200, '[') + ")";
    EXPECT_EQ(ErrorOf(inParameters.c_str()), "");
    // A count of 0 makes nothing, and the group after it is read as a group of its own.
    EXPECT_EQ(ErrorOf("0[100[100[100[comb]]]]"),
              "The algorithm would create more than 100000 processors; it cannot be accepted.");
    EXPECT_EQ(ErrorOf("0comb;[100[100[comb]]]"), "");
    // Groups count as well as combs: 10 + 1000 + 45000 groups and 45000 combs give 91010, just
    // below the limit. With 50 in place of 45 the sum is 101010, although the combs alone would be
    // only 50000.
    EXPECT_EQ(ErrorOf("10[100[45[comb]]]"), "");
    EXPECT_EQ(ErrorOf("10[100[50[comb]]]"),
              "The algorithm would create more than 100000 processors; it cannot be accepted.");
}

TEST(ZeAlgorithmParser, ParseListWithoutParentReturnsOneItem)
{
    // Has to be a named variable, because ParseList removes what it has read from it. The leading
    // separators and "comb(1)" go, and the separator after the item stays for the next call.
    ZeString text = ZeString::FromUTF8(";;comb(1);allpass");
    // Without a parent the item is returned to the caller, who must delete it.
    std::unique_ptr<ZeAlgorithmNode> node(ZeAlgorithmParser::ParseList(text, 2, nullptr));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(typeid(*node), typeid(ZeAlgorithmComb));
    EXPECT_EQ(Utf8(text), ";allpass");
}

namespace
{
// For a death test: builds the network text for two channels with the address space limited to what
// is mapped now plus 512 MB and 20 s of processor time; exits 0 when it is refused with message, 1 on
// std::bad_alloc, 2 on anything else, 3 when the limits cannot be set.
[[noreturn]] [[maybe_unused]] void ExitBuildingUnderLimits(const std::string& text, const std::string& message)
{
    // Stays at -1 when the status file cannot be opened or has no VmSize line; the check before
    // setrlimit then exits with 3.
    long long kilobytes = -1;
    if (FILE* status = std::fopen("/proc/self/status", "r"))
    {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr)
            if (std::sscanf(line, "VmSize: %lld kB", &kilobytes) == 1)
                break;
        std::fclose(status);
    }
    // VmSize is given in kB, so it is scaled to bytes before the 512 MB are added. The limit is
    // relative because the process already has its binary and libraries mapped.
    const rlim_t bytes = static_cast<rlim_t>(kilobytes * 1024 + (512LL << 20));
    const rlimit memory = {bytes, bytes};
    const rlimit seconds = {20, 20};
    // kilobytes is tested first, so a limit computed from -1 is never set. The limits stay for the
    // rest of the process, which is why this may run only in the child of a death test.
    if (kilobytes < 0 || setrlimit(RLIMIT_AS, &memory) != 0 || setrlimit(RLIMIT_CPU, &seconds) != 0)
        _exit(3);
    try
    {
        ZeAlgorithmNetworkSettings settings;
        settings.channels = 2;
        ZeAlgorithmNetwork network;
        network.Build(ZeString::FromUTF8(text), settings);
    }
    catch (const ZeException& e)
    {
        // Uses _exit, which ends the child without running exit handlers or static destructors
        // under the tight limits.
        _exit(Utf8(e.GetMessage()) == message && e.GetCode() == 0 ? 0 : 2);
    }
    catch (const std::bad_alloc&)
    {
        // Reached when memory was requested before the budget was checked, which is what the
        // callers want to rule out.
        _exit(1);
    }
    // Build returned normally, so the text was accepted although it should have been refused.
    _exit(2);
}

// count copies of piece, one after the other.
[[maybe_unused]] std::string Copies(const std::string& piece, size_t count)
{
    std::string text;
    text.reserve(piece.size() * count);
    while (count-- > 0)
        text.append(piece);
    return text;
}
} // namespace

TEST(ZeAlgorithmNetwork, ShortTextsAskingForTooMuchDelayMemoryAreRefusedBeforeAllocating)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // In such a build nothing calls the two helpers above, hence their [[maybe_unused]].
    GTEST_SKIP() << "the sanitizers reserve terabytes of address space, so an address-space limit cannot be set";
#else
    // The threadsafe style starts the test binary afresh for the child instead of only forking, so
    // the child does not inherit a state left by other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The limit is 2^25 samples. "100p[100c]" has about 10100 nodes, far below the parser's
    // 100000, so the refusal must come from this budget and not from the node count.
    const std::string refused =
        "The algorithm would need more than 33554432 samples of delay lines; it cannot be accepted.";
    // Generated lengths (combs, reverbs) and lengths the text gives (60 s delays) alike.
    for (const std::string& text : {std::string("100p[100c]"), Copies("c;", 10000), Copies("r;", 1000),
                                    std::string("100p[100d(60000)]"), std::string("10p[cn(0.5;60000)[a]]")})
    {
        // Shortened because the repeated texts run to 20000 characters.
        SCOPED_TRACE(text.substr(0, 20));
        // The statement runs in the child, so this process keeps its own limits. Exit code 0
        // stands for the expected message alone, and the empty pattern accepts any output.
        EXPECT_EXIT(ExitBuildingUnderLimits(text, refused), testing::ExitedWithCode(0), "");
    }
#endif
}

TEST(ZeAlgorithmNetwork, NodesWhoseParametersSizeTheirBuffersAreRefusedBeforeAllocating)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve terabytes of address space, so an address-space limit cannot be set";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string refused =
        "The algorithm would need more than 33554432 samples of processing buffers; it cannot be accepted.";
    // One kind per row, each just past the budget: detector windows of 1000 s, two 60 s noise
    // responses, spectral blocks and modulated lines repeated.
    for (const std::string& text :
         {std::string("transient(1;0;1000)"), std::string("convonoise(0;60);convonoise(0;60)"),
          std::string("100p[2pitch(16384)]"), std::string("100p[2spectral(16384)]"), std::string("100p[100v(10)]")})
    {
        SCOPED_TRACE(text);
        EXPECT_EXIT(ExitBuildingUnderLimits(text, refused), testing::ExitedWithCode(0), "");
    }
    // Below the budget the same kinds are built.
    ZeAlgorithmNetworkSettings settings;
    // These rows run in this process without limits, as they have to succeed. They ask for a
    // fraction of the rows above, for example 10 * 10 modulated lines instead of 100 * 100.
    settings.channels = 2;
    for (const char* text : {"transient(1;0;100)", "10p[pitch(16384)]", "10p[spectral(16384)]", "10p[10v(10)]"})
    {
        SCOPED_TRACE(text);
        ZeAlgorithmNetwork network;
        EXPECT_NO_THROW(network.Build(ZeString::FromUTF8(text), settings));
    }
#endif
}

TEST(ZeAlgorithmNetwork, ARefusedTextKeepsThePreviousNetwork)
{
    ZeAlgorithmNetworkSettings settings;
    settings.channels = 2;
    ZeAlgorithmNetwork network;
    network.Build(ZeString("d(60000)"), settings); // one 60 s line per channel fits
    network.Build(ZeString("20p[20c]"), settings); // 400 lines fit
    // A plain pointer that the network owns, kept to see whether the root is still the same node
    // after a refusal.
    ZeAlgorithmNode* kept = network.GetRoot();
    ASSERT_NE(kept, nullptr);
    EXPECT_THROW(network.Build(ZeString("100p[100c]"), settings), ZeException);
    EXPECT_EQ(network.GetRoot(), kept);
    // A longer delay scale is checked on Update too, and refused the same way.
    ZeAlgorithmNetworkSettings longer = settings;
    // Stretches the delays of the network already built, so the budget can be exceeded without any
    // new text.
    longer.delayScale = 1000.0;
    EXPECT_THROW(network.Update(longer, false), ZeException);
    EXPECT_EQ(network.GetRoot(), kept);
    float left[64] = {1.0f}, right[64] = {1.0f};
    float* channels[2] = {left, right};
    // Input and output are the same arrays. Running a block shows that the kept network can still
    // process after both refusals, not merely that its root pointer is unchanged.
    network.Process(channels, channels, 64);
}
