#include "plugin/parameters/NSpecialHostParameters.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/NException.h"
#include "core/NRandom.h"
#include "core/text/format/NFormatter.h"
#include "core/text/NStringOperations.h"
#include "core/time/NDateTime.h"
#include "shapes/NADSR.h"
#include "shapes/NEnvelope.h"
#include "shapes/NEnvelopeGraphModel.h"
#include "shapes/NSignalGenerator.h"
#include "plugin/parameters/NParameterInfo.h"
#include "plugin/NPlugin.h"
#include "values/units/NValueTexts.h"

// ---- Common parts ----------------------------------------------------------------

void ParameterSpecialMainBase::ConnectEditorEvent() {
    if (NParameterEditorView* editor = Editor()) ConnectChangeEvent(editor->ChangeEvent());
}

void ParameterSpecialMainBase::ConnectChangeEvent(NEvent<NOnNotifyParams>& event) {
    event.RemoveTarget(this);
    NEventBase::ConnectMember(&event, this, &ParameterSpecialMainBase::OnEditorChange);
}

template <class T>
void ParameterSpecialBase<T>::UpdateEditor() {
    if (NParameterEditorView* editor = Editor()) editor->Actualise();
}

template <class T>
NSynchronizer* ParameterSpecialBase<T>::ChangeLock() const noexcept {
    return ownerEffect != nullptr ? ownerEffect->StateLock() : nullptr;
}

template <class T>
void ParameterSpecialBase<T>::AfterChange(bool, bool) {
    if (ownerEffect != nullptr) ownerEffect->OnParameterChange(-1);
    if (HasEditor() && plugin != nullptr) plugin->NeedUpdateEditor(this);
}

template <class T>
NSynchronizer* ParameterSpecialBaseCustom<T>::ChangeLock() const noexcept {
    return plugin != nullptr ? plugin->ProcessingLock() : nullptr;
}

template <class T>
void ParameterSpecialBaseCustom<T>::AfterChange(bool queueWhenSilent, bool silent) {
    if ((queueWhenSilent || !silent) && Editor() != nullptr && plugin != nullptr &&
        HasParameterChangeHandler(changeEvent))
        plugin->NeedUpdateEditor(this);
    CallParameterChangeCallbacks(this, changeCallbacks);
}

template <class T>
void ParameterSpecialBaseCustom<T>::SetValue(int32_t, double, bool silent) {
    NSynchronizerHolder hold(ChangeLock());
    AfterChange(false, silent);
}

template <class T>
void ParameterSpecialBaseCustom<T>::Randomize(double) {
    NSynchronizerHolder hold(ChangeLock());
    AfterChange(false, false);
}

template <class T>
void ParameterSpecialBaseCustom<T>::UpdateEditor() {
    PostParameterChange(this, changeEvent);
}

// ---- Shapes ------------------------------------------------------------------------

namespace {

constexpr double ShapePositions = 15.0;
constexpr double NoTypedValue = std::numeric_limits<double>::quiet_NaN();

double& ShapeField(NSignalGenerator& g, int32_t sub) {
    switch (sub) {
    case 0: return g.value;
    case 1: return g.EnvelopeDepth;
    case 2: return g.StepDepth;
    default: return g.Smoothness;
    }
}

}  // namespace

template <class Base>
void ParameterSignalGeneratorT<Base>::SetValue(int32_t sub, double v, bool silent) {
    if (sub < 0 || sub > 3) return;
    NSynchronizerHolder hold(this->ChangeLock());
    {
        // The shape's editor reads and writes these settings on the GUI thread under the generator's own
        // lock, not under this one; written without it, the two threads race on them (undefined behaviour).
        NSynchronizerHolder fields(&this->model->Lock);
        ShapeField(*this->model, sub) = sub == 0 ? ShapePositions * v : v;
    }
    this->model->ComputeWaveTable();
    this->AfterChange(true, silent);
}

template <class Base>
double ParameterSignalGeneratorT<Base>::GetValue(int32_t sub) {
    if (sub < 0 || sub > 3) return 0.0;
    NSynchronizerHolder hold(this->ChangeLock());
    // The shape's editor writes the settings on the GUI thread under the generator's lock alone.
    NSynchronizerHolder fields(&this->model->Lock);
    const double m = ShapeField(*this->model, sub);
    return sub == 0 ? m / ShapePositions : m;
}

