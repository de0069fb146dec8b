// Helpers of the preset window tests: a styled headless scope with an editor window, an owner that
// stores one value, a preset file of its own, and a stand-in preset window.
#pragma once

#include "dialogs/ZeMessageDialog.h"
#include "dialogs/presets/ZePresetMenu.h"
#include "gui/ZeCaptionButton.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/support/ZeTestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace presettest
{
inline ZeString Z(const std::string& utf8)
{
    return ZeString::FromUTF8(utf8);
}

inline std::string U(const ZeString& s)
{
    return s.ToUTF8();
}

/// An owner that stores the attribute "Value" of a "Settings" sub-item and records what it loads.
class Owner : public ZePresetObject
{
public:
    std::string value = "v";
    std::vector<std::string> loaded;

    bool SavePreset(ZeXMLElement& preset, int32_t index, ZeControl* parent, bool named, const ZeString& name) override
    {
        if (!ZePresetObject::SavePreset(preset, index, parent, named, name))
            return false;
        preset.FindOrAddSubItem(ZeString("Settings"))->SetAttribute("Value", ZeVariant(Z(value)));
        return true;
    }
    bool LoadPreset(ZeXMLElement& preset, ZeControl*) override
    {
        ZeXMLElement* settings = preset.FindSubItem(ZeString("Settings"));
        if (!settings)
            return false;
        loaded.push_back(U(settings->GetAttributeString("Value", ZeString())));
        return true;
    }
};

/// The stand-in preset window: a top-level window of the root; counts how many were made.
struct PresetWindows
{
    static inline ZeControl* root = nullptr;
    static inline int made = 0;
    static ZeControl* Make(ZePresetManager&, ZeControl* parent)
    {
        ++made;
        auto* w = new ZeControl(root, ZeString("Presets_Test"));
        w->InitializeAsWindow(parent, ZeString("Presets"));
        w->minimalClientSize = {60, 40};
        return w;
    }
};

/// A styled headless scope with a top-level editor window, the preset windows registered, the
/// message boxes recorded and a preset manager "Test" on its own per-user data folder.
struct Scope
{
    controlstest::StyledScope styled;
    std::string data;
    std::unique_ptr<ZeControl> window;
    Owner owner;
    std::unique_ptr<ZePresetManager> manager;

    Scope()
    {
        data = styled.home.Path() + "/.local/share/KorvantaProduction";
        std::filesystem::create_directories(data);
        ZeRegisterPresetWindows();
        PresetWindows::root = &styled.root;
        PresetWindows::made = 0;
        ZePresetManager::SetPresetWindowFactory(&PresetWindows::Make);
        ZeTestMessageBoxes::Clear();
        window = std::make_unique<ZeControl>(&styled.root, ZeString("Editor"));
        window->InitializeAsWindow(nullptr, ZeString("Editor"));
        window->style = styled.style.get();
        window->minimalClientSize = {300, 200};
        manager = std::make_unique<ZePresetManager>();
    }
    ~Scope()
    {
        manager.reset();
        window.reset();
        ZePresetManager::SetPresetWindowFactory(nullptr);
        ZePresetManager::SetWindowHooks(ZePresetWindowHooks{});
        ZePresetManager::SetSecretFeatures(false);
        ZeTestMessageBoxes::Clear();
        ZeTestMessageBoxes::SetAnswer(-1);
        styled.system.modifiers = 0;
    }

    /// Writes the preset file "Test.presets" with the root's content and attaches the manager.
    void Attach(const std::string& content)
    {
        WriteFile(data + "/Test.presets", "<?xml version=\"1.0\"?><Test>" + content + "</Test>");
        manager->Setup(&owner, Z("Test"), window.get(), ZeString());
    }
    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    /// The texts of the boxes shown since the last call.
    static std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (const ZeMessageBoxRequest& r : ZeTestMessageBoxes::Take())
            texts.push_back(r.text);
        return texts;
    }
    /// The caption button of the window with that id and position, or null.
    ZeCaptionButton* Button(const char* id, int16_t position) const
    {
        for (ZeCaptionButton* b : window->captionButtons)
            if (U(b->id) == id && b->position == position)
                return b;
        return nullptr;
    }
    /// Runs the button's click as the caption panel would (posted, then the queue runs).
    void Click(ZeCaptionButton* button)
    {
        ZeControlEventArgs args;
        args.control = window.get();
        button->ClickEvent.Post(args);
        ZeGlobalEventQueue().Run();
    }
};

/// "<preset name=...><Settings Value=.../></preset>".
inline std::string Preset(const std::string& name, const std::string& value)
{
    return "<preset name=\"" + name + "\"><Settings Value=\"" + value + "\"/></preset>";
}
} // namespace presettest
