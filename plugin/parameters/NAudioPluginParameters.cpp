// NAudioPlugin's host parameter list: numbering, index-based access, lookup
// by identifier, the editor refresh queue and the automation update thread.

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/NException.h"
#include "core/text/NStringOperations.h"
#include "plugin/NAudioPlugin.h"
#include "plugin/editorlife/NAutomationUpdateRequestThread.h"
#include "plugin/parameters/NParameterIdentifierIndex.h"

// ---- Host parameter base ----------------------------------------------------

void NAudioPlugin::AutomationAdapter::SendAllAutomation() {
    if (plugin == nullptr) return;
    for (int32_t i = 0; i < subValueCount; ++i) {
        const double value = plugin->GetParameter(firstIndex + i);
        plugin->SendAutomation(firstIndex + i, value);
    }
}

// ---- The update thread --------------------------------------------------------

NAudioPlugin::AutomationUpdateRequestThread::AutomationUpdateRequestThread(NAudioPlugin& owner) : owner_(owner) {
    NEventBase::ConnectMember(&notifyEvent_, this, &AutomationUpdateRequestThread::OnNotify);
}

NAudioPlugin::AutomationUpdateRequestThread::~AutomationUpdateRequestThread() { Stop(); }

void NAudioPlugin::AutomationUpdateRequestThread::StartFor(NEventProcessor* gui) {
    processor_.store(gui);
    if (HasSystemThread()) return;
    SetPriority(Lowest);
    Start();
}

void NAudioPlugin::AutomationUpdateRequestThread::Stop() {
    RequestStop();
    WaitFor(-1);
}

int32_t NAudioPlugin::AutomationUpdateRequestThread::Thread() {
    if (IsStopRequested()) return 0;
    for (;;) {
        bool waiting;
        {
            NSynchronizerHolder hold(&owner_.editorUpdateLock_);
            waiting = owner_.editorUpdateQueue_.Count() > 0;
        }
        NEventProcessor* processor = processor_.load();
        if (waiting && processor != nullptr) {
            NOnNotifyParams params;
            params.sender = static_cast<NThread*>(this);
            if (notifyEvent_.Post(processor, params)) processor->OnEventsPosted();
        }
        Sleep(100);
        if (IsStopRequested()) return 0;
    }
}

void NAudioPlugin::AutomationUpdateRequestThread::OnNotify(NOnNotifyParams*) { owner_.RunEditorUpdates(); }

void NAudioPlugin::StartAutomationUpdates(NEventProcessor* gui) { updateThread_->StartFor(gui); }

void NAudioPlugin::StopAutomationUpdates() noexcept {
    NCatchAll("NAudioPlugin::StopAutomationUpdates", [&] { updateThread_->Stop(); });
}

bool NAudioPlugin::AutomationUpdatesStarted() { return updateThread_->HasSystemThread(); }

void NAudioPlugin::NeedUpdateEditor(AutomationAdapter* adapter) {
    NSynchronizerHolder hold(&editorUpdateLock_);
    for (AutomationAdapter* queued : editorUpdateQueue_)
        if (queued == adapter) return;
    editorUpdateQueue_.Add(adapter);
}

void NAudioPlugin::RunEditorUpdates() {
    // The queue goes on with an empty array of room for every adapter (AddAutomationAdapter).
    NList<AutomationAdapter*> local;
    local.Reserve(parameters_.Count());
    {
        NSynchronizerHolder hold(&editorUpdateLock_);
        std::swap(local, editorUpdateQueue_);
    }
    for (AutomationAdapter* adapter : local) adapter->UpdateEditor();
}

// ---- The list ----------------------------------------------------------------

void NAudioPlugin::ClearAutomationAdapters() {
    StopAutomationUpdates();
    {
        // A refresh still queued must not reach a deleted parameter.
        NSynchronizerHolder hold(&editorUpdateLock_);
        editorUpdateQueue_.Clear();
    }
    for (int32_t i = parameters_.Count() - 1; i >= 0; --i) {
        AutomationAdapter* adapter = parameters_[i];
        parameters_.RemoveAt(i);
        if (adapter != nullptr && adapter->owned) delete adapter;
    }
    parameters_ = NList<AutomationAdapter*>();
    interpolationTable_.clear();
    interpolatedIndices_.clear();
    smoothed_.clear();
    smoothing_ = false;
}

