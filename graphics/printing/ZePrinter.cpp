// ZePrinter: the print dialog's choice, the printed size, the one-page PDF and its way to the spooler.
#include "graphics/printing/ZePrinter.h"

#include "core/ZeException.h"
#include "graphics/ZeBitmap.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeZLIBStream.h"
#include "platform/ZePrintSpooler.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

namespace
{
const char* const kCannotStart = "Cannot start new print task.";
const char* const kCancelled = "Printing has been cancelled.";
const char* const kCannotFinish = "Could not finish printing.";

/// zlib's default level 6 (quality 61 maps to it).
constexpr int32_t kDeflateQuality = 61;

[[noreturn]] void Fail(const char* sentence)
{
    throw ZeException(ZeString(), ZeString::FromUTF8(sentence), 0);
}

// [SECTION] PDF writing

/// A PDF number: at most four decimals, no exponent, whatever the process locale.
std::string Number(double value)
{
    const long long scaled = std::llround(value * 10000.0);
    const unsigned long long magnitude = scaled < 0 ? 0ULL - static_cast<unsigned long long>(scaled) : scaled;
    std::string text = std::to_string(magnitude / 10000);
    unsigned long long fraction = magnitude % 10000;
    if (fraction != 0)
    {
        std::string digits = std::to_string(fraction);
        digits.insert(0, 4 - digits.size(), '0');
        while (digits.back() == '0')
            digits.pop_back();
        text += "." + digits;
    }
    return scaled < 0 ? "-" + text : text;
}

/// A PDF text string of any characters: UTF-16BE with its byte order mark, in hexadecimal.
std::string HexText(const ZeString& text)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out = "<FEFF";
    for (int32_t i = 0; i < text.Length(); ++i)
    {
        const char16_t unit = text[i];
        for (int shift = 12; shift >= 0; shift -= 4)
            out += kDigits[(unit >> shift) & 0xF];
    }
    return out + ">";
}

/// The bitmap's colour bytes, R G B per pixel from the top row down, deflated in the zlib format.
void CompressPixels(const ZeBitmap& bitmap, ZeMemoryStream& target)
{
    ZeZLIBStream deflater;
    deflater.Open(&target, true, kDeflateQuality);
    const int32_t width = bitmap.GetWidth();
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
    {
        for (int32_t x = 0; x < width; ++x)
        {
            const ZeColor c = bitmap.GetPixel(x, y);
            row[size_t(x) * 3 + 0] = c.r;
            row[size_t(x) * 3 + 1] = c.g;
            row[size_t(x) * 3 + 2] = c.b;
        }
        deflater.Write(row.data(), int64_t(row.size()));
    }
    deflater.Finish();
    deflater.Close();
}

/// Collects the file and the byte offset of every object for the cross-reference table.
class PDFBuilder
{
public:
    void Text(const std::string& text) { m_bytes.append(text); }
    void Bytes(const void* data, int64_t count) { m_bytes.append(static_cast<const char*>(data), size_t(count)); }
    /// Starts object n (numbered from 1 in order).
    void BeginObject()
    {
        m_offsets.push_back(m_bytes.size());
        Text(std::to_string(m_offsets.size()) + " 0 obj\n");
    }
    void EndObject() { Text("endobj\n"); }
    /// The cross-reference table, the trailer and the end marker.
    void Finish(int32_t rootObject, int32_t infoObject)
    {
        const size_t table = m_bytes.size();
        Text("xref\n0 " + std::to_string(m_offsets.size() + 1) + "\n0000000000 65535 f \n");
        for (const size_t offset : m_offsets)
        {
            std::string digits = std::to_string(offset);
            Text(std::string(10 - std::min<size_t>(10, digits.size()), '0') + digits + " 00000 n \n");
        }
        Text("trailer\n<< /Size " + std::to_string(m_offsets.size() + 1) + " /Root " + std::to_string(rootObject) +
             " 0 R /Info " + std::to_string(infoObject) + " 0 R >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n");
    }
    const std::string& GetBytes() const noexcept { return m_bytes; }

private:
    std::string m_bytes;
    std::vector<size_t> m_offsets;
};

// [SECTION] The print job

