// ZeFile: starting programs and opening documents and addresses, command lines and scripts,
// shortcuts, and the standard output.
#include "core/files/ZeFile.h"

#include "core/ZeException.h"
#include "core/containers/ZeArray.h"
#include "core/files/ZeFileServices_Internal.h"
#include "core/streams/ZeStream.h"
#include "core/text/format/ZeFormatter.h"
#include "platform/ZeChildProcess.h"
#include "platform/ZeCrashGuard.h"
#include "platform/ZeDirectory.h"
#include "platform/ZeFileHandle.h"

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

namespace
{
/// The longest target a shell link may name.
constexpr int32_t kMaxLinkTarget = 259;

/// Collects a started process in the background, so that nothing is left behind when the caller
/// does not wait for it.
void ReapLater(int processId)
{
    std::thread(
        [processId]
        {
            ZeCrashGuard::PrepareThread();
            ZeChildProcess::Wait(processId);
        })
        .detach();
}

/// Only these addresses are handed to the desktop's opener; anything else with a scheme is not.
bool IsOpenableAddress(const ZeString& text)
{
    for (const char* scheme : {"http://", "https://", "mailto:", "file://"})
        if (text.FindNoCase(ZeString::FromUTF8(scheme)) == 0)
            return true;
    return false;
}

bool HasScheme(const ZeString& text)
{
    int32_t colon = text.FindChar(u':');
    if (colon <= 0)
        return false;
    for (int32_t i = 0; i < colon; ++i)
    {
        char16_t c = text[i];
        bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!letter && !(i > 0 && ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.')))
            return false;
    }
    return true;
}

/// Opens the document or address through "xdg-open"; false when it cannot be handed over.
bool OpenWithDesktop(const ZeString& file, bool wait, int32_t& result)
{
    if (file.IsEmpty())
        return false;
    if (HasScheme(file) ? !IsOpenableAddress(file) : !ZeFile::Exists(file, false))
        return false;
    const int pid = ZeChildProcess::Start({"xdg-open", file.ToUTF8()}, "", "");
    if (pid < 0)
        return false;
    if (!wait)
    {
        ReapLater(pid);
        result = 0;
        return true;
    }
    const ZeChildProcessResult ended = ZeChildProcess::Wait(pid);
    result = ended.signal == 0 ? ended.exitStatus : -1;
    return true;
}
/// Writes the bytes as the whole file: a temporary file beside it, renamed over it once complete,
/// so that an existing file is never lost half-written.
void WriteShortcutFile(const ZeString& path, const std::string& bytes)
{
    const std::string target = path.ToUTF8();
    std::string temporary;
    ZeFileHandle file = ZeFileHandle::CreateTemporaryBeside(target, temporary);
    int error = errno;
    bool written =
        file.IsValid() && file.Write(bytes.data(), int64_t(bytes.size())) == int64_t(bytes.size()) && file.Sync();
    if (!written)
        error = errno;
    if (file.IsValid() && !file.Close())
    {
        written = false;
        error = errno;
    }
    if (written && !ZeFileSystem::Rename(temporary, target))
    {
        written = false;
        error = errno;
    }
    if (!written)
    {
        if (!temporary.empty())
            ZeFileSystem::RemoveFile(temporary);
        ze::detail::ThrowFileError(
            ZeFormatter(
                "File \"{0}\" could not be created. Make sure there is no write-protected file already existing.")
                .AddString(path),
            error);
    }
}
} // namespace

int32_t ZeFile::Execute(const ZeString& file, const ZeArray<ZeString>* arguments, const ZeString& workingFolder,
                        bool wait, bool shellOnly)
{
    if (!workingFolder.IsEmpty())
        SetCurrentDirectory(workingFolder);
    if (!shellOnly && !file.IsEmpty())
    {
        std::vector<std::string> vector = {file.ToUTF8()};
        if (arguments)
            for (int32_t i = 0; i < arguments->Count(); ++i)
                vector.push_back((*arguments)[i].ToUTF8());
        const int pid = ZeChildProcess::Start(vector, "", "");
        if (pid >= 0)
        {
            if (!wait)
            {
                ReapLater(pid);
                return pid;
            }
            const ZeChildProcessResult ended = ZeChildProcess::Wait(pid);
            return ended.signal == 0 ? ended.exitStatus : -1;
        }
    }
    int32_t result = 0;
    if (OpenWithDesktop(file, wait, result))
        return result;
    ze::detail::ThrowFileError(ZeFormatter("Could not execute file \"{0}\".").AddString(file), errno);
}

void ZeFile::ExecuteWWW(const ZeString& address)
{
    if (address.IsEmpty())
        return;
    try
    {
        Execute(address, nullptr, ZeString(), false, false);
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException("ZeFile::ExecuteWWW");
    }
}

bool ZeFile::ExecuteMail(const ZeString& address, const ZeString& subject)
{
    try
    {
        ZeString text = "mailto: ";
        text.Append(address);
        if (!subject.IsEmpty())
        {
            text.Append(ZeString("?subject="));
            text.Append(subject);
        }
        Execute(text, nullptr, ZeString(), false, false);
        return true;
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException("ZeFile::ExecuteMail");
    }
    return false;
}

int32_t ZeFile::RunSystemCommand(const ZeString& command)
{
    return ZeChildProcess::RunCommandInterpreter(command.ToUTF8());
}

ZeString ZeFile::BuildCommandLine(const ZeString& file, const ZeArray<ZeString>* arguments)
{
    ZeString line = file;
    if (!arguments)
        return line;
    for (int32_t i = 0; i < arguments->Count(); ++i)
    {
        const ZeString& argument = (*arguments)[i];
        line.AppendChar(u' ');
        const bool quote = argument.FindChar(u' ') >= 0 && argument.FindChar(u'"') < 0;
        if (quote)
            line.AppendChar(u'"');
        line.Append(argument);
        if (quote)
            line.AppendChar(u'"');
    }
    return line;
}

void ZeFile::WriteCommand(ZeStream& stream, const ZeString& file, const ZeArray<ZeString>* arguments,
                          const ZeString& workingFolder)
{
    if (!workingFolder.IsEmpty())
    {
        ZeString cd = "cd ";
        cd.Append(workingFolder);
        stream.WriteLine(cd, false);
    }
    stream.WriteLine(BuildCommandLine(file, arguments), false);
}

void ZeFile::WriteSetCommand(ZeStream& stream, const ZeString& name, const ZeString& value)
{
    ZeString line = "set ";
    line.Append(name);
    line.AppendChar(u'=');
    line.Append(value);
    stream.WriteLine(line, false);
}

void ZeFile::CreateLink(const ZeString& target, const ZeString& linkPath, const ZeString&, const ZeString&)
{
    if (target.FindNoCase("://") >= 0)
    {
        ZeString path = linkPath;
        path.Append(ZeString(".url"));
        WriteShortcutFile(path, "[InternetShortcut]\r\nURL=" + target.ToUTF8() + "\r\n");
        return;
    }
    if (target.Length() > kMaxLinkTarget || !Exists(target, false))
        throw ZeException(ZeString(), ZeFormatter("Could not resolve path {0}.").AddString(target), 0);
    ZeString path = linkPath;
    path.Append(ZeString(".lnk"));
    const int error = ZeDirectory::CreateSymbolicLink(target.ToUTF8(), path.ToUTF8());
    if (error != 0)
        ze::detail::ThrowFileError(
            ZeFormatter("Could not create file link at \"{0}\" to \"{1}\".").AddString(path).AddString(target), error);
}

void ZeFile::DeleteLink(const ZeString& linkPath)
{
    ZeString url = linkPath;
    url.Append(ZeString(".url"));
    if (Exists(url, true))
    {
        Delete(url);
        return;
    }
    ZeString link = linkPath;
    link.Append(ZeString(".lnk"));
    Delete(link);
}

void ZeFile::RedirectStandardOutput(const ZeString& path)
{
    ZeChildProcess::RedirectStandardOutput(path.ToUTF8());
}
