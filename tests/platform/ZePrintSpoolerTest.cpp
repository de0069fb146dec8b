// Tests of the print spooler against stand-ins of the CUPS client programs: the destination list and
// the default, the page set-up read from the options, and submitted jobs with their argument vector.
#include "platform/ZePrintSpooler.h"

#include "tests/support/ZeFakePrintSpooler.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

TEST(ZePrintSpoolerTest, ListsTheDestinationsAndFindsTheDefault)
{
    ZeFakePrintSpooler fake;
    const ZePrintSpooler spooler(fake.SearchPath());
    fake.SetDestinations({"Office", "Lab_Color", "Photo/glossy"}, "Lab_Color");
    EXPECT_EQ(spooler.ListDestinations(), (std::vector<std::string>{"Office", "Lab_Color", "Photo/glossy"}));
    EXPECT_EQ(spooler.GetDefaultDestination(), "Lab_Color");

    fake.SetDestinations({"Office"}, "");
    EXPECT_EQ(spooler.ListDestinations(), std::vector<std::string>{"Office"});
    EXPECT_EQ(spooler.GetDefaultDestination(), "");

    fake.SetDestinations({}, "");
    EXPECT_TRUE(spooler.ListDestinations().empty());
}

TEST(ZePrintSpoolerTest, WithoutTheClientProgramsThereIsNothingToPrintOn)
{
    ZeTestTempFolder empty;
    const ZeTestEnvironment paper("PAPERSIZE", "a4");
    const ZePrintSpooler spooler(empty.Path());
    EXPECT_TRUE(spooler.ListDestinations().empty());
    EXPECT_EQ(spooler.GetDefaultDestination(), "");
    const ZePrintPageSetup setup = spooler.GetPageSetup("Office");
    EXPECT_DOUBLE_EQ(setup.widthPoints, ZePrintPageSetup::kA4Width);
    EXPECT_DOUBLE_EQ(setup.heightPoints, ZePrintPageSetup::kA4Height);
    EXPECT_EQ(setup.dpiX, 600);
    EXPECT_EQ(setup.GetWidthPixels(), 4960);
    EXPECT_EQ(setup.GetHeightPixels(), 7015);
    EXPECT_EQ(spooler.Submit("Office", "Job", "x", 1), ZePrintSpooler::SubmitResult::NotStarted);
    // A relative folder in the search path is never searched.
    ZeFakePrintSpooler fake;
    const std::filesystem::path relative = std::filesystem::relative(fake.Folder());
    EXPECT_EQ(ZePrintSpooler(relative.string()).FindProgram("lp"), "");
    EXPECT_EQ(ZePrintSpooler(":" + fake.Folder()).FindProgram("lp"), fake.Folder() + "/lp");
}

// Any document name reaches "lp" as one argument, exactly as given: no shell ever sees it.
TEST(ZePrintSpoolerTest, SubmitsTheDocumentWithItsNameAsOneArgument)
{
    ZeFakePrintSpooler fake;
    const ZePrintSpooler spooler(fake.SearchPath());
    const std::string document = "%PDF-1.4\n\x01\x02 binary \xFF";
    for (const char* title :
         {"Report", "Style sheet 2", "it's \"quoted\"; rm -rf ~", "$(touch pwned) `id` | cat", "-n 99", "Grüße ✓"})
    {
        SCOPED_TRACE(title);
        EXPECT_EQ(spooler.Submit("Office", title, document.data(), document.size()),
                  ZePrintSpooler::SubmitResult::Accepted);
        const std::string spool = fake.SpoolPath();
        EXPECT_EQ(fake.LpArguments(), (std::vector<std::string>{"-d", "Office", "-t", title, "-n", "1", spool}));
        EXPECT_EQ(fake.JobBytes(), document);
        EXPECT_EQ(fake.LpLocale(), "C.UTF-8");
        EXPECT_FALSE(std::filesystem::exists(spool)) << "the spool file is removed";
        EXPECT_FALSE(std::filesystem::exists(fake.Folder() + "/pwned"));
    }
    // No destination: the spooler's default, without "-d".
    EXPECT_EQ(spooler.Submit("", "Job", "x", 1), ZePrintSpooler::SubmitResult::Accepted);
    EXPECT_EQ(fake.LpArguments(), (std::vector<std::string>{"-t", "Job", "-n", "1", fake.SpoolPath()}));
}

