// ZeKeptElement: a stored sub-element that the plug-in keeps as it was read and writes back
// unchanged, for a part of its state whose objects it does not build itself.
#pragma once

#include <memory>

class ZeXMLElement;
struct ZeStoreContext;

/// One named sub-element of a store, kept whole: a load copies the sub-element (found or added, so a
/// missing one is kept empty, as a part at its defaults), a save writes the copy back into the
/// sub-element found or added there (an empty one when nothing was loaded). Owns its copy. The
/// thread of the store.
class ZeKeptElement
{
public:
    /// The name must outlive the object (a literal).
    explicit ZeKeptElement(const char* name) noexcept;
    ~ZeKeptElement();
    ZeKeptElement(const ZeKeptElement&) = delete;
    ZeKeptElement& operator=(const ZeKeptElement&) = delete;

    /// Loads or saves as the context says; returns the sub-element of the context's element.
    ZeXMLElement* Store(ZeStoreContext& context);
    /// Forgets the copy: the part is at its defaults.
    void Reset() noexcept;
    /// The copy (null while the part is at its defaults); the owner may adjust it after a load.
    ZeXMLElement* Get() const noexcept { return m_kept.get(); }

private:
    const char* m_name;
    std::unique_ptr<ZeXMLElement> m_kept;
};