void NAudioPlugin::DestroyTemporaryAutomationAdapters() {
    NCatchAll("NAudioPlugin::DestroyTemporaryAutomationAdapters", [&] {
        // The audio thread walks the list for every block (modulators and
        // multiparameters write their targets through it).
        NSynchronizerHolder processing(&processingLock_);
        NList<AutomationAdapter*> doomed;
        for (int32_t i = parameters_.Count() - 1; i >= 0; --i) {
            if (parameters_[i] == nullptr || !parameters_[i]->temporary) continue;
            doomed.Add(parameters_[i]);
            parameters_.RemoveAt(i);
        }
        {
            // A refresh still queued must not reach a deleted parameter. Only the deleted parameters leave
            // the queue, and the update thread's pending notification stays: emptying the queue or
            // cancelling the notification would drop the other parameters' refreshes and leave their
            // controls stale. There is no queue of automation values to free: edits go to the host at once.
            NSynchronizerHolder hold(&editorUpdateLock_);
            for (int32_t i = editorUpdateQueue_.Count() - 1; i >= 0; --i)
                for (AutomationAdapter* gone : doomed)
                    if (editorUpdateQueue_[i] == gone) {
                        editorUpdateQueue_.RemoveAt(i);
                        break;
                    }
        }
        for (AutomationAdapter* gone : doomed)
            if (gone->owned) delete gone;
    });
}

void NAudioPlugin::UpdateParameterIndices() {
    {
        // Identifiers map to new host indices from now on: an index kept from before the numbering
        // changed (bands added, a band effect's list rebuilt) would send presets and controllers to the
        // wrong parameters.
        NSynchronizerHolder hold(&identifierIndexLock_);
        identifierIndex_.reset();
    }
    // Also known as SortHostParametersByUserValue (ascending, stable).
    if (automationCompatibility)
        std::stable_sort(
            parameters_.begin(), parameters_.end(),
            [](const AutomationAdapter* a, const AutomationAdapter* b) { return a->userValue < b->userValue; });
    int32_t n = 0;
    int32_t kept = 0;
    bool anyInterpolated = false;
    for (AutomationAdapter* adapter : parameters_) {
        adapter->firstIndex = n;
        n += adapter->subValueCount;
        if (!adapter->temporary) kept += adapter->subValueCount;
        for (int32_t k = 0; k < adapter->subValueCount && !anyInterpolated; ++k)
            anyInterpolated = adapter->IsInterpolated(k);
    }
    parameterCount = n;
    nonTemporaryParameterCount = kept;
    interpolationTable_.clear();
    interpolatedIndices_.clear();
    smoothed_.clear();
    smoothing_ = false;
    if (!anyInterpolated) return;
    interpolationTable_.reserve(static_cast<size_t>(n));
    for (int32_t p = 0; p < parameters_.Count(); ++p) {
        AutomationAdapter* adapter = parameters_[p];
        for (int32_t k = 0; k < adapter->subValueCount; ++k) {
            const bool interpolated = adapter->IsInterpolated(k);
            interpolationTable_.push_back({p, k, interpolated, interpolated ? adapter->GetValue(k) : 0.0});
            if (interpolated) interpolatedIndices_.push_back(adapter->firstIndex + k);
            // Values without a ramp slot (drawn shapes, envelopes) would be rebuilt from their models
            // for every sub-block on the audio thread: they change at block boundaries.
            if (interpolated && adapter->HasRampSlot(k)) {
                const double v = adapter->GetValue(k);
                smoothed_.push_back({adapter, k, v, v, v, 0.0, false});
            }
        }
    }
}

bool NAudioPlugin::CanRandomizeParameter(int32_t index) {
    int32_t sub = 0;
    AutomationAdapter* adapter = FindAutomationAdapter(index, sub);
    return adapter != nullptr && adapter->IsRandomizable();
}

NAudioPlugin::AutomationAdapter* NAudioPlugin::FindAutomationAdapter(int32_t index, int32_t& sub) const noexcept {
    const int32_t n = parameters_.Count();
    if (n == 0) return nullptr;
    int32_t found;
    if (n == 1 || parameters_[0]->firstIndex >= index) {
        found = 0;
    } else if (parameters_[n - 1]->firstIndex <= index) {
        found = n - 1;
    } else {
        // The last object whose first host index does not exceed the index.
        int32_t lo = 0;
        int32_t hi = n - 1;
        for (;;) {
            if (lo == hi - 1) {
                found = lo;
                break;
            }
            int32_t half = (hi - lo + 1) / 2;
            if (half == 0) {
                found = lo;
                break;
            }
            if ((hi - lo + 1) % 2 == 0) half -= 1;
            const int32_t mid = lo + half;
            const int32_t first = parameters_[mid]->firstIndex;
            if (first == index) {
                found = mid;
                break;
            }
            if (first > index)
                hi = mid;
            else
                lo = mid;
        }
    }
    sub = index - parameters_[found]->firstIndex;
    return parameters_[found];
}

