// The loader's branches that bind no single multiparameter value: the analyzer and tuner displays
// fed by the custom plug-in's display sources, the note button, the lock button and the action
// controls wired to plug-in operations.
#include "customgui/runtime/ZeCustomEditor.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/text/format/ZeFormatter.h"
#include "core/threads/ZeLock.h"
#include "customgui/runtime/ZeCustomGUIControls.h"
#include "customgui/runtime/ZeCustomPlugin.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "gui/ZeControlHelp.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/midi/ZeParamLock.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/parameters/bindings/ZeSmallBindings.h"
#include "plugin/settings/ZePluginOnline.h"

#include <memory>

namespace
{

ZeException CustomGUIError(const ZeString& message)
{
    return ZeException(ZeString(), message, 0);
}

// "source" (required) as a slot index 0..15, else the kind's message.
int32_t ReadSource(ZeXMLElement& element, const char* invalid)
{
    const int32_t source = element.GetRequiredAttribute(ZeHashedString("source")).ToInt();
    if (source - 1 < 0 || source - 1 >= ZeCustomPlugin::kDisplaySlots)
        throw CustomGUIError(ZeString::FromLatin1(invalid));
    return source - 1;
}

// A root address attribute of the custom plug-in (empty when missing).
ZeString RootAddress(ZeCustomPlugin& custom, const char* name)
{
    return custom.root.GetAttributeString(ZeHashedString(ZeString::FromLatin1(name)), ZeString());
}
} // namespace

void ZeCustomEditor::LoadAnalyzer(ZeXMLElement& element, ZeCustomPlugin& custom, BuiltControl& built)
{
    const int32_t slot = ReadSource(element, "Analyzer has invalid source.");
    auto analyzer = std::make_shared<ZeCustomGUIAnalyzer>();
    analyzer->settings.Source = 2;
    const ZeString text = element.GetValue().ToString();
    if (!text.IsEmpty())
    {
        // The settings travel as the Base64 form of a stored tree ("$" in front is accepted).
        ZeXMLElement tree;
        tree.LoadFromString(text[0] == u'$' ? text : ZeString("$").Append(text));
        ZeStoreContext context{0, &tree};
        analyzer->settings.Store(context);
        analyzer->alpha = tree.GetAttributeString(ZeHashedString("Alpha"), ZeString()).IsEmpty()
                              ? 0.75
                              : tree.FindAttribute(ZeHashedString("Alpha"))->GetValue().ToDouble();
    }
    // The engine analyses by the settings; it is fed the plug-in's processed output alone (the
    // item offers neither input nor side-chain), and analyses while hidden too.
    analyzer->settings.ConfigureEngine(analyzer->engine);
    analyzer->engine.enableWhenHidden = true;
    analyzer->engine.openViews = 1;
    auto* graph = new ZeCustomGUIAnalyzerDisplay(this, ZeString("Graph"), analyzer);
    {
        ZeLockGuard guard(custom.displayLock, true, 1);
        custom.analyzerSlots[slot] = std::move(analyzer);
    }
    built.control = graph;
    built.natural = graph->size;
}

void ZeCustomEditor::LoadTuner(ZeXMLElement& element, ZeCustomPlugin& custom, BuiltControl& built)
{
    const int32_t slot = ReadSource(element, "Tuner has invalid source.");
    auto tuner = std::make_shared<ZeCustomGUITuner>();
    const ZeString notes = element.GetAttributeString(ZeHashedString("notes"), ZeString());
    if (!notes.IsEmpty())
    {
        ZeArray<ZeString> parts;
        notes.SplitByChar(u',', parts);
        // At most six notes; the table's further slots stay empty.
        for (int32_t i = 0; i < std::min(parts.Count(), 6); ++i)
        {
            parts[i].Trim();
            tuner->settings.notes[i] = ZeVariant(parts[i]).ToInt();
        }
        for (int32_t i = std::min(parts.Count(), 6); i < ZeTuningSettings::kNoteSlots; ++i)
            tuner->settings.notes[i] = -1;
    }
    tuner->poly.UpdateNoteFrequencies();
    const ZeHashedString kPoly("polytuner");
    if (element.HasAttribute(kPoly) && element.GetAttribute().ToInt() == 0)
    {
        tuner->settings.polyTunerEnabled = false;
    }
    auto* display = new ZeCustomGUITunerDisplay(this, ZeString("Tuner"), tuner);
    if (!tuner->settings.polyTunerEnabled)
        display->displayFlags |= ZeTuningDisplay::kSingleOnly;
    {
        ZeLockGuard guard(custom.displayLock, true, 1);
        custom.tunerSlots[slot] = std::move(tuner);
    }
    built.control = display;
    built.natural = display->size;
}

