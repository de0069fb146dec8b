/*
 * Turns the words of layout files into objects through two hash tables of creators, one for
 * elements and one for value types. A lookup hashes the word to a bucket and bisects that bucket's
 * sorted array; registration takes the same path, so hash and comparison must both ignore case. An
 * element creator builds on the parent control, loads the new object from its element, and then
 * either creates the children (layouts) or joins the parent's last layout (controls). The
 * constructor fills both tables with the built-in words, and later registrations add words or
 * replace them.
 */
#include "gui/layouts/ZeControlFactory.h"

#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBindingEnum.h"
#include "bindings/ZeValueBindingSpecial.h"
#include "gui/ZeControl.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "io/xml/ZeXMLElement.h"

#include <cmath>
#include <functional>

namespace
{
// The single order of every bucket. The search and the insert both have to use it, or bisection
// would miss words that are registered.
int32_t CompareWords(const ZeString& a, const ZeString& b) noexcept
{
    return a.CompareNoCase(0, b, 0, 2147483647);
}

template <class Creator> int32_t BucketOf(const ZeString& word, int32_t buckets)
{
    // The mask acts as a remainder only while the bucket count is a power of two. A hash of 77
    // gives 77 & 31 = 13 among 32 buckets and 77 & 7 = 5 among 8.
    return static_cast<int32_t>(word.HashNoCase() & static_cast<uint32_t>(buckets - 1));
}

template <class Creator> Creator* FindIn(const ZeArray<Creator*>& bucket, const ZeString& word)
{
    const int32_t at =
        bucket.BinarySearch(word, [](Creator* item, const ZeString& key) { return CompareWords(item->name, key); });
    return at < 0 ? nullptr : bucket[at];
}

template <class Creator> void InsertInto(ZeArray<Creator*>& bucket, std::unique_ptr<Creator> creator, int32_t& count)
{
    // Looks the word up first, so a bucket never holds two creators of one name and a lookup has a
    // single answer.
    const int32_t existing = bucket.BinarySearch(creator->name, [](Creator* item, const ZeString& key)
                                                 { return CompareWords(item->name, key); });
    if (existing >= 0)
    {
        // The new creator takes the slot of the old one: the names compare equal, so the order
        // holds and the count stays. A pointer to the old creator obtained from an earlier lookup
        // is dead from here on.
        delete bucket[existing];
        bucket[existing] = creator.release();
        return;
    }
    bucket.InsertSorted(creator.release(), [](Creator* a, Creator* b) { return CompareWords(a->name, b->name); });
    ++count;
}

// ---- layout words -------------------------------------------------------------------------------

class LayoutCreator final : public ZeControlFactory::ElementCreator
{
public:
    using Make = ZeLayout* (*)(ZeControl* parent);
    LayoutCreator(const char* word, Make make)
        : ElementCreator(ZeString::Borrow(word))
        , m_make(make)
    {
    }
    void Create(ZeControl* parent, ZeXMLElement& element, bool, int32_t) override
    {
        // The layout becomes the parent's last layout; the controls of its element join it.
        ZeLayout* layout = m_make(parent);
        // Loaded before the children exist, because ZeLayout::AttachControl copies the layout's
        // default borders into each control as it joins. Read later, those attributes would miss
        // the children.
        layout->LoadProperties(&element);
        ZeControl::CreateChildren(parent, element, true);
    }

private:
    Make m_make;
};

// ---- plain control words ------------------------------------------------------------------------

class PlainControlCreator final : public ZeControlFactory::ElementCreator
{
public:
    PlainControlCreator(const char* word, int32_t controlType)
        : ElementCreator(ZeString::Borrow(word))
        , m_controlType(controlType)
    {
    }
    void Create(ZeControl* parent, ZeXMLElement& element, bool addToLayout, int32_t) override
    {
        auto* control = new ZeControl(parent, ZeString());
        // A negative type, as "control" is registered with, keeps the type that the ZeControl
        // constructor chose.
        if (m_controlType >= 0)
            control->controlType = m_controlType;
        ze::detail::FinishCreatedControl(parent, control, element, addToLayout);
    }

private:
    int32_t m_controlType;
};

// ---- value-type words ---------------------------------------------------------------------------

class ValueCreator final : public ZeControlFactory::ValueTypeCreator
{
public:
    using Make = std::function<std::unique_ptr<ZeValueBinding>()>;
    // The maker is a std::function rather than a plain function pointer because the makers carry
    // data: the limits given to Range, or the name table of an enum word.
    ValueCreator(const ZeString& word, Make make)
        : ValueTypeCreator(word)
        , m_make(std::move(make))
    {
    }
    std::unique_ptr<ZeValueBinding> Create(ZeXMLElement& element) override
    {
        // Each call makes a new binding with the word's default range and value; Load then applies
        // the element to it.
        std::unique_ptr<ZeValueBinding> binding = m_make();
        binding->Load(element);
        return binding;
    }

private:
    Make m_make;
};

// Captures the three numbers by copy, since the maker runs long after registration. The value
// comes last here but first in the binding's constructor: "pitch" passes -12, 12, 0 and builds the
// binding from value 0, minimum -12, maximum 12.
template <class B, typename T> ValueCreator::Make Range(T minimum, T maximum, T value)
{
    return [=] { return std::make_unique<B>(ZeValueRef<T>(value), minimum, maximum); };
}

constexpr int32_t kDisplayType = 5;
constexpr int32_t kEditorType = 6;
} // namespace

