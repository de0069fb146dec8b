/*
 * Carries the browser's view fields to and from attributes of the context's element. One routine
 * serves both directions, so each field is saved and loaded under the same key.
 */
#include "plugin/state/ZeBrowserViewState.h"

#include "core/ZeHashedString.h"
#include "core/ZeVariant.h"
#include "io/ZeXMLElement.h"
#include "plugin/parameters/ZeParameter.h"

void ZeBrowserViewState::Store(ZeStoreContext& context, bool hasTree)
{
    if (context.element == nullptr)
        return;
    // Presets and undo steps carry the root flag: the browser's view is not theirs to change.
    if (!context.IsSaving() && context.element->GetRootFlag() != 0)
        return;
    if (hasTree)
    {
        ZeValueParameter::StoreAttribute_Bool(context, ZeString("CollapseTree"), CollapseTree, true);
        const ZeHashedString key(ZeString("SelectedTree"));
        if (context.IsSaving())
        {
            // An empty selection writes no attribute, and the load below turns a missing attribute
            // back into an empty string.
            if (!SelectedTree.IsEmpty())
                context.element->SetAttribute(key, ZeVariant(SelectedTree));
        }
        else
        {
            // GetAttribute takes no key: it depends on the HasAttribute call just before it.
            SelectedTree = context.element->HasAttribute(key) ? context.element->GetAttribute().ToString() : ZeString();
        }
    }
    // The last argument repeats the field's initialiser in the header, so change both together.
    ZeValueParameter::StoreAttribute_Bool(context, ZeString("CollapseCategories"), CollapseCategories, false);
    ZeValueParameter::StoreAttribute_Bool(context, ZeString("ShowFavourites"), ShowFavourites, false);
    ZeValueParameter::StoreAttribute_Bool(context, ZeString("ShowImages"), ShowImages, true);
    ZeValueParameter::StoreAttribute_Int(context, ZeString("ImageColumns"), ImageColumns, 2);
}
