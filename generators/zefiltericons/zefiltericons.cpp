// zefiltericons: draws the filter-type icons at build time.
//
//   zefiltericons <folder> <sheet.png>   one TGA per icon key ("eq" + key), and an enlarged contact sheet
//
// Each icon is the magnitude response of a typical section of its type over 20 Hz to 20 kHz on a log
// axis: a light curve over a faint fill, on transparency, so that it reads on dark and light rows.
// The all-pass, flat in magnitude, shows its phase instead (0 at the 0 dB line, falling by a full
// turn); the slopes are shelves too broad to level off inside the band.
#include "core/ZeException.h"
#include "core/text/ZeString.h"
#include "dsp/filters/ZeBiquad.h"
#include "graphics/ZeBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
constexpr int32_t kWidth = 32;
constexpr int32_t kHeight = 20;
constexpr int32_t kSamples = 4; // per axis, per pixel
constexpr double kTopDb = 12.0;
constexpr double kBottomDb = -27.0;

struct Icon
{
    const char* key;
    int32_t type;
    double gainDb;
    double frequency;
    double q;
    bool phase = false; ///< draw the phase response instead of the magnitude
};

constexpr Icon kIcons[] = {
    {"peak", 0, 9.0, 1000.0, 1.0},          {"lowshelf", 2, 9.0, 250.0, 0.7071}, {"highshelf", 3, 9.0, 4000.0, 0.7071},
    {"lowpass", 4, 0.0, 1500.0, 0.7071},    {"highpass", 5, 0.0, 700.0, 0.7071}, {"bandpass", 8, 0.0, 1000.0, 0.8},
    {"notch", 9, 0.0, 1000.0, 0.8},         {"lowslope", 2, 9.0, 400.0, 0.2},    {"highslope", 3, 9.0, 1200.0, 0.2},
    {"allpass", 10, 0.0, 500.0, 0.5, true},
};

// The curve's height in pixels (0 at the top) at horizontal position x in pixels.
double CurveY(const ZeBiquad& section, bool phase, double x)
{
    const double frequency = 20.0 * std::pow(1000.0, std::clamp(x / kWidth, 0.0, 1.0));
    double db = 0.0;
    if (phase)
    {
        // The phase falls from 0 to minus a full turn: drawn from the 0 dB line down to the bottom.
        constexpr double kPi = 3.14159265358979323846;
        double re = 0.0, im = 0.0;
        section.GetResponse(2.0 * kPi * frequency / 48000.0, re, im);
        double turn = std::atan2(im, re) / (2.0 * kPi); // -0.5 .. 0.5
        if (turn > 0.0 || (turn == 0.0 && frequency > 1000.0))
            turn -= 1.0;
        db = turn * (0.0 - kBottomDb);
    }
    else
        db = 20.0 * std::log10(std::max(section.GetMagnitude(frequency), 1e-6));
    const double t = (kTopDb - std::clamp(db, kBottomDb - 6.0, kTopDb + 6.0)) / (kTopDb - kBottomDb);
    return 1.5 + t * (kHeight - 3.0);
}

void Draw(const Icon& icon, ZeBitmap& image)
{
    ZeBiquad section;
    section.Setup(icon.type, icon.gainDb, icon.frequency, 48000.0, icon.q);
    image.SetSize(kWidth, kHeight);
    const double halfWidth = 0.8; // of the stroke, in pixels
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
        {
            double stroke = 0, fill = 0;
            for (int32_t sy = 0; sy < kSamples; ++sy)
                for (int32_t sx = 0; sx < kSamples; ++sx)
                {
                    const double px = x + (sx + 0.5) / kSamples;
                    const double py = y + (sy + 0.5) / kSamples;
                    const double cy = CurveY(section, icon.phase, px);
                    const double slope =
                        (CurveY(section, icon.phase, px + 0.25) - CurveY(section, icon.phase, px - 0.25)) / 0.5;
                    const double distance = std::fabs(py - cy) / std::sqrt(1.0 + slope * slope);
                    if (distance <= halfWidth)
                        stroke += 1;
                    else if (py > cy)
                        fill += 1;
                }
            const double n = kSamples * kSamples;
            const double alpha = std::min(1.0, stroke / n + 0.3 * fill / n);
            const uint32_t a = static_cast<uint32_t>(std::lround(alpha * 255.0));
            image.GetPixels()[y * kWidth + x] = (a << 24) | 0x00E8E8E8u;
        }
}

// Pastes src enlarged by zoom onto an opaque grey sheet.
void Paste(ZeBitmap& sheet, const ZeBitmap& src, int32_t left, int32_t top, int32_t zoom)
{
    for (int32_t y = 0; y < src.GetHeight() * zoom; ++y)
        for (int32_t x = 0; x < src.GetWidth() * zoom; ++x)
        {
            const uint32_t p = src.GetPixels()[(y / zoom) * src.GetWidth() + x / zoom];
            const uint32_t a = p >> 24;
            const uint32_t base = 0x40;
            const uint32_t v = (((p & 0xFF) * a) + base * (255 - a)) / 255;
            sheet.GetPixels()[(top + y) * sheet.GetWidth() + left + x] = 0xFF000000u | v * 0x010101u;
        }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: zefiltericons <folder> <sheet.png>\n");
        return 2;
    }
    try
    {
        const std::string folder = argv[1];
        constexpr int32_t kZoom = 4;
        constexpr int32_t kCount = static_cast<int32_t>(sizeof(kIcons) / sizeof(kIcons[0]));
        ZeBitmap sheet;
        sheet.SetSize(kCount * (kWidth * kZoom + 8) + 8, kHeight * kZoom + 16);
        sheet.Fill(ZeColor::FromRGBA(0x40, 0x40, 0x40, 255));
        for (int32_t i = 0; i < kCount; ++i)
        {
            ZeBitmap image;
            Draw(kIcons[i], image);
            image.SaveTGAFile(ZeString::FromUTF8(folder + "/eq" + kIcons[i].key + ".tga"));
            Paste(sheet, image, 8 + i * (kWidth * kZoom + 8), 8, kZoom);
        }
        sheet.SavePNGFile(ZeString::FromUTF8(argv[2]));
    }
    catch (const ZeException& e)
    {
        std::fprintf(stderr, "zefiltericons: %s\n", e.GetMessage().ToUTF8().c_str());
        return 1;
    }
    return 0;
}