TEST(ZePrintSpoolerTest, AJobThatLpRefusesIsReportedAndItsFileRemoved)
{
    ZeFakePrintSpooler fake;
    const ZePrintSpooler spooler(fake.SearchPath());
    fake.SetLpStatus(1);
    EXPECT_EQ(spooler.Submit("Gone", "Job", "x", 1), ZePrintSpooler::SubmitResult::Refused);
    EXPECT_TRUE(fake.LpRan());
    EXPECT_FALSE(std::filesystem::exists(fake.SpoolPath()));
}

TEST(ZePrintSpoolerTest, ThePageSetupComesFromTheDestinationsDefaults)
{
    struct Case
    {
        const char* name;
        const char* options;
        double width;
        double height;
        int32_t dpiX;
        int32_t dpiY;
    };
    const double a4w = ZePrintPageSetup::kA4Width;
    const double a4h = ZePrintPageSetup::kA4Height;
    const Case cases[] = {
        {"PPD names", "PageSize/Media Size: A4 *Letter Legal\nResolution/Output Resolution: 300dpi *1200dpi\n", 612,
         792, 1200, 1200},
        {"PWG media, two resolutions",
         "media/Media: *na_legal_8.5x14in iso_a4_210x297mm\nResolution/Res: *300x600dpi\n", 612, 1008, 300, 600},
        {"PageSize wins over media", "media/Media: *iso_a5_148x210mm\nPageSize/Media Size: *A3\n", 297 * 72 / 25.4,
         420 * 72 / 25.4, 600, 600},
        {"a custom size in millimetres", "PageSize/Media Size: *Custom.100x150mm\n", 100 * 72 / 25.4, 150 * 72 / 25.4,
         600, 600},
        {"nothing starred", "PageSize/Media Size: Letter Legal\nResolution/Res: 300dpi\n", a4w, a4h, 600, 600},
        {"unknown names", "PageSize/Media Size: *Postcard\nResolution/Res: *fine\n", a4w, a4h, 600, 600},
        {"nothing", "", a4w, a4h, 600, 600},
    };
    ZeFakePrintSpooler fake;
    const ZePrintSpooler spooler(fake.SearchPath());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fake.SetOptions(c.options);
        const ZePrintPageSetup setup = spooler.GetPageSetup("Office");
        EXPECT_EQ(fake.LpOptionsArguments(), (std::vector<std::string>{"-p", "Office", "-l"}));
        EXPECT_NEAR(setup.widthPoints, c.width, 1e-9);
        EXPECT_NEAR(setup.heightPoints, c.height, 1e-9);
        EXPECT_EQ(setup.dpiX, c.dpiX);
        EXPECT_EQ(setup.dpiY, c.dpiY);
    }
}

