#pragma once
// NPeakMeter: the editor's level meters for groups of audio channels. The template is the group (its
// meters, the invalidator of the panel that shows it and the channel window the editor keeps); its
// nested classes are the controls: Item (the common meter: one NBarMeter per channel, and with
// ValueButton a "Content" button under the bars that shows the largest level since the last reset),
// PeakMeter (signal levels), GainReductionMeter (the reduction 1 - gain) and
// GainReductionMeterLogarithmic (the reduction on a decibel scale), AxisBase, the captioned frame of the
// scale panels, and the scale panels AxisdB and AxisdBLogarithmic.
//
// Threads. The audio side feeds each meter per channel and block (ProcessBlock, UpdateChannel): no
// allocation, no lock, no exception; the levels cross to the GUI through NMeterBallistics' atomics.
// UpdateDisplay and every other operation run on the GUI thread (or under the window lock);
// SetSampleRate and ResetChannels while processing is stopped.
//
// Two instances exist: NPeakMeter<3, 8, 1, 1, 0, 32, 32> (three meters of up to eight channels, with the
// value button) and NPeakMeter<10, 2, 0, 1, 0, 32, 32> (ten meters of up to two channels, without it).
// The last four parameters change nothing.

#include <atomic>
#include <cstdint>

#include <memory>

#include "controls/buttons/NButton.h"
#include "controls/graphs/NAxisRenderer.h"
#include "controls/graphs/NStaticAxis.h"
#include "controls/menus/NMenu.h"
#include "controls/meters/NBarMeter.h"
#include "core/containers/NList.h"
#include "gui/control/NControl.h"
#include "gui/control/NControlInvalidator.h"
#include "controls/meters/NMeterBallistics.h"

template <int32_t Meters, int32_t Channels, int32_t ValueButton, int32_t P4, int32_t P5, int32_t P6, int32_t P7>
class NPeakMeter {
    static_assert(Channels >= 1 && Channels <= NMeterBallistics::MaxChannels, "a meter's channels fit the state");

public:
    class Item;

    // One entry of the channel menu: the first channel it shows (its identifier), its text and its
    // icon (48 for the current choice, 47 otherwise).
    struct ChannelMenuEntry {
        int32_t id = 0;
        NString text;
        int32_t icon = 47;
    };

    // ---- The group (owned by the editor) --------------------------------------------------------------
    Item* meters[Meters] = {};
    // Marks the panel that shows the group for repainting; not owned, may be null.
    NControlInvalidator* invalidator = nullptr;
    // Channels per view k (the smaller of n and 8), channel count n, first shown channel (0 .. n - k;
    // written on the GUI thread, read by the audio side's feed of the meters).
    int32_t channelsPerView = Channels;
    int32_t channelCount = Channels;
    std::atomic<int32_t> firstShownChannel{0};

    class Item : public NContainer {
    public:
        // Builds the bars "Channel0" .. (and the value button): twoColours picks two-colour ranges split
        // at 0.9, else one-colour ranges of the style colour `colour`.
        Item(NControl* parent, const NString& name, bool twoColours, int32_t colour);
        ~Item() override;

        // The largest level fed becomes 0.
        virtual void ResetMaximum();
        // Fills channelMenu for the group's channel window (nothing without a group, or when every channel
        // is shown) and shows it as a pop-up menu (menu) for `at`, the clicked control; a choice becomes the
        // group's.
        // Also known as ShowChannelMenu, with the group's FillChannelMenu.
        virtual void OpenChannelMenu(NControl* at);
        // Per channel below the channel count: decay e^(-1 / (0.3 rate)), hold 2 rate samples.
        // Also known as SetFalloff.
        virtual void SetSampleRate(const double* rate) = 0;
        // The channels in use (0 .. Channels); ShowChannels then shows them.
        virtual void SetChannelCount(int32_t n);
        // Bars below the channel count shown, the others hidden; the minimal size recomputed.
        virtual void ShowChannels();
        // Also known as Reset.
        virtual void ResetChannels() = 0;
        // The decibel text of a value ("silence" for 0).
        virtual NString FormatValue(double value);
        // Audio thread: a channel's level over n samples. Also known as AddPeak.
        virtual void UpdateChannel(int32_t channel, double value, int32_t samples) noexcept;
        // Audio thread: the largest magnitude of the block, then UpdateChannel.
        virtual void ProcessBlock(int32_t channel, const float* samples, int32_t count) noexcept;
        virtual void AfterAlternateBlock() noexcept {}
        // Audio thread: the largest magnitude of the block, then the operation before it.
        virtual void ProcessBlockAlternate(int32_t channel, const float* samples, int32_t count) noexcept;
        // The value text (meters with the value button); the derived meters set their bars first.
        virtual void UpdateDisplay();

        // The channel menu's choice: a first channel 0 .. n - 1 becomes the group's.
        void ChooseFirstChannel(int32_t first);