ZePrintGeometry GeometryOf(const ZePrintPageSetup& page)
{
    ZePrintGeometry geometry;
    geometry.pageWidth = page.GetWidthPixels();
    geometry.pageHeight = page.GetHeightPixels();
    geometry.printerDpiX = page.dpiX;
    geometry.printerDpiY = page.dpiY;
    geometry.screenDpiX = geometry.screenDpiY = ZePrinter::kScreenDpi;
    return geometry;
}

/// The page as a PDF in memory; a failure to make it is a failure to finish the document.
void MakeDocument(ZeMemoryStream& document, const ZeBitmap& bitmap, const ZePrintPageSetup& page,
                  const ZePrintPlacement& placement, const ZeString& documentName)
{
    try
    {
        ZePrinter::WritePDFPage(document, bitmap, page, placement, documentName);
    }
    catch (const ZeException&)
    {
        Fail(kCannotFinish);
    }
    catch (const std::exception&)
    {
        Fail(kCannotFinish);
    }
}

void PrintToFile(const ZeString& path, const ZeBitmap& bitmap, const ZePrintPageSetup& page,
                 const ZePrintPlacement& placement, const ZeString& documentName)
{
    if (path.IsEmpty())
        Fail(kCannotStart);
    ZeMemoryStream document;
    MakeDocument(document, bitmap, page, placement, documentName);
    // The file stream writes a temporary file beside the target and renames it over the target
    // on Close, so a file that cannot be finished leaves the old one as it was.
    ZeFileStream file;
    try
    {
        file.Open(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
    }
    catch (const ZeException&)
    {
        Fail(kCannotStart);
    }
    try
    {
        file.Write(document.GetData(), document.GetSize());
        file.Close();
    }
    catch (const ZeException&)
    {
        file.Abandon();
        Fail(kCannotFinish);
    }
}

void PrintOnPrinter(const ZePrintSpooler& spooler, const ZeString& printer, const ZeBitmap& bitmap,
                    const ZePrintPageSetup& page, const ZePrintPlacement& placement, const ZeString& documentName)
{
    ZeMemoryStream document;
    MakeDocument(document, bitmap, page, placement, documentName);
    switch (spooler.Submit(printer.ToUTF8(), documentName.ToUTF8(), document.GetData(), size_t(document.GetSize())))
    {
    case ZePrintSpooler::SubmitResult::Accepted: return;
    case ZePrintSpooler::SubmitResult::NotStarted: Fail(kCannotStart);
    case ZePrintSpooler::SubmitResult::NotWritten: Fail(kCannotFinish);
    case ZePrintSpooler::SubmitResult::Refused: Fail(kCancelled);
    }
}
} // namespace

bool (*ZePrinter::s_printDialog)(const ZePrintDialogRequest& request, ZePrintChoice& choice) = nullptr;

ZePrintPlacement ZePrinter::ComputePlacement(int32_t width, int32_t height, const ZePrintGeometry& geometry,
                                             ZePrintScaling scaling) noexcept
{
    int64_t printedWidth = 0;
    int64_t printedHeight = 0;
    if (width > 0 && height > 0)
    {
        if (scaling == ZePrintScaling::TrueSize)
        {
            // As large on paper as on screen: the printer's pixels per screen pixel, on each axis.
            printedWidth = int64_t(width) * std::max(geometry.printerDpiX, 1) / std::max(geometry.screenDpiX, 1);
            printedHeight = int64_t(height) * std::max(geometry.printerDpiY, 1) / std::max(geometry.screenDpiY, 1);
        }
        else
        {
            printedWidth = geometry.pageWidth;
            printedHeight = int64_t(geometry.pageWidth) * height / width;
            if (printedHeight > geometry.pageHeight)
            {
                printedHeight = geometry.pageHeight;
                printedWidth = int64_t(geometry.pageHeight) * width / height;
            }
        }
    }
    const auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, 0, INT32_MAX)); };
    ZePrintPlacement placement;
    placement.width = clamp(printedWidth);
    placement.height = clamp(printedHeight);
    placement.left = int32_t((int64_t(geometry.pageWidth) - placement.width) / 2);
    placement.top = int32_t((int64_t(geometry.pageHeight) - placement.height) / 2);
    return placement;
}

