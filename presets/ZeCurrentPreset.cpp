/*
 * Keeps only the id of the loaded preset on save and works the name out again on load.
 */
#include "presets/ZeCurrentPreset.h"

#include "core/ZeVariant.h"
#include "core/text/ZeHashedString.h"
#include "io/xml/ZeXMLElement.h"

void ZeCurrentPreset::Store(ZeStoreContext& context)
{
    ZeXMLElement& element = *context.element;
    if (context.IsSaving())
    {
        if (!id.IsEmpty())
            element.SetAttribute("CurrentPresetID", ZeVariant(id));
        return;
    }
    id = element.HasAttribute("CurrentPresetID") ? element.GetAttribute().ToString() : ZeString();
    if (element.HasAttribute("CurrentPresetName"))
        name = element.GetAttribute().ToString();
    else
    {
        // "Folder~Sub~Name" has its last '~' at 10 and a length of 15, so Mid(11, 4) gives "Name";
        // an id without '~' is itself the name.
        const int32_t tilde = id.ReverseFindChar(u'~', id.Length() - 1);
        name = tilde < 0 ? id : id.Mid(tilde + 1, id.Length() - tilde - 1);
    }
}
