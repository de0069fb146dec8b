// Helpers shared by the meters panel and the audio views.
#include "graphs/ZeGraphStore_Internal.h"

#include "core/ZeVariant.h"
#include "io/xml/ZeXMLElement.h"

#include <cmath>

// Each overload handles both directions for one setting, so a caller can list its settings once
// and pass the direction in `saving`.
void ze::detail::StoreAttribute(ZeXMLElement& element, bool saving, const ZeString& name, double& value,
                                double defaultValue, double tolerance)
{
    const ZeHashedString key(name);
    if (saving)
    {
        // A difference equal to the tolerance is still written. With a default of 1 and a
        // tolerance of 0.01, 1.005 is left out and loads back as exactly 1.
        if (std::fabs(value - defaultValue) >= tolerance)
            element.SetAttribute(key, ZeVariant(value));
        return;
    }
    // GetAttribute takes no key and reads the attribute that HasAttribute has just found, so the
    // two calls must stay together.
    value = element.HasAttribute(key) ? element.GetAttribute().ToDouble() : defaultValue;
}

void ze::detail::StoreAttribute(ZeXMLElement& element, bool saving, const ZeString& name, bool& value,
                                bool defaultValue)
{
    const ZeHashedString key(name);
    if (saving)
    {
        if (value != defaultValue)
            element.SetAttribute(key, ZeVariant(value));
        return;
    }
    value = element.HasAttribute(key) ? element.GetAttribute().ToBool() : defaultValue;
}

void ze::detail::StoreAttribute(ZeXMLElement& element, bool saving, const ZeString& name, int32_t& value,
                                int32_t defaultValue)
{
    const ZeHashedString key(name);
    if (saving)
    {
        if (value != defaultValue)
            element.SetAttribute(key, ZeVariant(value));
        return;
    }
    value = element.HasAttribute(key) ? element.GetAttribute().ToInt() : defaultValue;
}