        NBarMeter* bars[Channels] = {};
        NButton* valueButton = nullptr;  // ValueButton only
        int32_t channelCount = Channels;
        NPeakMeter* group = nullptr;
        NList<ChannelMenuEntry> channelMenu;
        // The last channel menu shown; replaced by the next.
        std::unique_ptr<NMenu> menu;
        NMeterBallistics ballistics;
        // Per channel, the bar's level range and held-peak range, and whether UpdateDisplay changed them.
        NBarMeter::Range2Colors levelRange2[Channels], peakRange2[Channels];
        NBarMeter::RangeColor levelRange1[Channels], peakRange1[Channels];
        bool changed[Channels] = {};

    protected:
        // Stores the level range's end and both bounds of the peak range of channel c, each only when
        // it differs (NaN counts as different), and repaints the bar when one changed.
        void SetBar(int32_t c, double level, double peak);
        // The value button's text from the maximum.
        void SetValueText();

    private:
        NBarMeter::RangeBase& LevelRange(int32_t c) noexcept;
        NBarMeter::RangeBase& PeakRange(int32_t c) noexcept;
        void OnValueClicked(NOnClickParams* params);
        void OnRightClicked(NOnClickParams* params);
        // A row of the channel menu was chosen (sender: the row).
        // Also known as OnChannelMenuChoice.
        void OnChannelChosen(NOnNotifyParams* params);
        bool twoColours_;
    };

    class PeakMeter : public Item {
    public:
        PeakMeter(NControl* parent, const NString& name);
        void SetSampleRate(const double* rate) override;
        // Levels, held peaks, hold counters and the maximum.
        void ResetChannels() override;
        // Bars: the level as sqrt(sqrt(energy)) (the square root of the amplitude), the held peak as a
        // line at sqrt(peak).
        void UpdateDisplay() override;
    };

    class GainReductionMeter : public Item {
    public:
        GainReductionMeter(NControl* parent, const NString& name, int32_t colour);
        void SetSampleRate(const double* rate) override;
        // Levels, held peaks and hold counters.
        void ResetChannels() override;
        // The gain 1 - value as decibels.
        NString FormatValue(double value) override;
        // value is a gain: the reduction max(0, 1 - value) is metered.
        void UpdateChannel(int32_t channel, double value, int32_t samples) noexcept override;
        // Bars: sqrt(1 - sqrt(energy)) and sqrt(1 - held peak), each root taken of at least 0.
        void UpdateDisplay() override;
    };

    class GainReductionMeterLogarithmic : public GainReductionMeter {
    public:
        GainReductionMeterLogarithmic(NControl* parent, const NString& name, int32_t colour);
        // Bars on the dB scale from lowerBound to 0: ((20 log10(1 - v)) - L) / -L, within 0..1, with v
        // = sqrt(energy) for the level and the held peak for the peak line.
        void UpdateDisplay() override;

        double lowerBound = -20.0;
    };

    // The frame of a scale panel (21 pixels wide when narrow, else 32): a "name" static at the top and,
    // with the value button, a "Content" static holding one blank at the bottom, level with the meters'
    // value buttons. A container, which has no frame of its own, serves as the unframed panel.
    class AxisBase : public NContainer {
    public:
        AxisBase(NControl* parent, bool narrow);
    };

    // The decibel scale beside peak meters: the meter decibel scale ("silence", then every 6 dB up to
    // 0 dB on the meters' square-root scale) drawn by a static axis "dB", which fills the panel and takes
    // its help from it. mirrored faces the labels the other way (a scale right of the meters).
    class AxisdB : public AxisBase {
    public:
        AxisdB(NControl* parent, bool mirrored, bool tickMarks);
        ~AxisdB() override;

        NAxisRendererVolumedB renderer{0};
        NStaticAxis* axis = nullptr;  // a child
    };

    // The decibel scale of a logarithmic gain-reduction meter: labels every step dB over a range, drawn
    // by a static axis "dB" as in AxisdB. Built by CreateAxisdBLogarithmic.
    class AxisdBLogarithmic : public AxisBase {
    public:
        AxisdBLogarithmic(NControl* parent, bool mirrored, bool tickMarks, double minimumdB, double maximumdB,
                          int32_t step);
        ~AxisdBLogarithmic() override;

        NAxisRendererVolumedBValues renderer;
        NStaticAxis* axis = nullptr;  // a child
    };

    // A new AxisdBLogarithmic on parent (not placed in a layout) for minimumdB .. maximumdB with a label
    // every step dB; a step of 0 or less becomes a quarter of the range, halves rounded up.
    AxisdBLogarithmic* CreateAxisdBLogarithmic(NControl* parent, bool mirrored, bool tickMarks, double minimumdB,
                                               double maximumdB, int32_t step);
};

class NStatic;

// Adds a static "name" showing text (text flags 24) in a new top layout of parent: the name above a meter
// group or a scale panel. The static belongs to parent.
NStatic* AddMeterNameLabel(NControl* parent, const NString& text);

using NPeakMeter8 = NPeakMeter<3, 8, 1, 1, 0, 32, 32>;
using NPeakMeter2 = NPeakMeter<10, 2, 0, 1, 0, 32, 32>;

extern template class NPeakMeter<3, 8, 1, 1, 0, 32, 32>;
extern template class NPeakMeter<10, 2, 0, 1, 0, 32, 32>;
