// ZeControlFactory: the words of layout files (layouts, controls and value types) and their creators.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"

#include <cstdint>
#include <memory>

class ZeControl;
class ZeValueBinding;
class ZeXMLElement;

/// The registry of layout-file words. Element words build a layout or a control on a parent control
/// and load it from its element; value-type words build a `ZeValueBinding` from a "value" element.
/// Words match without regard to case. Every word is registered explicitly: the constructor registers
/// the words whose classes the control base provides, and each control library registers its own
/// words through Register when it starts (there is no self-registration by static objects).
///
/// Ownership: the factory owns its creators. The process-wide factory (Get) lives until exit.
/// GUI thread; registration and lookups take no lock.
class ZeControlFactory
{
public:
    /// Builds a layout or control from an element on a parent control.
    class ElementCreator
    {
    public:
        explicit ElementCreator(const ZeString& word)
            : name(word)
        {
        }
        virtual ~ElementCreator() = default;
        /// Builds on parent from element; addToLayout adds a new control to the parent's last layout.
        virtual void Create(ZeControl* parent, ZeXMLElement& element, bool addToLayout, int32_t reserved) = 0;

        ZeString name;
    };

    /// Builds a value binding from an element (the caller owns it).
    class ValueTypeCreator
    {
    public:
        explicit ValueTypeCreator(const ZeString& word)
            : name(word)
        {
        }
        virtual ~ValueTypeCreator() = default;
        virtual std::unique_ptr<ZeValueBinding> Create(ZeXMLElement& element) = 0;

        ZeString name;
    };

    /// Registers the layout words, the plain control words and every value-type word.
    ZeControlFactory();
    ~ZeControlFactory();
    ZeControlFactory(const ZeControlFactory&) = delete;
    ZeControlFactory& operator=(const ZeControlFactory&) = delete;

    /// The process-wide factory, built on first use.
    static ZeControlFactory& Get();

    /// Takes the creator; a word registered again replaces the earlier creator.
    void Register(std::unique_ptr<ElementCreator> creator);
    void RegisterValueType(std::unique_ptr<ValueTypeCreator> creator);
    ElementCreator* FindElementCreator(const ZeString& word) const;
    ValueTypeCreator* FindValueTypeCreator(const ZeString& word) const;
    int32_t GetElementCount() const noexcept { return m_elementCount; }
    int32_t GetValueTypeCount() const noexcept { return m_valueTypeCount; }

    /// Registers an element word whose control class C is built as new C(parent) and then loaded.
    template <class C> void RegisterControl(const char* word);

private:
    static constexpr int32_t kElementBuckets = 32;
    static constexpr int32_t kValueTypeBuckets = 8;

    ZeArray<ElementCreator*> m_elements[kElementBuckets];
    int32_t m_elementCount = 0;
    ZeArray<ValueTypeCreator*> m_valueTypes[kValueTypeBuckets];
    int32_t m_valueTypeCount = 0;
};

namespace ze::detail
{
/// The shared second half of every control word: loads the new control's element and adds it to the
/// parent's last layout when asked (and when it did not become the parent's overlay control).
void FinishCreatedControl(ZeControl* parent, ZeControl* control, ZeXMLElement& element, bool addToLayout);
} // namespace ze::detail

template <class C> void ZeControlFactory::RegisterControl(const char* word)
{
    class Creator final : public ElementCreator
    {
    public:
        using ElementCreator::ElementCreator;
        void Create(ZeControl* parent, ZeXMLElement& element, bool addToLayout, int32_t) override
        {
            ze::detail::FinishCreatedControl(parent, new C(parent), element, addToLayout);
        }
    };
    Register(std::make_unique<Creator>(ZeString::Borrow(word)));
}

/// The control-type factory the layout loaders use, created on the first call; later calls keep it.
ZeControlFactory& EnsureControlFactory();