// The paper taken where a destination names none, and for a file: the paper library's name, its
// file, then the locale's paper.
TEST(ZePrintSpoolerTest, TheSystemPaperComesFromThePaperSettingsThenTheLocale)
{
    struct Case
    {
        const char* name;
        const char* variable;
        const char* file;
        int32_t localeWidth;
        int32_t localeHeight;
        bool known;
        double width;
        double height;
    };
    const double mm = 72.0 / 25.4;
    const Case cases[] = {
        {"the variable first", "letter", "a4\n", 210, 297, true, 612, 792},
        {"an unknown variable: the file", "folio", "legal\n", 210, 297, true, 612, 1008},
        {"the file's comments and blanks skipped", "", "# paper\n\n   A5   # small\n", 216, 279, true, 148 * mm,
         210 * mm},
        {"an unknown first word in the file: the locale", "", "postcard\na4\n", 216, 279, true, 216 * mm, 279 * mm},
        {"nothing set: the locale", "", "", 210, 297, true, 210 * mm, 297 * mm},
        {"an impossible locale paper: nothing", "", "", 0, 297, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        double width = 0.0;
        double height = 0.0;
        EXPECT_EQ(ZePrintSpooler::ChooseSystemPaper(c.variable, c.file, c.localeWidth, c.localeHeight, width, height),
                  c.known);
        EXPECT_NEAR(width, c.width, 1e-9);
        EXPECT_NEAR(height, c.height, 1e-9);
    }

    // Read from the environment: "PAPERSIZE", else the file "PAPERCONF" names.
    ZeTestTempFolder folder;
    const std::string file = folder.Path() + "/papersize";
    std::ofstream(file) << "# set by the administrator\nletter\n";
    const ZeTestEnvironment conf("PAPERCONF", file.c_str());
    {
        const ZeTestEnvironment size("PAPERSIZE", "a3");
        EXPECT_NEAR(ZePrintSpooler::SystemPageSetup().heightPoints, 420 * mm, 1e-9);
    }
    const ZeTestEnvironment size("PAPERSIZE", nullptr);
    const ZePrintPageSetup letter = ZePrintSpooler::SystemPageSetup();
    EXPECT_DOUBLE_EQ(letter.widthPoints, 612.0);
    EXPECT_DOUBLE_EQ(letter.heightPoints, 792.0);
    EXPECT_EQ(letter.dpiX, ZePrintPageSetup::kDefaultResolution);
    // A destination that names no paper prints on the system's.
    ZeFakePrintSpooler fake;
    const ZeTestEnvironment unset("PAPERSIZE", nullptr);
    fake.SetOptions("Resolution/Res: *300dpi\n");
    const ZePrintPageSetup office = ZePrintSpooler(fake.SearchPath()).GetPageSetup("Office");
    EXPECT_DOUBLE_EQ(office.heightPoints, 792.0);
    EXPECT_EQ(office.dpiX, 300);
}

TEST(ZePrintSpoolerTest, MediaNamesAndResolutions)
{
    struct Media
    {
        const char* name;
        bool known;
        double width;
        double height;
    };
    const Media media[] = {
        {"A4", true, 595.2756, 841.8898},
        {"a4.Borderless", true, 595.2756, 841.8898},
        {"Letter", true, 612, 792},
        {"na_letter_8.5x11in", true, 612, 792},
        {"Custom.200x300", true, 200, 300},
        {"Custom.10x15cm", true, 283.4646, 425.1969},
        {"iso_a4_210x297", false, 0, 0},
        {"Custom.0x300", false, 0, 0},
        {"Custom.99999x300", false, 0, 0},
        {"Custom.1.2.3x4", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Media& m : media)
    {
        SCOPED_TRACE(m.name);
        double width = 0;
        double height = 0;
        EXPECT_EQ(ZePrintSpooler::ParseMediaSize(m.name, width, height), m.known);
        if (m.known)
        {
            EXPECT_NEAR(width, m.width, 1e-4);
            EXPECT_NEAR(height, m.height, 1e-4);
        }
    }
    struct Resolution
    {
        const char* text;
        bool known;
        int32_t x;
        int32_t y;
    };
    const Resolution resolutions[] = {{"600dpi", true, 600, 600},  {"300x600dpi", true, 300, 600},
                                      {"118dpcm", true, 300, 300}, {"600", false, 0, 0},
                                      {"0dpi", false, 0, 0},       {"99999999dpi", false, 0, 0}};
    for (const Resolution& r : resolutions)
    {
        SCOPED_TRACE(r.text);
        int32_t x = 0;
        int32_t y = 0;
        EXPECT_EQ(ZePrintSpooler::ParseResolution(r.text, x, y), r.known);
        if (r.known)
        {
            EXPECT_EQ(x, r.x);
            EXPECT_EQ(y, r.y);
        }
    }
}