void ze::detail::FinishCreatedControl(ZeControl* parent, ZeControl* control, ZeXMLElement& element, bool addToLayout)
{
    control->LoadProperties(element);
    // Tested after LoadProperties, so that a control which became the parent's overlay while
    // loading stays out of the layouts. A parent without layouts is no error: the control is then
    // simply not placed by one.
    if (!addToLayout || parent->overlayControl == control || parent->layouts.IsEmpty())
        return;
    ZeLayout* layout = parent->layouts[parent->layouts.Count() - 1];
    // Joining comes before the per-control layout attributes are read: ZeLayout::AddControl zeroes
    // the cell word and applies the default borders, which would wipe out values loaded earlier.
    layout->AddControl(control);
    layout->LoadControlProperties(control, &element);
}

ZeControlFactory::ZeControlFactory()
{
    // Layouts.
    Register(std::make_unique<LayoutCreator>("grid", [](ZeControl* p) -> ZeLayout* { return new ZeLayoutGrid(p, 1); }));
    // The side codes do not follow the order of registration: left is 0, right 1, top 2 and bottom
    // 3.
    Register(std::make_unique<LayoutCreator>("top", [](ZeControl* p) -> ZeLayout* { return new ZeSideLayout(p, 2); }));
    Register(std::make_unique<LayoutCreator>("left", [](ZeControl* p) -> ZeLayout* { return new ZeSideLayout(p, 0); }));
    Register(
        std::make_unique<LayoutCreator>("right", [](ZeControl* p) -> ZeLayout* { return new ZeSideLayout(p, 1); }));
    Register(
        std::make_unique<LayoutCreator>("bottom", [](ZeControl* p) -> ZeLayout* { return new ZeSideLayout(p, 3); }));
    Register(
        std::make_unique<LayoutCreator>("corner", [](ZeControl* p) -> ZeLayout* { return new ZeCornerLayout(p); }));
    // The second argument selects the direction: 1 for vertical, 0 for horizontal.
    Register(
        std::make_unique<LayoutCreator>("vertical", [](ZeControl* p) -> ZeLayout* { return new ZeLineLayout(p, 1); }));
    Register(std::make_unique<LayoutCreator>("horizontal",
                                             [](ZeControl* p) -> ZeLayout* { return new ZeLineLayout(p, 0); }));
    Register(std::make_unique<LayoutCreator>("overlay",
                                             [](ZeControl* p) -> ZeLayout*
                                             {
                                                 auto* layout = new ZeOverlayLayout(p);
                                                 layout->includeHidden = true;
                                                 return layout;
                                             }));
    Register(std::make_unique<LayoutCreator>(
        "occupyborder", [](ZeControl* p) -> ZeLayout* { return new ZeOccupyBorderLayout(p, 0, 0, 0, 0); }));

    // The controls of the control base; the control libraries register their own words.
    Register(std::make_unique<PlainControlCreator>("control", -1));
    Register(std::make_unique<PlainControlCreator>("display", kDisplayType));
    Register(std::make_unique<PlainControlCreator>("editor", kEditorType));

    // Value types.
    auto value = [this](const char* word, ValueCreator::Make make)
    { RegisterValueType(std::make_unique<ValueCreator>(ZeString::Borrow(word), std::move(make))); };
    // "int" and "int32" build the same binding but are two entries, each with its own creator and
    // each counted.
    value("int", Range<ZeValueBindingInt, int32_t>(0, 1, 0));
    value("int32", Range<ZeValueBindingInt, int32_t>(0, 1, 0));
    value("int16", Range<ZeValueBindingInt16, int16_t>(0, 1, 0));
    value("int64", Range<ZeValueBindingInt64, int64_t>(0, 1, 0));
    value("float", Range<ZeValueBindingFloat, float>(0.0f, 1.0f, 0.0f));
    value("double", Range<ZeValueBindingDouble, double>(0.0, 1.0, 0.0));
    // This binding takes only a value and no limits, so it cannot go through Range.
    value("stepdouble", [] { return std::make_unique<ZeValueBindingStepDouble>(ZeValueRef<double>(0.0)); });
    value("percents", Range<ZeValueBindingPercent, double>(0.0, 1.0, 0.0));
    value("panorama", Range<ZeValueBindingPanorama, double>(-1.0, 1.0, 0.0));
    value("pitch", Range<ZeValueBindingPitch, double>(-12.0, 12.0, 0.0));
    value("timems", Range<ZeValueBindingTime, double>(0.0, 1.0, 1.0));
    value("volume", Range<ZeValueBindingVolume, double>(0.0, 1.0, 1.0));
    value("frequencylinear", Range<ZeValueBindingFrequency, double>(20.0, 20000.0, 1000.0));
    value("frequency", Range<ZeValueBindingFrequencyLog, double>(20.0, 20000.0, 0.0));
    // Limits and value are exponents here, not frequencies: about 1.301 to 4.301, starting at
    // about 2.643, which stands for 440. The "frequencylinear" word takes its numbers directly.
    value("frequencylog",
          Range<ZeValueBindingLog10Frequency, double>(std::log10(20.0), std::log10(20000.0), std::log10(440.0)));
    for (int32_t id = 0; id < static_cast<int32_t>(ZeNameTableId::Count); ++id)
    {
        // The maker captures the table itself by reference, not the loop's local name, so it stays
        // valid after the loop but needs a table that outlives the factory's use. Tables without a
        // word get no entry. As these come last, a table word equal to one above would replace it.
        const ZeNameTable& table = GetNameTable(static_cast<ZeNameTableId>(id));
        if (table.word != nullptr)
            value(table.word, [&table]
                  { return std::make_unique<ZeValueBindingEnum>(ZeValueRef<int32_t>(table.defaultIndex), table); });
    }
}