// ---- Index-based access --------------------------------------------------------

namespace {

// Runs op(adapter, sub) on the host parameter holding the index; failure
// value for an empty list or an exception.
template <class R, class Op>
R WithAdapter(const NAudioPlugin& plugin, const char* name, int32_t index, R failure, Op op) noexcept {
    return NCatchAll(name, failure, [&]() -> R {
        int32_t sub = 0;
        NAudioPlugin::AutomationAdapter* adapter = plugin.FindAutomationAdapter(index, sub);
        if (adapter == nullptr) return failure;
        return op(*adapter, sub);
    });
}

NString PrefixedSection(NAudioPlugin::AutomationAdapter& a, int32_t sub) {
    NString section;
    JoinWithDash(section, a.prefix, a.GetSection(sub));
    return section;
}

}  // namespace

bool NAudioPlugin::SetParameter(int32_t index, double value, bool silent) {
    return NCatchAll("NAudioPlugin::SetParameter", [&] {
        int32_t sub = 0;
        if (AutomationAdapter* adapter = FindAutomationAdapter(index, sub)) adapter->SetValue(sub, value, silent);
    });
}

void NAudioPlugin::SetParameterIfChanged(int32_t index, double value, bool silent) {
    WithAdapter(*this, "NAudioPlugin::SetParameterIfChanged", index, 0, [&](AutomationAdapter& a, int32_t sub) {
        if (std::fabs(a.GetValue(sub) - value) > 1e-7) a.SetValue(sub, value, silent);
        return 0;
    });
}

double NAudioPlugin::GetParameter(int32_t index) {
    return WithAdapter(*this, "NAudioPlugin::GetParameter", index, 0.0,
                       [&](AutomationAdapter& a, int32_t sub) { return a.GetValue(sub); });
}

NString NAudioPlugin::GetParameterName(int32_t index) {
    return WithAdapter(*this, "NAudioPlugin::GetParameterName", index, NString(),
                       [&](AutomationAdapter& a, int32_t sub) {
                           const NString name = a.GetName(sub);
                           const NString section = PrefixedSection(a, sub);
                           return section.Length() == 0 ? name : section + NString(" ") + name;
                       });
}

NString NAudioPlugin::GetParameterSection(int32_t index) {
    // A plug-in without host parameter objects answers through its own group names.
    if (parameters_.Count() == 0)
        return NCatchAll("NAudioPlugin::GetParameterSection", NString(), [&] { return GetParameterGroupName(index); });
    return WithAdapter(*this, "NAudioPlugin::GetParameterSection", index, NString(),
                       [&](AutomationAdapter& a, int32_t sub) { return PrefixedSection(a, sub); });
}

NString NAudioPlugin::GetParameterNameWithoutSection(int32_t index) {
    // A plug-in without host parameter objects answers through its own short names.
    if (parameters_.Count() == 0)
        return NCatchAll("NAudioPlugin::GetParameterNameWithoutSection", NString(),
                         [&] { return GetParameterShortName(index); });
    return WithAdapter(*this, "NAudioPlugin::GetParameterNameWithoutSection", index, NString(),
                       [&](AutomationAdapter& a, int32_t sub) { return a.GetNameWithoutSection(sub); });
}

NString NAudioPlugin::GetParameterID(int32_t index) {
    return WithAdapter(*this, "NAudioPlugin::GetParameterID", index, NString(), [&](AutomationAdapter& a, int32_t sub) {
        const NString id = a.GetID(sub);
        return a.prefix.Length() == 0 ? id : a.prefix + NString(" ") + id;
    });
}

NString NAudioPlugin::GetParameterValueName(int32_t index) {
    return WithAdapter(*this, "NAudioPlugin::GetParameterValueName", index, NString(),
                       [&](AutomationAdapter& a, int32_t sub) { return a.GetValueName(sub); });
}

