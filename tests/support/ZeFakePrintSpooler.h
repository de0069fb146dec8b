// Stand-ins for the CUPS client programs: "lpstat", "lpoptions" and "lp" as small shell scripts in a
// test's own folder, answering from files there and recording what they were given.
#pragma once

#include "tests/support/ZeTestSupport.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

/// The folder holds the scripts; put it first in a search path (FolderFirstInPath) to have them
/// run instead of the real programs. "lp" records each argument ending in a zero byte, the
/// "LC_ALL" it ran with, copies its last argument (the spool file) and exits with the set status.
/// While it lives the system's paper is A4 ("PAPERSIZE"), whatever the machine is set up for.
class ZeFakePrintSpooler
{
public:
    ZeFakePrintSpooler()
    {
        const std::string& dir = m_folder.Path();
        Script("lpstat", "case \"$1\" in\n"
                         "-e) cat '" +
                             dir +
                             "/destinations' 2>/dev/null ;;\n"
                             "-d) if [ -s '" +
                             dir + "/default' ]; then printf 'system default destination: %s\\n' \"$(cat '" + dir +
                             "/default')\"; else echo 'no system default destination'; fi ;;\n"
                             "esac\n");
        Script("lpoptions",
               "printf '%s\\0' \"$@\" > '" + dir + "/lpoptions.args'\ncat '" + dir + "/options' 2>/dev/null\n");
        Script("lp", "printf '%s\\0' \"$@\" > '" + dir + "/lp.args'\nprintf '%s' \"$LC_ALL\" > '" + dir +
                         "/lp.locale'\nfor last in \"$@\"; do :; done\nprintf '%s' \"$last\" > '" + dir +
                         "/lp.file'\ncp \"$last\" '" + dir +
                         "/job.pdf'\necho 'request id is Fake-1 (1 file(s))'\n"
                         "exit $(cat '" +
                         dir + "/lp.status' 2>/dev/null || echo 0)\n");
    }

    const std::string& Folder() const noexcept { return m_folder.Path(); }
    /// The folder alone: only the stand-ins are found.
    std::string SearchPath() const { return m_folder.Path(); }
    /// The folder before the process's own "PATH".
    std::string FolderFirstInPath() const
    {
        const char* path = std::getenv("PATH");
        return m_folder.Path() + ":" + (path ? path : "/usr/bin:/bin");
    }

    /// The destinations "lpstat -e" lists and the one "lpstat -d" names (empty: none).
    void SetDestinations(const std::vector<std::string>& names, const std::string& defaultName)
    {
        std::string list;
        for (const std::string& name : names)
            list += name + "\n";
        Write("destinations", list);
        Write("default", defaultName);
    }
    /// What "lpoptions -l" prints.
    void SetOptions(const std::string& text) { Write("options", text); }
    void SetLpStatus(int status) { Write("lp.status", std::to_string(status)); }

    bool LpRan() const { return std::filesystem::exists(m_folder.Path() + "/lp.args"); }
    /// The arguments "lp" got, without its own path.
    std::vector<std::string> LpArguments() const { return Split(Read("lp.args")); }
    std::vector<std::string> LpOptionsArguments() const { return Split(Read("lpoptions.args")); }
    std::string LpLocale() const { return Read("lp.locale"); }
    /// The spool file "lp" was given, and its bytes.
    std::string SpoolPath() const { return Read("lp.file"); }
    std::string JobBytes() const { return Read("job.pdf"); }

private:
    void Script(const std::string& name, const std::string& body)
    {
        const std::string path = m_folder.Path() + "/" + name;
        Write(name, "#!/bin/sh\n" + body);
        chmod(path.c_str(), 0755);
    }
    void Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(m_folder.Path() + "/" + name, std::ios::binary) << text;
    }
    std::string Read(const std::string& name) const
    {
        std::ifstream in(m_folder.Path() + "/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::vector<std::string> Split(const std::string& text)
    {
        std::vector<std::string> parts;
        size_t start = 0;
        for (size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
            parts.push_back(text.substr(start, end - start));
        return parts;
    }

    ZeTestTempFolder m_folder;
    ZeTestEnvironment m_paper{"PAPERSIZE", "a4"};
};