ZeControlFactory::~ZeControlFactory()
{
    // The buckets hold raw pointers that InsertInto released from their unique_ptr, so each
    // creator has to be deleted here.
    for (auto& bucket : m_elements)
        for (int32_t i = 0; i < bucket.Count(); ++i)
            delete bucket[i];
    for (auto& bucket : m_valueTypes)
        for (int32_t i = 0; i < bucket.Count(); ++i)
            delete bucket[i];
}

ZeControlFactory& ZeControlFactory::Get()
{
    // Built on the first call and destroyed at exit. The constructor must not reach Get, directly
    // or through a creator, because the static would still be under construction.
    static ZeControlFactory s_factory;
    return s_factory;
}

void ZeControlFactory::Register(std::unique_ptr<ElementCreator> creator)
{
    // The bucket is worked out in a statement of its own, while the creator still holds the name.
    // Within the call below, the move could empty the pointer before the name is read.
    const int32_t bucket = BucketOf<ElementCreator>(creator->name, kElementBuckets);
    InsertInto(m_elements[bucket], std::move(creator), m_elementCount);
}

void ZeControlFactory::RegisterValueType(std::unique_ptr<ValueTypeCreator> creator)
{
    // Read before the move for the same reason as in Register.
    const int32_t bucket = BucketOf<ValueTypeCreator>(creator->name, kValueTypeBuckets);
    InsertInto(m_valueTypes[bucket], std::move(creator), m_valueTypeCount);
}

ZeControlFactory::ElementCreator* ZeControlFactory::FindElementCreator(const ZeString& word) const
{
    // The result stays owned by the factory and is valid until the same word is registered again.
    return FindIn(m_elements[BucketOf<ElementCreator>(word, kElementBuckets)], word);
}

ZeControlFactory::ValueTypeCreator* ZeControlFactory::FindValueTypeCreator(const ZeString& word) const
{
    return FindIn(m_valueTypes[BucketOf<ValueTypeCreator>(word, kValueTypeBuckets)], word);
}

ZeControlFactory& EnsureControlFactory()
{
    return ZeControlFactory::Get();
}
