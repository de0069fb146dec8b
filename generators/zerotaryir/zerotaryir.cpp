// zerotaryir: synthesises the built-in rotary-speaker impulse-response package.
//
//   zerotaryir <stage folder> <package.zerf>
//
// Writes 64 mono 24-bit 44.1 kHz WAVE files, one per cabinet response id, and a definition that
// lists them as "resourceRotaryIR" items; then packs them into a resource library. Each response is
// a short cabinet-like decay: a few body resonances whose frequencies and damping follow the
// material, over seeded noise shaped by a one-pole low-pass and an exponential decay. The "A" and
// "B" variants (the two horns) share their material and differ in their seeds. Everything is
// deterministic, so the package is the same on every build.
#include "core/ZeException.h"
#include "core/text/ZeString.h"
#include "io/resources/ZeResourceLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
const char* const kIds[] = {
    "RotaryIRAmbWood1",  "RotaryIRAmbWood2",  "RotaryIRAmbWood3",  "RotaryIRAmbWood4",  "RotaryIRBamboo1",
    "RotaryIRBamboo1A",  "RotaryIRBamboo1B",  "RotaryIRBamboo2",   "RotaryIRBamboo2A",  "RotaryIRBamboo2B",
    "RotaryIRGlass1",    "RotaryIRGlass1A",   "RotaryIRGlass1B",   "RotaryIRGlass2",    "RotaryIRGlass2A",
    "RotaryIRGlass2B",   "RotaryIRLeather1",  "RotaryIRLeather1A", "RotaryIRLeather1B", "RotaryIRPaper1",
    "RotaryIRPaper1A",   "RotaryIRPaper1B",   "RotaryIRPaper2",    "RotaryIRPaper2A",   "RotaryIRPaper2B",
    "RotaryIRPlastic1",  "RotaryIRPlastic1A", "RotaryIRPlastic1B", "RotaryIRPlastic2",  "RotaryIRPlastic2A",
    "RotaryIRPlastic2B", "RotaryIRSteel1",    "RotaryIRSteel1A",   "RotaryIRSteel1B",   "RotaryIRSteel2",
    "RotaryIRSteel2A",   "RotaryIRSteel2B",   "RotaryIRTextile1",  "RotaryIRTextile1A", "RotaryIRTextile1B",
    "RotaryIRTextile2",  "RotaryIRTextile2A", "RotaryIRTextile2B", "RotaryIRWood1",     "RotaryIRWood1A",
    "RotaryIRWood1B",    "RotaryIRWood2",     "RotaryIRWood2A",    "RotaryIRWood2B",    "RotaryIRWood3",
    "RotaryIRWood3A",    "RotaryIRWood3B",    "RotaryIRWood4",     "RotaryIRWood4A",    "RotaryIRWood4B",
    "RotaryIRWood5",     "RotaryIRWood5A",    "RotaryIRWood5B",    "RotaryIRWood6",     "RotaryIRWood6A",
    "RotaryIRWood6B",    "RotaryIRWood7",     "RotaryIRWood7A",    "RotaryIRWood7B",
};
constexpr int32_t kCount = 64;
static_assert(sizeof(kIds) / sizeof(kIds[0]) == kCount);
constexpr int32_t kRate = 44100;
constexpr int32_t kShortest = 2504;
constexpr int32_t kLongest = 8672;

/// A material's body: its lowest resonance, the spread of the others, their damping time in
/// seconds and the brightness of the noise (one-pole coefficient, higher is darker).
struct Material
{
    const char* name;
    double lowest;
    double spread;
    double ringing;
    double darkness;
};

constexpr Material kMaterials[] = {
    {"AmbWood", 140.0, 2.3, 0.030, 0.55}, {"Bamboo", 260.0, 2.0, 0.024, 0.45}, {"Glass", 520.0, 2.9, 0.060, 0.15},
    {"Leather", 110.0, 1.7, 0.012, 0.80}, {"Paper", 300.0, 1.9, 0.010, 0.70},  {"Plastic", 380.0, 2.2, 0.020, 0.35},
    {"Steel", 620.0, 3.1, 0.080, 0.10},   {"Textile", 90.0, 1.6, 0.008, 0.85}, {"Wood", 170.0, 2.1, 0.026, 0.50},
};

const Material& MaterialOf(const std::string& id)
{
    const Material* best = &kMaterials[0];
    size_t bestLength = 0;
    for (const Material& m : kMaterials)
    {
        const std::string name = std::string("RotaryIR") + m.name;
        if (id.compare(0, name.size(), name) == 0 && name.size() > bestLength)
        {
            best = &m;
            bestLength = name.size();
        }
    }
    return *best;
}

