#pragma once
// NGraph: the interface of every object a graph editor (controls/graphs/NGraphEditor.h) shows: its colour,
// its value ranges, its drawing, its input and cursor, its help entries, its value-to-pixel mapping and its
// saved state. Graph objects belong to their owners; an editor only keeps pointers to them, so the owners
// delete the editor before or together with their graphs.
//
// NGraphWithRanges<RangeBase> is the graph with a value range: it keeps the mapping between values and the
// editor's pixels, recomputed whenever the editor's plot or visible window changes.

#include <cstdint>

#include "core/NObject.h"
#include "core/text/NString.h"
#include "graphics/NColor.h"
#include "gui/control/NControl.h"
#include "gui/control/NControlInvalidator.h"

class NDrawer;
class NGraphEditor;
class NXMLItem;
struct NSystemEvent;

// A word of N flag bits (N at most 32), set, cleared and tested by mask.
template <int N>
class NFlagManager {
    static_assert(N > 0 && N <= 32, "one 32-bit word");

public:
    bool HasFlags(uint32_t mask) const noexcept { return (flagWord & mask) == mask; }
    bool HasAnyFlag(uint32_t mask) const noexcept { return (flagWord & mask) != 0; }
    void SetFlags(uint32_t mask, bool on = true) noexcept { flagWord = on ? flagWord | mask : flagWord & ~mask; }
    void ClearFlags(uint32_t mask) noexcept { flagWord &= ~mask; }
    uint32_t GetFlagWord() const noexcept { return flagWord; }
    void SetFlagWord(uint32_t word) noexcept { flagWord = word; }

    uint32_t flagWord = 0;
};

// One axis of a graph's value-to-pixel mapping: pixel = (value + offset) x scale + origin and back
// value = (pixel - origin) x inverseScale - offset; inverseRange is 1 / (maximum - minimum) of the value
// range, for normalising values.
struct NGraphAxisMapping {
    double offset = 0.0;
    double scale = 1.0;
    double inverseScale = 1.0;
    double origin = 0.0;
    double inverseRange = 1.0;

    double ToPixel(double value) const noexcept { return (value + offset) * scale + origin; }
    double FromPixel(double pixel) const noexcept { return (pixel - origin) * inverseScale - offset; }
};

struct NGraphTransform {
    NGraphAxisMapping x;
    NGraphAxisMapping y;  // origin at the plot bottom, negative scale: larger values lie higher
};

class NGraph : public NObject, public NFlagManager<32> {
public:
    // Flag bits. Bits 16 and 32 are the graph kinds' own states.
    static constexpr uint32_t Active = 1;   // takes input (events, cursor), together with Visible
    static constexpr uint32_t Visible = 2;  // is drawn
    static constexpr uint32_t Overlay = 4;  // drawn by its overlay painter, not by the editor's paint
    static constexpr uint32_t OnTop = 8;    // drawn in a second pass after the others
    static constexpr uint32_t KindState16 = 16;
    static constexpr uint32_t KindState32 = 32;

    class NOverlayPainter;

    // Active and Visible; style colour 1 ("shape"), no own colour, opacity 1.
    NGraph();
    ~NGraph() override;
    NGraph(const NGraph&) = delete;
    NGraph& operator=(const NGraph&) = delete;

