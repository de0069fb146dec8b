// ZeCSVTable::LoadFromFile: the table's file loader, which needs the file stream of this library.
#include "core/text/format/ZeCSVTable.h"

#include "io/ZeFileStream.h"

void ZeCSVTable::LoadFromFile(const ZeString& fileName)
{
    ZeFileStream file(fileName, ZeFileStream::kRead);
    Read(file);
    file.Close();
}
