// Helpers shared by the test programs: the message-box recorder, temporary folders, environment
// variables for a scope, a thread narrowed to one processor and text compared with a reference file.
#pragma once

#include "platform/ZeMessageBox.h"

#include <string>
#include <vector>

/// Every message box shown while a test program runs lands here instead of on the screen.
class ZeTestMessageBoxes
{
public:
    /// Installs the recorders of boxes and questions (a question is answered with SetAnswer's value).
    static void Install();
    /// Boxes and questions recorded since the last call, in order.
    static std::vector<ZeMessageBoxRequest> Take();
    static void Clear();
    /// The button index every later question answers (-1, dismissed, at first).
    static void SetAnswer(int32_t answer);
};

/// Narrows the calling thread to the first processor it may run on (the rest of the program keeps
/// its set); false when the system refuses.
bool ZeTestNarrowToOneProcessor();

/// The whole file as bytes; empty when it cannot be read.
std::string ZeTestReadFile(const std::string& path);

/// FNV-1a 64 of the bytes as 16 hexadecimal digits: a long text (a help, a saved tree) pinned in a
/// reference line without restating it.
std::string ZeTestDigest(const std::string& bytes);

/// ZeTestDigest of the bytes of count floats: a long run of samples pinned bit for bit without
/// restating it.
std::string ZeTestFloatDigest(const float* values, size_t count);

/// Expects text to equal the reference file line by line, naming the first lines that differ.
/// A missing file, or any file while ZE_UPDATE_REFERENCES is set, is written from text instead,
/// and the test fails saying so (a changed reference comes with a note saying why).
void ZeTestExpectReferenceText(const std::string& path, const std::string& text);

/// A fresh, empty folder under the system's temporary folder, removed with everything in it when
/// the object goes.
class ZeTestTempFolder
{
public:
    ZeTestTempFolder();
    ~ZeTestTempFolder();
    ZeTestTempFolder(const ZeTestTempFolder&) = delete;
    ZeTestTempFolder& operator=(const ZeTestTempFolder&) = delete;

    /// Absolute UTF-8 path, no trailing '/'.
    const std::string& Path() const noexcept { return m_path; }

private:
    std::string m_path;
};

/// Sets (or, with null, unsets) an environment variable for a scope and restores it afterwards.
class ZeTestEnvironment
{
public:
    ZeTestEnvironment(const char* name, const char* value);
    ~ZeTestEnvironment();
    ZeTestEnvironment(const ZeTestEnvironment&) = delete;
    ZeTestEnvironment& operator=(const ZeTestEnvironment&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_hadValue = false;
};