template <class Base>
NString ParameterSignalGeneratorT<Base>::GetName(int32_t sub) {
    static const char* const suffixes[4] = {"", " custom morph", " step sequencer", " smoothness"};
    if (sub < 0 || sub > 3) return NString();
    return this->name + NString(suffixes[sub]);
}

template <class Base>
NString ParameterSignalGeneratorT<Base>::GetValueName(int32_t sub) {
    if (sub < 0 || sub > 3) return NString();
    NSynchronizerHolder hold(this->ChangeLock());
    double m = 0.0;
    {
        // The shape's editor writes the settings on the GUI thread under the generator's lock alone; the
        // lock is held for the read only, so that no other lock is ever taken under it.
        NSynchronizerHolder fields(&this->model->Lock);
        m = ShapeField(*this->model, sub);
    }
    return sub == 0 ? FormatSignalGeneratorShapeText(m) : FormatPercentsText(m);
}

template <class Base>
NString ParameterSignalGeneratorT<Base>::GetValueNameFrom01(int32_t sub, double v) {
    if (sub == 0) return FormatSignalGeneratorShapeText(ShapePositions * v);
    if (sub >= 1 && sub <= 3) return FormatPercentsText(v);
    return NString();
}

template <class Base>
double ParameterSignalGeneratorT<Base>::ParseValueName(int32_t sub, const NString& text) {
    // Text that gives no value answers NaN, so that the caller changes nothing and says so. The position
    // also reads from the shape text GetValueName shows: read as a plain number, a host's echo of that
    // text would move the shape to a wrong position (its leading percentage, or 0 for a name alone).
    double position = 0.0;
    if (sub == 0) return ParseSignalGeneratorShapeText(text, position) ? position / ShapePositions : NoTypedValue;
    if (sub >= 1 && sub <= 3) return ReadTypedNumber(text) * 0.01;
    return NoTypedValue;
}

template <class Base>
void ParameterSignalGeneratorT<Base>::Randomize(double amount) {
    NSynchronizerHolder hold(this->ChangeLock());
    NSignalGenerator& g = *this->model;
    const double d = 2.0 * amount;
    const double first = DrawUniform();
    NextRandom();  // a step of the sequence left unused
    const double depth = DrawUniform();
    const double last = DrawUniform();
    {
        // The shape's editor reads and writes these settings on the GUI thread under the generator's own
        // lock alone; written without it, the two threads race on them (undefined behaviour). The numbers
        // are drawn before it, so that no other lock is taken under it.
        NSynchronizerHolder fields(&g.Lock);
        double& position = g.value;
        double& step = g.StepDepth;
        position = std::clamp(position / ShapePositions + (first - 0.5) * d, 0.0, 1.0) * ShapePositions;
        g.EnvelopeDepth = depth;
        // The step amount is a 0..1 weight: a move past either end would weigh
        // the steps negatively or above the whole.
        if (d < 2.0)
            step = std::clamp(step + (last - 0.5) * d * 0.25, 0.0, 1.0);
        else
            step = std::pow(last, 20.0);
    }
    g.ComputeWaveTable();
    this->AfterChange(true, true);
}

// ---- ADSR envelopes ------------------------------------------------------------------

namespace {

constexpr int32_t ADSRReserved = 10;

double& ADSRField(NADSR& e, int32_t sub) {
    double* const fields[10] = {&e.delay,   &e.attack,    &e.hold,        &e.decay,      &e.release,
                                &e.sustain, &e.smoothing, &e.attackShape, &e.decayShape, &e.releaseShape};
    return *fields[sub];
}

double TimeToNormalized(double t) { return std::sqrt(std::sqrt(t / 10.0)); }
double NormalizedToTime(double v) { return 10.0 * v * v * v * v; }

}  // namespace

template <class Base>
void ParameterADSRT<Base>::SetValue(int32_t sub, double v, bool silent) {
    if (sub < 0 || sub > ADSRReserved) return;
    NSynchronizerHolder hold(this->ChangeLock());
    if (sub == ADSRReserved) {
        Reserved() = v;
        return;
    }
    ADSRField(*this->model, sub) = sub <= 4 ? NormalizedToTime(v) : sub <= 6 ? v : 2.0 * v - 1.0;
    this->model->RebuildEnvelope();
    this->AfterChange(false, silent);
}