void ZePrinter::WritePDFPage(ZeStream& target, const ZeBitmap& bitmap, const ZePrintPageSetup& page,
                             const ZePrintPlacement& placement, const ZeString& documentName)
{
    ZeMemoryStream pixels;
    CompressPixels(bitmap, pixels);

    // PDF places from the bottom left in points; the placement counts printer pixels from the
    // top left.
    const double scaleX = 72.0 / std::max(page.dpiX, 1);
    const double scaleY = 72.0 / std::max(page.dpiY, 1);
    const double width = placement.width * scaleX;
    const double height = placement.height * scaleY;
    const double x = placement.left * scaleX;
    const double y = page.heightPoints - (int64_t(placement.top) + placement.height) * scaleY;
    const std::string content =
        "q " + Number(width) + " 0 0 " + Number(height) + " " + Number(x) + " " + Number(y) + " cm /Im0 Do Q";

    PDFBuilder pdf;
    // The comment of bytes above 127 tells transfer programs that the file is binary.
    pdf.Text("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    pdf.BeginObject();
    pdf.Text("<< /Type /Catalog /Pages 2 0 R >>\n");
    pdf.EndObject();
    pdf.BeginObject();
    pdf.Text("<< /Type /Pages /Kids [3 0 R] /Count 1 >>\n");
    pdf.EndObject();
    pdf.BeginObject();
    pdf.Text("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Number(page.widthPoints) + " " +
             Number(page.heightPoints) + "] /Resources << /XObject << /Im0 4 0 R >> >> /Contents 5 0 R >>\n");
    pdf.EndObject();
    pdf.BeginObject();
    pdf.Text("<< /Type /XObject /Subtype /Image /Width " + std::to_string(bitmap.GetWidth()) + " /Height " +
             std::to_string(bitmap.GetHeight()) +
             " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length " +
             std::to_string(pixels.GetSize()) + " >>\nstream\n");
    pdf.Bytes(pixels.GetData(), pixels.GetSize());
    pdf.Text("\nendstream\n");
    pdf.EndObject();
    pdf.BeginObject();
    pdf.Text("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream\n");
    pdf.EndObject();
    pdf.BeginObject();
    pdf.Text("<< /Title " + HexText(documentName) + " /Producer (ZeLibrary) >>\n");
    pdf.EndObject();
    pdf.Finish(1, 6);
    target.Write(pdf.GetBytes().data(), int64_t(pdf.GetBytes().size()));
}

void ZePrinter::Print(const ZeBitmap& bitmap, ZeString documentName, bool trueSize)
{
    // Nothing to print, or no dialog to ask with: no task can start (and nothing divides by a
    // side of zero).
    if (bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0 || s_printDialog == nullptr)
        Fail(kCannotStart);

    const ZePrintSpooler spooler;
    ZePrintDialogRequest request;
    request.documentName = documentName;
    const std::string defaultPrinter = spooler.GetDefaultDestination();
    for (const std::string& name : spooler.ListDestinations())
    {
        if (name == defaultPrinter)
            request.defaultIndex = request.printers.Count();
        request.printers.Add(ZeString::FromUTF8(name));
    }
    ZePrintChoice choice;
    if (!s_printDialog(request, choice))
        return;

    const bool toFile = choice.kind == ZePrintChoice::Kind::File;
    const ZePrintPageSetup page =
        toFile ? ZePrintSpooler::SystemPageSetup() : spooler.GetPageSetup(choice.printer.ToUTF8());
    const ZePrintGeometry geometry = GeometryOf(page);
    if (geometry.pageWidth <= 0 || geometry.pageHeight <= 0)
        Fail(kCannotStart);
    const ZePrintPlacement placement =
        ComputePlacement(bitmap.GetWidth(), bitmap.GetHeight(), geometry,
                         trueSize ? ZePrintScaling::TrueSize : ZePrintScaling::FitToPage);
    if (toFile)
        PrintToFile(choice.path, bitmap, page, placement, documentName);
    else
        PrintOnPrinter(spooler, choice.printer, bitmap, page, placement, documentName);
}
