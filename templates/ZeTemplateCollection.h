// ZeTemplateCollection: the template collections of the custom GUI controls (knobs, buttons,
// displays, sliders, slider backgrounds, XY pads) and their records.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"
#include "io/xml/ZeXMLElement.h"

#include <cstdint>
#include <memory>

/// One template of a collection: its "id" and its element inside the collection's tree (not owned;
/// valid as long as the collection is loaded).
struct ZeTemplateItem
{
    ZeString id;
    ZeXMLElement* element = nullptr;

    virtual ~ZeTemplateItem() = default;
};

/// A knob template also lists the pixel sizes its images exist in, largest first: "sizes" cut at
/// "," (each part an optional "-" and digits, nothing skipped, so " 128" is 0), else 256, 128, 96, 64.
struct ZeKnobTemplateItem : ZeTemplateItem
{
    explicit ZeKnobTemplateItem(ZeXMLElement& templateElement);

    ZeAlignedArray<int32_t> sizes;
};

/// One XML file of templates in the templates folder, read once on first use. Each direct sub-item
/// with the kind's name is one template, in document order; a template without "id" ends the load
/// there (the ones before it stay). A missing or unreadable file leaves the collection empty; the
/// collection never reads its file again during the run (until Clear). The first load of the
/// process first installs the packed starter collections where the folder lacks them
/// (ZeGUIDataInstaller).
///
/// The six collections live behind the global pointers below, created by EnsureCreated on first use
/// and never deleted, so records and elements stay valid for the life of the process. GUI thread
/// only; no lock. Loading never throws (but for heap exhaustion); GetItem throws
/// "Requested template does not exist." for an index outside the list.
class ZeTemplateCollection
{
public:
    ZeTemplateCollection() = default;
    ZeTemplateCollection(const ZeTemplateCollection&) = delete;
    ZeTemplateCollection& operator=(const ZeTemplateCollection&) = delete;

    /// The machine-wide data folder's "Data" (created when missing) combined with "GUI".
    static ZeString GetTemplatesFolder();
    /// Creates an empty collection behind the pointer when it is null.
    static void EnsureCreated(ZeTemplateCollection*& pointer);
    static void EnsureCreatedKnobs(ZeTemplateCollection*& pointer);

    /// "KNOBS.xml", templates "knob", with sizes.
    void LoadKnobs();
    /// "BUTTONS.xml", templates "button".
    void LoadButtons();
    /// "DISPLAYS.xml", templates "display".
    void LoadDisplays();
    /// "SLIDERS.xml", templates "slider".
    void LoadSliders();
    /// "SlidersBg.xml", templates "slider".
    void LoadSliderBackgrounds();
    /// "XYPADS.xml", templates "xypad".
    void LoadXYPads();

    /// Index of the first template whose id equals the text ignoring case, or -1.
    int32_t FindByName(const ZeString& id) const noexcept;
    int32_t Count() const noexcept { return m_items.Count(); }
    /// The record at the index; throws "Requested template does not exist." outside the list.
    const ZeTemplateItem& GetItem(int32_t index) const;
    /// The knob record at the index (same check); the knob collection only.
    const ZeKnobTemplateItem& GetKnobItem(int32_t index) const;

    /// The 1-based position of the size a wanted size rounds to ("0" for an empty list); empty text
    /// for a template index outside the list.
    ZeString GetNearestSizeIndexText(int32_t templateIndex, int32_t wantedSize) const;
    /// The 1-based position of the size in the template's list, "0" when absent; empty text for a
    /// template index outside the list.
    ZeString GetSizeIndexText(int32_t templateIndex, int32_t size) const;

    /// Forgets every record and the tree, so that the next load reads the file again.
    void Clear() noexcept;
    void ClearKnobs() noexcept { Clear(); }

    /// The folder the file was read from (empty until the first load attempt).
    const ZeString& GetFolder() const noexcept { return m_folder; }

    /// The knob, button, display, slider, slider background and XY pad collections (null until
    /// first use).
    static ZeTemplateCollection* s_knobs;
    static ZeTemplateCollection* s_buttons;
    static ZeTemplateCollection* s_displays;
    static ZeTemplateCollection* s_sliders;
    static ZeTemplateCollection* s_sliderBackgrounds;
    static ZeTemplateCollection* s_xyPads;

    /// The collection behind the pointer, created and loaded as its users do before each lookup.
    static ZeTemplateCollection& GetKnobs();
    static ZeTemplateCollection& GetButtons();
    static ZeTemplateCollection& GetSliders();
    static ZeTemplateCollection& GetSliderBackgrounds();
    static ZeTemplateCollection& GetDisplays();
    static ZeTemplateCollection& GetXYPads();

    /// The element of the template named id; throws the message (its {0} the id) when there is
    /// none, and "Requested template does not exist." for an index outside the list.
    ZeXMLElement& FindTemplate(const ZeString& id, const ZeString& message) const;

private:
    enum class RecordKind : uint8_t
    {
        Plain,
        Knob
    };
    void Load(const char* fileName, const char* itemName, RecordKind kind) noexcept;

    ZeString m_folder;
    ZeXMLElement m_root;
    ZeArray<std::unique_ptr<ZeTemplateItem>> m_items;
};
