// ZeTemplateCollection: loading the template files, lookups and the knob templates' size lists.
#include "templates/ZeTemplateCollection.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeModule.h"
#include "core/text/format/ZeFormatter.h"
#include "templates/ZeGUIDataInstaller.h"

// Reads each template file into a list of records and answers lookups by id and by knob size. A
// getter creates its collection if the pointer is still null, then calls the matching load, which
// returns at once when a folder or records are already present. The records point into the element
// tree held by the same collection, so tree and records have to be dropped together, as Clear
// does. The knob collection holds a richer record type, which the size lookups recognise by a
// cast.
ZeTemplateCollection* ZeTemplateCollection::s_knobs = nullptr;
ZeTemplateCollection* ZeTemplateCollection::s_buttons = nullptr;
ZeTemplateCollection* ZeTemplateCollection::s_displays = nullptr;
ZeTemplateCollection* ZeTemplateCollection::s_sliders = nullptr;
ZeTemplateCollection* ZeTemplateCollection::s_sliderBackgrounds = nullptr;
ZeTemplateCollection* ZeTemplateCollection::s_xyPads = nullptr;

namespace
{
// An optional "-" and the decimal digits up to the first other character; no digits give 0.
int32_t ParseSizePart(const ZeString& part) noexcept
{
    int32_t i = 0;
    bool negative = false;
    if (part.Length() > 0 && part[0] == u'-')
    {
        negative = true;
        i = 1;
    }
    // The cap is applied after each digit, so the 64-bit value cannot overflow however long the
    // text is, and its negative also fits 32 bits. For example "96px" gives 96 and "-12" gives
    // -12.
    int64_t value = 0;
    for (; i < part.Length() && part[i] >= u'0' && part[i] <= u'9'; ++i)
        value = std::min<int64_t>(value * 10 + (part[i] - u'0'), 2147483647);
    return static_cast<int32_t>(negative ? -value : value);
}
} // namespace

ZeKnobTemplateItem::ZeKnobTemplateItem(ZeXMLElement& templateElement)
{
    static const ZeHashedString kSizes("sizes");
    if (templateElement.HasAttribute(kSizes))
    {
        // GetAttribute takes no key and relies on the HasAttribute call just before it, so no
        // other lookup on this element may come between them.
        ZeArray<ZeString> parts;
        templateElement.GetAttribute().ToString().Split(u',', parts, ZeString());
        for (int32_t i = 0; i < parts.Count(); ++i)
            sizes.Add(ParseSizePart(parts[i]));
        // A present attribute replaces the default sizes; without this return they would be
        // appended to the listed ones.
        return;
    }
    for (int32_t size : {256, 128, 96, 64})
        sizes.Add(size);
}

ZeString ZeTemplateCollection::GetTemplatesFolder()
{
    return ZeFile::CombinePath(ZeModule::GetDataPath_Global("Data"), "GUI");
}

// Takes the pointer by reference, so the new collection lands in the global itself. Nothing is
// read here; the load is a separate step.
void ZeTemplateCollection::EnsureCreated(ZeTemplateCollection*& pointer)
{
    if (pointer == nullptr)
        pointer = new ZeTemplateCollection();
}

void ZeTemplateCollection::EnsureCreatedKnobs(ZeTemplateCollection*& pointer)
{
    EnsureCreated(pointer);
}

// The function is noexcept, so an exception that neither try block catches ends the process. A new
// step that can throw something else needs its own handler.
void ZeTemplateCollection::Load(const char* fileName, const char* itemName, RecordKind kind) noexcept
{
    // Either sign of an earlier load is enough. The folder matters when the file gave no records:
    // without that test, each lookup would try to read it again.
    if (m_items.Count() > 0 || !m_folder.IsEmpty())
        return;
    try
    {
        // The packed starter collections go into the folder first where it lacks them; a damaged
        // package still leaves what the folder holds readable (the designer reports the package).
        ZeGUIDataInstaller::EnsureInstalled();
    }
    catch (const ZeException&)
    {
    }
    try
    {
        // Set before the file is read, so that a failed read also counts as done.
        m_folder = GetTemplatesFolder();
        const ZeString path = ZeFile::CombinePath(m_folder, ZeString::FromLatin1(fileName));
        m_root.LoadFromFile(path);
        ZeArray<ZeXMLElement*> templates;
        m_root.GetSubItems(ZeString::FromLatin1(itemName), templates);
        static const ZeHashedString kId("id");
        for (int32_t i = 0; i < templates.Count(); ++i)
        {
            ZeXMLElement& element = *templates[i];
            // The id is read first: a template without one ends the load, keeping those before it.
            ZeString id = element.GetRequiredAttribute(kId).ToString();
            // Knob records are held through the base type; its virtual destructor lets the list
            // delete them correctly.
            std::unique_ptr<ZeTemplateItem> item;
            if (kind == RecordKind::Knob)
                item = std::make_unique<ZeKnobTemplateItem>(element);
            else
                item = std::make_unique<ZeTemplateItem>();
            item->id = std::move(id);
            // Points into m_root's tree, which must therefore stay unchanged while the record
            // lives.
            item->element = &element;
            // Added only when complete, so an exception while a record is being built leaves no
            // half-filled one in the list.
            m_items.Add(std::move(item));
        }
    }
    catch (const ZeException&)
    {
        // A missing file, a parse error or a template without "id" ends the load quietly; the
        // control that asks for a template reports its own "not available" error.
    }
    catch (const std::bad_alloc&)
    {
    }
}

void ZeTemplateCollection::LoadKnobs()
{
    // The knob kind is essential: GetKnobItem and both size lookups cast to the knob record and
    // find no sizes on a plain one.
    Load("KNOBS.xml", "knob", RecordKind::Knob);
}