template <class Base>
double ParameterADSRT<Base>::GetValue(int32_t sub) {
    if (sub < 0 || sub > ADSRReserved) return 0.0;
    NSynchronizerHolder hold(this->ChangeLock());
    if (sub == ADSRReserved) return Reserved();
    const double m = ADSRField(*this->model, sub);
    return sub <= 4 ? TimeToNormalized(m) : sub <= 6 ? m : (m + 1.0) / 2.0;
}

template <class Base>
NString ParameterADSRT<Base>::GetName(int32_t sub) {
    static const char* const suffixes[11] = {" delay",       " attack",        " hold",      " decay",
                                             " release",     " sustain",       " smoothing", " attack shape",
                                             " decay shape", " release shape", " reserved"};
    if (sub < 0 || sub > ADSRReserved) return NString();
    return this->name + NString(suffixes[sub]);
}

template <class Base>
NString ParameterADSRT<Base>::GetValueName(int32_t sub) {
    if (sub < 0 || sub > ADSRReserved) return NString();
    NSynchronizerHolder hold(this->ChangeLock());
    if (sub == ADSRReserved) return NString::FormatDouble(Reserved(), 6);
    const double m = ADSRField(*this->model, sub);
    return sub <= 4 ? FormatTimeText(m) : FormatPercentsText(m);
}

template <class Base>
NString ParameterADSRT<Base>::GetValueNameFrom01(int32_t sub, double v) {
    if (sub < 0 || sub > ADSRReserved) return NString();
    if (sub <= 4) return FormatTimeText(NormalizedToTime(v));
    if (sub <= 6) return FormatPercentsText(v);
    if (sub <= 9) return FormatPercentsText(2.0 * v - 1.0);
    return NString::FormatDouble(v, 6);
}

template <class Base>
double ParameterADSRT<Base>::ParseValueName(int32_t sub, const NString& text) {
    // NaN passes through, so that the host is told the text gave no value; 0 would set the value as if
    // the text had named it.
    const double n = ReadTypedNumber(text);
    if (!std::isfinite(n)) return NoTypedValue;
    if (sub >= 0 && sub <= 4) return TimeToNormalized(n * 0.001);  // typed in milliseconds
    if (sub == 5 || sub == 6) return n * 0.01;
    if (sub >= 7 && sub <= 9) return (n * 0.01 + 1.0) / 2.0;
    if (sub == ADSRReserved) return n;
    return NoTypedValue;
}

template <class Base>
void ParameterADSRT<Base>::Randomize(double) {
    NSynchronizerHolder hold(this->ChangeLock());
    NADSR& e = *this->model;
    auto squared = [] {
        const double u = DrawUniform();
        return u * u;
    };
    e.attack = 0.1 * squared();
    e.hold = 0.01 * squared();
    e.decay = 0.1 * squared();
    e.release = 10.0 * squared();
    e.sustain = DrawUniform();
    e.smoothing = squared();
    for (double* shape : {&e.attackShape, &e.decayShape, &e.releaseShape}) {
        const double magnitude = squared();
        *shape = DrawBit() ? -magnitude : magnitude;
    }
    e.RebuildEnvelope();
    this->AfterChange(false, true);
}

// ---- Envelopes ------------------------------------------------------------------------

namespace {

// The point a sub-value belongs to, or null for a sub-value outside the five
// points or when the envelope has fewer points.
NEnvelopePoint* SpecialParameterPointOf(NEnvelope& e, int32_t sub) {
    constexpr int32_t points = 5;
    const int32_t i = sub / 4;
    return sub >= 0 && i < points && i < e.points.Count() ? &e.points[i] : nullptr;
}

double SpecialParameterNormalizedOf(const NEnvelope& e, const NEnvelopePoint& p, int32_t field) {
    switch (field) {
    case 0: return e.MaxX == e.MinX ? 0.0 : (p.x - e.MinX) / (e.MaxX - e.MinX);
    case 1: return e.MaxY == e.MinY ? 0.0 : (p.y - e.MinY) / (e.MaxY - e.MinY);
    case 2: return (p.c + 1.0) / 2.0;
    default: return p.SmoothX1;
    }
}

// The notification (0, 0) on the graph's second change event only, posted rather than called: a host
// change arrives on a host thread, often the audio thread under the processing lock, where the graph's
// listeners (editor windows) would be touched off the GUI thread and race its painting.
void SpecialParameterPostGraphChange(NEnvelopeGraphModel* graph) {
    if (graph == nullptr) return;
    NEventProcessor* queue = GetGlobalEventProcessor();
    if (queue == nullptr) return;
    NOnNotifyParams params;
    if (graph->secondChangeEvent.Post(queue, params)) queue->OnEventsPosted();
}

}  // namespace

