// Tests of the stored bytes of the WAVE, RF64 and ZAF writers, of kept chunks, of loading by type and
// at a rate, and of the readers' answers to damaged files.
#include "audio/buffer/ZeSampleBuffer.h"
#include "audio/files/ZeWaveChunkList.h"
#include "audio/files/ZeWaveStreamWriter.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "tests/audio/ZeAudioTestSupport.h"
#include "tests/io/ZeIoTestSupport.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>

namespace
{
using AudioFileLayoutBytes = std::vector<uint8_t>;

// The bytes are copied out, so the result stays valid after the stream is written again or goes
// out of scope.
AudioFileLayoutBytes StreamBytes(ZeMemoryStream& stream)
{
    return AudioFileLayoutBytes(stream.GetData(), stream.GetData() + stream.GetSize());
}

// Reads four bytes with the lowest first, whatever the byte order of the machine. The top byte is
// widened to uint32_t before its shift because a byte promotes to int, and 0x80 or more shifted by
// 24 would run into the sign bit. The vector is indexed unchecked, so at + 3 must lie inside it.
uint32_t LE32(const AudioFileLayoutBytes& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

uint64_t LE64(const AudioFileLayoutBytes& b, size_t at)
{
    // The high word is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // Eight bytes from the offset must exist.
    return LE32(b, at) | (uint64_t(LE32(b, at + 4)) << 32);
}

std::string Id(const AudioFileLayoutBytes& b, size_t at)
{
    // The length is given as 4 because a chunk id has no zero byte after it in the file.
    return std::string(reinterpret_cast<const char*>(b.data() + at), 4);
}

void AudioFileLayoutPut32(AudioFileLayoutBytes& b, uint32_t v)
{
    // The lowest byte goes first: 16 becomes 10 00 00 00 in hex, the order that LE32 reads back.
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void AudioFileLayoutPutId(AudioFileLayoutBytes& b, const char* id)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(id[i]));
}

/// A WAVE file of 16-bit mono samples with the chunks given before and after the data chunk.
AudioFileLayoutBytes MakeWave(const AudioFileLayoutBytes& before, int32_t dataLength,
                              const AudioFileLayoutBytes& samples, const AudioFileLayoutBytes& after)
{
    AudioFileLayoutBytes b;
    AudioFileLayoutPutId(b, "RIFF");
    // The RIFF length stays 0 and is not patched later. Tests below load such files successfully,
    // so the reader has to find its chunks without relying on this field.
    AudioFileLayoutPut32(b, 0);
    AudioFileLayoutPutId(b, "WAVE");
    AudioFileLayoutPutId(b, "fmt ");
    AudioFileLayoutPut32(b, 16);
    // PCM tag 1, one channel, 44100 Hz (0xAC44), 88200 bytes per second (0x15888), 2 bytes per
    // frame, 16 bits. This body begins at byte 20 of the file, so the damage tests reach the tag
    // at 20 and the channel count at 22.
    const uint8_t fmt[16] = {1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0};
    b.insert(b.end(), fmt, fmt + 16);
    b.insert(b.end(), before.begin(), before.end());
    AudioFileLayoutPutId(b, "data");
    // The claimed length is independent of the sample bytes that follow, which lets a test claim
    // more data than it supplies. No pad byte is added either; a caller with an odd number of
    // bytes gets exactly those.
    AudioFileLayoutPut32(b, static_cast<uint32_t>(dataLength));
    b.insert(b.end(), samples.begin(), samples.end());
    b.insert(b.end(), after.begin(), after.end());
    return b;
}

void LoadFromBytes(ZeSampleBuffer& b, const ZeTestFolder& folder, const std::string& name,
                   const AudioFileLayoutBytes& bytes)
{
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before LoadFile opens it.
    std::ofstream(folder.Path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    b.LoadFile(folder.ZePath(name));
}
} // namespace

TEST(ZeAudioFileLayoutTest, WaveHeaderAndPadding)
{
    struct Case
    {
        int32_t channels;
        int32_t bits;
        bool isFloat;
        // One frame is written, so this is channels * bits / 8: two channels of 24 bits give 6.
        uint32_t dataLength;
        uint16_t tag;
        uint32_t padBytes; // after an odd data chunk, counted in the RIFF length only
    };
    // 24-bit data is not padded inside its chunk: other programs would read the pad as frames.
    const Case cases[] = {
        {1, 24, false, 3, 1, 1}, {2, 24, false, 6, 1, 0}, {2, 16, false, 4, 1, 0},
        {1, 32, true, 4, 3, 0},  {1, 64, false, 8, 1, 0}, {1, 8, false, 1, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.channels) + " x " + std::to_string(c.bits));
        ZeSampleBuffer b;
        // The fractional rate checks the conversion to the header's whole-number field, which must
        // hold 44100.
        b.SetFormat(c.channels, 44100.4, 1, false);
        for (int32_t ch = 0; ch < c.channels; ++ch)
            b.GetChannel(ch)[0] = 1.0f;
        b.SetBits(c.bits);
        b.SetFloat(c.isFloat);
        ZeMemoryStream stream;
        b.WriteWAVE(stream, ZeString());
        const AudioFileLayoutBytes bytes = StreamBytes(stream);
        // Float data is not PCM: an 18-byte format chunk (its extension empty) and a "fact" chunk
        // with the frame count come before the data, as other writers put them.
        const uint32_t data = c.tag == 3 ? 50u : 36u;
        // The data chunk starts at 36 = 12 (RIFF header) + 8 + 16 (format chunk), or for float at
        // 50 = 12 + 8 + 18 + 12 (fact chunk). One mono 24-bit frame thus gives 36 + 8 + 3 + 1 = 48
        // bytes.
        ASSERT_EQ(bytes.size(), data + 8 + c.dataLength + c.padBytes);
        EXPECT_EQ(Id(bytes, 0), "RIFF");
        // The RIFF length leaves out its own id and length field, 8 bytes, but includes the pad:
        // 40 for the 48-byte file.
        EXPECT_EQ(LE32(bytes, 4), data + c.dataLength + c.padBytes);
        if (c.padBytes)
        {
            EXPECT_EQ(bytes.back(), 0);
        }
        EXPECT_EQ(LE32(bytes, 16), c.tag == 3 ? 18u : 16u);
        EXPECT_EQ(bytes[20] | (bytes[21] << 8), c.tag);
        EXPECT_EQ(LE32(bytes, 24), 44100u);
        if (c.tag == 3)
        {
            // The two bytes after the 16 common format bytes give the size of the extension, which
            // is zero here. They move the next chunk from 36 to 38.
            EXPECT_EQ(bytes[36] | (bytes[37] << 8), 0);
            EXPECT_EQ(Id(bytes, 38), "fact");
            EXPECT_EQ(LE32(bytes, 42), 4u);
            EXPECT_EQ(LE32(bytes, 46), 1u);
        }
        EXPECT_EQ(Id(bytes, data), "data");
        // The pad must stay out of this length: mono 24-bit data says 3 although 4 bytes follow.
        EXPECT_EQ(LE32(bytes, data + 4), c.dataLength);
        if (c.bits == 32 && !c.isFloat)
        {
            EXPECT_EQ(LE32(bytes, 44), 2147483647u);
        }
    }
    // A text goes into a "ZPRO" chunk with its zero byte and a pad byte for odd lengths.
    ZeSampleBuffer b = MakeBuffer({{0.0f}});
    b.SetBits(16);
    ZeMemoryStream stream;
    b.WriteWAVE(stream, ZeString("ab"));
    const AudioFileLayoutBytes bytes = StreamBytes(stream);
    EXPECT_EQ(Id(bytes, 36), "ZPRO");
    // Two letters and the zero byte make 3. The pad is not counted here but does move the next
    // chunk: 36 + 8 + 3 + 1 = 48.
    EXPECT_EQ(LE32(bytes, 40), 3u);
    EXPECT_EQ(Id(bytes, 48), "data");
    EXPECT_EQ(LE32(bytes, 4), bytes.size() - 8);
}

