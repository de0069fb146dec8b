// Helpers of the synthesis tests: texts, and an object's Store run on an element in either direction.
#pragma once

#include "core/text/ZeString.h"
#include "io/xml/ZeXMLElement.h"

inline ZeString Z(const char* text)
{
    return ZeString::FromUTF8(text);
}

/// Runs object.Store on the element, saving or loading.
template <class Object> void StoreOn(Object& object, ZeXMLElement& element, bool saving)
{
    ZeStoreContext context;
    context.flags = saving ? ZeStoreContext::kSaving : 0;
    context.element = &element;
    object.Store(context);
}

template <class Object> void Save(Object& object, ZeXMLElement& element)
{
    StoreOn(object, element, true);
}

template <class Object> void Load(Object& object, ZeXMLElement& element)
{
    StoreOn(object, element, false);
}