void ZeCustomEditor::LoadNoteButton(ZeXMLElement& element, ZeCustomPlugin& custom, BuiltControl& built,
                                    const ZeString& target)
{
    const int8_t note = static_cast<int8_t>(element.GetRequiredAttribute(ZeHashedString("note")).ToInt() & 255);
    auto* button = new ZeCustomGUINoteButton(this, target, m_plugin, note, kOwnValueCreator());
    button->LoadTemplate(element, &custom.images);
    built.control = button;
    built.scale = &button->scaleX;
    built.natural = button->size;
}

bool ZeCustomEditor::LoadLockButton(ZeXMLElement& element, ZeCustomPlugin& custom, BuiltControl& built,
                                    const ZeString& target)
{
    element.SetAttribute(ZeHashedString("count"), ZeVariant(ZeString("2")));
    // The numbers of the list, blanks around them taken off and empty parts passed over.
    ZeArray<ZeString> split;
    target.SplitByChar(u',', split);
    ZeArray<ZeString> parts;
    for (ZeString& part : split)
    {
        part.Trim();
        if (!part.IsEmpty())
            parts.Add(part);
    }
    if (parts.IsEmpty())
        throw CustomGUIError(ZeString("Lock doesn't have any targets."));
    const int32_t count = m_plugin->GetMultiParameterCount();
    const int32_t first = ZeVariant(parts[0]).ToInt();
    if (first - 1 < 0 || first - 1 >= count)
        throw CustomGUIError(
            ZeFormatter(ZeString("Invalid lock multiparameter number {0}.")).AddInteger(first).GetText());
    // Only a plug-in with a parameter lock has lock buttons, and only for a multiparameter that may
    // lock: every one when none is marked lockable, else the marked ones.
    if (m_plugin->GetParamLock() == nullptr)
        return false;
    bool anyLockable = false;
    for (int32_t i = 0; i < count; ++i)
        if (ZeMultiParameter* mp = ZePluginModulation(*m_plugin).GetMultiParameter(i); mp != nullptr && mp->GUILockable)
            anyLockable = true;
    if (anyLockable && !ZePluginModulation(*m_plugin).GetMultiParameter(first - 1)->GUILockable)
        return false;
    bool* flag = custom.GetLockFlag(first - 1, count);
    for (ZeString& part : parts)
    {
        const int32_t p = ZeVariant(part).ToInt();
        if (p - 1 < 0 || p - 1 >= count)
            throw CustomGUIError(
                ZeFormatter(ZeString("Invalid lock multiparameter number {0}.")).AddInteger(p).GetText());
        ZePluginModulation(*m_plugin).GetMultiParameter(p - 1)->m_lockIndicator = flag;
    }
    // The flag starts as the parameter lock holds the value (it may be locked already elsewhere).
    ZeMultiParameter* locked = ZePluginModulation(*m_plugin).GetMultiParameter(first - 1);
    const int32_t lockedIndex = m_plugin->FindParameterObject(&locked->Value);
    *flag = m_plugin->GetParamLock()->KeepsIndex(lockedIndex);
    auto* button = new ZeTemplateButton(this, new ZeCustomGUILockBinding(flag, locked), target, true);
    button->LoadTemplate(element, &custom.images);
    built.control = button;
    built.scale = &button->scaleX;
    built.natural = button->size;
    return true;
}

