// Test programs that open plug-in editors install the editor libraries they link before any test
// runs, as a host adapter's or a program's entry does; the program names the install it calls
// (ZE_TEST_EDITOR_INSTALL).
#include <gtest/gtest.h>

void ZE_TEST_EDITOR_INSTALL() noexcept;

namespace
{

class ZeEditorInstallation final : public testing::Environment
{
public:
    void SetUp() override { ZE_TEST_EDITOR_INSTALL(); }
};

[[maybe_unused]] testing::Environment* const g_editorInstallation =
    testing::AddGlobalTestEnvironment(new ZeEditorInstallation);

} // namespace
