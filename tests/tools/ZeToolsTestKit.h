// ZeToolsTestKit: the editor kit of the developer tools' test program: the developer tools over the
// hosting editors, without a registry.
#pragma once

#include "hosting/editors/ZeHostingEditorKit.h"
#include "tools/ZeDeveloperToolsKit.h"

/// The developer tools' kit over the hosting editors' kit, as the tools' tests link them; the runs
/// over every registered plug-in have no registry here (a test hands its own registry to the run it
/// calls).
class ZeToolsTestKit : public ZeDeveloperToolsKit<ZeHostingEditorKit>
{
public:
    ZeToolsTestKit()
        : ZeDeveloperToolsKit<ZeHostingEditorKit>(nullptr)
    {
    }
};
