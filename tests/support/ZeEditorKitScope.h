// ZeEditorKitScope: a test's own editor kit, installed for a scope; the program's kit comes back after it.
#pragma once

#include "plugin/core/ZeEditorKit.h"

/// Installs the kit (which must outlive the scope) in place of the program's kit until the scope
/// ends. The editor objects made meanwhile stay as they were made. GUI thread.
class ZeEditorKitScope
{
public:
    explicit ZeEditorKitScope(const ZeEditorKit& kit)
        : m_previous(ZeEditorKit::GetInstalled())
    {
        ZeEditorKit::Install(&kit);
    }
    ~ZeEditorKitScope() { ZeEditorKit::Install(m_previous); }
    ZeEditorKitScope(const ZeEditorKitScope&) = delete;
    ZeEditorKitScope& operator=(const ZeEditorKitScope&) = delete;

private:
    const ZeEditorKit* m_previous;
};
