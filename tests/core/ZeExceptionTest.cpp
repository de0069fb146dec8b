// Tests of ZeException and the warning and fatal reports.
#include "core/ZeException.h"

#include "tests/support/ZeTestSupport.h"

#include <cerrno>
#include <gtest/gtest.h>

TEST(ZeExceptionTest, CopyKeepsContextMessageAndCode)
{
    const ZeException original("ctx", "Index out of range.", ZeErrorCode::InvalidContent);
    const ZeException copy = original;
    EXPECT_TRUE(copy.GetContext() == "ctx");
    EXPECT_TRUE(copy.GetMessage() == "Index out of range.");
    EXPECT_EQ(copy.GetCode(), 256);

    try
    {
        throw ZeException("", "Could not acquire lock.", 0);
    }
    catch (const ZeException& e)
    {
        EXPECT_TRUE(e.GetMessage() == "Could not acquire lock.");
        EXPECT_EQ(e.GetCode(), 0);
        EXPECT_TRUE(e.GetContext().IsEmpty());
    }
}

TEST(ZeExceptionTest, FatalReportShowsTheSentenceTwiceWithLowerCaseHex)
{
    ZeTestMessageBoxes::Clear();
    SetSupportAddress("help@example.org");
    ShowFatalExceptionMessage(0xC0000005u);
    SetSupportAddress("support@korvantaproduction.com");
    const auto boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 2u);
    const std::string expected = "An exception has occurred in the application, code c0000005. Please make an "
                                 "screenshot and send it to help@example.org .";
    for (const auto& box : boxes)
    {
        EXPECT_EQ(box.text, expected);
        EXPECT_EQ(box.icon, ZeMessageBoxIcon::Warning);
        EXPECT_TRUE(box.caption.empty());
    }
}

namespace
{
bool s_flagSeenInsideBox = false;
void RecordFlag(const ZeMessageBoxRequest&)
{
    s_flagSeenInsideBox = IsMessageBoxOpen();
}
} // namespace

TEST(ZeExceptionTest, MessageBoxFlagIsSetOnlyWhileTheWarningBoxIsOpen)
{
    const ZeMessageBoxHook previous = ZeMessageBox::SetHook(&RecordFlag);
    EXPECT_FALSE(IsMessageBoxOpen());
    ShowWarningMessage("careful");
    EXPECT_TRUE(s_flagSeenInsideBox);
    EXPECT_FALSE(IsMessageBoxOpen());
    ZeMessageBox::SetHook(previous);
}

TEST(ZeExceptionTest, SystemExceptionMessageUsesUpperCaseHex)
{
    ZeTestMessageBoxes::Clear();
    ShowSystemExceptionMessage(0xC0000005u);
    const auto boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "SYSTEM EXCEPTION C0000005");
}

TEST(ZeExceptionTest, LastErrorTextIsTheSystemsSentence)
{
    errno = 0;
    EXPECT_EQ(GetLastErrorText().ToUTF8(), "Success");
    errno = ENOENT;
    EXPECT_EQ(GetLastErrorText().ToUTF8(), "No such file or directory");
}
