#pragma once
// NPluginParameters: the generic panel of an effect's parameters, one control per parameter description the
// effect host lists (groups as panels of their own, switches of a framed group as its caption buttons).
//
// The controls keep values of their own: the audio path reads the descriptions while blocks run, so an
// edit is written into the description under the effect's state lock, and the effect hears of it as it
// hears of a host's change (OnParameterChange, and the pending-apply flag for descriptions that need it).
// The effect reports its own changes through two host callbacks (refresh all, one value changed), which
// only post the panel's notifications; the controls are touched when the notifications run on the GUI
// thread.
//
// GUI thread only; the builders run under the panel window's exclusive lock.

#include <cstdint>

#include "core/containers/NList.h"
#include "core/threads/NEvent.h"
#include "gui/control/NControl.h"
#include "plugin/parameters/NHostParameters.h"
#include "plugin/NPlugin.h"

class NAudioEffectPluginHost;
class NCaptionButton;
class NLayoutSwitch;
class NScroller;

// A parameter changed through the panel: its index in the effect's descriptions.
struct NOnPluginParameterChangeParams : NEventParams {
    int32_t index = -1;
};

class NPluginParameters : public NPanel {
public:
    // The key of the panel in its effect host's user slots (the bytes E, d, P, t in memory order).
    static constexpr int32_t PanelUserKey = 0x74506445;

    // An empty panel; framed panels draw a frame. A scrollable panel shows its content in the scroller
    // "container" (a vertical bar only) unless the shown effect's description asks for no scrolling.
    NPluginParameters(NControl* parent, const NString& id, bool framed, bool scrollable);
    // Removes the generated controls and detaches from the effect host (Clear), so that the host's callbacks
    // never reach a panel that is gone.
    ~NPluginParameters() override;

    // Replaces the controls by those of host's parameters and attaches to host (null: only detaches and
    // empties). The host already shown changes nothing.
    void UpdateParameterControls(NAudioEffectPluginHost* host);
    // Removes the generated controls and detaches; true when one of them held the keyboard focus.
    bool Clear();
    // The control of the parameter shows the description's value again; a parameter shown only as a
    // caption button repaints the panel; an unknown index does nothing.
    void UpdateParameterControl(int32_t index);
    // Every control shows its description again, groups follow their enable flags.
    void UpdateAllParameterControls();

    // The base layout, then every group with an enable button shows its contents enabled as its flag says.
    void UpdateLayout() override;

    NAudioEffectPluginHost* EffectHost() const noexcept { return effectHost_; }
    // The value a control shows of a float description: finite and inside the range.
    static double ShownValue(const NParameterInfo& info) noexcept;
    // The control made for the parameter (a group's panel, a button, a value control or a caption
    // button's holder), or null.
    NControl* ParameterControl(int32_t index) const;
    // The caption button made for a switch parameter, or null.
    NCaptionButton* ParameterCaptionButton(int32_t index) const;

    // Host callbacks (installed while attached): opcode 2 posts the refresh notification, opcode 3 (the
    // parameter index in place of the opcode) the value-changed notification. Any thread.
    static int64_t HostRefreshAll(NPluginHost* host, int32_t opcode, NHostCallArgs& args);
    static int64_t HostValueChanged(NPluginHost* host, int32_t index, NHostCallArgs& args);

    // The plug-in's view of the panel (host parameters refresh their controls through it).
    class View final : public NParameterPanelView {
    public:
        explicit View(NPluginParameters& panel) : panel_(panel) {}
        void UpdateParameterControl(int32_t index) override { panel_.UpdateParameterControl(index); }
        void Refresh() override { panel_.UpdateAllParameterControls(); }
        void UpdateParameterControls(NAudioEffectPluginHost* host) override { panel_.UpdateParameterControls(host); }

    private:
        NPluginParameters& panel_;
    };
    View view{*this};

    // Posted by the effect host: one value changed (code = index; negative: all of them), or the enabled
    // states or the whole set changed.
    NEvent<NOnNotifyParams> valueChangedNotification;
    NEvent<NOnNotifyParams> refreshNotification;
    // Posted after the user changed a parameter through the panel.
    NEvent<NOnPluginParameterChangeParams> parameterChange;

    // Description flags that split the content into areas: "standard" (the parameters), "user" and
    // "right"; with LeftRightSplit "standard" above "user" on the left of "right"; with NaturalSideWidth
    // "right" keeps its natural width.
    static constexpr uint32_t NoScrolling = 0x4;
    static constexpr uint32_t SplitAreas = 0x8;
    static constexpr uint32_t NaturalSideWidth = 0x10;
    static constexpr uint32_t LeftRightSplit = 0x20;

