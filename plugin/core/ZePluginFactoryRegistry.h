// ZePluginFactoryRegistry: plug-in factories by name, and plug-in creation by name.
#pragma once

#include "core/containers/ZeHashMap.h"
#include "core/text/ZeString.h"

#include <memory>
#include <vector>

class ZeAudioPlugin;
class ZeAudioPluginInterface;

/// What a factory receives: the host the new plug-in talks to (may be null), the plug-in name and
/// two further texts (empty when made by CreatePluginForHost).
struct ZePluginCreationContext
{
    ZeAudioPluginInterface* host = nullptr;
    ZeString name;
    ZeString text1;
    ZeString text2;
};

/// A registry of plug-in factories: a map by name and the records in registration order. Filled by
/// explicit Register calls; GUI thread.
class ZePluginFactoryRegistry
{
public:
    using CreateFunction = ZeAudioPlugin* (*)(const ZePluginCreationContext& context);

    /// Adds a factory, under a category (browsers group by it; empty: none); a second factory of the
    /// same name replaces the first in the map.
    void Register(const ZeString& name, CreateFunction create, const ZeString& category = ZeString());
    int32_t GetCount() const noexcept { return static_cast<int32_t>(m_records.size()); }
    const ZeString& GetName(int32_t index) const { return m_records[static_cast<size_t>(index)].name; }
    const ZeString& GetCategory(int32_t index) const { return m_records[static_cast<size_t>(index)].category; }

    /// A new plug-in (owned by the caller) from the factory matching the name: blanks removed, then
    /// an exact match, the name without the "Ze" prefix, and finally the first record whose name
    /// equals the request over the shorter length (ignoring case). Throws "Plugin {name} hasn't been
    /// found." when none matches. The plug-in is named as requested after the first two steps.
    std::unique_ptr<ZeAudioPlugin> CreatePlugin(const ZeString& name, const ZePluginCreationContext& context) const;
    std::unique_ptr<ZeAudioPlugin> CreatePluginForHost(const ZeString& name, ZeAudioPluginInterface* host) const;

private:
    struct Record
    {
        ZeString name;
        CreateFunction create;
        ZeString category;
    };

    std::vector<Record> m_records;
    /// Record index by name (the map's text keys compare without regard to case).
    ZeHashMap<ZeString, int32_t> m_byName;
};
