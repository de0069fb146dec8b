// Benchmarks of text layout with the glyph cache: glyphs per second for laying out a 10 KB text
// and handing out its rendered glyphs, with a cold cache (a new face, every glyph rendered by
// FreeType) and a warm one (every glyph from the cache); beside FreeType itself rendering each
// distinct glyph of the text once on a new face of the same font and size, in the same run.
#include "graphics/ZeAlphaMask.h"
#include "graphics/fonts/ZeFont.h"
#include "graphics/fonts/ZeTextLayout.h"
#include "io/ZeMemoryStream.h"
#include "platform/ZeSystemFonts.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace
{
// DejaVu Sans (Book) as fontconfig lists it, read once.
const std::string& FontBytes()
{
    static const std::string bytes = []
    {
        for (const ZeInstalledFontFile& file : ZeSystemFonts::ListInstalledFontFiles())
            if (file.family == "DejaVu Sans" && file.style == "Book")
            {
                std::ifstream in(file.path, std::ios::binary);
                return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        return std::string();
    }();
    return bytes;
}

// About 10 KB of prose: Latin words with some accented, Greek and Cyrillic ones (the last two
// come from the glyph map rather than the table).
const ZeString& Text()
{
    static const ZeString text = []
    {
        const char16_t* words[] = {u"The",
                                   u"quick",
                                   u"brown",
                                   u"fox",
                                   u"jumps",
                                   u"over",
                                   u"lazy",
                                   u"dog",
                                   u"caf\u00e9",
                                   u"na\u00efve",
                                   u"\u03b1\u03b2\u03b3",
                                   u"\u0436\u0443\u043a",
                                   u"layout",
                                   u"glyph",
                                   u"cache",
                                   u"warm"};
        ZeString result;
        uint32_t state = 12345;
        while (result.Length() < 10 * 1024)
        {
            state = state * 1103515245u + 12345u;
            result.Append(ZeString::FromUTF16(words[(state >> 16) % std::size(words)]));
            result.AppendChar((state >> 8) % 13 == 0 ? u'\n' : u' ');
        }
        return result;
    }();
    return text;
}

struct Library
{
    Library() { ZeFont::InitializeLibrary(); }
};

void LoadFont(ZeFont& font)
{
    static Library library;
    ZeMemoryStream stream;
    stream.Write(FontBytes().data(), static_cast<int64_t>(FontBytes().size()));
    stream.Seek(0, ZeSeekOrigin::Begin);
    font.LoadFaceFromStream(stream, false, false, 16, 0);
}

// Lays the text out in a 600-pixel column and hands out every item with its rendered glyph (the
// coverage is touched so that the image must exist); returns the items handed out.
int64_t LayOutAndRasterise(ZeFont& font, uint64_t& checksum)
{
    ZeFontTextSource source(Text(), &font);
    ZeTextLayout layout;
    layout.Begin(ZeRect{0, 0, 599, 2147483646}, &source, 0);
    ZeTextLayoutItem item;
    int64_t glyphs = 0;
    while (layout.NextItem(item))
    {
        if (item.image != nullptr)
            checksum += static_cast<uint64_t>(item.glyphX + item.glyphY) + item.image->GetValue(0, 0);
        ++glyphs;
    }
    return glyphs;
}

void BM_TextLayout_ColdGlyphCache(benchmark::State& state)
{
    if (FontBytes().empty())
    {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    uint64_t checksum = 0;
    int64_t glyphs = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        ZeFont font;
        LoadFont(font);
        state.ResumeTiming();
        glyphs += LayOutAndRasterise(font, checksum);
        state.PauseTiming();
        font.Clear();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(checksum);
    state.counters["glyphs/s"] = benchmark::Counter(static_cast<double>(glyphs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TextLayout_ColdGlyphCache)->Unit(benchmark::kMillisecond);

// The peer of the cold cache: FreeType loading and rendering (auto-hinted, 8-bit coverage) each
// distinct character of the text once, on a new 16-pixel face of the same font.
void BM_FreeType_RenderDistinctGlyphs(benchmark::State& state)
{
    if (FontBytes().empty())
    {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    const ZeString& text = Text();
    std::set<char32_t> distinct;
    for (int32_t i = 0; i < text.Length(); ++i)
        distinct.insert(text[i]);
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    uint64_t checksum = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        FT_Face face = nullptr;
        FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(FontBytes().data()),
                           static_cast<FT_Long>(FontBytes().size()), 0, &face);
        FT_Set_Char_Size(face, 0, 16 * 64, 0, 0);
        state.ResumeTiming();
        for (char32_t c : distinct)
            if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT) == 0 &&
                face->glyph->bitmap.buffer != nullptr)
                checksum += face->glyph->bitmap.buffer[0];
        state.PauseTiming();
        FT_Done_Face(face);
        state.ResumeTiming();
    }
    FT_Done_FreeType(library);
    benchmark::DoNotOptimize(checksum);
}
BENCHMARK(BM_FreeType_RenderDistinctGlyphs)->Unit(benchmark::kMillisecond);

void BM_TextLayout_WarmGlyphCache(benchmark::State& state)
{
    if (FontBytes().empty())
    {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    ZeFont font;
    LoadFont(font);
    uint64_t checksum = 0;
    LayOutAndRasterise(font, checksum);
    const int32_t rendered = font.GetFace()->GetRenderCount();
    int64_t glyphs = 0;
    for (auto _ : state)
        glyphs += LayOutAndRasterise(font, checksum);
    if (font.GetFace()->GetRenderCount() != rendered)
        state.SkipWithError("a warm pass rendered new glyphs");
    benchmark::DoNotOptimize(checksum);
    state.counters["glyphs/s"] = benchmark::Counter(static_cast<double>(glyphs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TextLayout_WarmGlyphCache)->Unit(benchmark::kMillisecond);

// Measuring only (no glyph images touched): the width of the whole text, warm cache.
void BM_TextWidth_Warm(benchmark::State& state)
{
    if (FontBytes().empty())
    {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    ZeFont font;
    LoadFont(font);
    font.GetTextWidth(Text());
    for (auto _ : state)
        benchmark::DoNotOptimize(font.GetTextWidth(Text()));
    state.counters["glyphs/s"] =
        benchmark::Counter(static_cast<double>(Text().Length()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TextWidth_Warm)->Unit(benchmark::kMicrosecond);
} // namespace