bool ZeCustomEditor::LoadActionControl(ZeXMLElement& element, ZeCustomPlugin& custom, BuiltControl& built,
                                       const ZeString& target)
{
    if (m_embedded)
        return false;
    ZeAudioPlugin* plugin = m_plugin;
    const auto is = [&](const char* name) { return target.EqualsNoCase(ZeString::FromLatin1(name)); };
    if (is("presets"))
    {
        auto* presets = new ZeCustomPluginPresetControl(this, target, plugin);
        presets->LoadTemplate(element, &custom.images);
        built.control = presets;
        built.scale = &presets->scaleX;
        built.natural = presets->size;
        return true;
    }
    struct Named
    {
        const char* name;
        ZeCustomGUIAction action;
    };
    static constexpr Named kActions[] = {
        {"a", ZeCustomGUIAction::SlotA},
        {"b", ZeCustomGUIAction::SlotB},
        {"copyab", ZeCustomGUIAction::CopyAB},
        {"undo", ZeCustomGUIAction::Undo},
        {"redo", ZeCustomGUIAction::Redo},
        {"www", ZeCustomGUIAction::Link},
        {"www2", ZeCustomGUIAction::Link},
        {"help", ZeCustomGUIAction::Link},
        {"email", ZeCustomGUIAction::Mail},
        {"random", ZeCustomGUIAction::Random},
        {"presetprev", ZeCustomGUIAction::PresetStep},
        {"presetnext", ZeCustomGUIAction::PresetStep},
        {"panic", ZeCustomGUIAction::Panic},
        {"menu", ZeCustomGUIAction::Menu},
        {"bypass", ZeCustomGUIAction::Bypass},
        {"limiter", ZeCustomGUIAction::Limiter},
        {"oversampling", ZeCustomGUIAction::Oversampling},
        {"gui", ZeCustomGUIAction::NextGUI},
    };
    ZeCustomGUIAction action = ZeCustomGUIAction::None;
    for (const Named& named : kActions)
        if (is(named.name))
            action = named.action;
    // The switches bind a value; every other action is a button without one.
    ZeValueBinding* binding = nullptr;
    bool owned = true;
    switch (action)
    {
    case ZeCustomGUIAction::SlotA: binding = new ZeValueBinding_Bool(&custom.aIndicator, true); break;
    case ZeCustomGUIAction::SlotB: binding = new ZeValueBinding_Bool(&custom.bIndicator, false); break;
    case ZeCustomGUIAction::Bypass:
        binding = plugin->GetBypassParameter().GetBinding();
        owned = false;
        break;
    case ZeCustomGUIAction::Limiter: binding = new ZeCustomGUIFlagBinding(&plugin->GetPluginSettings().limiter); break;
    case ZeCustomGUIAction::Oversampling:
        binding = new ZeValueBindingInt(ZeValueRef<int32_t>(&custom.oversampling), 0, custom.oversamplingMaximum);
        break;
    default: break;
    }
    auto* button = new ZeCustomGUIActionButton(this, binding, target, owned && binding != nullptr, action);
    built.control = button;
    button->LoadTemplate(element, &custom.images);
    built.scale = &button->scaleX;
    built.natural = button->size;
    if (action == ZeCustomGUIAction::Link)
    {
        const bool help = is("help");
        button->address = RootAddress(custom, is("www2") ? "www2" : help ? "wwwhelp" : "www");
        if (help && !custom.root.HasAttribute(ZeHashedString("wwwhelp")))
            button->address = RootAddress(custom, "www");
        if (button->address.IsEmpty() && !is("www2"))
            button->configurationLink = help ? 2 : 1;
    }
    else if (action == ZeCustomGUIAction::Mail)
        button->address = RootAddress(custom, "email");
    else if (action == ZeCustomGUIAction::PresetStep)
    {
        button->presetIndex = custom.FindPresetID(element.GetAttributeString(ZeHashedString("presetid"), ZeString()));
        button->step = is("presetprev") ? -1 : 1;
    }
    const bool onChange = action == ZeCustomGUIAction::SlotA || action == ZeCustomGUIAction::SlotB ||
                          action == ZeCustomGUIAction::Bypass || action == ZeCustomGUIAction::Limiter ||
                          action == ZeCustomGUIAction::Oversampling;
    if (action == ZeCustomGUIAction::Bypass)
    {
        // The switch shows the bypass however it changes (the host, a preset), not only by its click.
        ZeGlobalEventLock lock;
        plugin->GetBypassParameter().OnChange.AddHandlerUnique(button, [button](ZeParameterEventArgs&)
                                                               { button->Actualise(); });
    }
    if (onChange)
        button->ChangeEvent.AddHandler(this, [this, button](ZeControlEventArgs&) { RunAction(*button); });
    else if (action != ZeCustomGUIAction::None)
        button->ClickEvent.AddHandler(this, [this, button](ZeControlEventArgs&) { RunAction(*button); });
    return true;
}

