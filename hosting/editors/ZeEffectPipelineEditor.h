// ZeEffectPipelineEditor: the FX list that edits an effect pipeline: one row per effect and a last
// plus row, with Delete and the menu's actions (save, load, copy, paste, randomise).
#pragma once

#include "controls/lists/ZeListBox.h"
#include "drawing/ZeTimer.h"

#include <cstdint>
#include <functional>
#include <memory>

class ZeAudioPlugin;
class ZeButton;
class ZeEffectPipeline;
class ZeProcessorBrowser;
class ZeXMLElement;

/// Edits one pipeline of a plug-in: the rows show the effects by name, the last row is the list
/// box's extra row (the "add" icon) that opens the effect browser. Every change is one undo step of the plug-in's root,
/// made under the plug-in's locks. Does not own the plug-in or the pipeline; owns its browser. GUI thread.
class ZeEffectPipelineEditor : public ZeListBox
{
public:
    /// The values of the menu's items.
    enum MenuItem : int32_t
    {
        kSave = 1,
        kLoad = 2,
        kCopy = 10,
        kPaste = 11,
        kPasteAdd = 12,
        kRandomize = 20,
        kAddRandom = 21,
        kRandomizeAll = 22,
    };

    ZeEffectPipelineEditor(ZeAudioPlugin& plugin, ZeControl* parent, const ZeString& id);
    ~ZeEffectPipelineEditor() override;

    /// Binds the pipeline (null: none) and shows its effects.
    void SetPipeline(ZeEffectPipeline* pipeline);
    ZeEffectPipeline* GetPipeline() const noexcept { return m_pipeline; }
    /// Rebuilds the rows: one per effect; the extra row follows them. Subscribes the effects first.
    void Refresh();
    /// Subscribes the rows' rebuild to every effect's bypass change, so that a bypass switched
    /// elsewhere (the effect's editor, the host) shows in its check mark; each effect once.
    void SubscribeEffects();

    /// Opens the browser over the effect registry at the pointer.
    void ShowEffectBrowser();
    /// The browser's choice: 10 + k creates registry entry k at the end, selects it and opens its
    /// editor; an effect that cannot be created shows "An attempt to create the plugin failed. You
    /// can try to reinstall it.".
    void OnEffectChosen(int64_t value);
    /// Deletes the effect of the row (nothing for the plus row or no row).
    void OnDeleteEffect(int32_t row);
    /// One of the menu's actions; a failure is shown in an error box and changes nothing more.
    void OnMenu(int32_t value);
    /// The "Menu" button: the effects menu (save, load, copy, paste, paste add, then the three
    /// randomisations) at the pointer, held by the button; its choice goes to OnMenu. Nothing
    /// without a pipeline.
    void ShowMenu();
    /// Opens the editor window of the effect of the row in front, titled with the list's caption
    /// (its first line break a blank), " : " and the effect's name (the name alone under an empty
    /// caption). Nothing for the plus row; a plug-in whose editor cannot be shown reports it in
    /// the error box.
    void OpenEffectEditor(int32_t row);
    /// Every 50 ms: the periodic update of every effect (their displays and meters).
    void OnTimer();
    /// A row's check mark switched: the effect runs while checked and is bypassed while not.
    void OnCheckChanged(int32_t row);
    /// A click released over the list: on an effect row Alt deletes it and Shift switches its
    /// bypass; on the plus row (inside its rectangle) the browser opens.
    void OnClick(ZePoint point);
    /// A double click: the effect's editor, or the browser on the plus row or no row.
    void OnDoubleClick();
    /// A row was dragged from one position to another: the effect runs there (one undo step).
    void OnRowMoved(int32_t from, int32_t to);
    /// A left press: the row's effect is the one a drag to another FX list takes, moved with
    /// Shift held, else copied.
    void OnBeginDrag();
    /// Another FX list's effects ("fxmove") are taken; never the list's own.
    bool DragOver(ZeControl* source, const ZeString& text, ZePoint point) override;
    /// Takes the effect pressed in the source list with its complete settings, appended at the
    /// end (one undo step of this list's plug-in); a move deletes it from the source. True when
    /// the drop came from another FX list.
    bool Drop(ZeControl* source, const ZeString& text, ZePoint point) override;
    ZeProcessorBrowser* GetBrowser() const noexcept { return m_browser.get(); }

    /// Asks for the effects file to save to or load from (true: chosen). The framework's file
    /// selector "effectsio" unless replaced.
    std::function<bool(bool saving, ZeString& path)> choosePath;

    /// Checks an effect list before it replaces or joins the pipeline: every "effect" element must
    /// name an effect the registry creates. Throws "An attempt to create the plugin failed. You can
    /// try to reinstall it." otherwise, before anything changed.
    static void CheckEffectList(ZeXMLElement& list);

private:
    /// The rows only (the subscribed effects' handler).
    void RefreshRows();
    /// Replaces (clear) or extends the pipeline by a checked list, as one undo step.
    void LoadList(ZeXMLElement& list, bool clear);

    ZeAudioPlugin* m_plugin;
    ZeEffectPipeline* m_pipeline = nullptr;
    ZeButton* m_delete = nullptr;
    ZeButton* m_menu = nullptr;
    std::unique_ptr<ZeProcessorBrowser> m_browser;
    ZeTimer m_timer;
    /// The effect a drag from this list takes (-1: none) and how: 1 copy, 2 move.
    int32_t m_dragRow = -1;
    int32_t m_dragMode = 0;
};