void ZeTemplateCollection::LoadButtons()
{
    Load("BUTTONS.xml", "button", RecordKind::Plain);
}

void ZeTemplateCollection::LoadDisplays()
{
    Load("DISPLAYS.xml", "display", RecordKind::Plain);
}

void ZeTemplateCollection::LoadSliders()
{
    Load("SLIDERS.xml", "slider", RecordKind::Plain);
}

void ZeTemplateCollection::LoadSliderBackgrounds()
{
    // The item name is the same as in SLIDERS.xml; only the file and the collection keep the two
    // apart.
    Load("SlidersBg.xml", "slider", RecordKind::Plain);
}

void ZeTemplateCollection::LoadXYPads()
{
    Load("XYPADS.xml", "xypad", RecordKind::Plain);
}

int32_t ZeTemplateCollection::FindByName(const ZeString& id) const noexcept
{
    // Searches in document order, so of two ids that differ only in case, the later one is never
    // found by name.
    for (int32_t i = 0; i < m_items.Count(); ++i)
        if (m_items[i]->id.EqualsNoCase(id))
            return i;
    return -1;
}

const ZeTemplateItem& ZeTemplateCollection::GetItem(int32_t index) const
{
    if (index < 0 || index >= m_items.Count())
        throw ZeException("ZeTemplateCollection::GetItem", "Requested template does not exist.");
    return *m_items[index];
}

const ZeKnobTemplateItem& ZeTemplateCollection::GetKnobItem(int32_t index) const
{
    // GetItem has already checked the index, so a null result here means a record of the plain
    // kind, reported with the same message.
    const auto* knob = dynamic_cast<const ZeKnobTemplateItem*>(&GetItem(index));
    if (knob == nullptr)
        throw ZeException("ZeTemplateCollection::GetItem", "Requested template does not exist.");
    return *knob;
}

ZeString ZeTemplateCollection::GetNearestSizeIndexText(int32_t templateIndex, int32_t wantedSize) const
{
    if (templateIndex < 0 || templateIndex >= m_items.Count())
        return ZeString();
    const auto* knob = dynamic_cast<const ZeKnobTemplateItem*>(m_items[templateIndex].get());
    // "0" means the template exists but has no sizes, while the empty text above means there is no
    // such template.
    if (knob == nullptr || knob->sizes.Count() == 0)
        return "0";
    const int32_t n = knob->sizes.Count();
    for (int32_t i = 0; i < n; ++i)
    {
        const int64_t next = i + 1 < n ? knob->sizes[i + 1] : 0;
        // The limit between two neighbours is their midpoint, which relies on sizes in descending
        // order. For 256, 128, 96, 64 the limits are 192, 112 and 80, so 200 gives "1" and 100
        // gives "3". The 64-bit next keeps the sum from overflowing.
        if (wantedSize >= (knob->sizes[i] + next) / 2)
            return ZeString::FromInteger(i + 1);
    }
    // Reached when the wanted size is below half of the smallest one, such as 30 against 64; the
    // smallest still wins.
    return ZeString::FromInteger(n);
}

ZeString ZeTemplateCollection::GetSizeIndexText(int32_t templateIndex, int32_t size) const
{
    if (templateIndex < 0 || templateIndex >= m_items.Count())
        return ZeString();
    const auto* knob = dynamic_cast<const ZeKnobTemplateItem*>(m_items[templateIndex].get());
    // Only an exact match counts here, without rounding: in 256, 128, 96, 64 the size 96 gives "3"
    // and 100 gives "0".
    if (knob != nullptr)
        for (int32_t i = 0; i < knob->sizes.Count(); ++i)
            if (knob->sizes[i] == size)
                return ZeString::FromInteger(i + 1);
    return "0";
}

void ZeTemplateCollection::Clear() noexcept
{
    // The records go first because they point into the tree. Elements handed out earlier become
    // invalid, and emptying the folder as well is what lets Load run again.
    m_items.Clear();
    m_root.Clear();
    m_folder = ZeString();
}

ZeTemplateCollection& ZeTemplateCollection::GetKnobs()
{
    // Creation has to come first, since the load is called through the pointer. Later calls find
    // both done and just return the collection.
    EnsureCreatedKnobs(s_knobs);
    s_knobs->LoadKnobs();
    return *s_knobs;
}

ZeTemplateCollection& ZeTemplateCollection::GetButtons()
{
    EnsureCreated(s_buttons);
    s_buttons->LoadButtons();
    return *s_buttons;
}

ZeTemplateCollection& ZeTemplateCollection::GetSliders()
{
    EnsureCreated(s_sliders);
    s_sliders->LoadSliders();
    return *s_sliders;
}

ZeTemplateCollection& ZeTemplateCollection::GetDisplays()
{
    EnsureCreated(s_displays);
    s_displays->LoadDisplays();
    return *s_displays;
}

ZeTemplateCollection& ZeTemplateCollection::GetXYPads()
{
    EnsureCreated(s_xyPads);
    s_xyPads->LoadXYPads();
    return *s_xyPads;
}

ZeXMLElement& ZeTemplateCollection::FindTemplate(const ZeString& id, const ZeString& message) const
{
    const int32_t index = FindByName(id);
    // The caller supplies the message, so each kind of control can report a missing template in
    // its own words.
    if (index < 0)
        throw ZeException("ZeTemplateCollection::FindTemplate", ZeFormatter(message).AddString(id));
    return *GetItem(index).element;
}

ZeTemplateCollection& ZeTemplateCollection::GetSliderBackgrounds()
{
    EnsureCreated(s_sliderBackgrounds);
    s_sliderBackgrounds->LoadSliderBackgrounds();
    return *s_sliderBackgrounds;
}
