// ZePrintSpooler: the CUPS client programs started from argument vectors, and reading their answers.
#include "platform/ZePrintSpooler.h"

#include "platform/ZeChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sstream>
#include <unistd.h>

namespace
{
/// The client programs answer in English and UTF-8 in this locale, whatever the user's.
const std::vector<std::string> kClientEnvironment = {"LC_ALL=C.UTF-8", "LANG=C.UTF-8", "LANGUAGE"};

/// The largest paper side taken from a destination, in points (200 inches, PDF's own limit).
constexpr double kMaxPaperSide = 14400.0;

std::string TemporaryFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder == '/' ? std::string(folder) : std::string("/tmp");
}

/// A new temporary file with the suffix, open for writing; -1 on failure. Its path goes to path.
/// mkstemps makes it readable by its owner alone: a document in the shared temporary folder is
/// nobody else's to read.
int CreateTemporaryFile(const char* suffix, std::string& path)
{
    std::string pattern = TemporaryFolder() + "/ze-print-XXXXXX" + suffix;
    const int descriptor = mkstemps(pattern.data(), int(std::strlen(suffix)));
    if (descriptor >= 0)
        path = pattern;
    return descriptor;
}

bool WriteAll(int descriptor, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t written = write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= size_t(written);
    }
    return true;
}

/// The file's bytes, up to limit of them; empty when it cannot be opened. Opened without waiting,
/// so that a pipe named where a file was expected gives nothing rather than blocking.
std::string ReadWhole(const std::string& path, size_t limit = SIZE_MAX)
{
    std::string text;
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return text;
    char buffer[4096];
    while (text.size() < limit)
    {
        const ssize_t count = read(descriptor, buffer, sizeof(buffer));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        text.append(buffer, std::min(size_t(count), limit - text.size()));
    }
    close(descriptor);
    return text;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

/// A plain decimal number ("8.5", "210") at the start of text; its length goes to used (0: none).
double ReadNumber(const std::string& text, size_t& used)
{
    used = 0;
    while (used < text.size() && ((text[used] >= '0' && text[used] <= '9') || text[used] == '.'))
        ++used;
    if (used == 0)
        return 0.0;
    // Parsed by hand: the process locale may want a decimal comma.
    double value = 0.0;
    double scale = 0.0;
    for (size_t i = 0; i < used; ++i)
    {
        if (text[i] == '.')
        {
            if (scale != 0.0)
            {
                used = 0; // a second point: no number
                return 0.0;
            }
            scale = 1.0;
            continue;
        }
        value = value * 10.0 + (text[i] - '0');
        if (scale != 0.0)
            scale *= 10.0;
    }
    return scale != 0.0 ? value / scale : value;
}

/// "<w>x<h>" followed by a unit (points per unit in the table; an empty unit with emptyUnit).
bool ParseDimensions(const std::string& text, double emptyUnit, double& width, double& height)
{
    size_t used = 0;
    const double w = ReadNumber(text, used);
    if (used == 0 || used >= text.size() || text[used] != 'x')
        return false;
    const std::string rest = text.substr(used + 1);
    const double h = ReadNumber(rest, used);
    if (used == 0)
        return false;
    const std::string unit = Lower(rest.substr(used));
    double factor = 0.0;
    if (unit.empty())
        factor = emptyUnit;
    else if (unit == "mm")
        factor = 72.0 / 25.4;
    else if (unit == "cm")
        factor = 720.0 / 25.4;
    else if (unit == "in")
        factor = 72.0;
    else if (unit == "pt")
        factor = 1.0;
    width = w * factor;
    height = h * factor;
    return factor > 0.0 && width > 0.0 && height > 0.0 && width <= kMaxPaperSide && height <= kMaxPaperSide;
}

struct Paper
{
    const char* name;
    double width;
    double height;
};

constexpr double kMillimetre = 72.0 / 25.4;

const Paper kPapers[] = {
    {"a3", 297.0 * kMillimetre, 420.0 * kMillimetre},
    {"a4", 210.0 * kMillimetre, 297.0 * kMillimetre},
    {"a5", 148.0 * kMillimetre, 210.0 * kMillimetre},
    {"a6", 105.0 * kMillimetre, 148.0 * kMillimetre},
    {"letter", 612.0, 792.0},
    {"legal", 612.0, 1008.0},
    {"executive", 522.0, 756.0},
    {"statement", 396.0, 612.0},
    {"tabloid", 792.0, 1224.0},
    {"ledger", 1224.0, 792.0},
};
} // namespace

int32_t ZePrintPageSetup::PointsToPixels(double points, int32_t dpi) noexcept
{
    // The whole pixels that fit on the paper; the small allowance keeps an exact fit whole.
    const double pixels = std::floor(points * dpi / 72.0 + 1e-6);
    return pixels > 0.0 && pixels < 2147483647.0 ? int32_t(pixels) : 0;
}

