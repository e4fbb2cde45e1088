#pragma once
// Special host parameters: several sub-values of a model edited as a whole,
// a drawn shape (NSignalGenerator: position, custom morph, step sequencer,
// smoothness), an ADSR envelope (NADSR: five times, sustain, smoothing,
// three curve shapes and a reserved value) or the first points of an envelope
// (NEnvelope, or the envelope an NEnvelopeGraphModel shows). Two families: the effect form
// (ParameterSpecialBase) takes the owner effect's state lock and tells the
// effect; the custom form (ParameterSpecialBaseCustom), for models the
// plug-in owns itself, takes the plug-in's processing lock and notifies
// through its change event and callbacks. Every change is made under that
// lock and the model's computed form rebuilt before it is released, so the
// audio thread never sees a half-rebuilt table.

#include <cstdint>

#include "core/containers/NList.h"
#include "core/containers/NTag.h"
#include "core/threads/NEvent.h"
#include "plugin/NAudioPlugin.h"
#include "plugin/parameters/NHostParameters.h"
#include "plugin/NNotifyParams.h"

class NADSR;
class NEnvelope;
class NEnvelopeGraphModel;
class NPlugin;
class NSignalGenerator;
struct NSpecialParameterInfo;

// What a special parameter needs of its model's editor control.
class NParameterEditorView {
public:
    // Brings the editor up to date with its model.
    virtual void Actualise() = 0;
    // Fired when the user edits the model.
    virtual NEvent<NOnNotifyParams>& ChangeEvent() = 0;

protected:
    ~NParameterEditorView() = default;
};

// What an envelope parameter needs of the graph editor that shows its envelope.
class NParameterGraphView {
public:
    // Shows the graph's whole range.
    virtual void ResetVisibleRange() = 0;

protected:
    ~NParameterGraphView() = default;
};

class ParameterSpecialMainBase : public NAudioPlugin::AutomationAdapter {
public:
    NString name;

protected:
    // The editor while one exists.
    NParameterEditorView* Editor() const noexcept { return editorHolder != nullptr ? *editorHolder : nullptr; }
    // Whether the model's editor exists (the envelope form's editor is a graph).
    virtual bool HasEditor() const noexcept { return Editor() != nullptr; }
    // Sends every sub-value to the host after a user edit.
    void OnEditorChange(NOnNotifyParams*) { SendAllAutomation(); }
    // Reconnects OnEditorChange to the editor's change event, when an editor exists.
    void ConnectEditorEvent();
    // Reconnects OnEditorChange to the given event.
    void ConnectChangeEvent(NEvent<NOnNotifyParams>& event);

public:
    NParameterEditorView** editorHolder = nullptr;
};

// The effect form: owner effect's state lock; after a change the effect's
// OnParameterChange(-1) and, while an editor exists, an editor refresh (also
// for silent changes).
template <class T>
class ParameterSpecialBase : public ParameterSpecialMainBase {
public:
    // Brings the editor, when one exists, up to date with the model.
    void UpdateEditor() override;

    NPlugin* ownerEffect = nullptr;
    T* model = nullptr;

protected:
    NSynchronizer* ChangeLock() const noexcept;
    void AfterChange(bool queueWhenSilent, bool silent);
};

// The custom form: the plug-in's processing lock; after a change an editor
// refresh while an editor exists and the change event has a handler, then
// every change callback. Its editor refresh posts the change event, whose
// handler (the model's owner) refreshes the editors.
template <class T>
class ParameterSpecialBaseCustom : public ParameterSpecialMainBase {
public:
    ~ParameterSpecialBaseCustom() override { changeCallbacks.Clear(); }
    // Only notify, without touching the model (the model forms change it first).
    void SetValue(int32_t sub, double v, bool silent) override;
    void Randomize(double amount) override;
    void UpdateEditor() override;

    T* model = nullptr;
    NEvent<NOnNotifyParams> changeEvent;
    NList<NParameterChangeCallback> changeCallbacks;
    // What the change callbacks' owner keeps with them (an owned object is
    // deleted with the parameter).
    NTag callbackSlot;

protected:
    NSynchronizer* ChangeLock() const noexcept;
    void AfterChange(bool queueWhenSilent, bool silent);
};

// A drawn shape: sub-values position (p / 15), custom morph, step sequencer
// and smoothness.
template <class Base>
class ParameterSignalGeneratorT : public Base {
public:
    ParameterSignalGeneratorT() { this->subValueCount = 4; }
    void SetValue(int32_t sub, double v, bool silent) override;
    double GetValue(int32_t sub) override;
    NString GetName(int32_t sub) override;
    NString GetValueName(int32_t sub) override;
    NString GetValueNameFrom01(int32_t sub, double v) override;
    double ParseValueName(int32_t sub, const NString& text) override;
    bool IsInterpolated(int32_t) override { return true; }
    void ConnectEditor() override { this->ConnectEditorEvent(); }
    // Moves the position by up to amount (anywhere from 1 on), draws the
    // custom morph and moves the step sequencer amount, which stays in 0..1.
    void Randomize(double amount) override;
};

