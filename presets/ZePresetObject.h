// ZePresetObject: the base of everything stored as presets: a preset's display name and the naming of a new one.
#pragma once

#include "core/ZeObject.h"
#include "core/text/ZeString.h"

#include <cstdint>

class ZeControl;
class ZeXMLElement;
struct ZeStoreContext;

/// One showing of the name-and-note dialog: title, the name and the note to edit (in and out) and
/// the note's caption. True for "Ok", false for "Cancel" or a closed dialog. The window system
/// installs the real dialog; tests install their own.
using ZePresetNameDialog = bool (*)(ZeControl* parent, const ZeString& title, ZeString& name,
                                    const ZeString& noteCaption, ZeString& note);

/// The base of every object whose settings are kept as presets (controls, graphs, plug-ins): it
/// names a preset element and asks the user for the name and note of a new one. Derived classes
/// call the base SavePreset first and then write their own content into the element, and load it
/// back in LoadPreset.
///
/// Elements are the caller's; nothing is kept. GUI thread. The dialog's and the element's
/// ZeExceptions pass to the caller; nothing is written before a non-empty name is confirmed.
class ZePresetObject : public ZeObject
{
public:
    ZePresetObject() noexcept = default;
    ~ZePresetObject() override = default;

    /// Whether the object draws a preview of a preset's content (none here).
    virtual bool HasContentPreview() const { return false; }
    /// Whether GetPresetName needs the expanded content of a compressed preset (never, here).
    virtual bool NamesNeedContent() const { return false; }
    /// False when the element has no "name" (text untouched); otherwise text becomes the name, or
    /// "Unnamed preset" for an empty one, and the result is true.
    virtual bool GetPresetName(ZeXMLElement& preset, ZeString& text, ZeControl* window);
    /// With alreadyNamed: true at once. Otherwise asks for name and note ("Preset " and index + 1
    /// proposed when proposedName is empty), repeating while the name is empty; writes "name" and
    /// "info" and returns true, or false when the user cancels (or no dialog is installed).
    virtual bool SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                            const ZeString& proposedName);
    /// Applies a preset element; false when it was not applied. The base applies nothing.
    virtual bool LoadPreset(ZeXMLElement& preset, ZeControl* window);
    /// Runs after the randomizer loaded a merged preset. The base does nothing.
    virtual void PostProcess() {}

    /// Installs the name-and-note dialog (null: none, SavePreset then cancels). Returns the old one.
    static ZePresetNameDialog SetNameDialog(ZePresetNameDialog dialog) noexcept;
};

/// The preset object of an owner that saves and loads its presets itself: both calls go to the
/// owner's SavePreset and LoadPreset of the same arguments, and the randomizer's post-processing to
/// the owner's PostProcess when it has one. The owner outlives the object.
template <class Owner> class ZeForwardingPresetObject final : public ZePresetObject
{
public:
    explicit ZeForwardingPresetObject(Owner& owner) noexcept
        : m_owner(owner)
    {
    }
    bool SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                    const ZeString& proposedName) override
    {
        return m_owner.SavePreset(preset, presetIndex, parent, alreadyNamed, proposedName);
    }
    bool LoadPreset(ZeXMLElement& preset, ZeControl* window) override { return m_owner.LoadPreset(preset, window); }
    void PostProcess() override
    {
        if constexpr (requires(Owner & owner) { owner.PostProcess(); })
            m_owner.PostProcess();
    }

private:
    Owner& m_owner;
};

/// A preset object whose whole preset goes through one Store routine that both loads and saves
/// (envelope generators, colour settings, preset managers of plug-ins, designer panels): saving
/// names the preset first (ZePresetObject::SavePreset) and then stores into the element; loading
/// stores out of it. Failures of Store pass to the caller.
class ZeStoredPresetObject : public ZePresetObject
{
public:
    /// Reads (context not saving) or writes (saving) the object's settings on context.element.
    virtual void Store(ZeStoreContext& context) = 0;

    /// The base naming; when it succeeds, Store with a saving context on the element. Answers
    /// the base's result.
    bool SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                    const ZeString& proposedName) override;
    /// Store with a loading context on the element; true.
    bool LoadPreset(ZeXMLElement& preset, ZeControl* window) override;
};