template <class Base>
void ParameterEnvelopeBase_EnvelopeT<Base>::ConnectEditor() {
    if (NEnvelopeGraphModel* graph = NotifiedGraph()) this->ConnectChangeEvent(graph->changeEvent);
}

template <class Base>
void ParameterEnvelopeBase_EnvelopeT<Base>::UpdateEditor() {
    if (graphViewHolder != nullptr && *graphViewHolder != nullptr) (*graphViewHolder)->ResetVisibleRange();
}

template <class Base>
NEnvelopeGraphModel* ParameterEnvelopeBase_EnvelopeT<Base>::NotifiedGraph() const noexcept {
    return graphEditorHolder != nullptr ? *graphEditorHolder : nullptr;
}

template <class Base>
void ParameterEnvelopeBase_GraphT<Base>::ConnectEditor() {
    if (this->Editor() != nullptr) this->ConnectChangeEvent(this->model->changeEvent);
}

template <class Base>
NEnvelope& ParameterEnvelopeBase_GraphT<Base>::Envelope() noexcept {
    return *this->model->GetEnvelope();
}

template <class Base>
NSynchronizer* ParameterEnvelopeBase_GraphT<Base>::GraphLock() const noexcept {
    NSynchronizer* lock = this->model->GetLock();
    return lock != this->ChangeLock() ? lock : nullptr;
}

template <class Base>
void ParameterEnvelopeT<Base>::SetValue(int32_t sub, double v, bool silent) {
    if (sub < 0 || sub >= this->subValueCount) return;
    // NaN would pass the neighbours' bounds below and could carry an end
    // point out of the range; values outside 0..1 would leave the ranges.
    if (!std::isfinite(v)) return;
    v = std::clamp(v, 0.0, 1.0);
    NSynchronizerHolder owner(this->ChangeLock());
    NSynchronizerHolder graph(this->GraphLock());
    NEnvelope& e = this->Envelope();
    const int32_t i = sub / 4;
    NEnvelopePoint* p = SpecialParameterPointOf(e, sub);
    if (p == nullptr || (p->Flags & NEnvelopePoint::Locked) != 0) return;
    switch (sub % 4) {
    case 0:
        if ((p->Flags & NEnvelopePoint::FixedX) == 0) {
            double x = e.MinX + (e.MaxX - e.MinX) * v;
            if (i > 0) x = std::max(x, e.points[i - 1].x + 1e-10);
            if (i + 1 < e.points.Count()) x = std::min(x, e.points[i + 1].x - 1e-10);
            p->x = x;
            NEnvelopeGraphBase::NormalizePoints(e);
        }
        break;
    case 1:
        if ((p->Flags & NEnvelopePoint::FixedY) == 0) p->y = e.MinY + (e.MaxY - e.MinY) * v;
        break;
    case 2: p->c = 2.0 * v - 1.0; break;
    default: p->SmoothX1 = p->SmoothX2 = v; break;
    }
    this->AfterChange(true, silent);
    SpecialParameterPostGraphChange(this->NotifiedGraph());
}

template <class Base>
double ParameterEnvelopeT<Base>::GetValue(int32_t sub) {
    NSynchronizerHolder owner(this->ChangeLock());
    NSynchronizerHolder graph(this->GraphLock());
    NEnvelope& e = this->Envelope();
    const NEnvelopePoint* p = SpecialParameterPointOf(e, sub);
    return p == nullptr ? 0.0 : SpecialParameterNormalizedOf(e, *p, sub % 4);
}

template <class Base>
NString ParameterEnvelopeT<Base>::GetName(int32_t sub) {
    static const char* const formats[4] = {"Point {0} X", "Point {0} Y", "Point {0} curvature", "Point {0} smoothness"};
    if (sub < 0 || sub >= this->subValueCount) return NString();
    return NFormatter(NString(formats[sub % 4])).AddInteger(sub / 4 + 1).GetResult();
}