TEST(ZeAudioFileLayoutTest, KeptChunksSurviveLoadAndSave)
{
    ZeTestFolder folder;
    AudioFileLayoutBytes list;
    AudioFileLayoutPutId(list, "LIST");
    // The length is odd on purpose: three letters are claimed, and the zero after them is the pad
    // byte that a walk over the chunks has to step over.
    AudioFileLayoutPut32(list, 3);
    list.insert(list.end(), {'a', 'b', 'c', 0});
    AudioFileLayoutBytes inst;
    AudioFileLayoutPutId(inst, "inst");
    AudioFileLayoutPut32(inst, 8);
    inst.insert(inst.end(), {60, 0, 0, 0, 127, 1, 127, 0});
    AudioFileLayoutBytes big;
    AudioFileLayoutPutId(big, "junk");
    // Two bytes over 1 MB (1048576 + 2), so the length is just past the limit and still even,
    // needing no pad.
    AudioFileLayoutPut32(big, 1048578);
    big.resize(big.size() + 1048578, 0);
    AudioFileLayoutBytes tail;
    AudioFileLayoutPutId(tail, "cue ");
    AudioFileLayoutPut32(tail, 4);
    AudioFileLayoutPut32(tail, 7);
    const AudioFileLayoutBytes samples = {0xFF, 0x7F, 0x00, 0x80};

    ZeSampleBuffer b;
    // One extra chunk stands before the data and one after it, so the reader has to collect on
    // both sides of the samples.
    LoadFromBytes(b, folder, "chunks.wav", MakeWave(list, 4, samples, inst));
    ASSERT_EQ(b.GetLength(), 2);
    ASSERT_NE(b.GetChunkList(), nullptr);
    // Only the two extra chunks count; the format and data chunks are not in the list.
    ASSERT_EQ(b.GetChunkList()->GetChunks().size(), 2u);
    EXPECT_EQ(LE32(b.GetChunkList()->GetChunks()[0], 4), 4u) << "odd length kept rounded up";
    EXPECT_TRUE(b.GetChunkList()->hasInstrument);
    // The first body byte of the "inst" chunk, after its 8 bytes of id and length.
    EXPECT_EQ(b.GetChunkList()->instrument[0], 60);

    b.SaveWAVE(folder.ZePath("saved.wav"), ZeString());
    std::ifstream in(folder.Path("saved.wav"), std::ios::binary);
    const AudioFileLayoutBytes saved((std::istreambuf_iterator<char>(in)), {});
    // 44 bytes of header, 4 of samples, 12 for the LIST chunk with its pad and 16 for the inst
    // chunk make 76.
    ASSERT_EQ(saved.size(), 44u + 4 + 12 + 16);
    // LIST came before the data in the source but is written after it, at 44 + 4. The order among
    // the kept chunks is preserved, so inst follows at 48 + 12 = 60.
    EXPECT_EQ(Id(saved, 48), "LIST");
    EXPECT_EQ(Id(saved, 60), "inst");
    EXPECT_EQ(LE32(saved, 4), saved.size() - 8);

    // A chunk over 1 MB ends the walk; the samples still load.
    LoadFromBytes(b, folder, "big.wav",
                  MakeWave(list, 4, samples,
                           [&]
                           {
                               AudioFileLayoutBytes after = big;
                               after.insert(after.end(), tail.begin(), tail.end());
                               return after;
                           }()));
    EXPECT_EQ(b.GetLength(), 2);
    // Only LIST remains: the oversized chunk is dropped and the "cue " chunk behind it is not
    // reached. The same buffer held two chunks before, so a count of one also shows that a load
    // replaces the old list instead of adding to it.
    EXPECT_EQ(b.GetChunkList()->GetChunks().size(), 1u);
    // Stray bytes after the last chunk end the walk, keeping what came before.
    LoadFromBytes(b, folder, "stray.wav", MakeWave(list, 4, samples, AudioFileLayoutBytes{1, 2}));
    EXPECT_EQ(b.GetLength(), 2);
    EXPECT_EQ(b.GetChunkList()->GetChunks().size(), 1u);
}