ZePrintSpooler::ZePrintSpooler(std::string searchPath)
    : m_searchPath(std::move(searchPath))
{
    if (m_searchPath.empty())
    {
        const char* path = std::getenv("PATH");
        m_searchPath = path ? path : "/usr/local/bin:/usr/bin:/bin";
    }
}

std::string ZePrintSpooler::FindProgram(const std::string& name) const
{
    size_t start = 0;
    while (start <= m_searchPath.size())
    {
        size_t end = m_searchPath.find(':', start);
        if (end == std::string::npos)
            end = m_searchPath.size();
        const std::string folder = m_searchPath.substr(start, end - start);
        // Only absolute folders: an empty or relative entry would name a program in whatever
        // folder the process runs in.
        if (!folder.empty() && folder[0] == '/')
        {
            const std::string candidate = folder + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return std::string();
}

std::string ZePrintSpooler::Capture(const std::string& program, const std::vector<std::string>& arguments) const
{
    const std::string path = FindProgram(program);
    if (path.empty())
        return std::string();
    std::string outputPath;
    const int descriptor = CreateTemporaryFile(".txt", outputPath);
    if (descriptor < 0)
        return std::string();
    close(descriptor);
    std::vector<std::string> vector = {path};
    vector.insert(vector.end(), arguments.begin(), arguments.end());
    const ZeChildProcessResult result = ZeChildProcess::Run(vector, kClientEnvironment, outputPath, "/dev/null");
    std::string output;
    if (result.started && result.signal == 0 && result.exitStatus == 0)
        output = ReadWhole(outputPath);
    unlink(outputPath.c_str());
    return output;
}

std::vector<std::string> ZePrintSpooler::ListDestinations() const
{
    return ParseDestinationList(Capture("lpstat", {"-e"}));
}

std::string ZePrintSpooler::GetDefaultDestination() const
{
    return ParseDefaultDestination(Capture("lpstat", {"-d"}));
}

ZePrintPageSetup ZePrintSpooler::GetPageSetup(const std::string& destination) const
{
    ZePrintPageSetup setup = SystemPageSetup();
    if (!destination.empty())
        ParsePageSetup(Capture("lpoptions", {"-p", destination, "-l"}), setup);
    return setup;
}

ZePrintSpooler::SubmitResult ZePrintSpooler::Submit(const std::string& destination, const std::string& title,
                                                    const void* data, size_t size) const
{
    const std::string lp = FindProgram("lp");
    if (lp.empty())
        return SubmitResult::NotStarted;
    std::string spoolPath;
    const int descriptor = CreateTemporaryFile(".pdf", spoolPath);
    if (descriptor < 0)
        return SubmitResult::NotStarted;
    const bool written = WriteAll(descriptor, data, size);
    const bool closed = close(descriptor) == 0;
    if (!written || !closed)
    {
        unlink(spoolPath.c_str());
        return SubmitResult::NotWritten;
    }
    std::vector<std::string> arguments = {lp};
    if (!destination.empty())
        arguments.insert(arguments.end(), {"-d", destination});
    if (!title.empty())
        arguments.insert(arguments.end(), {"-t", title});
    arguments.insert(arguments.end(), {"-n", "1", spoolPath});
    const ZeChildProcessResult result = ZeChildProcess::Run(arguments, kClientEnvironment, "/dev/null", "/dev/null");
    // "lp" has copied the document to the spooler when it answers, so the file goes either way.
    unlink(spoolPath.c_str());
    if (!result.started)
        return SubmitResult::NotStarted;
    return result.signal == 0 && result.exitStatus == 0 ? SubmitResult::Accepted : SubmitResult::Refused;
}

std::vector<std::string> ZePrintSpooler::ParseDestinationList(const std::string& output)
{
    std::vector<std::string> names;
    for (const std::string& line : Lines(output))
    {
        const std::vector<std::string> words = Words(line);
        if (words.size() == 1)
            names.push_back(words[0]);
    }
    return names;
}

std::string ZePrintSpooler::ParseDefaultDestination(const std::string& output)
{
    static const std::string kPrefix = "system default destination:";
    for (const std::string& line : Lines(output))
        if (line.compare(0, kPrefix.size(), kPrefix) == 0)
        {
            const std::vector<std::string> words = Words(line.substr(kPrefix.size()));
            if (words.size() == 1)
                return words[0];
        }
    return std::string();
}

void ZePrintSpooler::ParsePageSetup(const std::string& output, ZePrintPageSetup& setup)
{
    // Lines read "Key/Shown text: value *default value ...".
    std::string pageSize;
    std::string media;
    std::string resolution;
    for (const std::string& line : Lines(output))
    {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = line.substr(0, std::min(colon, line.find('/')));
        std::string chosen;
        for (const std::string& word : Words(line.substr(colon + 1)))
            if (word.size() > 1 && word[0] == '*')
                chosen = word.substr(1);
        if (key == "PageSize")
            pageSize = chosen;
        else if (key == "media")
            media = chosen;
        else if (key == "Resolution")
            resolution = chosen;
    }
    double width = 0.0;
    double height = 0.0;
    if (ParseMediaSize(pageSize.empty() ? media : pageSize, width, height))
    {
        setup.widthPoints = width;
        setup.heightPoints = height;
    }
    int32_t dpiX = 0;
    int32_t dpiY = 0;
    if (ParseResolution(resolution, dpiX, dpiY))
    {
        setup.dpiX = dpiX;
        setup.dpiY = dpiY;
    }
}

ZePrintPageSetup ZePrintSpooler::SystemPageSetup()
{
    const char* name = std::getenv("PAPERSIZE");
    const char* file = std::getenv("PAPERCONF");
    // The locale's paper, read through a locale object of its own: the program's C locale stays as it is.
    int32_t widthMm = 0;
    int32_t heightMm = 0;
    if (locale_t paper = newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(nullptr)))
    {
        // glibc answers these two as whole numbers in the pointer itself.
        heightMm = static_cast<int32_t>(reinterpret_cast<intptr_t>(nl_langinfo_l(_NL_PAPER_HEIGHT, paper)));
        widthMm = static_cast<int32_t>(reinterpret_cast<intptr_t>(nl_langinfo_l(_NL_PAPER_WIDTH, paper)));
        freelocale(paper);
    }
    ZePrintPageSetup setup;
    ChooseSystemPaper(name != nullptr ? name : "",
                      ReadWhole(file != nullptr && file[0] != 0 ? file : "/etc/papersize", 4096), widthMm, heightMm,
                      setup.widthPoints, setup.heightPoints);
    return setup;
}

bool ZePrintSpooler::ChooseSystemPaper(const std::string& name, const std::string& file, int32_t localeWidthMm,
                                       int32_t localeHeightMm, double& widthPoints, double& heightPoints)
{
    if (!name.empty() && ParseMediaSize(name, widthPoints, heightPoints))
        return true;
    // The paper file: "#" starts a comment that runs to the line's end; the first word names the paper.
    for (const std::string& line : Lines(file))
    {
        const std::vector<std::string> words = Words(line.substr(0, line.find('#')));
        if (words.empty())
            continue;
        if (ParseMediaSize(words[0], widthPoints, heightPoints))
            return true;
        break;
    }
    if (localeWidthMm > 0 && localeHeightMm > 0 && localeWidthMm <= 10000 && localeHeightMm <= 10000)
    {
        widthPoints = localeWidthMm * kMillimetre;
        heightPoints = localeHeightMm * kMillimetre;
        return true;
    }
    return false;
}

bool ZePrintSpooler::ParseMediaSize(const std::string& name, double& widthPoints, double& heightPoints)
{
    if (name.compare(0, 7, "Custom.") == 0)
        return ParseDimensions(name.substr(7), 1.0, widthPoints, heightPoints);
    // PWG self-describing names end in their size: "iso_a4_210x297mm".
    const size_t underscore = name.rfind('_');
    if (underscore != std::string::npos && name.find('_') != underscore)
        return ParseDimensions(name.substr(underscore + 1), 0.0, widthPoints, heightPoints);
    const std::string base = Lower(name.substr(0, name.find('.')));
    for (const Paper& paper : kPapers)
        if (base == paper.name)
        {
            widthPoints = paper.width;
            heightPoints = paper.height;
            return true;
        }
    return false;
}

bool ZePrintSpooler::ParseResolution(const std::string& text, int32_t& dpiX, int32_t& dpiY)
{
    const std::string lower = Lower(text);
    size_t used = 0;
    double x = ReadNumber(lower, used);
    if (used == 0)
        return false;
    std::string rest = lower.substr(used);
    double y = x;
    if (!rest.empty() && rest[0] == 'x')
    {
        rest = rest.substr(1);
        y = ReadNumber(rest, used);
        if (used == 0)
            return false;
        rest = rest.substr(used);
    }
    if (rest == "dpcm")
    {
        x *= 2.54;
        y *= 2.54;
    }
    else if (rest != "dpi")
        return false;
    if (!(x >= 1.0 && x <= 10000.0 && y >= 1.0 && y <= 10000.0))
        return false;
    dpiX = int32_t(std::lround(x));
    dpiY = int32_t(std::lround(y));
    return true;
}
