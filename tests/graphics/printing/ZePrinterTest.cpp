// Tests of printing a bitmap: the printed size and centring, the one-page PDF read back, and whole
// print runs with a test dialog and stand-ins of the CUPS client programs.
#include "graphics/printing/ZePrinter.h"

#include "core/ZeException.h"
#include "graphics/ZeBitmap.h"
#include "io/ZeMemoryStream.h"
#include "platform/ZePrintSpooler.h"
#include "tests/support/ZeFakePrintSpooler.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>
#include <vector>
#include <zlib.h>

namespace
{
// [SECTION] Reading a PDF back

/// The numbers that follow the key in the text (up to the next key or the end of the array).
std::vector<double> NumbersAfter(const std::string& pdf, const std::string& key, size_t count)
{
    std::vector<double> numbers;
    size_t at = pdf.find(key);
    if (at == std::string::npos)
        return numbers;
    at += key.size();
    while (numbers.size() < count)
    {
        while (at < pdf.size() && (pdf[at] == ' ' || pdf[at] == '['))
            ++at;
        char* end = nullptr;
        const double value = std::strtod(pdf.c_str() + at, &end);
        if (end == pdf.c_str() + at)
            break;
        numbers.push_back(value);
        at = size_t(end - pdf.c_str());
    }
    return numbers;
}

/// The bytes between "stream\n" and "\nendstream" of object n.
std::string StreamOf(const std::string& pdf, int n)
{
    const size_t object = pdf.find("\n" + std::to_string(n) + " 0 obj\n");
    const size_t start = pdf.find("stream\n", object);
    const size_t end = pdf.find("\nendstream", start);
    if (object == std::string::npos || start == std::string::npos || end == std::string::npos)
        return std::string();
    return pdf.substr(start + 7, end - start - 7);
}

std::string Inflate(const std::string& data, size_t size)
{
    std::string out(size, '\0');
    uLongf length = uLongf(size);
    const int result = uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                                  reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()));
    return result == Z_OK && length == size ? out : std::string();
}

/// Checks the structure: the header, every cross-reference offset at its object, the trailer.
void ExpectSoundStructure(const std::string& pdf, int objects)
{
    ASSERT_EQ(pdf.compare(0, 9, "%PDF-1.4\n"), 0);
    const size_t xref = pdf.rfind("\nxref\n");
    ASSERT_NE(xref, std::string::npos);
    EXPECT_EQ(NumbersAfter(pdf, "startxref\n", 1), std::vector<double>{double(xref + 1)});
    EXPECT_NE(pdf.find("0 " + std::to_string(objects + 1) + "\n0000000000 65535 f \n", xref), std::string::npos);
    for (int n = 1; n <= objects; ++n)
    {
        // Entries are exactly 20 bytes: ten digits, space, five digits, space, "n", space, line feed.
        const size_t entry = xref + 6 + std::to_string(objects + 1).size() + 3 + 20 * size_t(n);
        const size_t offset = size_t(std::stoull(pdf.substr(entry, 10)));
        EXPECT_EQ(pdf.substr(entry + 10, 10), " 00000 n \n");
        EXPECT_EQ(pdf.compare(offset, std::to_string(n).size() + 6, std::to_string(n) + " 0 obj"), 0) << n;
    }
    EXPECT_NE(pdf.find("/Size " + std::to_string(objects + 1) + " /Root 1 0 R"), std::string::npos);
    EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
}

