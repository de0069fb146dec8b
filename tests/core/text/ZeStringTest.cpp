// Tests of ZeString storage: the three modes, block sizes, sharing, copy on write, growth and appending.
#include "core/text/ZeString.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace
{
// A text of n characters "abc...zabc..." held as the given type (inline below N, else a new block).
template <int N = 60> ZeStringT<N> Letters(int32_t n)
{
    std::u16string units;
    // The alphabet restarts after 26 letters, so index 26 is 'a' again.
    for (int32_t i = 0; i < n; ++i)
        units.push_back(static_cast<char16_t>(u'a' + i % 26));
    return ZeStringT<N>::FromUTF16(units);
}

// The result is a separate std::u16string, so later writes to a ZeString under test can't change
// the expected text.
std::u16string LettersU16(int32_t n)
{
    return Letters(n).ToUTF16();
}

// 70 characters are more than the 59 that fit inline, yet as a literal the text is still only
// borrowed; it needs a block once it is made writable.
constexpr char kLong70[] = "0123456789012345678901234567890123456789012345678901234567890123456789";
} // namespace

TEST(ZeStringTest, EmptyStringBorrowsTheSharedEmptyLiteral)
{
    const ZeString empty;
    EXPECT_EQ(empty.Mode(), ZeStringMode::Literal);
    EXPECT_EQ(empty.Length(), 0);
    // Index Length() may be read and gives the terminating zero, even for the empty string.
    EXPECT_EQ(empty[0], 0);
    EXPECT_EQ(empty.LiteralData(), ze::detail::kEmptyLiteral);

    ZeString inlineText = Letters(10);
    ZeString shared = Letters(80);
    ZeString literal = "abc";
    // The three strings start in the three modes, so Clear has to drop an inline buffer, a counted
    // block and a borrowed pointer, and end at the same shared literal.
    for (ZeString* s : {&inlineText, &shared, &literal})
    {
        s->Clear();
        EXPECT_EQ(s->Mode(), ZeStringMode::Literal);
        EXPECT_EQ(s->Length(), 0);
        EXPECT_EQ(s->LiteralData(), ze::detail::kEmptyLiteral);
    }
}

TEST(ZeStringTest, LiteralIsBorrowedAndItsBytesReadAsLatin1)
{
    static const char kText[] = "A\xE9\xFF";
    const ZeString s = kText;
    EXPECT_EQ(s.Mode(), ZeStringMode::Literal);
    EXPECT_EQ(s.LiteralData(), kText);
    EXPECT_EQ(s.Length(), 3);
    // The byte must be widened as unsigned: sign extension of E9 would give U+FFE9 instead of
    // U+00E9.
    EXPECT_EQ(s[1], u'\u00E9');
    EXPECT_EQ(s[2], u'\u00FF');
    EXPECT_EQ(s[3], 0);

    const ZeString copy = s;
    EXPECT_EQ(copy.Mode(), ZeStringMode::Literal);
    EXPECT_EQ(copy.LiteralData(), kText);
    // Equality goes by characters and not by storage: a borrowed 8-bit text equals a wide inline
    // one.
    EXPECT_TRUE(copy == ZeString::FromUTF16(u"A\u00E9\u00FF"));
}

TEST(ZeStringTest, BlockSizeIsTwiceTheLengthPlusTenRoundedUpToAPowerOfTwo)
{
    struct Case
    {
        int32_t length;
        int32_t expected;
    };
    // Pairs on both sides of a step: length 3 gives 2 * 3 + 10 = 16, an exact power of two, while
    // 4 gives 18 and so 32. The last length gives exactly 2^30; one more would round up to 2^31,
    // which int32_t can't hold.
    const Case cases[] = {{0, 16},    {3, 16},    {4, 32},     {59, 128},           {60, 256},
                          {123, 256}, {124, 512}, {507, 1024}, {536870907, 1 << 30}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(ZeString::BlockSizeFor(c.length), c.expected);
    }

    ZeString s;
    // Allocate hands back the character buffer, and the test writes the terminator at index 60
    // itself. With N = 60 the inline buffer has room for 59 characters and the zero, so 60
    // characters go to a block.
    s.Allocate(60)[60] = 0;
    EXPECT_EQ(s.Mode(), ZeStringMode::Shared);
    EXPECT_EQ(s.BlockSize(), 256);
    EXPECT_EQ(s.ReferenceCount(), 1);
    // Clearing first makes the next Allocate start from the empty literal and not from the
    // 256-byte block.
    s.Clear();
    s.Allocate(59)[59] = 0;
    EXPECT_EQ(s.Mode(), ZeStringMode::Inline);
    // Inline text has no block, which is reported as size 0.
    EXPECT_EQ(s.BlockSize(), 0);
}

