// ZePrinter: printing one bitmap on one page, on a printer or into a PDF file.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"

#include <cstdint>

class ZeBitmap;
class ZeStream;
struct ZePrintPageSetup;

/// How the printed size of a bitmap is chosen.
enum class ZePrintScaling
{
    FitToPage, ///< as large as the page allows, keeping the bitmap's proportions
    TrueSize,  ///< the size the bitmap has on screen
};

/// The page and the two resolutions the printed size is computed from.
struct ZePrintGeometry
{
    int32_t pageWidth = 0;  ///< printer pixels
    int32_t pageHeight = 0; ///< printer pixels
    int32_t printerDpiX = 600;
    int32_t printerDpiY = 600;
    int32_t screenDpiX = 96;
    int32_t screenDpiY = 96;
};

/// Where the bitmap lands on the page, in printer pixels from the page's top left corner. The
/// rectangle may reach past the page (a bitmap larger than the page at its true size); the page
/// cuts it.
struct ZePrintPlacement
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

/// What the print dialog is shown with.
struct ZePrintDialogRequest
{
    ZeString documentName;
    /// The spooler's destinations (possibly none).
    ZeArray<ZeString> printers;
    /// The default destination's index in printers, -1 when there is none.
    int32_t defaultIndex = -1;
};

/// What the user chose in the print dialog.
struct ZePrintChoice
{
    enum class Kind
    {
        Printer, ///< the destination printer
        File,    ///< a PDF file at path
    };
    Kind kind = Kind::Printer;
    ZeString printer;
    ZeString path;
};

/// Prints a bitmap on one page through the print dialog: the user picks a printer (a CUPS
/// destination) or a PDF file, the bitmap is scaled (to fit the page, or to its true size on
/// screen) and centred, and the page goes to the spooler as a one-page PDF, or into the file.
///
/// The dialog belongs to the standard dialogs, which install it (s_printDialog); the spooler is
/// `ZePrintSpooler`. GUI thread (the dialog runs modally).
///
/// Failures throw ZeException with an empty context, code 0 and one of: "Cannot start new print
/// task." (an empty bitmap, no dialog installed, the document or the job cannot be started, "lp"
/// cannot be started), "Printing has been cancelled." (the spooler refused the finished page),
/// "Could not finish printing." (the document could not be written or closed). Nothing is left
/// behind on a failure: spool files are removed, a file being replaced keeps its old contents. A
/// cancelled dialog is not a failure.
class ZePrinter
{
public:
    /// The screen's resolution: the framework lays windows and bitmaps out in 96-dpi pixels.
    static constexpr int32_t kScreenDpi = 96;

    /// Shows the print dialog and prints the bitmap; returns quietly when the user cancels.
    static void Print(const ZeBitmap& bitmap, ZeString documentName, bool trueSize);

    /// The printed size and the centred position of a bitmap of width x height pixels. Fit to page:
    /// the page width and the height in proportion, or, where that is too high, the page height and
    /// the width in proportion (integer arithmetic, truncated). True size: each side times the
    /// printer's resolution over the screen's, truncated. A bitmap without pixels gives an empty
    /// rectangle at the page's centre.
    static ZePrintPlacement ComputePlacement(int32_t width, int32_t height, const ZePrintGeometry& geometry,
                                             ZePrintScaling scaling) noexcept;

    /// Writes a one-page PDF: the page of the set-up, the bitmap (its colour bytes; alpha is not
    /// printed) as one 8-bit RGB image compressed with deflate, drawn into the placement's
    /// rectangle; the document name is the title. The stream's failures pass through.
    static void WritePDFPage(ZeStream& target, const ZeBitmap& bitmap, const ZePrintPageSetup& page,
                             const ZePrintPlacement& placement, const ZeString& documentName);

    /// The print dialog: fills choice and answers true, or answers false when the user cancels.
    /// Installed by the standard dialogs (null: none).
    static bool (*s_printDialog)(const ZePrintDialogRequest& request, ZePrintChoice& choice);
};
