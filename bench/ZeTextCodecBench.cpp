// Benchmarks of UTF-8 decoding and encoding by the text codecs beside glibc's iconv doing the same work.
#include "core/text/codecs/ZeTextCodec.h"

#include <benchmark/benchmark.h>
#include <iconv.h>
#include <string>

namespace
{
// About 64 KB of mixed text: ASCII prose, accented Latin, CJK and the odd emoji.
std::string MixedUtf8()
{
    // The literal is split after \x9F and \xA7 because a hex escape takes in every hex digit that
    // follows: the "e" of "e aus" and the "a" of "ade" would otherwise become part of the escape.
    const std::string sample = "The quick brown fox jumps over the lazy dog. "
                               "Gr\xC3\xBC\xC3\x9F"
                               "e aus K\xC3\xB6ln, caf\xC3\xA9 d\xC3\xA9j\xC3\xA0 vu, na\xC3\xAFve fa\xC3\xA7"
                               "ade; "
                               "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9"
                               "\xE3\x83\x88 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80\n";
    std::string text;
    // Whole samples are appended, so the text ends at or just past 65536 bytes and never in the
    // middle of a multi-byte sequence.
    while (text.size() < 65536)
        text += sample;
    return text;
}

const std::string& Input()
{
    // Built on the first call and then shared, so the benchmarks work on the same bytes.
    static const std::string text = MixedUtf8();
    return text;
}

void BM_CodecUtf8Decode_Ze(benchmark::State& state)
{
    const ZeTextCodec& utf8 = ZeTextCodec::GetCodec("utf-8");
    const std::string& input = Input();
    for (auto _ : state)
    {
        ZeString text =
            utf8.DecodeBytes(reinterpret_cast<const uint8_t*>(input.data()), static_cast<int64_t>(input.size()));
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
}
BENCHMARK(BM_CodecUtf8Decode_Ze);

// What a user without the framework would write: iconv (opened once) into a std::u16string.
void BM_CodecUtf8Decode_Iconv(benchmark::State& state)
{
    iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
    const std::string& input = Input();
    for (auto _ : state)
    {
        // One UTF-16 unit per input byte is always enough: three bytes of CJK give one unit, the
        // four of the emoji give two. Allocating and zero-filling the string is part of the
        // measured time.
        std::u16string text(input.size(), u'\0');
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        char* out = reinterpret_cast<char*>(text.data());
        size_t outLeft = text.size() * 2;
        // Puts the descriptor, which is reused across iterations, back into its initial state. The
        // next call advances the pointers and counts down the sizes, hence their fresh setup in
        // each iteration.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        iconv(cd, &in, &inLeft, &out, &outLeft);
        // outLeft counts bytes, so half of it is the number of unused units to cut off.
        text.resize(text.size() - outLeft / 2);
        benchmark::DoNotOptimize(text);
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
}
BENCHMARK(BM_CodecUtf8Decode_Iconv);

void BM_CodecUtf8Encode_Ze(benchmark::State& state)
{
    const ZeString text = ZeString::FromUTF8(Input());
    for (auto _ : state)
    {
        ZeMemoryBlock bytes = StringToUTF8(text, false);
        benchmark::DoNotOptimize(bytes.GetData());
    }
    // Counts the UTF-8 size, not the UTF-16 size read, so the encoding rates compare directly with
    // the decoding ones.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Input().size()));
}
BENCHMARK(BM_CodecUtf8Encode_Ze);

void BM_CodecUtf8Encode_Iconv(benchmark::State& state)
{
    iconv_t cd = iconv_open("UTF-8", "UTF-16LE");
    const std::u16string text = ZeString::FromUTF8(Input()).ToUTF16();
    for (auto _ : state)
    {
        // Three bytes per unit is the upper bound: a single unit needs at most three, a surrogate
        // pair four of its six.
        std::string bytes(text.size() * 3, '\0');
        char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text.data()));
        size_t inLeft = text.size() * 2;
        char* out = bytes.data();
        size_t outLeft = bytes.size();
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        iconv(cd, &in, &inLeft, &out, &outLeft);
        bytes.resize(bytes.size() - outLeft);
        benchmark::DoNotOptimize(bytes);
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Input().size()));
}
BENCHMARK(BM_CodecUtf8Encode_Iconv);
} // namespace