TEST(ZeStringTest, CopiesShareAtInlineCapacityAndCopyInlineBelow)
{
    struct Case
    {
        int32_t length;
        ZeStringMode mode;
        // An inline string has no counted block and reports 0; a block held by the original and
        // its copy reports 2.
        int32_t countAfterCopy;
    };
    const Case cases[] = {{59, ZeStringMode::Inline, 0}, {60, ZeStringMode::Shared, 2}, {200, ZeStringMode::Shared, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        const ZeString original = Letters(c.length);
        const ZeString copy = original;
        EXPECT_EQ(copy.Mode(), c.mode);
        EXPECT_EQ(original.ReferenceCount(), c.countAfterCopy);
        EXPECT_EQ(copy.ToUTF16(), LettersU16(c.length));
        // Equal addresses are expected for a shared block and different ones for inline text,
        // since each object has its own buffer.
        EXPECT_EQ(copy.WideData() == original.WideData(), c.mode == ZeStringMode::Shared);
    }
}

TEST(ZeStringTest, ReleasingCopiesBringsTheCountBack)
{
    const ZeString original = Letters(80);
    {
        const ZeString a = original;
        ZeString b;
        b = a;
        // One reference each for original, a and b; leaving the scope destroys a and b and takes
        // two away.
        EXPECT_EQ(original.ReferenceCount(), 3);
    }
    EXPECT_EQ(original.ReferenceCount(), 1);

    ZeString c = original;
    // Assigning over a holder must release its block, or the count would stay at 2. Clear below
    // has to do the same.
    c = "literal";
    EXPECT_EQ(original.ReferenceCount(), 1);
    c = original;
    c.Clear();
    EXPECT_EQ(original.ReferenceCount(), 1);
}

TEST(ZeStringTest, ShortTextInItsOwnBlockIsCopiedInline)
{
    ZeString s = Letters(80);
    s.MakeWritable();
    // Shortening to 40 doesn't move the text back inline: the string keeps its block although the
    // length is now below N.
    s.SetLength(40);
    EXPECT_EQ(s.Mode(), ZeStringMode::Shared);

    // The copy chooses its storage by the length, not by the source's mode: 40 is below 60, so the
    // characters are copied and the source's count stays 1.
    const ZeString copy = s;
    EXPECT_EQ(copy.Mode(), ZeStringMode::Inline);
    EXPECT_EQ(s.ReferenceCount(), 1);
    EXPECT_EQ(copy.ToUTF16(), LettersU16(40));
}

TEST(ZeStringTest, WritingOneOfTwoHoldersLeavesTheOtherWithTheOldText)
{
    const ZeString a = Letters(80);
    ZeString b = a;
    ASSERT_EQ(a.ReferenceCount(), 2);

    // WritableData writes straight into the current storage, so MakeWritable must come first to
    // give b a block of its own; without it the 'Z' would show up in a as well.
    b.MakeWritable();
    b.WritableData()[0] = u'Z';
    EXPECT_EQ(a.ToUTF16(), LettersU16(80));
    EXPECT_EQ(b[0], u'Z');
    // Shared means that the text is in a counted block, not that there are several holders; a sole
    // owner has this mode with a count of 1.
    EXPECT_EQ(b.Mode(), ZeStringMode::Shared);
    EXPECT_NE(a.WideData(), b.WideData());
    EXPECT_EQ(a.ReferenceCount(), 1);
    EXPECT_EQ(b.ReferenceCount(), 1);

    // Appending is a write too.
    ZeString c = a;
    c.Append(ZeString("!"));
    EXPECT_EQ(a.ToUTF16(), LettersU16(80));
    EXPECT_EQ(c.ToUTF16(), LettersU16(80) + u"!");
    EXPECT_EQ(a.ReferenceCount(), 1);
    EXPECT_EQ(c.ReferenceCount(), 1);
}

TEST(ZeStringTest, WritingALiteralWidensItAndLeavesOtherBorrowersAlone)
{
    static const char kText[] = "Hello";
    ZeString s = kText;
    const ZeString other = s;
    // Literal bytes can't be written in place, so the text is widened to 16-bit characters in s;
    // five characters fit inline.
    s.MakeWritable();
    EXPECT_EQ(s.Mode(), ZeStringMode::Inline);
    s.WritableData()[0] = u'J';
    EXPECT_EQ(s.ToUTF8(), "Jello");
    EXPECT_EQ(other.Mode(), ZeStringMode::Literal);
    EXPECT_EQ(other.LiteralData(), kText);
    EXPECT_STREQ(kText, "Hello");

    ZeString longText = kLong70;
    longText.MakeWritable();
    EXPECT_EQ(longText.Mode(), ZeStringMode::Shared);
    // 2 * 70 + 10 = 150, rounded up to 256.
    EXPECT_EQ(longText.BlockSize(), 256);
    EXPECT_EQ(longText.ReferenceCount(), 1);
    EXPECT_EQ(longText.ToUTF8(), kLong70);
    EXPECT_EQ(longText[longText.Length()], 0);
}

TEST(ZeStringTest, MakeWritableKeepsStorageThatIsAlreadyOwn)
{
    ZeString inlineText = Letters(20);
    const char16_t* inlineData = inlineText.WideData();
    // The same address afterwards shows that nothing was copied, so a repeated MakeWritable
    // doesn't invalidate pointers into text that is already own.
    inlineText.MakeWritable();
    EXPECT_EQ(inlineText.WideData(), inlineData);

    ZeString own = Letters(90);
    const char16_t* block = own.WideData();
    own.MakeWritable();
    EXPECT_EQ(own.WideData(), block);
    EXPECT_EQ(own.ReferenceCount(), 1);
}

TEST(ZeStringTest, ReserveByMode)
{
    // Whether the characters stay where they were; a reallocated block may or may not move.
    enum class Storage
    {
        Kept,
        Moved,
        Either,
    };
    struct Case
    {
        const char* name;
        // The caller owns keepAlive, so a second holder of the block can outlive the lambda and
        // still be checked after Reserve.
        ZeString (*make)(ZeString& keepAlive);
        int32_t capacity;
        ZeStringMode mode;
        int32_t blockSize;
        Storage storage;
    };
    // Block sizes follow from the reserved capacity: 60 needs 130 and gets 256, 100 needs 210 and
    // gets 256, 200 needs 410 and gets 512, 300 needs 610 and gets 1024. A text of 70 already has
    // 256 bytes, so reserving 100 changes nothing.
    const Case cases[] = {
        {"inline below N", [](ZeString&) { return Letters(20); }, 59, ZeStringMode::Inline, 0, Storage::Kept},
        {"inline to N", [](ZeString&) { return Letters(20); }, 60, ZeStringMode::Shared, 256, Storage::Moved},
        {"literal below N", [](ZeString&) { return ZeString("Hello"); }, 10, ZeStringMode::Inline, 0, Storage::Moved},
        {"literal above N", [](ZeString&) { return ZeString("Hello"); }, 100, ZeStringMode::Shared, 256,
         Storage::Moved},
        {"own block, room enough", [](ZeString&) { return Letters(70); }, 100, ZeStringMode::Shared, 256,
         Storage::Kept},
        {"own block grows", [](ZeString&) { return Letters(70); }, 300, ZeStringMode::Shared, 1024, Storage::Either},
        {"shared block",
         [](ZeString& keep)
         {
             // Both strings now hold one block. Reserve has to give s a new one and leave keep
             // with the old text and a count of 1.
             keep = Letters(70);
             return ZeString(keep);
         },
         200, ZeStringMode::Shared, 512, Storage::Moved},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeString keep;
        ZeString s = c.make(keep);
        const std::u16string before = s.ToUTF16();
        // A literal has 8-bit data and the other modes wide data, so the address is taken from
        // whichever the mode uses.
        const void* storage = s.Mode() == ZeStringMode::Literal ? static_cast<const void*>(s.LiteralData())
                                                                : static_cast<const void*>(s.WideData());
        s.Reserve(c.capacity);
        EXPECT_EQ(s.Mode(), c.mode);
        EXPECT_EQ(s.BlockSize(), c.blockSize);
        // Reserve changes the room, not the length or the characters.
        EXPECT_EQ(s.ToUTF16(), before);
        EXPECT_EQ(s[s.Length()], 0);
        if (c.storage != Storage::Either)
        {
            EXPECT_EQ(s.WideData() == storage, c.storage == Storage::Kept);
        }
        if (s.Mode() == ZeStringMode::Shared)
        {
            EXPECT_EQ(s.ReferenceCount(), 1);
        }
        // Only the shared case fills keep; in the others it is still empty and there is no second
        // holder to check.
        if (!keep.IsEmpty())
        {
            EXPECT_EQ(keep.ToUTF16(), before);
            EXPECT_EQ(keep.ReferenceCount(), 1);
        }
        // The reserved room is writable up to the capacity.
        s.WritableData()[c.capacity - 1] = u'x';
        // The capacity counts characters without the terminator: with 59 the last character is at
        // index 58 and the zero still fits in the 60 inline units.
        s.SetLength(c.capacity);
        EXPECT_EQ(s[c.capacity - 1], u'x');
    }
}

TEST(ZeStringTest, NarrowerTypeTakesABlockForALongInlineText)
{
    const ZeString inlineSource = Letters(30);
    ASSERT_EQ(inlineSource.Mode(), ZeStringMode::Inline);
    // N = 24 leaves room for 23 characters and the zero, so a text that is inline in the source
    // type needs a block here: 2 * 30 + 10 = 70, rounded up to 128.
    const ZeStringT<24> name = inlineSource;
    EXPECT_EQ(name.Mode(), ZeStringMode::Shared);
    EXPECT_EQ(name.BlockSize(), 128);
    EXPECT_EQ(name.ReferenceCount(), 1);
    EXPECT_EQ(name.ToUTF16(), LettersU16(30));

    // A 30-character text in a block of the wider type is shared by the narrower one ...
    ZeString blockSource = Letters(80);
    blockSource.MakeWritable();
    blockSource.SetLength(30);
    ZeStringT<24> sharedName;
    sharedName = blockSource;
    // The block can be shared between types with different N, and both holders use the same count.
    EXPECT_EQ(sharedName.WideData(), blockSource.WideData());
    EXPECT_EQ(blockSource.ReferenceCount(), 2);

    // ... and copied back inline, since it is short for the wider type.
    const ZeString back = sharedName;
    EXPECT_EQ(back.Mode(), ZeStringMode::Inline);
    EXPECT_EQ(back.ToUTF16(), LettersU16(30));

    // 23 is the longest text that this type holds inline.
    const ZeStringT<24> shortName = Letters(23);
    EXPECT_EQ(shortName.Mode(), ZeStringMode::Inline);
    // A literal stays borrowed through the conversion, as only the pointer has to be stored.
    const ZeStringT<4> tiny = ZeString("abc");
    EXPECT_EQ(tiny.Mode(), ZeStringMode::Literal);
    const ZeStringT<4> tinyInline = Letters(3);
    EXPECT_EQ(tinyInline.Mode(), ZeStringMode::Inline);
}

TEST(ZeStringTest, AppendEmptyKeepsTheLiteralBorrowed)
{
    static const char kText[] = "abc";
    ZeString s = kText;
    s.Append(ZeString());
    // A count of 0 must return before the string is made writable, otherwise the literal would be
    // widened to an inline copy for nothing.
    s.AppendAscii("x", 0);
    s.AppendWide(u"x", 0);
    EXPECT_EQ(s.Mode(), ZeStringMode::Literal);
    EXPECT_EQ(s.LiteralData(), kText);
}

TEST(ZeStringTest, AppendMovesToInlineOrBlockAsTheTextGrows)
{
    ZeString s = "abc";
    // The result has five characters, so a literal plus a literal ends inline, with the E9 byte
    // widened to U+00E9.
    s.Append(ZeString("d\xE9"));
    EXPECT_EQ(s.Mode(), ZeStringMode::Inline);
    EXPECT_EQ(s.ToUTF16(), u"abcd\u00E9");

    s.Append(ZeString::FromUTF16(u"\u4E2D"));
    // Bytes above 7F are accepted here too and widened as Latin-1: FF becomes U+00FF.
    s.AppendAscii("\xFF!", 2);
    s.AppendChar(u'?');
    EXPECT_EQ(s.ToUTF16(), u"abcd\u00E9\u4E2D\u00FF!?");

    ZeString grown = Letters(50);
    // 50 + 20 = 70 no longer fits inline, so the text moves to a block; the source may be of a
    // type with another N.
    grown.Append(Letters<24>(20));
    EXPECT_EQ(grown.Mode(), ZeStringMode::Shared);
    EXPECT_EQ(grown.Length(), 70);
    EXPECT_EQ(grown.ToUTF16(), LettersU16(50) + LettersU16(20));
    EXPECT_EQ(grown[70], 0);

    // Repeated appends stay in one own block that doubles.
    for (int i = 0; i < 100; ++i)
        grown.AppendChar(u'z');
    EXPECT_EQ(grown.Length(), 170);
    // The 256-byte block lasts up to 123 characters; 170 need 2 * 170 + 10 = 350, so it has grown
    // once, to 512.
    EXPECT_EQ(grown.BlockSize(), 512);
    EXPECT_EQ(grown.ReferenceCount(), 1);
}

TEST(ZeStringTest, AppendToItselfDoublesInEveryMode)
{
    struct Case
    {
        const char* name;
        ZeString text;
    };
    // The doubled lengths are 6, which goes inline, 40, which stays inline, 80, which passes the
    // inline limit, and 240, which needs 490 bytes and so more than the 256 that 120 characters
    // have.
    const Case cases[] = {{"literal", ZeString("abc")},
                          {"inline", Letters(20)},
                          {"inline growing into a block", Letters(40)},
                          {"own block that must grow", Letters(120)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeString s = c.text;
        const std::u16string before = s.ToUTF16();
        // Source and target are one object, so the length to append must be taken before it
        // changes and the characters must be read from where they are after growing.
        s.Append(s);
        EXPECT_EQ(s.ToUTF16(), before + before);
        EXPECT_EQ(s[s.Length()], 0);
    }

    // A block shared with another string: the other keeps the old text.
    const ZeString other = Letters(80);
    ZeString s = other;
    s.Append(s);
    EXPECT_EQ(s.ToUTF16(), LettersU16(80) + LettersU16(80));
    EXPECT_EQ(other.ToUTF16(), LettersU16(80));
    // The append took s off the common block, so other is its only holder again.
    EXPECT_EQ(other.ReferenceCount(), 1);
}

TEST(ZeStringTest, AppendWideOfItsOwnCharactersSurvivesTheMoveToABlock)
{
    // The inline buffer is replaced by a block pointer while growing: the source must be read afterwards.
    ZeString s = Letters(50);
    s.MakeWritable();
    s.AppendWide(s.WideData() + 5, 30);
    EXPECT_EQ(s.Mode(), ZeStringMode::Shared);
    EXPECT_EQ(s.ToUTF16(), LettersU16(50) + LettersU16(50).substr(5, 30));

    ZeString big = Letters(120);
    // 120 characters have a 256-byte block and 140 need 290, so the block is reallocated and may
    // move. The argument points into it, so its offset of 100 has to be applied to the new
    // address.
    big.AppendWide(big.WideData() + 100, 20);
    EXPECT_EQ(big.ToUTF16(), LettersU16(120) + LettersU16(120).substr(100, 20));
}

TEST(ZeStringTest, SelfAssignmentChangesNothing)
{
    ZeString shared = Letters(80);
    ZeString inlineText = Letters(10);
    ZeString literal = "abc";
    for (ZeString* s : {&shared, &inlineText, &literal})
    {
        const std::u16string before = s->ToUTF16();
        const ZeStringMode mode = s->Mode();
        // The reference makes source and target the same object without writing a plain
        // self-assignment, which compilers may warn about.
        ZeString& alias = *s;
        *s = alias;
        EXPECT_EQ(s->ToUTF16(), before);
        EXPECT_EQ(s->Mode(), mode);
    }
    // The block had a single reference: releasing the old one before taking the new one would have
    // freed the text being assigned.
    EXPECT_EQ(shared.ReferenceCount(), 1);
}

TEST(ZeStringTest, MoveTransfersTheStorageAndLeavesTheEmptyString)
{
    ZeString source = Letters(80);
    const char16_t* block = source.WideData();
    // The block changes hands without a new reference, so the address is the same and the count is
    // still 1.
    ZeString moved = std::move(source);
    EXPECT_EQ(moved.WideData(), block);
    EXPECT_EQ(moved.ReferenceCount(), 1);
    // The source must let go of the block and become the empty literal, or its destructor would
    // release a reference that it no longer owns.
    EXPECT_EQ(source.Mode(), ZeStringMode::Literal); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(source.Length(), 0);

    ZeString target = Letters(90);
    target = std::move(moved);
    EXPECT_EQ(target.WideData(), block);
    EXPECT_EQ(target.ReferenceCount(), 1);

    ZeString inlineSource = Letters(12);
    ZeString inlineTarget = "x";
    // Inline characters are part of the object and can't be handed over by pointer, so the move
    // copies them.
    inlineTarget = std::move(inlineSource);
    EXPECT_EQ(inlineTarget.Mode(), ZeStringMode::Inline);
    EXPECT_EQ(inlineTarget.ToUTF16(), LettersU16(12));

    ZeString& alias = inlineTarget;
    // Emptying the source after a move would wipe the text here, as source and target are the same
    // string.
    inlineTarget = std::move(alias);
    EXPECT_EQ(inlineTarget.ToUTF16(), LettersU16(12));
}

TEST(ZeStringTest, ConversionsRoundTrip)
{
    // The literal is split before the 'e' because a hex escape takes in every hex digit that
    // follows: \x9Fe would be read as one escape. The last four bytes are one character above
    // U+FFFF, which becomes a surrogate pair in UTF-16.
    const ZeString s = ZeString::FromUTF8("Gr\xC3\xBC\xC3\x9F"
                                          "e \xF0\x9F\x8E\xB5");
    EXPECT_EQ(s.ToUTF16(), u"Gr\u00FC\u00DFe \U0001F3B5");
    EXPECT_EQ(s.ToUTF8(), "Gr\xC3\xBC\xC3\x9F"
                          "e \xF0\x9F\x8E\xB5");
    EXPECT_EQ(ZeString::FromLatin1("\xE9t\xE9").ToUTF16(), u"\u00E9t\u00E9");
    // A null pointer is accepted and gives the empty string.
    EXPECT_EQ(ZeString::Borrow(nullptr).Length(), 0);
    EXPECT_TRUE(ZeString::FromUTF16(u"").IsEmpty());
}

TEST(ZeStringTest, CopiesOnTwoThreadsKeepTheCountExact)
{
    // 100 characters are above the inline limit, so the copies below share the block and change
    // its count; a short text would be copied and test nothing.
    const ZeString shared = Letters(100);
    auto churn = [&shared]
    {
        // Each pass takes two references and drops them again. If the count were not updated
        // atomically, updates from the two threads could be lost.
        for (int i = 0; i < 20000; ++i)
        {
            ZeString copy = shared;
            ZeString second;
            second = copy;
        }
    };
    std::thread other(churn);
    // The main thread runs the same loop, so both work on one count at the same time.
    churn();
    // Joining first makes sure that the other thread's copies are gone before the count is read.
    other.join();
    // A higher count would mean a block that is not freed, a lower one a block freed while still
    // in use.
    EXPECT_EQ(shared.ReferenceCount(), 1);
    EXPECT_EQ(shared.ToUTF16(), LettersU16(100));
}
