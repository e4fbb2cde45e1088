#pragma once
// The equalizer's six bands as 42 automatable values, seven per band, each normalised to 0..1:
// parameter i belongs to band i / 7 and has kind i % 7 (the Kind enumeration). The mapping to and
// from the band fields, the parameter names and the value texts live here, below the plug-in
// framework; the framework's host parameter (NEqualizerAutomationAdapter in plugin/) forwards to it
// and receives the reports through the sink.
//
// Threads: SetValue runs on the caller's thread (host automation or editor) and writes the band
// under the equalizer's lock; reports go to the sink on the same thread.

#include <cstdint>

#include "core/text/NString.h"

class NEqualizerBase;

// Where the equalizer's changes go once its parameters are registered with a plug-in.
class NEqualizerAutomationSink {
public:
    // Parameter index (0..41: the sink adds the registration's first index) now has value.
    virtual void ReportParameterChange(int32_t index, double value) = 0;
    // A value was set by automation: the plug-in's update thread refreshes the editor.
    virtual void QueueAutomationUpdate() = 0;
    // Whether a plug-in has registered the parameters. Until then nothing is reported, and no value is
    // taken as reported, so that each one still reaches the host after the registration.
    virtual bool IsRegistered() const noexcept = 0;

protected:
    ~NEqualizerAutomationSink() = default;
};

class NEqualizerAutomation {
public:
    static constexpr int32_t kindCount = 7;
    static constexpr int32_t parameterCount = 42;
    enum Kind : int32_t { Enable, Frequency, Gain, Q, Type, Harmonics, HarmonicsSemitones };

    explicit NEqualizerAutomation(NEqualizerBase& owner) noexcept;
    NEqualizerAutomation(const NEqualizerAutomation&) = delete;
    NEqualizerAutomation& operator=(const NEqualizerAutomation&) = delete;

    // Writes the band field of parameter index from value: values are taken as they come except the
    // type, which is value x 8 rounded half up and limited to 0..8. Unless quiet, the equalizer is
    // recomputed and the sink told to update the editor. Indices outside 0..41 do nothing.
    void SetValue(int32_t index, double value, bool quiet);
    // The normalised value of parameter index's band field; 0 outside 0..41.
    double GetValue(int32_t index) const;

    // "Enable 1", "Frequency 1", "Gain 1", "Q 1", "Type 1", "Harmonics 1", "Harmonics semitones 1".
    static NString GetParameterName(int32_t index);
    // The section a host shows: name, " - " and "Equalizer band n" ("Equalizer band n" alone while
    // name is empty).
    NString GetSectionName(int32_t index) const;
    // name, a space when name is not empty, and the parameter name.
    NString GetParameterID(int32_t index) const;
    // The text of the current value, and of a given normalised value.
    NString GetValueName(int32_t index) const;
    static NString GetValueNameFrom01(int32_t index, double value);
    // A typed text back to a normalised value, limited to 0..1: the leading number of the text in the
    // unit the value text shows (Hz, dB, the quality factor, percent, semitones), an integer for
    // Enable (not 0 gives 1), the type's value text for the type (ignoring letter case). NaN for a
    // text that gives no value.
    static double ParseValueName(int32_t index, const NString& text);
    // False for Enable and Type, which take a few values only.
    static bool IsContinuous(int32_t index) noexcept;

    // Reports the kinds firstKind..lastKind of band whose values moved by 1e-50 or more since their
    // last report; nothing without a sink or before the sink is registered. Also known as
    // RefreshCachedParameters.
    void ReportChanges(int32_t band, int32_t firstKind, int32_t lastKind);
    // Takes every current value as reported.
    void RefreshLastValues();

    // Prefix of the section names and identifiers.
    NString name;
    // Null until the plug-in registers the parameters.
    NEqualizerAutomationSink* sink = nullptr;
    double lastValues[parameterCount];

private:
    NEqualizerBase& owner_;
};
