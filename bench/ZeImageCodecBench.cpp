// PNG and JPEG decoding and encoding of a 1920 x 1080 image: the framework's codecs against libpng and libjpeg called
// directly.
#include "graphics/ZeBitmap.h"
#include "io/ZeMemoryStream.h"

#include <benchmark/benchmark.h>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <jpeglib.h>
#include <png.h>
#include <vector>

// Ratios: compare each ZeBitmap_* time with its Direct_* partner of the same codec and direction
// (the direct forms do the same work: PNG level 9 RGBA with BGR order, JPEG quality 80 from RGB
// rows the test copies out of the bitmap, decoding into one buffer of B, G, R, A pixels).

namespace
{

// Times PNG and JPEG decoding and encoding through ZeBitmap beside direct libpng and libjpeg calls
// on the same picture. SourceImage makes the picture once, and PNGFile and JPEGFile each encode it
// once through ZeBitmap, so both decoders of a format read identical bytes. The benchmark
// functions fetch this shared data before their timed loops, which keeps its making out of the
// figures. Decoders reuse their output buffers across iterations, while encoders start each
// iteration with a new one.
constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

// A photo-like image: smooth gradients with some texture, half-transparent in one corner.
const ZeBitmap& SourceImage()
{
    static const ZeBitmap image = []
    {
        ZeBitmap bitmap(kWidth, kHeight);
        // The fixed seed gives the same grain in every run, so file sizes and timings stay
        // comparable. The unsigned type makes the multiplication below wrap modulo 2^32, as the
        // generator needs.
        uint32_t noise = 12345;
        for (int32_t y = 0; y < kHeight; ++y)
        {
            for (int32_t x = 0; x < kWidth; ++x)
            {
                noise = noise * 1103515245u + 12345u;
                // Takes bits 16 to 19, a grain of 0 to 15, because the low bits of such a
                // generator repeat after very short periods.
                const auto grain = static_cast<int32_t>((noise >> 16) & 15);
                // The mask wraps instead of saturating: at x = 1919 the gradient is 254, and a
                // grain of 15 makes 269, which is stored as 13.
                const auto b = static_cast<uint8_t>((x * 255 / kWidth + grain) & 255);
                const auto g = static_cast<uint8_t>((y * 255 / kHeight + grain) & 255);
                const auto r = static_cast<uint8_t>(((x + y) / 12 + grain) & 255);
                const auto a = static_cast<uint8_t>(x < 200 && y < 200 ? 128 : 255);
                bitmap.GetRow(y)[x] = ZeColor{b, g, r, a}.ToUInt32();
            }
        }
        return bitmap;
    }();
    return image;
}

// Copies the stream's contents into a vector, because the callers' streams are locals that end
// before the bytes are used.
std::vector<uint8_t> Bytes(ZeMemoryStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}

const std::vector<uint8_t>& PNGFile()
{
    static const std::vector<uint8_t> bytes = []
    {
        ZeBitmap copy = SourceImage();
        ZeMemoryStream stream;
        copy.SavePNG(stream);
        return Bytes(stream);
    }();
    return bytes;
}

const std::vector<uint8_t>& JPEGFile()
{
    static const std::vector<uint8_t> bytes = []
    {
        ZeBitmap copy = SourceImage();
        ZeMemoryStream stream;
        // 0.8 is the ZeBitmap form of the quality that DirectJPEGEncode passes to libjpeg as 80.
        // Change both together or the encoders no longer do equal work.
        copy.SaveJPEG(stream, 0.8);
        return Bytes(stream);
    }();
    return bytes;
}

// ---- libpng directly ----------------------------------------------------------------------------

struct PngReadState
{
    // Borrowed from the caller's file vector, which has to stay alive and unchanged until the
    // decode ends.
    const uint8_t* data;
    size_t size;
    // Offset of the next unread byte. PngReadMemory moves it forward and keeps it at or below
    // size.
    size_t position;
};

// libpng calls this for each piece of input and expects exactly length bytes, since there is no
// way to return a short count.
void PngReadMemory(png_structp png, png_bytep out, size_t length)
{
    auto* state = static_cast<PngReadState*>(png_get_io_ptr(png));
    // png_error does not return: it jumps to the setjmp point in DirectPNGDecode, so the copy
    // below is not reached. With size 100 and position 96, a request for 4 bytes succeeds and one
    // for 8 fails.
    if (state->position + length > state->size)
        png_error(png, "read error");
    std::copy_n(state->data + state->position, length, out);
    state->position += length;
}

void PngWriteMemory(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// An empty function rather than a null pointer: given null, libpng falls back to its default
// flush, which would treat the output vector as a FILE.
void PngNoFlush(png_structp)
{
}

// The caller owns pixels and rows, so after the first decode of a given size the resize calls need
// no new allocation. Returns false when libpng raises an error after the setjmp.
bool DirectPNGDecode(const std::vector<uint8_t>& file, std::vector<uint8_t>& pixels, std::vector<png_bytep>& rows)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    PngReadState state{file.data(), file.size(), 0};
    // Returns 0 when first called and nonzero when png_error jumps back here. It has to come
    // before the reading calls, and png and info are not changed after it, so both are still valid
    // for the cleanup.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &state, PngReadMemory);
    png_read_info(png, info);
    png_set_bgr(png);
    // Applies the BGR request to info. The row size is read after this call so that it describes
    // the transformed output.
    png_read_update_info(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // For an 8-bit RGBA image 1920 pixels wide this is 7680 bytes, or 8,294,400 for all 1080 rows.
    const size_t rowBytes = png_get_rowbytes(png, info);
    pixels.resize(rowBytes * height);
    rows.resize(height);
    // Row pointers are set only after the resize, which may move the pixel storage.
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels.data() + rowBytes * y;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Appends to out without clearing it, so the caller passes an empty vector. The row pointers refer
// straight into the bitmap, which must outlive the call.
bool DirectPNGEncode(const ZeBitmap& bitmap, std::vector<uint8_t>& out, std::vector<png_bytep>& rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    rows.resize(static_cast<size_t>(bitmap.GetHeight()));
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(reinterpret_cast<const uint8_t*>(bitmap.GetRow(y)));
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, PngWriteMemory, PngNoFlush);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.GetWidth()), static_cast<png_uint_32>(bitmap.GetHeight()),
                 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The header declares RGBA while the bitmap's bytes lie as B, G, R, A. This makes libpng swap
    // red and blue in its own row buffer, leaving the bitmap untouched.
    png_set_bgr(png);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// ---- libjpeg directly ---------------------------------------------------------------------------

void DirectJPEGDecode(const std::vector<uint8_t>& file, std::vector<uint8_t>& pixels)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager must be in place before jpeg_create_decompress, which can itself report
    // errors. The standard one ends the process on a fatal error, so there is no failure result to
    // return.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    // Set after jpeg_read_header, which fills in default output settings, and before
    // jpeg_start_decompress, which fixes them. JPEG holds no alpha, so the fourth byte is filled
    // as opaque.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    pixels.resize(static_cast<size_t>(info.output_width) * info.output_height * 4);
    while (info.output_scanline < info.output_height)
    {
        // jpeg_read_scanlines advances output_scanline, so the target row is worked out afresh
        // each time: scanline 2 starts at byte 2 * 1920 * 4 = 15,360.
        JSAMPROW row = pixels.data() + static_cast<size_t>(info.output_scanline) * info.output_width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

std::vector<uint8_t> DirectJPEGEncode(const ZeBitmap& bitmap)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // With a null buffer and zero size, jpeg_mem_dest allocates the memory and enlarges it as
    // needed. Both variables hold the final result only after jpeg_finish_compress.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(bitmap.GetWidth());
    info.image_height = static_cast<JDIMENSION>(bitmap.GetHeight());
    // BGRA rows handed over as they lie in memory, as the library's own encoder does.
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRA;
    // Needs in_color_space set beforehand, and resets the quality tables, so jpeg_set_quality has
    // to follow it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 80, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        auto* pointer =
            reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(bitmap.GetRow(static_cast<int32_t>(info.next_scanline))));
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    // jpeg_destroy_compress does not release the output buffer. It came from malloc, so it is
    // freed here once its bytes are copied.
    std::free(buffer);
    return bytes;
}

// ---- Benchmarks ---------------------------------------------------------------------------------

void ZeBitmap_PNGDecode(benchmark::State& state)
{
    const std::vector<uint8_t>& file = PNGFile();
    ZeBitmap bitmap;
    for (auto _ : state)
    {
        bitmap.LoadPNGFromMemory(file.data(), static_cast<int64_t>(file.size()));
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
}

void Direct_PNGDecode(benchmark::State& state)
{
    const std::vector<uint8_t>& file = PNGFile();
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    for (auto _ : state)
    {
        DirectPNGDecode(file, pixels, rows);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void ZeBitmap_PNGEncode(benchmark::State& state)
{
    ZeBitmap bitmap = SourceImage();
    for (auto _ : state)
    {
        // A new stream per iteration puts the growth of the output in the timing, as the new
        // vector does in Direct_PNGEncode.
        ZeMemoryStream stream;
        bitmap.SavePNG(stream);
        benchmark::DoNotOptimize(stream.GetData());
    }
}

void Direct_PNGEncode(benchmark::State& state)
{
    const ZeBitmap& bitmap = SourceImage();
    std::vector<png_bytep> rows;
    for (auto _ : state)
    {
        std::vector<uint8_t> out;
        DirectPNGEncode(bitmap, out, rows);
        benchmark::DoNotOptimize(out.data());
    }
}

void ZeBitmap_JPEGDecode(benchmark::State& state)
{
    const std::vector<uint8_t>& file = JPEGFile();
    ZeBitmap bitmap;
    for (auto _ : state)
    {
        ZeMemoryStream stream;
        // Attaching a new stream each time means no decode depends on the read position the
        // previous one left.
        stream.AttachBuffer(const_cast<uint8_t*>(file.data()), static_cast<int64_t>(file.size()));
        bitmap.LoadJPEG(stream);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
}

void Direct_JPEGDecode(benchmark::State& state)
{
    const std::vector<uint8_t>& file = JPEGFile();
    std::vector<uint8_t> pixels;
    for (auto _ : state)
    {
        DirectJPEGDecode(file, pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void ZeBitmap_JPEGEncode(benchmark::State& state)
{
    ZeBitmap bitmap = SourceImage();
    for (auto _ : state)
    {
        ZeMemoryStream stream;
        bitmap.SaveJPEG(stream, 0.8);
        benchmark::DoNotOptimize(stream.GetData());
    }
}

void Direct_JPEGEncode(benchmark::State& state)
{
    const ZeBitmap& bitmap = SourceImage();
    for (auto _ : state)
    {
        std::vector<uint8_t> bytes = DirectJPEGEncode(bitmap);
        benchmark::DoNotOptimize(bytes.data());
    }
}

} // namespace

// Real time makes wall-clock time the measure, so work done on other threads would count as well
// as that of the calling thread.
BENCHMARK(ZeBitmap_PNGDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Direct_PNGDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ZeBitmap_PNGEncode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Direct_PNGEncode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ZeBitmap_JPEGDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Direct_JPEGDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ZeBitmap_JPEGEncode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Direct_JPEGEncode)->Unit(benchmark::kMillisecond)->UseRealTime();
