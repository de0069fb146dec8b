// Test programs that open plug-in editors install the editor libraries they link before any test
// runs, as a host adapter's or a program's entry does: an object of the editor kit class the program
// names (ZE_TEST_EDITOR_KIT, declared in ZE_TEST_EDITOR_KIT_HEADER), or the install function it
// names (ZE_TEST_EDITOR_INSTALL).
#include <gtest/gtest.h>

#ifdef ZE_TEST_EDITOR_KIT
#include ZE_TEST_EDITOR_KIT_HEADER
#else
void ZE_TEST_EDITOR_INSTALL() noexcept;
#endif

namespace
{

class ZeEditorInstallation final : public testing::Environment
{
public:
    void SetUp() override
    {
#ifdef ZE_TEST_EDITOR_KIT
        static const ZE_TEST_EDITOR_KIT kKit;
        ZeEditorKit::Install(&kKit);
#else
        ZE_TEST_EDITOR_INSTALL();
#endif
    }
};

[[maybe_unused]] testing::Environment* const g_editorInstallation =
    testing::AddGlobalTestEnvironment(new ZeEditorInstallation);

} // namespace