// An ADSR envelope: times 0-4 as (t / 10)^(1/4), sustain, smoothing, shapes
// as (s + 1) / 2, and the reserved value 10 that touches nothing else (kept
// in reserved, or where reservedHolder points when an owner that saves it
// keeps it).
template <class Base>
class ParameterADSRT : public Base {
public:
    ParameterADSRT() { this->subValueCount = 11; }
    void SetValue(int32_t sub, double v, bool silent) override;
    double GetValue(int32_t sub) override;
    NString GetName(int32_t sub) override;
    NString GetValueName(int32_t sub) override;
    NString GetValueNameFrom01(int32_t sub, double v) override;
    double ParseValueName(int32_t sub, const NString& text) override;
    void ConnectEditor() override { this->ConnectEditorEvent(); }
    // Draws the times, sustain, smoothing and shapes anew (the amount is not used).
    void Randomize(double amount) override;

    double reserved = 0.5;
    double* reservedHolder = nullptr;

private:
    double& Reserved() noexcept { return reservedHolder != nullptr ? *reservedHolder : reserved; }
};

// The envelope of an effect: its editor is the graph that shows it (the
// editor slot holds an NEnvelopeGraphModel*), and the graph editor around that
// graph is reset to the whole range on an editor refresh.
template <class Base>
class ParameterEnvelopeBase_EnvelopeT : public Base {
public:
    // Connects the editor graph's user edits to the host.
    void ConnectEditor() override;
    // Shows the whole range in the graph editor, when one exists.
    void UpdateEditor() override;

    NEnvelopeGraphModel** graphEditorHolder = nullptr;
    NParameterGraphView** graphViewHolder = nullptr;

protected:
    NEnvelope& Envelope() noexcept { return *this->model; }
    // The envelope needs no lock beyond the owner's.
    NSynchronizer* GraphLock() const noexcept { return nullptr; }
    // The graph told about a host change: the editor graph, while one exists.
    NEnvelopeGraphModel* NotifiedGraph() const noexcept;
    bool HasEditor() const noexcept override { return NotifiedGraph() != nullptr; }
};

// The envelope that an envelope graph shows: reached through the graph and
// guarded by the graph's lock too (taken after the owner's): the graph's
// editor moves the points on the GUI thread under that lock alone, and
// without it the two threads would race on the point list (a point read or
// written while the list grows).
template <class Base>
class ParameterEnvelopeBase_GraphT : public Base {
public:
    // Connects the graph's user edits to the host, while the editor exists.
    void ConnectEditor() override;

protected:
    NEnvelope& Envelope() noexcept;
    // The graph's lock when it is not the owner's.
    NSynchronizer* GraphLock() const noexcept;
    NEnvelopeGraphModel* NotifiedGraph() const noexcept { return this->model; }
};

// Four sub-values for each of the first five points of an envelope (X and Y
// on the envelope's ranges, curvature as (c + 1) / 2, smoothness); a point
// that does not exist reads 0, has no text and ignores writes, and so does a
// locked point's every write. A value that is no finite number is ignored,
// others are held in 0..1. After a change the notified graph gets only its
// second change event: its first carries user edits to the host, and a host
// change must not come back as automation.
template <class Base>
class ParameterEnvelopeT : public Base {
public:
    static constexpr int32_t Points = 5;
    ParameterEnvelopeT() { this->subValueCount = 4 * Points; }
    void SetValue(int32_t sub, double v, bool silent) override;
    double GetValue(int32_t sub) override;
    // "Point {0} X", "Point {0} Y", "Point {0} curvature", "Point {0} smoothness".
    NString GetName(int32_t sub) override;
    // Section - the parameter's name.
    NString GetSection(int32_t sub) override;
    NString GetValueName(int32_t sub) override;
    NString GetValueNameFrom01(int32_t sub, double v) override;
    double ParseValueName(int32_t sub, const NString& text) override;
    bool IsInterpolated(int32_t) override { return true; }
    void Randomize(double) override {}
};

using NEffectShapeParameter = ParameterSignalGeneratorT<ParameterSpecialBase<NSignalGenerator>>;
using NEffectADSRParameter = ParameterADSRT<ParameterSpecialBase<NADSR>>;
using NEffectEnvelopeParameter = ParameterEnvelopeT<ParameterEnvelopeBase_EnvelopeT<ParameterSpecialBase<NEnvelope>>>;
using NEffectEnvelopeGraphParameter =
    ParameterEnvelopeT<ParameterEnvelopeBase_GraphT<ParameterSpecialBase<NEnvelopeGraphModel>>>;
using NCustomShapeParameter = ParameterSignalGeneratorT<ParameterSpecialBaseCustom<NSignalGenerator>>;
using NCustomADSRParameter = ParameterADSRT<ParameterSpecialBaseCustom<NADSR>>;

// The host parameter of an effect's special description, with the owner,
// model, editor holder (the description's slot), plug-in and name set: a new
// shape, ADSR, envelope (the extra field holds its graph-view holder) or
// envelope graph parameter, or the ready-made parameter of kind 4 (then not
// owned by the plug-in); null for the kinds not handled here.
NAudioPlugin::AutomationAdapter* CreateSpecialParameter(NAudioPlugin& plugin, NPlugin& effect,
                                                        NSpecialParameterInfo& special);
