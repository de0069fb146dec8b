// Stored forms of element trees: loading from streams and files, saving to streams and files.
//
// The XML text forms (plain and zlib-compressed) are the stored forms so far. The binary tree form
// and the "$" BASE64 text join here: LoadFromStream is where form detection goes, SaveToStream
// where the choice of form goes; LoadFromFile and SaveToFile only open the file around them.
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeXMLElement.h"

void ZeXMLElement::LoadFromStream(ZeStream& stream)
{
    // Both XML attempts throw for anything that is not XML text, so unrecognised data never
    // leaves an empty tree behind that a caller could save over a real file.
    LoadXMLCompressed(stream);
}

void ZeXMLElement::LoadFromFile(const ZeString& path)
{
    ZeFileStream file(path, ZeFileStream::kRead);
    LoadFromStream(file);
    file.Close();
}

void ZeXMLElement::SaveToStream(ZeStream& stream, bool compress) const
{
    SaveXML(stream, compress, false);
}

void ZeXMLElement::SaveToFile(const ZeString& path, bool compress) const
{
    // The tree is serialised before the file is touched; the file stream then writes a temporary
    // file beside the old one and renames it into place only when Close has stored it completely.
    ZeMemoryStream memory;
    SaveToStream(memory, compress);
    ZeFileStream file(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
    if (memory.GetSize() > 0)
        file.Write(memory.GetData(), memory.GetSize());
    file.Close();
}
