// ZePrintSpooler: the system's printers and print jobs, through the CUPS command-line client.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// The page a destination prints on: the paper in PDF points (1/72 inch) and the printer's
/// resolution in pixels per inch on each axis.
struct ZePrintPageSetup
{
    /// A4 (210 x 297 mm).
    static constexpr double kA4Width = 210.0 * 72.0 / 25.4;
    static constexpr double kA4Height = 297.0 * 72.0 / 25.4;
    /// The resolution taken when a destination does not tell its own.
    static constexpr int32_t kDefaultResolution = 600;

    double widthPoints = kA4Width;
    double heightPoints = kA4Height;
    int32_t dpiX = kDefaultResolution;
    int32_t dpiY = kDefaultResolution;

    /// The whole printer pixels across the paper.
    int32_t GetWidthPixels() const noexcept { return PointsToPixels(widthPoints, dpiX); }
    /// The whole printer pixels down the paper.
    int32_t GetHeightPixels() const noexcept { return PointsToPixels(heightPoints, dpiY); }
    static int32_t PointsToPixels(double points, int32_t dpi) noexcept;
};

/// Lists the print destinations, reads their page set-up and submits finished documents, by
/// running the CUPS client programs "lpstat", "lpoptions" and "lp" from argument vectors (never
/// through a shell, so a document name or a destination reaches the program as one argument,
/// unchanged). The programs are looked up in a search path (the folders of "PATH" unless given),
/// and run in the "C.UTF-8" locale so that their answers can be read.
///
/// Without the client programs or without a CUPS server the destination list is empty, there is no
/// default, and every page set-up is the system's paper (SystemPageSetup) at 600 dpi. A value; any
/// thread (each call starts its own child processes and temporary files, all removed before it
/// returns).
class ZePrintSpooler
{
public:
    /// How a submission ended.
    enum class SubmitResult
    {
        Accepted,   ///< "lp" took the job
        NotStarted, ///< no spool file could be made, or "lp" could not be found or started
        NotWritten, ///< the spool file could not be written
        Refused,    ///< "lp" ran and refused the job (an exit status other than 0, or a signal)
    };

    /// searchPath: folders separated by ':' (empty: those of "PATH").
    explicit ZePrintSpooler(std::string searchPath = std::string());

    /// The destinations ("lpstat -e"), in the order the spooler lists them; empty when none.
    std::vector<std::string> ListDestinations() const;
    /// The default destination ("lpstat -d"); empty when there is none.
    std::string GetDefaultDestination() const;
    /// The destination's default media and resolution ("lpoptions -p <destination> -l"); the
    /// system's set-up for what it does not tell.
    ZePrintPageSetup GetPageSetup(const std::string& destination) const;
    /// The paper the system is set up for, at the default resolution: the paper named by
    /// "PAPERSIZE", else by the first word of the file "PAPERCONF" names (of "/etc/papersize" when
    /// it is not set), as the paper library finds it; else the paper of the user's locale
    /// (LC_PAPER); else A4.
    static ZePrintPageSetup SystemPageSetup();
    /// The paper of a system paper name, a paper file's text (its first word that is not in a
    /// comment) and the locale's paper in millimetres, taken in that order: false when none
    /// names a known paper. Empty texts and sizes of 0 stand for what is not there.
    static bool ChooseSystemPaper(const std::string& name, const std::string& file, int32_t localeWidthMm,
                                  int32_t localeHeightMm, double& widthPoints, double& heightPoints);
    /// Writes the document to a temporary spool file and runs
    /// "lp -d <destination> -t <title> -n 1 <file>"; the spool file is removed afterwards.
    SubmitResult Submit(const std::string& destination, const std::string& title, const void* data, size_t size) const;

    /// The full path of the program in the search path, empty when no folder holds it.
    std::string FindProgram(const std::string& name) const;

    /// Reads the answers of the client programs (public for the tests).
    static std::vector<std::string> ParseDestinationList(const std::string& output);
    static std::string ParseDefaultDestination(const std::string& output);
    /// Fills what the option listing tells: the starred value of "PageSize" (or "media") and of
    /// "Resolution"; leaves the rest of setup as it is.
    static void ParsePageSetup(const std::string& output, ZePrintPageSetup& setup);
    /// The size of a media name in points: the common PPD names ("A4", "Letter" ...), their
    /// variants after a '.' ("A4.Borderless"), "Custom.<w>x<h>[unit]" and the PWG self-describing
    /// names ("iso_a4_210x297mm", "na_letter_8.5x11in"). False for anything else.
    static bool ParseMediaSize(const std::string& name, double& widthPoints, double& heightPoints);
    /// "600dpi", "300x600dpi", "118dpcm": false for anything else or a resolution out of 1..10000.
    static bool ParseResolution(const std::string& text, int32_t& dpiX, int32_t& dpiY);

private:
    /// Runs the program with the arguments; its standard output, empty when it cannot run or
    /// ends other than with status 0.
    std::string Capture(const std::string& program, const std::vector<std::string>& arguments) const;

    std::string m_searchPath;
};
