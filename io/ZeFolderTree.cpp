// ZeFolderTreeToXML: a folder tree listed into "file" and "dir" elements.
#include "io/ZeFolderTree.h"

#include "core/ZeVariant.h"
#include "core/containers/ZeArray.h"
#include "core/files/ZeFile.h"
#include "core/text/ZeHashedString.h"
#include "io/xml/ZeXMLElement.h"

// Lists one folder level with two calls of ZeFile::GetFileList, files first and then sub-folders,
// and calls itself for each sub-folder. The nesting of the elements thus follows that of the
// folders, and the recursion goes as deep as the tree.
void ZeFolderTreeToXML(const ZeString& root, ZeXMLElement& parent, const ZeString& sub)
{
    const ZeString folder = sub.IsEmpty() ? root : ZeFile::CombinePath(root, sub);
    ZeArray<ZeString> files;
    ZeFile::GetFileList(false, true, root, folder, false, files, nullptr, nullptr);
    for (int32_t i = 0; i < files.Count(); ++i)
        parent.AddSubItem(ZeString("file"))->SetAttribute(ZeHashedString("path"), ZeVariant(files[i]));
    ZeArray<ZeString> folders;
    ZeFile::GetFileList(true, false, root, folder, false, folders, nullptr, nullptr);
    for (int32_t i = 0; i < folders.Count(); ++i)
    {
        ZeXMLElement* dir = parent.AddSubItem(ZeString("dir"));
        dir->SetAttribute(ZeHashedString("path"), ZeVariant(folders[i]));
        // The listed path is relative to root, so it serves unchanged as the next sub.
        ZeFolderTreeToXML(root, *dir, folders[i]);
    }
}
