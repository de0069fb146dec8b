// Tests of ZeFile's program services: starting programs, opening documents and addresses, command
// lines and scripts, shortcuts, the standard output, drives and the search path.
#include "core/containers/ZeArray.h"
#include "core/files/ZeDriveInfo.h"
#include "core/files/ZeFile.h"
#include "tests/core/ZeFileTestSupport.h"
#include "tests/support/ZeTestStream.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace
{
// Returns a list by value; tests keep it in a named variable because the calls that use it take
// its address, and a null pointer there stands for no arguments.
ZeArray<ZeString> FileProgramsList(std::initializer_list<const char*> items)
{
    ZeArray<ZeString> list;
    for (const char* item : items)
        list.Add(Z(item));
    return list;
}

/// Puts a fake "xdg-open" first in "PATH" that writes its arguments, one per line, to a file, so
/// that documents and addresses are "opened" without a desktop.
class ZeFileOpenTest : public ZeFileServicesTest
{
protected:
    void SetUp() override
    {
        MakeFolder("bin");
        // The fake writes to "opened.tmp" and then renames it, so "opened" appears in one step
        // with its full text. Opened() waits just for the name to exist and could otherwise read a
        // half-written file.
        Write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + P("opened.tmp") + "\"\nmv \"" +
                                  P("opened.tmp") + "\" \"" + P("opened") + "\"\n");
        // A file without the execute bit is passed over in a "PATH" search, and a real opener
        // further along could then be started.
        std::filesystem::permissions(P("bin/xdg-open"), std::filesystem::perms::owner_all);
        const char* old = std::getenv("PATH");
        // The text is copied at once, because the setenv below may invalidate the pointer getenv
        // returned. A null result must not reach std::string either.
        m_oldPath = old ? old : "";
        // The old folders stay behind the new one, since the fake script itself finds "mv" through
        // "PATH".
        setenv("PATH", (P("bin") + ":" + m_oldPath).c_str(), 1);
    }
    // The environment belongs to the whole process, so later tests would still find the fake
    // opener without this.
    void TearDown() override { setenv("PATH", m_oldPath.c_str(), 1); }

    /// What the fake opener received, waiting up to five seconds for an opener started without waiting.
    std::string Opened()
    {
        // 250 rounds of 20 ms make the five seconds, and the loop ends as soon as the file is
        // there. A file left by an earlier opening would end it at once, so callers remove
        // "opened" between two openings.
        for (int i = 0; i < 250 && !Has("opened"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return Read("opened");
    }

    std::string m_oldPath;
};
} // namespace

TEST(ZeFilePrograms, CommandLinesAndScripts)
{
    // The three items cover the quoting rule: "a b" has a space and gains quotes, "c" stays bare,
    // and the last one, which already holds quotes, goes in unchanged despite its spaces.
    ZeArray<ZeString> arguments = FileProgramsList({"a b", "c", "d \"e f\""});
    EXPECT_EQ(U(ZeFile::BuildCommandLine("prog", &arguments)), "prog \"a b\" c d \"e f\"");
    EXPECT_EQ(U(ZeFile::BuildCommandLine("prog", nullptr)), "prog");

    ZeTestByteStream script;
    ZeFile::WriteCommand(script, "prog", &arguments, "/work");
    // An empty folder writes no "cd" line, and a null list leaves the program name alone on its
    // line.
    ZeFile::WriteCommand(script, "other", nullptr, ZeString());
    ZeFile::WriteSetCommand(script, "NAME", "value");
    EXPECT_EQ(std::string(script.output.begin(), script.output.end()),
              "cd /work\r\nprog \"a b\" c d \"e f\"\r\nother\r\nset NAME=value\r\n");
}

TEST_F(ZeFileServicesTest, ExecuteRunsArgumentVectors)
{
    struct Case
    {
        const char* name;
        const char* file;
        std::initializer_list<const char*> arguments;
        int32_t exitCode;
    } cases[] = {
        {"absolute program", "/bin/sh", {"-c", "exit 7"}, 7},
        {"bare name found in PATH", "sh", {"-c", "exit 3"}, 3},
        // A shell would split this argument and run the second command; a vector passes it whole.
        {"no shell in between", "/bin/echo", {"x; exit 9"}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeArray<ZeString> arguments = FileProgramsList(c.arguments);
        // With true as the fourth argument Execute waits and returns the program's exit code. In
        // the echo case a shell would have ended with 9, while the whole argument is merely
        // printed and gives 0.
        EXPECT_EQ(ZeFile::Execute(Z(c.file), &arguments, ZeString(), true, false), c.exitCode);
    }

    // The current folder is shared by the whole process, so it is noted here and set again after
    // the call that runs in another folder.
    const std::string oldFolder = std::filesystem::current_path().string();
    ZeArray<ZeString> arguments = FileProgramsList({"-c", "pwd > here.txt"});
    EXPECT_EQ(ZeFile::Execute("/bin/sh", &arguments, ZP(), true, false), 0);
    std::filesystem::current_path(oldFolder);
    // "pwd" can report the folder with symbolic links resolved, so the expected path is made
    // canonical before comparing.
    EXPECT_EQ(Read("here.txt"), std::filesystem::canonical(P()).string() + "\n");

    // Without waiting the process id comes back, and the process still runs its course.
    const std::string later = "echo done > " + P("later.txt");
    arguments = FileProgramsList({"-c", later.c_str()});
    EXPECT_GT(ZeFile::Execute("/bin/sh", &arguments, ZeString(), false, false), 0);
    // The content is polled, not the file's existence: the shell creates "later.txt" empty for the
    // redirection before echo writes to it.
    for (int i = 0; i < 250 && Read("later.txt").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Read("later.txt"), "done\n");

    // The plain exit code is expected, 4, not a raw wait status, in which Linux would hold it as
    // 1024.
    EXPECT_EQ(ZeFile::RunSystemCommand("exit 4"), 4);
    // Command substitution and quotes work here, so the text does go through a shell, unlike the
    // argument vectors of Execute.
    EXPECT_EQ(ZeFile::RunSystemCommand("test \"$(echo a b)\" = \"a b\""), 0);
}

TEST_F(ZeFileOpenTest, DocumentsAndAddressesGoToTheDesktopOpener)
{
    Write("notes.txt", "text");
    EXPECT_EQ(ZeFile::Execute(ZP("notes.txt"), nullptr, ZeString(), true, false), 0);
    // The fake prints one line per argument, so a single line shows that the path arrived as one
    // argument.
    EXPECT_EQ(Opened(), P("notes.txt") + "\n");
    // Without this the next Opened() would return this text straight away instead of waiting for
    // the new one.
    std::filesystem::remove(P("opened"));

    // The space would split the address into two lines if it passed through a shell unquoted. It
    // also arrives as it was given, not percent-encoded.
    ZeFile::ExecuteWWW("https://example.org/a b?x=1");
    EXPECT_EQ(Opened(), "https://example.org/a b?x=1\n");
    std::filesystem::remove(P("opened"));

    // An empty subject leaves out the "?subject=" part altogether; the call below shows it with a
    // subject, whose space is kept as well.
    ZeFile::ExecuteMail("someone@example.org", ZeString());
    EXPECT_EQ(Opened(), "mailto: someone@example.org\n");
    std::filesystem::remove(P("opened"));

    ZeFile::ExecuteMail("someone@example.org", "Hi there");
    EXPECT_EQ(Opened(), "mailto: someone@example.org?subject=Hi there\n");
    std::filesystem::remove(P("opened"));
}

TEST_F(ZeFileOpenTest, WhatCannotBeOpenedIsRefused)
{
    struct Case
    {
        const char* name;
        std::string file;
    } cases[] = {
        {"missing file", P("missing.txt")},
        {"other scheme", "javascript:alert(1)"},
        {"empty", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string message = MessageOf([&] { ZeFile::Execute(Z(c.file), nullptr, ZeString(), true, false); });
        // Searching backwards from position 0 can match just at the very start, so this is a
        // prefix test. Text after the prefix is left open and is printed on failure.
        EXPECT_EQ(message.rfind("Could not execute file \"" + c.file + "\".", 0), 0u) << message;
    }
    ZeFile::ExecuteWWW("javascript:alert(1)");
    ZeFile::ExecuteWWW(ZeString());
    // Absence cannot be polled for, so an opener started without waiting gets 100 ms to show
    // itself. The check below also covers the Execute cases of the loop above.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(Has("opened"));
}

TEST_F(ZeFileServicesTest, Shortcuts)
{
    // A web address becomes a small text file with ".url" added to the name; the last two
    // arguments leave no trace in it.
    ZeFile::CreateLink("https://example.org/page", ZP("Site"), "ignored", "ignored");
    EXPECT_EQ(Read("Site.url"), "[InternetShortcut]\r\nURL=https://example.org/page\r\n");
    // The suffix is added even when the name already ends in it.
    ZeFile::CreateLink("http://example.org/", ZP("Twice.url"), ZeString(), ZeString());
    EXPECT_TRUE(Has("Twice.url.url"));

    Write("target.txt", "t");
    // An existing file gets a symbolic link with ".lnk" added, pointing at the full path.
    ZeFile::CreateLink(ZP("target.txt"), ZP("Target"), ZeString(), ZeString());
    EXPECT_EQ(std::filesystem::read_symlink(P("Target.lnk")).string(), P("target.txt"));

    EXPECT_EQ(MessageOf([&] { ZeFile::CreateLink(ZP("none.txt"), ZP("None"), ZeString(), ZeString()); }),
              "Could not resolve path " + P("none.txt") + ".");
    // "Target.lnk" exists from the call above, so a second link of that name must fail instead of
    // replacing it.
    const std::string message =
        MessageOf([&] { ZeFile::CreateLink(ZP("target.txt"), ZP("Target"), ZeString(), ZeString()); });
    EXPECT_EQ(
        message.rfind("Could not create file link at \"" + P("Target.lnk") + "\" to \"" + P("target.txt") + "\".", 0),
        0u)
        << message;

    // DeleteLink takes the name without a suffix, as CreateLink does, and finds both kinds.
    // Deleting the link must leave its target alone.
    ZeFile::DeleteLink(ZP("Site"));
    ZeFile::DeleteLink(ZP("Target"));
    EXPECT_FALSE(Has("Site.url"));
    EXPECT_FALSE(Has("Target.lnk"));
    EXPECT_TRUE(Has("target.txt"));
    MessageOf([&] { ZeFile::DeleteLink(ZP("Site")); });
}

TEST_F(ZeFileServicesTest, StandardOutputRedirection)
{
    ZeFile::RedirectStandardOutput(ZP("out.txt"));
    std::printf("to the file\n");
    // The empty path ends the redirection. Output to a file is usually buffered, so the line must
    // have been flushed by now for Read to find it.
    ZeFile::RedirectStandardOutput(ZeString());
    EXPECT_EQ(Read("out.txt"), "to the file\n");
}

TEST(ZeFileDrives, DrivesAndDescriptions)
{
    ZeArray<ZeString> drives;
    ZeFile::GetDrives(drives);
    ASSERT_EQ(drives.Count(), 2);
    EXPECT_EQ(U(drives[0]), "/");
    EXPECT_EQ(drives[1], ZeFile::GetSpecialPath(ZeSpecialPath::UserProfile));

    ZeDriveInfo root("/");
    EXPECT_EQ(U(root.path), "/");
    EXPECT_NE(root.kind, ZeDriveKind::Unknown);
    EXPECT_FALSE(root.fileSystemName.IsEmpty());
    EXPECT_GT(root.totalBytes, 0);
    EXPECT_GE(root.freeBytes, 0);
    EXPECT_LE(root.freeBytes, root.totalBytes);

    // "/proc/self" lies inside a mounted file system and is not its root, so the description has
    // to come from the file system that holds the path.
    ZeDriveInfo proc("/proc/self");
    EXPECT_EQ(U(proc.fileSystemName), "proc");

    for (const char* path : {"", "/no/such/drive"})
    {
        SCOPED_TRACE(path);
        // An empty or missing path raises no exception; the object just keeps its unknown, empty
        // and zero values.
        ZeDriveInfo none(Z(path));
        EXPECT_EQ(none.kind, ZeDriveKind::Unknown);
        EXPECT_TRUE(none.volumeName.IsEmpty());
        EXPECT_EQ(none.totalBytes, 0);
    }
}

TEST(ZeFileDrives, SearchPath)
{
    const char* old = std::getenv("PATH");
    const std::string saved = old ? old : "";
    struct Case
    {
        const char* value;
        std::vector<std::string> parts;
    } cases[] = {
        {"/a:/b c", {"/a", "/b c"}},
        {"/a::/b", {"/a", "", "/b"}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        setenv("PATH", c.value, 1);
        ZeArray<ZeString> list;
        ZeFile::GetSystemPathList(list);
        // An empty part between two colons is kept, so "/a::/b" gives three, while an empty "PATH"
        // gives none at all and not one empty part.
        ASSERT_EQ(size_t(list.Count()), c.parts.size());
        for (int32_t i = 0; i < list.Count(); ++i)
            EXPECT_EQ(U(list[i]), c.parts[size_t(i)]);
        // Writing the list back must give the same text, which works for "/a::/b" because the
        // empty part was kept.
        ZeFile::SetSystemPathList(list);
        EXPECT_STREQ(std::getenv("PATH"), c.value);
    }
    setenv("PATH", saved.c_str(), 1);
}