template <class Base>
NString ParameterEnvelopeT<Base>::GetSection(int32_t) {
    NString result;
    JoinWithDash(result, this->section, this->name);
    return result;
}

template <class Base>
NString ParameterEnvelopeT<Base>::GetValueName(int32_t sub) {
    NSynchronizerHolder owner(this->ChangeLock());
    NSynchronizerHolder graph(this->GraphLock());
    NEnvelope& e = this->Envelope();
    const NEnvelopePoint* p = SpecialParameterPointOf(e, sub);
    if (p == nullptr) return NString();
    return FormatPercentsText(sub % 4 == 2 ? p->c : SpecialParameterNormalizedOf(e, *p, sub % 4));
}

template <class Base>
NString ParameterEnvelopeT<Base>::GetValueNameFrom01(int32_t sub, double v) {
    return FormatPercentsText(sub % 4 == 2 ? 2.0 * v - 1.0 : v);
}

template <class Base>
double ParameterEnvelopeT<Base>::ParseValueName(int32_t sub, const NString& text) {
    // NaN passes through, as for the ADSR times.
    const double n = ReadTypedNumber(text);
    return sub % 4 == 2 ? n * 0.005 + 0.5 : n * 0.01;
}

template class ParameterSpecialBase<NSignalGenerator>;
template class ParameterSpecialBase<NADSR>;
template class ParameterSpecialBase<NEnvelope>;
template class ParameterSpecialBase<NEnvelopeGraphModel>;
template class ParameterSpecialBaseCustom<NSignalGenerator>;
template class ParameterSpecialBaseCustom<NADSR>;
template class ParameterSignalGeneratorT<ParameterSpecialBase<NSignalGenerator>>;
template class ParameterSignalGeneratorT<ParameterSpecialBaseCustom<NSignalGenerator>>;
template class ParameterADSRT<ParameterSpecialBase<NADSR>>;
template class ParameterADSRT<ParameterSpecialBaseCustom<NADSR>>;
template class ParameterEnvelopeBase_EnvelopeT<ParameterSpecialBase<NEnvelope>>;
template class ParameterEnvelopeBase_GraphT<ParameterSpecialBase<NEnvelopeGraphModel>>;
template class ParameterEnvelopeT<ParameterEnvelopeBase_EnvelopeT<ParameterSpecialBase<NEnvelope>>>;
template class ParameterEnvelopeT<ParameterEnvelopeBase_GraphT<ParameterSpecialBase<NEnvelopeGraphModel>>>;

// ---- Registration ---------------------------------------------------------------------

NAudioPlugin::AutomationAdapter* CreateSpecialParameter(NAudioPlugin& plugin, NPlugin& effect,
                                                        NSpecialParameterInfo& special) {
    auto fill = [&](auto* created, auto* model) {
        created->ownerEffect = &effect;
        created->model = model;
        created->editorHolder = static_cast<NParameterEditorView**>(special.slot);
        created->plugin = &plugin;
        created->name = special.name;
        return created;
    };
    switch (special.kind) {
    case 0: return fill(new NEffectShapeParameter(), static_cast<NSignalGenerator*>(special.model));
    case 1: return fill(new NEffectADSRParameter(), static_cast<NADSR*>(special.model));
    case 2: {
        // The editor of an envelope is its graph.
        auto* created = fill(new NEffectEnvelopeParameter(), static_cast<NEnvelope*>(special.model));
        created->editorHolder = nullptr;
        created->graphEditorHolder = static_cast<NEnvelopeGraphModel**>(special.slot);
        created->graphViewHolder = static_cast<NParameterGraphView**>(special.extra);
        return created;
    }
    case 3: {
        auto* model = static_cast<NEnvelopeGraphModel*>(special.model);
        if (model == nullptr) return nullptr;
        return fill(new NEffectEnvelopeGraphParameter(), model);
    }
    case 4: {
        auto* ready = static_cast<NAudioPlugin::AutomationAdapter*>(special.model);
        if (ready == nullptr) return nullptr;
        ready->plugin = &plugin;
        ready->owned = false;
        return ready;
    }
    default: return nullptr;
    }
}
