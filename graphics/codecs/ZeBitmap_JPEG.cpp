// ZeBitmap's JPEG codec: libjpeg source and destination managers over streams, decoding, encoding, embedded JPEGs.
#include "graphics/ZeBitmap.h"

#include "core/ZeException.h"
#include "core/streams/ZeStream.h"
#include "core/text/format/ZeFormatter.h"
#include "graphics/codecs/ZeImageFiles_Internal.h"
#include "io/ZeMemoryStream.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <exception>
#include <new>
#include <vector>
// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

namespace
{

// How libjpeg failures reach the framework. libjpeg's fatal-error hook long-jumps back to the
// jump point of the codec function that called into the library, after formatting the library's
// message. The stream hooks catch the stream's exception, keep it and jump the same way. The
// functions holding a jump point keep only trivially destructible locals, so the long jump skips
// no destructor and no C++ exception crosses a libjpeg frame; the caller throws afterwards.
constexpr int32_t kBufferSize = 4096;

struct JpegErrors
{
    jpeg_error_mgr pub{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
    bool hasMessage = false;
    std::exception_ptr streamError;
};

JpegErrors& ErrorsOf(j_common_ptr info) noexcept
{
    return *reinterpret_cast<JpegErrors*>(info->err);
}

[[noreturn]] void JpegFatal(j_common_ptr info)
{
    JpegErrors& errors = ErrorsOf(info);
    (*info->err->format_message)(info, errors.message);
    errors.hasMessage = true;
    std::longjmp(errors.jump, 1);
}

// Warnings (a premature end, corrupt data that libjpeg recovers from) are not reported.
void JpegOutputMessage(j_common_ptr)
{
}

void InstallErrors(JpegErrors& errors) noexcept
{
    jpeg_std_error(&errors.pub);
    errors.pub.error_exit = JpegFatal;
    errors.pub.output_message = JpegOutputMessage;
}

// Throws what the failed libjpeg call left: the stream's own exception, else libjpeg's message.
[[noreturn]] void ThrowJpegFailure(const JpegErrors& errors)
{
    if (errors.streamError)
        std::rethrow_exception(errors.streamError);
    const ZeString message = errors.hasMessage ? ZeString::FromLatin1(errors.message) : ZeString("unknown error");
    throw ZeException("", ZeFormatter(ZeString("Error loading JPEG file - {0}")).AddString(message));
}

// ---- Source manager ---------------------------------------------------------------------------

struct JpegSource
{
    jpeg_source_mgr pub;
    ZeStream* stream;
    JOCTET* buffer;
    boolean startOfFile;
};

void SourceInit(j_decompress_ptr info)
{
    reinterpret_cast<JpegSource*>(info->src)->startOfFile = TRUE;
}

boolean SourceFill(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<JpegSource*>(info->src);
    int64_t got = 0;
    bool failed = false;
    try
    {
        got = source->stream->Read(source->buffer, kBufferSize);
    }
    catch (...)
    {
        ErrorsOf(reinterpret_cast<j_common_ptr>(info)).streamError = std::current_exception();
        failed = true;
    }
    if (failed)
        std::longjmp(ErrorsOf(reinterpret_cast<j_common_ptr>(info)).jump, 1);
    if (got <= 0)
    {
        if (source->startOfFile)
            ERREXIT(info, JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        // A fake end-of-image marker lets libjpeg finish what it has.
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        got = 2;
    }
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = static_cast<size_t>(got);
    source->startOfFile = FALSE;
    return TRUE;
}

void SourceSkip(j_decompress_ptr info, long count)
{
    auto* source = reinterpret_cast<JpegSource*>(info->src);
    if (count <= 0)
        return;
    while (count > static_cast<long>(source->pub.bytes_in_buffer))
    {
        count -= static_cast<long>(source->pub.bytes_in_buffer);
        SourceFill(info);
    }
    source->pub.next_input_byte += count;
    source->pub.bytes_in_buffer -= static_cast<size_t>(count);
}

void SourceTerm(j_decompress_ptr)
{
}

// ---- Destination manager ----------------------------------------------------------------------

struct JpegDestination
{
    jpeg_destination_mgr pub;
    ZeStream* stream;
    JOCTET* buffer;
};

// Runs a stream call; a stream failure is kept and libjpeg is left by the long jump.
template <class Call> void StreamCall(j_compress_ptr info, Call call)
{
    bool failed = false;
    try
    {
        call();
    }
    catch (...)
    {
        ErrorsOf(reinterpret_cast<j_common_ptr>(info)).streamError = std::current_exception();
        failed = true;
    }
    if (failed)
        std::longjmp(ErrorsOf(reinterpret_cast<j_common_ptr>(info)).jump, 1);
}

void DestinationInit(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<JpegDestination*>(info->dest);
    destination->buffer =
        static_cast<JOCTET*>((*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, kBufferSize));
    destination->pub.next_output_byte = destination->buffer;
    destination->pub.free_in_buffer = kBufferSize;
}

boolean DestinationEmpty(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<JpegDestination*>(info->dest);
    StreamCall(info, [destination] { destination->stream->Write(destination->buffer, kBufferSize); });
    destination->pub.next_output_byte = destination->buffer;
    destination->pub.free_in_buffer = kBufferSize;
    return TRUE;
}

void DestinationTerm(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<JpegDestination*>(info->dest);
    const int64_t pending = kBufferSize - static_cast<int64_t>(destination->pub.free_in_buffer);
    StreamCall(info,
               [destination, pending]
               {
                   if (pending > 0)
                       destination->stream->Write(destination->buffer, pending);
                   destination->stream->Flush();
               });
}

// ---- Decoding ---------------------------------------------------------------------------------

// A decompressor that is destroyed on every exit; the structure starts zeroed, so destroying one
// whose creation failed is harmless.
struct Decoder
{
    JpegErrors errors;
    jpeg_decompress_struct info{};

    Decoder()
    {
        InstallErrors(errors);
        info.err = &errors.pub;
    }
    ~Decoder() { jpeg_destroy_decompress(&info); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
};

bool StartDecoding(Decoder& decoder, ZeStream& stream) noexcept
{
    j_decompress_ptr info = &decoder.info;
    if (setjmp(decoder.errors.jump))
        return false;
    jpeg_create_decompress(info);
    auto* source = static_cast<JpegSource*>(
        (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(JpegSource)));
    source->pub.init_source = SourceInit;
    source->pub.fill_input_buffer = SourceFill;
    source->pub.skip_input_data = SourceSkip;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = SourceTerm;
    source->pub.next_input_byte = nullptr;
    source->pub.bytes_in_buffer = 0;
    source->stream = &stream;
    source->buffer = static_cast<JOCTET*>(
        (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, kBufferSize));
    source->startOfFile = TRUE;
    info->src = &source->pub;
    jpeg_read_header(info, TRUE);
    return true;
}

// After StartDecoding: sets up the decompression, which allocates the decoder's buffers (for a
// progressive file, coefficients of the whole image).
bool StartDecompressing(Decoder& decoder) noexcept
{
    j_decompress_ptr info = &decoder.info;
    if (setjmp(decoder.errors.jump))
        return false;
    // Grey, YCbCr and RGB files are all delivered as B, G, R and an alpha of 255, straight into
    // the bitmap's rows; libjpeg refuses CMYK files with its own message.
    info->out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(info);
    return true;
}

bool ReadScanlines(Decoder& decoder, JSAMPROW* rows) noexcept
{
    j_decompress_ptr info = &decoder.info;
    if (setjmp(decoder.errors.jump))
        return false;
    while (info->output_scanline < info->output_height)
    {
        const JDIMENSION line = info->output_scanline;
        jpeg_read_scanlines(info, rows + line, info->output_height - line);
    }
    jpeg_finish_decompress(info);
    return true;
}

// ---- Encoding ---------------------------------------------------------------------------------

struct Encoder
{
    JpegErrors errors;
    jpeg_compress_struct info{};

    Encoder()
    {
        InstallErrors(errors);
        info.err = &errors.pub;
    }
    ~Encoder() { jpeg_destroy_compress(&info); }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
};

bool Encode(Encoder& encoder, ZeStream& stream, int32_t width, int32_t height, int32_t quality, JSAMPROW* rows) noexcept
{
    j_compress_ptr info = &encoder.info;
    if (setjmp(encoder.errors.jump))
        return false;
    jpeg_create_compress(info);
    auto* destination = static_cast<JpegDestination*>(
        (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(JpegDestination)));
    destination->pub.init_destination = DestinationInit;
    destination->pub.empty_output_buffer = DestinationEmpty;
    destination->pub.term_destination = DestinationTerm;
    destination->stream = &stream;
    destination->buffer = nullptr;
    info->dest = &destination->pub;
    info->image_width = static_cast<JDIMENSION>(width);
    info->image_height = static_cast<JDIMENSION>(height);
    // The bitmap's B, G, R, A rows go in as they are; libjpeg takes the colours and drops the
    // fourth byte, which gives the same file as three R, G, B samples per pixel.
    info->input_components = 4;
    info->in_color_space = JCS_EXT_BGRA;
    jpeg_set_defaults(info);
    jpeg_set_quality(info, quality, TRUE);
    jpeg_start_compress(info, TRUE);
    while (info->next_scanline < info->image_height)
    {
        const JDIMENSION line = info->next_scanline;
        jpeg_write_scanlines(info, rows + line, info->image_height - line);
    }
    jpeg_finish_compress(info);
    return true;
}

} // namespace

void ZeBitmap::LoadJPEG(ZeStream& stream)
try
{
    Decoder decoder;
    if (!StartDecoding(decoder, stream))
        ThrowJpegFailure(decoder.errors);
    // Every 8 x 8 block of the first component takes at least one bit of the data, whatever the
    // tables; a header that declares more blocks than the rest of the input can hold is refused
    // before the decoder or the bitmap allocate for it (a few bytes could ask for gigabytes).
    const int64_t pixels = static_cast<int64_t>(decoder.info.image_width) * decoder.info.image_height;
    if (ze::detail::InputCannotHold(stream, pixels * 4, pixels / 64 / 8))
        throw ZeException("", "Invalid file contents. The JPEG data is too short for the image's size.",
                          ZeErrorCode::InvalidContent);
    if (!StartDecompressing(decoder))
        ThrowJpegFailure(decoder.errors);
    const auto width = static_cast<int32_t>(decoder.info.output_width);
    const auto height = static_cast<int32_t>(decoder.info.output_height);
    SetSize(width, height);
    std::vector<JSAMPROW> rows(static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] = reinterpret_cast<JSAMPROW>(GetRow(y));
    SetModified();
    if (!ReadScanlines(decoder, rows.data()))
        ThrowJpegFailure(decoder.errors);
}
catch (const std::bad_alloc&)
{
    // A size that passed every check can still be more than the memory holds.
    ze::detail::ThrowImageTooLarge();
}

void ZeBitmap::LoadEmbeddedJPEG(ZeStream& stream)
{
    ZeMemoryStream memory;
    ZeStream::CopyAll(stream, memory);
    const uint8_t* bytes = memory.GetData();
    const int64_t size = memory.GetSize();
    int64_t offset = 0;
    while (offset < size - 4)
    {
        if (bytes[offset] == 0xFF && bytes[offset + 1] == 0xD8)
        {
            if (bytes[offset + 2] == 0xFF)
            {
                if (bytes[offset + 3] == 0xE1)
                {
                    memory.Seek(offset, ZeSeekOrigin::Begin);
                    LoadJPEG(memory);
                    return;
                }
                offset += 2;
            }
            else
            {
                offset += 3;
            }
        }
        else
        {
            ++offset;
        }
    }
    throw ZeException("", "The file doesn't contain any images.");
}

void ZeBitmap::SaveJPEG(ZeStream& stream, double quality)
{
    ConvertToTrueColor();
    // (int)(quality x 100); libjpeg itself keeps the result within 1..100.
    double scaled = quality * 100.0;
    if (!(scaled > 0.0))
        scaled = 0.0;
    if (scaled > 100.0)
        scaled = 100.0;
    const auto libjpegQuality = static_cast<int32_t>(scaled);
    std::vector<JSAMPROW> rows(static_cast<size_t>(std::max(GetHeight(), 0)));
    for (int32_t y = 0; y < GetHeight(); ++y)
        rows[static_cast<size_t>(y)] = reinterpret_cast<JSAMPROW>(GetRow(y));
    Encoder encoder;
    if (!Encode(encoder, stream, GetWidth(), GetHeight(), libjpegQuality, rows.data()))
        ThrowJpegFailure(encoder.errors);
}

void ZeBitmap::LoadJPEGFile(const ZeString& path)
{
    ze::detail::LoadImageFile(path, [this](ZeStream& file) { LoadJPEG(file); });
}

void ZeBitmap::LoadEmbeddedJPEGFile(const ZeString& path)
{
    ze::detail::LoadImageFile(path, [this](ZeStream& file) { LoadEmbeddedJPEG(file); });
}

void ZeBitmap::SaveJPEGFile(const ZeString& path, double quality)
{
    ze::detail::SaveImageFile(path, [this, quality](ZeStream& file) { SaveJPEG(file, quality); });
}
