// Counted float arrays in streams: round trip, byte layout and damaged counts.
#include "io/ZeFloatArrayStream.h"

#include "core/ZeException.h"
#include "io/ZeMemoryStream.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// The count is given apart from the values so that a test can make them disagree. The stream comes
// back at position 0, ready for reading.
ZeMemoryStream StreamOf(int32_t count, const std::vector<float>& values)
{
    ZeMemoryStream stream;
    stream.Write(&count, sizeof(count));
    if (!values.empty())
        stream.Write(values.data(), static_cast<int64_t>(values.size() * sizeof(float)));
    stream.Seek(0, ZeSeekOrigin::Begin);
    return stream;
}

} // namespace

TEST(ZeFloatArrayStream, RoundTripAndLayout)
{
    ZeMemoryStream stream;
    const float values[3] = {1.5f, -2.0f, 0.25f};
    WriteFloatArray(stream, values, 3);
    // Four bytes of count and three floats of four bytes each make 16.
    EXPECT_EQ(stream.GetSize(), 16);
    stream.Seek(0, ZeSeekOrigin::Begin);
    uint8_t bytes[16];
    stream.ReadExactly(bytes, 16);
    // The count is stored with its low byte first: 3, 0, 0, 0.
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
    float first = 0;
    std::memcpy(&first, bytes + 4, 4);
    EXPECT_EQ(first, 1.5f);
    stream.Seek(0, ZeSeekOrigin::Begin);
    ZeAlignedArray<float> array;
    // The array starts with 40 elements, so reading must replace them and shrink it to 3, not
    // append.
    array.AddCopies(40, 9.0f);
    ReadFloatArray(stream, array);
    ASSERT_EQ(array.Count(), 3);
    EXPECT_EQ(array[1], -2.0f);
    EXPECT_EQ(array[2], 0.25f);

    // Large arrays arrive in pieces; an empty one clears the array.
    std::vector<float> many(40000);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = static_cast<float>(i);
    auto big = StreamOf(40000, many);
    ReadFloatArray(big, array);
    ASSERT_EQ(array.Count(), 40000);
    EXPECT_EQ(array[39999], 39999.0f);
    auto empty = StreamOf(0, {});
    ReadFloatArray(empty, array);
    EXPECT_EQ(array.Count(), 0);
}

TEST(ZeFloatArrayStream, DamagedCountsFailWithInvalidContent)
{
    struct Case
    {
        const char* name;
        int32_t count;
        std::vector<float> values;
    };
    // Each count disagrees with the data in its own way. 2000000000 floats would need 8 GB, so the
    // count must not be trusted for one large allocation.
    const Case cases[] = {
        {"fewer floats than counted", 3, {1.0f, 2.0f}},
        {"negative count", -1, {}},
        {"huge count", 2000000000, {1.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto stream = StreamOf(c.count, c.values);
        ZeAlignedArray<float> array;
        try
        {
            ReadFloatArray(stream, array);
            ADD_FAILURE() << "no error";
        }
        catch (const ZeException& e)
        {
            EXPECT_EQ(e.GetCode(), 256);
            EXPECT_EQ(e.GetMessage().ToUTF8(), "Could not read the required data from stream.");
        }
        // After a failure the array may hold what was read so far, but its size stays bounded
        // whatever the count claimed.
        EXPECT_LE(array.Count(), 16384);
    }
    // Two bytes do not even fill the four-byte count, so the failure comes before the first float.
    ZeMemoryStream shortStream;
    shortStream.Write("ab", 2);
    shortStream.Seek(0, ZeSeekOrigin::Begin);
    ZeAlignedArray<float> array;
    EXPECT_THROW(ReadFloatArray(shortStream, array), ZeException);
}
