// Test programs that open plug-in editors install the one editor kit of the libraries they link
// before any test runs, as a host adapter's or a program's entry does; the program names the kit
// class (ZE_TEST_EDITOR_KIT) and its header (ZE_TEST_EDITOR_KIT_HEADER).
#include ZE_TEST_EDITOR_KIT_HEADER

#include "modulation/editors/ZeModulationParts.h"

#include <gtest/gtest.h>

namespace
{

class ZeEditorKitInstallation final : public testing::Environment
{
public:
    void SetUp() override
    {
        static const ZE_TEST_EDITOR_KIT kit;
        ZeEditorKit::Install(&kit);
        // The modulation parts and the parameters' controls (a kit installed before stays).
        ZeInstallModulationParts();
    }
};

[[maybe_unused]] testing::Environment* const g_editorKitInstallation =
    testing::AddGlobalTestEnvironment(new ZeEditorKitInstallation);

} // namespace
