/*
 * Keeps plug-in factories in registration order with a name index over them, and turns a requested
 * name into a new plug-in. Registration appends a record and points the index at it. Creation
 * tries the index first and scans the records only when that fails, so registration order matters
 * only for inexact names.
 */
#include "plugin/core/ZePluginFactoryRegistry.h"

#include "core/ZeException.h"
#include "plugin/core/ZeAudioPlugin.h"

#include <algorithm>

namespace
{
// Drops control characters as well as spaces, inside the text too: "My Reverb" gives "MyReverb".
ZeString WithoutBlanks(const ZeString& text)
{
    ZeString out;
    for (int32_t i = 0; i < text.Length(); ++i)
        if (text[i] > u' ')
            out.AppendChar(text[i]);
    return out;
}
} // namespace

void ZePluginFactoryRegistry::Register(const ZeString& name, CreateFunction create, const ZeString& category)
{
    m_records.push_back({name, create, category});
    const auto index = static_cast<int32_t>(m_records.size() - 1);
    // A replaced factory's record stays in the list, so it still counts and the scan in
    // CreatePlugin can still reach it.
    if (int32_t* known = m_byName.Find(name))
        *known = index;
    else
        m_byName.Insert(name, index);
}

std::unique_ptr<ZeAudioPlugin> ZePluginFactoryRegistry::CreatePlugin(const ZeString& requested,
                                                                     const ZePluginCreationContext& context) const
{
    ZeString name = WithoutBlanks(requested);
    const Record* record = nullptr;
    const int32_t* found = m_byName.Find(name);
    // Tried only after the full name failed, so a name registered with the prefix wins. The
    // shortened name also serves the scan, the error message and SetName.
    if (found == nullptr && name.Length() >= 2 && name[0] == u'Z' && name[1] == u'e')
    {
        ZeString shortened;
        for (int32_t i = 2; i < name.Length(); ++i)
            shortened.AppendChar(name[i]);
        name = shortened;
        found = m_byName.Find(name);
    }
    if (found != nullptr)
        record = &m_records[static_cast<size_t>(*found)];
    if (record == nullptr)
    {
        for (const Record& candidate : m_records)
        {
            // Either name may be the shorter: "Rev" and "Reverb2" both match a record "Reverb".
            const int32_t count = std::min(candidate.name.Length(), name.Length());
            if (candidate.name.CompareNoCase(0, name, 0, count) == 0)
            {
                record = &candidate;
                break;
            }
        }
    }
    if (record == nullptr)
    {
        ZeString message("Plugin ");
        message.Append(name);
        message.Append(ZeString(" hasn't been found."));
        throw ZeException(ZeString(), message);
    }
    std::unique_ptr<ZeAudioPlugin> plugin(record->create(context));
    plugin->SetName(name);
    return plugin;
}

std::unique_ptr<ZeAudioPlugin> ZePluginFactoryRegistry::CreatePluginForHost(const ZeString& name,
                                                                            ZeAudioPluginInterface* host) const
{
    ZePluginCreationContext context;
    context.host = host;
    context.name = name;
    return CreatePlugin(name, context);
}