/// A bitmap of opaque pixels with r = 10 x, g = 20 y, b = x + y (each modulo 256).
ZeBitmap Pattern(int32_t width, int32_t height)
{
    ZeBitmap bitmap(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            bitmap.GetPixels()[y * width + x] =
                0xFF000000u | uint32_t(10 * x & 0xFF) << 16 | uint32_t(20 * y & 0xFF) << 8 | uint32_t((x + y) & 0xFF);
    return bitmap;
}

std::string RGBOf(const ZeBitmap& bitmap)
{
    std::string rgb;
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
        {
            const ZeColor c = bitmap.GetPixel(x, y);
            rgb += {char(c.r), char(c.g), char(c.b)};
        }
    return rgb;
}

// [SECTION] Print runs

std::function<bool(const ZePrintDialogRequest&, ZePrintChoice&)> g_dialog;

bool TestDialog(const ZePrintDialogRequest& request, ZePrintChoice& choice)
{
    return g_dialog(request, choice);
}

/// The dialog for the scope, and the stand-in programs first in "PATH".
struct PrintScope
{
    ZeFakePrintSpooler fake;
    ZeTestEnvironment path{"PATH", fake.FolderFirstInPath().c_str()};
    ZeTestTempFolder files;
    ZeTestEnvironment temporary{"TMPDIR", files.Path().c_str()};

    PrintScope() { ZePrinter::s_printDialog = &TestDialog; }
    ~PrintScope()
    {
        ZePrinter::s_printDialog = nullptr;
        g_dialog = nullptr;
    }
    /// The dialog answers a printer.
    void ChoosePrinter(const char* name)
    {
        const std::string printer = name;
        g_dialog = [printer](const ZePrintDialogRequest&, ZePrintChoice& choice)
        {
            choice.kind = ZePrintChoice::Kind::Printer;
            choice.printer = ZeString::FromUTF8(printer);
            return true;
        };
    }
    void ChooseFile(const std::string& file)
    {
        g_dialog = [file](const ZePrintDialogRequest&, ZePrintChoice& choice)
        {
            choice.kind = ZePrintChoice::Kind::File;
            choice.path = ZeString::FromUTF8(file);
            return true;
        };
    }
    /// The sentence a print run fails with, empty when it succeeds; checks context and code.
    static std::string Print(const ZeBitmap& bitmap, const char* name, bool trueSize)
    {
        try
        {
            ZePrinter::Print(bitmap, ZeString::FromUTF8(name), trueSize);
            return std::string();
        }
        catch (const ZeException& e)
        {
            EXPECT_TRUE(e.GetContext().IsEmpty());
            EXPECT_EQ(e.GetCode(), 0);
            return e.GetMessage().ToUTF8();
        }
    }
    /// Nothing is left in the temporary folder.
    bool TemporaryFolderIsEmpty() const { return std::filesystem::is_empty(files.Path()); }
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

TEST(ZePrinterTest, ThePrintedSizeAndItsCentring)
{
    struct Case
    {
        const char* name;
        int32_t width;
        int32_t height;
        ZePrintGeometry geometry;
        ZePrintScaling scaling;
        ZePrintPlacement expected;
    };
    const ZePrintGeometry portrait{4800, 6600, 600, 600, 96, 96};
    const ZePrintScaling fit = ZePrintScaling::FitToPage;
    const ZePrintScaling trueSize = ZePrintScaling::TrueSize;
    const Case cases[] = {
        {"twice as wide as high, fitted", 200, 100, portrait, fit, {0, 2100, 4800, 2400}},
        {"true size, 96 against 600 dpi", 100, 100, portrait, trueSize, {2087, 2987, 625, 625}},
        {"a tall bitmap fits the page height", 100, 400, portrait, fit, {1575, 0, 1650, 6600}},
        {"the other side is truncated", 3, 7, portrait, fit, {986, 0, 2828, 6600}},
        {"one pixel, fitted", 1, 1, portrait, fit, {0, 900, 4800, 4800}},
        {"one pixel, true size (6.25 truncated)", 1, 1, portrait, trueSize, {2397, 3297, 6, 6}},
        {"true size per axis", 100, 100, {4800, 6600, 300, 600, 96, 96}, trueSize, {2244, 2987, 312, 625}},
        // As large on paper as on screen, also on a printer coarser than the screen.
        {"a printer coarser than the screen", 96, 48, {612, 792, 72, 72, 96, 96}, trueSize, {270, 378, 72, 36}},
        {"larger than the page at its true size", 1000, 100, portrait, trueSize, {-725, 2987, 6250, 625}},
        {"no width: nothing, at the centre", 0, 100, portrait, fit, {2400, 3300, 0, 0}},
        {"no height: nothing, at the centre", 100, 0, portrait, fit, {2400, 3300, 0, 0}},
        {"no pixels at true size", 0, 0, portrait, trueSize, {2400, 3300, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ZePrintPlacement p = ZePrinter::ComputePlacement(c.width, c.height, c.geometry, c.scaling);
        EXPECT_EQ(p.left, c.expected.left);
        EXPECT_EQ(p.top, c.expected.top);
        EXPECT_EQ(p.width, c.expected.width);
        EXPECT_EQ(p.height, c.expected.height);
    }
}

TEST(ZePrinterTest, ThePageIsAOnePagePDFWithTheBitmapInItsRectangle)
{
    const ZeBitmap bitmap = Pattern(3, 2);
    ZePrintPageSetup letter;
    letter.widthPoints = 612;
    letter.heightPoints = 792;
    const ZePrintPlacement placement = ZePrinter::ComputePlacement(
        3, 2, {letter.GetWidthPixels(), letter.GetHeightPixels(), 600, 600, 96, 96}, ZePrintScaling::FitToPage);
    EXPECT_EQ(placement.top, 1600);
    ZeMemoryStream stream;
    ZePrinter::WritePDFPage(stream, bitmap, letter, placement, ZeString::FromUTF8("Ab ✓"));
    const std::string pdf(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));

    ExpectSoundStructure(pdf, 6);
    EXPECT_NE(pdf.find("/Type /Catalog /Pages 2 0 R"), std::string::npos);
    EXPECT_NE(pdf.find("/Type /Pages /Kids [3 0 R] /Count 1"), std::string::npos);
    EXPECT_EQ(NumbersAfter(pdf, "/MediaBox", 4), (std::vector<double>{0, 0, 612, 792}));
    EXPECT_EQ(NumbersAfter(pdf, "/Width", 1), std::vector<double>{3});
    EXPECT_EQ(NumbersAfter(pdf, "/Height", 1), std::vector<double>{2});
    EXPECT_NE(pdf.find("/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode"), std::string::npos);
    // 5100 x 3400 printer pixels at 600 dpi, 1600 from the top: 612 x 408 points, 192 from the bottom.
    EXPECT_EQ(StreamOf(pdf, 5), "q 612 0 0 408 0 192 cm /Im0 Do Q");
    EXPECT_EQ(NumbersAfter(pdf, "/Length", 1), std::vector<double>{double(StreamOf(pdf, 4).size())});
    EXPECT_EQ(Inflate(StreamOf(pdf, 4), 18), RGBOf(bitmap));
    EXPECT_NE(pdf.find("/Title <FEFF0041006200202713>"), std::string::npos) << "UTF-16BE title";
}

TEST(ZePrinterTest, APlacementInFractionsOfAPoint)
{
    ZePrintPageSetup a4; // 4960 x 7015 pixels at 600 dpi
    const ZePrintPlacement placement = ZePrinter::ComputePlacement(
        100, 100, {a4.GetWidthPixels(), a4.GetHeightPixels(), 600, 600, 96, 96}, ZePrintScaling::TrueSize);
    ZeMemoryStream stream;
    ZePrinter::WritePDFPage(stream, Pattern(100, 100), a4, placement, ZeString());
    const std::string pdf(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
    EXPECT_EQ(NumbersAfter(pdf, "/MediaBox", 4), (std::vector<double>{0, 0, 595.2756, 841.8898}));
    // 625 pixels at 2167, 3195: 75 points at 260.04, and 841.8898 - 3820 x 0.12 from the bottom.
    EXPECT_EQ(StreamOf(pdf, 5), "q 75 0 0 75 260.04 383.4898 cm /Im0 Do Q");
}

TEST(ZePrinterTest, PrintingOnAPrinterHandsThePageToLp)
{
    PrintScope scope;
    scope.fake.SetDestinations({"Office", "Lab"}, "Lab");
    scope.fake.SetOptions("PageSize/Media Size: A4 *Letter\nResolution/Resolution: *300dpi\n");
    ZePrintDialogRequest seen;
    g_dialog = [&](const ZePrintDialogRequest& request, ZePrintChoice& choice)
    {
        seen = request;
        choice.kind = ZePrintChoice::Kind::Printer;
        choice.printer = request.printers[0];
        return true;
    };
    const ZeBitmap bitmap = Pattern(4, 2);
    EXPECT_EQ(PrintScope::Print(bitmap, "Knob strip; \"v2\"", false), "");
    EXPECT_EQ(seen.documentName.ToUTF8(), "Knob strip; \"v2\"");
    ASSERT_EQ(seen.printers.Count(), 2);
    EXPECT_EQ(seen.printers[1].ToUTF8(), "Lab");
    EXPECT_EQ(seen.defaultIndex, 1);

    const std::vector<std::string> arguments = scope.fake.LpArguments();
    ASSERT_EQ(arguments.size(), 7u);
    EXPECT_EQ(arguments[1], "Office");
    EXPECT_EQ(arguments[3], "Knob strip; \"v2\"");
    const std::string pdf = scope.fake.JobBytes();
    ExpectSoundStructure(pdf, 6);
    // Letter at 300 dpi: 2550 x 3300 pixels; the bitmap 2550 x 1275 from 1012 down.
    EXPECT_EQ(NumbersAfter(pdf, "/MediaBox", 4), (std::vector<double>{0, 0, 612, 792}));
    EXPECT_EQ(StreamOf(pdf, 5), "q 612 0 0 306 0 243.12 cm /Im0 Do Q");
    EXPECT_EQ(Inflate(StreamOf(pdf, 4), 24), RGBOf(bitmap));
    EXPECT_TRUE(scope.TemporaryFolderIsEmpty());
}

TEST(ZePrinterTest, ACancelledDialogPrintsNothingAndSaysNothing)
{
    PrintScope scope;
    scope.fake.SetDestinations({"Office"}, "Office");
    bool asked = false;
    g_dialog = [&](const ZePrintDialogRequest&, ZePrintChoice&)
    {
        asked = true;
        return false;
    };
    EXPECT_EQ(PrintScope::Print(Pattern(2, 2), "Page", true), "");
    EXPECT_TRUE(asked);
    EXPECT_FALSE(scope.fake.LpRan());
    EXPECT_TRUE(scope.TemporaryFolderIsEmpty());
}

TEST(ZePrinterTest, EveryFailureIsOneOfThreeSentences)
{
    PrintScope scope;
    scope.fake.SetDestinations({"Office"}, "");
    bool asked = false;
    scope.ChoosePrinter("Office");
    const auto dialog = g_dialog;
    g_dialog = [&](const ZePrintDialogRequest& r, ZePrintChoice& c)
    {
        asked = true;
        return dialog(r, c);
    };

    // An empty bitmap: no task starts, and no dialog opens.
    EXPECT_EQ(PrintScope::Print(ZeBitmap(), "Empty", false), "Cannot start new print task.");
    EXPECT_EQ(PrintScope::Print(ZeBitmap(0, 5), "Empty", true), "Cannot start new print task.");
    EXPECT_FALSE(asked);

    // The spooler refuses the finished page.
    scope.fake.SetLpStatus(1);
    EXPECT_EQ(PrintScope::Print(Pattern(2, 2), "Page", false), "Printing has been cancelled.");
    EXPECT_TRUE(asked);
    EXPECT_TRUE(scope.TemporaryFolderIsEmpty());

    // No "lp" to start.
    std::filesystem::remove(scope.fake.Folder() + "/lp");
    {
        ZeTestEnvironment path("PATH", scope.fake.Folder().c_str());
        EXPECT_EQ(PrintScope::Print(Pattern(2, 2), "Page", false), "Cannot start new print task.");
    }

    // No dialog installed.
    ZePrinter::s_printDialog = nullptr;
    EXPECT_EQ(PrintScope::Print(Pattern(2, 2), "Page", false), "Cannot start new print task.");
}

TEST(ZePrinterTest, PrintingToAFileWritesThePDFThere)
{
    ZeTestTempFolder folder;
    PrintScope scope;
    const std::string file = folder.Path() + "/page.pdf";
    scope.ChooseFile(file);
    const ZeBitmap bitmap = Pattern(50, 30);
    EXPECT_EQ(PrintScope::Print(bitmap, "To file", true), "");
    const std::string pdf = ReadFile(file);
    ExpectSoundStructure(pdf, 6);
    // A4 at 600 dpi without a printer to ask: 312 x 187 printer pixels (37.44 x 22.44 points)
    // from 2324, 3414 (278.88 points from the left, 841.8898 - 3601 x 0.12 from the bottom).
    EXPECT_EQ(NumbersAfter(pdf, "/MediaBox", 4), (std::vector<double>{0, 0, 595.2756, 841.8898}));
    EXPECT_EQ(StreamOf(pdf, 5), "q 37.44 0 0 22.44 278.88 409.7698 cm /Im0 Do Q");
    EXPECT_EQ(Inflate(StreamOf(pdf, 4), 50 * 30 * 3), RGBOf(bitmap));
    EXPECT_FALSE(scope.fake.LpRan());
    // A copy for a look in a PDF viewer.
    const char* output = std::getenv("ZE_TEST_OUTPUT");
    const std::string outputFolder = output && *output ? output : "test-output";
    std::filesystem::create_directories(outputFolder);
    std::ofstream(outputFolder + "/printed-page.pdf", std::ios::binary) << pdf;

    scope.ChooseFile(folder.Path() + "/missing/page.pdf");
    EXPECT_EQ(PrintScope::Print(bitmap, "To file", true), "Cannot start new print task.");
    scope.ChooseFile("");
    EXPECT_EQ(PrintScope::Print(bitmap, "To file", true), "Cannot start new print task.");
}

// A document that cannot be written out (here: the process may write no file over 1000 bytes) is
// not finished; the file it would replace keeps its old contents and no spool file stays behind.
TEST(ZePrinterTest, ADocumentThatCannotBeWrittenIsNotFinished)
{
    ZeTestTempFolder folder;
    PrintScope scope;
    scope.fake.SetDestinations({"Office"}, "Office");
    const std::string file = folder.Path() + "/page.pdf";
    std::ofstream(file) << "old page";
    const ZeBitmap noise = []
    {
        ZeBitmap b(64, 64);
        uint32_t state = 1;
        for (int32_t i = 0; i < 64 * 64; ++i)
            b.GetPixels()[i] = (state = state * 1664525u + 1013904223u) | 0xFF000000u;
        return b;
    }();
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    scope.ChooseFile(file);
    const std::string toFile = PrintScope::Print(noise, "Noise", false);
    scope.ChoosePrinter("Office");
    const std::string toPrinter = PrintScope::Print(noise, "Noise", false);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(toFile, "Could not finish printing.");
    EXPECT_EQ(ReadFile(file), "old page");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
    EXPECT_EQ(toPrinter, "Could not finish printing.");
    EXPECT_FALSE(scope.fake.LpRan());
    EXPECT_TRUE(scope.TemporaryFolderIsEmpty());
}