void ZeCustomEditor::RunAction(ZeCustomGUIActionButton& button)
{
    ZeAudioPlugin& plugin = *m_plugin;
    ZeCustomPlugin& custom = ZeCustomPlugin::Of(plugin);
    try
    {
        switch (button.action)
        {
        case ZeCustomGUIAction::SlotA:
        case ZeCustomGUIAction::SlotB:
            // The button toggled its indicator; the switch sets both as the slot it makes current.
            custom.SwitchAB(plugin);
            break;
        case ZeCustomGUIAction::CopyAB: OnCopyABClick(); break;
        case ZeCustomGUIAction::Undo: plugin.Undo(); break;
        case ZeCustomGUIAction::Redo: plugin.Redo(); break;
        case ZeCustomGUIAction::Link:
            if (button.configurationLink == 1)
                OpenWebSite();
            else if (button.configurationLink == 2)
                OpenHelpPage();
            else
                ZeFile::ExecuteWWW(button.address);
            break;
        case ZeCustomGUIAction::Mail: ZeFile::ExecuteMail(button.address, ZeString()); break;
        case ZeCustomGUIAction::Random:
            custom.RandomizePresetID(plugin, *custom.presetIDs[0], (GetModifierKeys() & kModifierControl) != 0);
            break;
        case ZeCustomGUIAction::PresetStep:
            if (button.presetIndex >= 0 && button.presetIndex < custom.presetIDs.Count())
                custom.StepPreset(plugin, button.step, *custom.presetIDs[button.presetIndex]);
            break;
        case ZeCustomGUIAction::Panic: ZeAudioPluginEditor::Of(plugin).Panic(); break;
        case ZeCustomGUIAction::Menu: ShowSettingsMenu(); break;
        case ZeCustomGUIAction::Bypass: plugin.NotifyHostBypass(); break;
        case ZeCustomGUIAction::Limiter: plugin.Setup(); break;
        case ZeCustomGUIAction::Oversampling: custom.ApplyOversampling(plugin, true); break;
        case ZeCustomGUIAction::NextGUI:
        {
            ZeControlEventArgs args;
            args.control = this;
            NextGUIEvent.Post(args);
            break;
        }
        case ZeCustomGUIAction::None: break;
        }
    }
    catch (const ZeException& error)
    {
        ShowLoaderError(error);
    }
    Invalidate();
}

void ZeCustomEditor::ShowLoaderError(const ZeException& error)
{
    ShowErrorBox(this, ZeContentPtr(error.GetMessage(), 24), ZeString());
}

void ZeCustomEditor::OnCopyABClick()
{
    ZeAudioPlugin& plugin = *m_plugin;
    ZeCustomPlugin& custom = ZeCustomPlugin::Of(plugin);
    const uint8_t modifiers = GetModifierKeys();
    // Ctrl before Alt: with both held the settings are saved.
    if ((modifiers & (kModifierControl | kModifierAlt)) == 0)
    {
        custom.CopyAToB(plugin);
        return;
    }
    const bool save = (modifiers & kModifierControl) != 0;
    ZeFileTypeFilterList filters;
    filters.Add(ZeString("Settings files"), ZeString("settings"));
    ZeString path;
    if (!ZeSelectFile(this, ZeString("SaveSettings"), save,
                      ZeString::FromLatin1(save ? "Save settings" : "Load settings"), &filters, ZeString(), path))
        return;
    if (save)
        custom.SaveSettingsFile(plugin, path);
    else
        custom.LoadSettingsFile(plugin, path);
}
