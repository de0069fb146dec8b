// Test programs that open plug-in editors install the one editor kit of the libraries they link
// before any test runs, as a host adapter's or a program's entry does: an object of the editor kit
// class the program names (ZE_TEST_EDITOR_KIT, declared in ZE_TEST_EDITOR_KIT_HEADER).
#include ZE_TEST_EDITOR_KIT_HEADER

#include <gtest/gtest.h>

namespace
{

class ZeEditorInstallation final : public testing::Environment
{
public:
    void SetUp() override
    {
        static const ZE_TEST_EDITOR_KIT kKit;
        ZeEditorKit::Install(&kKit);
    }
};

[[maybe_unused]] testing::Environment* const g_editorInstallation =
    testing::AddGlobalTestEnvironment(new ZeEditorInstallation);

} // namespace
