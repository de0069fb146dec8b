// ZeCreateProductWindow and ZeCreateProductResultsWindow: what a product file includes, asked before
// the search and shown after it.
#pragma once

#include "core/containers/ZeArray.h"
#include "gui/ZeControl.h"
#include "plugin/products/ZeProductFiles.h"

class ZeEdit;
class ZeListBox;
class ZePanel;
class ZePathSelector;

/// The "Create a product" dialog (window id "CreateProduct"): three captioned panels, Presets,
/// Devices and Samples, each with an "Enable" caption button, a folder and two keyword fields.
/// The enable buttons edit `choices` in place; ReadChoices copies the texts once the dialog ended.
/// The caller owns it (usually on its stack). GUI thread.
class ZeCreateProductWindow : public ZeControl
{
public:
    /// devicesFolder and sampleRoot are the roots of the two path selectors.
    ZeCreateProductWindow(ZeControl* owner, const ZeString& devicesFolder, const ZeString& sampleRoot);

    /// Copies the fields' texts into `choices` (the enable flags are there already).
    void ReadChoices();

    ZeProductChoices choices;
    ZePanel* panels[3] = {};
    ZeControl* folders[3] = {};
    ZeEdit* includes[3] = {};
    ZeEdit* excludes[3] = {};
};

/// The results window (window id "CreateProductResults", caption "Create a product"): one captioned
/// list per kind the search found; device and sample items carry check boxes. Its lists are never
/// saved in its window state. The caller owns it. GUI thread.
class ZeCreateProductResultsWindow : public ZeControl
{
public:
    explicit ZeCreateProductResultsWindow(ZeControl* owner);

    /// Nothing for an empty array; else a captioned panel (caption consumed) with a list box "List"
    /// of the texts, every item checked, showing check boxes when asked. Answers the list or null.
    ZeListBox* AddFileList(ZeControl* parent, const ZeString& caption, bool checkBoxes, const ZeArray<ZeString>& files);
    /// Removes from files the texts whose item in list is unchecked (null list: nothing), keeping
    /// the order. Throws "Index out of range." when the list holds more items than files.
    static void KeepCheckedFiles(ZeArray<ZeString>& files, ZeListBox* list);
};
