// The editors of the hosting plug-in kinds: the module lists, the modular designer, the tabbed
// multi-plug-in, the multiband plug-in and the synthesizer.
#pragma once

#include "hosting/ZeAudioPluginListBase.h"
#include "hosting/ZeAudioPluginModular.h"
#include "hosting/ZeAudioPluginMulti.h"
#include "hosting/instruments/ZeSynthesizer.h"
#include "hosting/multiband/ZeAudioPluginMB.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"

/// The editor of a ZeAudioPluginListBase: the plug-in editor with the build steps of its kind. Made by
/// ZeAudioPluginListBase::CreateEditorObject; see ZeAudioPluginEditor for its ownership. GUI thread.
class ZeAudioPluginListBaseEditor : public ZeAudioPluginEditor
{
public:
    explicit ZeAudioPluginListBaseEditor(ZeAudioPluginListBase& plugin)
        : ZeAudioPluginEditor(plugin)
        , m_plugin(plugin)
    {
    }

    /// The editor: the collapsible "Module list" on the left with the list panel (CreateListPanel)
    /// in it, and the captioned parameters panel "PluginParameters" beside it, which shows the
    /// selected module's editor.
    void BuildPluginEditor(ZeControl* client) override;
    /// Under the editor lock: the list panel and the parameters panel forgotten (ReleaseEditor),
    /// then the base's teardown of the contents. "Could not acquire lock." when the lock is busy.
    void DestroyEditorContents() override;
    /// The plug-in's own GUI set-up, then the parameters panel and every external window captioned
    /// with the name of the module it shows.
    void SetupGUI() override;

protected:
    /// The plug-in this editor shows, as its own kind.
    ZeAudioPluginListBase& m_plugin;
};

/// The editor of a ZeAudioPluginModular: the plug-in editor with the build steps of its kind. Made by
/// ZeAudioPluginModular::CreateEditorObject; see ZeAudioPluginEditor for its ownership. GUI thread.
class ZeAudioPluginModularEditor : public ZeAudioPluginEditor
{
public:
    explicit ZeAudioPluginModularEditor(ZeAudioPluginModular& plugin)
        : ZeAudioPluginEditor(plugin)
        , m_plugin(plugin)
    {
    }

    /// The plug-in's own GUI set-up, then the designer's panel and every external window captioned
    /// with the name of the module it shows.
    void SetupGUI() override;
    /// The designer (hosting/editors/ZeModularDesigner.cpp): the grid docked left, the selected
    /// module's editor in the panel "ModularPlugin" beside it.
    void BuildPluginEditor(ZeControl* client) override;
    /// Forgets the grid and the panel, then the base's teardown of the editor's contents.
    void DestroyEditorContents() override;

protected:
    /// The plug-in this editor shows, as its own kind.
    ZeAudioPluginModular& m_plugin;
};

/// The editor of a ZeAudioPluginMulti: the plug-in editor with the build steps of its kind. Made by
/// ZeAudioPluginMulti::CreateEditorObject; see ZeAudioPluginEditor for its ownership. GUI thread.
class ZeAudioPluginMultiEditor : public ZeAudioPluginEditor
{
public:
    explicit ZeAudioPluginMultiEditor(ZeAudioPluginMulti& plugin)
        : ZeAudioPluginEditor(plugin)
        , m_plugin(plugin)
    {
    }

    /// The generic editor, then the "PluginTabs" panel: a tab per module (its switch bound to the
    /// module's PluginEnabled, dragging reorders the processing) and a page per module with the
    /// module's editor and an "Enable" caption button.
    void BuildPluginEditor(ZeControl* client) override;
    /// Under the editor lock: the plug-in's own contents, the tabs panel and every module's editor.
    void DestroyEditorContents() override;

protected:
    /// The plug-in this editor shows, as its own kind.
    ZeAudioPluginMulti& m_plugin;
};

/// The editor of a ZeAudioPluginMB: the plug-in editor with the build steps of its kind. Made by
/// ZeAudioPluginMB::CreateEditorObject; see ZeAudioPluginEditor for its ownership. GUI thread.
class ZeAudioPluginMBEditor : public ZeAudioPluginEditor
{
public:
    explicit ZeAudioPluginMBEditor(ZeAudioPluginMB& plugin)
        : ZeAudioPluginEditor(plugin)
        , m_plugin(plugin)
    {
    }

    /// The band graph, the band panels with each band plug-in's editor, the master panel and the
    /// global controls (nothing in the device-only mode; no graph and no band panels with
    /// FixedBands).
    void BuildPluginEditor(ZeControl* client) override;
    /// Forgets every editor pointer (and closes an open band menu) under the editor lock.
    void DestroyEditorContents() override;
    /// The settings window with the multiband panel "Dry/Wet affects..."
    /// (hosting/multiband/editors/ZeMultibandSettingsPanel.cpp).
    ZeControl* CreateSettingsPanel(ZeControl* parent) override;

protected:
    /// The plug-in this editor shows, as its own kind.
    ZeAudioPluginMB& m_plugin;
};

/// The editor of a ZeSynthesizer: the plug-in editor with the build steps of its kind. Made by
/// ZeSynthesizer::CreateEditorObject; see ZeAudioPluginEditor for its ownership. GUI thread.
class ZeSynthesizerEditor : public ZeAudioPluginEditor
{
public:
    explicit ZeSynthesizerEditor(ZeSynthesizer& plugin)
        : ZeAudioPluginEditor(plugin)
        , m_plugin(plugin)
    {
    }

    void BuildPluginEditor(ZeControl* client) override;

protected:
    /// The plug-in this editor shows, as its own kind.
    ZeSynthesizer& m_plugin;
};
