#pragma once
// NBarMeter: a segmented level bar. It paints a faint full-length track and over it the coloured
// ranges its owner binds to level variables; it keeps no level, peak or hold logic of its own: each
// paint reads every enabled range's two bounds through their links and lights the segments between
// them. The bar runs along the longer side of the client area (horizontal when it is wider than tall),
// from the minimum at the left or bottom to the maximum at the right or top. With pitch 2 each segment
// is a one-pixel line with a dark line between; pitch 4 draws three-line bars on a vertical meter;
// other pitches draw small gradients.
//
// Ranges are owned by whoever appends them to `ranges` and must outlive the meter or leave the array
// first. The bounds may be written from another thread; painting reads them without a lock.

#include <cstdint>

#include "controls/buttons/NButton.h"
#include "core/containers/NList.h"
#include "core/threads/NEvent.h"
#include "gui/control/NControl.h"
#include "values/NValueLink.h"

class NBarMeter : public NControl {
public:
    // A span of the bar painted in its own colours.
    class Range {
    public:
        virtual void Paint(NBarMeter& meter, NDrawer& drawer) = 0;
        virtual void Update() = 0;

    protected:
        ~Range() = default;
    };

    // The span and its two links; each link starts at its own value 0 and is marked assigned.
    class RangeBase : public Range {
    public:
        RangeBase();
        RangeBase(const RangeBase&) = delete;
        RangeBase& operator=(const RangeBase&) = delete;
        // start and end are read through their links.
        void Update() override;

        bool enabled = true;
        double start = 0.0;
        double end = 0.0;
        NValueLink<double> startLink;
        NValueLink<double> endLink;
    };

    // One colour: the style colour number, or ownColor when its alpha is not 0.
    class RangeColor : public RangeBase {
    public:
        void Paint(NBarMeter& meter, NDrawer& drawer) override;

        int32_t colorIndex = 1;  // NStdColor; shape
        NColor ownColor;
    };

    // The first colour up to split, the second from split on (the segment at split takes both, the
    // second on top).
    class Range2Colors : public RangeBase {
    public:
        void Paint(NBarMeter& meter, NDrawer& drawer) override;

        int32_t colorIndex1 = 1;  // shape
        int32_t colorIndex2 = 5;  // red
        NColor ownColor1;
        NColor ownColor2;
        double split = 0.5;
    };

    // Control type nobackground, not a tab stop, range 0..1, pitch 2. With a text button a button
    // "text" with an empty caption in font `font` sits at the bar's right end (buttonWidth wide) when
    // textAtRight is set, else at its bottom (buttonHeight high); its clicks fire `notification`.
    NBarMeter(NControl* parent, const NString& id, bool textButton = false, bool textAtRight = false, int32_t font = 0,
              int32_t buttonWidth = 32, int32_t buttonHeight = 16);
    ~NBarMeter() override;

    // 10 x 10. Also known as NBarMeter::GetDefaultSize.
    void GetMinimalContentSize(int32_t& width, int32_t& height) override;
    // The track in the shape colour at about an eighth of its alpha, then every enabled range updated,
    // then every enabled range painted, in array order.
    void Paint(NDrawer& drawer) override;

    // Lights the segments from `from` to `to` (meter units) in colour, alpha-blended. Nothing when from
    // is above to or either is NaN; the span is clamped to the bar.
    void DrawSegments(NDrawer& drawer, double from, double to, const NColor& colour);
    // The edge colour of a segment: each of blue, green and red scaled by e / m, where m is the largest
    // of the three and e is m - 64 from 128 on, else m + 64 (all three 64 when m is 0); alpha kept.
    static NColor ContrastColor(const NColor& colour) noexcept;

    double minimum = 0.0;
    double maximum = 1.0;
    NButton* textButton = nullptr;  // a child, or null
    int32_t segmentPitch = 2;
    NList<Range*> ranges;  // not owned
    NEvent<NOnNotifyParams> notification;

private:
    void OnTextClicked(NOnClickParams* params);
};
