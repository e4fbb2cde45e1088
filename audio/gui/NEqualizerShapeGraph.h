#pragma once
// The equalizer's response curve: at every repaint a copy of the designed filters is taken under the
// equalizer's lock, then for every pixel column the magnitude response at that column's frequency is
// evaluated on the copy and drawn as a line, with the area between it and a base level filled.
//
// Threads: GUI thread (the editor's paint); the lock is held only while the copy is taken.

#include <cstdint>

#include "audio/equalizer/NEqualizerBase.h"
#include "controls/graphs/NGraph.h"

// Also known as NFunctionGraphT<NEqualizerBase::EqShapeGraph>, the class of NEqualizerBase::shapeGraphs.
class NEqualizerShapeGraph : public NGraph {
public:
    NEqualizerShapeGraph(NEqualizerBase& equalizer, int32_t index);

    // x log10 20 .. log10 20000, y -R .. R with R the equalizer's gain range (24 when unset).
    void GetRanges(double& minimumX, double& maximumX, double& minimumY, double& maximumY) override;
    void UpdateTransform(NGraphEditor& editor) override;
    // Clipped to the plot: a one-pixel column from the base level to the response in the fill colour and a
    // line from the previous column's response in the line colour, for every column of the plot.
    void Draw(NGraphEditor& editor, NDrawer& drawer) override;

    // The half range of the drawing in dB.
    double GainRange() const noexcept;
    // The response in dB of the last copy at log10 Hz x, limited to -R .. R.
    double LimitedResponseAt(double x) const;

    NEqualizerBase& equalizer;  // also known as owner
    int32_t index;
    // Also known as the copied fields of NEqualizerBase::EqShapeGraph (sampleRate .. lowPass).
    NEqualizerBase::ResponseSnapshot snapshot;
    // Also known as xOffset, pixelsPerUnit, unitsPerPixel, pixelLeft (x.offset, x.scale, x.inverseScale,
    // x.origin) and yOffset, yScale, yOrigin (y.offset, y.scale, y.origin); xMin .. yMax are GetRanges.
    NGraphTransform transform;
    double baseValue = 0.0;  // dB the area is filled from
    bool drawLine = true;
    bool fillArea = true;
    int32_t fillAlpha = 100;  // of the line's alpha, in 256ths
    bool thickLine = false;
};