TEST(ZeAudioFileLayoutTest, DamagedFilesGiveTheirOwnMessages)
{
    ZeTestFolder folder;
    const AudioFileLayoutBytes samples = {1, 0, 2, 0};
    AudioFileLayoutBytes wrongTag = MakeWave({}, 4, samples, {});
    // Low byte of the format tag at offset 20, turning PCM (1) into 2.
    wrongTag[20] = 2;
    AudioFileLayoutBytes noChannels = MakeWave({}, 4, samples, {});
    // Low byte of the channel count at 22; the high byte is already 0.
    noChannels[22] = 0;
    AudioFileLayoutBytes riffNotWave = MakeWave({}, 4, samples, {});
    // The form type at offset 8 follows the id and the length. The RIFF id stays right, so this
    // check is reached rather than the one for the id.
    std::memcpy(riffNotWave.data() + 8, "AVI ", 4);
    AudioFileLayoutBytes aiffAsWave;
    AudioFileLayoutPutId(aiffAsWave, "FORM");
    AudioFileLayoutPut32(aiffAsWave, 4);
    AudioFileLayoutPutId(aiffAsWave, "WAVE");
    // Shorter than the 60-byte ZAF header, though the id at its start is right.
    AudioFileLayoutBytes zafShort(40, 0);
    std::memcpy(zafShort.data(), "ZAF1", 4);
    // Exactly one header and no samples. The sample rate at 36 is set, while the frame count at 44
    // stays zero.
    AudioFileLayoutBytes zafNoFrames(60, 0);
    std::memcpy(zafNoFrames.data(), "ZAF1", 4);
    zafNoFrames[36] = 0x44;
    zafNoFrames[40] = 1;
    AudioFileLayoutBytes zafCut = zafNoFrames;
    // The frame count becomes 0x7FFFFFFF, 2147483647 frames, with only 8 bytes of samples behind
    // the header. The header passes its checks this time, so the failure comes from loading the
    // samples.
    zafCut[44] = 0xFF;
    zafCut[45] = 0xFF;
    zafCut[46] = 0xFF;
    zafCut[47] = 0x7F;
    zafCut.resize(zafCut.size() + 8);
    AudioFileLayoutBytes headerOnly = MakeWave({}, 4, samples, {});
    // Cuts right after the format chunk (12 + 24 bytes), so the format is valid but no data chunk
    // follows.
    headerOnly.resize(36);
    // One frame of full scale under a peak that is not a finite number: every sample would read as
    // NaN or infinity.
    const auto zafWithPeak = [&](uint32_t peakBits)
    {
        // Works on a copy, so the shared header keeps its zero frame count for the other cases.
        AudioFileLayoutBytes bytes = zafNoFrames;
        // With one frame and its sample present, the peak is what is left for the reader to
        // refuse.
        bytes[44] = 1;
        for (int32_t i = 0; i < 4; ++i)
            bytes[48 + i] = static_cast<uint8_t>(peakBits >> (8 * i));
        const AudioFileLayoutBytes sample = {0xFF, 0xFF, 0xFF, 0x7F};
        bytes.insert(bytes.end(), sample.begin(), sample.end());
        return bytes;
    };
    struct Case
    {
        const char* name;
        const char* file;
        AudioFileLayoutBytes bytes;
        // Left empty for the unknown format, whose text contains the path of the temporary folder
        // and can only be put together in the loop.
        std::string message;
        int32_t code;
    };
    const Case cases[] = {
        {"empty WAVE", "a.wav", {}, "Invalid file contents. No WAVe header found.", 256},
        {"not RIFF",
         "b.wav",
         {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'},
         "Invalid file contents. The stream is not a RIFF standard file.",
         256},
        {"not WAVE", "c.wav", riffNotWave, "Invalid file contents. Note a WAVe file.", 256},
        {"format tag", "d.wav", wrongTag, "Invalid file contents. Invalid WAVe file format tag contents.", 256},
        {"no channels", "e.wav", noChannels, "Invalid file contents. Invalid WAVe file format tag contents.", 256},
        {"no data chunk", "g.wav", headerOnly, "Invalid file contents. No data chunk found.", 256},
        {"AIFF named WAVE form", "h.aiff", aiffAsWave,
         "Invalid file contents. The stream is not an AIFF standard file.", 256},
        {"AIFF cut", "i.aif", AudioFileLayoutBytes{'F', 'O', 'R', 'M'}, "Could not read the required data from stream.",
         256},
        {"ZAF short", "j.zaf", zafShort, "Invalid file contents. No ZAF header found.", 256},
        {"ZAF no frames", "k.zaf", zafNoFrames, "Invalid file contents. Invalid ZAF header.", 256},
        {"ZAF claims more than the file", "l.zaf", zafCut, "Invalid file contents. Could not load samples.", 256},
        {"ZAF peak NaN", "l2.zaf", zafWithPeak(0x7FC00000u), "Invalid file contents. Invalid ZAF header.", 256},
        {"ZAF peak infinite", "l3.zaf", zafWithPeak(0x7F800000u), "Invalid file contents. Invalid ZAF header.", 256},
        {"FLAC garbage", "m.flac", AudioFileLayoutBytes(100, 7), "Could not load FLAC file.", 0},
        {"MP3 garbage", "n.mp3", AudioFileLayoutBytes(100, 0), "Empty or incompatible mp3 file.", 0},
        {"unknown", "o.dat", AudioFileLayoutBytes(100, 0), "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh buffer per case keeps anything left from one failed load out of the next.
        ZeSampleBuffer b;
        const std::string expected =
            c.message.empty() ? "Unknown audio format " + folder.Path(c.file) + "." : c.message;
        ExpectZeFailure([&] { LoadFromBytes(b, folder, c.file, c.bytes); }, expected, c.code);
    }
    // A data chunk that claims far more than the file holds loads the frames that are there, and
    // an empty one (a file of no samples, which the writer makes too) loads empty.
    ZeSampleBuffer b;
    // No samples at all is a valid file, unlike a file without a data chunk, which is refused
    // above.
    LoadFromBytes(b, folder, "f.wav", MakeWave({}, 0, {}, {}));
    EXPECT_EQ(b.GetLength(), 0);
    // The claim of 0x7FFFFFF0 bytes would be 1073741816 frames; four bytes, two frames, are there.
    LoadFromBytes(b, folder, "claims.wav", MakeWave({}, 0x7FFFFFF0, samples, {}));
    EXPECT_EQ(b.GetLength(), 2);
    // The capacity shows that memory is reserved for the frames present and not for the claimed
    // length.
    EXPECT_EQ(b.GetCapacity(), 2);
    // Eight bytes are claimed and five given: two whole frames and half of a third, which is
    // dropped.
    LoadFromBytes(b, folder, "cut.wav", MakeWave({}, 8, AudioFileLayoutBytes{1, 0, 2, 0, 3}, {}));
    EXPECT_EQ(b.GetLength(), 2);
}

TEST(ZeAudioFileLayoutTest, AFailedSaveLeavesTheOldFile)
{
    ZeTestFolder folder;
    ZeSampleBuffer good = MakeBuffer({{0.5f, -0.5f}});
    good.SetBits(16);
    good.SaveWAVE(folder.ZePath("keep.wav"), ZeString());
    const auto before = std::filesystem::file_size(folder.Path("keep.wav"));
    ZeSampleBuffer bad = MakeBuffer({{0.1f}});
    // No writer takes 12 bits, so the save fails although the buffer has a sample.
    bad.SetBits(12);
    ExpectZeFailure([&] { bad.SaveWAVE(folder.ZePath("keep.wav"), ZeString()); },
                    "Conversion target is not a supported audio file format.", 0);
    // A buffer without a format or samples fails for another reason and through the ZAF writer,
    // aimed at the same existing file.
    ZeSampleBuffer none;
    ExpectZeFailure([&] { none.SaveZAF(folder.ZePath("keep.wav")); }, "The stream contains no data.", 0);
    // Equal size shows that the file was not truncated; the load below shows that it can still be
    // read.
    EXPECT_EQ(std::filesystem::file_size(folder.Path("keep.wav")), before);
    ZeSampleBuffer back;
    back.LoadFile(folder.ZePath("keep.wav"));
    EXPECT_EQ(back.GetLength(), 2);
    // The folder holds nothing else, so a failed save must not leave a partial or temporary file
    // behind either.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"keep.wav"});
}

TEST(ZeAudioFileLayoutTest, StreamWriterRiffAndRF64Headers)
{
    ZeMemoryStream stream;
    ZeWaveStreamWriter writer;
    writer.Close(); // nothing attached: nothing happens
    writer.Open(stream, 2, 48000, 32, true);
    ZeSampleBuffer block = MakeSignal(2, 1000, 48000, 3);
    writer.Write(block);
    writer.Close();
    AudioFileLayoutBytes bytes = StreamBytes(stream);
    // Float samples: an 18-byte format chunk and a "fact" chunk make the header 98 bytes.
    ASSERT_EQ(bytes.size(), 98u + 8000);
    EXPECT_EQ(Id(bytes, 0), "RIFF");
    EXPECT_EQ(LE32(bytes, 4), 8090u);
    EXPECT_EQ(Id(bytes, 12), "JUNK");
    // The chunk reserves 32 zero bytes. The large form puts its "ds64" chunk in the same place, so
    // the samples need not move when the total turns out to be large.
    EXPECT_EQ(std::count(bytes.begin() + 20, bytes.begin() + 52, 0), 32);
    EXPECT_EQ(LE32(bytes, 56), 18u);
    EXPECT_EQ(bytes[60], 3);
    EXPECT_EQ(bytes[76] | (bytes[77] << 8), 0);
    EXPECT_EQ(Id(bytes, 78), "fact");
    EXPECT_EQ(LE32(bytes, 82), 4u);
    EXPECT_EQ(LE32(bytes, 86), 1000u);
    EXPECT_EQ(Id(bytes, 90), "data");
    EXPECT_EQ(LE32(bytes, 94), 8000u);

    // PCM samples keep the 84-byte header with a plain format chunk.
    ZeMemoryStream pcm;
    // The writer is opened again after Close, so its frame count must start from zero: 1000 frames
    // of 4 bytes give 4000, with nothing carried over from the first stream.
    writer.Open(pcm, 2, 48000, 16, false);
    writer.Write(block);
    writer.Close();
    const AudioFileLayoutBytes pcmBytes = StreamBytes(pcm);
    ASSERT_EQ(pcmBytes.size(), 84u + 4000);
    EXPECT_EQ(LE32(pcmBytes, 56), 16u);
    EXPECT_EQ(Id(pcmBytes, 76), "data");
    EXPECT_EQ(LE32(pcmBytes, 80), 4000u);

    // Our WAVE reader takes the RIFF form and keeps its "JUNK" chunk.
    stream.Seek(0, ZeSeekOrigin::Begin);
    ZeSampleBuffer back;
    back.ReadWAVE(stream);
    // Exact equality holds because 32-bit float storage needs no rounding. Looking at the second
    // channel also checks that the channels are interleaved in the right order.
    EXPECT_EQ(Samples(back, 1), Samples(block, 1));

    // Sizes from 1 GiB on make the header RF64 in the same 98 bytes.
    for (int64_t frames : {int64_t{134217727} * 8 + 7, int64_t{134217728}})
    {
        ZeMemoryStream header;
        ZeWaveStreamWriter big;
        big.Open(header, 2, 48000, 32, true);
        // Raises the frame count without writing samples, so sizes of gigabytes can be tested with
        // a stream that holds only the header.
        big.AddFramesWritten(frames);
        big.Close();
        const AudioFileLayoutBytes h = StreamBytes(header);
        ASSERT_EQ(h.size(), 98u);
        const int64_t data = frames * 8;
        SCOPED_TRACE(data);
        if (data < 1073741824)
        {
            EXPECT_EQ(Id(h, 0), "RIFF");
            continue;
        }
        EXPECT_EQ(Id(h, 0), "RF64");
        // In RF64 a 32-bit size of 0xFFFFFFFF means that the real value stands in the ds64 chunk;
        // the data chunk's length below follows the same rule.
        EXPECT_EQ(LE32(h, 4), 0xFFFFFFFFu);
        EXPECT_EQ(Id(h, 12), "ds64");
        // The 98 header bytes less the first 8 give the 90 added to the data size.
        EXPECT_EQ(LE64(h, 20), uint64_t(data + 90));
        // 1073741823 frames of 8 bytes are 8589934584 bytes, 0x1FFFFFFF8, which no longer fits 32
        // bits; both halves of the field count.
        EXPECT_EQ(LE64(h, 28), uint64_t(data));
        // Samples are counted over both channels, hence twice the frames.
        EXPECT_EQ(LE64(h, 36), uint64_t(frames * 2));
        EXPECT_EQ(LE32(h, 94), 0xFFFFFFFFu);
        ZeMemoryStream copy;
        copy.Write(h.data(), 98);
        copy.Seek(0, ZeSeekOrigin::Begin);
        // The reader takes RF64 too; the sizes claim more than the stream holds, which has none.
        back.ReadWAVE(copy);
        // On the first pass the buffer still held the 1000 frames read above, so zero also shows
        // that the earlier samples are gone.
        EXPECT_EQ(back.GetLength(), 0);
    }
}

TEST(ZeAudioFileLayoutTest, ZafOfSamplesThatAreNoNumbersStaysReadable)
{
    // A NaN stores as silence and an infinity as full scale of the finite peak, so the file
    // reads back instead of carrying a peak that no reader takes.
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // The largest finite value over both channels is 0.5. Infinities stand in each channel with
    // opposite signs, to check that the sign survives the clamp to that peak.
    ZeSampleBuffer b = MakeBuffer({{0.5f, kNaN, -kInf, 0.25f}, {kInf, 0.125f, 0.0f, -0.5f}}, 44100);
    ZeMemoryStream stream;
    b.WriteZAF(stream);
    stream.Seek(0, ZeSeekOrigin::Begin);
    ZeSampleBuffer back;
    back.ReadZAF(stream);
    // An infinity must not enter the search for the peak, or the finite samples could not be
    // scaled by it.
    EXPECT_EQ(back.GetPeak(), 0.5f);
    const std::vector<std::vector<float>> expected = {{0.5f, 0.0f, -0.5f, 0.25f}, {0.5f, 0.125f, 0.0f, -0.5f}};
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(back.GetChannel(c)[i], expected[c][i], 1e-7) << c << " " << i;
}

TEST(ZeAudioFileLayoutTest, ZafRoundTripAndAudioStream)
{
    ZeSampleBuffer b = MakeBuffer({{0.5f, -0.25f, 0.125f}, {0.0f, 0.5f, -0.5f}}, 22050);
    ZeMemoryStream stream;
    b.WriteZAF(stream);
    const AudioFileLayoutBytes bytes = StreamBytes(stream);
    // A 60-byte header, then 2 channels of 3 samples at 4 bytes each.
    ASSERT_EQ(bytes.size(), 60u + 24);
    EXPECT_EQ(Id(bytes, 0), "ZAF1");
    // The string is built up to the first zero byte, so this also checks that the text is
    // terminated.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 4)), "KorvantaProduction Audio File");
    EXPECT_EQ(LE32(bytes, 36), 22050u);
    // Samples are stored relative to the peak: 0.5 under a peak of 0.5 is full scale, 2147483647.
    // Reading multiplies by the peak again.
    EXPECT_EQ(LE32(bytes, 60), 2147483647u);
    stream.Seek(0, ZeSeekOrigin::Begin);
    ZeSampleBuffer back;
    back.ReadAudioStream(stream);
    EXPECT_EQ(back.GetPeak(), 0.5f);
    EXPECT_EQ(back.GetBits(), 32);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back.GetChannel(c)[i], b.GetChannel(c)[i], 1e-7);

    // Silence has a peak of zero, and scaling by it must not turn the samples into NaN.
    ZeSampleBuffer silent = MakeBuffer({{0, 0}});
    ZeMemoryStream quiet;
    silent.WriteZAF(quiet);
    quiet.Seek(0, ZeSeekOrigin::Begin);
    back.ReadZAF(quiet);
    EXPECT_EQ(Samples(back, 0), (std::vector<float>{0, 0}));

    // A WAVE stream read as audio stream falls back from ZAF.
    ZeMemoryStream wave;
    b.SetBits(16);
    b.WriteWAVE(wave, ZeString());
    wave.Seek(0, ZeSeekOrigin::Begin);
    back.ReadAudioStream(wave);
    // The buffer last held one channel of two samples, so these counts can only come from the WAVE
    // stream.
    EXPECT_EQ(back.GetChannelCount(), 2);
    EXPECT_EQ(back.GetLength(), 3);
}

TEST(ZeAudioFileLayoutTest, LoadFileByTypeAndAtRate)
{
    ZeTestFolder folder;
    ZeSampleBuffer source = MakeSignal(1, 4800, 48000, 11);
    source.SetBits(16);
    source.SaveWAVE(folder.ZePath("a.wav"), ZeString());
    std::filesystem::copy_file(folder.Path("a.wav"), folder.Path("Song.WAV"));
    std::filesystem::copy_file(folder.Path("a.wav"), folder.Path("take.dat"));
    std::filesystem::copy_file(folder.Path("a.wav"), folder.Path("noext"));
    // The same WAVE bytes under an upper-case extension, an unknown one and none: the match
    // ignores case, and a name that tells nothing leaves the choice to the contents.
    for (const char* name : {"Song.WAV", "take.dat", "noext"})
    {
        SCOPED_TRACE(name);
        ZeSampleBuffer b;
        b.LoadFile(folder.ZePath(name));
        EXPECT_EQ(b.GetLength(), 4800);
    }
    source.SaveFLAC(folder.ZePath("f.flac"));
    std::filesystem::copy_file(folder.Path("f.flac"), folder.Path("f.wav"));
    ZeSampleBuffer b;
    // A known extension decides alone: FLAC contents under .wav go to the WAVE reader and fail.
    // Under .bin, below, the same bytes are recognised and load.
    ExpectZeFailure([&] { b.LoadFile(folder.ZePath("f.wav")); },
                    "Invalid file contents. The stream is not a RIFF standard file.", 256);
    std::filesystem::copy_file(folder.Path("f.flac"), folder.Path("f.bin"));
    b.LoadFile(folder.ZePath("f.bin"));
    EXPECT_EQ(b.GetLength(), 4800);

    // The switch belongs to the class, not to one buffer, so it governs the loads at a rate below.
    ZeSampleBuffer::SetStoreResampledFiles(true);
    ZeSampleBuffer at;
    at.LoadFileAtRate(folder.ZePath("a.wav"), 44100, true);
    // 4800 frames at 48000 Hz last 0.1 s, which is 4410 frames at 44100 Hz.
    EXPECT_EQ(at.GetLength(), 4410);
    EXPECT_EQ(at.GetSampleRate(), 44100);
    // The cache lies beside the source as a dot, the full file name and the rate in whole kHz:
    // 44100 gives 44.
    ASSERT_TRUE(std::filesystem::exists(folder.Path(".a.wav44")));
    // The next load reads the cache: mark its samples (keeping its chunks, which name the source it
    // was made from) so that they are recognisable.
    ZeSampleBuffer marked;
    marked.LoadWAVE(folder.ZePath(".a.wav44"));
    std::fill(marked.GetChannel(0), marked.GetChannel(0) + marked.GetLength(), 0.25f);
    marked.SaveWAVE(folder.ZePath(".a.wav44"), ZeString());
    ZeSampleBuffer cached;
    cached.LoadFileAtRate(folder.ZePath("a.wav"), 44100, true);
    EXPECT_EQ(cached.GetLength(), 4410);
    // A fresh resampling of the signal would not give the constant 0.25. The tolerance leaves room
    // for rounding to 16 bits, whose step is about 0.00003.
    EXPECT_NEAR(cached.GetChannel(0)[7], 0.25f, 1e-4f);

    ZeSampleBuffer::SetStoreResampledFiles(false);
    ZeSampleBuffer noStore;
    noStore.LoadFileAtRate(folder.ZePath("a.wav"), 22050, false);
    EXPECT_EQ(noStore.GetLength(), 2205);
    EXPECT_FALSE(std::filesystem::exists(folder.Path(".a.wav22")));
    // Switched on again because the setting outlives this test. Only EXPECT checks stand between
    // the two calls, so a failed check still gets here.
    ZeSampleBuffer::SetStoreResampledFiles(true);
}

TEST(ZeAudioFileLayoutTest, AiffByteOrdersAndRates)
{
    ZeTestFolder folder;
    // The same two 16-bit samples as big-endian AIFF and as "sowt" AIFC with a named compression.
    auto make = [](bool sowt, int32_t offset)
    {
        AudioFileLayoutBytes b;
        AudioFileLayoutPutId(b, "FORM");
        AudioFileLayoutPut32(b, 0);
        AudioFileLayoutPutId(b, sowt ? "AIFC" : "AIFF");
        AudioFileLayoutPutId(b, "COMM");
        // The common 18 bytes, plus 4 for the compression type and 2 for its name, stored as a
        // length byte and one letter.
        const uint8_t length = sowt ? 24 : 18;
        // One channel, two frames, 16 bits, then the rate as an 80-bit extended float: exponent
        // 0x400E less 16383 is 15, which makes the leading mantissa bits 0xAC44 the whole number
        // 44100.
        b.insert(b.end(), {0, 0, 0, length, 0, 1, 0, 0, 0, 2, 0, 16, 0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0});
        if (sowt)
            b.insert(b.end(), {'s', 'o', 'w', 't', 1, 'x'});
        AudioFileLayoutPutId(b, "SSND");
        // Two 4-byte fields, the skipped bytes and 4 bytes of samples: an offset of 8 gives 20.
        const uint8_t ssnd = static_cast<uint8_t>(8 + offset + 4);
        b.insert(b.end(), {0, 0, 0, ssnd, 0, 0, 0, static_cast<uint8_t>(offset), 0, 0, 0, 0});
        // Filler that the reader has to skip; taken as samples, 0xEEEE would be -4370 and fail the
        // checks below.
        b.insert(b.end(), static_cast<size_t>(offset), 0xEE);
        // Both branches hold 32767 and -16384; only the order of the bytes within a sample
        // differs.
        if (sowt)
            b.insert(b.end(), {0xFF, 0x7F, 0x00, 0xC0});
        else
            b.insert(b.end(), {0x7F, 0xFF, 0xC0, 0x00});
        return b;
    };
    for (auto [sowt, offset] : {std::pair{false, 0}, std::pair{true, 0}, std::pair{false, 8}})
    {
        SCOPED_TRACE(std::to_string(sowt) + " offset " + std::to_string(offset));
        ZeSampleBuffer b;
        LoadFromBytes(b, folder, "x.aiff", make(sowt, offset));
        EXPECT_EQ(b.GetSampleRate(), 44100);
        ASSERT_EQ(b.GetLength(), 2);
        EXPECT_NEAR(b.GetChannel(0)[0], 1.0f, 1e-6);
        // Division is by 32767, not 32768, so full scale reads as exactly 1.0 and -16384 as
        // slightly below -0.5.
        EXPECT_NEAR(b.GetChannel(0)[1], -16384 / 32767.0f, 1e-6);
    }
}
