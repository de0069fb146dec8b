// Helper of the XML text tests: a tree's text written through the text stream, line by line.
#pragma once

#include "io/ZeMemoryStream.h"
#include "io/ZeTextStream.h"
#include "io/xml/ZeXMLElement.h"
#include "io/xml/ZeXMLEntities.h"

#include <string>

/// The bytes the text stream gives for the tree through the per-line string path, which escapes
/// each value's ToString text whole and cuts it afterwards: what SaveXML must write byte for byte.
inline std::string SaveThroughTextStream(const ZeXMLElement& root, bool compact)
{
    ZeXMLEntities entities;
    entities.BuildCache();
    ZeMemoryStream expected;
    ZeTextStream text;
    text.OpenWrite(expected, ZeString("utf-8"));
    text.WriteLine(ZeString("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    if (compact)
        root.WriteCompact(text, entities, 0);
    else
        root.WriteIndented(text, entities, 0);
    text.Close();
    return std::string(reinterpret_cast<const char*>(expected.GetData()), static_cast<size_t>(expected.GetSize()));
}
