#pragma once
// The equalizer's band points as an interactive graph: each of the six bands is a point at (frequency as
// log10 Hz, gain in dB). A left drag moves a point (Ctrl: fine steps; Shift keeps the frequency, Alt the
// gain), the two width handles beside a point and the wheel set its Q, a double-click switches a band on or
// off (or brings the nearest switched-off band back at the pointer), and a right click on a point asks for its
// settings window. Every change of a band is announced through PointChanged, which the equalizer's editor
// turns into an automation report, a recomputation and a refresh of its controls.
//
// Threads: GUI thread only, inside the graph editor's handlers (which hold the editor's window lock). Band
// values are written under the equalizer's processing lock, since the audio side reads them under it.

#include <cstdint>

#include "audio/equalizer/NEqualizerBase.h"
#include "controls/graphs/NGraph.h"
#include "core/threads/NEvent.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/NColor.h"

class NSynchronizer;

// Also known as NEqualizerBase::BandGraphType, the instance of NPullPointGraph over the equalizer's bands
// (its point list is NEqualizerBase::bands, its lock the equalizer's lock).
class NEqualizerBandGraph : public NGraph {
public:
    using BandPoint = NEqualizerBase::BandPoint;

    // Drag states, above the bits NGraph uses.
    static constexpr uint32_t DraggingPoint = 64;
    static constexpr uint32_t DraggingWidth = 128;
    static constexpr uint32_t LeftHandle = 256;

    // The band colours: ten entries from hue 0, 31, 63 ... 223, 0, 31, saturation 100, value 120 for even
    // and 60 for odd entries, alpha 255. Band i uses entry i.
    static const NColor* BandColors() noexcept;
    // The band point images, one per band, shared by every equalizer of the process; empty until
    // LoadBandPointImages ran (and when it failed).
    static NBitmap* BandPointImages() noexcept;
    // The first call builds the images: the module resource "eqeqpoint" read as a TGA picture, copied for each
    // band, coloured with the band colour and numbered 1..6 in translucent black with the style's font 1.
    // Later calls return at once, also after a failure (a missing resource throws NException and leaves the
    // images empty, so the points are drawn as numbered circles). Without a module nothing is loaded.
    static void LoadBandPointImages(NGraphEditor& editor);
    // Whether a band type has a Q (all but the one-pole LowPass6, HighPass6 and AllPass6), a gain (Peak and
    // the shelves).
    static bool TypeHasQ(int32_t type) noexcept;
    static bool TypeHasGain(int32_t type) noexcept;

    // Over the equalizer's six bands: x log10 20 .. log10 20000, y -24 .. 24 dB.
    explicit NEqualizerBandGraph(NEqualizerBase& equalizer);

    void GetRanges(double& minimumX, double& maximumX, double& minimumY, double& maximumY) override;
    // Every band from the last to the first (band 1 on top): width handles of an enabled band with a Q, then its
    // point image (hitRadius half its width), or without one a circle of radius 5 in the band colour with its
    // number; a switched-off band at about a fifth of the
    // alpha. While a point or a handle is dragged, its text becomes the editor's hint.
    void Draw(NGraphEditor& editor, NDrawer& drawer) override;
    // Also known as NPullPointGraph::ProcessEvent.
    int32_t OnEvent(NGraphEditor& editor, NSystemEvent& event) override;
    // "move" while a point is dragged or over a point, "hollow" while a handle is dragged, "arrowlr" over a
    // handle, else -1.
    // Also known as NPullPointGraph::GetCursor.
    int32_t GetCursorAt(NGraphEditor& editor, int32_t x, int32_t y) override;
    // Also known as NEqualizerBase::BandGraphType::GetHelpInfo.
    void AddHelpInfo(NXMLItem& help) override;
    void UpdateTransform(NGraphEditor& editor) override;
    // The six bands as "point" sub-items, every field. With LoadState also known as
    // NPullPointList<NEqualizerBase::BandPoint>::Store.
    bool SaveState(NXMLItem& item) override;
    // Reads the "point" sub-items (any case) into the bands in order, clamps them and announces every band
    // read; bands without an item stay as they are.
    void LoadState(NXMLItem& item) override;

    // The first enabled band whose point lies within hitRadius of (x, y) (editor coordinates) on both axes;
    // else the last such switched-off band; else -1.
    int32_t FindPoint(int32_t x, int32_t y) const;
    // The first enabled band with a Q whose point lies within hitRadius vertically and hitRadius + 50
    // horizontally; with recordSide, LeftHandle tells whether the pointer is left of the point.
    int32_t FindWidthHandle(int32_t x, int32_t y, bool recordSide);
    // "Q", a line feed and the band's quality factor with two decimals.
    static NString GetWidthText(const BandPoint& band);
    // Clamps every band into the ranges (and q, type).
    void Normalize();

    NEqualizerBase& equalizer;
    double minimumX = NEqualizerBase::MinX;
    double maximumX = NEqualizerBase::MaxX;
    double minimumY = NEqualizerBase::MinGain;
    double maximumY = NEqualizerBase::MaxGain;
    NGraphTransform transform;
    int32_t dragIndex = -1;
    int32_t widthDragIndex = -1;
    int32_t lastMouseX = 0;  // with lastMouseY also known as lastMouse
    int32_t lastMouseY = 0;
    int32_t rightPressIndex = -1;
    int32_t hitRadius = 5;
    int32_t* activeIndex = nullptr;  // the band held with the mouse, -1 for none (the equalizer's listenBand)
    // Called at once on the GUI thread with the band's index.
    NEvent<NOnItemParams<int32_t>> PointRightClicked;
    NEvent<NOnItemParams<int32_t>> PointChanged;
    // The text shown for a dragged point instead of the editor's point text; none for the equalizer. A plain
    // function owns nothing, so no ownership kind is kept and the destructor has nothing to delete.
    using PointTextFunction = NString (*)(NEqualizerBandGraph& graph, const BandPoint& band);
    PointTextFunction pointTextFunction = nullptr;

private:
    // Editor coordinates of a band's point, truncated towards zero.
    void PointPixel(const BandPoint& band, int32_t& x, int32_t& y) const;
    // Fire(PointChanged, index) is also known as NPullPointGraph::NotifyChanged.
    void Fire(NEvent<NOnItemParams<int32_t>>& event, int32_t index);
    void SetActive(int32_t index);
    bool Inside(const NGraphEditor& editor, int32_t x, int32_t y) const;
    int32_t OnLeftDoubleClick(NGraphEditor& editor, int32_t x, int32_t y);
};