    // Where the effect may put controls of its own (handed to it when the panel attaches): the "user" area,
    // else the content itself.
    NControl* userContainer = nullptr;
    // The "right" area, or null.
    NControl* sideContainer = nullptr;

    // Panel options, read by the next build: all groups in one "standard" area placed at the left, and
    // every group collapsable.
    bool singleStandardArea = false;
    bool collapsableGroups = false;

    // Null for a panel made without scrolling.
    NScroller* Scroller() const noexcept { return scroller_; }
    // What the controls were built in: the scroller's container while the panel scrolls, else the fill
    // container.
    NControl* ContentRoot() const noexcept { return contentRoot_; }
    // The editor mode of the last build: 0 sliders, 1 knobs, 2 value buttons.
    int32_t EditorMode() const noexcept { return editorMode_; }

protected:
    // A parameter was changed through the panel, or the effect reported a change of it; the adapters'
    // panels tell the host.
    virtual void OnParameterControlChanged(int32_t) {}
    // The effect whose descriptions the panel shows (null while detached).
    NPlugin* ShownEffect() const noexcept;
    // The control of one description of the shown effect in container, for an editor mode (0 sliders, 1 knobs,
    // 2 value buttons), or null. Numbers: a slider, a knob or a value button by the mode (none for another
    // mode), an integer marked as switcher a switcher; lists: a switcher, or a selector row when marked; a
    // switch a check box captioned with the name; a text an edit. label comes back false where the control
    // shows the name itself (knobs, check boxes). A number with help text gets the line of its range and
    // default in its own texts after it. valueHolder (may be null) receives the control's value object, null
    // where the control has none (check box, edit) or no control was made.
    NControl* CreateParameterControl(NParameterInfo& info, NControl* container, NValue** valueHolder, bool& label,
                                     int32_t mode);

private:
    enum class Kind : uint8_t { Value, Check, Text, Button, Group, Caption };
    struct Entry {
        int32_t index;
        Kind kind;
        NControl* control;       // the holder group for a caption button
        NCaptionButton* button;  // caption buttons and group enable buttons
        NControl* group;         // the group whose enable flag also enables the control, or null
    };

    void Build(NPluginDescription& description);
    // The area containers the description's flags ask for in root; answers the container of the
    // parameters.
    NControl* BuildAreas(NControl* root, uint32_t flags);
    // Left and right areas without a natural side width share the width as their minimal widths do.
    void ShareSplitWidth();
    // Gives the host back its callbacks and user slot and tells the effect its controls are gone.
    void Detach() noexcept;
    // The entry's enabled state from its parameter's flag: a control's own enabled flag, a caption button's
    // enabled mark; a group's contents also follow its enable flag (UpdateGroupContent).
    void UpdateEnabled(const Entry& entry);
    // A group's contents count as enabled while its enable flag is set (NControl::SetContentEnabled).
    void UpdateGroupContent(const Entry& group);
    // Writes what entry's control shows into its description, under the effect's state lock.
    void WriteValue(const Entry& entry);
    // Reads the description into entry's control.
    void ReadValue(const Entry& entry);
    // The user changed the parameter: the effect, the hook, the parameter-change event.
    void ParameterEdited(int32_t index);
    const Entry* FindEntry(int32_t index) const;
    const Entry* FindEntryOf(const void* sender) const;

    void OnControlChanged(NOnNotifyParams* params);
    void OnButtonClicked(NOnClickParams* params);
    void OnCaptionButtonClicked(NOnItemParams<NCaptionButton*>* params);
    void OnValueChangedNotify(NOnNotifyParams* params);
    void OnRefreshNotify(NOnNotifyParams* params);

    // From the description's processing state; sliders when it names none.
    int32_t editorMode_ = 0;
    NAudioEffectPluginHost* effectHost_ = nullptr;
    NScroller* scroller_ = nullptr;  // children, owned by the panel
    NContainer* fillContainer_ = nullptr;
    NControl* contentRoot_ = nullptr;
    NLayoutSwitch* layoutSwitch_ = nullptr;  // owned by the panel's layouts
    // The "left" area when it shares the width with "right" by their minimal widths, else null.
    NControl* sharedLeft_ = nullptr;
    // Sorted by index; groups, buttons and value controls, then caption buttons in a list of their own.
    // Also known as the control map, the caption-button map, the enable links and the controls' tags
    // (0x54495050 = index, 0x54494150 = the group of an enable button): the handlers find an entry by sender.
    NList<Entry> controls_;
    NList<Entry> captionButtons_;
};