NString NAudioPlugin::GetParameterValueNameFrom01(int32_t index, double value) {
    return WithAdapter(*this, "NAudioPlugin::GetParameterValueNameFrom01", index, NString(),
                       [&](AutomationAdapter& a, int32_t sub) { return a.GetValueNameFrom01(sub, value); });
}

double NAudioPlugin::ParseParameterValueName(int32_t index, const NString& text) {
    // NaN, not 0.0, on failure: 0.0 is a value, and a host would set the parameter to it for a text
    // that gave none.
    return WithAdapter(*this, "NAudioPlugin::ParseParameterValueName", index, std::numeric_limits<double>::quiet_NaN(),
                       [&](AutomationAdapter& a, int32_t sub) { return a.ParseValueName(sub, text); });
}

NString NAudioPlugin::GetParameterUnitsName(int32_t index) {
    return WithAdapter(*this, "NAudioPlugin::GetParameterUnitsName", index, NString(),
                       [&](AutomationAdapter& a, int32_t sub) { return a.GetUnitsName(sub); });
}

int32_t NAudioPlugin::GetParameterType(int32_t index) {
    return WithAdapter(*this, "NAudioPlugin::GetParameterType", index, 1,
                       [&](AutomationAdapter& a, int32_t sub) { return a.GetType(sub); });
}

double NAudioPlugin::GetParameterDefaultValue(int32_t index) {
    return WithAdapter(*this, "NAudioPlugin::GetParameterDefaultValue", index, 0.5,
                       [&](AutomationAdapter& a, int32_t sub) { return a.GetDefaultValue(sub); });
}

// ---- Lookup by identifier --------------------------------------------------------

int32_t NAudioPlugin::FindParameterByID(const NString& id) {
    if (id.Length() == 0) return 0;
    // Preset loading may run on several threads; the first caller builds.
    NSynchronizerHolder hold(&identifierIndexLock_);
    if (!identifierIndex_) {
        auto index = std::make_unique<NParameterIdentifierIndex>();
        for (int32_t i = 0; i < parameterCount; ++i) index->Add(GetParameterID(i), i);
        identifierIndex_ = std::move(index);
    }
    const int32_t found = identifierIndex_->Find(id);
    if (found >= 0) return found;
    return identifierIndex_->Find(NString("Band 1 ") + id);
}

int32_t NAudioPlugin::FindParameterByIDApproximate(const NString& text) {
    const int32_t exact = FindParameterByID(text);
    if (exact >= 0) return exact;
    int32_t best = 0;
    int32_t result = 0;
    for (int32_t i = 1; i < parameterCount; ++i) {
        const int32_t score = WordMatchScore(text, GetParameterID(i));
        if (score > best) {
            best = score;
            result = i;
        }
    }
    return result;
}

// ---- Parameter smoothing -----------------------------------------------------------------------------

bool NAudioPlugin::InterpolationPrepare(int32_t count) {
    bool any = false;
    for (SmoothedValue& v : smoothed_) {
        v.target = v.adapter->GetValue(v.sub);
        v.step = v.target - v.previous;
        v.changed = std::fabs(v.step) > 0.00001;
        any = any || v.changed;
    }
    if (!any || count <= 1) return false;
    for (SmoothedValue& v : smoothed_) {
        if (!v.changed) {
            v.previous = v.target;
            continue;
        }
        v.step /= count;
        v.current = v.previous;
        v.adapter->SetRamping(v.sub, true);
        v.adapter->SetValue(v.sub, v.previous, true);
    }
    smoothing_ = true;
    ApplyParameterChanges();
    return true;
}

void NAudioPlugin::InterpolationProcess(int32_t done) {
    if (!smoothing_) return;
    for (SmoothedValue& v : smoothed_) {
        if (!v.changed) continue;
        v.current += done * v.step;
        v.adapter->SetValue(v.sub, v.current, true);
    }
    ApplyParameterChanges();
}

void NAudioPlugin::InterpolationFinish() {
    if (!smoothing_) {
        TakeSmoothedValues();
        return;
    }
    smoothing_ = false;
    for (SmoothedValue& v : smoothed_) {
        v.previous = v.target;
        if (!v.changed) continue;
        v.changed = false;
        v.adapter->SetRamping(v.sub, false);
        v.adapter->SetValue(v.sub, v.target, true);
    }
    ApplyParameterChanges();
}

void NAudioPlugin::TakeSmoothedValues() {
    for (SmoothedValue& v : smoothed_) v.previous = v.adapter->GetValue(v.sub);
}