/// The framework's 48-bit linear congruential generator, as a value in -1 .. 1.
struct Random
{
    uint64_t state;
    double Next()
    {
        state = (state * 25214903917ull + 11ull) & ((uint64_t(1) << 48) - 1);
        return static_cast<double>(state >> 16) / 2147483648.0 - 1.0;
    }
};

std::vector<double> Synthesise(const std::string& id, int32_t index, int32_t length)
{
    const Material& m = MaterialOf(id);
    Random random{0x5DEECE66Dull ^ (uint64_t(index + 1) * 0x9E3779B97F4A7C15ull)};
    std::vector<double> out(static_cast<size_t>(length), 0.0);
    const double seconds = static_cast<double>(length) / kRate;
    // The decay reaches -60 dB at the end of the response.
    const double decay = std::log(1000.0) / seconds;
    const int32_t onset = 3 + static_cast<int32_t>((random.Next() + 1.0) * 12.0);
    double lowPass = 0.0;
    for (int32_t i = onset; i < length; ++i)
    {
        const double t = static_cast<double>(i - onset) / kRate;
        lowPass = m.darkness * lowPass + (1.0 - m.darkness) * random.Next();
        out[i] = 0.6 * lowPass * std::exp(-decay * t);
    }
    const int32_t modes = 4 + index % 3;
    double f = m.lowest * (1.0 + 0.1 * random.Next());
    for (int32_t k = 0; k < modes && f < 0.45 * kRate; ++k)
    {
        const double amplitude = 0.5 / (1.0 + k) * (1.0 + 0.3 * random.Next());
        const double phase = M_PI * random.Next();
        const double ringing = m.ringing / (1.0 + 0.5 * k);
        for (int32_t i = onset; i < length; ++i)
        {
            const double t = static_cast<double>(i - onset) / kRate;
            out[i] += amplitude * std::sin(2.0 * M_PI * f * t + phase) * std::exp(-t / ringing - decay * t);
        }
        f *= m.spread * (1.0 + 0.15 * random.Next());
    }
    out[onset] += 1.0; // the direct sound
    double peak = 0.0;
    for (double v : out)
        peak = std::max(peak, std::fabs(v));
    for (double& v : out)
        v *= 0.9 / peak;
    return out;
}

void Put16(std::string& s, uint32_t v)
{
    s.push_back(static_cast<char>(v & 255));
    s.push_back(static_cast<char>((v >> 8) & 255));
}

void Put32(std::string& s, uint32_t v)
{
    Put16(s, v & 0xffff);
    Put16(s, v >> 16);
}

std::string Wave(const std::vector<double>& samples)
{
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 3);
    std::string s = "RIFF";
    Put32(s, 36 + dataBytes);
    s += "WAVEfmt ";
    Put32(s, 16);
    Put16(s, 1); // PCM
    Put16(s, 1); // mono
    Put32(s, kRate);
    Put32(s, kRate * 3);
    Put16(s, 3);
    Put16(s, 24);
    s += "data";
    Put32(s, dataBytes);
    for (double v : samples)
    {
        const auto q = static_cast<int32_t>(std::lround(std::clamp(v, -1.0, 1.0) * 8388607.0));
        const auto u = static_cast<uint32_t>(q);
        s.push_back(static_cast<char>(u & 255));
        s.push_back(static_cast<char>((u >> 8) & 255));
        s.push_back(static_cast<char>((u >> 16) & 255));
    }
    return s;
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: zerotaryir <stage folder> <package.zerf>\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::string definition = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources>\n  <resources>\n";
    for (int32_t i = 0; i < kCount; ++i)
    {
        const int32_t length = kShortest + static_cast<int32_t>(std::lround(static_cast<double>(kLongest - kShortest) *
                                                                            ((i * 37) % kCount) / (kCount - 1)));
        const std::string file = std::string(kIds[i]) + ".wav";
        if (!WriteFile(folder + "/" + file, Wave(Synthesise(kIds[i], i, length))))
        {
            std::fprintf(stderr, "zerotaryir: cannot write %s/%s\n", folder.c_str(), file.c_str());
            return 1;
        }
        definition += "    <resourceRotaryIR id=\"" + std::string(kIds[i]) + "\" filename=\"" + file + "\"/>\n";
    }
    definition += "  </resources>\n</resources>\n";
    const std::string definitionPath = folder + "/RotaryIR.xml";
    if (!WriteFile(definitionPath, definition))
    {
        std::fprintf(stderr, "zerotaryir: cannot write %s\n", definitionPath.c_str());
        return 1;
    }
    try
    {
        ZeResourceLibrary::BuildToFile(ZeString::FromUTF8(definitionPath.c_str()), ZeString::FromUTF8(argv[2]));
    }
    catch (const ZeException& e)
    {
        std::fprintf(stderr, "zerotaryir: %s\n", e.GetMessage().ToUTF8().c_str());
        return 1;
    }
    return 0;
}
