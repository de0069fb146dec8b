// Benchmarks of the Blowfish stream, of modular exponentiation and of MD5 beside OpenSSL's libcrypto.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "core/numeric/ZeMultiPrecision.h"
#include "io/ZeCryptoStream.h"
#include "io/ZeHashStream.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <openssl/blowfish.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <random>
#include <vector>

namespace
{
// One constant sizes the buffers and also feeds SetBytesProcessed, so the reported rate stays true
// when the size is changed here.
constexpr int64_t kBytes = 1 << 20;

/// A sink that keeps nothing: only the cipher's cost is measured.
class NullStream final : public ZeStream
{
public:
    void Write(const void*, int64_t count) override { written += count; }
    int64_t written = 0;
};

// The fixed seed makes each call return the same bytes for a given n, so a benchmark and its
// OpenSSL peer work on identical input. One 32-bit draw is spent per byte and only its low 8 bits
// are kept.
std::vector<uint8_t> Data(size_t n)
{
    std::vector<uint8_t> data(n);
    std::mt19937 random(1137);
    for (uint8_t& b : data)
        b = static_cast<uint8_t>(random());
    return data;
}

void BM_ZeBlowfishStream_Encipher(benchmark::State& state)
{
    const auto data = Data(kBytes);
    NullStream sink;
    for (auto _ : state)
    {
        // The stream is built and keyed inside the timed loop, so key setup is part of the result.
        // The OpenSSL peer calls BF_set_key in its loop for the same reason.
        ZeBlowfishStream writer(&sink, 1);
        writer.SetKeyText(ZeString("benchmark key"));
        writer.Write(data.data(), kBytes);
        writer.Finish();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_ZeBlowfishStream_Encipher);

void BM_OpenSSL_BlowfishCBC_Encipher(benchmark::State& state)
{
    const auto data = Data(kBytes);
    std::vector<uint8_t> out(kBytes);
    // The text fills 13 bytes and the language zeroes the other 43. All 56 bytes, Blowfish's
    // 448-bit maximum, go to BF_set_key.
    uint8_t key[56] = "benchmark key";
    for (auto _ : state)
    {
        BF_KEY schedule;
        BF_set_key(&schedule, 56, key);
        // BF_cbc_encrypt writes the last cipher block back into iv, so it is set again in each
        // iteration to make every run start from the same state. kBytes is a multiple of the
        // 8-byte block, which means no partial block arises.
        uint8_t iv[8] = {};
        BF_cbc_encrypt(data.data(), out.data(), kBytes, &schedule, iv, BF_ENCRYPT);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_OpenSSL_BlowfishCBC_Encipher);

/// Random odd modulus with its top bit set, a base below it and a full-size exponent.
struct PowerOperands
{
    // bits must be a positive multiple of 32: 1024 gives 32 digits. Seeding with bits gives both
    // ModPower benchmarks the same operands at each size.
    explicit PowerOperands(int32_t bits)
        : n(bits / 32)
        , x(static_cast<size_t>(n))
        , e(static_cast<size_t>(n))
        , m(static_cast<size_t>(n))
    {
        std::mt19937 random(static_cast<uint32_t>(bits));
        for (int32_t i = 0; i < n; ++i)
        {
            x[static_cast<size_t>(i)] = random();
            e[static_cast<size_t>(i)] = random();
            m[static_cast<size_t>(i)] = random();
        }
        // Digit 0 is the least significant, so this makes the modulus odd.
        m[0] |= 1;
        m[static_cast<size_t>(n - 1)] |= 0x80000000u;
        // With the top bit set in m and clear in x, x < m holds without a comparison.
        x[static_cast<size_t>(n - 1)] &= 0x7FFFFFFFu;
    }
    // Must stay declared before the vectors: members are initialised in declaration order, and n
    // gives the vectors their size.
    int32_t n;
    std::vector<uint32_t> x, e, m;
};

void BM_ZeMultiPrecision_ModPower(benchmark::State& state)
{
    const PowerOperands ops(static_cast<int32_t>(state.range(0)));
    std::vector<uint32_t> y(static_cast<size_t>(ops.n));
    for (auto _ : state)
    {
        ZeMultiPrecision::ModPower(y.data(), ops.x.data(), ops.e.data(), ops.m.data(), ops.n);
        benchmark::DoNotOptimize(y.data());
    }
}
BENCHMARK(BM_ZeMultiPrecision_ModPower)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);

// Digits run from least to most significant, and memcpy keeps the host's byte order, so the bytes
// match BN_lebin2bn only on a little-endian host. For example, {1, 2} becomes 01 00 00 00 02 00 00
// 00, which is 2 * 2^32 + 1. The caller owns the result and must release it with BN_free.
BIGNUM* ToBignum(const std::vector<uint32_t>& digits)
{
    std::vector<uint8_t> bytes(digits.size() * 4);
    for (size_t i = 0; i < digits.size(); ++i)
        std::memcpy(&bytes[4 * i], &digits[i], 4);
    return BN_lebin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr);
}

void BM_OpenSSL_BN_mod_exp(benchmark::State& state)
{
    const PowerOperands ops(static_cast<int32_t>(state.range(0)));
    BIGNUM* x = ToBignum(ops.x);
    BIGNUM* e = ToBignum(ops.e);
    BIGNUM* m = ToBignum(ops.m);
    BIGNUM* y = BN_new();
    // The context and the result number are created once and reused, which keeps their creation
    // out of the timing and lets BN_mod_exp recycle its temporaries.
    BN_CTX* context = BN_CTX_new();
    for (auto _ : state)
        BN_mod_exp(y, x, e, m, context);
    BN_CTX_free(context);
    BN_free(y);
    BN_free(m);
    BN_free(e);
    BN_free(x);
}
BENCHMARK(BM_OpenSSL_BN_mod_exp)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);

// MD5 of 1 MiB, as the checksum files and the FLAC signatures hash their data.
void BM_ZeMD5Stream_Write(benchmark::State& state)
{
    const auto data = Data(kBytes);
    for (auto _ : state)
    {
        ZeMD5Stream md5;
        md5.Write(data.data(), kBytes);
        md5.Finish();
        // No digest is read here, so the object's address is passed on to keep the hashing from
        // being optimised away.
        benchmark::DoNotOptimize(&md5);
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_ZeMD5Stream_Write)->Unit(benchmark::kMicrosecond);

void BM_OpenSSL_MD5(benchmark::State& state)
{
    const auto data = Data(kBytes);
    unsigned char digest[EVP_MAX_MD_SIZE];
    for (auto _ : state)
    {
        unsigned int size = 0;
        // The one-shot call covers initialisation, update and finalisation, the counterpart of
        // constructing, writing and finishing the stream above.
        EVP_Digest(data.data(), kBytes, digest, &size, EVP_md5(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_OpenSSL_MD5)->Unit(benchmark::kMicrosecond);
} // namespace
