#include "plugin/core/ZePluginFactoryRegistry.h"

#include "core/ZeException.h"
#include "plugin/core/ZeAudioPlugin.h"

#include <algorithm>

namespace
{
std::u16string Key(const ZeString& text)
{
    std::u16string key;
    key.reserve(static_cast<size_t>(text.Length()));
    for (int32_t i = 0; i < text.Length(); ++i)
        key.push_back(text[i]);
    return key;
}

ZeString WithoutBlanks(const ZeString& text)
{
    ZeString out;
    for (int32_t i = 0; i < text.Length(); ++i)
        if (text[i] > u' ')
            out.AppendChar(text[i]);
    return out;
}
} // namespace

void ZePluginFactoryRegistry::Register(const ZeString& name, CreateFunction create)
{
    m_records.push_back({name, create});
    m_byName[Key(name)] = m_records.size() - 1;
}

std::unique_ptr<ZeAudioPlugin> ZePluginFactoryRegistry::CreatePlugin(const ZeString& requested,
                                                                     const ZePluginCreationContext& context) const
{
    ZeString name = WithoutBlanks(requested);
    const Record* record = nullptr;
    auto it = m_byName.find(Key(name));
    if (it == m_byName.end() && name.Length() >= 2 && name[0] == u'Z' && name[1] == u'e')
    {
        ZeString shortened;
        for (int32_t i = 2; i < name.Length(); ++i)
            shortened.AppendChar(name[i]);
        name = shortened;
        it = m_byName.find(Key(name));
    }
    if (it != m_byName.end())
        record = &m_records[it->second];
    if (record == nullptr)
    {
        for (const Record& candidate : m_records)
        {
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