    // The own colour when its alpha is not 0, else the drawer's style colour colorIndex; its alpha times the
    // opacity, clamped to 0..255 and at least 1. The index argument is not used.
    virtual NColor GetItemColor(int32_t index, NDrawer& drawer);
    // The value ranges; the base answers 0, 1, 0, 1.
    virtual void GetRanges(double& minimumX, double& maximumX, double& minimumY, double& maximumY);
    // Draws in the editor's control coordinates; the base draws nothing.
    virtual void Draw(NGraphEditor& editor, NDrawer& drawer);
    // Not 0 when the graph used the event (position in window coordinates); the base uses nothing.
    virtual int32_t OnEvent(NGraphEditor& editor, NSystemEvent& event);
    // An NStdCursor number for a point in editor coordinates, or -1 for no opinion (the base).
    virtual int32_t GetCursorAt(NGraphEditor& editor, int32_t x, int32_t y);
    // Adds the graph's entries to the editor's help description; the base adds nothing. Also known as
    // AddHelpItems (the envelope and interval graphs' help paragraphs).
    virtual void AddHelpInfo(NXMLItem& help);
    // Appends one help paragraph: a sub-item "controlitem" whose text is the translated help markup.
    static void AddHelpParagraph(NXMLItem& help, const char* text);
    // Recomputes the value-to-pixel mapping from the editor's plot and visible window; the base does nothing.
    virtual void UpdateTransform(NGraphEditor& editor);
    // Writes the graph's state into its item; whether it wrote anything (the base: false). Also known as
    // NGraph::SaveToXML.
    virtual bool SaveState(NXMLItem& item);
    // Reads what SaveState wrote; the base reads nothing. Also known as NGraph::LoadFromXML.
    virtual void LoadState(NXMLItem& item);

    // The painter AddGraph made for an Overlay graph (a child control of the editor, which deletes it).
    NOverlayPainter* overlayPainter = nullptr;
    int32_t colorIndex = 1;  // NStdColor
    NColor ownColor{0, 0, 0, 0};
    float opacity = 1.0f;
};

// The child control that paints an Overlay graph over the editor's plot: painted as an overlay, passive,
// without input, so the editor keeps the mouse and the cursor.
class NGraph::NOverlayPainter : public NControl {
public:
    NOverlayPainter(NGraphEditor* editor, const NString& id, NGraph* graph);
    ~NOverlayPainter() override;

    // Draws the graph in the editor's coordinates through a drawer shifted by the painter's position.
    void Paint(NDrawer& drawer) override;
    // Uses nothing: the editor under the painter handles the input.
    int32_t OnEvent(NSystemEvent* event) override;

    NGraph* graph;
    NGraphEditor* editor;
    NOwnerPointer<NControlInvalidator> invalidator;
};

// The mapping of a value range onto the editor's plot rectangle and its visible window: for X the offset
// -(X start x range length + minimum), the scale (plot right - plot left) / (visible X length x range length),
// its inverse and the plot left edge as origin; for Y the same from the plot bottom with the negative scale
// (plot top - plot bottom) / (visible Y length x range length); and 1 / range length for each. An axis whose
// plot, window or range has no extent gets zeros instead of infinities.
NGraphTransform ComputeGraphTransform(const NGraphEditor& editor, double minimumX, double maximumX, double minimumY,
                                      double maximumY);

// A fixed value range; the range base of NGraphWithRanges (which needs GetMinimumX, GetMaximumX, GetMinimumY
// and GetMaximumY of its range base).
template <int MinimumX, int MaximumX, int MinimumY, int MaximumY>
class NGraphWithRangesBase {
public:
    double GetMinimumX() const noexcept { return MinimumX; }
    double GetMaximumX() const noexcept { return MaximumX; }
    double GetMinimumY() const noexcept { return MinimumY; }
    double GetMaximumY() const noexcept { return MaximumY; }
};

// A graph whose ranges come from its range base, with the mapping kept by UpdateTransform.
template <class RangeBase>
class NGraphWithRanges : public RangeBase, public NGraph {
public:
    void GetRanges(double& minimumX, double& maximumX, double& minimumY, double& maximumY) override {
        minimumX = this->GetMinimumX();
        maximumX = this->GetMaximumX();
        minimumY = this->GetMinimumY();
        maximumY = this->GetMaximumY();
    }
    void UpdateTransform(NGraphEditor& editor) override {
        transform = ComputeGraphTransform(editor, this->GetMinimumX(), this->GetMaximumX(), this->GetMinimumY(),
                                          this->GetMaximumY());
    }

    NGraphTransform transform;
};
